/*
 * paint_test.cpp: the painting model, in this process's own windows on the private desktop:
 * clipping by siblings (WS_CLIPSIBLINGS) and children (WS_CLIPCHILDREN), which windows get
 * WM_PAINT and with which update rectangle after a window moves, invalidation and validation,
 * and the screen read back through GpiBitBlt from the desktop window's presentation space.
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct PaintLog {
    HWND hwnd;
    RECTL update;
};

std::vector<PaintLog> g_log;
std::map<HWND, LONG> g_color;

// Paints the whole window in its colour (clipped to the update region by WinBeginPaint).
MRESULT EXPENTRY PaintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PAINT) {
        RECTL upd, all;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &upd);
        g_log.push_back({hwnd, upd});
        WinQueryWindowRect(hwnd, &all);
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &all, g_color[hwnd]);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Dispatches this queue's messages until none has come for 100 ms.
void Pump()
{
    QMSG q;
    for (int idle = 0; idle < 20;) {
        if (WinPeekMsg(desk::Hab(), &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
            WinDispatchMsg(desk::Hab(), &q);
            idle = 0;
        } else {
            DosSleep(5);
            idle++;
        }
    }
}

// The colour the screen shows at (x, y), read through a memory device as SAVE_IMAGE reads it.
LONG ScreenPel(LONG x, LONG y)
{
    HPS desktop = WinGetPS(HWND_DESKTOP);
    HDC dc = DevOpenDC(desk::Hab(), OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
    SIZEL sz{1, 1};
    HPS mem = GpiCreatePS(desk::Hab(), dc, &sz, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 bh{};
    bh.cbFix = 16;
    bh.cx = bh.cy = 1;
    bh.cPlanes = 1;
    bh.cBitCount = 24;
    HBITMAP bm = GpiCreateBitmap(mem, &bh, 0, nullptr, nullptr);
    GpiSetBitmap(mem, bm);
    POINTL pts[3] = {{0, 0}, {1, 1}, {x, y}};
    GpiBitBlt(mem, desktop, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
    GpiCreateLogColorTable(mem, 0, LCOLF_RGB, 0, 0, nullptr);
    POINTL p{0, 0};
    LONG c = GpiQueryPel(mem, &p);
    GpiSetBitmap(mem, NULLHANDLE);
    GpiDeleteBitmap(bm);
    GpiDestroyPS(mem);
    DevCloseDC(dc);
    WinReleasePS(desktop);
    return c;
}

class Paint : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        WinRegisterClass(desk::Hab(), "PaintTest", PaintProc, 0, 0);
    }
    void TearDown() override
    {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            WinDestroyWindow(*it);
        made_.clear();
        Pump();
        g_log.clear();
        g_color.clear();
    }
    HWND Make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG style, LONG rgb)
    {
        HWND h = WinCreateWindow(parent, "PaintTest", "", style | WS_VISIBLE, x, y, cx, cy,
                                 NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        g_color[h] = rgb;
        made_.push_back(h);
        return h;
    }
    int Paints(HWND h) const
    {
        int n = 0;
        for (auto &e : g_log)
            n += e.hwnd == h;
        return n;
    }
    std::vector<HWND> made_;
};

constexpr LONG kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// A child clipped by the sibling above it only with WS_CLIPSIBLINGS.
TEST_F(Paint, SiblingsClipWithClipSiblings)
{
    for (bool clip : {true, false}) {
        SCOPED_TRACE(clip ? "WS_CLIPSIBLINGS" : "no clipping");
        HWND p = Make(HWND_DESKTOP, 100, 100, 200, 200, WS_CLIPCHILDREN, kWhite);
        HWND a = Make(p, 0, 0, 100, 100, clip ? WS_CLIPSIBLINGS : 0, kRed);
        Make(p, 50, 50, 100, 100, 0, kBlue); // above a
        Pump();
        EXPECT_EQ(ScreenPel(175, 175), kBlue);
        WinInvalidateRect(a, nullptr, FALSE);
        Pump();
        EXPECT_EQ(ScreenPel(125, 125), kRed);                // a alone
        EXPECT_EQ(ScreenPel(175, 175), clip ? kBlue : kRed); // the overlap
        EXPECT_EQ(ScreenPel(225, 225), kBlue);               // b alone
        EXPECT_EQ(ScreenPel(250, 125), kWhite);              // the parent
        TearDown();
    }
}

// A parent paints over its children's place unless it has WS_CLIPCHILDREN; then the children
// are invalidated as well and paint after it.
TEST_F(Paint, ChildrenClipWithClipChildren)
{
    for (bool clip : {true, false}) {
        SCOPED_TRACE(clip ? "WS_CLIPCHILDREN" : "no clipping");
        HWND p = Make(HWND_DESKTOP, 100, 100, 200, 200, clip ? WS_CLIPCHILDREN : 0, kWhite);
        HWND c = Make(p, 50, 50, 50, 50, 0, kGreen);
        Pump();
        g_log.clear();
        WinInvalidateRect(p, nullptr, FALSE);
        Pump();
        ASSERT_FALSE(g_log.empty());
        EXPECT_EQ(g_log[0].hwnd, p);
        EXPECT_EQ(Paints(c), clip ? 0 : 1);
        EXPECT_EQ(ScreenPel(175, 175), kGreen);
        EXPECT_EQ(ScreenPel(120, 120), kWhite);
        TearDown();
    }
}

// Moving the upper window: the lower one gets WM_PAINT for exactly the part that was covered,
// the moved one paints at its new place, the screen shows both.
TEST_F(Paint, UpdateRegionsAfterAMove)
{
    HWND low = Make(HWND_DESKTOP, 100, 100, 100, 100, 0, kGreen);
    HWND top = Make(HWND_DESKTOP, 150, 150, 100, 100, 0, kRed);
    Pump();
    EXPECT_EQ(ScreenPel(175, 175), kRed);
    g_log.clear();
    WinSetWindowPos(top, NULLHANDLE, 300, 300, 0, 0, SWP_MOVE);
    Pump();
    ASSERT_EQ(Paints(low), 1);
    for (auto &e : g_log)
        if (e.hwnd == low) {
            EXPECT_EQ(e.update.xLeft, 50);
            EXPECT_EQ(e.update.yBottom, 50);
            EXPECT_EQ(e.update.xRight, 100);
            EXPECT_EQ(e.update.yTop, 100);
        }
    EXPECT_EQ(Paints(top), 1);
    EXPECT_EQ(ScreenPel(175, 175), kGreen);
    EXPECT_EQ(ScreenPel(325, 325), kRed);
    // the desktop's part of the old place: the shell painted its background there
    EXPECT_EQ(ScreenPel(240, 240), WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0));
    // hiding and destroying uncover too
    g_log.clear();
    WinShowWindow(top, FALSE);
    Pump();
    EXPECT_EQ(Paints(low), 0); // top no longer covered it
    WinSetWindowPos(top, HWND_TOP, 120, 120, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ZORDER);
    Pump();
    EXPECT_EQ(ScreenPel(150, 150), kRed);
    g_log.clear();
    WinDestroyWindow(top);
    made_.pop_back();
    Pump();
    EXPECT_EQ(Paints(low), 1);
    EXPECT_EQ(ScreenPel(150, 150), kGreen);
}

// Invalidation adds up, validation takes away, WinUpdateWindow paints at once.
TEST_F(Paint, InvalidateValidateUpdate)
{
    HWND w = Make(HWND_DESKTOP, 100, 100, 100, 100, 0, kBlue);
    Pump();
    RECTL r;
    EXPECT_FALSE(WinQueryUpdateRect(w, &r));
    RECTL a{0, 0, 10, 10}, b{50, 50, 60, 70};
    WinInvalidateRect(w, &a, FALSE);
    WinInvalidateRect(w, &b, FALSE);
    ASSERT_TRUE(WinQueryUpdateRect(w, &r));
    EXPECT_EQ(r.xLeft, 0);
    EXPECT_EQ(r.yTop, 70);
    WinValidateRect(w, &b, FALSE);
    ASSERT_TRUE(WinQueryUpdateRect(w, &r));
    EXPECT_EQ(r.xRight, 10);
    g_log.clear();
    g_color[w] = kRed;
    WinUpdateWindow(w); // no message loop needed
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].update.xRight, 10);
    EXPECT_FALSE(WinQueryUpdateRect(w, &r));
    EXPECT_EQ(ScreenPel(105, 105), kRed);
    EXPECT_EQ(ScreenPel(150, 150), kBlue); // only the update region was painted
    QMSG q;
    EXPECT_FALSE(WinPeekMsg(desk::Hab(), &q, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

} // namespace

namespace {

// A program that ends with a window shown: the daemon has what it covered painted again.
TEST_F(Paint, ProgramEndUncovers)
{
    HWND low = Make(HWND_DESKTOP, 100, 100, 200, 200, 0, kGreen);
    Pump();
    pmtest::TempDir tmp;
    std::string tpl = tmp.File("cover.tpl");
    pmtest::WriteFile(tpl,
                      "WINDOWTEMPLATE 1\nBEGIN\n  FRAME \"Cover\", 1, 150, 150, 100, 100\nEND\n");
    desk::Program app("pmapp", {tpl});
    ASSERT_NE(desk::WaitTop("Cover"), NULLHANDLE);
    ASSERT_TRUE(desk::WaitUntil([&] {
        Pump();
        return ScreenPel(200, 200) != kGreen;
    }));
    g_log.clear();
    app.End();
    ASSERT_TRUE(desk::WaitUntil([&] {
        Pump();
        return ScreenPel(200, 200) == kGreen;
    }));
    EXPECT_GE(Paints(low), 1);
    EXPECT_EQ(ScreenPel(120, 120), kGreen);
}

} // namespace

namespace {

// Presentation parameters: set on a window, inherited by its children, not with
// QPF_NOINHERIT; index colours given as RGB with QPF_ID1COLORINDEX; a paint follows a change.
TEST_F(Paint, PresentationParameters)
{
    HWND p = Make(HWND_DESKTOP, 100, 100, 100, 100, 0, kWhite);
    HWND c = Make(p, 10, 10, 20, 20, 0, kRed);
    Pump();
    LONG rgb = 0x123456, got = 0;
    ULONG id = 0;
    ASSERT_TRUE(WinSetPresParam(p, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb));
    EXPECT_EQ(WinQueryPresParam(c, PP_BACKGROUNDCOLOR, 0, &id, sizeof got, &got, 0), sizeof got);
    EXPECT_EQ(got, 0x123456);
    EXPECT_EQ(id, (ULONG)PP_BACKGROUNDCOLOR);
    EXPECT_EQ(WinQueryPresParam(c, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof got, &got, QPF_NOINHERIT),
              0u);
    LONG index = CLR_RED;
    ASSERT_TRUE(WinSetPresParam(c, PP_FOREGROUNDCOLORINDEX, sizeof index, &index));
    EXPECT_EQ(WinQueryPresParam(c, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, &id, sizeof got,
                                &got, QPF_ID2COLORINDEX),
              sizeof got);
    EXPECT_EQ(id, (ULONG)PP_FOREGROUNDCOLORINDEX);
    EXPECT_EQ(got, 0xFF0000);
    const char font[] = "12.Helv";
    ASSERT_TRUE(WinSetPresParam(c, PP_FONTNAMESIZE, sizeof font, (PVOID)font));
    char back[32] = {};
    EXPECT_EQ(WinQueryPresParam(c, PP_FONTNAMESIZE, 0, nullptr, sizeof back, back, 0), sizeof font);
    EXPECT_STREQ(back, font);
    HPS hps = WinGetPS(c);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    EXPECT_EQ(fm.sNominalPointSize, 120); // a PS of the window takes its font
    g_log.clear();
    EXPECT_TRUE(WinRemovePresParam(c, PP_FONTNAMESIZE));
    Pump();
    EXPECT_EQ(Paints(c), 1);
    EXPECT_FALSE(WinRemovePresParam(c, PP_FONTNAMESIZE));
}

} // namespace
