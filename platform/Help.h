#pragma once
#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;

namespace platform {

// Starts the help program by its path, detached, without a shell and without
// arguments. Whether it started is not looked at: a missing help program
// leaves the window as it was. A program (or a link to it) that the trust
// rule refuses is not started; the standard error box says why.
void startHelp(const QString& programPath);

// What startHelp runs; tests install a recorder, an empty launcher restores
// the real one. Returns the previous launcher.
using HelpLauncher = std::function<void(const QString&)>;
HelpLauncher setHelpLauncher(HelpLauncher launcher);

// F1 anywhere in `window` presses its help button, so the key and the button
// can never start different things.
void addHelpShortcut(QWidget* window, QAbstractButton* helpButton);

} // namespace platform
