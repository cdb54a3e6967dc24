// it_menus.cpp: the nine menu commands against pmapp's menu bar, pop-up and system menus, with
// the effects checked in pmapp's event log and the waits timed as ranges.
#include <signal.h>

#include <thread>

#include "commands.h"
#include "fixture.h"
#include "templates.h"

namespace {

const std::string kZero(1, '\0');
const std::string kInvalid = "The item is invalid.";

using Values = std::vector<std::string>;

} // namespace

class MenuTest : public ServerTest {
  protected:
    void SetUp() override
    {
        StartAll(MenuTemplate());
        if (!HasFatalFailure())
            Select("Menu Test");
    }
    bool Logged(const std::string &text, int times = 1)
    {
        return WaitForText(logFile, text, 3000, times);
    }
    // Sends the command and returns the reply with the time it took.
    Reply Timed(uint32_t cmd, const Values &args, int kind, long long &ms)
    {
        long long t0 = NowMs();
        Reply r = Call(cmd, args, kind);
        ms = NowMs() - t0;
        return r;
    }
    void ShowPopup()
    {
        ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Popup"}).code, "0");
        ASSERT_TRUE(Logged("MENU win=100 open=600 ")) << AppLog();
    }
};

// Lists: the bar without path elements, a pull-down by every spelling of its item, the empty
// element as the first item, the separator as one zero byte, the sixth level, and the lists
// that find nothing.
TEST_F(MenuTest, Lists)
{
    const Values file = {"4", "~Open\tCtrl+O", "~Save", kZero, "E~xit"};
    // clang-format off
    struct { uint32_t cmd; Values args; std::string code; Values values; } cases[] = {
        {CMD_MENU_QUERY_ALL, {}, "0", {"7", "~File", "~Edit", "~Off", "~Deep", "~Big", "Bytes", "~Help"}},
        {CMD_MENU_QUERY_ALL, {"File"}, "0", file},
        {CMD_MENU_QUERY_ALL, {"~File"}, "0", file},
        {CMD_MENU_QUERY_ALL, {"Fi"}, "0", file},
        {CMD_MENU_QUERY_ALL, {"  File  "}, "0", file},
        {CMD_MENU_QUERY_ALL, {""}, "0", file},
        {CMD_MENU_QUERY_ALL, {"file"}, "4", {}},           // letter case counts
        {CMD_MENU_QUERY_ALL, {"~Fi"}, "4", {}},            // one "~": the whole text
        {CMD_MENU_QUERY_ALL, {"Deep", "L2", "L3", "L4", "L5"}, "0", {"2", "L6 first", "L6 leaf"}},
        {CMD_MENU_QUERY_ALL, {"File", "Open"}, "4", {}},   // an item without a sub-menu
        {CMD_MENU_QUERY_ALL, {"Help"}, "4", {}},
        {CMD_MENU_QUERY_ALL, {"Nothing"}, "4", {}},
        // Values carry at most 255 bytes: the long item's text arrives cut.
        {CMD_MENU_QUERY_ALL, {"Bytes"}, "0", {"2", AllBytes(), std::string(255, 'L')}},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        Reply r = Call(c.cmd, c.args, 2);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.values, c.values);
        if (c.code == "4") {
            EXPECT_EQ(r.message, kNotFound);
        }
    }
    EXPECT_EQ(Call(CMD_MENU_QUERY_ALL, {"Big"}, 2).values.size(), 31u);
}

