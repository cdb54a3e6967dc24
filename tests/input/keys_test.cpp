/*
 * keys_test.cpp: the platform's own windows answering keys and clicks, typed and clicked
 * through pminput on private desktops into pmapp: the dialog manager's keys (Tab, Backtab, the
 * arrows in a radio group, Enter, Esc, mnemonics with and without Alt, space on a check box),
 * the editing keys of entry fields and MLEs (insert and overwrite, Backspace, Delete, Home and
 * End, arrows, Shift selection, the text limit, read-only, the clipboard keys), and bad input.
 * The witnesses are pmapp's event log and what the test reads from the windows itself. A test
 * that makes a message queue here binds this process to its desktop: ctest runs each test in a
 * process of its own.
 */
#include "keyfixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using keytest::Event;
using keytest::ReadLog;

// The main window has an entry field (110, focused) and an MLE (120); the dialog (200), opened
// over it, has a text with a mnemonic before an entry field, a radio group, a check box, a
// default push button that does not end the dialog, OK and Cancel.
const char *kTemplate = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Editing", 100, 40, 200, 500, 300
        LOGINPUT
        ON CLOSE QUIT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 300, 20
            FOCUS
        MLE "", 120, 10, 50, 300, 100
    END
END
DLGTEMPLATE 200
BEGIN
    DIALOG "Keys", 200, 100, 100, 320, 240
    BEGIN
        LTEXT "~Name", 201, 10, 200, 60, 16
        ENTRYFIELD "", 202, 80, 200, 150, 18
            FOCUS
        AUTORADIOBUTTON "~Red", 203, 10, 170, 80, 16, WS_GROUP
        AUTORADIOBUTTON "~Green", 204, 10, 150, 80, 16
        AUTORADIOBUTTON "Bl~ue", 205, 10, 130, 80, 16
        AUTOCHECKBOX "~Bold", 206, 10, 100, 80, 16, WS_GROUP
        DEFPUSHBUTTON "~Apply", 207, 10, 10, 60, 24, WS_GROUP
            ON CLICK SETTEXT 202, "applied"
        PUSHBUTTON "OK", DID_OK, 80, 10, 60, 24
        PUSHBUTTON "Cancel", DID_CANCEL, 150, 10, 60, 24
    END
END
)";

class KeysTest : public keytest::InputFixture {
  protected:
    using InputFixture::Start;
    // A desktop with pmapp; with dialog, the dialog opened modeless over the main window.
    void Start(bool dialog)
    {
        Start(std::string(kTemplate) + (dialog ? "ON START OPEN 200 MODELESS\n" : ""),
              dialog ? "200" : "100", dialog ? "202" : "110");
    }
};

// The dialog manager: each case starts on a fresh dialog with the focus on the entry field 202
// and waits for the lines it expects (and a little longer, for lines it does not).
TEST_F(KeysTest, DialogManagerKeys)
{
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        std::vector<std::string> want; // the dialog's FOCUS, CHECK, COMMAND and CLOSE lines
    };
    auto tab = [](int n) {
        std::vector<std::string> k;
        for (int i = 0; i < n; ++i)
            k.insert(k.end(), {"key", "Tab"});
        return k;
    };
    auto plus = [](std::vector<std::string> a, const std::vector<std::string> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"Tab walks every tab stop and wraps",
         tab(8),
         {"FOCUS 203", "FOCUS 204", "FOCUS 205", "FOCUS 206", "FOCUS 207", "FOCUS 1", "FOCUS 2",
          "FOCUS 202"}},
        {"Backtab walks back and wraps",
         {"key", "shift+Tab", "key", "shift+Tab", "key", "shift+Tab"},
         {"FOCUS 2", "FOCUS 1", "FOCUS 207"}},
        {"arrows move inside the radio group, checking, and wrap",
         plus(tab(1), {"key", "Down", "key", "Down", "key", "Down", "key", "Up"}),
         {"FOCUS 203", "FOCUS 204", "CHECK 204=1", "FOCUS 205", "CHECK 205=1", "CHECK 204=0",
          "FOCUS 203", "CHECK 203=1", "CHECK 205=0", "FOCUS 205", "CHECK 203=0", "CHECK 205=1"}},
        {"Enter in the entry field presses the default button", {"key", "Return"}, {"COMMAND 207"}},
        {"Enter on a focused push button presses it",
         plus(tab(7), {"key", "Return"}),
         {"FOCUS 203", "FOCUS 204", "FOCUS 205", "FOCUS 206", "FOCUS 207", "FOCUS 1", "FOCUS 2",
          "COMMAND 2", "CLOSE 200=2"}},
        {"Esc cancels", {"key", "Escape"}, {"COMMAND 2", "CLOSE 200=2"}},
        {"a mnemonic with Alt from the entry field",
         {"key", "alt+g"},
         {"FOCUS 204", "CHECK 204=1"}},
        {"a mnemonic without Alt from a button",
         plus(tab(1), {"type", "b"}),
         {"FOCUS 203", "FOCUS 206", "CHECK 206=1"}},
        {"a text's mnemonic focuses the next tab stop",
         plus(tab(1), {"key", "alt+n"}),
         {"FOCUS 203", "FOCUS 202"}},
        {"space on a focused check box toggles it",
         plus(tab(4), {"type", " ", "type", " ", "type", " "}),
         {"FOCUS 203", "FOCUS 204", "FOCUS 205", "FOCUS 206", "CHECK 206=1", "CHECK 206=0",
          "CHECK 206=1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start(true);
        ASSERT_EQ(Input(c.keys), 0);
        for (int i = 0; i < 300 && DialogLines().size() < c.want.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(150)); // and nothing more follows
        EXPECT_EQ(DialogLines(), c.want);
        if (HasFailure())
            std::cerr << std::ifstream(log_).rdbuf();
        desk_.reset();
    }
}

