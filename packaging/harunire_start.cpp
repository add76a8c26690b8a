// harunire-start: the command of the desktop entries. Makes the data folder
// ready, then replaces itself with the window, so the desktop sees the program
// it started and a second start reaches the single-instance guard as usual.
#include "packaging/Desk.h"
#include "packaging/Launcher.h"
#include "platform/Console.h"
#include "platform/ErrorBox.h"
#include "platform/Fonts.h"
#include "platform/Modes.h"
#include "platform/Programs.h"
#include "platform/Translations.h"
#include "platform/Trust.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {
const char* const usageText = "使い方: harunire-start multisite|sprainentry [画面への指定...]\n"
                              "\n"
                              "メニューから起動するためのコマンドです。データフォルダ、データベース（見本の\n"
                              "料金表入り）、ヘルプへのリンクがなければ harunire-initdb と同じように用意してから、\n"
                              "画面を開きます。用意できないときは、その場所と理由を画面で知らせます。\n"
                              "\n"
                              "  --help     この説明を表示します。\n"
                              "  --version  バージョンを表示します。\n";

} // namespace

int main(int argc, char** argv)
{
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (first == u"--help" || first == u"-h") {
        platform::write(QString::fromUtf8(usageText), stdout);
        return 0;
    }
    if (first == u"--version") {
        platform::write(platform::versionText(QStringLiteral("harunire-start")), stdout);
        return 0;
    }
    const platform::ProgramFacts* const program = platform::findProgram(first.toStdString());
    if (!program) {
        const QString why = first.isEmpty()
                                ? QStringLiteral("起動する画面 multisite か sprainentry を指定してください。")
                                : QStringLiteral("「%1」は起動できる画面ではありません。multisite か sprainentry "
                                                 "を指定してください。")
                                      .arg(first);
        platform::write(QStringLiteral("harunire-start: %1\n\n").arg(why) + QString::fromUtf8(usageText), stderr);
        return 2;
    }

    const QString here = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    QString problem;
    {
        // Qt's process handling wants an application object; a display is
        // needed only when there is something to report.
        QCoreApplication core(argc, argv);
        const QString initdb = packaging::findProgram(here, QStringLiteral("harunire-initdb"));
        problem = initdb.isEmpty() ? QString() : platform::programTrustProblem(initdb);
        if (problem.isEmpty())
            problem = packaging::setUpDataFolder(initdb);
    }
    const QString name = QString::fromUtf8(program->name);
    // The program's title names the error box, as the window itself would.
    const QString title = QString::fromUtf8(program->title);
    const QString window = packaging::findProgram(here, name);
    if (problem.isEmpty() && window.isEmpty())
        problem = QStringLiteral("%1 が見つかりません。インストールし直してください。").arg(name);
    if (problem.isEmpty())
        problem = platform::programTrustProblem(window);
    // Not a failure: the other window is up and comes forward; the box says why this one did not open.
    const QString held = problem.isEmpty() ? packaging::otherWindowOpen(name) : QString();
    if (problem.isEmpty() && held.isEmpty()) {
        if (const QString qpa = packaging::platformFor(QProcessEnvironment::systemEnvironment()); !qpa.isEmpty())
            qputenv("QT_QPA_PLATFORM", qpa.toLatin1());
        const QByteArray path = QFile::encodeName(window);
        std::vector<char*> args{const_cast<char*>(path.constData())};
        args.insert(args.end(), argv + 2, argv + argc);
        args.push_back(nullptr);
        ::execv(path.constData(), args.data());
        problem = QStringLiteral("%1 を起動できません。").arg(window);
    }

    // Started from the menu there is no terminal: the box is the only place
    // the operator can read this. The terminal gets it too.
    if (problem.isEmpty())
        problem = held;
    platform::complain(problem);
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                           && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (noDisplay)
        return 1; // a terminal without a desktop: the line above is all there is
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(title);
    platform::installFonts();
    platform::installQtTranslations();
    if (held.isEmpty())
        platform::showError(nullptr, problem);
    else
        QMessageBox::information(nullptr, title, held);
    return 1;
}
