#include "tables/PrivateFolders.h"
#include "tables/Error.h"

#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tables {

void makePrivateFolders(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    for (QString p = absolute; !QFileInfo::exists(p); p = QFileInfo(p).path())
        missing.prepend(p);
    for (const QString& p : missing) {
        const QByteArray native = QFile::encodeName(p);
        // chmod after mkdir: the umask may take bits from mkdir's 0700 (or, at
        // 0777, all of them); nothing here was anyone else's.
        if (::mkdir(native.constData(), 0700) != 0 || ::chmod(native.constData(), 0700) != 0)
            throw DatabaseError(QStringLiteral("フォルダ %1 を作れません。（詳細: %2）")
                                    .arg(QDir::toNativeSeparators(p), QString::fromLocal8Bit(std::strerror(errno))));
        platform::syncFolder(QFileInfo(p).path());
    }
}

} // namespace tables
