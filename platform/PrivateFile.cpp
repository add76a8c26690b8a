/*
 * Writes a file by creating a hidden, randomly named temporary beside the target with mode 0600,
 * writing into it and renaming it over the target on commit. PrivateFile owns the descriptor and
 * the temporary's name: the constructor makes them, write appends, commit syncs, closes, renames
 * and syncs the folder, and the destructor closes and unlinks what is left, so an uncommitted file
 * leaves the target as it was. Failures are kept as a Japanese message with the system's reason;
 * writePrivateFile runs the whole sequence once.
 */
#include "platform/PrivateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool syncFolder(const QString& folder)
{
    // O_DIRECTORY makes a non-folder fail; syncing the folder is what puts a finished rename's
    // entry on disk.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

PrivateFile::PrivateFile(QString path) : m_path(std::move(path))
{
    const QFileInfo target(m_path);
    // For /d/notes.txt the temporary is /d/.notes.txt.<random in base 36>, in the same folder so
    // the rename stays on one file system.
    const QString prefix = target.path() + QStringLiteral("/.") + target.fileName() + u'.';
    // O_EXCL with O_NOFOLLOW: a name somebody planted (a file or a link) is
    // never opened; another name is drawn instead.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = prefix + QString::number(QRandomGenerator::system()->generate64(), 36);
        m_fd =
            ::open(QFile::encodeName(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a name collision draws again, at most 100 times; any other error stops at once.
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    // The umask may have taken bits from 0600; nothing may add any.
    if (m_fd < 0 || ::fchmod(m_fd, 0600) != 0) {
        // errno is saved before close and unlink can change it.
        const int why = errno;
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(QFile::encodeName(m_temp).constData());
            m_fd = -1;
        }
        m_temp.clear();
        m_error = QStringLiteral("一時ファイルを作れません: %1").arg(systemReason(why));
    }
}

PrivateFile::~PrivateFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temp.isEmpty())
        ::unlink(QFile::encodeName(m_temp).constData());
}

bool PrivateFile::fail(const char* step)
{
    m_error = QStringLiteral("%1: %2").arg(QString::fromUtf8(step), systemReason(errno));
    return false;
}

bool PrivateFile::write(const QByteArray& bytes)
{
    if (m_fd < 0)
        return false;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        // A signal interruption is retried; a short write loops for the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("書き込めません");
        done += n;
    }
    return true;
}

bool PrivateFile::commit()
{
    if (m_fd < 0)
        return false;
    if (::fsync(m_fd) != 0)
        return fail("ディスクに書き出せません");
    // The descriptor is given up before close, so the destructor never closes it twice even when
    // close fails.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        return fail("書き込めません");
    // rename(2) replaces whatever name is at the path, a link included, and
    // never writes through it. There is deliberately no fallback to copying.
    if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_path).constData()) != 0)
        return fail("置き換えられません");
    // After the rename the name is no longer the temporary's, so the destructor must not unlink
    // it.
    m_temp.clear();
    if (!syncFolder(QFileInfo(m_path).path()))
        return fail("フォルダをディスクに書き出せません");
    return true;
}

QString writePrivateFile(const QString& path, const QByteArray& bytes)
{
    PrivateFile file(path);
    // commit runs only when every byte was written; either failure returns the stored message.
    if (file.write(bytes) && file.commit())
        return {};
    return file.error();
}

} // namespace platform
