/*
 * shell_test.cpp: the shell that the desktop starts: it owns the desktop window, shows the
 * desktop folder at the bottom of the stacking order, and keeps the window list of
 * FCF_TASKLIST frames. Also: an application may use the class names of PM's shell.
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "plat.h"

namespace {

HWND Folder()
{
    HWND h = NULLHANDLE;
    desk::WaitUntil([&] {
        h = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM);
        return h && desk::ClassOf(h) == "wpFolder window";
    });
    return h;
}

std::vector<std::string> WindowList()
{
    ULONG n = WinQuerySwitchList(desk::Hab(), nullptr, 0);
    std::vector<BYTE> buf(sizeof(SWBLOCK) + n * sizeof(SWENTRY));
    auto *blk = reinterpret_cast<PSWBLOCK>(buf.data());
    ULONG got = WinQuerySwitchList(desk::Hab(), blk, static_cast<ULONG>(buf.size()));
    std::vector<std::string> out;
    for (ULONG i = 0; i < got; ++i)
        out.push_back(blk->aswentry[i].swctl.szSwtitle);
    return out;
}

bool Listed(const std::string &title)
{
    auto l = WindowList();
    return std::find(l.begin(), l.end(), title) != l.end();
}

TEST(Shell, OwnsTheDesktopAndShowsTheFolder)
{
    HWND folder = Folder();
    ASSERT_NE(folder, NULLHANDLE);
    PID deskPid = 0, folderPid = 0;
    TID tid = 0;
    ASSERT_TRUE(WinQueryWindowProcess(HWND_DESKTOP, &deskPid, &tid));
    ASSERT_TRUE(WinQueryWindowProcess(folder, &folderPid, &tid));
    EXPECT_EQ(deskPid, folderPid) << "the desktop window belongs to the shell";
    EXPECT_NE(deskPid, static_cast<PID>(desk::DaemonPid()));

    EXPECT_EQ(desk::TextOf(folder), "Desktop");
    EXPECT_TRUE(WinIsWindowVisible(folder));
    SWP swp = desk::PosOf(folder);
    EXPECT_EQ(swp.x, 0);
    EXPECT_EQ(swp.y, 0);
    EXPECT_EQ(swp.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
    EXPECT_EQ(swp.cy, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));

    // The desktop keeps the folder at the bottom: no moment in which another window is below it.
    // New windows of another program, activating the folder, and windows that this program puts
    // at the bottom, creates there or deactivates end up above it.
    desk::Probe probe("frames");
    ASSERT_TRUE(probe.Ready());
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), folder);
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, folder));
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), folder);
    HWND below = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "below", WS_VISIBLE, 0, 0, 10, 10,
                                 NULLHANDLE, HWND_BOTTOM, 1, nullptr, nullptr);
    ASSERT_NE(below, NULLHANDLE);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), folder);
    EXPECT_EQ(WinQueryWindow(folder, QW_PREV), below);
    ASSERT_TRUE(WinSetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
    ASSERT_TRUE(WinSetWindowPos(below, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), folder);
    EXPECT_EQ(WinQueryWindow(folder, QW_PREV), below);
    HWND standard = desk::FindTop("standard");
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, standard));
    ASSERT_TRUE(WinSetWindowPos(standard, NULLHANDLE, 0, 0, 0, 0, SWP_DEACTIVATE));
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), folder);
    EXPECT_EQ(WinQueryWindow(folder, QW_PREV), standard) << "the deactivated window";
    // Only the desktop window's owner marks a window bottom-most.
    EXPECT_FALSE(plat::SetBottomMost(below));
    ASSERT_TRUE(WinSetWindowPos(below, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), folder);
    WinDestroyWindow(below);
    // The lock command is taken (the lock itself comes later) and the folder stays.
    EXPECT_TRUE(WinPostMsg(folder, WM_COMMAND, MPFROMSHORT(705), MPFROM2SHORT(CMDSRC_MENU, TRUE)));
    WinSendMsg(folder, WM_NULL, MPVOID, MPVOID);
    EXPECT_TRUE(WinIsWindow(desk::Hab(), folder));
}

TEST(Shell, WindowListHoldsTaskListFrames)
{
    ASSERT_NE(Folder(), NULLHANDLE);
    desk::Probe frames("frames");
    desk::Probe modal("modal");
    ASSERT_TRUE(frames.Ready());
    ASSERT_TRUE(modal.Ready());
    EXPECT_TRUE(desk::WaitUntil([] { return Listed("Main") && Listed("standard"); }));
    // Frames without FCF_TASKLIST, the server's kind among them, and dialogs are not listed.
    for (const char *t : {"server-like", "scrolling", "bare", "Question", "Desktop"})
        EXPECT_FALSE(Listed(t)) << t;
    // The list follows a frame's title, and forgets the frames of a program that ended.
    HWND standard = desk::FindTop("standard");
    WinSetWindowText(standard, "standard renamed");
    EXPECT_TRUE(Listed("standard renamed"));
    EXPECT_EQ(WinQuerySwitchHandle(standard, 0), standard);
    frames.Proc().End();
    EXPECT_TRUE(desk::WaitUntil([] { return !Listed("standard renamed"); }));
    EXPECT_TRUE(Listed("Main"));
}

TEST(Shell, ApplicationsMayUseTheShellsClassNames)
{
    for (const char *cls : {"WMSWCLISTC", "WMSWCBUTTON"}) {
        ASSERT_TRUE(WinRegisterClass(desk::Hab(), cls, WinDefWindowProc, 0, 0)) << cls;
        HWND h = WinCreateWindow(HWND_DESKTOP, cls, cls, WS_VISIBLE, 0, 0, 10, 10, NULLHANDLE,
                                 HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(h, NULLHANDLE) << cls;
        EXPECT_EQ(desk::ClassOf(h), cls);
        WinDestroyWindow(h);
    }
}

} // namespace
