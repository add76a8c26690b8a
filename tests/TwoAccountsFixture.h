#pragma once
// The operator's data root (a database with one calculated visit, the clinic
// file), a home of the operator's, a folder the other account owns and a
// shared folder anyone can write, as the two accounts see them; and the real
// programs run as the operator.
#include "Accounts.h"
#include "ReceiptFixture.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

class TwoAccountsFixture : public testing::Test, public ReceiptFixture {
protected:
    void SetUp() override
    {
        requireTwoAccounts();
        ASSERT_FALSE(HasFatalFailure());
        db.sql(u8(calculatedVisit));
        ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
        for (const auto& [folder, who, mode] :
             {std::tuple{home(), operatorAccount, 0700}, std::tuple{otherFolder(), otherAccount, 0755},
              std::tuple{shared(), Account{0, 0}, 0777}, std::tuple{home() + u8("/run"), operatorAccount, 0700}}) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(giveTo(folder, who, mode)) << folder.toStdString();
        }
        handToOperator(db.root());
    }

    // Everything below `path` becomes the operator's, modes as they are.
    static void handToOperator(const QString& path)
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                    {QStringLiteral("-R"),
                                     QStringLiteral("%1:%2").arg(operatorAccount.uid).arg(operatorAccount.gid), path}),
                  0);
    }

    QString home() const { return base.filePath(QStringLiteral("home")); }
    QString otherFolder() const { return base.filePath(QStringLiteral("other")); }
    QString shared() const { return base.filePath(QStringLiteral("shared")); }

    // A file of the other account's, readable and writable by all, as it
    // would plant one.
    QString plantOthersFile(const char* name, const QByteArray& bytes = "the other account's own\n") const
    {
        const QString path = QDir(otherFolder()).filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        EXPECT_TRUE(giveTo(path, otherAccount, 0666));
        return path;
    }

    QProcessEnvironment operatorEnvironment(const QString& root) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("HARUNIRE_ROOT"), root);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home() + u8("/run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        return env;
    }

    struct Run {
        bool ended;
        int exitCode;
        QString err;
    };
    // A program below the build folder run as the operator. A window that
    // refuses shows its box and waits for it: `waitFor` is the line to see on
    // stderr, after which it is ended.
    Run runAsOperator(const char* program, const QStringList& args, const QString& root,
                      const QString& waitFor = {}) const
    {
        QProcess p;
        p.setProcessEnvironment(operatorEnvironment(root));
        startAs(p, operatorAccount);
        p.start(inBuild(program), args);
        QString err;
        bool ended = false;
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired();) {
            ended = p.waitForFinished(100);
            err += QString::fromLocal8Bit(p.readAllStandardError());
            if (ended || (!waitFor.isEmpty() && err.contains(waitFor)))
                break;
        }
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        return {ended, ended ? p.exitCode() : -1, err};
    }

    // What a file or link is, to see that nothing changed.
    static QByteArray fingerprint(const QString& path)
    {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return "missing";
        QByteArray print = QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(st.st_uid) + ' '
                           + QByteArray::number(qulonglong(st.st_ino));
        if (S_ISLNK(st.st_mode))
            return print + " -> " + QFile::encodeName(QFile::symLinkTarget(path));
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            print += ' ' + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        return print;
    }

    QTemporaryDir base;
};
