#pragma once
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>

namespace tables {

// An amount in yen, fixed point with four decimal places: a count of
// ten-thousandths of a yen in 64 bits. Every operation is exact; anything
// that would leave the 64-bit range throws OverflowError instead of wrapping.
class Currency {
public:
    static constexpr std::int64_t scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromUnits(std::int64_t tenThousandths) { return Currency(tenThousandths); }
    static Currency fromYen(std::int64_t yen);
    // A count of whole yen as wide as a product of two amounts, as the fee
    // rules' rounding leaves it; beyond the range it throws OverflowError.
    __extension__ typedef __int128 WideYen;
    static Currency fromWideYen(WideYen yen);

    // Decimal text: optional blanks around, an optional sign, digits with an
    // optional decimal point ("12", "-3.25", "1.", ".5"). More than four
    // decimals are rounded half to even. Anything else, or a value outside
    // the range, throws ConversionError quoting the text.
    static Currency fromText(QStringView text);

    // Plain decimal without separators or trailing zeros: "1234", "1234.5", "-3.25".
    QString toText() const;

    constexpr std::int64_t units() const { return m_units; }

    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency& operator+=(Currency other) { return *this = *this + other; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    constexpr explicit Currency(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};

} // namespace tables
