/*
 * textpaint_test.cpp: how the text controls look on the screen: entry fields (alignment,
 * ES_MARGIN, ES_UNREADABLE, selection, cursor, read-only and disabled), multi-line edits (the
 * lines, the selection, the view following the cursor), list boxes (the items from the top
 * index, the selection, the cursor's mark) and combo boxes (the drop-down button, the list
 * shown or hidden). The controls are windows of this process inside a frame of its own, so that
 * they have a dialog's background; the test reads the screen back through GpiBitBlt from the
 * desktop's presentation space, as SAVE_IMAGE does, and looks at pels at known places.
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr LONG kFrameX = 40, kFrameY = 40;

LONG Sys(LONG sysclr)
{
    return WinQuerySysColor(HWND_DESKTOP, sysclr, 0);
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

// The pels a window shows on the screen, read in one copy from the desktop's presentation space;
// At(x, y) in the window's own coordinates (from its lower left).
struct Shot {
    LONG cx = 0, cy = 0;
    std::vector<LONG> pel;
    LONG At(LONG x, LONG y) const
    {
        return pel[static_cast<size_t>(y * cx + x)];
    }
    // The count of pels of colour rgb in columns x0..x1-1 and rows y0..y1-1.
    int Count(LONG rgb, LONG x0, LONG y0, LONG x1, LONG y1) const
    {
        int n = 0;
        for (LONG y = y0; y < y1; y++)
            for (LONG x = x0; x < x1; x++)
                n += At(x, y) == rgb;
        return n;
    }
    // The first and last column holding a pel of colour rgb, or {-1, -1}.
    std::pair<LONG, LONG> Columns(LONG rgb) const
    {
        LONG lo = -1, hi = -1;
        for (LONG x = 0; x < cx; x++)
            if (Count(rgb, x, 0, x + 1, cy)) {
                if (lo < 0)
                    lo = x;
                hi = x;
            }
        return {lo, hi};
    }
};

Shot Grab(HWND hwnd)
{
    Pump();
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    POINTL at{0, 0};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &at, 1);
    Shot s;
    s.cx = swp.cx;
    s.cy = swp.cy;
    HPS desktop = WinGetPS(HWND_DESKTOP);
    HDC dc = DevOpenDC(desk::Hab(), OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
    SIZEL sz{s.cx, s.cy};
    HPS mem = GpiCreatePS(desk::Hab(), dc, &sz, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 bh{};
    bh.cbFix = 16;
    bh.cx = static_cast<ULONG>(s.cx);
    bh.cy = static_cast<ULONG>(s.cy);
    bh.cPlanes = 1;
    bh.cBitCount = 24;
    HBITMAP bm = GpiCreateBitmap(mem, &bh, 0, nullptr, nullptr);
    GpiSetBitmap(mem, bm);
    POINTL pts[3] = {{0, 0}, {s.cx, s.cy}, at};
    GpiBitBlt(mem, desktop, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
    GpiCreateLogColorTable(mem, 0, LCOLF_RGB, 0, 0, nullptr);
    for (LONG y = 0; y < s.cy; y++)
        for (LONG x = 0; x < s.cx; x++) {
            POINTL p{x, y};
            s.pel.push_back(GpiQueryPel(mem, &p));
        }
    GpiSetBitmap(mem, NULLHANDLE);
    GpiDeleteBitmap(bm);
    GpiDestroyPS(mem);
    DevCloseDC(dc);
    WinReleasePS(desktop);
    return s;
}

// The height of a line and the width of a text in a window's font.
LONG LineHeight(HWND hwnd)
{
    HPS hps = WinGetPS(hwnd);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    return fm.lMaxBaselineExt;
}

LONG TextWidth(HWND hwnd, const std::string &text)
{
    HPS hps = WinGetPS(hwnd);
    POINTL box[TXTBOX_COUNT] = {};
    GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.data(), TXTBOX_COUNT, box);
    WinReleasePS(hps);
    return box[TXTBOX_CONCAT].x;
}

class TextPaint : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ULONG fcf = 0;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "Text paint", 0, NULLHANDLE, 0,
                                    nullptr);
        ASSERT_NE(frame_, NULLHANDLE);
        WinSetWindowPos(frame_, HWND_TOP, kFrameX, kFrameY, 400, 300,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    }
    void TearDown() override
    {
        if (frame_)
            WinDestroyWindow(frame_);
        Pump();
    }
    HWND Make(PCSZ cls, const std::string &text, ULONG style, LONG x, LONG y, LONG cx, LONG cy)
    {
        static USHORT id = 100;
        HWND h = WinCreateWindow(frame_, cls, text.c_str(), style | WS_VISIBLE, x, y, cx, cy,
                                 frame_, HWND_TOP, id++, nullptr, nullptr);
        EXPECT_NE(h, NULLHANDLE);
        return h;
    }
    HWND frame_ = NULLHANDLE;
};

const LONG kInk = 0x000000, kWhite = 0xFFFFFF;

// The text where the style puts it, inside the margin's outline or without one.
TEST_F(TextPaint, EntryAlignmentAndMargin)
{
    struct Case {
        ULONG style;
        const char *name;
    };
    const Case cases[] = {{ES_LEFT, "left"},
                          {ES_CENTER, "centre"},
                          {ES_RIGHT, "right"},
                          {ES_LEFT | ES_MARGIN, "left margin"},
                          {ES_RIGHT | ES_MARGIN, "right margin"}};
    const LONG cx = 120, cy = 22;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = Make(WC_ENTRYFIELD, "Wide", c.style, 10, 10, cx, cy);
        Shot s = Grab(e);
        LONG w = TextWidth(e, "Wide");
        auto [lo, hi] = s.Columns(kInk);
        ASSERT_GE(lo, 0) << "no text drawn";
        EXPECT_LE(hi - lo + 1, w);
        bool margin = (c.style & ES_MARGIN) != 0;
        LONG inset = margin ? 3 : 1;
        EXPECT_EQ(s.At(0, 0), margin ? Sys(SYSCLR_BUTTONDARK) : Sys(SYSCLR_ENTRYFIELD));
        EXPECT_EQ(s.At(cx - 1, cy / 2), margin ? Sys(SYSCLR_BUTTONDARK) : Sys(SYSCLR_ENTRYFIELD));
        if (c.style & ES_CENTER) {
            EXPECT_NEAR((lo + hi) / 2, cx / 2, 3);
        } else if (c.style & ES_RIGHT) {
            EXPECT_GE(hi, cx - inset - 3);
            EXPECT_LT(hi, cx - inset);
        } else {
            EXPECT_GE(lo, inset);
            EXPECT_LE(lo, inset + 2);
        }
        WinDestroyWindow(e);
    }
}

// An unreadable field shows as many asterisks as it has characters, never the characters.
TEST_F(TextPaint, EntryUnreadableShowsAsterisks)
{
    HWND secret = Make(WC_ENTRYFIELD, "secret", ES_UNREADABLE | ES_MARGIN, 10, 10, 120, 22);
    HWND stars = Make(WC_ENTRYFIELD, "******", ES_MARGIN, 10, 40, 120, 22);
    HWND plain = Make(WC_ENTRYFIELD, "secret", ES_MARGIN, 10, 70, 120, 22);
    Shot a = Grab(secret), b = Grab(stars), c = Grab(plain);
    EXPECT_GT(a.Count(kInk, 3, 3, 117, 19), 0);
    EXPECT_EQ(a.pel, b.pel);
    EXPECT_NE(a.pel, c.pel);
}

// The selection on the highlight colours, the cursor at its end only with the focus.
TEST_F(TextPaint, EntrySelectionAndCursor)
{
    const LONG hiBack = Sys(SYSCLR_HILITEBACKGROUND), hiFore = Sys(SYSCLR_HILITEFOREGROUND);
    HWND e = Make(WC_ENTRYFIELD, "abcdeh", ES_MARGIN, 10, 10, 120, 22);
    Shot none = Grab(e);
    EXPECT_EQ(none.Count(hiBack, 0, 0, 120, 22), 0);
    WinSendMsg(e, EM_SETSEL, MPFROM2SHORT(2, 4), MPVOID);
    Shot sel = Grab(e);
    LONG x0 = 3 + TextWidth(e, "ab"), x1 = 3 + TextWidth(e, "abcd");
    auto [lo, hi] = sel.Columns(hiBack);
    EXPECT_EQ(lo, x0);
    EXPECT_EQ(hi, x1 - 1);
    EXPECT_GT(sel.Count(hiFore, x0, 3, x1, 19), 0); // "cd" in the highlight text colour
    EXPECT_GT(sel.Count(kInk, 3, 3, x0, 19), 0);    // "ab" and "eh" in the text colour
    EXPECT_GT(sel.Count(kInk, x1, 3, 117, 19), 0);
    EXPECT_EQ(sel.Count(kInk, x0 + 1, 3, x1 - 1, 19), 0);
    // the cursor: a bar across the text line at the selection's end, with the focus only
    WinSendMsg(e, EM_SETSEL, MPFROM2SHORT(6, 6), MPVOID);
    LONG at = 3 + TextWidth(e, "abcdeh");
    Shot unfocused = Grab(e);
    EXPECT_EQ(unfocused.Count(kInk, at, 3, at + 2, 19), 0);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, e));
    Shot focused = Grab(e);
    EXPECT_EQ(focused.Count(kInk, at, 3, at + 2, 19), 2 * 16);
    WinSetFocus(HWND_DESKTOP, frame_);
    EXPECT_EQ(Grab(e).pel, unfocused.pel);
}

// Read-only: the dialog's background in place of the field's; disabled: grey text.
TEST_F(TextPaint, EntryReadOnlyAndDisabled)
{
    HWND e = Make(WC_ENTRYFIELD, "Text", 0, 10, 10, 120, 22);
    EXPECT_EQ(Grab(e).At(60, 2), Sys(SYSCLR_ENTRYFIELD));
    WinSendMsg(e, EM_SETREADONLY, MPFROMSHORT(TRUE), MPVOID);
    Shot ro = Grab(e);
    EXPECT_EQ(ro.At(60, 2), Sys(SYSCLR_DIALOGBACKGROUND));
    EXPECT_GT(ro.Count(kInk, 0, 0, 120, 22), 0);
    WinSendMsg(e, EM_SETREADONLY, MPFROMSHORT(FALSE), MPVOID);
    WinEnableWindow(e, FALSE);
    Shot off = Grab(e);
    EXPECT_EQ(off.At(60, 2), Sys(SYSCLR_ENTRYFIELD));
    EXPECT_EQ(off.Count(kInk, 0, 0, 120, 22), 0);
    EXPECT_GT(off.Count(Sys(SYSCLR_MENUDISABLEDTEXT), 0, 0, 120, 22), 0);
}

// The MLE's lines one below the other; the view follows the cursor down and back; the selection
// highlights its characters only.
TEST_F(TextPaint, MleLinesViewAndSelection)
{
    HWND probe = Make(WC_MLE, "", 0, 200, 200, 10, 10);
    LONG lineH = LineHeight(probe);
    WinDestroyWindow(probe);
    const LONG cx = 100, cy = 2 * lineH + 2; // two lines show
    HWND all = Make(WC_MLE, "one\ntwo\nthree\nfour\nfive\nsix", 0, 10, 10, cx, cy);
    HWND head = Make(WC_MLE, "one\r\ntwo", 0, 120, 10, cx, cy);
    HWND tail = Make(WC_MLE, "five\nsix", 0, 240, 10, cx, cy);
    Shot top = Grab(all);
    EXPECT_EQ(top.pel, Grab(head).pel);
    EXPECT_GT(top.Count(kInk, 0, 1, cx, 1 + lineH), 0); // both lines have text
    EXPECT_GT(top.Count(kInk, 0, 1 + lineH, cx, cy - 1), 0);
    WinSendMsg(all, MLM_SETSEL, MPFROMLONG(27), MPFROMLONG(27)); // the end of "six"
    EXPECT_EQ(Grab(all).pel, Grab(tail).pel);
    WinSendMsg(all, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    EXPECT_EQ(Grab(all).pel, top.pel);
    // a line wider than the MLE: the view moves right to show the cursor at its end, and back
    HWND wide = Make(WC_MLE, std::string(40, 'm') + "END", 0, 10, 100, cx, cy);
    Shot left = Grab(wide);
    WinSendMsg(wide, MLM_SETSEL, MPFROMLONG(43), MPFROMLONG(43));
    HWND end = Make(WC_MLE, "END", 0, 120, 100, cx, cy);
    Shot right = Grab(wide), endOnly = Grab(end);
    EXPECT_NE(right.pel, left.pel);
    auto [endLo, endHi] = endOnly.Columns(kInk);
    ASSERT_GE(endLo, 0);
    // "END" stands last in the upper line, less than one character from the right edge
    std::vector<LONG> tailRow, endRow;
    LONG last = right.Columns(kInk).second, at = last - (endHi - endLo);
    EXPECT_GT(last, cx - 2 - TextWidth(end, "m") - 2);
    EXPECT_LT(last, cx - 2);
    for (LONG y = 1 + lineH; y < cy - 1; y++)
        for (LONG x = 0; x <= endHi - endLo; x++) {
            tailRow.push_back(right.At(at + x, y));
            endRow.push_back(endOnly.At(endLo + x, y));
        }
    EXPECT_EQ(tailRow, endRow);
    WinSendMsg(wide, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    EXPECT_EQ(Grab(wide).pel, left.pel);
    // "ne" of the first line selected: highlight in the upper line only, as wide as the text
    WinSendMsg(all, MLM_SETSEL, MPFROMLONG(1), MPFROMLONG(3));
    Shot sel = Grab(all);
    const LONG hiBack = Sys(SYSCLR_HILITEBACKGROUND);
    EXPECT_EQ(sel.Count(hiBack, 0, 0, cx, 1 + lineH), 0);
    auto [lo, hi] = sel.Columns(hiBack);
    EXPECT_EQ(hi - lo + 1, TextWidth(all, "ne"));
    const LONG hiFore = Sys(SYSCLR_HILITEFOREGROUND);
    EXPECT_GT(sel.Count(hiFore, lo, 1 + lineH, hi + 1, cy - 1), 0); // the text on it
    EXPECT_EQ(sel.Count(hiBack, lo, 1 + lineH, hi + 1, cy - 1) +
                  sel.Count(hiFore, lo, 1 + lineH, hi + 1, cy - 1),
              (hi - lo + 1) * lineH);
}

// Items from the top index, the selected one highlighted across the row, the cursor item
// marked while the list box has the focus.
TEST_F(TextPaint, ListItemsSelectionAndCursor)
{
    HWND probe = Make(WC_LISTBOX, "", 0, 200, 200, 10, 10);
    LONG lineH = LineHeight(probe);
    WinDestroyWindow(probe);
    const LONG cx = 100, cy = 3 * lineH + 2;
    HWND l = Make(WC_LISTBOX, "", 0, 10, 10, cx, cy);
    HWND l2 = Make(WC_LISTBOX, "", 0, 120, 10, cx, cy);
    for (const char *t : {"alpha", "beta", "gamma", "delta"})
        WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
    for (const char *t : {"gamma", "delta"})
        WinSendMsg(l2, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
    const LONG hiBack = Sys(SYSCLR_HILITEBACKGROUND);
    auto row = [&](LONG i) { return cy - 1 - (i + 1) * lineH; }; // the lower edge of row i
    Shot plain = Grab(l);
    EXPECT_EQ(plain.Count(hiBack, 0, 0, cx, cy), 0);
    EXPECT_EQ(plain.At(0, 0), Sys(SYSCLR_BUTTONDARK)); // the outline
    for (LONG i = 0; i < 3; i++)
        EXPECT_GT(plain.Count(kInk, 1, row(i), cx - 1, row(i) + lineH), 0) << i;
    WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    Shot sel = Grab(l);
    EXPECT_EQ(sel.Count(hiBack, 0, row(0), cx, row(0) + lineH), 0);
    EXPECT_EQ(sel.Count(hiBack, 0, row(2), cx, row(2) + lineH), 0);
    EXPECT_GT(sel.Count(hiBack, 1, row(1), cx - 1, row(1) + lineH), (cx - 2) * lineH / 2);
    EXPECT_GT(sel.Count(Sys(SYSCLR_HILITEFOREGROUND), 1, row(1), cx - 1, row(1) + lineH), 0);
    // the focus: a dotted mark round the cursor item (the selected one), in the highlight text colour
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, l));
    Shot focused = Grab(l);
    EXPECT_EQ(focused.At(1, row(1) + lineH - 1), Sys(SYSCLR_HILITEFOREGROUND));
    EXPECT_EQ(focused.At(2, row(1) + lineH - 1), hiBack);
    WinSetFocus(HWND_DESKTOP, frame_);
    EXPECT_EQ(Grab(l).pel, sel.pel);
    // from the top index: the same rows as a list of the last two items
    WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
    WinSendMsg(l, LM_SETTOPINDEX, MPFROMSHORT(2), MPVOID);
    EXPECT_EQ(Grab(l).pel, Grab(l2).pel);
}

// Drop-down kinds: a button with an arrow right of the entry field, the list below only while
// shown; the simple kind: no button, the list always there.
TEST_F(TextPaint, ComboButtonAndList)
{
    const LONG cx = 120, cy = 100, eh = 20;
    HWND drop = Make(WC_COMBOBOX, "Pick", CBS_DROPDOWN, 10, 10, cx, cy);
    HWND simple = Make(WC_COMBOBOX, "Pick", CBS_SIMPLE, 140, 10, cx, cy);
    const LONG face = Sys(SYSCLR_BUTTONMIDDLE), dialog = Sys(SYSCLR_DIALOGBACKGROUND);
    Shot d = Grab(drop);
    LONG bx = cx - 18;                                                // the button's left edge
    EXPECT_EQ(d.At(bx, cy - 1), Sys(SYSCLR_BUTTONDARK));              // its outline
    EXPECT_EQ(d.At(bx + 1, cy - 2), Sys(SYSCLR_BUTTONLIGHT));         // raised
    EXPECT_GT(d.Count(kInk, bx + 2, cy - eh + 2, cx - 2, cy - 2), 3); // the arrow
    EXPECT_GT(d.Count(face, bx + 2, cy - eh + 2, cx - 2, cy - 2), 100);
    EXPECT_GT(d.Count(kInk, 0, cy - eh, bx, cy), 0);               // the entry field's text
    EXPECT_EQ(d.Count(dialog, 0, 0, cx, cy - eh), cx * (cy - eh)); // no list
    WinSendMsg(drop, CBM_HILITE, MPFROMSHORT(TRUE), MPVOID);
    EXPECT_EQ(Grab(drop).At(bx + 1, cy - 2), Sys(SYSCLR_BUTTONDARK)); // sunken
    WinSendMsg(drop, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("First"));
    WinSendMsg(drop, CBM_SHOWLIST, MPFROMSHORT(TRUE), MPVOID);
    Shot shown = Grab(drop);
    EXPECT_EQ(shown.At(0, 0), Sys(SYSCLR_BUTTONDARK)); // the list's outline
    EXPECT_EQ(shown.At(cx / 2, 5), Sys(SYSCLR_ENTRYFIELD));
    EXPECT_GT(shown.Count(kInk, 1, 1, cx - 1, cy - eh - 1), 0); // its item
    WinSendMsg(drop, CBM_SHOWLIST, MPFROMSHORT(FALSE), MPVOID);
    EXPECT_EQ(Grab(drop).Count(dialog, 0, 0, cx, cy - eh), cx * (cy - eh));
    Shot s = Grab(simple);
    EXPECT_EQ(s.Count(face, 0, cy - eh, cx, cy), 0);              // no button
    EXPECT_EQ(s.At(cx - 1, cy - eh / 2), Sys(SYSCLR_BUTTONDARK)); // the field's outline at the edge
    EXPECT_EQ(s.At(cx - 4, cy - eh / 2), Sys(SYSCLR_ENTRYFIELD));
    EXPECT_EQ(s.At(cx / 2, 5), Sys(SYSCLR_ENTRYFIELD)); // the list
}

} // namespace
