/*
 * Tests platform::startHelp. It starts the program at the given path with no arguments and without
 * a shell. A program that cannot be started is reported once, naming its path and what to do.
 * setHelpLauncher replaces the launcher and returns the previous one.
 */
#include "TestHelpers.h"
#include "platform/Help.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The program runs on its own, so this polls every 20 ms for up to ten seconds. It returns empty
// on timeout, which fails the comparison.
QByteArray waitForFile(const QString& path)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.size() > 0)
            return f.readAll();
        QThread::msleep(20);
    }
    return {};
}

TEST(Help, TheProgramIsStartedByPathWithoutArgumentsOrShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A shell would split the name at the semicolon and never run the script.
    const RecordedErrors errors;
    const QString program = dir.filePath(QStringLiteral("help; true"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its argument count beside itself, so "0\n" means it ran with no arguments.
    script.write("#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/ran\"\n");
    script.close();
    // Owner execute permission lets the file be started directly as a program.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    platform::startHelp(program);
    EXPECT_EQ(waitForFile(dir.filePath(QStringLiteral("ran"))), "0\n");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Pressing "ヘルプ" must never do nothing at all: the box names the help and
// says what the operator can do about it.
TEST(Help, AMissingProgramIsReportedSayingWhatToDo)
{
    const RecordedErrors errors;
    platform::startHelp(QStringLiteral("/nonexistent/harunire/kikyoguide"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("/nonexistent/harunire/kikyoguide"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("メニューからこの画面を開き直す"))) << errors[0].toStdString();
}

TEST(Help, TheLauncherCanBeReplaced)
{
    QStringList started;
    const platform::HelpLauncher previous = platform::setHelpLauncher([&](const QString& p) { started << p; });
    platform::startHelp(QStringLiteral("/srv/clinic/ayameguide"));
    // Restored before the check, so a failing expectation cannot leave the test launcher
    // installed.
    platform::setHelpLauncher(previous);
    EXPECT_EQ(started, QStringList{QStringLiteral("/srv/clinic/ayameguide")});
}

} // namespace
