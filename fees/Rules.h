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

// Which of the visit's two records a field is stored in.
enum class Record { Fee, ExtraFee };

// A field of the fee or the extra-fee record; a name that record lacks stops the build.
struct FieldOf {
    Record record;
    const char* name;
    consteval FieldOf(Record r, const char* field) : record(r), name(field)
    {
        if (!(r == Record::Fee ? tables::schema::detail::inFee(field) : tables::schema::detail::inExtraFee(field)))
            throw "no such field in this record"; // reached only while building: it fails the build
    }
};

// The indicator a button applies and withdraws by its own press; 0 for a
// button without one (an injury, a fracture aftercare, a reset, a command).
int indicatorOf(Window window, const ButtonRow& row);

// The time surcharges of both windows, each a fee field priced from the price
// of the same name; at most one is charged.
inline constexpr std::array<const char*, 3> timeSurchargeFields{tables::schema::CopiedField("時間外加算"),
                                                                tables::schema::CopiedField("深夜加算"),
                                                                tables::schema::CopiedField("休日加算")};

// One button of a group whose buttons exclude each other.
struct PricedToggle {
    int indicator;
    tables::schema::PriceField price; // the price-list field it copies
    // Time surcharges only: what the memo says when a house call refuses it.
    const char* refusalNote = nullptr;
};
// A group that writes one field of one record.
struct ToggleGroup {
    std::span<const PricedToggle> buttons;
    Record record;
    tables::schema::RecordField field;
};

namespace multisite {

// The window's indicators: the designed ShapeN numbers, each named by the fee
// it shows.
namespace shape {
enum : int {
    ColdCompress1 = 1,
    ColdCompress2 = 2,
    ColdCompress3 = 3,
    WarmCompress1 = 4, // with electrotherapy
    WarmCompress2 = 5,
    WarmCompress3 = 6,
    LongTermAftercare1 = 7,
    LongTermAftercare2 = 8,
    LongTermAftercare3 = 9,
    TravelWithin2km = 10,
    Travel2To4km = 11,
    Travel4To6km = 12,
    Travel6To8km = 13,
    TravelCap = 14,
    Overtime = 15,
    LateNight = 16,
    Holiday = 17,
    InformationFee = 18,
    MetalSplintLarge = 19,
    MetalSplintMedium = 20,
    MetalSplintSmall = 21,
    NightStorm = 22,
    FirstExamination = 23,
    FirstExaminationWithConsultation = 24,
    Reexamination = 25,
    SprainAftercare1 = 26,
    SprainAftercare2 = 27,
    SprainAftercare3 = 28,
};
} // namespace shape

inline constexpr int siteCount = 5;

// The price-list field each injury kind copies into a site's box. Only the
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
inline constexpr int reexaminationIndicator = shape::Reexamination;

// The fee fields of one site's column of aftercare and compress toggles,
// which are also the price-list fields their prices are copied from, and the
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

// Fracture and dislocation aftercare, one price in the price list a family.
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
// price's name (timeSurchargeFields, in the order of its indicators).
const ToggleGroup& travelGroup();
inline constexpr std::array<int, 3> timeSurchargeShapes{shape::Overtime, shape::LateNight, shape::Holiday};
inline constexpr std::array<int, 3> metalSplintShapes{shape::MetalSplintLarge, shape::MetalSplintMedium,
                                                      shape::MetalSplintSmall};
inline constexpr std::array<const char*, 3> metalSplintPrices{tables::schema::PriceField("金属副子加算大型"),
                                                              tables::schema::PriceField("金属副子加算中型"),
                                                              tables::schema::PriceField("金属副子加算小型")};
inline constexpr std::array<int, 2> firstExaminationShapes{shape::FirstExamination,
                                                           shape::FirstExaminationWithConsultation};
inline constexpr int nightStormShape = shape::NightStorm;

// What "リセットN" withdraws for its site. Sites 4 and 5 live only in their
// box: they have no fee fields and no indicators.
struct SiteReset {
    std::array<int, 4> indicators; // in the order they turn white
    std::array<tables::schema::FeeField, 4> feeFields;
};
std::span<const SiteReset> siteResets();

} // namespace multisite

namespace sprainentry {

// The window's indicators; a fee button's own indicator has its number.
namespace shape {
enum : int {
    FirstVisit = 1,
    FirstVisitWithConsultation = 2,
    Reexamination = 3,
    Treatment1 = 4,
    Treatment2 = 5,
    Treatment3 = 6,
    TreatmentCold1 = 7, // treatment with a cold compress
    TreatmentCold2 = 8,
    TreatmentCold3 = 9,
    Aftercare1 = 10,
    Aftercare2 = 11,
    Aftercare3 = 12,
    AftercareWarm1 = 13, // aftercare with a warm compress and electrotherapy
    AftercareWarm2 = 14,
    AftercareWarm3 = 15,
    TravelWithin2km = 16,
    Travel2To4km = 17,
    Travel4To6km = 18,
    Travel6To8km = 19,
    TravelCap = 20,
    Overtime = 21,
    LateNight = 22,
    Holiday = 23,
    InformationFee = 24,
    LongTermAftercare1 = 25,
    LongTermAftercare2 = 26,
    LongTermAftercare3 = 27,
    NightStorm = 28,
    MetalSplintLarge = 31,
    MetalSplintMedium = 32,
    MetalSplintSmall = 33,
};
} // namespace shape

enum Role { Treatment, Cold, Aftercare, Warm, Electrotherapy, RoleCount };
constexpr unsigned role(Role r)
{
    return 1u << r;
}

// A site's fee fields by role (each named like the price in the price list it is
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

// The three visit fees exclude each other.
struct VisitFee {
    int indicator;
    bool firstVisit;
    std::array<tables::schema::CopiedField, 2> copied; // prices copied, as text, from the price-list record
    std::array<tables::schema::FeeField, 2> emptiedOnWithdraw;
};
std::span<const VisitFee> visitFees();
inline constexpr std::array<const char*, 3> visitFields{tables::schema::FeeField("初検料"),
                                                        tables::schema::FeeField("初検時相談支援料"),
                                                        tables::schema::FeeField("再検料")};
// The surcharges that belong to a first visit only, and their indicators.
inline constexpr std::array<int, 4> firstVisitSurchargeShapes{shape::Overtime, shape::LateNight, shape::Holiday,
                                                              shape::NightStorm};

const ToggleGroup& travelGroup();
const ToggleGroup& informationGroup();
const ToggleGroup& splintGroup();
std::span<const PricedToggle> timeSurcharges();
inline constexpr std::array<int, 2> firstVisitShapes{shape::FirstVisit, shape::FirstVisitWithConsultation};
inline constexpr int nightStormShape = shape::NightStorm;

// Sites are numbered in onset order, site 1 the oldest injury. After a fee is
// applied, these rows hold the visit and the other sites' treatment kinds
// against that order. A refusal takes back the pressed button's own fee,
// whatever fields it filled; a displacement keeps it and takes back the
// contradicting fee of another site.
enum class Action { Refusal, Displacement };
struct OnsetRule {
    int button;                   // the pressed button's own indicator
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