// Selects: the command the owner gets for each path, the failures with their codes.
TEST_F(MenuTest, Selects)
{
    struct {
        Values args;
        std::string code;
        std::string logged;
    } cases[] = {
        {{"File", "Open"}, "0", "LOG win=100 text=\"open chosen\""},
        {{"File", "~Open"}, "4", ""}, // the accelerator text follows
        {{"~File", "~Save"}, "0", "LOG win=100 text=\"save chosen\""},
        {{"File", "Exit"}, "0", "LOG win=100 text=\"exit chosen\""},
        {{"Deep", "L2", "L3", "L4", "L5"}, "0", ""}, // a pull-down: opens it
        {{"Bytes", AllBytes()}, "0", "LOG win=100 text=\"bytes chosen\""},
        // An item text longer than any argument is compared whole: 255 characters are a
        // prefix of it, while with a "~" the argument must equal all 305.
        {{"Bytes", "~" + std::string(254, 'L')}, "4", ""},
        {{"Bytes", std::string(255, 'L')}, "0", "LOG win=100 text=\"long chosen\""},
        {{"Edit", "Undo"}, "5", ""},
        {{"Off", "Inside"}, "5", ""}, // inside a disabled pull-down
        {{"File", "Nothing"}, "4", ""},
        {{"Nothing", "Open"}, "4", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        Reply r = Call(CMD_MENU_SELECT, c.args);
        EXPECT_EQ(r.code, c.code);
        if (c.code == "5") {
            EXPECT_EQ(r.message, kInvalid);
        }
        if (!c.logged.empty()) {
            EXPECT_TRUE(Logged(c.logged)) << AppLog();
        }
    }
    EXPECT_TRUE(Logged("COMMAND win=100 id=11 source=MENU"));
    EXPECT_TRUE(Logged("MENU win=100 open=44 ")) << AppLog();
    // Six path elements (more than a script can give) reach the sixth level.
    client.Send(CMD_MENU_SELECT, {"Deep", "L2", "L3", "L4", "L5", "L6 leaf"});
    std::string code;
    ASSERT_TRUE(client.ReadMessage(code));
    EXPECT_EQ(code, "0");
    EXPECT_TRUE(Logged("LOG win=100 text=\"deep leaf\"")) << AppLog();
    // Choosing closes the pull-downs that were open.
    EXPECT_TRUE(Logged("MENU win=100 close=44 ")) << AppLog();
    // MIS_HELP items send WM_HELP, not a command.
    EXPECT_EQ(Call(CMD_MENU_SELECT, {"Help"}).code, "0");
    EXPECT_EQ(CountText(logFile, "COMMAND win=100 id=60 "), 0);
}

// States: the four values in order, for items of every kind; no path element names no item.
TEST_F(MenuTest, States)
{
    struct {
        uint32_t cmd;
        Values args;
        std::string code;
        Values values;
    } cases[] = {
        {CMD_MENU_QUERY_STATE,
         {"Edit", "Checked"},
         "0",
         {"4", "CHECKED", "UNHILITED", "ENABLED", "VALID"}},
        {CMD_MENU_QUERY_STATE,
         {"Edit", "Hilited"},
         "0",
         {"4", "UNCHECKED", "HILITED", "ENABLED", "VALID"}},
        {CMD_MENU_QUERY_STATE,
         {"Edit", "Undo"},
         "0",
         {"4", "UNCHECKED", "UNHILITED", "DISABLED", "INVALID"}},
        {CMD_MENU_QUERY_STATE,
         {"Off", "Inside"},
         "0",
         {"4", "UNCHECKED", "UNHILITED", "ENABLED", "INVALID"}},
        {CMD_MENU_QUERY_STATE,
         {"Off"},
         "0",
         {"4", "UNCHECKED", "UNHILITED", "DISABLED", "INVALID"}},
        {CMD_MENU_QUERY_STATE, {"File", "Nothing"}, "4", {}},
        {CMD_MENU_QUERY_STATE, {}, "4", {}},
        {CMD_SYSMENU_QUERY_STATE, {}, "4", {}},
        {CMD_SYSMENU_QUERY_STATE,
         {"Restore"},
         "0",
         {"4", "UNCHECKED", "UNHILITED", "DISABLED", "INVALID"}},
        {CMD_SYSMENU_QUERY_STATE,
         {"Maximize"},
         "0",
         {"4", "UNCHECKED", "UNHILITED", "ENABLED", "VALID"}},
        {CMD_POPUPMENU_QUERY_STATE, {}, "4", {}},
    };
    // A state command after one that matched an item still answers only for what it names.
    ASSERT_EQ(Call(CMD_MENU_QUERY_STATE, {"Edit", "Checked"}, 2).code, "0");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.cmd) + " " +
                     (c.args.empty() ? std::string("(none)") : c.args.back()));
        Reply r = Call(c.cmd, c.args, 2);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.values, c.values);
    }
    // A run-time change shows.
    ASSERT_EQ(Call(CMD_MENU_SELECT, {"Edit", "Toggle"}).code, "0");
    ASSERT_TRUE(Logged("COMMAND win=100 id=26 source=MENU"));
    EXPECT_EQ(Call(CMD_MENU_QUERY_STATE, {"Edit", "Checked"}, 2).values,
              (Values{"4", "UNCHECKED", "UNHILITED", "ENABLED", "VALID"}));
}

