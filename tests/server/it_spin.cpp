// it_spin.cpp: the spin-button commands against a pmapp window of spin buttons, with the
// effects checked in pmapp's event log (the TEXT lines its SPBN_CHANGE handling writes).
#include "commands.h"
#include "fixture.h"

namespace {

const char kSpinTemplate[] = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Spin Test", 100, 40, 60, 400, 200
    BEGIN
        SPINBUTTON 10, 10, 150, 60, 20
            LIMITS 0, 100
            VALUE 100
        SPINBUTTON 11, 80, 150, 60, 20
            LIMITS -20, 20
            VALUE -20
        SPINBUTTON 12, 150, 150, 80, 20, SPBS_READONLY
            ITEM "Low"
            ITEM "High"
        SPINBUTTON 13, 240, 150, 60, 20, WS_DISABLED
            LIMITS 1, 9
        PUSHBUTTON "Garbage", 20, 10, 10, 80, 24
            ON CLICK SETTEXT 10, "500"
        PUSHBUTTON "Number", 21, 100, 10, 80, 24
            ON CLICK SETTEXT 10, "55"
    END
END
)";

class SpinTest : public ServerTest {
  protected:
    void SetUp() override
    {
        StartAll(kSpinTemplate);
        if (!HasFatalFailure())
            Select("Spin Test");
    }
    bool Logged(const std::string &text)
    {
        return WaitForText(logFile, text, 3000);
    }
};

const char kSpinFailed[] = "Function did not be work. Spinbutton is probably disabled.";
const char kLimitsFailed[] = "Limits could not be determined. Spinbutton is probably disabled.";

// The four spin buttons are counted, numbered in reading order, and read, spun and limited;
// every reply as data, one after the other on the same window.
TEST_F(SpinTest, Commands)
{
    struct Case {
        uint32_t cmd;
        std::vector<std::string> args;
        int kind;
        std::string code, message;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {CMD_SPINBUTTON_HOW_MANY, {}, 1, "0", "", {"4"}},
        {CMD_SPINBUTTON_QUERY_TEXT, {"1"}, 1, "0", "", {"100"}},
        {CMD_SPINBUTTON_QUERY_TEXT, {"3"}, 1, "0", "", {"Low"}},
        {CMD_SPINBUTTON_SPINUP, {"1"}, 0, "0", "", {}}, // wraps to the lower limit
        {CMD_SPINBUTTON_QUERY_TEXT, {"1"}, 1, "0", "", {"0"}},
        {CMD_SPINBUTTON_SPINDOWN, {"2"}, 0, "0", "", {}}, // and down to the upper
        {CMD_SPINBUTTON_QUERY_TEXT, {"2"}, 1, "0", "", {"20"}},
        {CMD_SPINBUTTON_SPINDOWN, {"3"}, 0, "0", "", {}},
        {CMD_SPINBUTTON_QUERY_TEXT, {"3"}, 1, "0", "", {"High"}},
        {CMD_SPINBUTTON_QUERY_LIMITS, {"1"}, 2, "0", "", {"2", "100", "0"}}, // upper first
        {CMD_SPINBUTTON_QUERY_LIMITS, {"2"}, 2, "0", "", {"2", "20", "-20"}},
        {CMD_SPINBUTTON_QUERY_LIMITS, {"3"}, 2, "0", "", {"2", "1", "0"}},
        {CMD_SPINBUTTON_QUERY_LIMITS,
         {"4"},
         2,
         "0",
         "",
         {"2", "9", "1"}},                                       // disabled: still answers
        {CMD_SPINBUTTON_SPINUP, {"4"}, 0, "5", kSpinFailed, {}}, // disabled: refuses
        {CMD_SPINBUTTON_SPINDOWN, {"4"}, 0, "5", kSpinFailed, {}},
        {CMD_SPINBUTTON_SPINUP, {"5"}, 0, "4", kNotFound, {}}, // beyond the count: 4, not 5
        {CMD_SPINBUTTON_SPINUP, {"0"}, 0, "4", kNotFound, {}},
        {CMD_SPINBUTTON_QUERY_TEXT, {"-1"}, 1, "4", kNotFound, {}},
        {CMD_SPINBUTTON_QUERY_TEXT, {"x"}, 1, "4", kNotFound, {}},
        {CMD_SPINBUTTON_QUERY_TEXT, {"65537"}, 1, "0", "", {"0"}}, // cut to 16 bits: 1
        {CMD_SPINBUTTON_QUERY_LIMITS, {"9"}, 2, "4", kNotFound, {}},
    };
    for (const Case &c : cases) {
        Reply r = Call(c.cmd, c.args, c.kind);
        SCOPED_TRACE("command " + std::to_string(c.cmd) + " " + (c.args.empty() ? "" : c.args[0]));
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.message, c.message);
        if (c.code == "0") {
            EXPECT_EQ(r.values, c.values);
        }
    }
    EXPECT_TRUE(Logged("TEXT win=100 id=10 text=\"0\""));
    EXPECT_TRUE(Logged("TEXT win=100 id=11 text=\"20\""));
    EXPECT_TRUE(Logged("TEXT win=100 id=12 text=\"High\""));
    EXPECT_EQ(AppLog().find("id=13 text="), std::string::npos);
}

