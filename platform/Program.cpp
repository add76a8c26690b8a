#include "platform/Program.h"

#include "platform/Console.h"
#include "platform/DataRoot.h"
#include "platform/ErrorBox.h"
#include "platform/Fonts.h"
#include "platform/SingleInstance.h"
#include "platform/StartupProbe.h"
#include "platform/Translations.h"
#include "platform/Trust.h"

#include <QApplication>
#include <cstdio>

namespace platform {

int runProgram(int argc, char** argv, const ProgramFacts& program, const WindowFactory& makeWindow)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const StartOptions options = parseStartOptions(args);
    if (options.version && options.error.isEmpty()) {
        write(versionText(QString::fromUtf8(program.name)), stdout);
        return 0;
    }
    if (options.help || !options.error.isEmpty()) {
        const QString text =
            (options.error.isEmpty() ? QString() : options.error + u'\n') + helpText(QString::fromUtf8(program.name));
        write(text, options.error.isEmpty() ? stdout : stderr);
        return options.error.isEmpty() ? 0 : 2;
    }

    QApplication app(argc, argv);
    SingleInstance instance(QString::fromUtf8(program.windowClass));
    if (!instance.acquire())
        return 0;
    // The application's name titles the error box; as the display name it
    // would also be appended to the window caption, which reads as designed.
    QCoreApplication::setApplicationName(QString::fromUtf8(program.title));
    installFonts();
    installQtTranslations();
    // Another account's folder or file is never opened with the records: say
    // what is wrong and end before the window touches anything.
    // The terminal, if any, gets it too.
    if (const QString problem = dataTrustProblem(); !problem.isEmpty()) {
        complain(problem);
        std::fflush(stderr);
        showError(nullptr, problem);
        return 1;
    }

    const std::unique_ptr<QWidget> window = makeWindow(databaseFolder(), options.mode);
    installStartupProbe(window.get());
    window->show();
    instance.listen(window.get());
    return app.exec();
}

} // namespace platform
