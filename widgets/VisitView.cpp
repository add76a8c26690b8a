/*
 * Reads a visit state from indicator colours and site boxes, lets the engine edit a copy of it,
 * and writes back only the parts that changed. In pressOnView, readVisit takes a snapshot, press
 * edits the copy, and renderVisit compares the two. The comparison and rendering run even when
 * press throws.
 */
#include "widgets/VisitView.h"

#include "widgets/Boxes.h"
#include "widgets/Colors.h"
#include "widgets/Shape.h"

#include <QLineEdit>
#include <QScopeGuard>

namespace widgets {

fees::Mark markOf(const Shape* indicator)
{
    const QColor colour = indicator->brushColor();
    // Only white and lime map to marks; any other colour reads as Unknown.
    if (colour == clWhite)
        return fees::Mark::NotApplied;
    if (colour == clLime)
        return fees::Mark::Applied;
    return fees::Mark::Unknown;
}

fees::Visit readVisit(const VisitView& view)
{
    fees::Visit visit;
    for (std::size_t n = 0; n < view.indicators.size(); ++n)
        if (const Shape* indicator = view.indicators[n])
            visit.marks.at(n) = markOf(indicator);
    for (std::size_t i = 0; i < view.siteBoxes.size(); ++i)
        visit.siteBoxes.at(i) = view.siteBoxes[i]->text();
    return visit;
}

void renderVisit(const VisitView& view, const fees::Visit& before, const fees::Visit& after)
{
    for (std::size_t n = 0; n < view.indicators.size(); ++n) {
        if (!view.indicators[n] || before.marks.at(n) == after.marks.at(n))
            continue;
        // An Unknown result leaves the indicator's colour untouched, so a colour other than white
        // or lime survives the press.
        if (after.marks.at(n) != fees::Mark::Unknown)
            view.indicators[n]->setBrushColor(after.marks.at(n) == fees::Mark::Applied ? clLime : clWhite);
    }
    for (std::size_t i = 0; i < view.siteBoxes.size(); ++i) {
        if (before.siteBoxes.at(i) == after.siteBoxes.at(i))
            continue;
        if (after.siteBoxes.at(i).isEmpty())
            emptyBox(view.siteBoxes[i]);
        else
            view.siteBoxes[i]->setText(after.siteBoxes.at(i));
    }
}

void pressOnView(const VisitView& view, const std::function<void(fees::Visit&)>& press)
{
    const fees::Visit before = readVisit(view);
    fees::Visit after = before;
    // The scope guard also renders when press throws, so anything it changed before failing still
    // appears on screen.
    const auto render = qScopeGuard([&] { renderVisit(view, before, after); });
    press(after);
}

} // namespace widgets
