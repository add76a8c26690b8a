/*
 * Turns the button descriptor tables of both windows into readable rules for the help, and
 * publishes the fixed list of insured fees that statements print. buttonGroups walks each window's
 * group definitions, family by family, and builds one ButtonRule for every matching button row. It
 * fills that rule through explainMultisite or explainSprainentry, and both fall back to
 * explainCommand for the commands the two windows share. Texts built at run time pass through
 * keep, so every pointer the catalog hands out stays valid. onsetChecks is built once, on first
 * use, from sprainentry's onset rules, and explainSprainentry appends the matching checks to each
 * button's conditions.
 */
#include "fees/Catalog.h"
#include "fees/Commands.h"
#include "fees/Rules.h"

#include "tables/Schema.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace fees {

namespace {

using tables::schema::extraFeeTableName;
using tables::schema::feeTableName;
using tables::schema::RecordField;

// The calculations of both windows add exactly these fields into the insured
// total; a statement lists them in this order.
constexpr InsuredFee insuredFeeTable[] = {
    {feeTableName, "初検料", "初検料"},
    {feeTableName, "初検時相談支援料", "初検時相談支援料"},
    {feeTableName, "再検料", "再検料"},
    {feeTableName, "施療料1", "施療料（1部位目）"},
    {feeTableName, "施療料2", "施療料（2部位目）"},
    {feeTableName, "施療料3", "施療料（3部位目）"},
    {feeTableName, "冷罨法料1", "冷罨法料（1部位目）"},
    {feeTableName, "冷罨法料2", "冷罨法料（2部位目）"},
    {feeTableName, "冷罨法料3", "冷罨法料（3部位目）"},
    {feeTableName, "後療料1", "後療料（1部位目）"},
    {feeTableName, "後療料2", "後療料（2部位目）"},
    {feeTableName, "後療料3", "後療料（3部位目）"},
    {feeTableName, "温罨法料1", "温罨法料（1部位目）"},
    {feeTableName, "温罨法料2", "温罨法料（2部位目）"},
    {feeTableName, "温罨法料3", "温罨法料（3部位目）"},
    {feeTableName, "電療料1", "電療料（1部位目）"},
    {feeTableName, "電療料2", "電療料（2部位目）"},
    {feeTableName, "電療料3", "電療料（3部位目）"},
    {feeTableName, "往療料", "往療料"},
    {feeTableName, "施術情報提供料", "施術情報提供料"},
    {feeTableName, "時間外加算", "時間外加算"},
    {feeTableName, "深夜加算", "深夜加算"},
    {feeTableName, "休日加算", "休日加算"},
    {extraFeeTableName, "金属副子", "金属副子加算"},
    {extraFeeTableName, "夜間暴風難路", "夜間・暴風雨・難路加算"},
};

// Composed texts live as long as the program, so readers may keep the
// pointers the catalog hands out; equal texts share one copy.
const char* keep(std::string text)
{
    // Function-local statics are initialised once even with concurrent callers; the mutex then
    // serialises every insert, since the set is shared by all callers.
    static std::mutex lock;
    // Elements of an unordered_set keep their addresses through rehashing, so a c_str taken
    // earlier stays valid as the set grows; inserting a text already present returns the existing
    // copy.
    static std::unordered_set<std::string> texts;
    const std::lock_guard guard(lock);
    return texts.insert(std::move(text)).first->c_str();
}

// Lets a const char* start a std::string concatenation. The argument must not be null, because a
// std::string cannot be built from a null pointer.
std::string str(const char* text)
{
    return text;
}

// Builds the charge form "field ← price". For example, from("往療料", "往療料") yields "往療料 ← 往療料".
const char* from(const char* field, const char* price)
{
    return keep(str(field) + " ← " + price);
}

// Wraps a caption in 「」 so a sentence names a button exactly as the window shows it.
const char* quoted(const char* caption)
{
    return keep("「" + str(caption) + "」");
}

// The button whose own indicator is `indicator`. Every indicator a text names
// has one: a rule table naming another is a fault of this build, which the
// catalog's tests meet before any help is made from it.
const ButtonRow& lighting(Window window, int indicator)
{
    // The check against 0 means an indicator of 0 never matches; lighting(window, 0) always
    // reaches the throw.
    for (const ButtonRow& row : buttonRows(window))
        if (indicator != 0 && indicatorOf(window, row) == indicator)
            return row;
    throw std::logic_error("no button of the window applies indicator " + std::to_string(indicator));
}

const char* captionOf(Window window, int indicator)
{
    return lighting(window, indicator).caption;
}

std::string siteText(int site)
{
    return std::to_string(site);
}

// A site's box of the initial treatment, named as the operator reads it: by
// its label above the box.
std::string siteBox(int site)
{
    // Sites run from 1 to 5, and at() throws std::out_of_range for anything outside that range.
    // For example, siteBox(3) reads "「初回処置３」の欄".
    static constexpr std::array<const char*, 5> digits = {"１", "２", "３", "４", "５"};
    return "「初回処置" + std::string(digits.at(std::size_t(site - 1))) + "」の欄";
}

// The words of a sentence that name fees by the buttons that light them.
std::string eitherOf(Window window, std::span<const int> indicators)
{
    // Zero entries are skipped, so {a, 0, b} yields 「A」または「B」. A list holding only zeros yields
    // the empty text, and the sentence then starts with its predicate.
    std::string text;
    for (int n : indicators) {
        if (n == 0)
            continue;
        if (!text.empty())
            text += "または";
        text += quoted(captionOf(window, n));
    }
    return text;
}

// twoWay describes multisite's toggles, which remove on any colour other than white; threeWay
// describes sprainentry's, which do nothing on a third colour.
constexpr const char* twoWay = "表示が白のとき適用し、白以外のとき取り消す。";
constexpr const char* threeWay = "表示が白のとき適用し、緑のとき取り消す。それ以外の色のときは何もしない。";
// Which of the two empty-price sentences a rule gets must agree with how its press copies the
// price.
constexpr const char* emptyPriceIsZero = "料金表の価格が空なら0円を書く。";
constexpr const char* emptyPriceStaysEmpty = "料金表の価格が空なら料金も空にする。";

// Within a group, rules follow the order of `families`, and within one family they follow the
// order of buttonRows.
struct GroupDef {
    const char* id;
    const char* title;
    std::initializer_list<Family> families;
};

// The order of this array is the order in which buttonGroups returns the groups; the ids double as
// the help's anchors.
const GroupDef multisiteGroups[] = {
    {"visit", "初検・再検・施術情報提供", {Family::VisitFee}},
    {"injury", "負傷の種類（部位1〜5）", {Family::Injury}},
    {"aftercare", "後療（部位1〜3）", {Family::SprainAftercare, Family::FractureAftercare, Family::LongTermAftercare}},
    {"compress", "冷罨法・温罨法と電療（部位1〜3）", {Family::ColdCompress, Family::WarmCompress}},
    {"travel", "往療料と夜間・暴風雨・難路加算", {Family::TravelBand, Family::NightStorm}},
    {"surcharge", "時間外・深夜・休日加算", {Family::TimeSurcharge}},
    {"splint", "金属副子", {Family::MetalSplint}},
    {"reset", "リセット", {Family::FullReset, Family::SiteReset, Family::OutsideReset}},
    {"calculation", "計算", {Family::Calculation}},
    {"record", "編集・ヘルプ・終了", {Family::Edit, Family::EndEdit, Family::Help, Family::Close}},
};

const GroupDef sprainentryGroups[] = {
    {"visit", "初検・再検", {Family::VisitFee}},
    {"treatment", "施療・後療（部位1〜3、古い疾病順）", {Family::Treatment}},
    {"longterm", "長期後療（部位1〜3）", {Family::LongTermAftercare}},
    {"travel", "往療料と夜間・暴風雨・難路加算", {Family::TravelBand, Family::NightStorm}},
    {"surcharge", "時間外・深夜・休日加算", {Family::TimeSurcharge}},
    {"information", "施術情報提供料", {Family::InformationFee}},
    {"splint", "金属副子", {Family::MetalSplint}},
    {"reset", "リセット", {Family::FullReset, Family::OutsideReset}},
    {"calculation", "計算", {Family::Calculation}},
    {"record", "編集・ヘルプ・終了", {Family::Edit, Family::EndEdit, Family::Help, Family::Close}},
};

// The fields that 計算 writes, listed as plain names among its charges; addAll copies them in this
// order.
const char* const multisiteCalculationWrites[] = {
    RecordField("負担率"),     RecordField("施療料1"),      RecordField("施療料2"),
    RecordField("施療料3"),    RecordField("保険料金合計"), RecordField("一部負担金"),
    RecordField("負傷部位数"), RecordField("年月日"),       RecordField("年"),
    RecordField("月"),         RecordField("日"),           RecordField("保険外料金"),
    RecordField("窓口料金"),   RecordField("料金"),         RecordField("その他の保険加算料金"),
};
const char* const sprainentryCalculationWrites[] = {
    RecordField("負担率"),       RecordField("保険外料金"),
    RecordField("夜間暴風難路"), RecordField("その他の保険加算料金"),
    RecordField("保険料金合計"), RecordField("負傷部位数"),
    RecordField("一部負担金"),   RecordField("窓口料金"),
    RecordField("料金"),         RecordField("年月日"),
    RecordField("年"),           RecordField("月"),
    RecordField("日"),
};

// Null entries are skipped, so tables padded with nulls add only their real fields.
template <class Names>
void addAll(std::vector<const char*>& to, const Names& fields)
{
    for (const char* field : fields)
        if (field)
            to.push_back(field);
}

// The commands both windows share: resets, calculation, editing, help, close.
void explainCommand(Window window, const ButtonRow& row, ButtonRule& rule)
{
    const bool multi = window == Window::Multisite;
    switch (row.family) {
    case Family::FullReset:
        // The withdrawn fields follow the full reset's own emptying order.
        for (const FieldOf& field : fullResetFields(window))
            rule.withdraws.push_back(field.name);
        rule.conditions.push_back("来院の料金・合計・日付をすべて空にし、表示をすべて白にする。患者と負担率は残す。");
        break;
    case Family::OutsideReset:
        rule.withdraws.push_back(multi ? "保険外料金入力の欄" : "保険外料金の欄");
        rule.conditions.push_back("保険外料金の欄を空にする。");
        break;
    case Family::Calculation:
        if (multi)
            addAll(rule.charges, multisiteCalculationWrites);
        else
            addAll(rule.charges, sprainentryCalculationWrites);
        rule.conditions.push_back("負担率を無作為に決めて記録し、保険料金合計・一部負担金・窓口料金を計算する。");
        rule.conditions.push_back("保険外料金の欄が金額として読めないときは負担率だけを記録する。");
        break;
    case Family::Edit: rule.conditions.push_back("記録を編集状態にする。"); break;
    case Family::EndEdit: rule.conditions.push_back("記録を保存する。"); break;
    case Family::Help:
        rule.conditions.push_back(multi ? "ヘルプ（kikyoguide）を開く。" : "ヘルプ（ayameguide）を開く。");
        break;
    case Family::Close: rule.conditions.push_back("画面を閉じる。"); break;
    // Any other family leaves the rule with only its button and caption.
    default: break;
    }
}

void explainMultisite(const ButtonRow& row, ButtonRule& rule)
{
    namespace m = multisite;
    // `s` is the 1-based site of the row; every per-site table is indexed with s - 1.
    const int s = row.site;
    switch (row.family) {
    case Family::Injury: {
        // The charge targets 施療料 numbered by the site's treatmentField and takes its price from
        // the injury kind's price for this site; the site's aftercare fields become withdrawals.
        const m::InjurySite& site = m::injurySites()[std::size_t(s - 1)];
        const std::string treatment = "施療料" + std::to_string(site.treatmentField);
        rule.charges.push_back(
            from(keep(treatment), m::injuryKinds()[std::size_t(row.row)].prices[std::size_t(s - 1)]));
        addAll(rule.withdraws, site.aftercareFields);
        rule.conditions.push_back(keep("価格を" + siteBox(s) + "に入れ、計算で" + treatment + "に加える。"));
        // Only sites marked heldByReexamination get the extra sentence saying the box stays
        // unfilled while 再検 is applied.
        if (site.heldByReexamination)
            rule.conditions.push_back(keep(str(quoted(captionOf(Window::Multisite, m::shape::Reexamination)))
                                           + "が適用中のときは欄に価格を入れない。"));
        break;
    }
    case Family::ColdCompress: {
        const m::AftercareColumn& c = m::aftercareColumns()[std::size_t(s - 1)];
        rule.charges.push_back(from(c.cold, c.cold));
        // Brace assignment replaces the lists outright instead of appending to them.
        rule.withdraws = {c.warm, c.electro};
        rule.conditions = {twoWay,
                           keep(eitherOf(Window::Multisite, std::array{c.sprainShape, c.longTermShape})
                                + "が適用中のときは冷罨法料を空にするだけ。"),
                           emptyPriceStaysEmpty};
        break;
    }
    case Family::WarmCompress: {
        const m::AftercareColumn& c = m::aftercareColumns()[std::size_t(s - 1)];
        rule.charges = {from(c.warm, c.warm), from(c.electro, c.electro)};
        rule.withdraws = {c.cold, keep(siteBox(s))};
        rule.conditions = {twoWay,
                           keep(str(quoted(captionOf(Window::Multisite, c.longTermShape))) + "が適用中なら"
                                + c.aftercare + "も空にする。"),
                           emptyPriceStaysEmpty};
        break;
    }
    case Family::SprainAftercare: {
        const m::AftercareColumn& c = m::aftercareColumns()[std::size_t(s - 1)];
        rule.charges.push_back(from(c.aftercare, c.aftercare));
        rule.withdraws = {c.cold, keep(siteBox(s))};
        rule.conditions = {twoWay,
                           keep(str(quoted(captionOf(Window::Multisite, c.longTermShape)))
                                + "が適用中ならそれを取り消し、" + c.warm + "と" + c.electro + "を空にする。"),
                           emptyPriceStaysEmpty};
        break;
    }
    case Family::LongTermAftercare: {
        const m::AftercareColumn& c = m::aftercareColumns()[std::size_t(s - 1)];
        // For a percent p, every charge reads "field ← field × p%", covering aftercare, warm
        // compress and electrotherapy alike.
        const std::string reduced = " × " + std::to_string(m::longTermPercent) + "%";
        for (const char* field : {c.aftercare, c.warm, c.electro})
            rule.charges.push_back(keep(str(from(field, field)) + reduced));
        rule.withdraws = {c.cold, keep(siteBox(s))};
        rule.conditions = {twoWay, "冷罨法・温罨法・捻挫後療の表示を白にする。", emptyPriceIsZero};
        break;
    }
    case Family::FractureAftercare: {
        const m::AftercareColumn& c = m::aftercareColumns()[std::size_t(s - 1)];
        std::string charge = from(c.aftercare, m::fractureAftercarePrices()[std::size_t(row.row)]);
        // A fracturePercent of 0 means the price is copied unreduced. The same test selects the
        // empty-price sentence, because a reduced price is written as a currency amount.
        if (c.fracturePercent)
            charge += " × " + std::to_string(c.fracturePercent) + "%";
        rule.charges.push_back(keep(charge));
        rule.withdraws = {keep(siteBox(s))};
        rule.conditions = {"押すたびに金額を書き直す。取り消しはしない。",
                           keep(str(quoted(captionOf(Window::Multisite, c.longTermShape)))
                                + "が適用中ならそれを取り消し、" + c.warm + "と" + c.electro + "を空にする。"),
                           c.fracturePercent ? emptyPriceIsZero : emptyPriceStaysEmpty};
        break;
    }
    case Family::VisitFee: {
        const m::VisitFee& fee = m::visitFees()[std::size_t(row.row)];
        for (const m::FeeWrite& w : fee.apply.writes)
            (w.copy ? rule.charges : rule.withdraws).push_back(w.copy ? from(w.field, w.field) : w.field);
        rule.conditions.push_back(twoWay);
        std::string removal;
        for (const m::FeeWrite& w : fee.remove.writes)
            removal += (removal.empty() ? "" : "、") + str(w.field);
        rule.conditions.push_back(keep("取り消すときは" + removal + "を空にする。"));
        if (fee.apply.emptiesFirstSite)
            rule.conditions.push_back(keep(siteBox(1) + "を空にする。"));
        rule.conditions.push_back(emptyPriceIsZero);
        break;
    }
    case Family::TravelBand:
        rule.charges.push_back(from(m::travelGroup().field, m::travelGroup().buttons[std::size_t(row.row)].price));
        addAll(rule.withdraws, timeSurchargeFields);
        rule.conditions = {twoWay, "ほかの距離の往療料は取り消す。",
                           "夜間暴風難路が適用中なら、新しい往療料を夜間暴風難路にも書く。",
                           "取り消すときは往療料と夜間暴風難路を空にする。", emptyPriceIsZero};
        break;
    case Family::TimeSurcharge: {
        // Pointers from the same array are compared, not texts, so only the row's own field is
        // left out of the withdrawals.
        const char* own = timeSurchargeFields[std::size_t(row.row)];
        rule.charges.push_back(from(own, own));
        for (const char* other : timeSurchargeFields)
            if (other != own)
                rule.withdraws.push_back(other);
        // The travel fee and the night/storm surcharge are withdrawn too, because applying a time
        // surcharge ends both.
        rule.withdraws.insert(rule.withdraws.end(), {"往療料", "夜間暴風難路"});
        rule.conditions = {
            keep(eitherOf(Window::Multisite, m::firstExaminationShapes) + "が適用中でなければ何もしない。"), twoWay,
            "往療料があるときは自分の加算を空にするだけ。", emptyPriceIsZero};
        break;
    }
    // The charge is fixed text: the surcharge copies the travel fee stored in the record, not a
    // price-list field.
    case Family::NightStorm:
        rule.charges.push_back("夜間暴風難路 ← 往療料（記録の値）");
        rule.conditions = {
            keep(eitherOf(Window::Multisite, m::firstExaminationShapes) + "が適用中でなければ何もしない。"), twoWay,
            "往療料が空なら何もしない。"};
        break;
    case Family::MetalSplint:
        rule.charges.push_back(from("金属副子", m::metalSplintPrices[std::size_t(row.row)]));
        rule.conditions = {twoWay, "大・中・小のうち一つだけを適用する。", emptyPriceIsZero};
        break;
    case Family::SiteReset:
        // Sites beyond the siteResets table have no fee fields, so their reset withdraws only the
        // site's box.
        if (s <= int(m::siteResets().size()))
            addAll(rule.withdraws, m::siteResets()[std::size_t(s - 1)].feeFields);
        rule.withdraws.push_back(keep(siteBox(s)));
        rule.conditions.push_back(keep("部位" + siteText(s) + "の料金と表示を取り消す。"));
        break;
    default: explainCommand(Window::Multisite, row, rule); break;
    }
}

// Matches checks to the button by comparing names with strcmp; the first call builds the checks
// through onsetChecks.
std::vector<const char*> onsetConditionsOf(const char* button)
{
    std::vector<const char*> conditions;
    for (const OnsetCheck& check : onsetChecks())
        if (std::strcmp(check.button, button) == 0)
            conditions.push_back(check.condition);
    return conditions;
}

void explainSprainentry(const ButtonRow& row, ButtonRule& rule)
{
    namespace e = sprainentry;
    switch (row.family) {
    case Family::VisitFee: {
        const e::VisitFee& fee = e::visitFees()[std::size_t(row.row)];
        // Null slots in `copied` are skipped.
        for (const char* price : fee.copied)
            if (price)
                rule.charges.push_back(from(price, price));
        // Every visit field that this fee does not copy is listed as withdrawn, comparing by text
        // and ignoring nulls.
        for (const char* field : e::visitFields)
            if (std::none_of(fee.copied.begin(), fee.copied.end(),
                             [field](const char* c) { return c && std::strcmp(c, field) == 0; }))
                rule.withdraws.push_back(field);
        // Only a fee that is not a first visit withdraws the time surcharges and the night/storm
        // surcharge outright; a first visit instead states that it takes them back when removed.
        if (!fee.firstVisit) {
            addAll(rule.withdraws, timeSurchargeFields);
            rule.withdraws.push_back("夜間暴風難路");
        }
        rule.conditions = {threeWay, emptyPriceStaysEmpty};
        if (fee.firstVisit)
            rule.conditions.push_back("取り消すときは時間外・深夜・休日加算と夜間暴風難路も取り消す。");
        break;
    }
    case Family::Treatment:
    case Family::LongTermAftercare: {
        const e::Site& site = e::sites()[std::size_t(row.site - 1)];
        const e::Kind& kind = e::kinds()[std::size_t(row.row)];
        // For each role of the site, a field that the kind does not fill is withdrawn. A filled
        // field is charged, with the long-term rate text appended when the kind is long-term.
        for (int r = 0; r < e::RoleCount; ++r) {
            const char* field = site.fields[std::size_t(r)];
            if (!(kind.fills & e::role(e::Role(r))))
                rule.withdraws.push_back(field);
            else if (kind.longTerm)
                rule.charges.push_back(keep(str(from(field, field)) + " × " + e::longTermRate));
            else
                rule.charges.push_back(from(field, field));
        }
        // A long-term kind also sets the site's long-term mark to 1, and its removal sentence
        // empties that mark again.
        if (kind.longTerm)
            rule.charges.push_back(keep(str(site.longTermMark) + " ← 1"));
        rule.conditions = {threeWay, kind.longTerm ? emptyPriceIsZero : emptyPriceStaysEmpty,
                           "同じ部位のほかの施療・後療は取り消す。"};
        if (kind.longTerm)
            rule.conditions.push_back(keep("取り消すときは" + str(site.longTermMark) + "も空にする。"));
        break;
    }
    case Family::TravelBand:
        rule.charges.push_back(from(e::travelGroup().field, e::travelGroup().buttons[std::size_t(row.row)].price));
        addAll(rule.withdraws, timeSurchargeFields);
        rule.conditions = {threeWay, "ほかの距離の往療料は取り消す。",
                           "夜間暴風難路が適用中なら、新しい往療料を夜間暴風難路にも書く。",
                           "取り消すときは夜間暴風難路も取り消す。", emptyPriceStaysEmpty};
        break;
    case Family::TimeSurcharge: {
        const PricedToggle& own = e::timeSurcharges()[std::size_t(row.row)];
        rule.charges.push_back(from(own.price, own.price));
        for (const PricedToggle& other : e::timeSurcharges())
            if (&other != &own)
                rule.withdraws.push_back(other.price);
        rule.conditions = {keep(eitherOf(Window::Sprainentry, e::firstVisitShapes) + "が適用中でなければ何もしない。"),
                           threeWay, "往療料が適用中なら加算せず、時間外・深夜・休日加算を空にする。",
                           emptyPriceStaysEmpty};
        // Only a surcharge with a refusal note gets the memo sentence.
        if (own.refusalNote)
            rule.conditions.push_back(keep("往療料で加算できないときはメモに「" + str(own.refusalNote) + "」と書く。"));
        break;
    }
    case Family::InformationFee:
        rule.charges.push_back(from(e::informationGroup().field, e::informationGroup().buttons[0].price));
        rule.conditions = {threeWay, emptyPriceStaysEmpty};
        break;
    case Family::NightStorm:
        rule.charges.push_back("夜間暴風難路 ← 往療料（記録の値）");
        rule.conditions = {keep(eitherOf(Window::Sprainentry, e::firstVisitShapes) + "が適用中でなければ何もしない。"),
                           threeWay, "往療料が適用中でなければ何もしない。"};
        break;
    case Family::MetalSplint:
        rule.charges.push_back(from(e::splintGroup().field, e::splintGroup().buttons[std::size_t(row.row)].price));
        rule.conditions = {threeWay, "大・中・小のうち一つだけを適用する。", emptyPriceStaysEmpty};
        break;
    default: explainCommand(Window::Sprainentry, row, rule); break;
    }
    // The onset checks come after the window's own conditions, in the order onsetChecks lists
    // them.
    for (const char* check : onsetConditionsOf(row.name))
        rule.conditions.push_back(check);
}

std::vector<OnsetCheck> explainOnsetRules()
{
    std::vector<OnsetCheck> checks;
    for (const sprainentry::OnsetRule& rule : sprainentry::onsetRules()) {
        // Resolving the button throws std::logic_error when the rule's indicator lights no button
        // of the window, so a bad table fails when the catalog is built.
        const std::string button = lighting(Window::Sprainentry, rule.button).name;
        std::string sentence = str(quoted(captionOf(Window::Sprainentry, rule.button))) + "を適用したとき"
                               + eitherOf(Window::Sprainentry, rule.ifAnyLime) + "が適用中なら、";
        // A refusal takes back the pressed button's fee. Any other action withdraws the `whiten`
        // buttons and empties the listed fields, skipping nulls.
        if (rule.action == sprainentry::Action::Refusal) {
            sentence += "押したボタンの料金を取り消す。";
        } else {
            std::string fields;
            for (const char* field : rule.empty)
                if (field)
                    fields += (fields.empty() ? "" : "、") + str(field);
            sentence += eitherOf(Window::Sprainentry, rule.whiten) + "を取り消し、" + fields + "を空にする。";
        }
        // A row without a note leaves the memo as it is: its note is the empty text.
        checks.push_back({keep(button), keep(sentence), rule.note ? rule.note : ""});
    }
    return checks;
}

} // namespace