// The editing keys of an entry field (110) and an MLE (120): each case sets the text, the
// selection (anchor, cursor), the limit and the read-only state from here, types, and reads back
// the text and the selection. The MLE takes the focus by a click on it first.
TEST_F(KeysTest, EditingKeys)
{
    Start(false);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(hmq);
    HWND client = WinWindowFromID(frame_, FID_CLIENT);
    HWND entry = WinWindowFromID(client, 110), mle = WinWindowFromID(client, 120);
    ASSERT_TRUE(entry && mle);
    struct Case {
        const char *what;
        bool isMle;
        const char *start;
        int anchor, cursor;
        long limit; // -1: as made (32 for the field, none for the MLE)
        bool readOnly;
        std::vector<std::string> keys;
        const char *want;
        int selFirst, selEnd;
    };
    const Case cases[] = {
        {"typing", false, "", 0, 0, -1, false, {"type", "Hello, World!"}, "Hello, World!", 13, 13},
        {"typing at the cursor",
         false,
         "abc",
         3,
         3,
         -1,
         false,
         {"key", "Left", "key", "Left", "type", "X"},
         "aXbc",
         2,
         2},
        {"overwrite mode",
         false,
         "abcd",
         1,
         1,
         -1,
         false,
         {"key", "Insert", "type", "XY", "key", "Insert", "type", "Z"},
         "aXYZd",
         4,
         4},
        {"overwrite at the end inserts",
         false,
         "ab",
         2,
         2,
         -1,
         false,
         {"key", "Insert", "type", "cd", "key", "Insert"},
         "abcd",
         4,
         4},
        {"Backspace",
         false,
         "abcd",
         4,
         4,
         -1,
         false,
         {"key", "BackSpace", "key", "BackSpace"},
         "ab",
         2,
         2},
        {"Backspace at the start", false, "ab", 0, 0, -1, false, {"key", "BackSpace"}, "ab", 0, 0},
        {"Delete after Home",
         false,
         "abcd",
         4,
         4,
         -1,
         false,
         {"key", "Home", "key", "Delete"},
         "bcd",
         0,
         0},
        {"Delete at the end", false, "ab", 2, 2, -1, false, {"key", "Delete"}, "ab", 2, 2},
        {"Shift selection replaced by typing",
         false,
         "hello world",
         11,
         11,
         -1,
         false,
         {"key", "Home", "key", "shift+Right", "key", "shift+Right", "key", "shift+Right", "key",
          "shift+Right", "key", "shift+Right", "type", "J"},
         "J world",
         1,
         1},
        {"Shift+Left from End selects",
         false,
         "hello world",
         0,
         0,
         -1,
         false,
         {"key", "End", "key", "shift+Left", "key", "shift+Left", "key", "shift+Left"},
         "hello world",
         8,
         11},
        {"Shift+End then Delete",
         false,
         "hello world",
         6,
         6,
         -1,
         false,
         {"key", "shift+End", "key", "Delete"},
         "hello ",
         6,
         6},
        {"an arrow ends the selection",
         false,
         "abcdef",
         1,
         4,
         -1,
         false,
         {"key", "Right", "type", "X"},
         "abcdeXf",
         6,
         6},
        {"Ctrl+Left by words",
         false,
         "one two",
         7,
         7,
         -1,
         false,
         {"key", "ctrl+Left", "type", "X"},
         "one Xtwo",
         5,
         5},
        {"the limit stops typing", false, "", 0, 0, 5, false, {"type", "abcdefg"}, "abcde", 5, 5},
        {"the default limit is 32",
         false,
         "",
         0,
         0,
         -1,
         false,
         {"type", "0123456789012345678901234567890123456789"},
         "01234567890123456789012345678901",
         32,
         32},
        {"a limit of 0", false, "", 0, 0, 0, false, {"type", "abc"}, "", 0, 0},
        {"a limit of 65535", false, "", 0, 0, 65535, false, {"type", "abc"}, "abc", 3, 3},
        {"a selection makes room under the limit",
         false,
         "abcde",
         0,
         2,
         5,
         false,
         {"type", "XYZ"},
         "XYcde",
         2,
         2},
        {"read-only",
         false,
         "ro",
         2,
         2,
         -1,
         true,
         {"type", "x", "key", "BackSpace", "key", "shift+Delete"},
         "ro",
         2,
         2},
        {"read-only moves the cursor", false, "ro", 2, 2, -1, true, {"key", "Home"}, "ro", 0, 0},
        {"copy and paste",
         false,
         "hello",
         0,
         5,
         -1,
         false,
         {"key", "ctrl+Insert", "key", "End", "key", "shift+Insert"},
         "hellohello",
         10,
         10},
        {"cut and paste",
         false,
         "hello world",
         0,
         6,
         -1,
         false,
         {"key", "shift+Delete", "key", "End", "key", "shift+Insert"},
         "worldhello ",
         11,
         11},
        {"MLE: Enter and typing",
         true,
         "",
         0,
         0,
         -1,
         false,
         {"type", "ab", "key", "Return", "type", "cd"},
         "ab\ncd",
         5,
         5},
        {"MLE: Up keeps the column",
         true,
         "abc\nde",
         6,
         6,
         -1,
         false,
         {"key", "Up", "type", "X"},
         "abXc\nde",
         3,
         3},
        {"MLE: Down to a shorter line",
         true,
         "abcd\nx\nyz",
         3,
         3,
         -1,
         false,
         {"key", "Down", "type", "Q"},
         "abcd\nxQ\nyz",
         7,
         7},
        {"MLE: Home and End of a line",
         true,
         "ab\ncd",
         4,
         4,
         -1,
         false,
         {"key", "Home", "type", "<", "key", "End", "type", ">"},
         "ab\n<cd>",
         7,
         7},
        {"MLE: Backspace joins lines",
         true,
         "ab\ncd",
         3,
         3,
         -1,
         false,
         {"key", "BackSpace"},
         "abcd",
         2,
         2},
        {"MLE: Shift+Down selects",
         true,
         "ab\ncd",
         0,
         0,
         -1,
         false,
         {"key", "shift+Down"},
         "ab\ncd",
         0,
         3},
        {"MLE: the limit", true, "", 0, 0, 3, false, {"type", "abcdef"}, "abc", 3, 3},
        {"MLE: read-only", true, "x", 1, 1, -1, true, {"type", "y", "key", "Return"}, "x", 1, 1},
    };
    bool mleFocused = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HWND h = c.isMle ? mle : entry;
        const char *id = c.isMle ? "120" : "110";
        if (c.isMle && !mleFocused) {
            SWP swp{};
            WinQueryWindowPos(mle, &swp);
            POINTL p{swp.x + swp.cx / 2, swp.y + swp.cy / 2};
            WinMapWindowPoints(client, HWND_DESKTOP, &p, 1);
            ASSERT_EQ(Input({"move", std::to_string(p.x), std::to_string(p.y), "click"}), 0);
            ASSERT_TRUE(
                WaitFor([](const Event &e) { return e.name == "FOCUS" && e.Get("id") == "120"; }));
            mleFocused = true;
        }
        ASSERT_TRUE(WinSetWindowText(h, c.start));
        if (c.isMle) {
            WinSendMsg(h, MLM_SETTEXTLIMIT, MPFROMLONG(c.limit), MPVOID);
            WinSendMsg(h, MLM_SETSEL, MPFROMLONG(c.anchor), MPFROMLONG(c.cursor));
            WinSendMsg(h, MLM_SETREADONLY, MPFROMSHORT(c.readOnly), MPVOID);
        } else {
            WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(c.limit < 0 ? 32 : c.limit), MPVOID);
            WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(c.anchor, c.cursor), MPVOID);
            WinSendMsg(h, EM_SETREADONLY, MPFROMSHORT(c.readOnly), MPVOID);
        }
        Keys(c.keys, "100", id);
        EXPECT_EQ(Text(h), c.want);
        MRESULT sel = c.isMle ? WinSendMsg(h, MLM_QUERYSEL, MPFROMLONG(MLFQS_MINMAXSEL), MPVOID)
                              : WinSendMsg(h, EM_QUERYSEL, MPVOID, MPVOID);
        EXPECT_EQ(SHORT1FROMMR(sel), c.selFirst);
        EXPECT_EQ(SHORT2FROMMR(sel), c.selEnd);
    }
    // The owner heard of typed text: pmapp's TEXT lines.
    std::stringstream all;
    all << std::ifstream(log_).rdbuf();
    EXPECT_NE(all.str().find("TEXT win=100 id=110 text=\"Hello, World!\"\n"), std::string::npos);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// A frame with a menu bar and an accelerator table; its entry field has the focus.
