/*
 * editmouse_test.cpp: the pointer in entry fields and MLEs (a press places the cursor, Shift
 * and a drag select, also past the edges and in a scrolled field), a scrolled field and a
 * scrolled MLE whose text got shorter, letters typed into a drop-down list, a press in its field and a click on an
 * item of its shown list, and the first
 * arrow key or letter in a list box whose cursor was never placed. Clicked
 * and typed through pminput on private desktops into pmapp; the selection is read back with
 * EM_QUERYSEL / MLM_QUERYSEL, the text after a typed letter with WinQueryWindowText. Pointer
 * positions come from the control's place (WinQueryWindowPos, WinMapWindowPoints) and the
 * widths of its text in its own font (GpiQueryTextBox on a PS of the control), never from pixel
 * numbers: the only constants are the edges the controls draw inside (a margin field's text
 * starts 3 pels in, a bordered MLE's 3 pels in and 2 pels down).
 */
#include "keyfixture.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using keytest::Event;
using keytest::ReadLog;

// An entry field with a margin (110, focused), a narrow one for a long text (111, limit 64) and
// a bordered MLE (120).
const char *kEditTemplate = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Pointer", 100, 40, 200, 500, 300
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
        ENTRYFIELD "", 111, 250, 10, 80, 20
        MLE "", 120, 10, 50, 300, 100
    END
END
)";

// Where the text of a control starts inside it (the edges it draws inside).
constexpr LONG kFieldTextX = 3;                // ES_MARGIN: outline, then the margin
constexpr LONG kMleTextX = 3, kMleTextTop = 2; // MLS_BORDER: outline and one pel

class EditMouseTest : public keytest::InputFixture {
  protected:
    // pmapp on the template, and a message queue of this process on its desktop.
    void Begin(const std::string &tpl, const char *win, const char *id,
               std::vector<std::string> opts = {})
    {
        Start(tpl, win, id, opts);
        ASSERT_FALSE(HasFatalFailure());
        OpenQueue();
    }

    // The width of the first n characters of text in control h's font.
    static LONG Width(HWND h, const std::string &text, size_t n)
    {
        if (n == 0)
            return 0;
        HPS hps = WinGetPS(h);
        POINTL box[TXTBOX_COUNT] = {};
        GpiQueryTextBox(hps, (LONG)n, text.data(), TXTBOX_COUNT, box);
        WinReleasePS(hps);
        return box[TXTBOX_CONCAT].x;
    }
    static LONG LineHeight(HWND h)
    {
        HPS hps = WinGetPS(h);
        FONTMETRICS fm{};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        return fm.lMaxBaselineExt;
    }
    static SWP PosOf(HWND h)
    {
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        return swp;
    }
    // pminput's move to point (x, y) of window h.
    static std::vector<std::string> MoveTo(HWND h, LONG x, LONG y)
    {
        POINTL p{x, y};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        return {"move", std::to_string(p.x), std::to_string(p.y)};
    }
};

// A pointer action on an editing control, at points the case's table gives as text positions.
enum class Act {
    Click,      // move to a, click
    ShiftClick, // move to a, click with Shift held
    Drag,       // press at a, move to b, release there
    MoveAfter,  // click at a, then move to b without the button
};
struct Step {
    Act act;
    int a, b;
};

// Appends one step's pminput actions; at(pos) is the point of a position of the case's table.
template <class At> void AddStep(std::vector<std::string> &k, const Step &s, At at)
{
    auto add = [&](std::vector<std::string> v) { k.insert(k.end(), v.begin(), v.end()); };
    const std::string kShift = "42";
    switch (s.act) {
    case Act::Click:
        add(at(s.a));
        add({"click", "sleep", "50"});
        break;
    case Act::ShiftClick:
        add(at(s.a));
        add({"down", kShift, "click", "up", kShift, "sleep", "50"});
        break;
    case Act::Drag:
        // The pause after the press lets the control take the pointer before it leaves.
        add(at(s.a));
        add({"press", "sleep", "50"});
        add(at(s.b));
        add({"sleep", "20", "release", "sleep", "50"});
        break;
    case Act::MoveAfter:
        add(at(s.a));
        add({"click", "sleep", "50"});
        add(at(s.b));
        add({"sleep", "50"});
        break;
    }
}

