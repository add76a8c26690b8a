/*
 * Holds the constant descriptor tables that a fee button press is carried out from, for both
 * windows, multisite and sprainentry. Each window has a wiring table that turns a form button's
 * designed name into a ButtonRow of family, row and site. The row and site then index that
 * window's per-family tables. Those tables name the marks a press sets or whitens, the price
 * fields it reads and the fee fields it copies or empties. Every accessor returns a span or
 * reference into static tables, so its result stays valid for the whole run. findButton resolves a
 * name to its row, and indicatorOf resolves a row to the mark it toggles.
 */
#include "fees/Rules.h"
#include "fees/Visit.h"

#include <algorithm>
#include <cstring>

namespace fees {

// Record::Fee selects fee and any other value selects extraFee; the table comes back by reference,
// not as a copy.
tables::Table& Records::of(Record record) const
{
    return record == Record::Fee ? fee : extraFee;
}

namespace {

// The wiring tables: every button of a window's form, by designed name, with
// the caption the form shows and the family row a press runs.
constexpr ButtonRow multisiteButtons[] = {
    {"Button2", "捻挫打撲1", Family::Injury, 0, 1},
    {"Button3", "捻挫打撲2", Family::Injury, 0, 2},
    {"Button4", "捻挫打撲3", Family::Injury, 0, 3},
    {"Button5", "捻挫打撲4", Family::Injury, 0, 4},
    {"Button6", "捻挫打撲5", Family::Injury, 0, 5},
    {"Button7", "骨折A1", Family::Injury, 1, 1},
    {"Button8", "骨折A2", Family::Injury, 1, 2},
    {"Button9", "骨折A3", Family::Injury, 1, 3},
    {"Button10", "骨折A4", Family::Injury, 1, 4},
    {"Button11", "骨折A5", Family::Injury, 1, 5},
    {"Button12", "骨折B1", Family::Injury, 2, 1},
    {"Button13", "骨折B2", Family::Injury, 2, 2},
    {"Button14", "骨折B3", Family::Injury, 2, 3},
    {"Button15", "骨折B4", Family::Injury, 2, 4},
    {"Button16", "骨折B5", Family::Injury, 2, 5},
    {"Button17", "不全骨折C1", Family::Injury, 3, 1},
    {"Button18", "不全骨折C2", Family::Injury, 3, 2},
    {"Button19", "不全骨折C3", Family::Injury, 3, 3},
    {"Button20", "不全骨折C4", Family::Injury, 3, 4},
    {"Button21", "不全骨折C5", Family::Injury, 3, 5},
    {"Button22", "不全骨折D1", Family::Injury, 4, 1},
    {"Button23", "不全骨折D2", Family::Injury, 4, 2},
    {"Button24", "不全骨折D3", Family::Injury, 4, 3},
    {"Button25", "不全骨折D4", Family::Injury, 4, 4},
    {"Button26", "不全骨折D5", Family::Injury, 4, 5},
    {"Button27", "不全骨折E1", Family::Injury, 5, 1},
    {"Button28", "不全骨折E2", Family::Injury, 5, 2},
    {"Button29", "不全骨折E3", Family::Injury, 5, 3},
    {"Button30", "不全骨折E4", Family::Injury, 5, 4},
    {"Button31", "不全骨折E5", Family::Injury, 5, 5},
    {"Button32", "不全骨折F1", Family::Injury, 6, 1},
    {"Button33", "不全骨折F2", Family::Injury, 6, 2},
    {"Button34", "不全骨折F3", Family::Injury, 6, 3},
    {"Button35", "不全骨折F4", Family::Injury, 6, 4},
    {"Button36", "不全骨折F5", Family::Injury, 6, 5},
    {"Button37", "脱臼G1", Family::Injury, 7, 1},
    {"Button38", "脱臼G2", Family::Injury, 7, 2},
    {"Button39", "脱臼G3", Family::Injury, 7, 3},
    {"Button40", "脱臼G4", Family::Injury, 7, 4},
    {"Button41", "脱臼G5", Family::Injury, 7, 5},
    {"Button42", "脱臼H1", Family::Injury, 8, 1},
    {"Button43", "脱臼H2", Family::Injury, 8, 2},
    {"Button44", "脱臼H3", Family::Injury, 8, 3},
    {"Button45", "脱臼H4", Family::Injury, 8, 4},
    {"Button46", "脱臼H5", Family::Injury, 8, 5},
    {"Button47", "脱臼J1", Family::Injury, 9, 1},
    {"Button48", "脱臼J2", Family::Injury, 9, 2},
    {"Button49", "脱臼J3", Family::Injury, 9, 3},
    {"Button50", "脱臼J4", Family::Injury, 9, 4},
    {"Button51", "脱臼J5", Family::Injury, 9, 5},
    {"Button52", "脱臼K1", Family::Injury, 10, 1},
    {"Button53", "脱臼K2", Family::Injury, 10, 2},
    {"Button54", "脱臼K3", Family::Injury, 10, 3},
    {"Button55", "脱臼K4", Family::Injury, 10, 4},
    {"Button56", "脱臼K5", Family::Injury, 10, 5},
    {"Button102", "初検料", Family::VisitFee, 0, 0},
    {"Button103", "初検料+相談", Family::VisitFee, 1, 0},
    {"Button104", "再検料", Family::VisitFee, 2, 0},
    {"Button72", "施術情報提供料", Family::VisitFee, 3, 0},
    {"Button57", "冷罨法1", Family::ColdCompress, 0, 1},
    {"Button58", "冷罨法2", Family::ColdCompress, 0, 2},
    {"Button59", "冷罨法3", Family::ColdCompress, 0, 3},
    {"Button96", "温罨1+電1", Family::WarmCompress, 0, 1},
    {"Button97", "温罨2+電2", Family::WarmCompress, 0, 2},
    {"Button98", "温罨3+電3", Family::WarmCompress, 0, 3},
    {"Button78", "捻挫挫傷打撲後1", Family::SprainAftercare, 0, 1},
    {"Button79", "捻挫挫傷打撲後2", Family::SprainAftercare, 0, 2},
    {"Button80", "捻挫挫傷打撲後3", Family::SprainAftercare, 0, 3},
    {"Button81", "骨折後療1", Family::FractureAftercare, 0, 1},
    {"Button82", "骨折後療2", Family::FractureAftercare, 0, 2},
    {"Button83", "骨折後療3", Family::FractureAftercare, 0, 3},
    {"Button84", "骨折拘縮後療1", Family::FractureAftercare, 1, 1},
    {"Button85", "骨折拘縮後療2", Family::FractureAftercare, 1, 2},
    {"Button86", "骨折拘縮後療3", Family::FractureAftercare, 1, 3},
    {"Button87", "不全骨折後療1", Family::FractureAftercare, 2, 1},
    {"Button88", "不全骨折後療2", Family::FractureAftercare, 2, 2},
    {"Button89", "不全骨折後療3", Family::FractureAftercare, 2, 3},
    {"Button90", "不全骨折拘縮1", Family::FractureAftercare, 3, 1},
    {"Button91", "不全骨折拘縮2", Family::FractureAftercare, 3, 2},
    {"Button92", "不全骨折拘縮3", Family::FractureAftercare, 3, 3},
    {"Button93", "脱臼後療1", Family::FractureAftercare, 4, 1},
    {"Button94", "脱臼後療2", Family::FractureAftercare, 4, 2},
    {"Button95", "脱臼後療3", Family::FractureAftercare, 4, 3},
    {"Button99", "長期捻挫後療1", Family::LongTermAftercare, 0, 1},
    {"Button100", "長期捻挫後療2", Family::LongTermAftercare, 0, 2},
    {"Button101", "長期捻挫後療3", Family::LongTermAftercare, 0, 3},
    {"Button60", "往料2ｋ迄", Family::TravelBand, 0, 0},
    {"Button61", "往療2-4ｋ", Family::TravelBand, 1, 0},
    {"Button62", "往療4-6ｋ", Family::TravelBand, 2, 0},
    {"Button63", "往療6-8ｋ", Family::TravelBand, 3, 0},
    {"Button64", "往療上限", Family::TravelBand, 4, 0},
    {"Button71", "往療夜間暴風難路", Family::NightStorm, 0, 0},
    {"Button65", "時間外加算", Family::TimeSurcharge, 0, 0},
    {"Button66", "深夜加算", Family::TimeSurcharge, 1, 0},
    {"Button67", "休日加算", Family::TimeSurcharge, 2, 0},
    {"Button68", "金属副子大", Family::MetalSplint, 0, 0},
    {"Button69", "金属副子中", Family::MetalSplint, 1, 0},
    {"Button70", "金属副子小", Family::MetalSplint, 2, 0},
    {"Button105", "リセット1", Family::SiteReset, 0, 1},
    {"Button106", "リセット2", Family::SiteReset, 0, 2},
    {"Button107", "リセット3", Family::SiteReset, 0, 3},
    {"Button108", "リセット4", Family::SiteReset, 0, 4},
    {"Button109", "リセット5", Family::SiteReset, 0, 5},
    {"Button1", "リセット", Family::FullReset, 0, 0},
    {"Button74", "保険外料金", Family::OutsideReset, 0, 0},
    {"Button73", "計算", Family::Calculation, 0, 0},
    {"Button76", "強制編集", Family::Edit, 0, 0},
    {"Button77", "編集終了", Family::EndEdit, 0, 0},
    {"Button75", "戻る", Family::Close, 0, 0},
    {"Button110", "ヘルプ", Family::Help, 0, 0},
};
// In this window a Treatment or LongTermAftercare row carries its kind (0..4) as the fourth value
// and its site (1..3) as the fifth, so Button14 is kind 3 at site 2. Every other family uses the
// fourth value alone to index its table and leaves the site 0.
constexpr ButtonRow sprainentryButtons[] = {
    {"Button1", "初検料", Family::VisitFee, 0, 0},
    {"Button2", "初検+相談料", Family::VisitFee, 1, 0},
    {"Button3", "再検料", Family::VisitFee, 2, 0},
    {"Button4", "施療料1", Family::Treatment, 0, 1},
    {"Button5", "施療料2", Family::Treatment, 0, 2},
    {"Button6", "施療料3", Family::Treatment, 0, 3},
    {"Button7", "施療料1+冷1", Family::Treatment, 1, 1},
    {"Button8", "施療料2+冷2", Family::Treatment, 1, 2},
    {"Button9", "施療料3＋冷3", Family::Treatment, 1, 3},
    {"Button10", "後療料1", Family::Treatment, 2, 1},
    {"Button11", "後療料2", Family::Treatment, 2, 2},
    {"Button12", "後療料3", Family::Treatment, 2, 3},
    {"Button13", "後1+温1+電1", Family::Treatment, 3, 1},
    {"Button14", "後2+温2+電2", Family::Treatment, 3, 2},
    {"Button15", "後3+温3+電3", Family::Treatment, 3, 3},
    {"Button25", "長期後1・温1・電1", Family::LongTermAftercare, 4, 1},
    {"Button26", "長期後2・温2・電2", Family::LongTermAftercare, 4, 2},
    {"Button27", "長期後3・温3・電3", Family::LongTermAftercare, 4, 3},
    {"Button16", "往療2ｋ迄", Family::TravelBand, 0, 0},
    {"Button17", "往療料2-4ｋ", Family::TravelBand, 1, 0},
    {"Button18", "往療料4-6ｋ", Family::TravelBand, 2, 0},
    {"Button19", "往療料6-8ｋ", Family::TravelBand, 3, 0},
    {"Button20", "往療料上限", Family::TravelBand, 4, 0},
    {"Button28", "往療夜間・暴風・難路加算", Family::NightStorm, 0, 0},
    {"Button21", "時間外加算", Family::TimeSurcharge, 0, 0},
    {"Button22", "深夜加算", Family::TimeSurcharge, 1, 0},
    {"Button23", "休日加算", Family::TimeSurcharge, 2, 0},
    {"Button24", "施術情報提供", Family::InformationFee, 0, 0},
    {"Button29", "金属副子大", Family::MetalSplint, 0, 0},
    {"Button33", "金属副子中", Family::MetalSplint, 1, 0},
    {"Button34", "金属副子小", Family::MetalSplint, 2, 0},
    {"Button30", "リセット", Family::FullReset, 0, 0},
    {"Button40", "保険外料金リセット", Family::OutsideReset, 0, 0},
    {"Button32", "計算", Family::Calculation, 0, 0},
    {"Button31", "強制編集", Family::Edit, 0, 0},
    {"Button37", "編集終了", Family::EndEdit, 0, 0},
    {"Button35", "戻る", Family::Close, 0, 0},
    {"Button38", "ヘルプ", Family::Help, 0, 0},
};

} // namespace

// Any window other than Window::Multisite gets the sprainentry rows; the span views a static
// array.
std::span<const ButtonRow> buttonRows(Window window)
{
    if (window == Window::Multisite)
        return multisiteButtons;
    return sprainentryButtons;
}

// Searches only the given window's table with a linear strcmp scan and returns the first row whose
// designed name matches, or nullptr when none does. name has to be a non-null, NUL-terminated
// string. Names are per window: "Button1" is the full reset in multisite but the first-examination
// fee in sprainentry.
const ButtonRow* findButton(Window window, const char* name)
{
    const std::span<const ButtonRow> rows = buttonRows(window);
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [name](const ButtonRow& row) { return std::strcmp(row.name, name) == 0; });
    // The pointer aims into the static table, so callers may keep it.
    return it == rows.end() ? nullptr : &*it;
}

