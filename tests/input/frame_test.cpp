/*
 * frame_test.cpp: frames answering the mouse and the keyboard, through pminput on private
 * desktops into pmapp: dragging the title bar, each sizing border and the corners (the new
 * place computed from the frame's own chrome as the desktop reports it), Esc during a drag, a
 * drag the program reads late, a frame without a sizing border, Alt+F7 and Alt+F8 with the
 * arrows, Enter and Esc, a second track asked for during one, a keyboard move left for another
 * window, Alt+Esc between two frames and to a program in a modal dialog, Ctrl+Esc with and
 * without the shell's window list, and keys queued behind a frame that their own command closes
 * or another program destroys. The witnesses are the windows' places and the active window as the desktop holds them,
 * and pmapp's event log. A test that makes a message queue here binds this process to its
 * desktop: ctest runs each test in a process of its own.
 */
#include "keyfixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using keytest::Event;
using keytest::ReadLog;

// One arrow key of Alt+F7 / Alt+F8 moves this far (docs/controls.md, "Frames").
constexpr LONG kKeyStep = 8;

// Frame 100 with the default frame flags (title bar, system menu, min/max, sizing border).
const char *kOneFrame = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Mover", 100, 200, 200, 400, 300
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
    END
END
)";

// Two frames in the window list; the second, opened last, is active. Ctrl+D in the second
// closes it (its accelerator command).
const char *kTwoFrames = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "First", 100, 40, 300, 400, 250
        LOGINPUT TASKLIST
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
    END
END
WINDOWTEMPLATE 150
BEGIN
    FRAME "Second", 150, 300, 100, 400, 250, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_ACCELTABLE
        LOGINPUT TASKLIST
        ON COMMAND 51 CLOSE
    BEGIN
        ENTRYFIELD "", 160, 10, 10, 200, 20
            FOCUS
    END
END
ACCELTABLE 150
BEGIN
    "^D", 51
END
)";

