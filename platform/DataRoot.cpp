#include "platform/DataRoot.h"

#include <QDir>
#include <QtGlobal>

namespace platform {

QString dataRoot()
{
    // A relative root would follow whatever folder a program was started
    // in; like a relative XDG_DATA_HOME it is not a place and is ignored.
    const QString root = qEnvironmentVariable("HARUNIRE_ROOT");
    if (!root.isEmpty() && !QDir::isRelativePath(root))
        return root;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rules say a relative value is invalid and must be ignored.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/harunire");
}

QString databaseFolder()
{
    return dataRoot() + QStringLiteral("/sa");
}

QString databaseFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("tables.sqlite3"));
}

QString programPath(const QString& name)
{
    return dataRoot() + QLatin1Char('/') + name;
}

} // namespace platform
