#include "packaging/Desk.h"

#include "platform/SingleInstance.h"

#include <array>

namespace packaging {

namespace {
struct DeskWindow {
    const char* program;
    const char* windowClass;
    const char* name; // as the menu and the help name it
};
constexpr std::array<DeskWindow, 2> windows{{
    {"multisite", "TForm1", "多部位入力"},
    {"sprainentry", "TForm6", "捻挫・打撲・挫傷入力"},
}};
} // namespace

QString otherWindowOpen(const QString& program)
{
    QString wanted = program;
    for (const DeskWindow& w : windows)
        if (program == QLatin1String(w.program))
            wanted = QString::fromUtf8(w.name);
    for (const DeskWindow& w : windows) {
        if (program == QLatin1String(w.program)
            || !platform::SingleInstance::raiseRunning(QLatin1String(w.windowClass)))
            continue;
        return QStringLiteral("「%1」の画面が開いています。二つの画面は同時にはどちらか一つしか開けません。"
                              "「%2」を開くには、先に「%1」の画面を閉じてください。")
            .arg(QString::fromUtf8(w.name), wanted);
    }
    return {};
}

} // namespace packaging
