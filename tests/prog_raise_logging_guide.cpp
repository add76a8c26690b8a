// The help program with one addition for tests: each raise appends a line to
// the file $HARUNIRE_RAISE_LOG names, the one outward sign of a raise on the
// display-less test platform. The installed help programs read no such
// variable. Which help it is follows the name it was started by, as a link
// <root>/kikyoguide or <root>/ayameguide gives it.
#include "help/HelpWindow.h"

#include <QFile>
#include <QFileInfo>

int main(int argc, char** argv)
{
    const QString log = qEnvironmentVariable("HARUNIRE_RAISE_LOG");
    const bool sprain = QFileInfo(QFile::decodeName(argv[0])).fileName() == QLatin1String("ayameguide");
    return help::runGuide(argc, argv, sprain ? fees::Window::Sprainentry : fees::Window::Multisite, [log] {
        QFile file(log);
        if (file.open(QIODevice::Append))
            file.write("raised\n");
    });
}
