/*
 * test_desktop.cpp: the control-program services on a real private desktop: the drive map comes
 * from the desktop's setting, DosBeep lands in its event log, and a program started with
 * DosStartSession joins the same desktop.
 */
#include "os2.h"
#include "pmtesting.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace dostest;

namespace {

TEST(OnDesktop, DriveMapBeepAndStartedProgramJoins)
{
    TempDir tmp;
    pmtest::Desktop::Options opt;
    opt.args = {"--drives", "C=/;D=" + tmp.path};
    pmtest::Desktop desk(opt);
    ASSERT_TRUE(desk.ok()) << desk.error();
    std::string record = tmp / "joined.txt";
    pid_t probe = desk.Spawn(DOS_HELPER_PATH, {"desk", record});
    ASSERT_GT(probe, 0);
    ASSERT_EQ(desk.Wait(probe, 10000), 0);
    EXPECT_EQ(ReadFile(tmp / "OUT.TXT"), "written");
    EXPECT_NE(desk.EventLog().find("DosBeep 420 10"), std::string::npos) << desk.EventLog();
    ASSERT_TRUE(WaitForFile(record, 10000));
    auto rec = ReadRecord(record);
    EXPECT_EQ(Get(rec, "env:PMDESK"), desk.name());
    EXPECT_EQ(Args(rec), std::vector<std::string>{"joined=yes"});
}

} // namespace
