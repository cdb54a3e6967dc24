// it_lists.cpp: list boxes and combo boxes through the server, against a pmapp window with a
// single and a multiple selection list box, a drop-down combo box with items and an empty
// simple one (whose list box counts among the list boxes); selections and texts are checked in
// pmapp's event log, which writes them from the controls' notifications. Also what happens when
// the application dies while the server waits for its answer.
#include <signal.h>

#include <thread>

#include "commands.h"
#include "fixture.h"

namespace {

const char *kListsTemplate = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Lists", 100, 40, 60, 560, 440
    BEGIN
        LISTBOX 40, 10, 300, 150, 100
            ITEM "Apple"
            ITEM "Banana"
            ITEM "Cherry"
            ITEM ""
        LISTBOX 41, 200, 300, 150, 100, LS_MULTIPLESEL
            ITEM "a"
            ITEM "b"
            ITEM "c"
        COMBOBOX "", 50, 10, 150, 150, 100
            ITEM "Alpha"
            ITEM "Beta"
            ITEM "Betamax"
            ITEM "beta"
        COMBOBOX "", 51, 200, 150, 150, 100, CBS_SIMPLE
        ENTRYFIELD "field", 60, 400, 380, 100, 20
            FOCUS
    END
END
)";

const std::string kOutOfRange = "Selection failed. Probably item number is out of range.";
const std::string kNotMultiple = "The listbox is not multiple selection.";
const std::string kNoMatch = "The text does not match one of the items.";

class ListTest : public ServerTest {
  protected:
    void SetUp() override
    {
        StartAll(kListsTemplate);
        if (!HasFatalFailure())
            Select("Lists");
    }
    bool Logged(const std::string &text, int times = 1)
    {
        return WaitForText(logFile, text, 3000, times);
    }
    // Checks code, message (codes other than 0) and values of one call.
    void Expect(uint32_t cmd, const std::vector<std::string> &args, int kind,
                const std::string &code, const std::string &message,
                const std::vector<std::string> &values)
    {
        Reply r = Call(cmd, args, kind);
        std::string label = std::to_string(cmd);
        for (const std::string &a : args)
            label += " '" + a + "'";
        EXPECT_EQ(r.code, code) << label;
        EXPECT_EQ(r.message, code == "0" ? "" : message) << label;
        EXPECT_EQ(r.values, values) << label;
    }
};

} // namespace

TEST_F(ListTest, CountsAndItems)
{
    struct {
        uint32_t cmd;
        std::vector<std::string> args;
        int kind;
        std::string code, message;
        std::vector<std::string> values;
    } cases[] = {
        {CMD_LISTBOX_HOW_MANY, {}, 1, "0", "", {"3"}}, // the simple combo box's list too
        {CMD_LISTBOX_QUERY_COUNT, {"1"}, 1, "0", "", {"4"}},
        {CMD_LISTBOX_QUERY_COUNT, {"2"}, 1, "0", "", {"3"}},
        {CMD_LISTBOX_QUERY_COUNT, {"3"}, 1, "0", "", {"0"}},
        {CMD_LISTBOX_QUERY_COUNT, {"4"}, 1, "4", kNotFound, {}},
        {CMD_LISTBOX_QUERY_TEXT, {"1", "0"}, 1, "0", "", {"Apple"}},
        {CMD_LISTBOX_QUERY_TEXT, {"1", "2"}, 1, "0", "", {"Cherry"}},
        {CMD_LISTBOX_QUERY_TEXT, {"1", "3"}, 1, "6", kOutOfRange, {}}, // the empty item
        {CMD_LISTBOX_QUERY_TEXT, {"1", "4"}, 1, "6", kOutOfRange, {}}, // index = count
        {CMD_LISTBOX_QUERY_TEXT, {"1", "-1"}, 1, "6", kOutOfRange, {}},
        {CMD_LISTBOX_QUERY_TEXT, {"1", "65537"}, 1, "0", "", {"Banana"}}, // cut to 16 bits
        {CMD_LISTBOX_QUERY_TEXT, {"1", "two"}, 1, "0", "", {"Apple"}},    // no digits: 0
        {CMD_LISTBOX_QUERY_TEXT, {"0", "0"}, 1, "4", kNotFound, {}},
        {CMD_COMBOBOX_QUERY_ALL_TEXT, {"1"}, 2, "0", "", {"4", "Alpha", "Beta", "Betamax", "beta"}},
        {CMD_COMBOBOX_QUERY_ALL_TEXT, {"2"}, 2, "0", "", {"0"}},
        {CMD_COMBOBOX_QUERY_ALL_TEXT, {"3"}, 2, "4", kNotFound, {}},
        {CMD_COMBOBOX_QUERY_TEXT, {"1"}, 1, "0", "", {std::string(1, '\0')}},
    };
    for (const auto &c : cases)
        Expect(c.cmd, c.args, c.kind, c.code, c.message, c.values);
}

