#pragma once
// Two accounts of one machine, for real: the operator under test and another
// account that tries to read or act as the operator. Both are plain uids with
// no passwd entry, taken on in child processes by a suite that runs as root
// (here and in CI). Root passes every permission check, so the operator must
// not be root for a result to mean anything; a suite that cannot switch
// fails, it does not skip.
#include <QFile>
#include <QProcess>
#include <QString>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

struct Account {
    uid_t uid;
    gid_t gid;
};
inline constexpr Account operatorAccount{42101, 42101};
inline constexpr Account otherAccount{42102, 42102};

// Becomes `who` for good; only in a child, between fork and exec. Returns
// false when the process may not.
inline bool become(const Account& who)
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(who.gid, who.gid, who.gid) == 0
           && ::setresuid(who.uid, who.uid, who.uid) == 0 && ::geteuid() == who.uid;
}

// Runs `fn` in a forked child as `who` and returns what it returns (0..199);
// 200 when the child could not become `who`. For code that starts no thread.
inline int runAs(const Account& who, const std::function<int()>& fn)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(become(who) ? fn() : 200);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A real program started as `who`.
inline void startAs(QProcess& process, const Account& who)
{
    process.setChildProcessModifier([who] {
        if (!become(who))
            ::_exit(200);
    });
}

// Hands a file, folder or link (not what it points to) to `who`.
inline bool giveTo(const QString& path, const Account& who, int mode = -1)
{
    const QByteArray p = QFile::encodeName(path);
    return ::lchown(p.constData(), who.uid, who.gid) == 0 && (mode < 0 || ::chmod(p.constData(), mode_t(mode)) == 0);
}

// Fails the test loudly when this suite cannot act as the two accounts.
inline void requireTwoAccounts()
{
    ASSERT_EQ(::geteuid(), 0u) << "these tests play two accounts and must run as root, as the suite does";
    for (const Account& who : {operatorAccount, otherAccount})
        ASSERT_EQ(runAs(who, [who] { return ::getuid() == who.uid && ::geteuid() == who.uid ? 0 : 1; }), 0)
            << "cannot run as uid " << who.uid;
}
