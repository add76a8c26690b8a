#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

QStringList installQtTranslations()
{
    // qtbase holds the widgets' and print support's texts, qt_help the help
    // engine's; Debian ships both in qt6-translations-l10n.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList missing;
    for (const char* catalogue : {"qtbase_ja", "qt_help_ja"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLatin1String(catalogue), folder) && QCoreApplication::installTranslator(translator))
            continue;
        missing << QLatin1String(catalogue);
        delete translator;
    }
    return missing;
}

} // namespace platform
