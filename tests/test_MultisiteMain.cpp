/*
 * Runs the built multisite program as a separate process. The tests check that it answers --help
 * and a bad --mode without needing a display, and that only one copy runs at a time.
 */
#include "RealProgram.h"
#include "TestHelpers.h"

namespace {

// The real multisite program on a data root and a session of its own.
class MultisiteMainTest : public RealProgramTest {
protected:
    QProcess& launch(const QStringList& args = {}) { return RealProgramTest::launch("/multisite/multisite", args); }
};

TEST_F(MultisiteMainTest, HelpAndABadModeAnswerWithoutADisplay)
{
    // With the xcb platform selected and no display variables set, any attempt to open a window
    // would fail. So help and a bad mode must both answer before any window is created.
    env.insert(u8("QT_QPA_PLATFORM"), u8("xcb"));
    env.remove(u8("DISPLAY"));
    env.remove(u8("WAYLAND_DISPLAY"));

    QProcess& help = launch({u8("--help")});
    ASSERT_TRUE(help.waitForFinished());
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("--mode a|b|c"));

    QProcess& bad = launch({u8("--mode"), u8("x")});
    ASSERT_TRUE(bad.waitForFinished());
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_FALSE(bad.readAllStandardError().isEmpty());
}

TEST_F(MultisiteMainTest, OneCopyRunsASecondEndsQuietlyAndAKilledCopyIsTakenOver)
{
    stampVisit();
    QProcess& first = launch();
    ASSERT_TRUE(startUpResetRan()) << "the window opened on the data root's database";

    stampVisit();
    // While the first copy runs, a second launch must exit normally with code 0 and must not run
    // the start-up reset. After the first copy is killed, a new launch runs the start-up reset
    // again.
    QProcess& second = launch();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(startUpResetRan(500)) << "the second copy must not touch the record";
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    ASSERT_TRUE(first.waitForFinished());
    launch();
    EXPECT_TRUE(startUpResetRan());
}

} // namespace
