#include "platform/Help.h"

#include "platform/ErrorBox.h"
#include "platform/Trust.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QShortcut>
#include <utility>

namespace platform {

namespace {
HelpLauncher& currentLauncher()
{
    static HelpLauncher launcher;
    return launcher;
}
} // namespace

void startHelp(const QString& programPath)
{
    // The help runs with the operator's rights: another account's program,
    // or a link another account could redirect, is reported, never started.
    if (const QString problem = programTrustProblem(programPath); !problem.isEmpty()) {
        showError(QApplication::activeWindow(), problem);
        return;
    }
    if (const HelpLauncher& launcher = currentLauncher())
        launcher(programPath);
    else
        QProcess::startDetached(programPath, {});
}

void addHelpShortcut(QWidget* window, QAbstractButton* helpButton)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, helpButton, &QAbstractButton::click);
}

HelpLauncher setHelpLauncher(HelpLauncher launcher)
{
    return std::exchange(currentLauncher(), std::move(launcher));
}

} // namespace platform
