/*
 * queue_test.cpp: a program that ends with windows still up. Whether it destroys its queue or
 * returns from main with the queue still there, its windows get WM_DESTROY in the program
 * while they still exist, so the controls let go of what they hold: the frame leaves the
 * shell's window list (the list's own window stops naming it) before the program is gone.
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// The frame handles the shell's window list holds, as its list window's text.
std::string ListText()
{
    HWND folder = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM);
    return desk::TextOf(WinWindowFromID(folder, ID_WINDOWLIST));
}

bool Listed(HWND frame)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(frame));
    return ListText().find(hex) != std::string::npos;
}

TEST(QueueEnd, WindowsGetWmDestroy)
{
    for (const char *scenario : {"leave-queue", "leave-exit"}) {
        SCOPED_TRACE(scenario);
        desk::Probe probe(scenario);
        ASSERT_TRUE(probe.Ready());
        HWND frame = desk::WaitTop("Leaving"), dlg = desk::WaitTop("LeavingDlg");
        ASSERT_TRUE(frame && dlg);
        ASSERT_TRUE(desk::WaitUntil([&] { return Listed(frame); }));
        HWND client = WinWindowFromID(frame, FID_CLIENT);
        HWND ok = WinWindowFromID(dlg, DID_OK);

        WinPostMsg(frame, WM_QUIT, MPVOID, MPVOID);
        if (std::string(scenario) == "leave-queue") {
            ASSERT_TRUE(probe.WaitLog("QUEUE-DESTROYED"));
            EXPECT_EQ(probe.Proc().Wait(0), -1) << "the program is still running";
        } else {
            EXPECT_EQ(probe.Proc().Wait(5000), 0);
        }
        std::vector<std::string> lines = probe.Lines();
        for (const char *line : {"DESTROY client 1", "DESTROY dialog 1"})
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
        EXPECT_FALSE(Listed(frame)) << "the frame took itself out of the window list";
        for (HWND h : {frame, client, dlg, ok})
            EXPECT_FALSE(WinIsWindow(desk::Hab(), h));
    }
}

} // namespace
