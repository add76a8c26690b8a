#include "platform/Help.h"

#include "platform/ErrorBox.h"
#include "platform/Trust.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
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
    else if (!QProcess::startDetached(programPath, {}))
        // The menu's launcher links the help into the data folder, so opening
        // the window from the menu again is the operator's own remedy.
        showError(QApplication::activeWindow(),
                  QStringLiteral("ヘルプ（%1）を開けません。メニューからこの画面を開き直すと、ヘルプが用意されます。"
                                 "それでも開かないときは、施術所のパソコンの管理者に連絡してください。")
                      .arg(QDir::toNativeSeparators(programPath)));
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
