#pragma once
#include "fees/Visit.h"

#include <functional>
#include <span>

class QLineEdit;

namespace widgets {

class Shape;

// The controls that show a visit state: indicators by their designed number
// (null where a number has none) and the per-site boxes, if any.
struct VisitView {
    std::span<Shape* const> indicators;
    std::span<QLineEdit* const> siteBoxes;
};

fees::Mark markOf(const Shape* indicator);
fees::Visit readVisit(const VisitView& view);
// Recolours only the indicators whose mark changed, so a colour the engine
// did not touch stays exactly as it was, and refills only changed boxes.
void renderVisit(const VisitView& view, const fees::Visit& before, const fees::Visit& after);

// Runs `press` over the state the view shows and renders what it leaves,
// also when it stops at an error.
void pressOnView(const VisitView& view, const std::function<void(fees::Visit&)>& press);

} // namespace widgets
