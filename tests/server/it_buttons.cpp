// it_buttons.cpp: push buttons, check boxes, radio buttons and static texts against the main
// test window, with the effects checked in pmapp's event log.
#include <thread>

#include "commands.h"
#include "fixture.h"
#include "templates.h"

class ButtonTest : public ServerTest {
  protected:
    void SetUp() override
    {
        StartAll(MainTemplate());
        if (!HasFatalFailure())
            Select("Server Test");
    }
    // Waits for a line of the event log.
    bool Logged(const std::string &text)
    {
        return WaitForText(logFile, text, 3000);
    }
};

// The lists of the three kinds: reading order (rows top to bottom, left to right), the
// disabled mark, empty texts as one zero byte. Controls inside the invisible holder are listed
// too. Of the two buttons at the same place the one enumerated later comes first.
TEST_F(ButtonTest, QueryAllOfEachKind)
{
    const std::string zero(1, '\0');
    std::string order = Probe({"children", std::to_string(CurrentHandle())});
    size_t a = order.find("Same A\n"), b = order.find("Same B\n");
    ASSERT_NE(a, std::string::npos) << order;
    ASSERT_NE(b, std::string::npos) << order;
    std::string first = a < b ? "Same B" : "Same A", second = a < b ? "Same A" : "Same B";
    // clang-format off
    struct { uint32_t cmd; std::vector<std::string> values; } cases[] = {
        {CMD_PUSHBUTTON_QUERY_ALL,
         {"13", "Sub OK", "Inner", first, second, "Confirm...", "Busy", "Later", "OK",
          "Apply", "Apply", "Locked  *DISABLED*", zero, "  *DISABLED*"}},
        {CMD_CHECKBOX_QUERY_ALL,
         {"6", "Twin", "Twin", "Off check  *DISABLED*", "Plain check", "Auto check",
          "Three state"}},
        {CMD_RADIOBUTTON_QUERY_ALL, {"4", "Plain radio", "Red", "Green", "Blue  *DISABLED*"}},
    };
    // clang-format on
    for (const auto &c : cases) {
        Reply r = Call(c.cmd, {}, 2);
        EXPECT_EQ(r.code, "0") << c.cmd;
        EXPECT_EQ(r.values, c.values) << "command " << c.cmd;
    }
}

// Clicks: by title, by number, and the failures; effects in the event log.
TEST_F(ButtonTest, Clicks)
{
    struct {
        uint32_t cmd;
        std::vector<std::string> args;
        std::string code, logged;
    } cases[] = {
        {CMD_PUSHBUTTON_CLICK, {"OK"}, "0", "LOG win=100 text=\"ok clicked\""},
        {CMD_PUSHBUTTON_CLICK, {"Apply", "2"}, "0", "LOG win=100 text=\"apply two\""},
        {CMD_PUSHBUTTON_CLICK, {"Apply"}, "0", "LOG win=100 text=\"apply one\""},
        {CMD_PUSHBUTTON_CLICK, {"Apply", "0"}, "4", ""},
        {CMD_PUSHBUTTON_CLICK, {"Apply", "x"}, "4", ""},
        {CMD_PUSHBUTTON_CLICK, {"Apply", "3"}, "4", ""},
        {CMD_PUSHBUTTON_CLICK, {"Plain check"}, "4", ""}, // a check box is no push button
        {CMD_CHECKBOX_CLICK, {"Auto check"}, "0", "CHECK win=100 id=121 state=1"},
        {CMD_CHECKBOX_CLICK, {"Auto three"}, "4", ""}, // BS_AUTO3STATE: no kind
        {CMD_CHECKBOX_CLICK, {"OK"}, "4", ""},
        {CMD_RADIOBUTTON_CLICK, {"Green"}, "0", "CHECK win=100 id=132 state=1"},
        {CMD_RADIOBUTTON_CLICK, {"Red", "2"}, "4", ""},
    };
    for (const auto &c : cases) {
        Reply r = Call(c.cmd, c.args);
        std::string label = std::to_string(c.cmd) + " " + c.args[0];
        EXPECT_EQ(r.code, c.code) << label;
        if (c.code == "4") {
            EXPECT_EQ(r.message, kNotFound) << label;
        }
        if (!c.logged.empty()) {
            EXPECT_TRUE(Logged(c.logged)) << label << ": " << AppLog();
        }
    }
}

// States: the first of two equal titles; indeterminate counts as checked; disabled.
TEST_F(ButtonTest, States)
{
    struct {
        uint32_t cmd;
        std::string title;
        std::string code;
        std::vector<std::string> v;
    } cases[] = {
        {CMD_CHECKBOX_QUERY_STATE, "Plain check", "0", {"2", "CHECKED", "ENABLED"}},
        {CMD_CHECKBOX_QUERY_STATE, "Auto check", "0", {"2", "UNCHECKED", "ENABLED"}},
        {CMD_CHECKBOX_QUERY_STATE, "Three state", "0", {"2", "CHECKED", "ENABLED"}},
        {CMD_CHECKBOX_QUERY_STATE, "Twin", "0", {"2", "CHECKED", "ENABLED"}},
        {CMD_CHECKBOX_QUERY_STATE, "Off check", "0", {"2", "UNCHECKED", "DISABLED"}},
        {CMD_CHECKBOX_QUERY_STATE, "Auto three", "4", {}},
        {CMD_CHECKBOX_QUERY_STATE, "Red", "4", {}},
        {CMD_RADIOBUTTON_QUERY_STATE, "Red", "0", {"2", "CHECKED", "ENABLED"}},
        {CMD_RADIOBUTTON_QUERY_STATE, "Green", "0", {"2", "UNCHECKED", "ENABLED"}},
        {CMD_RADIOBUTTON_QUERY_STATE, "Blue", "0", {"2", "UNCHECKED", "DISABLED"}},
        {CMD_RADIOBUTTON_QUERY_STATE, "Nothing", "4", {}},
    };
    for (const auto &c : cases) {
        Reply r = Call(c.cmd, {c.title}, 2);
        EXPECT_EQ(r.code, c.code) << c.title;
        EXPECT_EQ(r.values, c.v) << c.title;
    }
    // A click changes what the state query reports.
    ASSERT_EQ(Call(CMD_CHECKBOX_CLICK, {"Auto check"}).code, "0");
    ASSERT_TRUE(Logged("CHECK win=100 id=121 state=1"));
    EXPECT_EQ(Call(CMD_CHECKBOX_QUERY_STATE, {"Auto check"}, 2).values,
              (std::vector<std::string>{"2", "CHECKED", "ENABLED"}));
}