// Pointer actions on the entry field 110 holding "alpha beta gamma": each case sets the text,
// clicks and drags, reads the selection, then types X and reads the text. Positions in the
// table are character boundaries; a point is 1 pel right of the boundary, or with `left` 1 pel
// left of it (inside the character before: the nearer boundary is still this one). Past the
// text: kEnd (inside the field right of the text), kRightOut / kLeftOut (outside the field).
TEST_F(EditMouseTest, EntryFieldPointer)
{
    Begin(kEditTemplate, "100", "110", {"--dblclk", "150"});
    HWND client = WinWindowFromID(frame_, FID_CLIENT);
    HWND entry = WinWindowFromID(client, 110);
    ASSERT_TRUE(entry);
    const std::string text = "alpha beta gamma";
    const int kEnd = 100, kRightOut = 101, kLeftOut = 102;
    struct Case {
        const char *what;
        std::vector<Step> steps;
        bool left; // points 1 pel left of their boundaries
        int selFirst, selEnd;
        const char *typed; // the text after typing X
    };
    const Case cases[] = {
        {"a click places the cursor", {{Act::Click, 3, 0}}, false, 3, 3, "alpXha beta gamma"},
        {"the nearer boundary", {{Act::Click, 3, 0}}, true, 3, 3, "alpXha beta gamma"},
        {"a click right of the text: its end",
         {{Act::Click, kEnd, 0}},
         false,
         16,
         16,
         "alpha beta gammaX"},
        {"a drag selects", {{Act::Drag, 2, 9}}, false, 2, 9, "alXa gamma"},
        {"a drag leftwards", {{Act::Drag, 9, 2}}, false, 2, 9, "alXa gamma"},
        {"Shift+click extends from the cursor",
         {{Act::Click, 6, 0}, {Act::ShiftClick, 12, 0}},
         false,
         6,
         12,
         "alpha Xamma"},
        {"Shift+click keeps a drag's anchor",
         {{Act::Drag, 10, 4}, {Act::ShiftClick, 13, 0}},
         false,
         10,
         13,
         "alpha betaXmma"},
        {"a drag past the right edge selects to the end",
         {{Act::Drag, 5, kRightOut}},
         false,
         5,
         16,
         "alphaX"},
        {"a drag past the left edge selects to the start",
         {{Act::Drag, 5, kLeftOut}},
         false,
         0,
         5,
         "X beta gamma"},
        {"a move after the release selects nothing",
         {{Act::MoveAfter, 4, 12}},
         false,
         4,
         4,
         "alphXa beta gamma"},
        {"a click empties a selection",
         {{Act::Drag, 2, 9}, {Act::Click, 7, 0}},
         false,
         7,
         7,
         "alpha bXeta gamma"},
    };
    SWP swp = PosOf(entry);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WinSetWindowText(entry, text.c_str()));
        WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(0, 0), MPVOID);
        auto at = [&](int pos) {
            LONG x = pos == kEnd        ? swp.cx - 10
                     : pos == kRightOut ? swp.cx + 40
                     : pos == kLeftOut  ? -40
                                        : kFieldTextX + Width(entry, text, pos) + (c.left ? -1 : 1);
            return MoveTo(entry, x, swp.cy / 2);
        };
        std::vector<std::string> k;
        for (const Step &s : c.steps)
            AddStep(k, s, at);
        Keys(k, "100", "110");
        MRESULT sel = WinSendMsg(entry, EM_QUERYSEL, MPVOID, MPVOID);
        EXPECT_EQ(SHORT1FROMMR(sel), c.selFirst);
        EXPECT_EQ(SHORT2FROMMR(sel), c.selEnd);
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE) << "the release let the pointer go";
        Keys({"type", "X"}, "100", "110");
        EXPECT_EQ(Text(entry), c.typed);
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // no double click across cases
    }
}

