#pragma once
// The three tables' fields as constants, so that a field name written in the
// engine's tables or a window is checked when it is built: a name its table
// does not have stops the build instead of failing a press at run time.
#include "tables/Schema.h"

#include <array>
#include <string>

namespace tables::schema {

namespace detail {
using T = FieldType;
} // namespace detail
using detail::T;

inline constexpr std::array feeDefs{
    FieldDef{"個人id", T::Float},
    FieldDef{"カナ氏名", T::Text, 30},
    FieldDef{"氏名", T::Text, 30},
    FieldDef{"料金", T::Currency},
    FieldDef{"初検料", T::Currency},
    FieldDef{"初検時相談支援料", T::Currency},
    FieldDef{"再検料", T::Currency},
    FieldDef{"施療料1", T::Currency},
    FieldDef{"施療料2", T::Currency},
    FieldDef{"施療料3", T::Currency},
    FieldDef{"冷罨法料1", T::Currency},
    FieldDef{"冷罨法料2", T::Currency},
    FieldDef{"冷罨法料3", T::Currency},
    FieldDef{"後療料1", T::Currency},
    FieldDef{"後療料2", T::Currency},
    FieldDef{"後療料3", T::Currency},
    FieldDef{"温罨法料1", T::Currency},
    FieldDef{"温罨法料2", T::Currency},
    FieldDef{"温罨法料3", T::Currency},
    FieldDef{"電療料1", T::Currency},
    FieldDef{"電療料2", T::Currency},
    FieldDef{"電療料3", T::Currency},
    FieldDef{"往療料", T::Currency},
    FieldDef{"時間外加算", T::Currency},
    FieldDef{"深夜加算", T::Currency},
    FieldDef{"休日加算", T::Currency},
    FieldDef{"施術情報提供料", T::Currency},
    FieldDef{"その他の保険加算料金", T::Currency},
    FieldDef{"保険料金合計", T::Currency},
    FieldDef{"一部負担金", T::Currency},
    FieldDef{"保険外料金", T::Currency},
    FieldDef{"窓口料金", T::Currency},
    FieldDef{"負傷部位数", T::SmallInt},
    FieldDef{"負担率", T::Text, 4},
    FieldDef{"年", T::SmallInt},
    FieldDef{"月", T::SmallInt},
    FieldDef{"日", T::SmallInt},
    FieldDef{"年月日", T::Date},
    FieldDef{"一部位目", T::SmallInt},
    FieldDef{"ニ部位目", T::SmallInt}, // katakana ニ, as the column is named
    FieldDef{"三部位目", T::SmallInt},
};

inline constexpr std::array extraFeeDefs{
    FieldDef{"金属副子", T::Currency},
    FieldDef{"夜間暴風難路", T::Currency},
};

inline constexpr std::array baseFeeDefs{
    FieldDef{"施療料1", T::Currency},
    FieldDef{"施療料2", T::Currency},
    FieldDef{"施療料3", T::Currency},
    FieldDef{"冷罨法料1", T::Currency},
    FieldDef{"冷罨法料2", T::Currency},
    FieldDef{"冷罨法料3", T::Currency},
    FieldDef{"後療料1", T::Currency},
    FieldDef{"後療料2", T::Currency},
    FieldDef{"後療料3", T::Currency},
    FieldDef{"温罨法料1", T::Currency},
    FieldDef{"温罨法料2", T::Currency},
    FieldDef{"温罨法料3", T::Currency},
    FieldDef{"電療料1", T::Currency},
    FieldDef{"電療料2", T::Currency},
    FieldDef{"電療料3", T::Currency},
    FieldDef{"初検料", T::Currency},
    FieldDef{"初検時相談支援料", T::Currency},
    FieldDef{"再検料", T::Currency},
    FieldDef{"施術情報提供料", T::Currency},
    FieldDef{"時間外加算", T::Currency},
    FieldDef{"深夜加算", T::Currency},
    FieldDef{"休日加算", T::Currency},
    FieldDef{"往療料2ｋｍ以内", T::Currency},
    FieldDef{"往療料2から4ｋｍ", T::Currency},
    FieldDef{"往療料4から6ｋｍ", T::Currency},
    FieldDef{"往療料6から8ｋｍ", T::Currency},
    FieldDef{"往療料上限", T::Currency},
    FieldDef{"金属副子加算大型", T::Currency},
    FieldDef{"金属副子加算中型", T::Currency},
    FieldDef{"金属副子加算小型", T::Currency},
    FieldDef{"大腿骨整復料", T::Currency},
    FieldDef{"鎖骨骨折整復料", T::Currency},
    FieldDef{"骨盤不全骨折固定料", T::Currency},
    FieldDef{"前腕不全骨折固定料", T::Currency},
    FieldDef{"肋骨不全骨折固定料", T::Currency},
    FieldDef{"手根骨不全骨折固定料", T::Currency},
    FieldDef{"肩関節脱臼整復料", T::Currency},
    FieldDef{"股関節脱臼整復料", T::Currency},
    FieldDef{"肘関節脱臼整復料", T::Currency},
    FieldDef{"顎関節脱臼整復料", T::Currency},
    FieldDef{"骨折後療料", T::Currency},
    FieldDef{"骨折後療料拘縮2関節以上", T::Currency},
    FieldDef{"不全骨折後療料", T::Currency},
    FieldDef{"不全骨折後療料拘縮2関節", T::Currency},
    FieldDef{"脱臼後療料", T::Currency},
    FieldDef{"長期逓減率", T::Currency},
};

namespace detail {

constexpr bool sameText(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

template <std::size_t N>
constexpr bool holds(const std::array<FieldDef, N>& defs, const char* name)
{
    for (const FieldDef& d : defs)
        if (sameText(d.name, name))
            return true;
    return false;
}

constexpr bool inFee(const char* name)
{
    return holds(feeDefs, name);
}
constexpr bool inExtraFee(const char* name)
{
    return holds(extraFeeDefs, name);
}
constexpr bool inPriceList(const char* name)
{
    return holds(baseFeeDefs, name);
}
// A price copied into the fee field of the same name.
constexpr bool inPriceListAndFee(const char* name)
{
    return inPriceList(name) && inFee(name);
}
// A field of one of the two records a press writes.
constexpr bool inRecord(const char* name)
{
    return inFee(name) || inExtraFee(name);
}

} // namespace detail

// A field name checked, when the program is built, against the tables it is
// used with; the empty name (nullptr) marks "no field" in the rule tables.
template <bool (*Has)(const char*)>
class CheckedField {
public:
    constexpr CheckedField() = default;
    constexpr CheckedField(std::nullptr_t) {}
    consteval CheckedField(const char* name) : m_name(name)
    {
        if (!Has(name))
            throw "no such field in this table"; // reached only while building: it fails the build
    }
    constexpr operator const char*() const { return m_name; }
    // For texts that name the field, as the catalog writes them.
    friend std::string operator+(std::string text, CheckedField field) { return text += field.m_name; }

private:
    const char* m_name = nullptr;
};

// Checked names as the plain names the table layer takes.
template <bool (*Has)(const char*), std::size_t N>
constexpr std::array<const char*, N> plain(const std::array<CheckedField<Has>, N>& fields)
{
    std::array<const char*, N> names{};
    for (std::size_t i = 0; i < N; ++i)
        names[i] = fields[i];
    return names;
}

using FeeField = CheckedField<detail::inFee>;
using ExtraFeeField = CheckedField<detail::inExtraFee>;
using PriceField = CheckedField<detail::inPriceList>;
using CopiedField = CheckedField<detail::inPriceListAndFee>;
using RecordField = CheckedField<detail::inRecord>;

} // namespace tables::schema
