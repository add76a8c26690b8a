#pragma once
#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;

namespace platform {

// Starts the help program by its path, detached, without a shell and without
// arguments. A program (or a link to it) that the trust rule refuses is not
// started, and a help program that cannot be started is reported; both in the
// standard error box, saying what to do; the window stays as it was.
void startHelp(const QString& programPath);

// What startHelp runs; tests install a recorder, an empty launcher restores
// the real one. Returns the previous launcher.
using HelpLauncher = std::function<void(const QString&)>;
HelpLauncher setHelpLauncher(HelpLauncher launcher);

// F1 anywhere in `window` presses its help button, so the key and the button
// can never start different things.
void addHelpShortcut(QWidget* window, QAbstractButton* helpButton);

} // namespace platform
