/*
 * Starts the real sprainentry and multisite executables as child processes. It checks that --help
 * answers without any display, and that the two programs share a single-instance lock. A start
 * while either one runs exits with status 0 without resetting the record, and the lock of a killed
 * copy passes to the next start. stampVisit is called before each launch so that startUpResetRan
 * can tell whether that start reset the record.
 */
#include "RealProgram.h"

namespace {

const char* const sprainentry = "/sprainentry/sprainentry";
const char* const multisite = "/multisite/multisite";

class SprainentryMainTest : public RealProgramTest {
protected:
    // A start while `running` is up ends at once with status 0 and leaves the record alone.
    void expectQuietEnd(const char* program, QProcess& running)
    {
        stampVisit();
        QProcess& late = launch(program);
        // Allows the late start up to 10 seconds to exit by itself.
        ASSERT_TRUE(late.waitForFinished(10000)) << program;
        EXPECT_EQ(late.exitStatus(), QProcess::NormalExit) << program;
        EXPECT_EQ(late.exitCode(), 0) << program;
        // Waits only 500 ms, long enough to catch a reset that must not happen.
        EXPECT_FALSE(startUpResetRan(500)) << program << " must not touch the record";
        EXPECT_EQ(running.state(), QProcess::Running);
    }
};

TEST_F(SprainentryMainTest, HelpAnswersWithoutADisplay)
{
    // With xcb forced and every display variable removed, opening a GUI connection would fail, so
    // help must be answered before the program tries.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess& help = launch(sprainentry, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished());
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("sprainentry [--mode a|b|c]"));
}

TEST_F(SprainentryMainTest, OneCopyRunsASecondEndsQuietlyAndAKilledCopyIsTakenOver)
{
    stampVisit();
    QProcess& first = launch(sprainentry);
    ASSERT_TRUE(startUpResetRan()) << "the window opened on the data root's database";
    expectQuietEnd(sprainentry, first);

    // kill() ends the process without any shutdown code, yet the next start must still get the
    // lock and reset the record.
    first.kill();
    ASSERT_TRUE(first.waitForFinished());
    stampVisit();
    launch(sprainentry);
    EXPECT_TRUE(startUpResetRan());
}

// The two programs share one lock: while either runs, the other does not start.
TEST_F(SprainentryMainTest, TheTwoProgramsNeverRunTogether)
{
    // Runs both orders, so each program is checked both as the lock holder and as the late start.
    for (const auto& [holder, other] : {std::pair{sprainentry, multisite}, std::pair{multisite, sprainentry}}) {
        stampVisit();
        QProcess& running = launch(holder);
        ASSERT_TRUE(startUpResetRan()) << holder;
        expectQuietEnd(other, running);
        running.kill();
        ASSERT_TRUE(running.waitForFinished());
    }
}

} // namespace
