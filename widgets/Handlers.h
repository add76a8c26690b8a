#pragma once

#include "fees/Rules.h"

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace widgets {

// The action of a button that a wiring table names instead of a slot; an
// empty function for a name the table does not hold.
using WiredButton = std::function<std::function<void()>(const QString& button)>;

// Wires every push button named "ButtonN" below `parent` to the slot
// "ButtonNClick()" of `form`, found by name, or else to what `wired` gives
// for its name, and runs each click under platform::guarded with `parent` as
// the error box's parent: a handler that throws stops there and the window
// shows the error. A button with neither is a fault of the form (an
// assertion; a critical log line in release).
void connectHandlers(QObject* form, QWidget* parent, const WiredButton& wired = {});

// The fee buttons of `window`'s wiring table, each running `press` with its
// row; commands keep their ButtonNClick slots.
WiredButton feeButtons(fees::Window window, std::function<void(const fees::ButtonRow&)> press);

} // namespace widgets