namespace multisite {

namespace {

// Builds a kind that reads the same price field at all five sites; every injury kind but the first
// uses it.
constexpr InjuryKind everySite(tables::schema::PriceField price)
{
    return {{price, price, price, price, price}};
}

// Indexed by an Injury button's fourth value (0..10), with one price per site 1..5. Only kind 0
// varies by site, and sites 4 and 5 share site 3's price. Button5 (kind 0, site 4) reads 施療料3,
// while Button12 (kind 2) reads 鎖骨骨折整復料 at any site.
constexpr InjuryKind injuryKindTable[] = {
    {{"施療料1", "施療料2", "施療料3", "施療料3", "施療料3"}},
    everySite("大腿骨整復料"),
    everySite("鎖骨骨折整復料"),
    everySite("骨盤不全骨折固定料"),
    everySite("前腕不全骨折固定料"),
    everySite("肋骨不全骨折固定料"),
    everySite("手根骨不全骨折固定料"),
    everySite("肩関節脱臼整復料"),
    everySite("股関節脱臼整復料"),
    everySite("肘関節脱臼整復料"),
    everySite("顎関節脱臼整復料"),
};

// The record has three initial-treatment fields for five sites: site 4 is
// stored with site 1 and site 5 with site 2.
using namespace shape;

// One row per site 1..5. Rows 4 and 5 list no marks and no fields, so a walk over their lists
// finds nothing to change. Only row 1 sets the flag, and the last value runs 1, 2, 3, 1, 2.
constexpr InjurySite injurySiteTable[] = {
    {{SprainAftercare1, WarmCompress1, LongTermAftercare1}, {"後療料1", "温罨法料1", "電療料1"}, true, 1},
    {{SprainAftercare2, WarmCompress2, LongTermAftercare2}, {"後療料2", "温罨法料2", "電療料2"}, false, 2},
    {{SprainAftercare3, WarmCompress3, LongTermAftercare3}, {"後療料3", "温罨法料3", "電療料3"}, false, 3},
    {{}, {}, false, 1},
    {{}, {}, false, 2},
};

// One column per aftercare site. indicatorOf takes it at site minus 1 for the cold, warm,
// sprain-aftercare and long-term buttons, whose sites run 1..3. The four field names come first
// and the four marks after, in different orders (the cold field is last, the cold mark first), so
// a column's fields and marks do not pair by position. Only the third column's last value is
// nonzero.
constexpr AftercareColumn aftercareColumnTable[] = {
    {"後療料1", "温罨法料1", "電療料1", "冷罨法料1", ColdCompress1, WarmCompress1, LongTermAftercare1, SprainAftercare1,
     0},
    {"後療料2", "温罨法料2", "電療料2", "冷罨法料2", ColdCompress2, WarmCompress2, LongTermAftercare2, SprainAftercare2,
     0},
    {"後療料3", "温罨法料3", "電療料3", "冷罨法料3", ColdCompress3, WarmCompress3, LongTermAftercare3, SprainAftercare3,
     70},
};

// Indexed by a FractureAftercare button's fourth value 0..4: Button90 (不全骨折拘縮1, row 3) reads
// 不全骨折後療料拘縮2関節.
constexpr const char* fractureAftercarePriceTable[] = {
    tables::schema::PriceField("骨折後療料"),     tables::schema::PriceField("骨折後療料拘縮2関節以上"),
    tables::schema::PriceField("不全骨折後療料"), tables::schema::PriceField("不全骨折後療料拘縮2関節"),
    tables::schema::PriceField("脱臼後療料"),
};

// The three helpers differ only in what they fill in. copy marks its write true and takes a
// CopiedField, while empty and emptyExtra mark theirs false. Only emptyExtra aims at the extra-fee
// record, and every write of 夜間暴風難路 below goes through it.
constexpr FeeWrite copy(tables::schema::CopiedField field)
{
    return {Record::Fee, field, true};
}
constexpr FeeWrite empty(tables::schema::FeeField field)
{
    return {Record::Fee, field, false};
}
constexpr FeeWrite emptyExtra(tables::schema::ExtraFeeField field)
{
    return {Record::ExtraFee, field, false};
}

// The time surcharges and the night/storm surcharge may only stand with a
// first examination, so whatever ends the first examination ends them too.
constexpr int firstApplyWhitens[] = {FirstExaminationWithConsultation, Reexamination};
// Applying the plain first examination copies 初検料 and empties the fees of the two marks
// firstApplyWhitens clears; the surcharges are left as they are.
constexpr FeeWrite firstApplyWrites[] = {copy("初検料"), empty("再検料"), empty("初検時相談支援料")};
// Shared by the remove side of both first-examination rows, so withdrawing either one whitens the
// three time surcharges and the night/storm mark.
constexpr int firstRemoveWhitens[] = {Overtime, LateNight, Holiday, NightStorm};
constexpr FeeWrite firstRemoveWrites[] = {empty("初検料"), empty("時間外加算"), empty("深夜加算"), empty("休日加算"),
                                          emptyExtra("夜間暴風難路")};
// The consultation variant whitens plain first examination and re-examination, yet copies 初検料 as
// well as 初検時相談支援料: it charges both fees, not the consultation fee alone.
constexpr int consultApplyWhitens[] = {FirstExamination, Reexamination};
constexpr FeeWrite consultApplyWrites[] = {copy("初検料"), empty("再検料"), copy("初検時相談支援料")};
// Matches the plain removal with 初検時相談支援料 emptied too; in the table below it pairs with
// firstRemoveWhitens.
constexpr FeeWrite consultRemoveWrites[] = {empty("初検料"),   empty("初検時相談支援料"), empty("時間外加算"),
                                            empty("深夜加算"), empty("休日加算"),         emptyExtra("夜間暴風難路")};
// Re-examination whitens both first-examination marks and every surcharge mark that may only stand
// with one. Its writes copy 再検料 and empty the field of each of those marks, with 夜間暴風難路 emptied in
// the extra-fee record.
constexpr int reexamApplyWhitens[] = {
    FirstExaminationWithConsultation, FirstExamination, Overtime, LateNight, Holiday, NightStorm};
constexpr FeeWrite reexamApplyWrites[] = {
    copy("再検料"),    empty("初検時相談支援料"), empty("初検料"),           empty("時間外加算"),
    empty("深夜加算"), empty("休日加算"),         emptyExtra("夜間暴風難路")};
// Withdrawing re-examination only empties its own fee and whitens nothing, unlike the
// first-examination rows.
constexpr FeeWrite reexamRemoveWrites[] = {empty("再検料")};
// The information fee stands alone: no marks are whitened on either side, and one field is copied
// or emptied.
constexpr FeeWrite informationApplyWrites[] = {copy("施術情報提供料")};
constexpr FeeWrite informationRemoveWrites[] = {empty("施術情報提供料")};

// Indexed by a VisitFee button's fourth value: 0 初検料, 1 初検料+相談, 2 再検料, 3 施術情報提供料. Each row gives
// its own mark, then the apply side and the remove side, each a list of marks to whiten plus fee
// writes. Only re-examination's apply side sets the third flag. Row 1's apply side, for Button103,
// whitens FirstExamination and Reexamination, copies 初検料 and 初検時相談支援料 and empties 再検料.
const VisitFee visitFeeTable[] = {
    {FirstExamination, {firstApplyWhitens, firstApplyWrites}, {firstRemoveWhitens, firstRemoveWrites}},
    {FirstExaminationWithConsultation,
     {consultApplyWhitens, consultApplyWrites},
     {firstRemoveWhitens, consultRemoveWrites}},
    // With a re-examination site 1 gets no initial treatment; sites 2-5 still can.
    {Reexamination, {reexamApplyWhitens, reexamApplyWrites, true}, {{}, reexamRemoveWrites}},
    {InformationFee, {{}, informationApplyWrites}, {{}, informationRemoveWrites}},
};

// One row per site 1..3 with that site's four aftercare marks and four fee fields. As in the
// aftercare columns, the marks and fields are in different orders and do not pair by position.
constexpr SiteReset siteResetTable[] = {
    {{SprainAftercare1, ColdCompress1, WarmCompress1, LongTermAftercare1},
     {"後療料1", "温罨法料1", "電療料1", "冷罨法料1"}},
    {{SprainAftercare2, ColdCompress2, WarmCompress2, LongTermAftercare2},
     {"後療料2", "温罨法料2", "電療料2", "冷罨法料2"}},
    {{SprainAftercare3, ColdCompress3, WarmCompress3, LongTermAftercare3},
     {"後療料3", "温罨法料3", "電療料3", "冷罨法料3"}},
};

// Kept in TravelBand row order 0..4, so Button62 (往療4-6ｋ, row 2) maps to Travel4To6km, priced from
// 往療料4から6ｋｍ.
constexpr PricedToggle travelBandButtons[] = {
    {TravelWithin2km, "往療料2ｋｍ以内"}, {Travel2To4km, "往療料2から4ｋｍ"}, {Travel4To6km, "往療料4から6ｋｍ"},
    {Travel6To8km, "往療料6から8ｋｍ"},   {TravelCap, "往療料上限"},
};
// All five bands share one fee field, 往療料 in the fee record, so only one band's price can stand in
// it at a time. light in Press.h leaves only the chosen band applied.
const ToggleGroup travelToggles{travelBandButtons, Record::Fee, "往療料"};

} // namespace

// These accessors hand out views of the static tables. Callers index them with values taken from
// the button rows, and span indexing is unchecked, so a row value must stay within its table.
std::span<const InjuryKind> injuryKinds()
{
    return injuryKindTable;
}
std::span<const InjurySite> injurySites()
{
    return injurySiteTable;
}
std::span<const AftercareColumn> aftercareColumns()
{
    return aftercareColumnTable;
}
std::span<const char* const> fractureAftercarePrices()
{
    return fractureAftercarePriceTable;
}
std::span<const VisitFee> visitFees()
{
    return visitFeeTable;
}
std::span<const SiteReset> siteResets()
{
    return siteResetTable;
}
const ToggleGroup& travelGroup()
{
    return travelToggles;
}

} // namespace multisite

