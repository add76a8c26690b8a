#include "packaging/Launcher.h"

#include "platform/DataRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace packaging {

QString findProgram(const QString& launcherDir, const QString& name)
{
    // Where the launcher really is decides which layout it is in, and only
    // that layout's folders are looked in: a folder beside a build tree may
    // be anybody's.
    const QString here = QDir::cleanPath(launcherDir);
    QStringList candidates;
    if (here.endsWith(QStringLiteral("/" HARUNIRE_LIBEXEC_SUFFIX)))
        candidates = {QStringLiteral(HARUNIRE_BIN_FROM_LIBEXEC "/%1")};
    else if (QFileInfo(here).fileName() == QLatin1String("packaging"))
        candidates = {QStringLiteral("../%1/%1"), QStringLiteral("../tools/%1")};
    for (const QString& pattern : candidates) {
        const QFileInfo file(QDir(here).filePath(pattern.arg(name)));
        if (file.isFile() && file.isExecutable())
            return QDir::cleanPath(file.absoluteFilePath());
    }
    return {};
}

QString whyNotCreatable(const QString& folder)
{
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // The deepest part of the path that exists decides: it must be a folder
    // this account may write into (or the data folder itself, already there).
    while (!QFileInfo::exists(path) && path != QLatin1String("/"))
        path = QFileInfo(path).path();
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isDir())
        return QStringLiteral("「%1」がフォルダではなくファイルです。").arg(shown);
    if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0)
        return {};
    switch (errno) {
    case EACCES:
    case EPERM: return QStringLiteral("「%1」に書き込む権限がありません。").arg(shown);
    case EROFS: return QStringLiteral("「%1」は読み取り専用の場所です。").arg(shown);
    default:
        return QStringLiteral("「%1」に書き込めません（%2）。")
            .arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

QString setUpDataFolder(const QString& initdb)
{
    const QString root = QDir::toNativeSeparators(platform::dataRoot());
    QString detail;
    if (initdb.isEmpty()) {
        detail = QStringLiteral("harunire-initdb が見つかりません。インストールし直してください。");
    } else {
        QProcess run;
        run.setProcessChannelMode(QProcess::SeparateChannels);
        run.start(initdb, {});
        if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit)
            detail = QStringLiteral("%1 を実行できません。").arg(initdb);
        else if (run.exitCode() != 0)
            detail = QString::fromLocal8Bit(run.readAllStandardError()).trimmed();
        else
            return {};
    }
    QString message = QStringLiteral("データフォルダ %1 を用意できません。").arg(root);
    if (const QString why = whyNotCreatable(platform::databaseFolder()); !why.isEmpty())
        message += u'\n' + why;
    if (!detail.isEmpty())
        message += QStringLiteral("\n\n") + detail;
    return message;
}

QString platformFor(const QProcessEnvironment& env)
{
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
    if (env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        && env.value(QStringLiteral("XDG_SESSION_TYPE")) != u"wayland")
        return {};
    if (env.value(QStringLiteral("DISPLAY")).isEmpty())
        return {}; // no XWayland: native Wayland is better than no window
    return QStringLiteral("xcb");
}

} // namespace packaging