// A text longer than the narrow field 111, typed so that the cursor is at its end: the field
// has scrolled, and a click means the character under the pointer in what it shows.
TEST_F(EditMouseTest, ScrolledEntryFieldClick)
{
    Begin(kEditTemplate, "100", "110");
    HWND client = WinWindowFromID(frame_, FID_CLIENT);
    HWND narrow = WinWindowFromID(client, 111);
    ASSERT_TRUE(narrow);
    WinSendMsg(narrow, EM_SETTEXTLIMIT, MPFROMSHORT(64), MPVOID);
    SWP swp = PosOf(narrow);
    std::vector<std::string> k = MoveTo(narrow, swp.cx / 2, swp.cy / 2);
    k.insert(k.end(), {"click", "sleep", "50"});
    Keys(k, "100", "111");
    const std::string text = "the quick brown fox jumps over";
    Keys({"type", text}, "100", "111");
    ASSERT_EQ(Text(narrow), text);
    size_t first = SHORT1FROMMR(WinSendMsg(narrow, EM_QUERYFIRSTCHAR, MPVOID, MPVOID));
    ASSERT_GT(first, 0u) << "the field scrolled to show the cursor";
    ASSERT_LT(kFieldTextX + Width(narrow, text, text.size()) - Width(narrow, text, first), swp.cx)
        << "the end of the text is in view";

    // The boundary 3 characters into what is shown, clicked 1 pel right of it.
    size_t want = first + 3;
    LONG x = kFieldTextX + Width(narrow, text, want) - Width(narrow, text, first) + 1;
    k = MoveTo(narrow, x, swp.cy / 2);
    k.insert(k.end(), {"sleep", "200", "click", "sleep", "50"});
    Keys(k, "100", "111");
    MRESULT sel = WinSendMsg(narrow, EM_QUERYSEL, MPVOID, MPVOID);
    EXPECT_EQ(SHORT1FROMMR(sel), want);
    EXPECT_EQ(SHORT2FROMMR(sel), want);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(narrow, EM_QUERYFIRSTCHAR, MPVOID, MPVOID)), first)
        << "a click inside the view does not scroll";
    Keys({"type", "X"}, "100", "111");
    EXPECT_EQ(Text(narrow), text.substr(0, want) + "X" + text.substr(want));

    // Home scrolls back; a drag from the start past the right edge selects to the end.
    Keys({"key", "Home"}, "100", "111");
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(narrow, EM_QUERYFIRSTCHAR, MPVOID, MPVOID)), 0);
    k = MoveTo(narrow, kFieldTextX + 1, swp.cy / 2);
    k.insert(k.end(), {"sleep", "200", "press", "sleep", "50"});
    std::vector<std::string> out = MoveTo(narrow, swp.cx + 400, swp.cy / 2);
    k.insert(k.end(), out.begin(), out.end());
    k.insert(k.end(), {"sleep", "20", "release", "sleep", "50"});
    Keys(k, "100", "111");
    sel = WinSendMsg(narrow, EM_QUERYSEL, MPVOID, MPVOID);
    EXPECT_EQ(SHORT1FROMMR(sel), 0);
    EXPECT_EQ(SHORT2FROMMR(sel), text.size() + 1);
}

// The narrow field 111 scrolled to the end of a long typed text: when the text left of the
// view is all that remains hidden and there is room, the view comes back. Backspace from the
// end keeps the characters before the cursor in view (the field is at least half filled with
// them), and a short text set by the program is shown from its start.
TEST_F(EditMouseTest, ScrolledEntryFieldShrinks)
{
    Begin(kEditTemplate, "100", "110");
    HWND client = WinWindowFromID(frame_, FID_CLIENT);
    HWND narrow = WinWindowFromID(client, 111);
    ASSERT_TRUE(narrow);
    WinSendMsg(narrow, EM_SETTEXTLIMIT, MPFROMSHORT(64), MPVOID);
    SWP swp = PosOf(narrow);
    std::vector<std::string> k = MoveTo(narrow, swp.cx / 2, swp.cy / 2);
    k.insert(k.end(), {"click", "sleep", "50"});
    Keys(k, "100", "111");
    const std::string text = "the quick brown fox jumps over";
    auto first = [&] {
        return SHORT1FROMMR(WinSendMsg(narrow, EM_QUERYFIRSTCHAR, MPVOID, MPVOID));
    };

    Keys({"type", text}, "100", "111");
    ASSERT_GT(first(), 0) << "the field scrolled to show the cursor";
    std::vector<std::string> back;
    for (int i = 0; i < 12; ++i)
        back.insert(back.end(), {"key", "BackSpace"});
    Keys(back, "100", "111");
    const std::string left = text.substr(0, text.size() - 12);
    ASSERT_EQ(Text(narrow), left);
    size_t shown = first();
    EXPECT_GE(Width(narrow, left, left.size()) - Width(narrow, left, shown), (swp.cx - 6) / 2)
        << "first char " << shown << ": the text before the cursor is in view";

    ASSERT_TRUE(WinSetWindowText(narrow, "short"));
    EXPECT_EQ(first(), 0) << "a text that fits is shown whole";
}