namespace sprainentry {

namespace {

using namespace shape;

// One entry per site 1..3. kindIndicators is indexed by the kind row of a Treatment or
// LongTermAftercare button, so kind 3 at site 2 gives AftercareWarm2. The last value is the site's
// label.
constexpr Site siteTable[] = {
    {{"施療料1", "冷罨法料1", "後療料1", "温罨法料1", "電療料1"},
     {Treatment1, TreatmentCold1, Aftercare1, AftercareWarm1, LongTermAftercare1},
     "一部位目"},
    {{"施療料2", "冷罨法料2", "後療料2", "温罨法料2", "電療料2"},
     {Treatment2, TreatmentCold2, Aftercare2, AftercareWarm2, LongTermAftercare2},
     "ニ部位目"},
    {{"施療料3", "冷罨法料3", "後療料3", "温罨法料3", "電療料3"},
     {Treatment3, TreatmentCold3, Aftercare3, AftercareWarm3, LongTermAftercare3},
     "三部位目"},
};

// Kinds 0..4 in button row order. Kinds 3 and 4 combine the same three roles and differ only in
// the flag, which only the long-term kind sets.
constexpr Kind kindTable[] = {
    {role(Treatment), false},
    {role(Treatment) | role(Cold), false},
    {role(Aftercare), false},
    {role(Aftercare) | role(Warm) | role(Electrotherapy), false},
    {role(Aftercare) | role(Warm) | role(Electrotherapy), true},
};

// Rows 0..2 follow the VisitFee buttons: first examination, first examination with consultation,
// re-examination. Both first-examination rows set the flag. Each row then lists two sets of field
// names, and both first-examination rows give the same second set, 初検料 and 初検時相談支援料.
constexpr VisitFee visitFeeTable[] = {
    {FirstVisit, true, {"初検料"}, {"初検料", "初検時相談支援料"}},
    {FirstVisitWithConsultation, true, {"初検料", "初検時相談支援料"}, {"初検料", "初検時相談支援料"}},
    {Reexamination, false, {"再検料"}, {"再検料"}},
};

// Same band order and price fields as in multisite; the travel group below writes whichever band
// is chosen into 往療料.
constexpr PricedToggle travelBandButtons[] = {
    {TravelWithin2km, "往療料2ｋｍ以内"}, {Travel2To4km, "往療料2から4ｋｍ"}, {Travel4To6km, "往療料4から6ｋｍ"},
    {Travel6To8km, "往療料6から8ｋｍ"},   {TravelCap, "往療料上限"},
};
// Each surcharge is written into the fee field named like its price. Only the
// holiday surcharge tells the operator why a house call refused it.
constexpr PricedToggle timeSurchargeButtons[] = {
    {Overtime, timeSurchargeFields[0]},
    {LateNight, timeSurchargeFields[1]},
    {Holiday, timeSurchargeFields[2], "往療料で休日加算できない。"},
};
// A group of one, so light either applies this mark or clears it.
constexpr PricedToggle informationFeeButton[] = {{InformationFee, "施術情報提供料"}};
// Order matches MetalSplint rows 0..2 (large, medium, small).
constexpr PricedToggle metalSplintButtons[] = {
    {MetalSplintLarge, "金属副子加算大型"},
    {MetalSplintMedium, "金属副子加算中型"},
    {MetalSplintSmall, "金属副子加算小型"},
};

// Only the splint group writes into the extra-fee record (金属副子); travel and information write into
// the fee record.
const ToggleGroup travelToggles{travelBandButtons, Record::Fee, "往療料"};
const ToggleGroup informationToggles{informationFeeButton, Record::Fee, "施術情報提供料"};
const ToggleGroup splintToggles{metalSplintButtons, Record::ExtraFee, "金属副子"};

using enum Action;
// A long-term kind displaced here keeps its site's long-term mark: only its
// own button and the full reset empty that.
constexpr OnsetRule onsetRuleTable[] = {
    {Reexamination,
     {Treatment1, TreatmentCold1},
     Displacement,
     {Treatment1, TreatmentCold1},
     {"施療料1", "冷罨法料1"},
     "参考　再検料で施療料1はありえない。"},
    {Treatment1, {Reexamination}, Refusal, {}, {}, "参考　再検料で施療料1はありえない。"},
    {Treatment2,
     {TreatmentCold1},
     Refusal,
     {},
     {},
     "参考　古い疾病順なので1部位目が施療料1+冷罨法料1なので２部位目は施療料2+冷罨法料2になる可能性があります。"},
    {Treatment2,
     {Aftercare3, AftercareWarm3},
     Displacement,
     {Aftercare3, AftercareWarm3},
     {"後療料3", "温罨法料3", "電療料3"},
     "参考　疾患2が施療料2ならそれより新しい疾患3が後療料3はおかしい。"},
    {Treatment3,
     {TreatmentCold2},
     Refusal,
     {},
     {},
     "参考　古い疾病順なので2部位目が施療料2+冷罨法料2なので3部位目は施療料3+冷罨法料3になる可能性があります。"},
    {TreatmentCold1, {Reexamination}, Refusal, {}, {}, "再検料で施療料1はありえない。"},
    {TreatmentCold1,
     {Treatment2},
     Displacement,
     {Treatment2},
     {"施療料2"},
     "参考　施療料1で冷1がある場合それより新しい疾患2の施療料2の場合冷2がないとおかしい。（発症順に入力）"},
    {TreatmentCold2,
     {Treatment3},
     Displacement,
     {Treatment3},
     {"施療料3"},
     "参考　古い疾病順なので2部位目が施療料2+冷罨法料2なので3部位目は施療料3+冷罨法料3になる可能性があります。"},
    {TreatmentCold2,
     {Aftercare3, AftercareWarm3},
     Displacement,
     {Aftercare3, AftercareWarm3},
     {"後療料3", "温罨法料3", "電療料3"},
     "参考　疾患2が施療料2ならそれより新しい疾患3が後療料3はおかしい。（発症順に入力）"},
    {Aftercare1,
     {LongTermAftercare2},
     Displacement,
     {LongTermAftercare2},
     {"後療料2", "温罨法料2", "電療料2"},
     nullptr},
    {Aftercare1,
     {LongTermAftercare3},
     Displacement,
     {LongTermAftercare3},
     {"後療料3", "温罨法料3", "電療料3"},
     nullptr},
    {Aftercare2, {AftercareWarm3}, Displacement, {AftercareWarm3}, {"後療料3", "温罨法料3", "電療料3"}, nullptr},
    {Aftercare2,
     {Treatment1, TreatmentCold1},
     Refusal,
     {},
     {},
     "参考　疾病1が施療料1であれば　それより新しい疾病2は後療料2であるはずがない。（発症順に入力）"},
    {Aftercare2,
     {LongTermAftercare3},
     Displacement,
     {LongTermAftercare3},
     {"後療料3", "温罨法料3", "電療料3"},
     nullptr},
    {Aftercare3,
     {TreatmentCold2, Treatment2},
     Refusal,
     {},
     {},
     "参考　疾患2が施療料2の場合それより新しい疾患3で後療料3はありえない。（発症順に入力）"},
    {Aftercare3,
     {Treatment1, TreatmentCold1},
     Refusal,
     {},
     {},
     "参考　疾患2が施療料2である場合それより新しい疾患3で後療料3はありえない。（発症順に入力）"},
    {AftercareWarm1,
     {LongTermAftercare2},
     Displacement,
     {LongTermAftercare2},
     {"後療料2", "温罨法料2", "電療料2"},
     nullptr},
    {AftercareWarm2,
     {Aftercare1},
     Refusal,
     {},
     {},
     "参考　後療料1+温1+電1でない場合それより後の発症の疾病2が後療料2+温2+電2にはならない。"},
    {AftercareWarm2,
     {TreatmentCold1, Treatment1},
     Refusal,
     {},
     {},
     "参考　疾患1が施療料1の場合　それより後の発症の疾病2は後療料2にはならない。"},
    {AftercareWarm2,
     {LongTermAftercare3},
     Displacement,
     {LongTermAftercare3},
     {"後療料3", "温罨法料3", "電療料3"},
     nullptr},
    {AftercareWarm3,
     {Aftercare2},
     Refusal,
     {},
     {},
     "参考　後療料2+温2+電2でない場合　疾病3が後療料3+温3+電3にはならない。（発症順に入力）"},
    {AftercareWarm3,
     {TreatmentCold2, Treatment2},
     Refusal,
     {},
     {},
     "参考　疾患2が施療料2の場合それより新しい疾患3は後療料3にならない。（発症順に入力）"},
    {AftercareWarm3,
     {Treatment1, TreatmentCold1, Aftercare1},
     Refusal,
     {},
     {},
     "参考　疾患1が温1+電1でないのにそれより新しい疾患3が温3＋電3はありえない。（発症順に入力）"},
    {LongTermAftercare2,
     {Aftercare1},
     Refusal,
     {},
     {},
     "後療料1+温1+電1でない場合　その後発症の疾病2には温2+電2はない。"},
    {LongTermAftercare2,
     {TreatmentCold1, Treatment1},
     Refusal,
     {},
     {},
     "疾患1が施療料1、疾病2が後療料2にならない。（発症順に入力）"},
    {LongTermAftercare2,
     {AftercareWarm1},
     Refusal,
     {},
     {},
     "後療料1が長期でない場合　疾病2が長期後療料2にならない。（発症順に入力）"},
    {LongTermAftercare3,
     {Aftercare2},
     Refusal,
     {},
     {},
     "後療料2+温2+電2でない場合　疾病3は後療料3+温3+電3にならない。（発症順）"},
    {LongTermAftercare3,
     {TreatmentCold2, Treatment2},
     Refusal,
     {},
     {},
     "疾患2が施療料2である場合　疾患3は後療料3にならない。（発症順）"},
    {LongTermAftercare3,
     {Treatment1, TreatmentCold1, Aftercare1},
     Refusal,
     {},
     {},
     "疾患1が温1+電1でないの場合　疾患3は温3＋電3はありえない。（発症順）"},
    {LongTermAftercare3,
     {AftercareWarm2},
     Refusal,
     {},
     {},
     "後療料2が長期でない場合　疾病3は長期後療料3にならない。（発症順）"},
};

} // namespace

// Same contract as the multisite accessors: views of static tables, indexed unchecked by
// button-row values.
std::span<const Site> sites()
{
    return siteTable;
}
std::span<const Kind> kinds()
{
    return kindTable;
}
std::span<const VisitFee> visitFees()
{
    return visitFeeTable;
}
const ToggleGroup& travelGroup()
{
    return travelToggles;
}
const ToggleGroup& informationGroup()
{
    return informationToggles;
}
const ToggleGroup& splintGroup()
{
    return splintToggles;
}
std::span<const PricedToggle> timeSurcharges()
{
    return timeSurchargeButtons;
}
// Every Refusal row clears no marks and empties no fields. Every Displacement row clears exactly
// the marks its condition lists and names the fields to empty. For example, Treatment2 against
// Aftercare3 and AftercareWarm3 clears both marks and empties 後療料3, 温罨法料3 and 電療料3. Several rows
// share a trigger (Aftercare2 has three), and six Displacement rows carry no note.
std::span<const OnsetRule> onsetRules()
{
    return onsetRuleTable;
}

} // namespace sprainentry