// Selecting in the single-selection list box: the old item goes (SELECT shows the new one),
// the list box gets the focus after the reply; deselecting there is code 5 whatever the index.
TEST_F(ListTest, SingleSelection)
{
    Expect(CMD_LISTBOX_SELECTITEM, {"1", "1"}, 0, "0", "", {});
    EXPECT_TRUE(Logged("SELECT win=100 id=40 item=1"));
    EXPECT_TRUE(Logged("FOCUS win=100 id=40 ")) << AppLog();
    Expect(CMD_LISTBOX_SELECTITEM, {"1", "2"}, 0, "0", "", {});
    EXPECT_TRUE(Logged("SELECT win=100 id=40 item=2"));
    for (const char *index : {"0", "2", "99", "-1", "x"})
        Expect(CMD_LISTBOX_DESELECTITEM, {"1", index}, 0, "5", kNotMultiple, {});
    Expect(CMD_LISTBOX_SELECTITEM, {"1", "4"}, 0, "6", kOutOfRange, {});
    Expect(CMD_LISTBOX_SELECTITEM, {"1", "-1"}, 0, "6", kOutOfRange, {});
    Expect(CMD_LISTBOX_SELECTITEM, {"5", "0"}, 0, "4", kNotFound, {});
    Expect(CMD_LISTBOX_DESELECTITEM, {"5", "0"}, 0, "4", kNotFound, {});
    // The failures changed nothing: item 2 is still the one selected, and the list box, which
    // got the focus on the first selection, keeps it.
    EXPECT_EQ(CountText(logFile, "SELECT win=100 id=40 "), 2) << AppLog();
    EXPECT_EQ(CountText(logFile, "FOCUS win=100 id=40 "), 1) << AppLog();
    EXPECT_EQ(CountText(logFile, "FOCUS win=100 "), 2) << AppLog();
}

// The multiple-selection list box keeps every selected item; -1 (LIT_NONE) deselects all.
TEST_F(ListTest, MultipleSelection)
{
    // Each step: the command, the index, its code, and the SELECT line (the first selected
    // item) that the log then holds for the times-th time.
    struct {
        uint32_t cmd;
        const char *index;
        std::string code, logged;
        int times;
    } steps[] = {
        {CMD_LISTBOX_SELECTITEM, "2", "0", "SELECT win=100 id=41 item=2", 1},
        {CMD_LISTBOX_SELECTITEM, "0", "0", "SELECT win=100 id=41 item=0", 1},
        {CMD_LISTBOX_DESELECTITEM, "0", "0", "SELECT win=100 id=41 item=2",
         2}, // 2 is still selected
        {CMD_LISTBOX_DESELECTITEM, "3", "6", "", 0},
        {CMD_LISTBOX_SELECTITEM, "1", "0", "SELECT win=100 id=41 item=1", 1},
        {CMD_LISTBOX_DESELECTITEM, "-1", "0", "SELECT win=100 id=41 item=-1", 1},
    };
    for (const auto &s : steps) {
        Expect(s.cmd, {"2", s.index}, 0, s.code, s.code == "6" ? kOutOfRange : "", {});
        if (!s.logged.empty()) {
            EXPECT_TRUE(Logged(s.logged, s.times)) << s.index << "\n" << AppLog();
        }
    }
}

