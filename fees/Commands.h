#pragma once
// The window commands that work on the records as a whole: the full reset,
// the calculation and the fee outside insurance set to zero. The window hands
// in what it shows (its boxes' texts, its indicators' marks) as plain values
// and renders what comes back; every step on the records is here.
#include "fees/Catalog.h"
#include "fees/Rules.h"
#include "fees/Visit.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <span>

namespace fees {

// What "リセット" empties, in the order it empties it: every fee, total,
// count and date of the visit, and in sprainentry its long-term marks. The
// patient ("個人id", "カナ氏名", "氏名") and the last drawn "負担率" are kept for
// the next visit of the same patient.
std::span<const FieldOf> fullResetFields(Window window);

// Empties the full reset's fields in their order, in the records' buffers
// (which the caller has put in edit state); `only` keeps to one record.
void emptyFullReset(Window window, const Records& records, std::optional<Record> only = std::nullopt);

// The rate draw: one of n equally likely outcomes, 0 .. n-1.
using Draw = std::function<int(int n)>;

namespace multisite {
// "計算": draws the rate and stores it on its own first, so the operator sees
// the rate forced on the visit even when the rest cannot be computed; then
// computes everything from the visit's site boxes, the typed fee outside
// insurance and the records before the first field is written, and writes
// and posts both records. A failure after the rate leaves the records as
// they were, with nothing half-computed in edit state for the next post.
void calculateVisit(const Visit& visit, const QString& outsideInsurance, const Records& records, const Draw& draw,
                    QDate today);
} // namespace multisite

namespace sprainentry {
// What the window shows differently after a calculation.
struct Calculated {
    bool outsideInsuranceIsZero; // the box of the fee outside insurance is emptied
};
// "計算": draws and stores the rate first, stores what was typed into the
// extra-fee boxes, reads both records afresh as stored, computes (the
// night/storm surcharge follows the travel fee while its indicator is
// applied) and writes and posts both records. Every step that can fail
// comes before the first field is written; only the drawn rate is stored by then.
Calculated calculateVisit(const Visit& visit, const QString& outsideInsurance, const Records& records, const Draw& draw,
                          QDate today);

// "保険外料金リセット": zero, not empty, since the fee outside insurance was
// looked at and is nothing; the window then empties its box.
void zeroOutsideInsurance(const Records& records);
} // namespace sprainentry

} // namespace fees