const char *kAccelTemplate = R"(
WINDOWTEMPLATE 300
BEGIN
    FRAME "Accel", 300, 40, 200, 400, 300, WS_VISIBLE,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_MENU | FCF_ACCELTABLE
    BEGIN
        ENTRYFIELD "", 310, 10, 10, 200, 20
            FOCUS
    END
END
MENU 300
BEGIN
    SUBMENU "~File", 320
    BEGIN
        MENUITEM "~Open\tCtrl+O", 11
    END
END
ACCELTABLE 300
BEGIN
    "^O", 11
    VK_F2, 12, VIRTUALKEY
    "s", 13, ALT
END
)";

// Accelerator tables and the system table, translated on the way to the focus window: the
// frame's COMMAND, SYSCOMMAND, MENU, MINIMIZE and CLOSE lines, and the field's text.
TEST_F(KeysTest, AcceleratorsAndSystemKeys)
{
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        std::vector<std::string> want;
        const char *text; // the entry field's text afterwards (nullptr: the frame is gone)
    };
    const Case cases[] = {
        {"Ctrl+O from the table", {"key", "ctrl+o"}, {"COMMAND 11 ACCELERATOR"}, ""},
        {"a virtual key from the table", {"key", "F2"}, {"COMMAND 12 ACCELERATOR"}, ""},
        {"Alt and a character from the table", {"key", "alt+s"}, {"COMMAND 13 ACCELERATOR"}, ""},
        {"keys not in a table are typed", {"type", "os"}, {}, "os"},
        {"Alt+F4 closes the frame", {"key", "alt+F4"}, {"SYSCOMMAND 32772", "CLOSE"}, nullptr},
        {"Alt+F9 minimizes", {"key", "alt+F9"}, {"SYSCOMMAND 32770", "MINIMIZE"}, ""},
        {"F10 opens the menu bar", {"key", "F10"}, {"SYSCOMMAND 32774", "MENU"}, ""},
        {"a lone Alt opens the menu bar", {"key", "Alt_L"}, {"SYSCOMMAND 32774", "MENU"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start(kAccelTemplate, "300", "310");
        ASSERT_EQ(Input(c.keys), 0);
        auto lines = [&] {
            std::vector<std::string> out;
            std::vector<Event> all = ReadLog(log_);
            for (size_t i = mark_; i < all.size(); ++i) {
                const Event &e = all[i];
                if (e.Get("win") != "300")
                    continue;
                if (e.name == "COMMAND")
                    out.push_back("COMMAND " + e.Get("id") + " " + e.Get("source"));
                if (e.name == "SYSCOMMAND")
                    out.push_back("SYSCOMMAND " + e.Get("id"));
                if ((e.name == "MENU" && e.f.count("open")) || e.name == "MINIMIZE" ||
                    e.name == "CLOSE")
                    out.push_back(e.name);
            }
            return out;
        };
        for (int i = 0; i < 300 && lines().size() < c.want.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(lines(), c.want);
        if (c.text) {
            EXPECT_EQ(LastText("310"), c.text);
        }
        if (HasFailure())
            std::cerr << std::ifstream(log_).rdbuf();
        desk_.reset();
    }
}

// Bad input: a dialog ended by its own Enter while more keys wait in the queue (the release of
// Enter is for a window that is gone): the keys after it reach the main window's entry field,
// which has the focus again, each once.
TEST_F(KeysTest, KeysQueuedBehindAClosingDialog)
{
    Start(true);
    std::vector<std::string> keys;
    for (int i = 0; i < 6; ++i)
        keys.insert(keys.end(), {"key", "Tab"});
    keys.insert(keys.end(), {"key", "Return", "type", "after"});
    ASSERT_EQ(Input(keys), 0);
    ASSERT_TRUE(WaitFor([](const Event &e) {
        return e.name == "CLOSE" && e.Get("win") == "200" && e.Get("result") == "1";
    }));
    for (int i = 0; i < 300 && LastText("110") != "after"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(LastText("110"), "after");
    EXPECT_EQ(LastText("202"), ""); // nothing went to the dialog's field
    if (HasFailure())
        std::cerr << std::ifstream(log_).rdbuf();
}

// List boxes in single, multiple and extended selection, and one without items.
const char *kListTemplate = R"(
WINDOWTEMPLATE 400
BEGIN
    FRAME "Lists", 400, 20, 100, 600, 300
        LOGINPUT
    BEGIN
        LISTBOX 410, 10, 10, 120, 200
            ITEM "Apple" ITEM "Banana" ITEM "Cherry" ITEM "Date" ITEM "Elder"
            FOCUS
        LISTBOX 420, 140, 10, 120, 200, LS_MULTIPLESEL
            ITEM "Apple" ITEM "Banana" ITEM "Cherry" ITEM "Date" ITEM "Elder"
        LISTBOX 430, 270, 10, 120, 200, LS_EXTENDEDSEL
            ITEM "Apple" ITEM "Banana" ITEM "Cherry" ITEM "Date" ITEM "Elder"
        LISTBOX 440, 400, 10, 120, 200
    END
END
)";

// Keys and clicks on list boxes: each case clears the selection, then clicks and types; the
// selection is read back, LN_ENTER counted from pmapp's CONTROL lines.
TEST_F(KeysTest, ListBoxKeysAndClicks)
{
    // A short double-click time: a case's first click is not a double click with the last one.
    Start(kListTemplate, "400", "410", {"--dblclk", "150"});
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(hmq);
    HWND client = WinWindowFromID(frame_, FID_CLIENT);
    // pminput steps: a click (or double click) on item i of list id, Ctrl or Shift held.
    auto at = [&](int id, int item, const char *how = "click", int scan = 0) {
        HWND h = WinWindowFromID(client, id);
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        POINTL p{swp.cx / 2, swp.cy - 1 - (item * 16 + 8)};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        std::vector<std::string> k = {"move", std::to_string(p.x), std::to_string(p.y)};
        if (scan)
            k.insert(k.end(), {"down", std::to_string(scan)});
        k.push_back(how);
        if (scan)
            k.insert(k.end(), {"up", std::to_string(scan)});
        k.insert(k.end(), {"sleep", "50"});
        return k;
    };
    auto seq = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto &p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    auto key = [](const char *k) { return std::vector<std::string>{"key", k}; };
    const int kCtrl = 29, kShift = 42;
    struct Case {
        const char *what;
        int id;
        std::vector<std::string> steps;
        std::vector<int> selected;
        int enters;
    };
    const Case cases[] = {
        {"single: a click selects", 410, at(410, 1), {1}, 0},
        {"single: Down moves the selection",
         410,
         seq({at(410, 1), key("Down"), key("Down")}),
         {3},
         0},
        {"single: End and Home", 410, seq({at(410, 1), key("End")}), {4}, 0},
        {"single: Up stops at the first item",
         410,
         seq({at(410, 2), key("Home"), key("Up")}),
         {0},
         0},
        {"single: a letter finds the item", 410, seq({at(410, 0), {"type", "d"}}), {3}, 0},
        {"single: a letter with no item", 410, seq({at(410, 0), {"type", "z"}}), {0}, 0},
        {"single: a double click gives LN_ENTER", 410, at(410, 2, "dclick"), {2}, 1},
        {"single: Enter gives LN_ENTER", 410, seq({at(410, 0), key("Return")}), {0}, 1},
        {"single: a click below the items", 410, seq({at(410, 1), at(410, 9)}), {1}, 0},
        {"multiple: clicks add", 420, seq({at(420, 1), at(420, 3)}), {1, 3}, 0},
        {"multiple: a second click deselects",
         420,
         seq({at(420, 1), at(420, 3), at(420, 1)}),
         {3},
         0},
        {"multiple: arrows move, space toggles",
         420,
         seq({at(420, 0), key("Down"), key("Down"), key("space")}),
         {0, 2},
         0},
        {"extended: a click selects alone", 430, seq({at(430, 1), at(430, 2)}), {2}, 0},
        {"extended: Ctrl+click adds",
         430,
         seq({at(430, 1), at(430, 3, "click", kCtrl)}),
         {1, 3},
         0},
        {"extended: Shift+click selects the run",
         430,
         seq({at(430, 1), at(430, 3, "click", kShift)}),
         {1, 2, 3},
         0},
        {"extended: Shift+Up extends",
         430,
         seq({at(430, 3), key("shift+Up"), key("shift+Up")}),
         {1, 2, 3},
         0},
        {"extended: Down alone selects alone",
         430,
         seq({at(430, 3), key("shift+Up"), key("Down")}),
         {3},
         0},
        {"no items: clicks and arrows",
         440,
         seq({at(440, 0), key("Down"), key("Up"), key("End"), key("Home"), {"type", "a"}}),
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HWND h = WinWindowFromID(client, c.id);
        WinSendMsg(h, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
        size_t enters = 0;
        auto countEnters = [&] {
            size_t n = 0;
            for (const Event &e : ReadLog(log_))
                if (e.name == "CONTROL" && e.Get("id") == std::to_string(c.id) &&
                    e.Get("code") == std::to_string(LN_ENTER))
                    n++;
            return n;
        };
        enters = countEnters();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Keys(c.steps, "400", std::to_string(c.id).c_str());
        std::vector<int> got;
        for (SHORT i = LIT_FIRST;;) {
            i = SHORT1FROMMR(WinSendMsg(h, LM_QUERYSELECTION, MPFROMSHORT(i), MPVOID));
            if (i == LIT_NONE || got.size() > 10)
                break;
            got.push_back(i);
        }
        EXPECT_EQ(got, c.selected);
        EXPECT_EQ(countEnters() - enters, (size_t)c.enters);
    }
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(WinWindowFromID(client, 440), LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 0);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// A spin button: Up and Down, and clicks on its arrow buttons, spin it one step, wrapping at the
// limits; the owner hears the arrow and the end of the spin. Cases run one after the other.
TEST_F(KeysTest, SpinButtonArrows)
{
    Start(R"(
WINDOWTEMPLATE 500
BEGIN
    FRAME "Spin", 500, 40, 200, 300, 200
        LOGINPUT
    BEGIN
        SPINBUTTON 510, 10, 10, 100, 24
            LIMITS 0, 10
            VALUE 5
            FOCUS
    END
END
)",
          "500", "510");
    HWND spin = WinWindowFromID(WinWindowFromID(frame_, FID_CLIENT), 510);
    auto arrow = [&](bool up) {
        SWP swp{};
        WinQueryWindowPos(spin, &swp);
        POINTL p{swp.cx - 4, up ? swp.cy * 3 / 4 : swp.cy / 4};
        WinMapWindowPoints(spin, HWND_DESKTOP, &p, 1);
        return std::vector<std::string>{
            "move", std::to_string(p.x), std::to_string(p.y), "click", "sleep", "50"};
    };
    auto codes = [&](int code) {
        size_t n = 0;
        for (const Event &e : ReadLog(log_))
            if (e.name == "CONTROL" && e.Get("id") == "510" &&
                e.Get("code") == std::to_string(code))
                n++;
        return n;
    };
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        const char *want;
        size_t ups, downs, ends; // SPBN_UPARROW, SPBN_DOWNARROW, SPBN_ENDSPIN so far
    };
    std::vector<std::string> up7;
    for (int i = 0; i < 7; ++i)
        up7.insert(up7.end(), {"key", "Up"});
    std::vector<std::string> twoDown = arrow(false);
    for (const std::string &k : arrow(false))
        twoDown.push_back(k);
    const Case cases[] = {
        {"Up", {"key", "Up"}, "6", 1, 0, 1},
        {"Down twice", {"key", "Down", "key", "Down"}, "4", 1, 2, 3},
        {"Up past the upper limit wraps", up7, "0", 8, 2, 10},
        {"a click on the up arrow", arrow(true), "1", 9, 2, 11},
        {"clicks on the down arrow wrap at the lower limit", twoDown, "10", 9, 4, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // no double click across cases
        Keys(c.keys, "500", "510");
        EXPECT_EQ(LastText("510"), c.want);
        EXPECT_EQ(codes(SPBN_UPARROW), c.ups);
        EXPECT_EQ(codes(SPBN_DOWNARROW), c.downs);
        EXPECT_EQ(codes(SPBN_ENDSPIN), c.ends);
    }
}

// A click on a notebook's major tab turns its page to the top (pmapp's PAGE lines); a click
// beside the tabs turns nothing. The tabs lie at the right, 24 pels each from the top of the
// page area, where the page on top's window is.
TEST_F(KeysTest, NotebookTabClicks)
{
    Start(R"(
WINDOWTEMPLATE 600
BEGIN
    FRAME "Book", 600, 40, 100, 420, 300
        LOGINPUT
    BEGIN
        NOTEBOOK 610, 10, 10, 300, 200
            PAGE "~One", 601
            PAGE "~Two", 602
            PAGE "T~hree", 603
            FOCUS
    END
END
DLGTEMPLATE 601 BEGIN DIALOG "", 601, 0, 0, 100, 100, 0, 0 END
DLGTEMPLATE 602 BEGIN DIALOG "", 602, 0, 0, 100, 100, 0, 0 END
DLGTEMPLATE 603 BEGIN DIALOG "", 603, 0, 0, 100, 100, 0, 0 END
)",
          "600", "610");
    HWND book = WinWindowFromID(WinWindowFromID(frame_, FID_CLIENT), 610);
    SWP nb{}, page{};
    WinQueryWindowPos(book, &nb);
    for (HWND h = WinQueryWindow(book, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (WinIsWindowVisible(h))
            WinQueryWindowPos(h, &page);
    ASSERT_GT(page.cy, 0);
    auto tab = [&](LONG x, LONG y) {
        POINTL p{x, y};
        WinMapWindowPoints(book, HWND_DESKTOP, &p, 1);
        return std::vector<std::string>{
            "move", std::to_string(p.x), std::to_string(p.y), "click", "sleep", "50"};
    };
    LONG tabX = nb.cx - 44, top = page.y + page.cy;
    auto pages = [&] {
        std::vector<std::string> out;
        std::vector<Event> all = ReadLog(log_);
        for (size_t i = mark_; i < all.size(); ++i)
            if (all[i].name == "PAGE")
                out.push_back(all[i].Get("page"));
        return out;
    };
    struct Case {
        const char *what;
        std::vector<std::string> steps;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"the third tab", tab(tabX, top - 2 * 24 - 12), {"2"}},
        {"the second tab", tab(tabX, top - 24 - 12), {"2", "1"}},
        {"below the last tab", tab(tabX, top - 3 * 24 - 12), {"2", "1"}},
        {"the first tab", tab(tabX, top - 12), {"2", "1", "0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::this_thread::sleep_for(std::chrono::milliseconds(600)); // no double click across cases
        Keys(c.steps, "600", "610");
        EXPECT_EQ(pages(), c.want);
    }
}

// A container's keys: the arrows, Home and End move the cursored record and select it (pmapp's
// SELECT lines give the index of the record that became selected), Enter gives CN_ENTER.
TEST_F(KeysTest, ContainerKeys)
{
    Start(R"(
WINDOWTEMPLATE 700
BEGIN
    FRAME "Records", 700, 40, 100, 420, 300
        LOGINPUT
    BEGIN
        CONTAINER 710, 10, 10, 300, 200
            VIEW CV_TEXT
            ITEM "One" ITEM "Two" ITEM "Three" ITEM "Four"
            FOCUS
    END
END
)",
          "700", "710");
    auto selects = [&] {
        std::vector<std::string> out;
        std::vector<Event> all = ReadLog(log_);
        for (size_t i = mark_; i < all.size(); ++i)
            if (all[i].name == "SELECT" && all[i].Get("id") == "710")
                out.push_back(all[i].Get("item"));
            else if (all[i].name == "CONTROL" && all[i].Get("id") == "710" &&
                     all[i].Get("code") == std::to_string(CN_ENTER))
                out.push_back("ENTER");
        return out;
    };
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"Down from no cursored record goes to the first", {"key", "Down"}, {"0"}},
        {"Down twice", {"key", "Down", "key", "Down"}, {"0", "1", "2"}},
        {"Down stops at the last", {"key", "Down", "key", "Down"}, {"0", "1", "2", "3"}},
        {"Home, then Enter", {"key", "Home", "key", "Return"}, {"0", "1", "2", "3", "0", "ENTER"}},
        {"End, then Up", {"key", "End", "key", "Up"}, {"0", "1", "2", "3", "0", "ENTER", "3", "2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Keys(c.keys, "700", "710");
        EXPECT_EQ(selects(), c.want);
    }
}

// A drop-down combo box: the focus goes on to its entry field, which takes typing; Up and Down
// move the list's selection and the text follows; Alt+Down shows the list, Enter gives
// CBN_ENTER and hides it.
TEST_F(KeysTest, ComboBoxKeys)
{
    Start(R"(
WINDOWTEMPLATE 800
BEGIN
    FRAME "Combo", 800, 40, 100, 420, 300
        LOGINPUT
    BEGIN
        COMBOBOX "", 810, 10, 10, 200, 150
            ITEM "Red" ITEM "Green" ITEM "Blue"
            FOCUS
    END
END
)",
          "800", "810");
    HWND combo = WinWindowFromID(WinWindowFromID(frame_, FID_CLIENT), 810);
    auto codes = [&](int code) {
        size_t n = 0;
        for (const Event &e : ReadLog(log_))
            if (e.name == "CONTROL" && e.Get("id") == "810" &&
                e.Get("code") == std::to_string(code))
                n++;
        return n;
    };
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        const char *text;
        bool listShown;
        size_t shows, enters; // CBN_SHOWLIST and CBN_ENTER so far
    };
    const Case cases[] = {
        {"Down selects the first item", {"key", "Down"}, "Red", false, 0, 0},
        {"Down and Up", {"key", "Down", "key", "Down", "key", "Up"}, "Green", false, 0, 0},
        {"typing goes to the field", {"key", "End", "type", "ish"}, "Greenish", false, 0, 0},
        {"Alt+Down shows the list", {"key", "alt+Down"}, "Greenish", true, 1, 0},
        {"Enter gives CBN_ENTER and hides it", {"key", "Up", "key", "Return"}, "Red", false, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Keys(c.keys, "800", "810");
        EXPECT_EQ(LastText("810"), c.text);
        EXPECT_EQ(WinIsWindowVisible(WinWindowFromID(combo, CBID_LIST)) != FALSE, c.listShown);
        EXPECT_EQ(codes(CBN_SHOWLIST), c.shows);
        EXPECT_EQ(codes(CBN_ENTER), c.enters);
    }
    // A click on the drop-down button, right of the field, shows the list; another hides it.
    SWP swp{};
    WinQueryWindowPos(combo, &swp);
    POINTL p{swp.cx - 4, swp.cy - 6};
    WinMapWindowPoints(combo, HWND_DESKTOP, &p, 1);
    std::string x = std::to_string(p.x), y = std::to_string(p.y);
    Keys({"move", x, y, "click"}, "800", "810");
    EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(combo, CBID_LIST)));
    EXPECT_EQ(codes(CBN_SHOWLIST), 2u);
    Keys({"sleep", "600", "click"}, "800", "810");
    EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(combo, CBID_LIST)));
}