std::span<const InsuredFee> insuredFees()
{
    // The span views the static table directly; no copy is made.
    return insuredFeeTable;
}

std::span<const OnsetCheck> onsetChecks()
{
    // Built on the first call. If explainOnsetRules throws, the static stays uninitialised and the
    // next call tries again.
    static const std::vector<OnsetCheck> checks = explainOnsetRules();
    return checks;
}

std::vector<ButtonGroup> buttonGroups(Window window)
{
    // The first arm is made an explicit span so both arms of the conditional share one type.
    const std::span<const GroupDef> defs =
        window == Window::Multisite ? std::span<const GroupDef>(multisiteGroups) : sprainentryGroups;
    std::vector<ButtonGroup> groups;
    for (const GroupDef& def : defs) {
        // A group whose families match no row is still returned, with an empty rule list.
        ButtonGroup group{def.id, def.title, {}};
        for (Family family : def.families) {
            // The rows are scanned once per family, so a row appears in the group of its family
            // only.
            for (const ButtonRow& row : buttonRows(window)) {
                if (row.family != family)
                    continue;
                // The rule starts with empty charges, withdrawals and conditions; the explain
                // routine fills all three.
                ButtonRule rule{row.name, row.caption, {}, {}, {}};
                if (window == Window::Multisite)
                    explainMultisite(row, rule);
                else
                    explainSprainentry(row, rule);
                group.rules.push_back(std::move(rule));
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace fees