// The select loop: a disabled item with time-out 3 is looked at three times 100 ms apart and once
// more; an item that becomes valid 700 ms later is selected then, and the response time starts
// at the selection.
TEST_F(MenuTest, SelectWaits)
{
    ASSERT_EQ(Call(CMD_SET_TIMEOUT, {"3"}).code, "0");
    long long ms;
    Reply r = Timed(CMD_MENU_SELECT, {"Edit", "Undo"}, 0, ms);
    EXPECT_EQ(r.code, "5");
    EXPECT_EQ(r.message, kInvalid);
    EXPECT_GE(ms, 300 + 50);
    EXPECT_LT(ms, 300 + 50 + 400);

    ASSERT_EQ(Call(CMD_SET_TIMEOUT, {"30"}).code, "0");
    ASSERT_EQ(Call(CMD_MENU_SELECT, {"Edit", "Arm"}).code, "0");
    r = Timed(CMD_MENU_SELECT, {"Edit", "Later"}, 0, ms);
    EXPECT_EQ(r.code, "0");
    EXPECT_GE(ms, 400);
    EXPECT_LT(ms, 2500);
    EXPECT_TRUE(Logged("LOG win=100 text=\"later chosen\"")) << AppLog();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Select("Menu Test");
    Reply rt = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
    ASSERT_EQ(rt.code, "0");
    long v = strtol(rt.values.at(0).c_str(), nullptr, 10);
    EXPECT_GE(v, 300);
    EXPECT_LT(v, 1500);
}

// The pop-up menu: found, listed, looked at once before the final check whatever the time-out,
// gone once an item is chosen; one that appears 700 ms after the command started is waited for.
TEST_F(MenuTest, Popup)
{
    long long ms;
    EXPECT_EQ(Timed(CMD_POPUPMENU_QUERY_ALL, {}, 2, ms).code, "4");
    EXPECT_LT(ms, 50 + 100 + 300);

    ASSERT_NO_FATAL_FAILURE(ShowPopup());
    EXPECT_EQ(Call(CMD_POPUPMENU_QUERY_ALL, {}, 2).values, (Values{"2", "~Copy", "~Paste"}));
    EXPECT_EQ(Call(CMD_POPUPMENU_QUERY_STATE, {"Paste"}, 2).values,
              (Values{"4", "UNCHECKED", "UNHILITED", "DISABLED", "INVALID"}));
    ASSERT_EQ(Call(CMD_SET_TIMEOUT, {"10"}).code, "0");
    Reply r = Timed(CMD_POPUPMENU_SELECT, {"Paste"}, 0, ms);
    EXPECT_EQ(r.code, "5");
    EXPECT_EQ(r.message, kInvalid);
    EXPECT_GE(ms, 50 + 100 + 100);       // the wait, the pause after the search, one look
    EXPECT_LT(ms, 50 + 100 + 100 + 400); // far from ten looks
    EXPECT_EQ(Call(CMD_POPUPMENU_SELECT, {"Copy"}).code, "0");
    EXPECT_TRUE(Logged("LOG win=100 text=\"copy chosen\"")) << AppLog();
    EXPECT_TRUE(Logged("MENU win=100 close=600 ")) << AppLog();
    ASSERT_EQ(Call(CMD_SET_TIMEOUT, {"1"}).code, "0");
    EXPECT_EQ(Call(CMD_POPUPMENU_QUERY_ALL, {}, 2).code, "4");

    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Late popup"}).code, "0");
    ASSERT_EQ(Call(CMD_SET_TIMEOUT, {"20"}).code, "0");
    r = Timed(CMD_POPUPMENU_QUERY_ALL, {}, 2, ms);
    EXPECT_EQ(r.code, "0");
    EXPECT_EQ(r.values, (Values{"2", "~Copy", "~Paste"}));
    EXPECT_GE(ms, 500);
    EXPECT_LT(ms, 1800);
}

// The system menu: its pull-down listed, items enabled by the frame's state, WM_SYSCOMMAND to the
// frame, Close closes the window.
TEST_F(MenuTest, SystemMenu)
{
    EXPECT_EQ(Call(CMD_SYSMENU_QUERY_ALL, {}, 2).values,
              (Values{"9", "~Restore\tAlt+F5", "~Move\tAlt+F7", "~Size\tAlt+F8",
                      "Mi~nimize\tAlt+F9", "Ma~ximize\tAlt+F10", "~Hide\tAlt+F11", "~Close\tAlt+F4",
                      kZero, "~Window list\tCtrl+Esc"}));
    EXPECT_EQ(Call(CMD_SYSMENU_SELECT, {"Restore"}).code, "5");
    EXPECT_EQ(Call(CMD_SYSMENU_SELECT, {"Maximize"}).code, "0");
    EXPECT_TRUE(Logged("SYSCOMMAND win=100 id=32771 source=MENU")) << AppLog();
    EXPECT_TRUE(Logged("MAXIMIZE win=100 ")) << AppLog();
    struct {
        std::string item;
        std::string enabled;
    } states[] = {
        {"Restore", "ENABLED"},  {"Move", "DISABLED"},     {"Size", "DISABLED"},
        {"Minimize", "ENABLED"}, {"Maximize", "DISABLED"}, {"Hide", "DISABLED"},
        {"Close", "ENABLED"},
    };
    for (const auto &s : states) {
        Reply r = Call(CMD_SYSMENU_QUERY_STATE, {s.item}, 2);
        ASSERT_EQ(r.values.size(), 5u) << s.item;
        EXPECT_EQ(r.values[3], s.enabled) << s.item;
    }
    EXPECT_EQ(Call(CMD_SYSMENU_SELECT, {"Close"}).code, "0");
    EXPECT_TRUE(Logged("CLOSE win=100 ")) << AppLog();
}