// Combo boxes: by index, and by the beginning of an item's text (case counts, the first of
// several, the empty text, the empty combo box); the text shown follows the selection.
TEST_F(ListTest, ComboSelection)
{
    std::string bytes;
    for (int b = 1; b <= 255; b++)
        bytes += (char)b;
    struct {
        uint32_t cmd;
        std::string n, arg;
        std::string code, message, shown;
    } steps[] = {
        {CMD_COMBOBOX_SELECTITEM, "1", "3", "0", "", "beta"},
        {CMD_COMBOBOX_SELECTITEM, "1", "4", "6", kOutOfRange, "beta"}, // index = count
        {CMD_COMBOBOX_SELECTITEM, "1", "-1", "6", kOutOfRange, "beta"},
        {CMD_COMBOBOX_SET_TEXT, "1", "Bet", "0", "", "Beta"}, // the first that begins so
        {CMD_COMBOBOX_SET_TEXT, "1", "Betam", "0", "", "Betamax"},
        {CMD_COMBOBOX_SET_TEXT, "1", "ALPHA", "5", kNoMatch, "Betamax"}, // case counts
        {CMD_COMBOBOX_SET_TEXT, "1", "Betamaxx", "5", kNoMatch, "Betamax"},
        {CMD_COMBOBOX_SET_TEXT, "1", bytes, "5", kNoMatch, "Betamax"},
        {CMD_COMBOBOX_SET_TEXT, "1", "", "0", "", "Alpha"},  // begins every text
        {CMD_COMBOBOX_SET_TEXT, "2", "", "5", kNoMatch, ""}, // no items
        {CMD_COMBOBOX_SELECTITEM, "2", "0", "6", kOutOfRange, ""},
        {CMD_COMBOBOX_SET_TEXT, "3", "", "4", kNotFound, ""},
    };
    for (const auto &s : steps) {
        Expect(s.cmd, {s.n, s.arg}, 0, s.code, s.message, {});
        if (s.code != "4")
            Expect(CMD_COMBOBOX_QUERY_TEXT, {s.n}, 1, "0", "",
                   {s.shown.empty() ? std::string(1, '\0') : s.shown});
    }
    // The log has the texts and selections from the combo box's notifications.
    for (const char *line : {"TEXT win=100 id=50 text=\"beta\"", "SELECT win=100 id=50 item=3",
                             "TEXT win=100 id=50 text=\"Beta\"", "SELECT win=100 id=50 item=1",
                             "TEXT win=100 id=50 text=\"Betamax\"", "SELECT win=100 id=50 item=2",
                             "TEXT win=100 id=50 text=\"Alpha\"", "SELECT win=100 id=50 item=0"})
        EXPECT_TRUE(Logged(line)) << line << "\n" << AppLog();
    // COMBOBOX_SELECTITEM leaves the focus where it was (the entry field).
    EXPECT_EQ(AppLog().find("FOCUS win=100 id=50"), std::string::npos);
}

// The application stops while the server waits for its list box, and dies: the server answers
// with a clear code, the session stays in step, and the next command finds no window.
TEST_F(ListTest, ApplicationDiesDuringACommand)
{
    struct {
        uint32_t cmd;
        std::vector<std::string> args;
        int kind;
        std::string code;
        std::vector<std::string> values;
    } cases[] = {
        {CMD_LISTBOX_QUERY_TEXT, {"1", "0"}, 1, "6", {}},
        {CMD_LISTBOX_QUERY_COUNT, {"1"}, 1, "0", {"0"}},
        {CMD_COMBOBOX_QUERY_ALL_TEXT, {"1"}, 2, "0", {"0"}},
        {CMD_LISTBOX_SELECTITEM, {"1", "0"}, 0, "6", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cmd);
        if (app < 0)
            StartApp(kListsTemplate);
        ASSERT_FALSE(HasFatalFailure());
        Select("Lists");
        std::string frame = std::to_string(CurrentHandle());
        ASSERT_EQ(kill(app, SIGSTOP), 0);
        // The lookup reads the desktop's window table; the message then waits for the stopped
        // program, which is killed while the server waits.
        std::thread killer([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            kill(app, SIGKILL);
        });
        Reply r = Call(c.cmd, c.args, c.kind);
        killer.join();
        EndProgram(app);
        app = -1;
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.values, c.values);
        // The desktop drops the windows of a program that died as soon as it sees it gone,
        // which may be a moment after the program was reaped.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return Probe({"class", frame}).find('#') == std::string::npos;
            },
            5000));
        Reply next = Call(CMD_LISTBOX_QUERY_COUNT, {"1"}, 1);
        EXPECT_EQ(next.code, "8");
        EXPECT_EQ(next.message, kNoWindow);
    }
}

// A list box of 10,000 items: counted, its last item read and selected through the server.
TEST_F(ServerTest, TenThousandItems)
{
    std::string tpl =
        "WINDOWTEMPLATE 100\nBEGIN\n  FRAME \"Long list\", 100, 40, 60, 400, 300\n  BEGIN\n"
        "    LISTBOX 40, 10, 10, 300, 250\n";
    for (int i = 0; i < 10000; i++)
        tpl += "      ITEM \"item " + std::to_string(i) + "\"\n";
    StartAll(tpl + "  END\nEND\n");
    ASSERT_FALSE(HasFatalFailure());
    Select("Long list");
    EXPECT_EQ(Call(CMD_LISTBOX_QUERY_COUNT, {"1"}, 1).values, std::vector<std::string>{"10000"});
    EXPECT_EQ(Call(CMD_LISTBOX_QUERY_TEXT, {"1", "9999"}, 1).values,
              std::vector<std::string>{"item 9999"});
    EXPECT_EQ(Call(CMD_LISTBOX_QUERY_TEXT, {"1", "10000"}, 1).code, "6");
    EXPECT_EQ(Call(CMD_LISTBOX_SELECTITEM, {"1", "9999"}).code, "0");
    EXPECT_TRUE(WaitForText(logFile, "SELECT win=100 id=40 item=9999", 3000)) << AppLog();
}