// Menus by the mouse: a click on a menu bar item opens its pull-down, a click on an item of the
// pull-down chooses it (WM_COMMAND with CMDSRC_MENU) and the pull-down closes.
TEST_F(KeysTest, MenuClicks)
{
    Start(kAccelTemplate, "300", "310");
    auto clickAt = [&](HWND h, LONG x, LONG yFromTop) {
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        POINTL p{x, swp.cy - yFromTop};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        return Input({"move", std::to_string(p.x), std::to_string(p.y), "click"});
    };
    HWND bar = WinWindowFromID(frame_, FID_MENU);
    ASSERT_TRUE(bar);
    ASSERT_EQ(clickAt(bar, 10, 5), 0);
    ASSERT_TRUE(WaitFor([](const Event &e) { return e.name == "MENU" && e.Get("open") == "320"; }));
    HWND pull = 0;
    for (const Event &e : ReadLog(log_))
        if (e.name == "MENU" && e.Get("open") == "320")
            pull = std::stoul(e.Get("hwnd"), nullptr, 0);
    ASSERT_TRUE(WinIsWindowVisible(pull));
    ASSERT_EQ(clickAt(pull, 10, 5), 0);
    EXPECT_TRUE(WaitFor([](const Event &e) {
        return e.name == "COMMAND" && e.Get("id") == "11" && e.Get("source") == "MENU";
    }));
    EXPECT_TRUE(
        WaitFor([](const Event &e) { return e.name == "MENU" && e.Get("close") == "320"; }));
    EXPECT_FALSE(WinIsWindowVisible(pull));
}

