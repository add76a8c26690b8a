#pragma once
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace tables {
class Table;
}

namespace fees {

enum class Record; // which of the two records a field is stored in (Rules.h)

// What an indicator says of its fee. A window that finds neither white nor
// lime no longer knows whether the fee is applied; sprainentry's toggles then
// do nothing.
enum class Mark : std::uint8_t { NotApplied, Applied, Unknown };

// The window state of one visit that the records do not hold: each fee's mark
// by its indicator's designed number, and multisite's per-site boxes.
struct Visit {
    static constexpr int indicatorCount = 34;
    std::array<Mark, indicatorCount> marks{};
    std::array<QString, 5> siteBoxes;

    Mark mark(int indicator) const { return marks.at(std::size_t(indicator)); }
    bool applied(int indicator) const { return mark(indicator) == Mark::Applied; }
    bool notApplied(int indicator) const { return mark(indicator) == Mark::NotApplied; }
    void set(int indicator, Mark m) { marks.at(std::size_t(indicator)) = m; }
    void setNotApplied(std::span<const int> indicators)
    {
        for (int n : indicators)
            set(n, Mark::NotApplied);
    }
    bool anyApplied(std::span<const int> indicators) const
    {
        return std::any_of(indicators.begin(), indicators.end(), [this](int n) { return applied(n); });
    }
    bool operator==(const Visit&) const = default;
};

// The three tables a press works on, by role.
struct Records {
    tables::Table& fee;
    tables::Table& extraFee;
    tables::Table& priceList;

    // The table of `record`.
    tables::Table& of(Record record) const;
};

// What a press leaves besides the records and the marks: sprainentry's note
// for its memo, when one fired; kept even when a later step of the press fails.
struct PressResult {
    const char* note = nullptr;
};

} // namespace fees
