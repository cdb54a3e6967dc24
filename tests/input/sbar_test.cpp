/*
 * sbar_test.cpp: scroll bars answering clicks, drags, held buttons and keys through pminput.
 * pmapp makes no scroll bars, so each case makes one in this process: a scroll bar 200 long and
 * 20 across (arrows of 20 at its ends, a thumb of 20 in the 160 between them; range 0 to 140, so
 * position n puts the thumb's start n pels after the first arrow), child of a test-local owner at
 * desktop (100, 100). The owner records every WM_VSCROLL / WM_HSCROLL and answers as a program
 * does, with SBM_SETPOS: 5 per line, 40 per page, the slider's final position. Every input ends
 * with F12, which reaches the owner (from the scroll bar, which leaves it, or directly): once the
 * owner has it, every input before it has been handled.
 */
#include "keyfixture.h"

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace {

constexpr LONG kOrgX = 100, kOrgY = 100; // the owner on the desktop
constexpr LONG kLen = 200, kAcross = 20, kLast = 140;

std::vector<std::string> g_heard; // "v LINE+", "h TRACK 30": the bar, command, position if any
std::vector<USHORT> g_ids;        // the id each command came with
int g_marks = 0;                  // F12 releases the owner saw
USHORT g_destroyOn = 0;           // the command on which the owner destroys the scroll bar
HWND g_bar = NULLHANDLE;

const char *CmdName(USHORT cmd)
{
    static const char *const kNames[] = {"?",     "LINE-", "LINE+",    "PAGE-",
                                         "PAGE+", "TRACK", "POSITION", "END"};
    return cmd < 8 ? kNames[cmd] : "?";
}

MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR && SHORT2FROMMP(mp2) == VK_F12 && (SHORT1FROMMP(mp1) & KC_KEYUP)) {
        g_marks++;
        return MRFROMLONG(TRUE);
    }
    if (msg != WM_VSCROLL && msg != WM_HSCROLL)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    SHORT pos = static_cast<SHORT>(SHORT1FROMMP(mp2));
    USHORT cmd = SHORT2FROMMP(mp2);
    g_ids.push_back(SHORT1FROMMP(mp1));
    g_heard.push_back(std::string(msg == WM_VSCROLL ? "v " : "h ") + CmdName(cmd) +
                      (pos || cmd == SB_SLIDERTRACK || cmd == SB_SLIDERPOSITION
                           ? " " + std::to_string(pos)
                           : ""));
    HWND bar = WinWindowFromID(hwnd, SHORT1FROMMP(mp1));
    if (!bar) // a frame's scroll bar, told to the client
        bar = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), SHORT1FROMMP(mp1));
    SHORT now = SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0)), to = now;
    switch (cmd) {
    case SB_LINEUP:
        to = now - 5;
        break;
    case SB_LINEDOWN:
        to = now + 5;
        break;
    case SB_PAGEUP:
        to = now - 40;
        break;
    case SB_PAGEDOWN:
        to = now + 40;
        break;
    case SB_SLIDERPOSITION:
        to = pos;
        break;
    }
    WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(std::clamp<SHORT>(to, 0, kLast)), 0);
    if (cmd == g_destroyOn) {
        g_destroyOn = 0;
        WinDestroyWindow(bar);
    }
    return MRFROMLONG(0);
}

// Window coordinates of the scroll bar at `along` pels from its first end (top or left), in the
// middle across.
POINTL On(bool vert, LONG along)
{
    return vert ? POINTL{kAcross / 2, kLen - 1 - along} : POINTL{along, kAcross / 2};
}

// pminput actions from pieces: "move" to a point of the scroll bar's window, or plain words.
struct Act {
    std::vector<std::string> words;
    Act(POINTL p) : words{"move", std::to_string(p.x + kOrgX), std::to_string(p.y + kOrgY)} {}
    Act(const char *w) : words{w} {}
};
std::vector<std::string> Seq(std::initializer_list<Act> acts)
{
    std::vector<std::string> out;
    for (const Act &a : acts)
        out.insert(out.end(), a.words.begin(), a.words.end());
    return out;
}

class ScrollBarInput : public keytest::InputFixture {
  protected:
    void SetUp() override
    {
        desk_ = std::make_unique<pmtest::Desktop>(pmtest::Desktop::Options{{}, false});
        ASSERT_TRUE(desk_->ok()) << desk_->error();
        setenv("PMDESK", desk_->name().c_str(), 1);
        OpenQueue();
        ASSERT_TRUE(WinRegisterClass(hab_, "SbarOwner", OwnerProc, 0, 0));
    }

