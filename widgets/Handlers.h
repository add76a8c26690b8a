#pragma once

#include "fees/Rules.h"

#include <QString>
#include <functional>

class QObject;
class QWidget;
namespace tables {
class Database;
}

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
//
// With a database, each click is also one transaction of it: a press that
// posts both records stores them together, with one sync. A post that fails
// stores neither and leaves both in edit state for the next press; a handler
// stopped by anything else keeps what it had posted, as each post would.
void connectHandlers(QObject* form, QWidget* parent, const WiredButton& wired = {},
                     tables::Database* database = nullptr);

// One handler run that way: guarded, and one transaction of `database`
// (none without one). Returns true when fn ran to its end and was stored.
bool guardedTransaction(QWidget* parent, tables::Database* database, const std::function<void()>& fn);

// A window's closing: its FormClose run that way and, once that stored, the
// day's backup, which never keeps the window open. True when it stored.
bool closeStored(QWidget* window, tables::Database& database, const std::function<void()>& formClose);
// At start: the error box tells of an automatic backup that failed when a
// window last closed.
void reportBackupFailure(QWidget* window, tables::Database& database);

// The fee buttons of `window`'s wiring table, each running `press` with its
// row; commands keep their ButtonNClick slots.
WiredButton feeButtons(fees::Window window, std::function<void(const fees::ButtonRow&)> press);

} // namespace widgets