// The MLE 120 scrolled to the end of a long line or of many lines: once the text got shorter
// (deleted back from its end, or a short one set by the program with the cursor at its end) and
// would fit, the view comes back to its first line and column. Each case types into an empty
// MLE, checks that the view did scroll (a click at the first row's left edge does not reach
// position 0), goes back to the end, shrinks the text, and clicks at that edge again.
TEST_F(EditMouseTest, ScrolledMleShrinks)
{
    Begin(kEditTemplate, "100", "110", {"--dblclk", "150"});
    HWND mle = WinWindowFromID(WinWindowFromID(frame_, FID_CLIENT), 120);
    ASSERT_TRUE(mle);
    std::string longLine;
    for (int i = 0; longLine.size() < 80; ++i)
        longLine += "word" + std::to_string(i) + " ";
    std::vector<std::string> manyLines; // 15 lines "row00" ... "row14"
    std::string lines;
    for (int i = 0; i < 15; ++i) {
        std::string row = std::string("row") + char('0' + i / 10) + char('0' + i % 10);
        manyLines.insert(manyLines.end(), {"type", row});
        if (i < 14)
            manyLines.insert(manyLines.end(), {"key", "Return"});
        lines += row + (i < 14 ? "\n" : "");
    }
    auto backspaces = [](size_t n) {
        std::vector<std::string> k;
        for (size_t i = 0; i < n; ++i)
            k.insert(k.end(), {"key", "BackSpace"});
        return k;
    };
    struct Case {
        const char *what;
        std::vector<std::string> typed;
        std::vector<std::string> shrink; // keys; none: the program sets `set`
        const char *set;
        std::string left; // the text after
    };
    const Case cases[] = {
        {"Backspace back along a long line",
         {"type", longLine},
         backspaces(longLine.size() - 10),
         nullptr,
         longLine.substr(0, 10)},
        {"a short line set, the cursor at its end",
         {"type", longLine},
         {},
         "short line",
         "short line"},
        {"Backspace back over lines", manyLines, backspaces(lines.size() - 17), nullptr,
         "row00\nrow01\nrow02"},
    };
    SWP swp = PosOf(mle);
    LONG lineH = LineHeight(mle);
    auto cursor = [&] {
        return LONGFROMMR(WinSendMsg(mle, MLM_QUERYSEL, MPFROMLONG(MLFQS_CURSORSEL), MPVOID));
    };
    auto clickEdge = [&] {
        std::vector<std::string> k = MoveTo(mle, kMleTextX + 1, swp.cy - kMleTextTop - lineH / 2);
        k.insert(k.end(), {"click", "sleep", "200"});
        Keys(k, "100", "120");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WinSetWindowText(mle, ""));
        clickEdge();
        Keys(c.typed, "100", "120");
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // painted: the view follows
        clickEdge();
        ASSERT_GT(cursor(), 0) << "the view scrolled with the typing";
        Keys({"key", "ctrl+End", "sleep", "200"}, "100", "120");
        if (c.set) {
            ASSERT_TRUE(WinSetWindowText(mle, c.set));
            LONG end = (LONG)std::string(c.set).size();
            WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(end), MPFROMLONG(end));
        } else {
            Keys(c.shrink, "100", "120");
        }
        ASSERT_EQ(Text(mle), c.left);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        clickEdge();
        EXPECT_EQ(cursor(), 0) << "the view is back at the first line and column";
    }
}