    // A fresh owner and scroll bar (id 7) at position pos; the owner active with the focus.
    void Make(bool vert, SHORT pos)
    {
        owner_ = WinCreateWindow(HWND_DESKTOP, "SbarOwner", "", WS_VISIBLE, kOrgX, kOrgY, 300, 300,
                                 NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        ASSERT_TRUE(owner_);
        g_bar = WinCreateWindow(owner_, WC_SCROLLBAR, "", WS_VISIBLE | (vert ? SBS_VERT : SBS_HORZ),
                                0, 0, vert ? kAcross : kLen, vert ? kLen : kAcross, owner_,
                                HWND_TOP, 7, nullptr, nullptr);
        ASSERT_TRUE(g_bar);
        WinSendMsg(g_bar, SBM_SETSCROLLBAR, MPFROMSHORT(pos), MPFROM2SHORT(0, kLast));
        WinSetActiveWindow(HWND_DESKTOP, owner_);
        WinSetFocus(HWND_DESKTOP, owner_);
        g_heard.clear();
        g_ids.clear();
        g_destroyOn = 0;
    }
    void TearDown() override
    {
        if (owner_)
            WinDestroyWindow(owner_);
        keytest::InputFixture::TearDown();
    }

    // Dispatches this queue's messages until done() holds or ms pass; true when it held.
    bool Pump(const std::function<bool()> &done, int ms)
    {
        QMSG q{};
        for (int waited = 0;; waited += 2) {
            while (WinPeekMsg(hab_, &q, 0, 0, 0, PM_REMOVE))
                WinDispatchMsg(hab_, &q);
            if (done())
                return true;
            if (waited >= ms)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Plays the actions and F12, handling this queue's messages meanwhile (the repeat timers
    // run while pminput sleeps), until the owner has the F12. `during` runs once, as soon as
    // the owner has heard a first command.
    void Play(std::vector<std::string> acts, const std::function<void()> &during = {})
    {
        int marks = g_marks;
        acts.insert(acts.end(), {"key", "F12"});
        pid_t pid = desk_->Spawn("pminput", acts);
        bool ran = !during;
        ASSERT_TRUE(Pump(
            [&] {
                if (!ran && !g_heard.empty()) {
                    ran = true;
                    during();
                }
                return g_marks > marks;
            },
            10000))
            << "the input did not arrive";
        ASSERT_EQ(desk_->Wait(pid, 5000), 0);
    }

    SHORT Pos()
    {
        return SHORT1FROMMR(WinSendMsg(g_bar, SBM_QUERYPOS, 0, 0));
    }

    HWND owner_ = NULLHANDLE;
};

// Clicks, drags and keys, vertical and horizontal: what the owner hears, and the position after
// (the owner's answers: the scroll bar moves its thumb only for SBM_SETPOS). Along the bar: the
// first arrow [0, 20), the thumb of position n [20 + n, 40 + n), the last arrow [180, 200).
TEST_F(ScrollBarInput, ClicksDragsAndKeysTellTheOwner)
{
    struct Case {
        const char *what;
        bool vert;
        SHORT pos; // at the start
        std::vector<std::string> acts;
        bool focus; // the scroll bar gets the focus first (for keys)
        std::vector<std::string> heard;
        SHORT after;
    };
    const bool V = true, H = false;
    // clang-format off
    const Case cases[] = {
        {"first arrow", V, 70, Seq({On(V, 10), "click"}), false, {"v LINE-", "v END"}, 65},
        {"last arrow", V, 70, Seq({On(V, 190), "click"}), false, {"v LINE+", "v END"}, 75},
        {"shaft before the thumb", V, 70, Seq({On(V, 40), "click"}), false,
         {"v PAGE-", "v END"}, 30},
        {"shaft after the thumb", V, 70, Seq({On(V, 170), "click"}), false,
         {"v PAGE+", "v END"}, 110},
        {"double click on an arrow: two presses", V, 70, Seq({On(V, 190), "dclick"}), false,
         {"v LINE+", "v END", "v LINE+", "v END"}, 80},
        {"thumb dragged along", V, 70,
         Seq({On(V, 100), "press", On(V, 110), On(V, 130), "release"}), false,
         {"v TRACK 80", "v TRACK 100", "v POSITION 100", "v END"}, 100},
        {"thumb dragged past both ends, released off the bar", V, 70,
         Seq({On(V, 95), "press", "sleep", "100", On(V, -300), On(V, 290), "release"}), false,
         {"v TRACK 0", "v TRACK 140", "v POSITION 140", "v END"}, 140},
        {"thumb grabbed off its centre keeps the grip", V, 0,
         Seq({On(V, 21), "press", On(V, 31), "release"}), false,
         {"v TRACK 10", "v POSITION 10", "v END"}, 10},
        {"keys", V, 70,
         Seq({"key", "Down", "key", "Up", "key", "Next", "key", "Prior", "key", "Home",
              "key", "End", "key", "Left", "key", "Right"}), true,
         {"v LINE+", "v END", "v LINE-", "v END", "v PAGE+", "v END", "v PAGE-", "v END",
          "v POSITION 0", "v END", "v POSITION 140", "v END"}, 140},
        {"Down held: every press the keyboard sends, one end", V, 70,
         {"down", "102", "down", "102", "down", "102", "up", "102"}, true,
         {"v LINE+", "v LINE+", "v LINE+", "v END"}, 85},
        {"horizontal: arrows and shaft", H, 70,
         Seq({On(H, 10), "click", On(H, 190), "click", On(H, 40), "click", On(H, 170), "click"}),
         false, {"h LINE-", "h END", "h LINE+", "h END", "h PAGE-", "h END", "h PAGE+", "h END"},
         70},
        {"horizontal: thumb dragged", H, 70,
         Seq({On(H, 100), "press", On(H, 60), "release"}), false,
         {"h TRACK 30", "h POSITION 30", "h END"}, 30},
        {"horizontal: keys", H, 70,
         Seq({"key", "Right", "key", "Left", "key", "Next", "key", "Up", "key", "Down",
              "key", "End", "key", "Home"}), true,
         {"h LINE+", "h END", "h LINE-", "h END", "h PAGE+", "h END", "h POSITION 140", "h END",
          "h POSITION 0", "h END"}, 0},
        {"disabled: clicks, a drag and keys", V, 70,
         Seq({On(V, 10), "click", On(V, 170), "click", On(V, 100), "press", On(V, 130), "release",
              "key", "Down", "key", "End"}), false, {}, 70},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.vert, c.pos);
        if (c.focus) {
            WinSetFocus(HWND_DESKTOP, g_bar);
            ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), g_bar);
        }
        if (c.heard.empty()) // only the disabled case hears nothing
            WinEnableWindow(g_bar, FALSE);
        Play(c.acts);
        EXPECT_EQ(g_heard, c.heard);
        EXPECT_TRUE(std::all_of(g_ids.begin(), g_ids.end(), [](USHORT id) { return id == 7; }));
        EXPECT_EQ(Pos(), c.after);
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
        WinDestroyWindow(owner_);
        owner_ = NULLHANDLE;
    }
}

