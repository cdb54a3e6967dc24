/*
 * menukeys_test.cpp: menus from the keyboard and a click outside an open menu, typed and clicked
 * through pminput into pmapp on private desktops: F10 and a lone Alt highlighting the bar, the
 * arrows in the bar and in pull-downs (separators and disabled items skipped, wrapping), Enter,
 * a cascade, Esc level by level, Left and Right across the bar and into the system menu,
 * mnemonics with and without Alt, the focus given back when the menu ends; a click outside the
 * open menus closing them without reaching the window under it; a pull-down opened with
 * MM_SELECTITEM, a disabled pull-down, a command on the bar by a click, the system menu of a
 * frame without a menu bar, a minimized frame; dragging with button 1 held across the bar, the
 * pull-downs, a cascade and the pop-up; the frame's min/max buttons clicked in each state of the
 * frame and the restore button's look; and bad input (the frame destroyed or closed in menu
 * mode, keys queued behind a command that closes it, a bar without items, F10 on a frame without
 * a menu bar). The witnesses are
 * pmapp's COMMAND, SYSCOMMAND and MENU lines, the windows' visibility and state, MIA_HILITED on
 * the menu items, the min/max control's item ids and the focus window. A test that makes a message
 * queue binds this process to its desktop: ctest runs each test in a process of its own.
 */
#include "keyfixture.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using keytest::Event;
using keytest::ReadLog;

// A frame with a system menu and a menu bar: File (a disabled item, a separator, a cascade),
// Edit, and Help, a command on the bar itself. Its entry field has the focus; its push button
// shows the pop-up menu 600 (with a cascade) at the pointer.
const char *kTemplate = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Menus", 100, 40, 200, 500, 300, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_MENU
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
        PUSHBUTTON "Menu", 120, 10, 150, 80, 24
            ON CLICK POPUP 600
    END
END
MENU 600
BEGIN
    MENUITEM "~Copy", 61
    MENUITEM "~Paste", 62
    SUBMENU "~More", 63
    BEGIN
        MENUITEM "C~ut", 631
    END
END
MENU 100
BEGIN
    SUBMENU "~File", 10
    BEGIN
        MENUITEM "~New", 11
        MENUITEM "~Open", 12
        MENUITEM "~Locked", 13, MIS_TEXT, MIA_DISABLED
        MENUITEM SEPARATOR
        SUBMENU "~Recent", 14
        BEGIN
            MENUITEM "~First", 141
            MENUITEM "~Second", 142
        END
        MENUITEM "E~xit", 15
    END
    SUBMENU "~Edit", 20
    BEGIN
        MENUITEM "~Copy", 21
        MENUITEM "~Paste", 22
    END
    MENUITEM "~Help", 30
END
)";