// Maps a button row to the mark it toggles in the given window. It returns 0 for families without
// a mark, such as injuries, fracture aftercare, the resets and the command buttons.
int indicatorOf(Window window, const ButtonRow& row)
{
    // at casts the index to size_t and does no bounds check, so its callers pass only row values
    // and sites that the button tables hold.
    const auto at = [](auto table, int index) { return table[std::size_t(index)]; };
    if (window == Window::Multisite) {
        namespace m = multisite;
        // column is a lambda so that site - 1 is computed only for the four aftercare families,
        // whose sites are 1..3. A VisitFee or TravelBand row has site 0 and would index -1.
        const auto column = [&] { return at(m::aftercareColumns(), row.site - 1); };
        switch (row.family) {
        case Family::VisitFee: return at(m::visitFees(), row.row).own;
        case Family::ColdCompress: return column().coldShape;
        case Family::WarmCompress: return column().warmShape;
        // Button80 (site 3), for example, gives SprainAftercare3 from the third column.
        case Family::SprainAftercare: return column().sprainShape;
        case Family::LongTermAftercare: return column().longTermShape;
        case Family::TravelBand: return at(m::travelGroup().buttons, row.row).indicator;
        // Time surcharges and splints index their shape arrays directly by row; night/storm has a
        // single mark.
        case Family::TimeSurcharge: return at(m::timeSurchargeShapes, row.row);
        case Family::MetalSplint: return at(m::metalSplintShapes, row.row);
        case Family::NightStorm: return m::nightStormShape;
        default: return 0;
        }
    }
    namespace e = sprainentry;
    switch (row.family) {
    case Family::VisitFee: return at(e::visitFees(), row.row).indicator;
    case Family::Treatment:
    // Both families read the site's kind list, so Button27 (長期後3, kind 4, site 3) gives
    // LongTermAftercare3.
    case Family::LongTermAftercare: return at(at(e::sites(), row.site - 1).kindIndicators, row.row);
    case Family::TravelBand: return at(e::travelGroup().buttons, row.row).indicator;
    case Family::TimeSurcharge: return at(e::timeSurcharges(), row.row).indicator;
    case Family::InformationFee: return at(e::informationGroup().buttons, row.row).indicator;
    case Family::MetalSplint: return at(e::splintGroup().buttons, row.row).indicator;
    case Family::NightStorm: return e::nightStormShape;
    // Every family not listed yields 0, including the cold and warm compress families, which this
    // window's buttons never use.
    default: return 0;
    }
}

} // namespace fees