// A held arrow or shaft repeats its command after 0.5 s and then every 0.1 s while the pointer
// is on that part, until the release; on the shaft the repeat stops once the thumb (moved by the
// owner) has come to the pointer. Timing decides how many repeats a held arrow makes, so a range.
TEST_F(ScrollBarInput, HeldArrowAndShaftRepeatUntilTheRelease)
{
    struct Case {
        const char *what;
        bool vert;
        SHORT pos;
        std::vector<std::string> acts;
        const char *cmd;
        size_t least, most; // how often the owner hears cmd
    };
    const bool V = true, H = false;
    // clang-format off
    const Case cases[] = {
        {"last arrow held 0.9 s", V, 0, Seq({On(V, 190), "press", "sleep", "900", "release"}),
         "v LINE+", 3, 7},
        {"shaft held until the thumb is under the pointer", V, 0,
         Seq({On(V, 170), "press", "sleep", "1300", "release"}), "v PAGE+", 4, 4},
        {"arrow held, the pointer moved off it at once", V, 0,
         Seq({On(V, 190), "press", On(V, 100), "sleep", "900", "release"}), "v LINE+", 1, 1},
        {"horizontal: first arrow held 0.9 s", H, 140,
         Seq({On(H, 10), "press", "sleep", "900", "release"}), "h LINE-", 3, 7},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.vert, c.pos);
        Play(c.acts);
        ASSERT_FALSE(g_heard.empty());
        EXPECT_EQ(g_heard.back(), std::string(c.vert ? "v END" : "h END"));
        size_t n = std::count(g_heard.begin(), g_heard.end(), c.cmd);
        EXPECT_EQ(n + 1, g_heard.size()) << "only the held command and the end";
        EXPECT_GE(n, c.least);
        EXPECT_LE(n, c.most);
        // Nothing more after the release, however long one waits.
        size_t heard = g_heard.size();
        Pump([] { return false; }, 400);
        EXPECT_EQ(g_heard.size(), heard);
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
        WinDestroyWindow(owner_);
        owner_ = NULLHANDLE;
    }
}

