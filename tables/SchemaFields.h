#pragma once
// The three tables' fields as constants, so that a field name written in the
// engine's tables or a window is checked when it is built: a name its table
// does not have stops the build instead of failing a press at run time.
#include "tables/Schema.h"

#include <array>
#include <string>

namespace tables::schema {

inline constexpr std::array feeDefs{
    FieldDef{"個人id", FieldType::Float},
    FieldDef{"カナ氏名", FieldType::Text, 30},
    FieldDef{"氏名", FieldType::Text, 30},
    FieldDef{"料金", FieldType::Currency},
    FieldDef{"初検料", FieldType::Currency},
    FieldDef{"初検時相談支援料", FieldType::Currency},
    FieldDef{"再検料", FieldType::Currency},
    FieldDef{"施療料1", FieldType::Currency},
    FieldDef{"施療料2", FieldType::Currency},
    FieldDef{"施療料3", FieldType::Currency},
    FieldDef{"冷罨法料1", FieldType::Currency},
    FieldDef{"冷罨法料2", FieldType::Currency},
    FieldDef{"冷罨法料3", FieldType::Currency},
    FieldDef{"後療料1", FieldType::Currency},
    FieldDef{"後療料2", FieldType::Currency},
    FieldDef{"後療料3", FieldType::Currency},
    FieldDef{"温罨法料1", FieldType::Currency},
    FieldDef{"温罨法料2", FieldType::Currency},
    FieldDef{"温罨法料3", FieldType::Currency},
    FieldDef{"電療料1", FieldType::Currency},
    FieldDef{"電療料2", FieldType::Currency},
    FieldDef{"電療料3", FieldType::Currency},
    FieldDef{"往療料", FieldType::Currency},
    FieldDef{"時間外加算", FieldType::Currency},
    FieldDef{"深夜加算", FieldType::Currency},
    FieldDef{"休日加算", FieldType::Currency},
    FieldDef{"施術情報提供料", FieldType::Currency},
    FieldDef{"その他の保険加算料金", FieldType::Currency},
    FieldDef{"保険料金合計", FieldType::Currency},
    FieldDef{"一部負担金", FieldType::Currency},
    FieldDef{"保険外料金", FieldType::Currency},
    FieldDef{"窓口料金", FieldType::Currency},
    FieldDef{"負傷部位数", FieldType::SmallInt},
    FieldDef{"負担率", FieldType::Text, 4},
    FieldDef{"年", FieldType::SmallInt},
    FieldDef{"月", FieldType::SmallInt},
    FieldDef{"日", FieldType::SmallInt},
    FieldDef{"年月日", FieldType::Date},
    FieldDef{"一部位目", FieldType::SmallInt},
    FieldDef{"ニ部位目", FieldType::SmallInt}, // katakana ニ, as the column is named
    FieldDef{"三部位目", FieldType::SmallInt},
};

inline constexpr std::array extraFeeDefs{
    FieldDef{"金属副子", FieldType::Currency},
    FieldDef{"夜間暴風難路", FieldType::Currency},
};

inline constexpr std::array priceListDefs{
    FieldDef{"施療料1", FieldType::Currency},
    FieldDef{"施療料2", FieldType::Currency},
    FieldDef{"施療料3", FieldType::Currency},
    FieldDef{"冷罨法料1", FieldType::Currency},
    FieldDef{"冷罨法料2", FieldType::Currency},
    FieldDef{"冷罨法料3", FieldType::Currency},
    FieldDef{"後療料1", FieldType::Currency},
    FieldDef{"後療料2", FieldType::Currency},
    FieldDef{"後療料3", FieldType::Currency},
    FieldDef{"温罨法料1", FieldType::Currency},
    FieldDef{"温罨法料2", FieldType::Currency},
    FieldDef{"温罨法料3", FieldType::Currency},
    FieldDef{"電療料1", FieldType::Currency},
    FieldDef{"電療料2", FieldType::Currency},
    FieldDef{"電療料3", FieldType::Currency},
    FieldDef{"初検料", FieldType::Currency},
    FieldDef{"初検時相談支援料", FieldType::Currency},
    FieldDef{"再検料", FieldType::Currency},
    FieldDef{"施術情報提供料", FieldType::Currency},
    FieldDef{"時間外加算", FieldType::Currency},
    FieldDef{"深夜加算", FieldType::Currency},
    FieldDef{"休日加算", FieldType::Currency},
    FieldDef{"往療料2ｋｍ以内", FieldType::Currency},
    FieldDef{"往療料2から4ｋｍ", FieldType::Currency},
    FieldDef{"往療料4から6ｋｍ", FieldType::Currency},
    FieldDef{"往療料6から8ｋｍ", FieldType::Currency},
    FieldDef{"往療料上限", FieldType::Currency},
    FieldDef{"金属副子加算大型", FieldType::Currency},
    FieldDef{"金属副子加算中型", FieldType::Currency},
    FieldDef{"金属副子加算小型", FieldType::Currency},
    FieldDef{"大腿骨整復料", FieldType::Currency},
    FieldDef{"鎖骨骨折整復料", FieldType::Currency},
    FieldDef{"骨盤不全骨折固定料", FieldType::Currency},
    FieldDef{"前腕不全骨折固定料", FieldType::Currency},
    FieldDef{"肋骨不全骨折固定料", FieldType::Currency},
    FieldDef{"手根骨不全骨折固定料", FieldType::Currency},
    FieldDef{"肩関節脱臼整復料", FieldType::Currency},
    FieldDef{"股関節脱臼整復料", FieldType::Currency},
    FieldDef{"肘関節脱臼整復料", FieldType::Currency},
    FieldDef{"顎関節脱臼整復料", FieldType::Currency},
    FieldDef{"骨折後療料", FieldType::Currency},
    FieldDef{"骨折後療料拘縮2関節以上", FieldType::Currency},
    FieldDef{"不全骨折後療料", FieldType::Currency},
    FieldDef{"不全骨折後療料拘縮2関節", FieldType::Currency},
    FieldDef{"脱臼後療料", FieldType::Currency},
    FieldDef{"長期逓減率", FieldType::Currency},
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
    return holds(priceListDefs, name);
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
