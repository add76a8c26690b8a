#include "tables/PrivateFolders.h"
#include "tables/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tables {

namespace {
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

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
                                    .arg(QDir::toNativeSeparators(p), systemError()));
        syncFolder(QFileInfo(p).path());
    }
}

} // namespace tables