// Refusals of the spin button itself: a field holding a number outside the limits refuses the query (code 4, like
// a missing spin button) until a number is typed; an empty array has no limits (code 5).
TEST_F(SpinTest, Refusals)
{
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Garbage"}).code, "0");
    ASSERT_TRUE(Logged("TEXT win=100 id=10 text=\"500\""));
    Reply r = Call(CMD_SPINBUTTON_QUERY_TEXT, {"1"}, 1);
    EXPECT_EQ(r.code, "4");
    EXPECT_EQ(r.message, kNotFound);
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Number"}).code, "0");
    ASSERT_TRUE(Logged("TEXT win=100 id=10 text=\"55\""));
    EXPECT_EQ(Call(CMD_SPINBUTTON_QUERY_TEXT, {"1"}, 1).values, std::vector<std::string>{"55"});
    EXPECT_EQ(Call(CMD_SPINBUTTON_SPINUP, {"1"}).code, "0"); // goes on from the typed value
    EXPECT_EQ(Call(CMD_SPINBUTTON_QUERY_TEXT, {"1"}, 1).values, std::vector<std::string>{"56"});

    std::string frame = std::to_string(CurrentHandle());
    ASSERT_EQ(Probe({"send", frame, "12", "518", "0", "0"}), "1"); // SPBM_SETARRAY, no items
    r = Call(CMD_SPINBUTTON_QUERY_LIMITS, {"3"}, 2);
    EXPECT_EQ(r.code, "5");
    EXPECT_EQ(r.message, kLimitsFailed);
    EXPECT_EQ(Call(CMD_SPINBUTTON_SPINUP, {"3"}).message, kSpinFailed);
    EXPECT_EQ(Call(CMD_SPINBUTTON_QUERY_TEXT, {"3"}, 1).code, "4");
    EXPECT_EQ(Call(CMD_SPINBUTTON_HOW_MANY, {}, 1).values,
              std::vector<std::string>{"4"}); // in step
}

// The application dies between commands: its spin buttons are gone, the session goes on.
TEST_F(SpinTest, ApplicationGone)
{
    ASSERT_EQ(Call(CMD_SPINBUTTON_HOW_MANY, {}, 1).values, std::vector<std::string>{"4"});
    std::string frame = std::to_string(CurrentHandle());
    EndProgram(app);
    app = -1;
    // The desktop drops the windows of a program that died as soon as it sees it gone, which
    // may be a moment after the program was reaped; until then a send answers 0 (code 5).
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Probe({"class", frame}).find('#') == std::string::npos;
        },
        5000));
    Reply r = Call(CMD_SPINBUTTON_SPINUP, {"1"});
    EXPECT_EQ(r.code, "8");
    EXPECT_EQ(Call(CMD_SET_TIMEOUT, {"2"}).code, "0");
}

} // namespace
