/*
 * Checks, before a program starts, whether another registered program's window answers a raise
 * request, and builds the Japanese message naming that window and the one wanted; empty when none
 * answers.
 */
#include "packaging/Desk.h"

#include "platform/Programs.h"
#include "platform/SingleInstance.h"

namespace packaging {

QString otherWindowOpen(const QString& program)
{
    // An unregistered name is shown as given, so the message still names something.
    QString wanted = program;
    if (const platform::ProgramFacts* facts = platform::findProgram(program.toStdString()))
        wanted = QString::fromUtf8(facts->deskName);
    for (const platform::ProgramFacts& w : platform::programs) {
        // The name test comes first, so raiseRunning is never tried on this program's own window
        // class; the first other program it succeeds for decides.
        if (program == QLatin1String(w.name) || !platform::SingleInstance::raiseRunning(QLatin1String(w.windowClass)))
            continue;
        return QStringLiteral("「%1」の画面が開いています。二つの画面は同時にはどちらか一つしか開けません。"
                              "「%2」を開くには、先に「%1」の画面を閉じてください。")
            .arg(QString::fromUtf8(w.deskName), wanted);
    }
    return {};
}

} // namespace packaging