// Buttons by the mouse: a click on a check box focuses and checks it; a press on a push button
// and a release outside it does not click it (the focus moved); a click does.
TEST_F(KeysTest, ButtonClicks)
{
    Start(true);
    auto middle = [&](int id) {
        HWND h = WinWindowFromID(dialog_, id);
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        POINTL p{swp.cx / 2, swp.cy / 2};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        return std::vector<std::string>{std::to_string(p.x), std::to_string(p.y)};
    };
    auto wait = [&](size_t n) {
        for (int i = 0; i < 300 && DialogLines().size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    std::vector<std::string> box = middle(206), apply = middle(207), text = middle(201);
    ASSERT_EQ(Input({"move", box[0], box[1], "click"}), 0);
    wait(2);
    EXPECT_EQ(DialogLines(), (std::vector<std::string>{"FOCUS 206", "CHECK 206=1"}));
    ASSERT_EQ(Input({"sleep", "500", "move", apply[0], apply[1], "press", "sleep", "200", "move",
                     text[0], text[1], "release"}),
              0);
    wait(3);
    EXPECT_EQ(DialogLines(), (std::vector<std::string>{"FOCUS 206", "CHECK 206=1", "FOCUS 207"}));
    ASSERT_EQ(Input({"sleep", "500", "move", apply[0], apply[1], "click"}), 0);
    wait(4);
    EXPECT_EQ(DialogLines(), (std::vector<std::string>{"FOCUS 206", "CHECK 206=1", "FOCUS 207",
                                                       "COMMAND 207 pointer"}));
}

} // namespace