// Pointer actions on the MLE 120 holding three lines: each case reads the anchor and the cursor
// (MLM_QUERYSEL), then types X. A position is (line, boundary within the line); kPast as the
// boundary is a point right of the line's end, line kBelow a point below the last line inside
// the MLE, kOutBelow one below the MLE.
TEST_F(EditMouseTest, MlePointer)
{
    Begin(kEditTemplate, "100", "110", {"--dblclk", "150"});
    HWND client = WinWindowFromID(frame_, FID_CLIENT);
    HWND mle = WinWindowFromID(client, 120);
    ASSERT_TRUE(mle);
    const std::string text = "one two\nthree\nfour";
    const std::vector<std::string> lines = {"one two", "three", "four"};
    const int kPast = 100, kBelow = 5, kOutBelow = 6;
    auto pos = [](int line, int col) { return line * 1000 + col; };
    struct Case {
        const char *what;
        std::vector<Step> steps;
        int anchor, cursor;
        const char *typed;
    };
    const Case cases[] = {
        {"a click on the second line",
         {{Act::Click, pos(1, 2), 0}},
         10,
         10,
         "one two\nthXree\nfour"},
        {"right of a line's end: its end",
         {{Act::Click, pos(0, kPast), 0}},
         7,
         7,
         "one twoX\nthree\nfour"},
        {"below the last line: the end of the text",
         {{Act::Click, pos(kBelow, 1), 0}},
         18,
         18,
         "one two\nthree\nfourX"},
        {"a drag down over lines", {{Act::Drag, pos(0, 4), pos(2, 2)}}, 4, 16, "one Xur"},
        {"a drag up over lines", {{Act::Drag, pos(2, 2), pos(0, 4)}}, 16, 4, "one Xur"},
        {"Shift+click extends upwards",
         {{Act::Click, pos(1, 1), 0}, {Act::ShiftClick, pos(0, 1), 0}},
         9,
         1,
         "oXhree\nfour"},
        {"a drag out below the MLE selects to the end",
         {{Act::Drag, pos(1, 3), pos(kOutBelow, 0)}},
         11,
         18,
         "one two\nthrX"},
    };
    SWP swp = PosOf(mle);
    LONG lineH = LineHeight(mle);
    ASSERT_GT(lineH, 0);
    ASSERT_LT(kMleTextTop + 5 * lineH, swp.cy) << "the MLE is high enough for kBelow";
    auto at = [&](int p) {
        int line = p / 1000, col = p % 1000;
        LONG y = line == kOutBelow ? -30 : swp.cy - kMleTextTop - line * lineH - lineH / 2;
        const std::string &l = lines[std::min<size_t>(line, lines.size() - 1)];
        LONG x = col == kPast ? swp.cx - 20 : kMleTextX + Width(mle, l, col) + 1;
        return MoveTo(mle, x, y);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WinSetWindowText(mle, text.c_str()));
        WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
        std::vector<std::string> k;
        for (const Step &s : c.steps)
            AddStep(k, s, at);
        // The press gives the MLE the focus: the key that marks the end goes there.
        Keys(k, "100", "120");
        EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYSEL, MPFROMLONG(MLFQS_ANCHORSEL), MPVOID)),
                  c.anchor);
        EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYSEL, MPFROMLONG(MLFQS_CURSORSEL), MPVOID)),
                  c.cursor);
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE) << "the release let the pointer go";
        Keys({"type", "X"}, "100", "120");
        EXPECT_EQ(Text(mle), c.typed);
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // no double click across cases
    }
}

// A drop-down list (CBS_DROPDOWNLIST, focused): a typed letter selects the next item that
// starts with it, either case, round from the end; the text follows and the owner hears
// CBN_LBSELECT as after a click on the list. A letter no item starts with changes nothing.
TEST_F(EditMouseTest, DropDownListLetters)
{
    Begin(R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Lists", 100, 40, 200, 500, 300
        LOGINPUT
    BEGIN
        CONTROL "", 130, 10, 100, 150, 150, WC_COMBOBOX, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE
            ITEM "Red" ITEM "Green" ITEM "Blue" ITEM "black" ITEM "Brown"
            FOCUS
    END
END
)",
          "100", "130");
    HWND combo = WinWindowFromID(WinWindowFromID(frame_, FID_CLIENT), 130);
    ASSERT_TRUE(combo);
    auto selects = [&] {
        size_t n = 0;
        for (const Event &e : ReadLog(log_))
            if (e.name == "CONTROL" && e.Get("id") == "130" &&
                e.Get("code") == std::to_string(CBN_LBSELECT))
                n++;
        return n;
    };
    struct Case {
        const char *typed;
        const char *text;
        SHORT item;
        size_t selects; // CBN_LBSELECT so far
    };
    const Case cases[] = {
        {"b", "Blue", 2, 1},  {"b", "black", 3, 2}, {"B", "Brown", 4, 3}, {"b", "Blue", 2, 4},
        {"g", "Green", 1, 5}, {"z", "Green", 1, 5}, {"R", "Red", 0, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Keys({"type", c.typed}, "100", "130");
        EXPECT_EQ(Text(combo), c.text);
        EXPECT_EQ(
            SHORT1FROMMR(WinSendMsg(combo, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)),
            c.item);
        EXPECT_EQ(selects(), c.selects);
    }
    EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(combo, CBID_LIST)))
        << "letters choose without showing the list";
}

