/*
 * Checks a path against the trust rule by walking it from "/" one name at a time with lstat. Each
 * link's text takes the place of its name, as the kernel does it, and every folder, link and final
 * node met on the way is judged. nodeProblem judges owner and write bits, with a stricter owner
 * rule inside the canonical data root; kindProblem judges only the last node against the expected
 * kind. The public checks run one Walk per path and return its first message. A name that does not
 * exist ends the walk with no problem.
 */
#include "platform/Trust.h"

#include "platform/DataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// More links than this on one path is a loop, as the kernel counts.
constexpr int maxLinks = 40;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString accountName(uid_t uid)
{
    if (const passwd* pw = ::getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QStringLiteral("番号 %1").arg(uid);
}

QString askAdministrator()
{
    return QStringLiteral("管理者に確かめてもらい、持ち主と書き込める人を直すか、取り除いてもらってください。");
}

// One folder, file or link met on the way. `own`: inside the data root,
// where only the operator may own anything.
QString nodeProblem(const QString& path, const struct stat& st, bool own)
{
    const uid_t me = ::geteuid();
    // Outside the data root, root's nodes pass; inside it, only the effective user's do. For
    // example, a root-owned folder under the root fails, while root-owned /usr on the way to it
    // passes.
    if (st.st_uid != me && (own || st.st_uid != 0))
        return QStringLiteral("%1 は別のアカウント(%2)のものです。患者の記録を守るため、これを使うことも、"
                              "中のものを開くことも実行することもしません。%3")
            .arg(shown(path), accountName(st.st_uid), askAdministrator());
    // A link's own mode bits are not judged; its target is walked next and judged for itself.
    if (S_ISLNK(st.st_mode) || (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return {};
    // A root folder with the sticky bit, such as /tmp, passes however widely it may be written.
    if (S_ISDIR(st.st_mode) && st.st_uid == 0 && (st.st_mode & S_ISVTX))
        return {};
    // Octal, with the set-id and sticky bits, so mode 01777 shows as "1777" and 0775 as "775".
    const QString mode = QString::number(st.st_mode & 07777, 8);
    if (st.st_uid == me)
        return QStringLiteral(
                   "%1 は他のアカウントも書き込めます(モード %2)。患者の記録を守るため、このままでは使いません。"
                   "「chmod go-w '%1'」で本人だけが書き込めるようにしてください。")
            .arg(shown(path), mode);
    return QStringLiteral("%1 は他のアカウントも書き込めます(持ち主 root、モード %2)。患者の記録を守るため、"
                          "このままでは使いません。%3")
        .arg(shown(path), mode, askAdministrator());
}

QString kindProblem(const QString& path, const struct stat& st, Expect expect)
{
    if (expect == Expect::Folder && !S_ISDIR(st.st_mode))
        return QStringLiteral("%1 はフォルダではありません。").arg(shown(path));
    if (expect == Expect::File && !S_ISREG(st.st_mode))
        return QStringLiteral("%1 は普通のファイルではありません。取り除くか、管理者に確かめてもらってください。")
            .arg(shown(path));
    return {};
}

bool isInside(const QString& path, const QString& folder)
{
    // The added '/' keeps "/a/bc" out of folder "/a/b", while "/a/b" and "/a/b/c" are inside. An
    // empty folder contains nothing, so no owner rule applies.
    return !folder.isEmpty() && (path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/'));
}

struct Walk {
    QString ownFrom; // canonical: the data root; empty when nothing need be the operator's own
    // Counted over the whole walk, so a loop spread across several links still ends after
    // maxLinks.
    int links = 0;

    // Goes down `path` one name at a time, the way the kernel does, so every
    // folder and link a name passes through is looked at, not only the
    // folders of the path it ends up at.
    QString run(const QString& path, Expect expect)
    {
        QString current = QStringLiteral("/");
        struct stat st {};
        // "/" itself is judged first, since every path passes through it.
        if (::lstat("/", &st) != 0)
            return cannotCheck(current);
        if (QString p = nodeProblem(current, st, isInside(current, ownFrom)); !p.isEmpty())
            return p;
        // Not cleaned: "link/.." is the link's parent folder, not this one's.
        const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
        // Skipping empty parts makes "//a/" walk the same as "/a".
        QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
        while (!parts.isEmpty()) {
            const QString part = parts.takeFirst();
            if (part == u".")
                continue;
            if (part == u"..") {
                // The parent of where the walk really is: after a link that was followed, that is
                // the target's parent. QFileInfo("/").path() stays "/".
                current = QFileInfo(current).path();
                continue;
            }
            const QString next = current == u"/" ? u'/' + part : current + u'/' + part;
            if (::lstat(QFile::encodeName(next).constData(), &st) != 0) {
                // Nothing further down exists. Every folder above has passed, so only the operator
                // can create it.
                if (errno == ENOENT)
                    return {};
                return cannotCheck(next);
            }
            if (QString p = nodeProblem(next, st, isInside(next, ownFrom)); !p.isEmpty())
                return p;
            // The link's text goes in front of the names still to walk, relative to the link's
            // folder. Example: at "/a", link l -> "../b" with "c" left turns parts into "..", "b",
            // "c" and ends at "/b/c".
            if (S_ISLNK(st.st_mode)) {
                if (++links > maxLinks)
                    return QStringLiteral("%1 のリンクが循環しています。").arg(shown(next));
                const QString target = linkText(next);
                if (target.isEmpty())
                    return cannotCheck(next);
                // The link's text, read again from its folder on: the
                // folders of a relative target are walked like any other.
                QStringList rest = target.split(u'/', Qt::SkipEmptyParts);
                rest += parts;
                parts = rest;
                if (target.startsWith(u'/'))
                    current = QStringLiteral("/");
                continue;
            }
            // Only the last name's kind is checked; a link there was followed first, so its
            // target's kind counts.
            if (parts.isEmpty())
                return kindProblem(next, st, expect);
            // Any non-folder in the middle of a path stops the walk.
            if (!S_ISDIR(st.st_mode))
                return QStringLiteral("%1 はフォルダではありません。").arg(shown(next));
            current = next;
        }
        return {};
    }

    static QString linkText(const QString& path)
    {
        QByteArray buffer(4096, '\0');
        const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer.data(), std::size_t(buffer.size()));
        // readlink adds no terminating zero. A result that fills the whole buffer may be cut
        // short, so it is refused, and an empty result means the link could not be read.
        return n > 0 && n < buffer.size() ? QFile::decodeName(buffer.left(n)) : QString();
    }

    static QString cannotCheck(const QString& path)
    {
        return QStringLiteral("%1 を確かめられません: %2。%3")
            .arg(shown(path), QString::fromLocal8Bit(std::strerror(errno)), askAdministrator());
    }
};

QString canonicalRoot()
{
    const QString root = dataRoot();
    // Links are resolved so the root matches the real paths that the walk visits. A root that does
    // not exist yet falls back to its cleaned absolute path.
    const QString canonical = QFileInfo(root).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(root).absolutePath()) : canonical;
}

} // namespace

QString trustProblem(const QString& path, Expect expect)
{
    // Every check walks with the data root, so the owner rule inside the root applies to any path
    // that leads into it.
    return Walk{canonicalRoot()}.run(path, expect);
}

QString dataTrustProblem()
{
    const QString root = dataRoot();
    const QString folder = databaseFolder();
    const QString database = databaseFile(folder);
    // The root comes first, so its own problem is reported before any about what lies inside it.
    // The SQLite side files and backup files that do not exist pass.
    const std::pair<QString, Expect> paths[] = {
        {root, Expect::Folder},
        {folder, Expect::Folder},
        {database, Expect::File},
        {database + QStringLiteral("-wal"), Expect::File},
        {database + QStringLiteral("-shm"), Expect::File},
        {QDir(root).filePath(QStringLiteral("clinic.txt")), Expect::File},
        {QDir(root).filePath(QStringLiteral("backup")), Expect::Folder},
        {QDir(root).filePath(QStringLiteral("backup-failed.txt")), Expect::File},
    };
    for (const auto& [path, expect] : paths)
        if (QString p = trustProblem(path, expect); !p.isEmpty())
            return p;
    return {};
}

QString programTrustProblem(const QString& path)
{
    // A root-owned program passes only where its real place lies outside the data root, since
    // links are walked to where they lead.
    return trustProblem(path, Expect::File);
}

} // namespace platform
