/*
 * frame_test.cpp: frames made by WinCreateStdWindow in another program, seen from this one:
 * their children for the FCF_ combinations (classes, identifiers, texts, order), visibility,
 * the layout, the title, minimize / maximize / restore in the position record, and WM_CLOSE
 * reaching the client so that the program ends.
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using desk::Children;
using desk::PosOf;
using desk::TextOf;

// The probe's "frames" scenario (probe ctl), one row per frame: its children, topmost first.
struct FrameCase {
    const char *title;
    bool visible;
    std::vector<std::string> children;
};

const FrameCase kFrames[] = {
    // The server's own window: FCF 0x043B, frame style 0.
    {"server-like", false, {"#4 8002 ", "#9 8003 server-like", "#4 8004 ", "ProbeClient 8008 "}},
    {"standard",
     true,
     {"#4 8002 ", "#9 8003 standard", "#4 8004 ", "#4 8005 ", "ProbeClient 8008 "}},
    {"scrolling",
     true,
     {"#4 8002 ", "#9 8003 scrolling", "#8 8006 ", "#8 8007 ", "ProbeClient 8008 "}},
    {"bare", true, {"#9 8003 bare", "ProbeClient 8008 "}},
};

// Children in any order but the client's: the client's place depends on when it is made.
std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(Frame, ChildrenForCreationFlags)
{
    desk::Probe probe("frames");
    ASSERT_TRUE(probe.Ready());
    for (const auto &c : kFrames) {
        SCOPED_TRACE(c.title);
        HWND frame = desk::FindTop(c.title);
        ASSERT_NE(frame, NULLHANDLE);
        EXPECT_EQ(desk::ClassOf(frame), "#1");
        EXPECT_EQ(TextOf(frame), c.title);
        EXPECT_EQ(WinQueryWindowULong(frame, QWL_STYLE) & WS_VISIBLE ? true : false, c.visible);
        std::vector<std::string> kids = Children(frame);
        EXPECT_EQ(Sorted(kids), Sorted(c.children));
        // The chrome comes in creation order, whatever the client's place.
        std::erase_if(kids, [](const std::string &k) { return k.starts_with("ProbeClient"); });
        std::vector<std::string> chrome = c.children;
        chrome.pop_back();
        EXPECT_EQ(kids, chrome);
        for (HWND h = WinQueryWindow(frame, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
            EXPECT_TRUE(WinQueryWindowULong(h, QWL_STYLE) & WS_VISIBLE) << desk::ClassOf(h);
            EXPECT_EQ(WinQueryWindow(h, QW_OWNER), frame);
        }
    }
}

TEST(Frame, ShellPositionAndLayout)
{
    desk::Probe probe("frames");
    ASSERT_TRUE(probe.Ready());
    HWND frame = desk::FindTop("server-like");
    ASSERT_NE(frame, NULLHANDLE);
    LONG scx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
         scy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    SWP f = PosOf(frame);
    EXPECT_EQ(f.cx, scx * 3 / 5);
    EXPECT_EQ(f.cy, scy * 3 / 5);
    EXPECT_GE(f.x, 0);
    EXPECT_LE(f.x + f.cx, scx);
    EXPECT_LE(f.y + f.cy, scy);
    // Title row above the client, both inside the border, client below the title bar; in place
    // when WinCreateStdWindow returned, for a hidden frame too (the probe logs where it was then).
    HWND client = WinWindowFromID(frame, FID_CLIENT);
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    SWP cl = PosOf(client), tb = PosOf(WinWindowFromID(frame, FID_TITLEBAR));
    std::vector<std::string> lines = probe.Lines();
    char atReturn[96];
    std::snprintf(atReturn, sizeof atReturn, "CLIENT server-like %d %d %d %d",
                  static_cast<int>(cl.x), static_cast<int>(cl.y), static_cast<int>(cl.cx),
                  static_cast<int>(cl.cy));
    EXPECT_NE(std::find(lines.begin(), lines.end(), atReturn), lines.end()) << "want " << atReturn;
    SWP sm = PosOf(WinWindowFromID(frame, FID_SYSMENU)),
        mm = PosOf(WinWindowFromID(frame, FID_MINMAX));
    EXPECT_EQ(cl.x, b);
    EXPECT_EQ(cl.y, b);
    EXPECT_EQ(cl.cx, f.cx - 2 * b);
    EXPECT_EQ(tb.y, cl.y + cl.cy);
    EXPECT_EQ(tb.y + tb.cy, f.cy - b);
    EXPECT_EQ(sm.x + sm.cx, tb.x);
    EXPECT_EQ(tb.x + tb.cx, mm.x);
    EXPECT_EQ(mm.x + mm.cx, f.cx - b);

    // Two shell-positioned frames of one program do not land on the same spot.
    HWND other = desk::FindTop("standard");
    ASSERT_NE(other, NULLHANDLE);
    EXPECT_NE(PosOf(other).x, f.x);
    SWP o = PosOf(other);
    SWP menu = PosOf(WinWindowFromID(other, FID_MENU)),
        ocl = PosOf(WinWindowFromID(other, FID_CLIENT));
    EXPECT_EQ(ocl.cx, o.cx - 2 * b);
    EXPECT_EQ(ocl.y + ocl.cy, menu.y) << "the menu bar sits between the title bar and the client";
    EXPECT_EQ(menu.y + menu.cy, PosOf(WinWindowFromID(other, FID_TITLEBAR)).y);
}

// Every shell-positioned frame of the desktop, oldest first.
std::vector<SWP> ShellPositioned()
{
    std::vector<SWP> out;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    for (HWND h; (h = WinGetNextWindow(e));)
        if (TextOf(h) == "server-like" || TextOf(h) == "standard")
            out.insert(out.begin(), PosOf(h));
    WinEndEnumWindows(e);
    return out;
}

TEST(Frame, ShellPositionsSpreadAcrossPrograms)
{
    // The cascade is the desktop's: the first frames of two programs land on different spots.
    desk::Probe first("frames");
    ASSERT_TRUE(first.Ready());
    desk::Probe second("frames");
    ASSERT_TRUE(second.Ready());
    std::vector<SWP> pos = ShellPositioned();
    ASSERT_EQ(pos.size(), 4u);
    for (size_t i = 0; i < pos.size(); i++)
        for (size_t k = i + 1; k < pos.size(); k++)
            EXPECT_FALSE(pos[i].x == pos[k].x && pos[i].y == pos[k].y) << i << " and " << k;
}

TEST(Frame, TitleFollowsFrameText)
{
    desk::Probe probe("frames");
    ASSERT_TRUE(probe.Ready());
    HWND frame = desk::FindTop("standard");
    ASSERT_NE(frame, NULLHANDLE);
    std::string longTitle(300, 't');
    for (const std::string &title : {std::string("Renamed"), std::string(""), longTitle}) {
        ASSERT_TRUE(WinSetWindowText(frame, title.c_str()));
        EXPECT_EQ(TextOf(frame), title);
        EXPECT_TRUE(desk::WaitUntil([&] {
            return TextOf(WinWindowFromID(frame, FID_TITLEBAR)) == title;
        })) << title.size();
    }
}

TEST(Frame, ActivationHighlightsTheTitleBar)
{
    desk::Probe probe("frames");
    ASSERT_TRUE(probe.Ready());
    HWND a = desk::FindTop("standard"), b = desk::FindTop("bare");
    ASSERT_TRUE(a && b);
    auto lit = [](HWND frame) {
        return LONGFROMMR(WinSendMsg(WinWindowFromID(frame, FID_TITLEBAR), TBM_QUERYHILITE, MPVOID,
                                     MPVOID)) != 0;
    };
    for (HWND active : {a, b, a}) {
        ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, active));
        HWND other = active == a ? b : a;
        EXPECT_TRUE(desk::WaitUntil([&] { return lit(active) && !lit(other); }));
    }
}

// One step of the state table: what is done to the frame, and the state the record shows.
struct StateStep {
    const char *what;
    std::function<void(HWND)> act;
    ULONG state;   // SWP_MINIMIZE, SWP_MAXIMIZE or 0
    bool original; // the position is the one before the first step
};

void SysCommand(HWND h, USHORT sc)
{
    WinSendMsg(h, WM_SYSCOMMAND, MPFROMSHORT(sc), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

TEST(Frame, MinimizeMaximizeRestore)
{
    desk::Probe probe("frames");
    ASSERT_TRUE(probe.Ready());
    HWND frame = desk::FindTop("standard");
    ASSERT_NE(frame, NULLHANDLE);
    const SWP before = PosOf(frame);
    LONG scx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
         scy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    const StateStep steps[] = {
        {"SC_RESTORE while normal", [](HWND h) { SysCommand(h, SC_RESTORE); }, 0, true},
        {"SC_MAXIMIZE", [](HWND h) { SysCommand(h, SC_MAXIMIZE); }, SWP_MAXIMIZE, false},
        {"SC_MINIMIZE from maximized", [](HWND h) { SysCommand(h, SC_MINIMIZE); }, SWP_MINIMIZE,
         false},
        {"SC_RESTORE", [](HWND h) { SysCommand(h, SC_RESTORE); }, 0, true},
        {"SWP_MAXIMIZE", [](HWND h) { WinSetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE); },
         SWP_MAXIMIZE, false},
        {"SWP_RESTORE", [](HWND h) { WinSetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE); }, 0,
         true},
        {"SWP_MINIMIZE", [](HWND h) { WinSetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE); },
         SWP_MINIMIZE, false},
        {"SC_RESTORE from minimized", [](HWND h) { SysCommand(h, SC_RESTORE); }, 0, true},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        s.act(frame);
        SWP now = PosOf(frame);
        EXPECT_EQ(now.fl & (SWP_MINIMIZE | SWP_MAXIMIZE), s.state);
        if (s.original) {
            EXPECT_EQ(now.x, before.x);
            EXPECT_EQ(now.y, before.y);
            EXPECT_EQ(now.cx, before.cx);
            EXPECT_EQ(now.cy, before.cy);
        }
        if (s.state == SWP_MAXIMIZE) {
            EXPECT_EQ(now.cx, scx);
            EXPECT_EQ(now.cy, scy);
            // The frame lays itself out for the new size.
            HWND client = WinWindowFromID(frame, FID_CLIENT);
            LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
            EXPECT_TRUE(desk::WaitUntil([&] { return PosOf(client).cx == scx - 2 * b; }));
        }
    }
}

TEST(Frame, CloseEndsTheProgram)
{
    for (bool viaSysCommand : {false, true}) {
        SCOPED_TRACE(viaSysCommand ? "SC_CLOSE" : "WM_CLOSE");
        desk::Probe probe("frames");
        ASSERT_TRUE(probe.Ready());
        HWND frame = desk::FindTop("bare");
        ASSERT_NE(frame, NULLHANDLE);
        if (viaSysCommand)
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPVOID);
        else
            WinPostMsg(frame, WM_CLOSE, MPVOID, MPVOID);
        EXPECT_EQ(probe.Proc().Wait(5000), 0);
        EXPECT_TRUE(probe.WaitLog("QUIT", 100));
        EXPECT_FALSE(WinIsWindow(desk::Hab(), frame));
    }
}

} // namespace