// A press in the field of a drop-down list (CBS_DROPDOWNLIST 131) shows the list, the next
// hides it, as the drop-down button does; the field takes the focus but gets no text cursor
// or selection. In an editable drop-down (CBS_DROPDOWN 132) the press is the field's own: the
// cursor goes there and the list stays hidden.
TEST_F(EditMouseTest, DropDownListFieldClick)
{
    Begin(R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Lists", 100, 40, 200, 500, 300
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 100, 20
            FOCUS
        CONTROL "", 131, 10, 100, 150, 150, WC_COMBOBOX, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE
            ITEM "Red" ITEM "Green" ITEM "Blue"
        CONTROL "", 132, 200, 100, 150, 150, WC_COMBOBOX, CBS_DROPDOWN | WS_TABSTOP | WS_VISIBLE
            ITEM "Red" ITEM "Green" ITEM "Blue"
    END
END
)",
          "100", "110", {"--dblclk", "150"});
    HWND client = WinWindowFromID(frame_, FID_CLIENT);
    struct Case {
        USHORT id;
        int clicks;
        bool shown; // the list after the clicks
    };
    const Case cases[] = {{131, 1, true}, {131, 2, false}, {132, 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " clicked " + std::to_string(c.clicks));
        HWND combo = WinWindowFromID(client, c.id);
        HWND field = WinWindowFromID(combo, CBID_EDIT);
        ASSERT_TRUE(field);
        WinSetWindowText(combo, "Green");
        WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(0, 0), MPVOID);
        SWP swp = PosOf(field);
        std::vector<std::string> k;
        for (int i = 0; i < c.clicks; ++i) {
            std::vector<std::string> to = MoveTo(field, swp.cx / 2, swp.cy / 2);
            k.insert(k.end(), to.begin(), to.end());
            k.insert(k.end(), {"click", "sleep", "200"}); // no double click
        }
        Keys(k, "100", std::to_string(c.id).c_str());
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
        EXPECT_EQ(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, MPVOID, MPVOID)) != 0, c.shown);
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
        MRESULT sel = WinSendMsg(field, EM_QUERYSEL, MPVOID, MPVOID);
        EXPECT_EQ(SHORT1FROMMR(sel) != 0, c.id == 132) << "only the editable field's cursor moved";
        WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(FALSE), MPVOID);
    }
}

