#pragma once
// The descriptor tables of every button of both windows: which fields a press
// writes, which fees it excludes, which indicator remembers it. The
// interpreter runs these rows and the catalog explains them; nothing else
// holds a copy.
#include "fees/Catalog.h"
#include "tables/SchemaFields.h"

#include <array>
#include <span>

namespace fees {

// What a button belongs to; its row in the wiring table says which row of the
// family's own table (and which site) it runs.
enum class Family {
    // multisite
    Injury,
    ColdCompress,
    WarmCompress,
    SprainAftercare,
    FractureAftercare,
    SiteReset,
    // sprainentry
    Treatment,
    InformationFee,
    // both
    LongTermAftercare,
    VisitFee,
    TravelBand,
    TimeSurcharge,
    NightStorm,
    MetalSplint,
    FullReset,
    OutsideReset,
    Calculation,
    Edit,
    EndEdit,
    Close,
    Help,
};

// One row of a window's wiring table: the designed control, its caption as
// the `.ui` gives it, and what a press runs.
struct ButtonRow {
    const char* name;
    const char* caption;
    Family family;
    int row;  // 0-based row in the family's table
    int site; // 1-based site, 0 for a visit-wide button
};
std::span<const ButtonRow> buttonRows(Window window);
// The window runs these itself; every other family is the engine's press.
constexpr bool isCommand(Family family)
{
    return family >= Family::FullReset;
}
const ButtonRow* findButton(Window window, const char* name);

// Indicator numbers are the designed ShapeN numbers; 0 marks an unused slot.
enum class Record { Fee, ExtraFee };

namespace multisite {

inline constexpr int siteCount = 5;

// The base-fee field each injury kind copies into a site's box. Only the
// sprain row is priced per site; the price list has three sprain prices, so
// sites 4 and 5 are charged the third site's.
struct InjuryKind {
    std::array<tables::schema::PriceField, siteCount> prices;
};
std::span<const InjuryKind> injuryKinds();

// A site treated initially carries no aftercare, so an injury button of
// sites 1-3 withdraws its column's aftercare, warm-compress and
// electrotherapy fees and whitens their indicators. The cold compress goes
// with an initial treatment and stays. Sites 4 and 5 exist only in their box.
struct InjurySite {
    std::array<int, 3> indicators;                           // whitened in this order
    std::array<tables::schema::FeeField, 3> aftercareFields; // emptied in this order; none for sites 4, 5
    bool heldByReexamination;                                // a re-examination leaves no first treatment to site 1
    int treatmentField;                                      // 1-3: the 施療料N the calculation folds the box into
};
std::span<const InjurySite> injurySites();
inline constexpr int reexaminationIndicator = 25;

// The fee fields of one site's column of aftercare and compress toggles,
// which are also the base-fee fields their prices are copied from, and the
// indicators that remember them.
struct AftercareColumn {
    tables::schema::CopiedField aftercare;
    tables::schema::CopiedField warm;
    tables::schema::CopiedField electro;
    tables::schema::CopiedField cold;
    int coldShape;
    int warmShape;
    int longTermShape;
    int sprainShape;
    // The third site is charged fracture and dislocation aftercare at a
    // reduced rate (per cent); 0: the first two copy the price as it stands.
    int fracturePercent;
};
std::span<const AftercareColumn> aftercareColumns();

// Fracture and dislocation aftercare, one base-fee price a family.
std::span<const char* const> fractureAftercarePrices();
inline constexpr int longTermPercent = 80;

// One field written by a branch of an examination or information toggle:
// the price of the same name copied in, or the field emptied.
struct FeeWrite {
    Record record;
    const char* field;
    bool copy;
};
struct FeeBranch {
    std::span<const int> whitened; // after the button's own indicator, in order
    std::span<const FeeWrite> writes;
    bool emptiesFirstSite = false;
};
struct VisitFee {
    int own;
    FeeBranch apply;
    FeeBranch remove;
};
std::span<const VisitFee> visitFees();

// The groups of which at most one is applied: their indicators and, for each,
// the price it charges. A time surcharge is written into the fee field of its
// price's name.
inline constexpr std::array<int, 5> travelBandShapes{10, 11, 12, 13, 14};
inline constexpr std::array<const char*, 5> travelBandPrices{
    tables::schema::PriceField("往療料2ｋｍ以内"), tables::schema::PriceField("往療料2から4ｋｍ"),
    tables::schema::PriceField("往療料4から6ｋｍ"), tables::schema::PriceField("往療料6から8ｋｍ"),
    tables::schema::PriceField("往療料上限")};
inline constexpr std::array<int, 3> timeSurchargeShapes{15, 16, 17};
inline constexpr std::array<const char*, 3> timeSurchargeFields{
    tables::schema::FeeField("時間外加算"), tables::schema::FeeField("深夜加算"), tables::schema::FeeField("休日加算")};
inline constexpr std::array<int, 3> metalSplintShapes{19, 20, 21};
inline constexpr std::array<const char*, 3> metalSplintPrices{tables::schema::PriceField("金属副子加算大型"),
                                                              tables::schema::PriceField("金属副子加算中型"),
                                                              tables::schema::PriceField("金属副子加算小型")};
inline constexpr std::array<int, 2> firstExaminationShapes{23, 24};
inline constexpr int nightStormShape = 22;

// What "リセットN" withdraws for its site. Sites 4 and 5 live only in their
// box: they have no fee fields and no indicators.
struct SiteReset {
    std::array<int, 4> indicators; // in the order they turn white
    std::array<tables::schema::FeeField, 4> feeFields;
};
std::span<const SiteReset> siteResets();

} // namespace multisite

namespace sprainentry {

enum Role { Treatment, Cold, Aftercare, Warm, Electrotherapy, RoleCount };
constexpr unsigned role(Role r)
{
    return 1u << r;
}

// A site's fee fields by role (each named like the base-fee price it is
// priced from), its five treatment kinds' indicators, and its long-term mark.
struct Site {
    std::array<tables::schema::CopiedField, RoleCount> fields;
    std::array<int, 5> kindIndicators; // by kind; each is also its button's number
    tables::schema::FeeField longTermMark;
};
std::span<const Site> sites();

// The roles a kind fills; applying it empties the site's other roles, so a
// site holds at most one kind. Long-term aftercare is priced at the reduction
// rate and marks its site in the record.
struct Kind {
    unsigned fills;
    bool longTerm;
};
std::span<const Kind> kinds();
inline constexpr const char* longTermRate = tables::schema::PriceField("長期逓減率");

// The three visit fees exclude each other; the button number is also its indicator's.
struct VisitFee {
    int button;
    bool firstVisit;
    std::array<tables::schema::CopiedField, 2> copied; // prices copied, as text, from the base-fee record
    std::array<tables::schema::FeeField, 2> emptiedOnWithdraw;
};
std::span<const VisitFee> visitFees();
inline constexpr std::array<const char*, 3> visitFields{tables::schema::FeeField("初検料"),
                                                        tables::schema::FeeField("初検時相談支援料"),
                                                        tables::schema::FeeField("再検料")};
// The surcharges that belong to a first visit only, and their indicators.
inline constexpr std::array<int, 4> firstVisitSurchargeShapes{21, 22, 23, 28};
inline constexpr std::array<const char*, 3> timeSurchargeFields{
    tables::schema::FeeField("時間外加算"), tables::schema::FeeField("深夜加算"), tables::schema::FeeField("休日加算")};

// One button of a group whose buttons exclude each other.
struct PricedToggle {
    int indicator;
    tables::schema::PriceField price; // the base-fee field it copies
    // Time surcharges only: what the memo says when a house call refuses it.
    const char* refusalNote = nullptr;
};
// A group that writes one field of one record.
struct ToggleGroup {
    std::span<const PricedToggle> buttons;
    Record record;
    tables::schema::RecordField field;
};
const ToggleGroup& travelGroup();
const ToggleGroup& informationGroup();
const ToggleGroup& splintGroup();
std::span<const PricedToggle> timeSurcharges();
inline constexpr std::array<int, 2> firstVisitShapes{1, 2};
inline constexpr int nightStormShape = 28;

// Sites are numbered in onset order, site 1 the oldest injury. After a fee is
// applied, these rows hold the visit and the other sites' treatment kinds
// against that order. A refusal takes back the pressed button's own fee,
// whatever fields it filled; a displacement keeps it and takes back the
// contradicting fee of another site.
enum class Action { Refusal, Displacement };
struct OnsetRule {
    int button;
    std::array<int, 3> ifAnyLime; // indicator numbers
    Action action;
    std::array<int, 2> whiten;                     // displacement: the other site's indicators
    std::array<tables::schema::FeeField, 3> empty; // displacement: the other site's fields
    const char* note;                              // replaces the memo's text; nullptr leaves it
};
// Every row of the pressed button is evaluated, in this order, each against
// the indicators as the rows before it left them; a firing row never stops the
// others, so the memo ends with the note of the last one that fired.
std::span<const OnsetRule> onsetRules();

} // namespace sprainentry

} // namespace fees