struct Rect {
    LONG x, y, cx, cy;
    bool operator==(const Rect &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Rect &r)
{
    return os << "(" << r.x << "," << r.y << " " << r.cx << "x" << r.cy << ")";
}

SWP Pos(HWND h)
{
    SWP swp{};
    WinQueryWindowPos(h, &swp);
    return swp;
}

Rect RectOf(HWND h)
{
    SWP s = Pos(h);
    return {s.x, s.y, s.cx, s.cy};
}

std::string S(LONG v)
{
    return std::to_string(v);
}

class FrameTest : public keytest::InputFixture {
  protected:
    // The window of template `win` as pmapp's SHOW line names it.
    HWND Window(const char *win)
    {
        for (const Event &e : ReadLog(log_))
            if (e.name == "SHOW" && e.Get("win") == win)
                return std::stoul(e.Get("hwnd"), nullptr, 0);
        return 0;
    }
    // Waits until the frame's place is want (or 3 s); answers the place it has.
    Rect WaitRect(HWND h, const Rect &want)
    {
        for (int i = 0; i < 300 && RectOf(h) != want; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // and nothing after it
        return RectOf(h);
    }
    HWND WaitActive(HWND want)
    {
        for (int i = 0; i < 300 && WinQueryActiveWindow(HWND_DESKTOP) != want; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return WinQueryActiveWindow(HWND_DESKTOP);
    }
};

// Drags with button 1 from a point of the frame's chrome: the title bar moves the frame, a
// border moves its edge, a corner two edges; the size never goes below what the chrome needs.
// Every place is worked out from the chrome's layout as the desktop reports it.
TEST_F(FrameTest, DragsMoveAndSize)
{
    Start(kOneFrame, "100", "110", {"--dblclk", "150"});
    HWND frame = Window("100");
    ASSERT_TRUE(frame);
    SWP sys = Pos(WinWindowFromID(frame, FID_SYSMENU));
    SWP tb = Pos(WinWindowFromID(frame, FID_TITLEBAR));
    SWP mm = Pos(WinWindowFromID(frame, FID_MINMAX));
    const LONG b = sys.x;  // the border: the system menu starts right after it
    const LONG th = tb.cy; // the title row, also the corner zone of the border
    ASSERT_GT(b, 1);
    const LONG minCx = 2 * b + sys.cx + mm.cx + th, minCy = 2 * b + th;

    enum Where { Title, Left, Right, Top, Bottom, BottomRight, TopLeft };
    struct Case {
        const char *what;
        Where where;
        LONG dx, dy;
        bool escape;                  // Esc before the release: the frame goes back
        const char *midway = nullptr; // a key pressed halfway, the drag going on after it
    };
    const Case cases[] = {
        {"title bar", Title, 60, -40, false},
        {"left border", Left, -30, 0, false},
        {"right border", Right, 40, 10, false},
        {"top border", Top, 15, 25, false},
        {"bottom border", Bottom, 0, -35, false},
        {"bottom right corner", BottomRight, 30, -20, false},
        {"top left corner, on the top edge near the left", TopLeft, -20, 15, false},
        {"left border past the minimum width", Left, 2000, 0, false},
        {"bottom border past the minimum height", Bottom, 0, 2000, false},
        {"title bar, Esc before the release", Title, 80, 50, true},
        {"corner, Esc before the release", BottomRight, 50, -50, true},
        {"title bar, Alt+F7 halfway: no second track", Title, 40, 30, false, "alt+F7"},
        {"right border, Alt+F8 halfway: no second track", Right, 30, 0, false, "alt+F8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rect r = RectOf(frame);
        // The press point in frame coordinates, and the edges it takes.
        LONG px = 0, py = 0;
        ULONG edges = 0;
        switch (c.where) {
        case Title:
            tb = Pos(WinWindowFromID(frame, FID_TITLEBAR));
            px = tb.x + tb.cx / 2, py = tb.y + tb.cy / 2, edges = TF_MOVE;
            break;
        case Left:
            px = b / 2, py = r.cy / 2, edges = TF_LEFT;
            break;
        case Right:
            px = r.cx - 1 - b / 2, py = r.cy / 2, edges = TF_RIGHT;
            break;
        case Top:
            px = r.cx / 2, py = r.cy - 1 - b / 2, edges = TF_TOP;
            break;
        case Bottom:
            px = r.cx / 2, py = b / 2, edges = TF_BOTTOM;
            break;
        case BottomRight:
            px = r.cx - 1 - b / 2, py = b / 2, edges = TF_RIGHT | TF_BOTTOM;
            break;
        case TopLeft:
            px = th / 2, py = r.cy - 1 - b / 2, edges = TF_LEFT | TF_TOP;
            break;
        }
        Rect want = r;
        if (!c.escape) {
            LONG left = r.x, right = r.x + r.cx, bottom = r.y, top = r.y + r.cy;
            if ((edges & TF_MOVE) == TF_MOVE) {
                left += c.dx, right += c.dx, bottom += c.dy, top += c.dy;
            } else {
                if (edges & TF_LEFT)
                    left = std::min(left + c.dx, right - minCx);
                if (edges & TF_RIGHT)
                    right = std::max(right + c.dx, left + minCx);
                if (edges & TF_BOTTOM)
                    bottom = std::min(bottom + c.dy, top - minCy);
                if (edges & TF_TOP)
                    top = std::max(top + c.dy, bottom + minCy);
            }
            want = {left, bottom, right - left, top - bottom};
        }
        LONG x = r.x + px, y = r.y + py;
        std::vector<std::string> in = {"sleep",         "300",   "move", S(x),   S(y),
                                       "press",         "sleep", "150",  "move", S(x + c.dx / 2),
                                       S(y + c.dy / 2), "sleep", "50"};
        if (c.midway)
            in.insert(in.end(), {"key", c.midway, "sleep", "100"});
        in.insert(in.end(), {"move", S(x + c.dx), S(y + c.dy), "sleep", "100"});
        if (c.escape) {
            in.insert(in.end(), {"key", "Escape", "sleep", "100"});
        }
        in.push_back("release");
        ASSERT_EQ(Input(in), 0);
        if (c.escape) {
            // The frame moved while the pointer did, and went back on Esc.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        EXPECT_EQ(WaitRect(frame, want), want);
        // The chrome follows the new size: the title row at the top, the min/max at the right.
        SWP t = Pos(WinWindowFromID(frame, FID_TITLEBAR));
        SWP m = Pos(WinWindowFromID(frame, FID_MINMAX));
        EXPECT_EQ(t.y + t.cy, want.cy - b);
        EXPECT_EQ(m.x + m.cx, want.cx - b);
        EXPECT_GT(t.cx, 0);
    }
    // The keys after the drags reach the entry field: nothing is left tracking.
    Keys({"type", "ok"}, "100", "110");
    EXPECT_EQ(LastText("110"), "ok");
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
}

// A frame without a sizing border is not sized, neither by Alt+F8 nor by a drag on its border;
// its title bar still moves it.
TEST_F(FrameTest, NoSizingBorderNoSize)
{
    Start(R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Fixed", 100, 200, 200, 400, 300, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
    END
END
)",
          "100", "110", {"--dblclk", "150"});
    HWND frame = Window("100");
    ASSERT_TRUE(frame);
    const Rect r = RectOf(frame);
    const SWP tb = Pos(WinWindowFromID(frame, FID_TITLEBAR));
    const LONG b = tb.x - Pos(WinWindowFromID(frame, FID_SYSMENU)).cx; // the dialog border
    ASSERT_GT(b, 0);
    auto drag = [&](LONG x, LONG y) {
        return std::vector<std::string>{"sleep",   "300",   "move", S(x),     S(y),
                                        "press",   "sleep", "100",  "move",   S(x + 40),
                                        S(y + 30), "sleep", "100",  "release"};
    };
    struct Case {
        const char *what;
        std::vector<std::string> in;
        LONG dx, dy;
    };
    const Case cases[] = {
        {"Alt+F8 and arrows",
         {"key", "alt+F8", "key", "Right", "key", "Right", "key", "Return"},
         0,
         0},
        {"a drag on the right border", drag(r.x + r.cx - 1 - b / 2, r.y + r.cy / 2), 0, 0},
        {"a drag on the title bar", drag(r.x + tb.x + tb.cx / 2, r.y + tb.y + tb.cy / 2), 40, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Keys(c.in, "100", "110");
        Rect want{r.x + c.dx, r.y + c.dy, r.cx, r.cy};
        EXPECT_EQ(WaitRect(frame, want), want);
    }
    Keys({"type", "ok"}, "100", "110"); // nothing is left tracking
    EXPECT_EQ(LastText("110"), "ok");
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
}

// Frame 100 whose Ctrl+W keeps the program busy (its queue unread) for 700 ms.
const char *kBusyFrame = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Busy", 100, 200, 200, 400, 300, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_ACCELTABLE
        LOGINPUT
        ON COMMAND 52 WAITPOINTER 700
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
    END
END
ACCELTABLE 100
BEGIN
    "^W", 52
END
)";

// A drag made while the program is busy: press, moves and release wait in its queue, the
// pointer long gone from the press when the frame reads it. The frame moves by how far the
// pointer went from where it was pressed.
TEST_F(FrameTest, DragQueuedWhileTheProgramIsBusy)
{
    Start(kBusyFrame, "100", "110");
    HWND frame = Window("100");
    ASSERT_TRUE(frame);
    Rect r = RectOf(frame);
    SWP tb = Pos(WinWindowFromID(frame, FID_TITLEBAR));
    LONG x = r.x + tb.x + tb.cx / 2, y = r.y + tb.y + tb.cy / 2;
    ASSERT_EQ(Input({"key", "ctrl+w", "sleep", "150", "move", S(x), S(y), "press", "move",
                     S(x + 30), S(y - 20), "move", S(x + 60), S(y - 40), "release"}),
              0);
    ASSERT_TRUE(WaitFor([](const Event &e) { return e.name == "ARROWPOINTER"; }));
    Rect want{r.x + 60, r.y - 40, r.cx, r.cy};
    EXPECT_EQ(WaitRect(frame, want), want);
    Keys({"type", "ok"}, "100", "110"); // nothing is left tracking
    EXPECT_EQ(LastText("110"), "ok");
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
}

// Alt+F7 moves and Alt+F8 sizes by the arrows, each by one keyboard step; Enter ends, Esc puts
// the frame back. For a size, the first arrow of an axis picks the edge it points to.
TEST_F(FrameTest, MoveAndSizeByKeyboard)
{
    Start(kOneFrame, "100", "110");
    HWND frame = Window("100");
    ASSERT_TRUE(frame);
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        Rect change; // x, y, cx, cy added to the place before
    };
    auto keys = [](const char *first, std::vector<const char *> rest) {
        std::vector<std::string> out = {"key", first};
        for (const char *k : rest)
            out.insert(out.end(), {"key", k});
        return out;
    };
    const Case cases[] = {
        {"move right twice and up",
         keys("alt+F7", {"Right", "Right", "Up", "Return"}),
         {2 * kKeyStep, kKeyStep, 0, 0}},
        {"move, then Esc", keys("alt+F7", {"Left", "Down", "Down", "Escape"}), {0, 0, 0, 0}},
        {"size: Right picks the right edge, then the bottom one",
         keys("alt+F8", {"Right", "Right", "Right", "Down", "Down", "Return"}),
         {0, -kKeyStep, 2 * kKeyStep, kKeyStep}},
        {"size the left edge outwards",
         keys("alt+F8", {"Left", "Left", "Left", "Return"}),
         {-2 * kKeyStep, 0, 2 * kKeyStep, 0}},
        {"size the top edge inwards",
         keys("alt+F8", {"Up", "Down", "Return"}),
         {0, 0, 0, -kKeyStep}},
        {"size, then Esc", keys("alt+F8", {"Right", "Right", "Up", "Up", "Escape"}), {0, 0, 0, 0}},
        // A track asked for while one runs starts none: one Enter ends the move, and the keys
        // after it are typed.
        {"Alt+F7 again during a move",
         keys("alt+F7", {"Right", "alt+F7", "Right", "Return"}),
         {2 * kKeyStep, 0, 0, 0}},
        {"Alt+F8 during a move",
         keys("alt+F7", {"Right", "alt+F8", "Up", "Return"}),
         {kKeyStep, kKeyStep, 0, 0}},
        {"the system menu's Move",
         keys("alt+space", {"m", "Left", "Down", "Return"}),
         {-kKeyStep, -kKeyStep, 0, 0}},
    };
    // Sizing stops at the minimum; the arrows it stopped are not owed: the next one grows.
    SWP sys = Pos(WinWindowFromID(frame, FID_SYSMENU));
    SWP tb = Pos(WinWindowFromID(frame, FID_TITLEBAR));
    SWP mm = Pos(WinWindowFromID(frame, FID_MINMAX));
    const LONG minCx = 2 * sys.x + sys.cx + mm.cx + tb.cy;
    {
        SCOPED_TRACE("size to the minimum and one step back");
        Rect r = RectOf(frame);
        std::vector<std::string> in = {"key", "alt+F8", "key", "Right"};
        for (LONG i = 0; i <= r.cx / kKeyStep; ++i)
            in.insert(in.end(), {"key", "Left"});
        in.insert(in.end(), {"key", "Right", "key", "Return"});
        Keys(in, "100", "110");
        Rect want{r.x, r.y, minCx + kKeyStep, r.cy};
        EXPECT_EQ(WaitRect(frame, want), want);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rect r = RectOf(frame);
        Rect want{r.x + c.change.x, r.y + c.change.y, r.cx + c.change.cx, r.cy + c.change.cy};
        // The F12 marker after the keys reaches the entry field only once the track is over.
        Keys(c.keys, "100", "110");
        EXPECT_EQ(WaitRect(frame, want), want);
    }
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
}

// Alt+Esc: the next frame in the stacking order becomes active and the one that was active goes
// below it; a second Alt+Esc comes back.
TEST_F(FrameTest, AltEscSwitchesFrames)
{
    Start(kTwoFrames, "150", "160");
    HWND first = Window("100"), second = Window("150");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), second);
    auto below = [](HWND upper, HWND lower) {
        for (HWND h = WinQueryWindow(upper, QW_NEXT); h; h = WinQueryWindow(h, QW_NEXT))
            if (h == lower)
                return true;
        return false;
    };
    ASSERT_EQ(Input({"key", "alt+Escape"}), 0);
    EXPECT_EQ(WaitActive(first), first);
    EXPECT_TRUE(below(first, second));
    Keys({"type", "a"}, "100", "110"); // the keys go to the frame now active
    EXPECT_EQ(LastText("110"), "a");
    ASSERT_EQ(Input({"key", "alt+Escape"}), 0);
    EXPECT_EQ(WaitActive(second), second);
    EXPECT_TRUE(below(second, first));
    Keys({"type", "b"}, "150", "160");
    EXPECT_EQ(LastText("160"), "b");
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
}

// Frame 100 opens modal dialog 200 on Ctrl+O (it disables frame 100); frame 150 opens last.
const char *kModalDialog = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "First", 100, 40, 300, 400, 250, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_ACCELTABLE
        LOGINPUT TASKLIST
        ON COMMAND 53 OPEN 200
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
    END
END
WINDOWTEMPLATE 150
BEGIN
    FRAME "Second", 150, 300, 100, 400, 250
        LOGINPUT TASKLIST
    BEGIN
        ENTRYFIELD "", 160, 10, 10, 200, 20
            FOCUS
    END
END
DLGTEMPLATE 200
BEGIN
    DIALOG "Modal", 200, 100, 400, 200, 100
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 210, 10, 10, 150, 20
            FOCUS
    END
END
ACCELTABLE 100
BEGIN
    "^O", 53
END
)";