// A press ends without its release when the scroll bar is destroyed (by the program, or by the
// owner while it handles the command) or loses the focus: the capture is free, the repeat stops,
// the release and the moves after it reach the scroll bar no more.
TEST_F(ScrollBarInput, EndsWithoutTheReleaseWhenDestroyedOrTheFocusGoes)
{
    enum class Then { Destroy, OwnerDestroys, FocusAway };
    struct Case {
        const char *what;
        std::vector<std::string> acts;
        Then then;
        std::vector<std::string> heard;
    };
    const bool V = true;
    // clang-format off
    const Case cases[] = {
        {"destroyed while an arrow is held", Seq({On(V, 190), "press", "sleep", "900", "release"}),
         Then::Destroy, {"v LINE+"}},
        {"the owner destroys it on the line command",
         Seq({On(V, 190), "press", "sleep", "900", "release"}), Then::OwnerDestroys, {"v LINE+"}},
        {"the owner destroys it on the first slider move",
         Seq({On(V, 100), "press", On(V, 110), On(V, 130), "release"}), Then::OwnerDestroys,
         {"v TRACK 80"}},
        {"the focus goes while an arrow is held",
         Seq({On(V, 190), "press", "sleep", "900", "release"}), Then::FocusAway,
         {"v LINE+", "v END"}},
        {"the focus goes while Down is held",
         {"down", "102", "sleep", "300", "up", "102"}, Then::FocusAway, {"v LINE+", "v END"}},
        {"the focus goes while the thumb is dragged",
         Seq({On(V, 100), "press", On(V, 110), "sleep", "200", On(V, 130), "release"}),
         Then::FocusAway, {"v TRACK 80", "v POSITION 80", "v END"}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Make(true, 70);
        HWND bar = g_bar;
        if (c.acts[0] == "down") // a key: the scroll bar needs the focus
            WinSetFocus(HWND_DESKTOP, bar);
        if (c.then == Then::OwnerDestroys)
            g_destroyOn =
                c.heard[0].find("TRACK") != std::string::npos ? SB_SLIDERTRACK : SB_LINEDOWN;
        Play(c.acts, [&] {
            if (c.then == Then::Destroy)
                WinDestroyWindow(bar);
            if (c.then == Then::FocusAway)
                WinSetFocus(HWND_DESKTOP, owner_);
        });
        EXPECT_EQ(g_heard, c.heard);
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
        EXPECT_EQ(WinIsWindow(hab_, bar), c.then == Then::FocusAway ? TRUE : FALSE);
        WinDestroyWindow(owner_);
        owner_ = NULLHANDLE;
    }
}

// A frame's scroll bar: the frame hands its commands to the client, and a click on it leaves
// the focus with the client.
TEST_F(ScrollBarInput, FrameScrollBarTellsTheClient)
{
    ULONG fcf = FCF_TITLEBAR | FCF_VERTSCROLL;
    HWND client = NULLHANDLE;
    owner_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "SbarOwner", "Frame", 0, NULLHANDLE,
                                1, &client);
    ASSERT_TRUE(owner_ && client);
    ASSERT_TRUE(WinSetWindowPos(owner_, HWND_TOP, kOrgX, kOrgY, 300, 300,
                                SWP_MOVE | SWP_SIZE | SWP_ACTIVATE));
    g_bar = WinWindowFromID(owner_, FID_VERTSCROLL);
    ASSERT_TRUE(g_bar);
    WinSendMsg(g_bar, SBM_SETSCROLLBAR, MPFROMSHORT(10), MPFROM2SHORT(0, kLast));
    WinSetFocus(HWND_DESKTOP, client);
    g_heard.clear();
    g_ids.clear();
    POINTL p{5, 5}; // on its last arrow, at the bottom
    WinMapWindowPoints(g_bar, HWND_DESKTOP, &p, 1);
    Play({"move", std::to_string(p.x), std::to_string(p.y), "click"});
    EXPECT_EQ(g_heard, (std::vector<std::string>{"v LINE+", "v END"}));
    EXPECT_EQ(g_ids, (std::vector<USHORT>{FID_VERTSCROLL, FID_VERTSCROLL}));
    EXPECT_EQ(Pos(), 15);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

} // namespace