// A click on an item of a shown drop-down list (the list shown by a click on the drop-down
// button) chooses it: the list hides, the text is the item's, the owner hears CBN_LBSELECT once
// and the focus stays on the field. A press released off the list selects its item and leaves
// the list shown, as does a key that moves the selection. A simple combo box (133) shows its
// list always: the click selects and the list stays.
TEST_F(EditMouseTest, DropDownListItemClick)
{
    Begin(R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Lists", 100, 40, 200, 560, 300
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 100, 20
            FOCUS
        CONTROL "", 131, 10, 100, 150, 150, WC_COMBOBOX, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE
            ITEM "Red" ITEM "Green" ITEM "Blue"
        CONTROL "", 132, 200, 100, 150, 150, WC_COMBOBOX, CBS_DROPDOWN | WS_TABSTOP | WS_VISIBLE
            ITEM "Red" ITEM "Green" ITEM "Blue"
        CONTROL "", 133, 390, 100, 150, 150, WC_COMBOBOX, CBS_SIMPLE | WS_TABSTOP | WS_VISIBLE
            ITEM "Red" ITEM "Green" ITEM "Blue"
    END
END
)",
          "100", "110", {"--dblclk", "150"});
    HWND client = WinWindowFromID(frame_, FID_CLIENT);
    auto selects = [&](USHORT id) {
        size_t n = 0;
        for (const Event &e : ReadLog(log_))
            if (e.name == "CONTROL" && e.Get("id") == std::to_string(id) &&
                e.Get("code") == std::to_string(CBN_LBSELECT))
                n++;
        return n;
    };
    struct Case {
        const char *what;
        USHORT id;
        SHORT item;       // clicked in the list; -1: the key Down instead
        bool off;         // pressed on the item, released off the list
        const char *text; // the combo box's text after
        bool shown;       // the list after
    };
    const Case cases[] = {
        {"drop-down list: a click on Blue", 131, 2, false, "Blue", false},
        {"drop-down: a click on Red", 132, 0, false, "Red", false},
        {"drop-down: pressed on Red, released off the list", 132, 0, true, "Red", true},
        {"drop-down: Down in the shown list", 132, -1, false, "Blue", true},
        {"simple: a click on Green", 133, 1, false, "Green", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HWND combo = WinWindowFromID(client, c.id);
        HWND field = WinWindowFromID(combo, CBID_EDIT), list = WinWindowFromID(combo, CBID_LIST);
        ASSERT_TRUE(field && list);
        WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        size_t before = selects(c.id);
        std::vector<std::string> k;
        auto add = [&](std::vector<std::string> v) { k.insert(k.end(), v.begin(), v.end()); };
        if (c.id != 133) {
            SWP swp = PosOf(combo);
            add(MoveTo(combo, swp.cx - 4, swp.cy - 6));
            add({"click", "sleep", "300"}); // the list shows; no double click
        }
        if (c.item >= 0) {
            SWP swp = PosOf(list);
            LONG h = LineHeight(list);
            add(MoveTo(list, swp.cx / 2, swp.cy - 2 - c.item * h - h / 2));
            if (c.off) {
                add({"press", "sleep", "50"});
                add(MoveTo(list, swp.cx + 30, swp.cy / 2));
                add({"release"});
            } else {
                add({"click"});
            }
        } else {
            add({"key", "Down"});
        }
        Keys(k, "100", std::to_string(c.id).c_str());
        EXPECT_EQ(Text(combo), c.text);
        EXPECT_EQ(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, MPVOID, MPVOID)) != 0, c.shown);
        EXPECT_EQ(WinIsWindowVisible(list) != FALSE, c.shown);
        EXPECT_EQ(selects(c.id), before + 1) << "CBN_LBSELECT once";
        if (c.id != 133) {
            EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
        }
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
        WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(FALSE), MPVOID);
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // no double click across cases
    }
}

// A list box whose cursor was never placed, nothing selected: the first Up, Down, Page Up or
// Page Down selects item 0, and a letter the first item starting with it, item 0 too; End goes
// where it says. Each case has a fresh list box of the dialog, reached by Tab (the focus alone
// places no cursor). Once placed, the cursor moves on from where it is, also after the
// selection was taken away.
TEST_F(EditMouseTest, ListBoxFirstStep)
{
    std::string tpl = "DLGTEMPLATE 200\nBEGIN\n    DIALOG \"Lists\", 200, 20, 20, 680, 200\n"
                      "        LOGINPUT\n    BEGIN\n";
    for (int i = 0; i < 8; ++i) {
        tpl += "        LISTBOX " + std::to_string(141 + i) + ", " + std::to_string(10 + 80 * i) +
               ", 10, 70, 120\n";
        tpl += "            ITEM \"Apple\" ITEM \"Apricot\" ITEM \"Cherry\" ITEM \"Date\" "
               "ITEM \"Elder\"\n";
        if (i == 0)
            tpl += "            FOCUS\n";
    }
    tpl += "    END\nEND\nON START OPEN 200 MODELESS\n";
    Begin(tpl, "200", "141");
    struct Case {
        const char *what;
        SHORT preselect; // LM_SELECTITEM before the keys, then every item deselected; -1: none
        std::vector<std::string> keys;
        SHORT selected;
    };
    const Case cases[] = {
        {"Down", -1, {"key", "Down"}, 0},
        {"Up", -1, {"key", "Up"}, 0},
        {"Page Down", -1, {"key", "Next"}, 0},
        {"Page Up", -1, {"key", "Prior"}, 0},
        {"End", -1, {"key", "End"}, 4},
        {"Down twice", -1, {"key", "Down", "key", "Down"}, 1},
        {"a placed cursor moves on", 2, {"key", "Down"}, 3},
        {"a letter", -1, {"type", "a"}, 0},
    };
    int id = 141;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HWND list = WinWindowFromID(dialog_, id);
        ASSERT_TRUE(list);
        if (c.preselect >= 0) {
            WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(c.preselect), MPFROMSHORT(TRUE));
            WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
        }
        Keys(c.keys, "200", std::to_string(id).c_str());
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)),
                  c.selected);
        if (++id < 141 + (int)std::size(cases))
            Keys({"key", "Tab"}, "200", std::to_string(id).c_str());
    }
}

} // namespace
