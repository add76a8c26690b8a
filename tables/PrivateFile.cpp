/*
 * Creates folders and files that only their owner can read. PrivateFile opens a new hidden file
 * beside its target, with a random name, O_EXCL and O_NOFOLLOW. The caller writes through
 * handle(), and commit() then syncs the file, renames it over the target, closes it and syncs the
 * folder. If commit is never reached, the destructor closes and removes the temporary file.
 */
#include "tables/PrivateFile.h"
#include "tables/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tables {

namespace {
QString systemError()
{
    // strerror reads errno, so this must be called before any other system call can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

DatabaseError cannotWrite(const QString& path, const QString& why)
{
    return DatabaseError(QStringLiteral("ファイル %1 を書けません（%2）。").arg(QDir::toNativeSeparators(path), why));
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
    // Walks up from the absolute path to the first ancestor that exists, prepending each missing
    // folder, so folders are created from the top down.
    for (QString p = absolute; !QFileInfo::exists(p); p = QFileInfo(p).path())
        missing.prepend(p);
    for (const QString& p : missing) {
        const QByteArray native = QFile::encodeName(p);
        // chmod after mkdir: the umask may take bits from mkdir's 0700 (or, at
        // 0777, all of them); nothing here was anyone else's.
        if (::mkdir(native.constData(), 0700) != 0 || ::chmod(native.constData(), 0700) != 0)
            throw DatabaseError(QStringLiteral("データフォルダ %1 を作成できません: %2")
                                    .arg(QDir::toNativeSeparators(p), systemError()));
        // Syncs the parent so that the new folder's entry survives a power cut. A failed sync here
        // is ignored.
        syncFolder(QFileInfo(p).path());
    }
}

PrivateFile::PrivateFile(QString finalPath) : m_final(std::move(finalPath))
{
    const QFileInfo target(m_final);
    // A name clash (EEXIST) draws a new random name, up to 100 times. Any other error stops at
    // once.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = target.dir().filePath(QStringLiteral(".%1.%2")
                                           .arg(target.fileName())
                                           .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')));
        m_fd = ::open(QFile::encodeName(m_temp).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    // The umask may have taken the owner's own bits from 0600.
    if (m_fd < 0 || ::fchmod(m_fd, 0600) != 0) {
        // The error is built before close and unlink, which could otherwise overwrite errno.
        const DatabaseError e = cannotWrite(m_final, systemError());
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(QFile::encodeName(m_temp).constData());
        }
        throw e;
    }
}

PrivateFile::~PrivateFile()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(QFile::encodeName(m_temp).constData());
}

void PrivateFile::commit()
{
    if (::fsync(m_fd) != 0)
        throw cannotWrite(m_final, systemError());
    if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_final).constData()) != 0)
        throw cannotWrite(m_final, systemError());
    ::close(m_fd);
    // Marks the file as committed, so the destructor neither closes the descriptor again nor
    // removes anything. If the later folder sync throws, the file is already in place.
    m_fd = -1;
    if (!syncFolder(QFileInfo(m_final).path()))
        throw cannotWrite(m_final, systemError());
}

} // namespace tables