// A program in a modal dialog: on kModalDialog, frame 100 opens its dialog (Alt+Esc to it,
// Ctrl+O), then Alt+Esc goes on to frame 150, which is active at the end.
class ModalFrameTest : public FrameTest {
  protected:
    void Open(bool shell)
    {
        Start(kModalDialog, "150", "160", {}, shell);
        first = Window("100"), second = Window("150");
        ASSERT_TRUE(first && second);
        ASSERT_EQ(Input({"key", "alt+Escape"}), 0);
        ASSERT_EQ(WaitActive(first), first);
        ASSERT_EQ(Input({"key", "ctrl+o"}), 0);
        ASSERT_TRUE(
            WaitFor([](const Event &e) { return e.name == "FOCUS" && e.Get("id") == "210"; }));
        dialog = Window("200");
        ASSERT_TRUE(dialog);
        ASSERT_EQ(WaitActive(dialog), dialog);
        ASSERT_EQ(Input({"key", "alt+Escape"}), 0);
        ASSERT_EQ(WaitActive(second), second);
    }
    // The switch reached the program at its dialog, which takes the keys.
    void ExpectDialogReached()
    {
        EXPECT_EQ(WaitActive(dialog), dialog);
        Keys({"type", "d"}, "200", "210");
        EXPECT_EQ(LastText("210"), "d");
        EXPECT_EQ(LastText("110"), "");
        if (HasFailure())
            std::cerr << std::ifstream(log_).rdbuf();
    }
    HWND first = 0, second = 0, dialog = 0;
};