// Static texts: reading order, the n-th, numbers out of range, the long text, the count.
TEST_F(ButtonTest, StaticTexts)
{
    struct {
        std::string n;
        std::string code;
        std::string text;
    } cases[] = {
        {"1", "0", "Top static"},
        {"2", "0", "Right static"},
        {"4", "0", "Lower static"},
        {"0", "4", ""},
        {"-1", "4", ""}, // 65535 as a 16-bit number
        {"9", "4", ""},
    };
    for (const auto &c : cases) {
        Reply r = Call(CMD_TEXT_QUERY_TEXT, {c.n}, 1);
        EXPECT_EQ(r.code, c.code) << "static " << c.n;
        if (c.code == "0") {
            EXPECT_EQ(r.values, std::vector<std::string>{c.text}) << "static " << c.n;
        } else {
            EXPECT_EQ(r.message, kNotFound);
        }
    }
    // The long static: the value carries its first 255 characters.
    Reply r = Call(CMD_TEXT_QUERY_TEXT, {"3"}, 1);
    ASSERT_EQ(r.code, "0");
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_EQ(r.values[0].size(), 255u);
    EXPECT_EQ(r.values[0].substr(0, 3), "Axx");
    EXPECT_EQ(r.values[0][200], 'C');
    // The count: the four texts of the frame ("Really go on?" belongs to the dialog).
    EXPECT_EQ(Call(CMD_TEXT_HOW_MANY, {}, 1).values, std::vector<std::string>{"4"});
}

// Response time: a push-button click replaces the start stamp, a check-box click does not.
TEST_F(ButtonTest, OnlyPushButtonClicksStartTheClock)
{
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"OK"}).code, "0");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Select("Server Test");
    long first = strtol(Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1).values.at(0).c_str(), nullptr, 10);
    EXPECT_GE(first, 500);
    ASSERT_EQ(Call(CMD_RADIOBUTTON_CLICK, {"Green"}).code, "0");
    ASSERT_EQ(Call(CMD_CHECKBOX_CLICK, {"Auto check"}).code, "0");
    Select("Server Test");
    long second =
        strtol(Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1).values.at(0).c_str(), nullptr, 10);
    EXPECT_GT(second, first);
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"OK"}).code, "0");
    Select("Server Test");
    long third = strtol(Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1).values.at(0).c_str(), nullptr, 10);
    EXPECT_LT(third, first);
}

// The window list's classes count as standard controls for the search ("WMSWCBUTTON" is a
// button), but QUERY_ALL_CONTROLS reports classes as the desktop does. A BS_USERBUTTON button is
// of no kind.
TEST_F(ServerTest, SwitchListButtonsAndUserButtons)
{
    StartAll(R"(
DLGTEMPLATE 100
BEGIN
    DIALOG "Aliases", 100, 40, 60, 400, 200, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR
    BEGIN
        CONTROL "Switch", 10, 10, 100, 60, 24, "WMSWCBUTTON", WS_VISIBLE
        CONTROL "User", 11, 80, 100, 60, 24, WC_BUTTON, BS_USERBUTTON | WS_VISIBLE
        PUSHBUTTON "Plain", 12, 150, 100, 60, 24
        CONTROL "Tasks", 13, 10, 10, 100, 50, "WMSWCLISTC", WS_VISIBLE
    END
END
ON START OPEN 100 MODELESS
)");
    ASSERT_FALSE(HasFatalFailure());
    Select("Aliases");
    struct {
        uint32_t cmd;
        std::vector<std::string> args;
        int kind;
        std::string code;
        std::vector<std::string> values;
    } cases[] = {
        {CMD_PUSHBUTTON_QUERY_ALL, {}, 2, "0", {"2", "Switch", "Plain"}},
        {CMD_CHECKBOX_QUERY_ALL, {}, 2, "0", {"0"}},
        {CMD_RADIOBUTTON_QUERY_ALL, {}, 2, "0", {"0"}},
        {CMD_PUSHBUTTON_CLICK, {"Switch"}, 0, "0", {}},
        {CMD_PUSHBUTTON_CLICK, {"User"}, 0, "4", {}},
        {CMD_QUERY_ALL_CONTROLS,
         {},
         2,
         "0",
         {"5", "#9 : Aliases", "WMSWCBUTTON : Switch", "#3 : User", "#3 : Plain",
          "WMSWCLISTC : Tasks"}},
    };
    for (const auto &c : cases) {
        Reply r = Call(c.cmd, c.args, c.kind);
        EXPECT_EQ(r.code, c.code) << "command " << c.cmd;
        EXPECT_EQ(r.values, c.values) << "command " << c.cmd;
    }
}