// A system menu whose one item has no pull-down holds no menu the user sees: not found, and its
// own item is neither listed nor chosen.
TEST_F(MenuTest, SystemMenuItemWithoutPullDown)
{
    ASSERT_EQ(Probe({"plainsysmenu", std::to_string(CurrentHandle())}), "");
    struct {
        uint32_t cmd;
        Values args;
        int kind;
    } cases[] = {
        {CMD_SYSMENU_QUERY_ALL, {}, 2},
        {CMD_SYSMENU_SELECT, {""}, 0},
        {CMD_SYSMENU_QUERY_STATE, {""}, 2},
    };
    for (const auto &c : cases) {
        Reply r = Call(c.cmd, c.args, c.kind);
        EXPECT_EQ(r.code, "4") << c.cmd;
        EXPECT_EQ(r.message, kNotFound) << c.cmd;
    }
    EXPECT_EQ(Call(CMD_QUERY_TITLE, {}, 1).values, Values{"Menu Test"});
    EXPECT_EQ(CountText(logFile, "id=32775 "), 0) << AppLog();
}

// A window without a menu bar; the session keeps in step after paths of six 255-byte elements.
TEST_F(MenuTest, NoMenuBarAndLongPaths)
{
    Select("Plain");
    EXPECT_EQ(Call(CMD_MENU_SELECT, {"File", "Open"}).code, "4");
    EXPECT_EQ(Call(CMD_MENU_QUERY_ALL, {}, 2).code, "4");
    Select("Menu Test");
    const std::string longArg(255, 'F');
    for (uint32_t cmd : {CMD_MENU_SELECT, CMD_MENU_QUERY_ALL, CMD_SYSMENU_SELECT}) {
        client.Send(cmd, Values(6, longArg));
        std::string code, message;
        ASSERT_TRUE(client.ReadMessage(code));
        ASSERT_TRUE(client.ReadMessage(message));
        EXPECT_EQ(code, "4") << cmd;
        EXPECT_EQ(message, kNotFound) << cmd;
    }
    // A select without path elements (no script can send one) names no item either.
    for (uint32_t cmd : {CMD_MENU_SELECT, CMD_SYSMENU_SELECT}) {
        Reply r = Call(cmd, {});
        EXPECT_EQ(r.code, "4") << cmd;
    }
    EXPECT_EQ(CountText(logFile, "SYSCOMMAND"), 0);
    EXPECT_EQ(Call(CMD_QUERY_TITLE, {}, 1).values, Values{"Menu Test"});
}

// A pop-up dismissed (and destroyed) while the command works on it, and an application that died:
// clear codes, and the session goes on.
TEST_F(MenuTest, MenusThatGoAway)
{
    // The pop-up goes once the first select chose an item; the second finds nothing.
    ASSERT_NO_FATAL_FAILURE(ShowPopup());
    EXPECT_EQ(Call(CMD_POPUPMENU_SELECT, {"Copy"}).code, "0");
    EXPECT_EQ(Call(CMD_POPUPMENU_SELECT, {"Copy"}).code, "4");
    // A pop-up that is dismissed and destroyed 60 ms after it shows, while the command searches
    // for it and pauses: not found, or found and gone during the walk or the select.
    for (int round = 0; round < 3; round++) {
        ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Flash"}).code, "0");
        Reply r = Call(CMD_POPUPMENU_SELECT, {"Copy"});
        EXPECT_TRUE(r.code == "4" || r.code == "5") << r.code;
        EXPECT_EQ(Call(CMD_QUERY_TITLE, {}, 1).values, Values{"Menu Test"});
    }
    EXPECT_EQ(CountText(logFile, "copy chosen"), 1);
    kill(app, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Reply r = Call(CMD_MENU_QUERY_ALL, {"File"}, 2);
    EXPECT_TRUE(r.code == "4" || r.code == "8") << r.code;
    EXPECT_EQ(Call(CMD_SET_TIMEOUT, {"2"}).code, "0");
}