// The colour the screen shows at (x, y), read through a memory device as a screenshot reads it.
LONG ScreenPel(HAB hab, LONG x, LONG y)
{
    HPS desktop = WinGetPS(HWND_DESKTOP);
    HDC dc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
    SIZEL sz{1, 1};
    HPS mem = GpiCreatePS(hab, dc, &sz, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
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

class MenuKeysTest : public keytest::InputFixture {
  protected:
    // The pull-down of item id (from its last MENU open line), or 0 when it never opened.
    HWND PullDown(int id)
    {
        HWND h = 0;
        for (const Event &e : ReadLog(log_))
            if (e.name == "MENU" && e.Get("open") == std::to_string(id))
                h = std::stoul(e.Get("hwnd"), nullptr, 0);
        return h;
    }
    // The ids whose pull-downs (or pop-up) are visible now.
    std::set<int> Open()
    {
        std::set<int> out;
        for (int id : {10, 14, 20, SC_SYSMENU, 600, 63})
            if (HWND h = PullDown(id); h && WinIsWindowVisible(h))
                out.insert(id);
        return out;
    }
    // The COMMAND and SYSCOMMAND lines from menus of the frame from line `from` on, as
    // "COMMAND 12 MENU", with " pointer" when the mouse chose it (F10 and Alt+Space are system
    // commands from the system table first).
    std::vector<std::string> Commands(size_t from)
    {
        std::vector<std::string> out;
        std::vector<Event> all = ReadLog(log_);
        for (size_t i = from; i < all.size(); ++i)
            if ((all[i].name == "COMMAND" || all[i].name == "SYSCOMMAND") &&
                all[i].Get("win") == "100" && all[i].Get("source") == "MENU")
                out.push_back(all[i].name + " " + all[i].Get("id") + " " + all[i].Get("source") +
                              (all[i].Get("pointer") == "1" ? " pointer" : ""));
        return out;
    }
};

// Key sequences in menu mode, each from the entry field with no menu open: the commands they
// give, the pull-downs open afterwards, the bar item highlighted (0: none; MIA_HILITED, and the
// first item's colour on the screen) and where the focus is ("field", "bar" or "sysmenu").
// After each case the menu is ended with Esc.
TEST_F(MenuKeysTest, KeySequences)
{
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        std::vector<std::string> commands;
        std::set<int> open;
        int hilited;
        const char *focus;
    };
    // clang-format off
    const Case cases[] = {
        {"F10 highlights the first bar item", {"key", "F10"}, {}, {}, 10, "bar"},
        {"a lone Alt does too", {"key", "Alt_L"}, {}, {}, 10, "bar"},
        {"F10 Down Down Enter chooses the second item",
         {"key", "F10", "key", "Down", "key", "Down", "key", "Return"},
         {"COMMAND 12 MENU"}, {}, 0, "field"},
        {"Alt Right Down Enter chooses in the second pull-down",
         {"key", "Alt_L", "key", "Right", "key", "Down", "key", "Return"},
         {"COMMAND 21 MENU"}, {}, 0, "field"},
        {"Enter on a bar item opens its pull-down", {"key", "F10", "key", "Return"}, {}, {10}, 10,
         "bar"},
        {"Up wraps to the last item", {"key", "F10", "key", "Down", "key", "Up", "key", "Return"},
         {"COMMAND 15 MENU"}, {}, 0, "field"},
        {"Down skips the disabled item and the separator into the cascade",
         {"key", "F10", "key", "Down", "key", "Down", "key", "Down", "key", "Return"},
         {}, {10, 14}, 10, "bar"},
        {"Enter in the cascade chooses its first item",
         {"key", "F10", "key", "Down", "key", "Up", "key", "Up", "key", "Return", "key",
          "Return"},
         {"COMMAND 141 MENU"}, {}, 0, "field"},
        {"Right opens the cascade, Down moves in it",
         {"key", "F10", "key", "Down", "key", "Up", "key", "Up", "key", "Right", "key", "Down",
          "key", "Return"},
         {"COMMAND 142 MENU"}, {}, 0, "field"},
        {"Left closes the cascade",
         {"key", "F10", "key", "Down", "key", "Up", "key", "Up", "key", "Right", "key", "Left"},
         {}, {10}, 10, "bar"},
        {"Esc closes the cascade only",
         {"key", "F10", "key", "Down", "key", "Up", "key", "Up", "key", "Right", "key", "Escape"},
         {}, {10}, 10, "bar"},
        {"Esc closes the pull-down, the bar stays highlighted",
         {"key", "F10", "key", "Down", "key", "Escape"}, {}, {}, 10, "bar"},
        {"Esc at the bar ends the menu", {"key", "F10", "key", "Down", "key", "Escape", "key",
                                          "Escape"}, {}, {}, 0, "field"},
        {"F10 again ends the menu", {"key", "F10", "key", "Down", "key", "F10"}, {}, {}, 0,
         "field"},
        {"a lone Alt again ends the menu", {"key", "Alt_L", "key", "Alt_L"}, {}, {}, 0, "field"},
        {"Right in a pull-down moves to the next one", {"key", "F10", "key", "Down", "key",
                                                        "Right"}, {}, {20}, 20, "bar"},
        {"Right onto a command item closes the pull-down",
         {"key", "F10", "key", "Down", "key", "Right", "key", "Right"}, {}, {}, 30, "bar"},
        {"a command on the bar is chosen with Enter",
         {"key", "F10", "key", "Left", "key", "Left", "key", "Return"},
         {"COMMAND 30 MENU"}, {}, 0, "field"},
        {"Left from the first bar item goes into the system menu", {"key", "F10", "key", "Left"},
         {}, {}, 0, "sysmenu"},
        {"Left in the system menu's pull-down goes to the last bar item",
         {"key", "F10", "key", "Left", "key", "Down", "key", "Left"}, {}, {}, 30, "bar"},
        {"Left in a pull-down moves to the previous one",
         {"key", "F10", "key", "Right", "key", "Down", "key", "Left"}, {}, {10}, 10, "bar"},
        {"Alt+Space opens the system menu", {"key", "alt+space"}, {}, {SC_SYSMENU}, 0, "sysmenu"},
        {"Right from the system menu's pull-down opens the first pull-down",
         {"key", "alt+space", "key", "Right"}, {}, {10}, 10, "bar"},
        {"a mnemonic in the bar opens, one in the pull-down chooses",
         {"key", "F10", "key", "e", "key", "P"}, {"COMMAND 22 MENU"}, {}, 0, "field"},
        {"Alt and a mnemonic outside menu mode", {"key", "alt+e"}, {}, {20}, 20, "bar"},
        {"Alt and a mnemonic in menu mode", {"key", "F10", "key", "alt+e", "key", "c"},
         {"COMMAND 21 MENU"}, {}, 0, "field"},
        {"Alt and the mnemonic of a bar command", {"key", "alt+h"}, {"COMMAND 30 MENU"}, {}, 0,
         "field"},
        {"the mnemonic of a disabled item chooses nothing", {"key", "alt+f", "key", "l"}, {},
         {10}, 10, "bar"},
        {"a mnemonic of the cascade", {"key", "alt+f", "key", "r", "key", "s"},
         {"COMMAND 142 MENU"}, {}, 0, "field"},
        {"Up skips the disabled item and the separator too",
         {"key", "F10", "key", "Down", "key", "Down", "key", "Down", "key", "Up", "key", "Up",
          "key", "Return"},
         {"COMMAND 11 MENU"}, {}, 0, "field"},
        // Last: it minimizes the frame.
        {"a system command from the keyboard", {"key", "alt+space", "key", "n"},
         {"SYSCOMMAND 32770 MENU"}, {}, 0, "field"},
    };
    // clang-format on
    Start(kTemplate, "100", "110");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND bar = WinWindowFromID(frame_, FID_MENU), sys = WinWindowFromID(frame_, FID_SYSMENU);
    HWND field = WinWindowFromID(WinWindowFromID(frame_, FID_CLIENT), 110);
    if (!field)
        field = WinWindowFromID(frame_, 110);
    ASSERT_TRUE(bar && sys && field);
    auto hilited = [&] {
        for (int id : {10, 20, 30})
            if (SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMATTR, MPFROM2SHORT(id, FALSE),
                                        MPFROMSHORT(MIA_HILITED))) &
                MIA_HILITED)
                return id;
        return 0;
    };
    auto focus = [&]() -> std::string {
        HWND f = WinQueryFocus(HWND_DESKTOP);
        return f == field ? "field" : f == bar ? "bar" : f == sys ? "sysmenu" : "other";
    };
    // The screen in the first bar item, left of its text: highlighted or not.
    SWP barPos{};
    WinQueryWindowPos(bar, &barPos);
    POINTL inFile{2, barPos.cy / 2};
    WinMapWindowPoints(bar, HWND_DESKTOP, &inFile, 1);
    LONG hiliteColour = WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUHILITEBGND, 0);
    ASSERT_NE(hiliteColour, WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENU, 0));
    auto fileShown = [&] { return ScreenPel(hab, inFile.x, inFile.y) == hiliteColour ? 10 : 0; };
    EXPECT_EQ(fileShown(), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        size_t from = ReadLog(log_).size();
        ASSERT_EQ(Input(c.keys), 0);
        auto done = [&] {
            return Commands(from) == c.commands && Open() == c.open && hilited() == c.hilited &&
                   focus() == c.focus && fileShown() == (c.hilited == 10 ? 10 : 0);
        };
        for (int i = 0; i < 300 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // and nothing more comes
        EXPECT_EQ(Commands(from), c.commands);
        EXPECT_EQ(Open(), c.open);
        EXPECT_EQ(hilited(), c.hilited);
        EXPECT_EQ(fileShown(), c.hilited == 10 ? 10 : 0);
        EXPECT_EQ(focus(), c.focus);
        // Back to the entry field with nothing open.
        for (int i = 0; i < 4 && focus() != "field"; ++i) {
            ASSERT_EQ(Input({"key", "Escape"}), 0);
            for (int k = 0; k < 50 && focus() != "field"; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(focus(), "field");
        ASSERT_TRUE(Open().empty());
    }
    // The field has the keys again: typed text reaches it.
    Keys({"type", "ok"}, "100", "110");
    EXPECT_EQ(LastText("110"), "ok");
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// Clicks while a menu is open, from the keyboard or the mouse, each case from the entry field:
// a press outside every open menu window closes them all, chooses nothing and reaches no window
// (its release neither); a press on the open bar item closes its pull-down; a click in a
// pull-down opened from the keyboard chooses; the pop-up takes keys and clicks the same way.
// The witnesses: commands, open menus, the BUTTON lines that reached the entry field, the focus.
TEST_F(MenuKeysTest, ClicksWhileAMenuIsOpen)
{
    struct Case {
        const char *what;
        std::vector<std::string> steps; // "key K", "click bar", "click field", "click button",
                                        // "click item ID N" (item N of pull-down ID),
                                        // "select ID" (MM_SELECTITEM of bar item ID)
        std::vector<std::string> commands;
        std::set<int> open;
        size_t fieldButtons; // BUTTON lines of the entry field
        const char *focus;
    };
    // clang-format off
    const Case cases[] = {
        {"a click outside a pull-down opened by a click", {"click bar", "click field"}, {}, {}, 0,
         "field"},
        {"a click outside a pull-down opened from the keyboard",
         {"key F10", "key Down", "click field"}, {}, {}, 0, "field"},
        {"a click outside the highlighted bar", {"key F10", "click field"}, {}, {}, 0, "field"},
        {"the click after it reaches the window", {"click bar", "click field", "click field"}, {},
         {}, 2, "field"},
        {"a press on the open bar item closes its pull-down", {"click bar", "click bar"}, {}, {},
         0, "field"},
        {"a click on an item of a pull-down opened from the keyboard",
         {"key F10", "key Down", "click item 10 1"}, {"COMMAND 12 MENU pointer"}, {}, 0, "field"},
        {"a click on a disabled item chooses nothing", {"click bar", "click item 10 2"}, {}, {10},
         0, "bar"},
        {"keys in a pop-up", {"click button", "key Down", "key Down", "key Return"},
         {"COMMAND 62 MENU"}, {}, 0, "button"},
        {"Esc closes the pop-up", {"click button", "key Escape"}, {}, {}, 0, "button"},
        {"a cascade of the pop-up opens and closes",
         {"click button", "key Up", "key Right", "key Left"}, {}, {600}, 0, "popup"},
        {"a mnemonic in the cascade of the pop-up", {"click button", "key m", "key u"},
         {"COMMAND 631 MENU"}, {}, 0, "button"},
        {"a click outside the pop-up", {"click button", "click field"}, {}, {}, 0, "button"},
        {"a click in the pop-up", {"click button", "click item 600 0"}, {"COMMAND 61 MENU pointer"}, {}, 0,
         "button"},
        // A pull-down another program opened with MM_SELECTITEM (as the server's select does) is
        // the user's as one opened by a click.
        {"keys in a pull-down opened by MM_SELECTITEM", {"select 10", "key Down", "key Return"},
         {"COMMAND 11 MENU"}, {}, 0, "field"},
        {"Esc closes a pull-down opened by MM_SELECTITEM",
         {"select 10", "key Escape", "key Escape"}, {}, {}, 0, "field"},
        {"a click outside a pull-down opened by MM_SELECTITEM", {"select 10", "click field"}, {},
         {}, 0, "field"},
    };
    // clang-format on
    Start(kTemplate, "100", "110");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND bar = WinWindowFromID(frame_, FID_MENU);
    HWND client = WinWindowFromID(frame_, FID_CLIENT);
    HWND field = WinWindowFromID(client ? client : frame_, 110);
    HWND button = WinWindowFromID(client ? client : frame_, 120);
    ASSERT_TRUE(bar && field && button);
    auto clickAt = [&](HWND h, LONG x, LONG yFromTop) {
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        POINTL p{x, swp.cy - yFromTop};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        return Input({"move", std::to_string(p.x), std::to_string(p.y), "click"});
    };
    auto focus = [&]() -> std::string {
        HWND f = WinQueryFocus(HWND_DESKTOP);
        if (f && f == PullDown(600))
            return "popup";
        return f == field ? "field" : f == bar ? "bar" : f == button ? "button" : "other";
    };
    auto fieldButtons = [&](size_t from) {
        std::vector<Event> all = ReadLog(log_);
        size_t n = 0;
        for (size_t i = from; i < all.size(); ++i)
            n += all[i].name == "BUTTON" && all[i].Get("id") == "110";
        return n;
    };
    LONG cyItem = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        size_t from = ReadLog(log_).size();
        for (const std::string &step : c.steps) {
            SCOPED_TRACE(step);
            std::istringstream in(step);
            std::string verb, what;
            in >> verb >> what;
            if (verb == "key") {
                ASSERT_EQ(Input({"key", what}), 0);
            } else if (verb == "select") {
                WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(std::stoi(what), FALSE),
                           MPFROM2SHORT(0, TRUE));
            } else if (what == "bar") {
                ASSERT_EQ(clickAt(bar, 10, 5), 0);
            } else if (what == "field" || what == "button") {
                HWND h = what == "field" ? field : button;
                SWP swp{};
                WinQueryWindowPos(h, &swp);
                ASSERT_EQ(clickAt(h, swp.cx / 2, swp.cy / 2), 0);
            } else {
                int id = 0, n = 0;
                in >> id >> n;
                HWND pull = 0;
                for (int i = 0; i < 200 && !(pull && WinIsWindowVisible(pull)); ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    pull = PullDown(id);
                }
                ASSERT_TRUE(pull && WinIsWindowVisible(pull));
                ASSERT_EQ(clickAt(pull, 10, n * cyItem + cyItem / 2), 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        auto done = [&] {
            return Commands(from) == c.commands && Open() == c.open &&
                   fieldButtons(from) == c.fieldButtons && focus() == c.focus;
        };
        for (int i = 0; i < 300 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(Commands(from), c.commands);
        EXPECT_EQ(Open(), c.open);
        EXPECT_EQ(fieldButtons(from), c.fieldButtons);
        EXPECT_EQ(focus(), c.focus);
        // Back to the entry field with nothing open.
        for (int i = 0; i < 4 && !Open().empty(); ++i) {
            ASSERT_EQ(Input({"key", "Escape"}), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        if (focus() != "field") {
            ASSERT_EQ(Input({"key", "Escape"}), 0);
            SWP swp{};
            WinQueryWindowPos(field, &swp);
            ASSERT_EQ(clickAt(field, swp.cx / 2, swp.cy / 2), 0);
            for (int k = 0; k < 100 && focus() != "field"; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(focus(), "field");
        ASSERT_TRUE(Open().empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(400)); // no double click next
    }
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// Bad input: F10, a lone Alt and a click on the bar of a frame without a menu bar, or with a
// menu bar without items, start nothing: the keys typed after them reach the entry field.
TEST_F(MenuKeysTest, NothingToHighlight)
{
    const char *frame = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Menus", 100, 40, 200, 500, 300, WS_VISIBLE, %s
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
    END
END
MENU 100
BEGIN
%s
END
)";
    struct Case {
        const char *what, *flags, *items;
    };
    // clang-format off
    const Case cases[] = {
        {"no menu bar", "FCF_TITLEBAR | FCF_SYSMENU", "    MENUITEM \"~Unused\", 1"},
        {"a menu bar without items", "FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU", ""},
        {"a menu bar of a separator and a disabled item", "FCF_TITLEBAR | FCF_MENU",
         "    MENUITEM SEPARATOR\n    MENUITEM \"~Off\", 2, MIS_TEXT, MIA_DISABLED"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        char tpl[1024];
        snprintf(tpl, sizeof tpl, frame, c.flags, c.items);
        Start(tpl, "100", "110");
        std::vector<std::string> keys = {"key", "F10", "type", "a", "key", "Alt_L", "type", "b"};
        if (HWND bar = WinWindowFromID(frame_, FID_MENU)) {
            SWP swp{};
            WinQueryWindowPos(bar, &swp);
            POINTL p{4, swp.cy / 2};
            WinMapWindowPoints(bar, HWND_DESKTOP, &p, 1);
            keys.insert(keys.end(),
                        {"move", std::to_string(p.x), std::to_string(p.y), "click", "type", "c"});
        } else {
            keys.insert(keys.end(), {"type", "c"});
        }
        Keys(keys, "100", "110");
        EXPECT_EQ(LastText("110"), "abc");
        for (const Event &e : ReadLog(log_))
            EXPECT_NE(e.name, "MENU") << "a menu opened";
        desk_.reset();
    }
}

// The two frames of the tests below: another frame (150, with the entry field 160) and the
// menu frame of kTemplate, opened last and active.
std::string TwoFrames()
{
    return std::string(R"(
WINDOWTEMPLATE 150
BEGIN
    FRAME "Other", 150, 600, 200, 300, 150, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 160, 10, 10, 200, 20
            FOCUS
    END
END
)") + kTemplate;
}

// The focus taken from a menu in menu mode (another window activated) ends the menu; once its
// frame is active again the focus is back in the window it had before the menu, not in the bar.
TEST_F(MenuKeysTest, FocusLostInMenuMode)
{
    Start(TwoFrames(), "100", "110");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND bar = WinWindowFromID(frame_, FID_MENU);
    HWND field = WinWindowFromID(WinWindowFromID(frame_, FID_CLIENT), 110);
    HWND other = 0;
    for (const Event &e : ReadLog(log_))
        if (e.name == "SHOW" && e.Get("win") == "150")
            other = std::stoul(e.Get("hwnd"), nullptr, 0);
    ASSERT_TRUE(bar && field && other);
    ASSERT_EQ(Input({"key", "F10", "key", "Down"}), 0);
    ASSERT_TRUE(WaitFor([](const Event &e) { return e.name == "MENU" && e.Get("open") == "10"; }));
    HWND pull = PullDown(10);
    for (int i = 0; i < 200 && WinQueryFocus(HWND_DESKTOP) != bar; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), bar);
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, other));
    EXPECT_TRUE(WaitFor([](const Event &e) { return e.name == "MENU" && e.Get("close") == "10"; }));
    EXPECT_FALSE(WinIsWindowVisible(pull));
    Keys({"type", "a"}, "150", "160");
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, frame_));
    for (int i = 0; i < 200 && WinQueryFocus(HWND_DESKTOP) != field; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
    Keys({"type", "b"}, "100", "110");
    EXPECT_EQ(LastText("160"), "a");
    EXPECT_EQ(LastText("110"), "b");
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// Bad input: the frame is destroyed while its menu has the keyboard and a pull-down is open:
// the pull-down goes with it, the program goes on, and the keys typed after it reach the other
// frame's entry field.
TEST_F(MenuKeysTest, FrameDestroyedInMenuMode)
{
    std::string tpl = TwoFrames();
    tpl.replace(tpl.find("        LOGINPUT\n    BEGIN\n        ENTRYFIELD \"\", 110"),
                std::string("        LOGINPUT\n").size(),
                "        LOGINPUT\n        ON SHOW AFTER 1500 CLOSE\n");
    Start(tpl, "100", "110");
    ASSERT_EQ(Input({"key", "F10", "key", "Down"}), 0);
    ASSERT_TRUE(WaitFor([](const Event &e) { return e.name == "MENU" && e.Get("open") == "10"; }));
    HWND pull = PullDown(10);
    ASSERT_TRUE(WaitFor([](const Event &e) { return e.name == "CLOSE" && e.Get("win") == "100"; }));
    ASSERT_EQ(Input({"key", "Down", "key", "Return", "key", "Right", "key", "Escape", "key", "F10",
                     "key", "Escape"}),
              0);
    Keys({"type", "xy"}, "150", "160");
    EXPECT_EQ(LastText("160"), "xy");
    EXPECT_FALSE(WinIsWindow(0, frame_));
    EXPECT_FALSE(WinIsWindowVisible(pull));
    EXPECT_EQ(kill(app_, 0), 0) << "pmapp ended";
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
}

// Bad input: the menu item chosen from the keyboard closes its frame while more keys are queued
// behind it: the item's command comes once, and the keys after it reach the other frame, each
// exactly once.
TEST_F(MenuKeysTest, KeysQueuedBehindAMenuCommandThatClosesTheFrame)
{
    struct Case {
        const char *what;
        std::vector<std::string> keys;
    };
    // clang-format off
    const Case cases[] = {
        {"Alt and mnemonics", {"key", "alt+f", "key", "x"}},
        {"F10, arrows and Enter", {"key", "F10", "key", "Down", "key", "Up", "key", "Return"}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string tpl = TwoFrames();
        const std::string exitItem = "MENUITEM \"E~xit\", 15";
        tpl.replace(tpl.find(exitItem), exitItem.size(), exitItem + " ON CLICK CLOSE");
        Start(tpl, "100", "110");
        std::vector<std::string> keys = c.keys;
        keys.insert(keys.end(), {"type", "after"});
        ASSERT_EQ(Input(keys), 0);
        ASSERT_TRUE(
            WaitFor([](const Event &e) { return e.name == "CLOSE" && e.Get("win") == "100"; }));
        for (int i = 0; i < 300 && LastText("160") != "after"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(LastText("160"), "after");
        EXPECT_EQ(LastText("110"), "");
        EXPECT_EQ(Commands(0), std::vector<std::string>{"COMMAND 15 MENU"});
        std::string pressed;
        for (const Event &e : ReadLog(log_))
            if (e.name == "CHAR" && e.Get("id") == "160" &&
                !(std::stoul(e.Get("flags"), nullptr, 0) & KC_KEYUP))
                pressed += static_cast<char>(std::stoi(e.Get("char")));
        EXPECT_EQ(pressed, "after");
        if (HasFailure())
            std::cerr << std::ifstream(log_).rdbuf();
        desk_.reset();
    }
}

// Bad input: the frame closes while its pop-up menu has the keyboard: the pop-up goes with it
// and the keys typed after it reach the other frame.
TEST_F(MenuKeysTest, FrameClosedWhileItsPopupIsOpen)
{
    std::string tpl = TwoFrames();
    const std::string popup = "ON CLICK POPUP 600";
    tpl.replace(tpl.find(popup), popup.size(), popup + "\n            ON CLICK AFTER 1000 CLOSE");
    Start(tpl, "100", "110");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND button = WinWindowFromID(WinWindowFromID(frame_, FID_CLIENT), 120);
    ASSERT_TRUE(button);
    SWP swp{};
    WinQueryWindowPos(button, &swp);
    POINTL p{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(button, HWND_DESKTOP, &p, 1);
    ASSERT_EQ(Input({"move", std::to_string(p.x), std::to_string(p.y), "click"}), 0);
    ASSERT_TRUE(WaitFor([](const Event &e) { return e.name == "MENU" && e.Get("open") == "600"; }));
    HWND pop = PullDown(600);
    ASSERT_TRUE(WaitFor([](const Event &e) { return e.name == "CLOSE" && e.Get("win") == "100"; }));
    Keys({"type", "xy"}, "150", "160");
    EXPECT_EQ(LastText("160"), "xy");
    EXPECT_FALSE(WinIsWindow(0, pop) && WinIsWindowVisible(pop));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    EXPECT_EQ(kill(app_, 0), 0) << "pmapp ended";
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// A minimized frame shows no menu bar: F10, a lone Alt and Alt with a bar mnemonic start no menu
// there, so the letters typed after them choose nothing; Alt+Space still opens the system menu,
// whose Restore brings the frame back.
TEST_F(MenuKeysTest, MinimizedFrame)
{
    Start(kTemplate, "100", "110");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND bar = WinWindowFromID(frame_, FID_MENU);
    ASSERT_TRUE(bar);
    auto state = [&] {
        SWP swp{};
        WinQueryWindowPos(frame_, &swp);
        return swp.fl & (SWP_MINIMIZE | SWP_RESTORE | SWP_MAXIMIZE);
    };
    ASSERT_EQ(Input({"key", "alt+F9"}), 0);
    for (int i = 0; i < 300 && !(state() & SWP_MINIMIZE); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(state() & SWP_MINIMIZE);
    const std::vector<std::string> cases[] = {
        {"key", "F10", "key", "e", "key", "c"},
        {"key", "Alt_L", "key", "e", "key", "c"},
        {"key", "alt+e", "key", "c"},
    };
    for (const auto &keys : cases) {
        SCOPED_TRACE(keys[1]);
        size_t from = ReadLog(log_).size();
        Keys(keys, "100", "110");
        EXPECT_EQ(Commands(from), std::vector<std::string>{});
        EXPECT_NE(WinQueryFocus(HWND_DESKTOP), bar);
        EXPECT_TRUE(Open().empty());
        EXPECT_TRUE(state() & SWP_MINIMIZE);
    }
    size_t from = ReadLog(log_).size();
    ASSERT_EQ(Input({"key", "alt+space", "key", "r"}), 0);
    for (int i = 0; i < 300 && (state() & SWP_MINIMIZE); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Commands(from),
              std::vector<std::string>{"SYSCOMMAND " + std::to_string(SC_RESTORE) + " MENU"});
    EXPECT_FALSE(state() & SWP_MINIMIZE);
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// A disabled bar item with a pull-down does not open: not on a press, not from MM_SELECTITEM,
// not with Alt and its mnemonic; the enabled item beside it does, and the keys typed after the
// disabled one reach the entry field.
TEST_F(MenuKeysTest, DisabledPullDownStaysShut)
{
    const char *tpl = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Menus", 100, 40, 200, 500, 300, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
    END
END
MENU 100
BEGIN
    SUBMENU "~File", 10, MIS_TEXT | MIS_SUBMENU, MIA_DISABLED
    BEGIN
        MENUITEM "~New", 11
    END
    SUBMENU "~Edit", 20
    BEGIN
        MENUITEM "~Copy", 21
    END
END
)";
    Start(tpl, "100", "110");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND bar = WinWindowFromID(frame_, FID_MENU);
    ASSERT_TRUE(bar);
    SWP swp{};
    WinQueryWindowPos(bar, &swp);
    auto at = [&](LONG x) {
        POINTL p{x, swp.cy / 2};
        WinMapWindowPoints(bar, HWND_DESKTOP, &p, 1);
        return std::vector<std::string>{"move", std::to_string(p.x), std::to_string(p.y), "click"};
    };
    std::vector<std::string> keys = at(10); // on File
    keys.insert(keys.end(), {"type", "a", "key", "alt+f", "type", "b"});
    Keys(keys, "100", "110");
    EXPECT_FALSE(WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(10, FALSE), MPFROM2SHORT(0, TRUE)));
    Keys({"type", "c"}, "100", "110");
    EXPECT_EQ(LastText("110"), "abc");
    EXPECT_FALSE(WaitFor([](const Event &e) { return e.name == "MENU"; }, 200)) << "a menu opened";
    // Edit, beside it, opens on a press: the press above was on File. File is 4 characters of
    // 8 pels and a margin of 8 on each side.
    ASSERT_EQ(Input(at(4 * 8 + 2 * 8 + 10)), 0);
    EXPECT_TRUE(WaitFor([](const Event &e) { return e.name == "MENU" && e.Get("open") == "20"; }));
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// The system menu of a frame without a menu bar or sizing border, from the keyboard: its
// pull-down opens with the items the frame's state disables skipped (Restore on a frame that is
// neither minimized nor maximized, Size without a sizing border), and Left and Right, with no
// other menu to go to, leave it as it is. Each case ends with the command Enter chose.
TEST_F(MenuKeysTest, SystemMenuWithoutAMenuBar)
{
    const char *tpl = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Plain", 100, 40, 200, 500, 300, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
    END
END
)";
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        USHORT command;
    };
    // clang-format off
    const Case cases[] = {
        {"Move, then Minimize past Size", {"key", "alt+space", "key", "Down", "key", "Return"},
         SC_MINIMIZE},
        {"Right and Left stay in the pull-down",
         {"key", "alt+space", "key", "Down", "key", "Right", "key", "Left", "key", "Return"},
         SC_MINIMIZE},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start(tpl, "100", "110");
        ASSERT_EQ(Input(c.keys), 0);
        auto commands = [&] {
            std::vector<std::string> got;
            for (const Event &e : ReadLog(log_))
                if (e.name == "SYSCOMMAND" && e.Get("source") == "MENU")
                    got.push_back(e.Get("id"));
            return got;
        };
        WaitFor([](const Event &e) { return e.name == "SYSCOMMAND"; });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(commands(), std::vector<std::string>{std::to_string(c.command)});
        if (HasFailure())
            std::cerr << std::ifstream(log_).rdbuf();
        desk_.reset();
    }
}

// Outside menu mode a command on the bar is chosen by a click on it: a press there and the
// release there. A release on it after a press elsewhere, or a press on it released elsewhere,
// chooses nothing.
TEST_F(MenuKeysTest, ACommandOnTheBarTakesAClickOnIt)
{
    struct Case {
        const char *what;
        const char *press, *release; // "help" or "client"
        std::vector<std::string> commands;
    };
    // clang-format off
    const Case cases[] = {
        {"a click on it", "help", "help", {"COMMAND 30 MENU pointer"}},
        {"a press elsewhere released on it", "client", "help", {}},
        {"a press on it released elsewhere", "help", "client", {}},
    };
    // clang-format on
    Start(kTemplate, "100", "110");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND bar = WinWindowFromID(frame_, FID_MENU), client = WinWindowFromID(frame_, FID_CLIENT);
    ASSERT_TRUE(bar && client);
    SWP swp{};
    WinQueryWindowPos(bar, &swp);
    // File and Edit are 4 characters of 8 pels and a margin of 8 on each side: Help follows.
    POINTL help{2 * (4 * 8 + 2 * 8) + 10, swp.cy / 2}, empty{300, 100};
    WinMapWindowPoints(bar, HWND_DESKTOP, &help, 1);
    WinMapWindowPoints(client, HWND_DESKTOP, &empty, 1);
    auto at = [&](const char *where) {
        POINTL p = std::string(where) == "help" ? help : empty;
        return std::vector<std::string>{"move", std::to_string(p.x), std::to_string(p.y)};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        size_t from = ReadLog(log_).size();
        std::vector<std::string> steps = at(c.press), up = at(c.release);
        steps.push_back("press");
        steps.insert(steps.end(), up.begin(), up.end());
        steps.push_back("release");
        ASSERT_EQ(Input(steps), 0);
        for (int i = 0; i < 100 && Commands(from) != c.commands; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(Commands(from), c.commands);
        std::this_thread::sleep_for(std::chrono::milliseconds(400)); // no double click next
    }
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// A double click on the system menu closes the window (SC_CLOSE, once); a single click only
// opens its pull-down.
TEST_F(MenuKeysTest, DoubleClickOnTheSystemMenuCloses)
{
    std::string tpl = kTemplate;
    const std::string loginput = "        LOGINPUT\n    BEGIN\n        ENTRYFIELD \"\", 110";
    tpl.replace(tpl.find(loginput), std::string("        LOGINPUT\n").size(),
                "        LOGINPUT\n        ON CLOSE LOG \"close asked\"\n");
    Start(tpl, "100", "110");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND sys = WinWindowFromID(frame_, FID_SYSMENU);
    ASSERT_TRUE(sys);
    SWP swp{};
    WinQueryWindowPos(sys, &swp);
    POINTL p{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(sys, HWND_DESKTOP, &p, 1);
    std::vector<std::string> at = {"move", std::to_string(p.x), std::to_string(p.y)};
    auto closes = [&] {
        std::vector<std::string> got;
        for (const std::string &c : Commands(0))
            if (c == "SYSCOMMAND " + std::to_string(SC_CLOSE) + " MENU pointer")
                got.push_back(c);
        return got.size();
    };
    std::vector<std::string> click = at;
    click.push_back("click");
    ASSERT_EQ(Input(click), 0);
    EXPECT_TRUE(WaitFor([](const Event &e) {
        return e.name == "MENU" && e.Get("open") == std::to_string(SC_SYSMENU);
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(closes(), 0u);
    ASSERT_EQ(Input({"key", "Escape", "key", "Escape"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // no double click with it
    std::vector<std::string> dclick = at;
    dclick.push_back("dclick");
    ASSERT_EQ(Input(dclick), 0);
    EXPECT_TRUE(WaitFor([](const Event &e) { return e.name == "LOG"; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(closes(), 1u);
    EXPECT_TRUE(Open().empty());
    Keys({"type", "a"}, "100", "110");
    EXPECT_EQ(LastText("110"), "a");
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// Dragging with button 1 held, each case from the entry field with no menu open: the highlight
// follows the pointer across the bar, the pull-downs, a cascade and the pop-up, opening the
// pull-down of an item it reaches; the release on an item chooses it once, on an item with a
// pull-down leaves that open, on a disabled item chooses nothing, outside the menus ends the
// menu. A case without a release is looked at with the button still held. The witnesses:
// commands, open menus, the items with MIA_HILITED and the focus.
TEST_F(MenuKeysTest, DraggingAcrossItems)
{
    struct Case {
        const char *what;
        std::vector<std::string> steps; // "at W" (the pointer to W), "press", "release",
                                        // "click button"; W: file, edit, help, field, or
                                        // "ID:N", item N of pull-down (or pop-up) ID
        std::vector<std::string> commands;
        std::set<int> open;
        std::set<int> hilited;
        const char *focus;
    };
    // clang-format off
    const Case cases[] = {
        {"from File onto Edit: Edit's pull-down opens instead",
         {"at file", "press", "at edit"}, {}, {20}, {20}, "bar"},
        {"released there, it stays open", {"at file", "press", "at edit", "release"}, {}, {20},
         {20}, "bar"},
        {"back onto File", {"at file", "press", "at edit", "at file"}, {}, {10}, {10}, "bar"},
        {"down the pull-down the item under the pointer is highlighted",
         {"at file", "press", "at 10:0", "at 10:1"}, {}, {10}, {10, 12}, "bar"},
        {"released on it, it is chosen", {"at file", "press", "at 10:0", "at 10:1", "release"},
         {"COMMAND 12 MENU pointer"}, {}, {}, "field"},
        {"off the menus nothing is highlighted", {"at file", "press", "at 10:1", "at field"}, {},
         {10}, {10}, "bar"},
        {"on a disabled item nothing is highlighted", {"at file", "press", "at 10:1", "at 10:2"},
         {}, {10}, {10}, "bar"},
        {"released on a disabled item, the menu stays",
         {"at file", "press", "at 10:1", "at 10:2", "release"}, {}, {10}, {10}, "bar"},
        {"released outside the menus, the menu ends",
         {"at file", "press", "at 10:1", "at field", "release"}, {}, {}, {}, "field"},
        {"onto a cascade item its cascade opens", {"at file", "press", "at 10:4"}, {}, {10, 14},
         {10, 14}, "bar"},
        {"released on the cascade item, the cascade stays open",
         {"at file", "press", "at 10:4", "release"}, {}, {10, 14}, {10, 14}, "bar"},
        {"into the cascade and released on an item",
         {"at file", "press", "at 10:4", "at 14:0", "at 14:1", "release"},
         {"COMMAND 142 MENU pointer"}, {}, {}, "field"},
        {"from the cascade item to another item, the cascade closes",
         {"at file", "press", "at 10:4", "at 10:1"}, {}, {10}, {10, 12}, "bar"},
        {"onto a command of the bar, released there",
         {"at file", "press", "at 10:0", "at help", "release"}, {"COMMAND 30 MENU pointer"}, {},
         {}, "field"},
        {"a press on a command of the bar dragged onto File", {"at help", "press", "at file"}, {},
         {10}, {10}, "bar"},
        {"in the pop-up, pressed on an item, released on another",
         {"click button", "at 600:0", "press", "at 600:1", "release"},
         {"COMMAND 62 MENU pointer"}, {}, {}, "button"},
        {"into the pop-up's cascade",
         {"click button", "at 600:0", "press", "at 600:2", "at 63:0", "release"},
         {"COMMAND 631 MENU pointer"}, {}, {}, "button"},
        {"off the pop-up's items", {"click button", "at 600:0", "press", "at 600:1", "at field"},
         {}, {600}, {}, "popup"},
    };
    // clang-format on
    Start(kTemplate, "100", "110");
    OpenQueue();
    HWND bar = WinWindowFromID(frame_, FID_MENU);
    HWND client = WinWindowFromID(frame_, FID_CLIENT);
    HWND field = WinWindowFromID(client ? client : frame_, 110);
    HWND button = WinWindowFromID(client ? client : frame_, 120);
    ASSERT_TRUE(bar && field && button);
    LONG cyItem = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    // The desktop point of a place: x from the left and y from the top of window h.
    auto point = [&](HWND h, LONG x, LONG yFromTop) {
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        POINTL p{x, swp.cy - yFromTop};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        return std::vector<std::string>{"move", std::to_string(p.x), std::to_string(p.y)};
    };
    // The ids whose items are MIA_HILITED in the bar's tree and the pop-up's.
    auto hilited = [&] {
        std::set<int> out;
        for (int id : {10, 11, 12, 13, 14, 15, 141, 142, 20, 21, 22, 30})
            if (SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                        MPFROMSHORT(MIA_HILITED))))
                out.insert(id);
        if (HWND pop = PullDown(600))
            for (int id : {61, 62, 63, 631})
                if (SHORT1FROMMR(WinSendMsg(pop, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                            MPFROMSHORT(MIA_HILITED))))
                    out.insert(id);
        return out;
    };
    auto focus = [&]() -> std::string {
        HWND f = WinQueryFocus(HWND_DESKTOP);
        if (f && f == PullDown(600))
            return "popup";
        return f == field ? "field" : f == bar ? "bar" : f == button ? "button" : "other";
    };
    auto click = [&](HWND h) {
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        std::vector<std::string> steps = point(h, swp.cx / 2, swp.cy / 2);
        steps.push_back("click");
        return Input(steps);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        size_t from = ReadLog(log_).size();
        bool held = false;
        for (const std::string &step : c.steps) {
            SCOPED_TRACE(step);
            if (step == "press" || step == "release") {
                ASSERT_EQ(Input({step}), 0);
                held = step == "press";
            } else if (step == "click button") {
                ASSERT_EQ(click(button), 0);
            } else {
                std::string where = step.substr(3);
                std::vector<std::string> move;
                if (where == "file" || where == "edit" || where == "help") {
                    // Each bar item is 4 characters of 8 pels and a margin of 8 on each side.
                    LONG n = where == "file" ? 0 : where == "edit" ? 1 : 2;
                    move = point(bar, n * (4 * 8 + 2 * 8) + 10, 5);
                } else if (where == "field") {
                    SWP swp{};
                    WinQueryWindowPos(field, &swp);
                    move = point(field, swp.cx / 2, swp.cy / 2);
                } else {
                    int id = std::stoi(where), n = std::stoi(where.substr(where.find(':') + 1));
                    HWND pull = 0;
                    for (int i = 0; i < 200 && !(pull && WinIsWindowVisible(pull)); ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        pull = PullDown(id);
                    }
                    ASSERT_TRUE(pull && WinIsWindowVisible(pull));
                    // Pull-down 10 has a separator (6 pels high) before its fifth item.
                    LONG top = n * cyItem - (id == 10 && n > 3 ? cyItem - 6 : 0);
                    move = point(pull, 10, top + cyItem / 2);
                }
                ASSERT_EQ(Input(move), 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        auto done = [&] {
            return Commands(from) == c.commands && Open() == c.open && hilited() == c.hilited &&
                   focus() == c.focus;
        };
        for (int i = 0; i < 300 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(Commands(from), c.commands);
        EXPECT_EQ(Open(), c.open);
        EXPECT_EQ(hilited(), c.hilited);
        EXPECT_EQ(focus(), c.focus);
        // Back to the entry field with nothing open and the button up.
        if (held) {
            ASSERT_EQ(Input({"release"}), 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        for (int i = 0; i < 4 && !Open().empty(); ++i) {
            ASSERT_EQ(Input({"key", "Escape"}), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        if (focus() != "field") {
            ASSERT_EQ(Input({"key", "Escape"}), 0);
            ASSERT_EQ(click(field), 0);
            for (int k = 0; k < 100 && focus() != "field"; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(focus(), "field");
        ASSERT_TRUE(Open().empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(400)); // no double click next
    }
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
}

// Three frames side by side, each with the min/max buttons its flags ask for.
const char *kButtonFrames = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Both", 100, 20, 400, 300, 200, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
    END
END
WINDOWTEMPLATE 150
BEGIN
    FRAME "Hide", 150, 400, 400, 300, 200, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_HIDEBUTTON | FCF_MAXBUTTON
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
    END
END
WINDOWTEMPLATE 170
BEGIN
    FRAME "Max", 170, 20, 100, 300, 200, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MAXBUTTON
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 180, 10, 10, 200, 20
            FOCUS
    END
END
)";

// The frame's min/max control: a click (the press and the release on one button) posts the
// button's system command with the pointer flag, and the frame carries it out; the button of the
// state the frame is in is the restore button. Each case puts a frame into a state (as another
// program would, with WinSetWindowPos), clicks, and reads the commands, the frame's state and
// the control's commands from the left; the frame is put back afterwards.
TEST_F(MenuKeysTest, MinMaxButtons)
{
    struct Case {
        const char *what;
        const char *win;                // the frame: 100 both buttons, 150 hide and
                                        // maximize, 170 maximize alone
        ULONG state;                    // the frame's state before the steps
        std::vector<std::string> steps; // "press N", "release N" (button N from the left),
                                        // "release title", "select ID" (MM_SELECTITEM)
        std::vector<USHORT> commands;   // system commands from the control
        bool byPointer;
        const char *after; // "normal", "maximized", "minimized", "hidden"
        std::vector<USHORT> buttons;
    };
    // clang-format off
    const Case cases[] = {
        {"a frame's buttons", "100", 0, {}, {}, false, "normal", {SC_MINIMIZE, SC_MAXIMIZE}},
        {"a maximized frame's", "100", SWP_MAXIMIZE, {}, {}, false, "maximized",
         {SC_MINIMIZE, SC_RESTORE}},
        {"a minimized frame's", "100", SWP_MINIMIZE, {}, {}, false, "minimized",
         {SC_RESTORE, SC_MAXIMIZE}},
        {"a click on maximize", "100", 0, {"press 1", "release 1"}, {SC_MAXIMIZE}, true,
         "maximized", {SC_MINIMIZE, SC_RESTORE}},
        {"a click on restore", "100", SWP_MAXIMIZE, {"press 1", "release 1"}, {SC_RESTORE}, true,
         "normal", {SC_MINIMIZE, SC_MAXIMIZE}},
        {"a click on minimize", "100", 0, {"press 0", "release 0"}, {SC_MINIMIZE}, true,
         "minimized", {SC_RESTORE, SC_MAXIMIZE}},
        {"a click on minimize of a maximized frame", "100", SWP_MAXIMIZE,
         {"press 0", "release 0"}, {SC_MINIMIZE}, true, "minimized", {SC_RESTORE, SC_MAXIMIZE}},
        {"pressed on one button, released on the other", "100", 0, {"press 0", "release 1"}, {},
         false, "normal", {SC_MINIMIZE, SC_MAXIMIZE}},
        {"pressed on a button, released off it", "100", 0, {"press 1", "release title"}, {},
         false, "normal", {SC_MINIMIZE, SC_MAXIMIZE}},
        {"a program chooses restore of a minimized frame", "100", SWP_MINIMIZE,
         {"select restore"}, {SC_RESTORE}, false, "normal", {SC_MINIMIZE, SC_MAXIMIZE}},
        {"a hide button in the minimize button's place", "150", 0, {"press 0", "release 0"},
         {SC_HIDE}, true, "hidden", {SC_HIDE, SC_MAXIMIZE}},
        {"the maximize button of the hide frame", "150", 0, {"press 1", "release 1"},
         {SC_MAXIMIZE}, true, "maximized", {SC_HIDE, SC_RESTORE}},
        {"a maximize button alone", "170", 0, {"press 0", "release 0"}, {SC_MAXIMIZE}, true,
         "maximized", {SC_RESTORE}},
    };
    // clang-format on
    Start(kButtonFrames, "170", "180");
    OpenQueue();
    auto window = [&](const std::string &win) {
        HWND h = 0;
        for (const Event &e : ReadLog(log_))
            if (e.name == "SHOW" && e.Get("win") == win)
                h = std::stoul(e.Get("hwnd"), nullptr, 0);
        return h;
    };
    LONG bw = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HWND frame = window(c.win);
        HWND mm = WinWindowFromID(frame, FID_MINMAX);
        ASSERT_TRUE(frame && mm);
        auto state = [&]() -> std::string {
            SWP swp{};
            WinQueryWindowPos(frame, &swp);
            if (!WinIsWindowVisible(frame))
                return "hidden";
            return swp.fl & SWP_MAXIMIZE   ? "maximized"
                   : swp.fl & SWP_MINIMIZE ? "minimized"
                                           : "normal";
        };
        auto buttons = [&] {
            std::vector<USHORT> ids;
            SHORT n = SHORT1FROMMR(WinSendMsg(mm, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
            for (SHORT i = 0; i < n; ++i)
                ids.push_back(
                    SHORT1FROMMR(WinSendMsg(mm, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID)));
            return ids;
        };
        auto sysCommands = [&](size_t from) {
            std::vector<std::string> out;
            std::vector<Event> all = ReadLog(log_);
            for (size_t i = from; i < all.size(); ++i)
                if (all[i].name == "SYSCOMMAND" && all[i].Get("win") == c.win &&
                    all[i].Get("source") == "MENU")
                    out.push_back(all[i].Get("id") +
                                  (all[i].Get("pointer") == "1" ? " pointer" : ""));
            return out;
        };
        if (c.state) {
            WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, c.state);
            for (int i = 0; i < 300 && state() == "normal"; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        size_t from = ReadLog(log_).size();
        // The control's place now (a maximized frame has moved it).
        SWP swp{};
        WinQueryWindowPos(mm, &swp);
        for (const std::string &step : c.steps) {
            SCOPED_TRACE(step);
            std::istringstream in(step);
            std::string verb, what;
            in >> verb >> what;
            if (verb == "select") {
                WinSendMsg(mm, MM_SELECTITEM, MPFROM2SHORT(SC_RESTORE, FALSE),
                           MPFROM2SHORT(0, TRUE));
                continue;
            }
            POINTL p{0, swp.cy / 2};
            HWND h = mm;
            if (what == "title") {
                h = WinWindowFromID(frame, FID_TITLEBAR);
                p.x = 10;
            } else {
                p.x = std::stoi(what) * bw + bw / 2;
            }
            WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
            ASSERT_EQ(Input({"move", std::to_string(p.x), std::to_string(p.y), verb}), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::vector<std::string> want;
        for (USHORT cmd : c.commands)
            want.push_back(std::to_string(cmd) + (c.byPointer ? " pointer" : ""));
        for (int i = 0; i < 300 && (sysCommands(from) != want || state() != c.after); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(sysCommands(from), want);
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(buttons(), c.buttons);
        // Back to normal, shown, for the next case.
        WinShowWindow(frame, TRUE);
        WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
        for (int i = 0; i < 300 && state() != "normal"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(state(), "normal");
        std::this_thread::sleep_for(std::chrono::milliseconds(400)); // no double click next
    }
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
}

// The maximize button turns into the restore button on the screen too: drawn differently while
// the frame is maximized (as another program maximizes it), and as before once it is restored.
TEST_F(MenuKeysTest, RestoreButtonLooksDifferent)
{
    Start(kButtonFrames, "170", "180");
    OpenQueue();
    HWND frame = 0;
    for (const Event &e : ReadLog(log_))
        if (e.name == "SHOW" && e.Get("win") == "100")
            frame = std::stoul(e.Get("hwnd"), nullptr, 0);
    HWND mm = WinWindowFromID(frame, FID_MINMAX);
    ASSERT_TRUE(frame && mm);
    LONG bw = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    // The pels of the second button, every other one in each direction.
    auto look = [&] {
        SWP swp{};
        WinQueryWindowPos(mm, &swp);
        std::vector<LONG> pels;
        for (LONG y = 0; y < swp.cy; y += 2)
            for (LONG x = bw; x < 2 * bw; x += 2) {
                POINTL p{x, y};
                WinMapWindowPoints(mm, HWND_DESKTOP, &p, 1);
                pels.push_back(ScreenPel(hab_, p.x, p.y));
            }
        return pels;
    };
    auto settle = [&](ULONG fl) {
        WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, fl);
        for (int i = 0; i < 300; ++i) {
            SWP swp{};
            WinQueryWindowPos(frame, &swp);
            if (!(swp.fl & SWP_MAXIMIZE) == !(fl & SWP_MAXIMIZE))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // painted
    };
    std::vector<LONG> normal = look();
    settle(SWP_MAXIMIZE);
    std::vector<LONG> maximized = look();
    settle(SWP_RESTORE);
    std::vector<LONG> restored = look();
    EXPECT_NE(maximized, normal);
    EXPECT_EQ(restored, normal);
}

} // namespace
