// Every writer of a private file, run as the operator against what another
// account (or an old mistake) may have left at the target: the result is the
// operator's regular 0600 file or a refusal, and nothing outside the path
// changes.
#include "TwoAccountsFixture.h"

namespace {

enum class Target { Missing, DanglingLink, LinkToOthersFile, Loose0666File };
enum class Result { Written, Refused };

class PrivateWriters : public TwoAccountsFixture {
protected:
    // A data root of the operator's own with its `sa`, nothing in it yet.
    QString freshRoot(const QString& name) const
    {
        const QString root = QDir(home()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(root + u8("/sa")));
        EXPECT_TRUE(giveTo(root, operatorAccount, 0700));
        EXPECT_TRUE(giveTo(root + u8("/sa"), operatorAccount, 0700));
        return root;
    }

    // Puts `state` at `path`; the link, the loose file: the operator's where
    // the operator's folder holds them, the other account's in the shared one.
    void arrange(const QString& path, Target state, const QString& victim) const
    {
        QFile::remove(path);
        const Account& who = QFileInfo(path).path() == shared() ? otherAccount : operatorAccount;
        switch (state) {
        case Target::Missing: return;
        case Target::DanglingLink: ASSERT_TRUE(QFile::link(gone(), path)); break;
        case Target::LinkToOthersFile: ASSERT_TRUE(QFile::link(victim, path)); break;
        case Target::Loose0666File: {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("an earlier file\n");
            f.close();
            ASSERT_TRUE(giveTo(path, operatorAccount, 0666));
            return;
        }
        }
        ASSERT_TRUE(giveTo(path, who));
    }

    // Where the dangling link leads: a name in the operator's own home that
    // a write through the link would create.
    QString gone() const { return QDir(home()).filePath(QStringLiteral("gone")); }
};

TEST_F(PrivateWriters, EachWriterLeavesTheOperatorsPrivateFileOrRefuses)
{
    const QString clinicSource = QDir(home()).filePath(QStringLiteral("clinic-own.txt"));
    {
        QFile f(clinicSource);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(clinic);
    }
    ASSERT_TRUE(giveTo(clinicSource, operatorAccount, 0600));

    // Each writer as the operator runs it; a target in a fresh data root of
    // the operator's, or in the shared folder anyone can fill.
    struct Writer {
        const char* what;
        const char* program;
        bool inDataRoot;
        const char* target; // %1 numbers the case
        QStringList args;   // %1 is the target
        Result onLinkToOthersFile, onLoose0666File;
    };
    const Writer writers[] = {
        {"receipt PDF",
         "/receipt/harunire-receipt",
         false,
         "r%1.pdf",
         {u8("--pdf"), u8("%1")},
         Result::Written,
         Result::Written},
        {"exported price list",
         "/tools/harunire-initdb",
         false,
         "prices%1.txt",
         {u8("--export-prices"), u8("%1")},
         Result::Written,
         Result::Written},
        {"backup",
         "/tools/harunire-initdb",
         false,
         "b%1.sqlite3",
         {u8("--backup"), u8("%1")},
         Result::Written,
         Result::Written},
        {"clinic.txt",
         "/tools/harunire-initdb",
         true,
         "clinic.txt",
         {u8("--clinic"), clinicSource},
         Result::Refused,
         Result::Refused},
        {"database creation",
         "/tools/harunire-initdb",
         true,
         "sa/tables.sqlite3",
         {},
         Result::Refused,
         Result::Refused},
    };
    const struct {
        const char* what;
        Target state;
    } states[] = {
        {"missing", Target::Missing},
        {"a dangling link", Target::DanglingLink},
        {"a link to another account's file", Target::LinkToOthersFile},
        {"an existing file of mode 0666", Target::Loose0666File},
    };

    int n = 0;
    for (const Writer& writer : writers)
        for (const auto& state : states) {
            SCOPED_TRACE(std::string(writer.what) + " over " + state.what);
            const QString victim = plantOthersFile("victim");
            const QByteArray victimBefore = fingerprint(victim);
            const QString root = writer.inDataRoot ? freshRoot(QStringLiteral("case%1").arg(++n)) : db.root();
            const QString target = QDir(writer.inDataRoot ? root : shared())
                                       .filePath(u8(writer.target).replace(u8("%1"), QString::number(++n)));
            arrange(target, state.state, victim);
            const QByteArray before = fingerprint(target);
            QStringList args = writer.args;
            args.replaceInStrings(u8("%1"), target);
            const Run run = runAsOperator(writer.program, args, root);
            const Result expected = state.state == Target::LinkToOthersFile ? writer.onLinkToOthersFile
                                    : state.state == Target::Loose0666File  ? writer.onLoose0666File
                                                                            : Result::Written;
            ASSERT_TRUE(run.ended) << run.err.toStdString();
            if (expected == Result::Written) {
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
                struct stat st {};
                ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &st), 0);
                EXPECT_TRUE(S_ISREG(st.st_mode)) << "a regular file, not a link";
                EXPECT_EQ(st.st_mode & 07777, 0600u);
                EXPECT_EQ(st.st_uid, operatorAccount.uid);
            } else {
                EXPECT_NE(run.exitCode, 0);
                EXPECT_FALSE(run.err.isEmpty());
                EXPECT_EQ(fingerprint(target), before) << "refused: left as it was";
            }
            EXPECT_EQ(fingerprint(victim), victimBefore) << "the other account's file is untouched";
            EXPECT_FALSE(QFileInfo::exists(gone())) << "nothing was written through the link";
            QFile::remove(gone());
        }
}

} // namespace