// Alt+Esc with a modal dialog up: the program whose main frame the dialog disabled is still
// reached, at its dialog.
TEST_F(ModalFrameTest, AltEscReachesTheDialog)
{
    Open(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Input({"key", "alt+Escape"}), 0);
    ExpectDialogReached();
}

// The window list's entry of a main frame that a modal dialog disabled brings up the dialog.
TEST_F(ModalFrameTest, WindowListEntryReachesTheDialog)
{
    Open(true);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<char> buf(sizeof(SWBLOCK) + 8 * sizeof(SWENTRY));
    auto *blk = reinterpret_cast<SWBLOCK *>(buf.data());
    ULONG n = WinQuerySwitchList(0, blk, static_cast<ULONG>(buf.size()));
    ULONG at = 0;
    while (at < n && blk->aswentry[at].swctl.hwnd != first)
        ++at;
    ASSERT_LT(at, n);
    std::vector<std::string> keys = {"key", "ctrl+Escape", "sleep", "300"};
    for (ULONG i = 0; i < at; ++i)
        keys.insert(keys.end(), {"key", "Down"});
    keys.insert(keys.end(), {"key", "Return", "sleep", "200"});
    ASSERT_EQ(Input(keys), 0);
    ExpectDialogReached();
}

// A keyboard move left for another window: a click on it, or Alt+Esc to it, ends the move where
// it is, and the keys typed next reach that window. A press on the frame's own title bar ends the
// move too and drags the frame from there.
TEST_F(FrameTest, KeyboardMoveEndsWhenTheUserTurnsElsewhere)
{
    Start(kTwoFrames, "150", "160");
    HWND first = Window("100"), second = Window("150");
    ASSERT_TRUE(first && second);
    HWND field = WinWindowFromID(WinWindowFromID(first, FID_CLIENT), 110);
    ASSERT_TRUE(field);
    SWP f = Pos(field);
    POINTL mid{f.cx / 2, f.cy / 2};
    WinMapWindowPoints(field, HWND_DESKTOP, &mid, 1);
    const SWP tb = Pos(WinWindowFromID(second, FID_TITLEBAR));
    enum Away { ClickOther, AltEsc, DragOwnTitle };
    struct Case {
        const char *what;
        Away away; // after Alt+F7 and Right in the second frame
        const char *win, *id, *typed;
        LONG dx, dy; // the frame's move beyond the one step
    };
    const Case cases[] = {
        {"a click on the other frame's field", ClickOther, "100", "110", "x", 0, 0},
        {"Alt+Esc to the other frame", AltEsc, "100", "110", "y", 0, 0},
        {"a drag of its own title bar", DragOwnTitle, "150", "160", "z", 30, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WinSetActiveWindow(HWND_DESKTOP, second); // not through pmapp: a start point
        ASSERT_EQ(WaitActive(second), second);
        Rect r = RectOf(second);
        std::string before = LastText(c.id);
        std::vector<std::string> in = {"key", "alt+F7", "key", "Right", "sleep", "100"};
        LONG tx = r.x + kKeyStep + tb.x + tb.cx / 2, ty = r.y + tb.y + tb.cy / 2;
        switch (c.away) {
        case ClickOther:
            in.insert(in.end(), {"move", S(mid.x), S(mid.y), "click"});
            break;
        case AltEsc:
            in.insert(in.end(), {"key", "alt+Escape"});
            break;
        case DragOwnTitle:
            in.insert(in.end(), {"move", S(tx), S(ty), "press", "sleep", "100", "move",
                                 S(tx + c.dx), S(ty + c.dy), "sleep", "100", "release"});
            break;
        }
        in.insert(in.end(), {"sleep", "100", "type", c.typed});
        Keys(in, c.win, c.id);
        EXPECT_EQ(LastText(c.id), before + c.typed);
        Rect want{r.x + kKeyStep + c.dx, r.y + c.dy, r.cx, r.cy};
        EXPECT_EQ(WaitRect(second, want), want);
    }
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
}

// A move given to a frame that is not active (the server's menu command chooses the system
// menu's Move so) waits for it: the arrows after the frame is made active move it.
TEST_F(FrameTest, KeyboardMoveOfAnInactiveFrame)
{
    Start(kTwoFrames, "150", "160");
    HWND first = Window("100"), second = Window("150");
    ASSERT_TRUE(first && second);
    const Rect r = RectOf(first);
    {
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        EXPECT_TRUE(WinPostMsg(first, WM_SYSCOMMAND, MPFROMSHORT(SC_MOVE),
                               MPFROM2SHORT(CMDSRC_MENU, FALSE)));
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    ASSERT_TRUE(WaitFor([](const Event &e) {
        return e.name == "SYSCOMMAND" && e.Get("win") == "100" &&
               e.Get("id") == std::to_string(SC_MOVE);
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WinSetActiveWindow(HWND_DESKTOP, first); // as the server's KEYBOARD does before it types
    ASSERT_EQ(WaitActive(first), first);
    Keys({"key", "Right", "key", "Up", "key", "Return", "type", "k"}, "100", "110");
    Rect want{r.x + kKeyStep, r.y + kKeyStep, r.cx, r.cy};
    EXPECT_EQ(WaitRect(first, want), want);
    EXPECT_EQ(LastText("110"), "k");
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
}

// Ctrl+Esc without a shell: there is no window list; nothing changes and the keys after it are
// typed as before.
TEST_F(FrameTest, CtrlEscWithoutAShell)
{
    Start(kOneFrame, "100", "110");
    HWND frame = Window("100");
    Keys({"key", "ctrl+Escape", "type", "still"}, "100", "110");
    EXPECT_TRUE(WaitFor([](const Event &e) {
        return e.name == "SYSCOMMAND" && e.Get("id") == std::to_string(SC_TASKMANAGER);
    }));
    EXPECT_EQ(LastText("110"), "still");
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
}

// Ctrl+Esc with the shell: its window list comes up active with the focus, one item per entry;
// Esc hides it; Enter on an entry activates that frame.
TEST_F(FrameTest, CtrlEscShowsTheWindowList)
{
    Start(kTwoFrames, "150", "160", {}, true);
    HWND first = Window("100"), second = Window("150");
    ASSERT_TRUE(first && second);
    std::vector<HWND> entries;
    for (int i = 0; i < 300 && entries.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        SWBLOCK *blk = nullptr;
        std::vector<char> buf(sizeof(SWBLOCK) + 8 * sizeof(SWENTRY));
        blk = reinterpret_cast<SWBLOCK *>(buf.data());
        ULONG n = WinQuerySwitchList(0, blk, static_cast<ULONG>(buf.size()));
        entries.clear();
        for (ULONG k = 0; k < n; ++k)
            entries.push_back(blk->aswentry[k].swctl.hwnd);
    }
    ASSERT_EQ(entries.size(), 2u);
    auto showList = [&] {
        EXPECT_EQ(Input({"key", "ctrl+Escape"}), 0);
        for (int i = 0; i < 300; ++i) {
            HWND a = WinQueryActiveWindow(HWND_DESKTOP);
            char title[64] = {};
            WinQueryWindowText(a, sizeof title, title);
            if (std::string(title) == "Window List")
                return a;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return HWND(0);
    };
    HWND list = showList();
    ASSERT_TRUE(list);
    HWND box = WinWindowFromID(list, FID_CLIENT);
    for (int i = 0; i < 300 && WinQueryFocus(HWND_DESKTOP) != box; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), box);
    HAB hab = WinInitialize(0); // a queue to ask the list box
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 2);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);

    ASSERT_EQ(Input({"key", "Escape"}), 0);
    for (int i = 0; i < 300 && WinIsWindowVisible(list); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(WinIsWindowVisible(list));
    EXPECT_NE(WaitActive(second), list);

    // Enter on the entry of the first frame (the list shows the entries in list order).
    ASSERT_EQ(showList(), list);
    size_t at = std::find(entries.begin(), entries.end(), first) - entries.begin();
    ASSERT_LT(at, entries.size());
    std::vector<std::string> keys;
    for (size_t i = 0; i < at; ++i)
        keys.insert(keys.end(), {"key", "Down"});
    keys.insert(keys.end(), {"key", "Return"});
    ASSERT_EQ(Input(keys), 0);
    EXPECT_EQ(WaitActive(first), first);
    EXPECT_FALSE(WinIsWindowVisible(list));
    Keys({"type", "x"}, "100", "110");
    EXPECT_EQ(LastText("110"), "x");
}

// Bad input: the key's command closes the frame that holds the focus while more keys are queued
// behind it: they reach the frame that is active then, each exactly once, and none goes to the
// window that is gone. Each case is a test of its own: the desktop's windows are read from this
// process, which can look at one desktop only.
class ClosingFrameTest : public FrameTest {
  protected:
    // With fromHere, this process destroys the frame once the keys before have been taken,
    // instead of Ctrl+D: the destruction comes in a message sent from another program.
    void Run(std::vector<std::string> before, bool fromHere = false)
    {
        Start(kTwoFrames, "150", "160");
        HWND first = Window("100"), second = Window("150");
        if (fromHere) {
            ASSERT_EQ(Input(before), 0);
            ASSERT_TRUE(WaitFor([](const Event &e) {
                return e.name == "SYSCOMMAND" && e.Get("id") == std::to_string(SC_MOVE);
            }));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            HAB hab = WinInitialize(0);
            HMQ hmq = WinCreateMsgQueue(hab, 0);
            EXPECT_TRUE(WinDestroyWindow(second));
            WinDestroyMsgQueue(hmq);
            WinTerminate(hab);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            before = {"type", "after"};
        } else {
            before.insert(before.end(), {"key", "ctrl+d", "type", "after"});
        }
        ASSERT_EQ(Input(before), 0);
        ASSERT_TRUE(
            WaitFor([](const Event &e) { return e.name == "CLOSE" && e.Get("win") == "150"; }));
        for (int i = 0; i < 300 && LastText("110") != "after"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(LastText("110"), "after");
        EXPECT_EQ(LastText("160"), "");
        EXPECT_FALSE(WinIsWindow(0, second));
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), first);
        // Each typed key once: one press of each character at the field.
        std::string pressed;
        for (const Event &e : ReadLog(log_))
            if (e.name == "CHAR" && e.Get("id") == "110" &&
                !(std::stoul(e.Get("flags"), nullptr, 0) & KC_KEYUP))
                pressed += static_cast<char>(std::stoi(e.Get("char")));
        EXPECT_EQ(pressed, "after");
        // An arrow during a move is the tracker's, not the field's.
        for (const Event &e : ReadLog(log_))
            EXPECT_FALSE(e.name == "CHAR" && e.Get("vk") == std::to_string(VK_RIGHT));
        if (HasFailure())
            std::cerr << std::ifstream(log_).rdbuf();
    }
};

TEST_F(ClosingFrameTest, WhileTyping)
{
    Run({});
}

// The frame goes in the middle of a keyboard move: the track ends with it.
TEST_F(ClosingFrameTest, DuringAKeyboardMove)
{
    Run({"key", "alt+F7", "key", "Right"});
}

// Another program destroys the frame during a keyboard move: the keys typed next are the frame
// that is active then's, none taken by a track whose frame is gone.
TEST_F(ClosingFrameTest, DestroyedFromElsewhereDuringAKeyboardMove)
{
    Run({"key", "alt+F7", "key", "Right"}, true);
}

} // namespace
