// it_containers.cpp: the container and notebook commands against pmapp's containers and
// notebook (its SELECT and PAGE lines as witness), the pointer the desktop reports after
// CONTAINER_SET_POINTER, the notebook rule of the window search, and, against the controls'
// probe program, a record without a rectangle and a notebook of 50 pages.
#include <signal.h>

#include <map>
#include <thread>

#include "commands.h"
#include "fixture.h"

namespace {

// Container 201 (icon view, single selection), 202 (text view, 137 wide: the record "twenty
// characters ok", selected from the start, ends 2 + 160 = 162, 25 units right of its right
// edge), 203 (icon view, 300 x
// 200, 10,000 records "Record 00001" ...), and a notebook of five pages whose pages hold a
// button each.
std::string CnrTemplate()
{
    std::string big;
    for (int i = 1; i <= 10000; i++) {
        char line[40];
        snprintf(line, sizeof line, "ITEM \"Record %05d\"\n", i);
        big += line;
    }
    std::string pages;
    const char *buttons[] = {"On first", "On second", "On third", "On fourth", "On fifth"};
    for (int i = 0; i < 5; i++) {
        pages += "DLGTEMPLATE " + std::to_string(400 + i) + " BEGIN DIALOG \"\", " +
                 std::to_string(400 + i) + ", 0, 0, 150, 80, WS_VISIBLE, 0 BEGIN PUSHBUTTON \"" +
                 buttons[i] + "\", " + std::to_string(410 + i) + ", 5, 5, 80, 20 ON CLICK LOG \"" +
                 buttons[i] + "\" END END\n";
    }
    return R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Container Test", 100, 40, 40, 640, 520, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER
    BEGIN
        CONTAINER 201, 10, 300, 200, 120
            ITEM "Alpha" ITEM "Beta" ITEM "Gamma" ITEM "alpha two" ITEM "#hash" ITEM "Delta"
        CONTAINER 202, 250, 300, 137, 120
            VIEW CV_TEXT
            ITEM "short" ITEM "twenty characters ok"
            SELECT 1
        CONTAINER 203, 10, 10, 300, 200
)" + big + R"(
        NOTEBOOK 301, 330, 10, 280, 200
            PAGE "~First", 400
            PAGE "~Second", 401
            PAGE "Page ~1", 402
            PAGE "Page 10", 403
            PAGE "", 404
        PUSHBUTTON "Outside", 120, 420, 300, 80, 24
    END
END
)" + pages;
}

class ContainerTest : public ServerTest {
  protected:
    void SetUp() override
    {
        StartAll(CnrTemplate());
        if (!HasFatalFailure())
            Select("Container Test");
    }
    bool Logged(const std::string &text, int times = 1)
    {
        return WaitForText(logFile, text, 5000, times);
    }
    // The desktop position of control id of the current window: X and Y of its lower left corner.
    void ControlAt(int id, long &x, long &y)
    {
        long cx = 0, cy = 0;
        sscanf(Probe({"control", std::to_string(CurrentHandle()), std::to_string(id)}).c_str(),
               "%ld %ld %ld %ld", &x, &y, &cx, &cy);
    }
};

const std::string kNoObject = "No matching object found.";
// CM_REMOVERECORD with both parameters 0: every record of the container.
const int CM_REMOVERECORD_ALL = 0x0346;

// Record designators, in a row: each line is what the event log must show after it (empty when
// the selection stays as it was). The "#" number is compared in full with the record count.
TEST_F(ContainerTest, SelectAndDeselectByDesignator)
{
    std::string all;
    for (int b = 1; b < 256; b++)
        all += (char)b;
    struct Case {
        uint32_t cmd;
        std::string n, what, code, item;
    } cases[] = {
        {CMD_CONTAINER_SELECTITEM, "1", "#3", "0", "2"},
        {CMD_CONTAINER_SELECTITEM, "1", "#0", "0", "0"},
        {CMD_CONTAINER_SELECTITEM, "1", "#LAST", "0", "5"},
        {CMD_CONTAINER_SELECTITEM, "1", "#last", "0", "0"}, // "#" and no number: the first
        {CMD_CONTAINER_SELECTITEM, "1", "Gam", "0", "2"},   // the beginning of a text
        {CMD_CONTAINER_SELECTITEM, "1", "#-5", "0", "0"},
        {CMD_CONTAINER_SELECTITEM, "1", "alpha", "0", "3"}, // case counts
        {CMD_CONTAINER_SELECTITEM, "1", "#hash", "0", "0"}, // a "#" text is a number
        {CMD_CONTAINER_SELECTITEM, "1", "#5", "0", "4"},
        {CMD_CONTAINER_SELECTITEM, "1", "#6", "0", "5"},
        {CMD_CONTAINER_SELECTITEM, "1", "#7", "5", ""},     // one beyond the count
        {CMD_CONTAINER_SELECTITEM, "1", "#65537", "5", ""}, // not the first by its low bits
        {CMD_CONTAINER_SELECTITEM, "1", "#99999999999", "5", ""},
        {CMD_CONTAINER_SELECTITEM, "1", "gamma", "5", ""},
        {CMD_CONTAINER_SELECTITEM, "1", std::string(255, 'x'), "5", ""},
        {CMD_CONTAINER_SELECTITEM, "1", all, "5", ""},
        {CMD_CONTAINER_DESELECTITEM, "1", "#2", "0", ""}, // not selected: still 0
        {CMD_CONTAINER_DESELECTITEM, "1", "Delta", "0", "-1"},
        {CMD_CONTAINER_SELECTITEM, "0", "#1", "4", ""},
        {CMD_CONTAINER_SELECTITEM, "5", "#1", "4", ""},
        {CMD_CONTAINER_SELECTITEM, "3", "Record 09999", "0", ""},
        {CMD_CONTAINER_SELECTITEM, "2", "short", "0", ""},
    };
    std::map<std::string, int> times; // how often each item line must be in the log by now
    for (const auto &c : cases) {
        std::string label = std::to_string(c.cmd) + " " + c.n + " " + c.what.substr(0, 20);
        Reply r = Call(c.cmd, {c.n, c.what});
        EXPECT_EQ(r.code, c.code) << label;
        if (c.code != "0") {
            EXPECT_EQ(r.message, c.code == "5" ? kNoObject : kNotFound) << label;
        }
        if (!c.item.empty()) {
            EXPECT_TRUE(Logged("SELECT win=100 id=201 item=" + c.item + "\n", ++times[c.item]))
                << label << "\n"
                << AppLog();
        }
    }
    EXPECT_TRUE(Logged("SELECT win=100 id=203 item=9998\n")) << AppLog();
    // 202 had its second record selected from the start (SELECT 1), which is no change.
    EXPECT_TRUE(Logged("SELECT win=100 id=202 item=0\n")) << AppLog();
    EXPECT_EQ(AppLog().find("id=202 item=1"), std::string::npos) << AppLog();
    // Selections of 201 seen: exactly the changes of the table, in order.
    std::string log = AppLog(), seen;
    for (size_t at = 0; (at = log.find("SELECT win=100 id=201 item=", at)) != std::string::npos;
         at++)
        seen += log.substr(at + 27, log.find('\n', at) - at - 27) + " ";
    EXPECT_EQ(seen, "2 0 5 0 2 0 3 0 4 5 -1 ");
}

TEST_F(ContainerTest, CountsAndTheSessionStaysInStep)
{
    struct {
        std::string n, code, value;
    } cases[] = {
        {"1", "0", "6"}, {"2", "0", "2"}, {"3", "0", "10000"},  {"0", "4", ""},
        {"4", "4", ""},  {"", "4", ""},   {"-65535", "0", "6"}, // cut to 16 bits: 1
    };
    for (const auto &c : cases) {
        Reply r = Call(CMD_CONTAINER_QUERY_COUNT, {c.n}, 1);
        EXPECT_EQ(r.code, c.code) << c.n;
        if (c.code == "0") {
            EXPECT_EQ(r.values, std::vector<std::string>{c.value}) << c.n;
        }
    }
    EXPECT_EQ(Call(CMD_QUERY_TITLE, {}, 1).values, std::vector<std::string>{"Container Test"});
}

// The pointer goes on the centre of the record's icon rectangle (its text rectangle in a view
// without icons), scrolled into the container by arithmetic, after a pause of 500 ms.
TEST_F(ContainerTest, SetPointerScrollsIntoView)
{
    struct {
        std::string n, what;
        int id;
        long dx, dy;
    } cases[] = {
        {"1", "Alpha", 201, 40, 100},      // icon 24..56 x 84..116, in view
        {"2", "twenty", 202, 82 - 30, 96}, // text 2..162 x 88..104: three scrolls of +10
        {"2", "short", 202, 27, 112},      // text 2..42, scrolled by 25 now: -23..17, three of -10
        {"3", "#30", 203, 200, 20},        // row 9, far below: 38 scrolls of +10
    };
    for (const auto &c : cases) {
        long x0 = 0, y0 = 0, x = 0, y = 0;
        ControlAt(c.id, x0, y0);
        long long start = NowMs();
        Reply r = Call(CMD_CONTAINER_SET_POINTER, {c.n, c.what});
        EXPECT_EQ(r.code, "0") << c.what << " " << r.message;
        EXPECT_GE(NowMs() - start, 500) << c.what;
        Pointer(x, y);
        EXPECT_EQ(x - x0, c.dx) << c.what;
        EXPECT_EQ(y - y0, c.dy) << c.what;
    }
    Reply r = Call(CMD_CONTAINER_SET_POINTER, {"1", "Omega"});
    EXPECT_EQ(r.code, "5");
    EXPECT_EQ(r.message, kNoObject);
}

TEST_F(ContainerTest, NotebookTabsAndPushTab)
{
    const std::string zero(1, '\0');
    std::string all;
    for (int b = 1; b < 256; b++)
        all += (char)b;
    Reply tabs = Call(CMD_NOTEBOOK_QUERY_TABS, {"1"}, 2);
    EXPECT_EQ(tabs.code, "0");
    // The page without a tab text is an empty value, not the text of the page before it.
    EXPECT_EQ(tabs.values,
              (std::vector<std::string>{"5", "~First", "~Second", "Page ~1", "Page 10", zero}));
    struct {
        std::string text, code;
        int page;
    } cases[] = {
        {"Second", "0", 1}, // without its tilde
        {"Page 1", "0", 2}, // not "Page 10"
        {"Page 10", "0", 3},
        {"~Page", "0", 2}, // one tilde: a prefix
        {"~Sec", "0", 1},
        {"", "0", 4}, // the page without a tab text
        {"page 1", "5", -1},
        {"Third", "5", -1},
        {std::string(255, '~'), "0", 0}, // odd tildes: an empty prefix, the first page
        {all, "5", -1},                  // every byte value (one tilde among them: a prefix)
    };
    int times[5] = {0, 0, 0, 0, 0};
    for (const auto &c : cases) {
        Reply r = Call(CMD_NOTEBOOK_PUSHTAB, {"1", c.text});
        EXPECT_EQ(r.code, c.code) << c.text;
        if (c.code == "5") {
            EXPECT_EQ(r.message, "Tab not found.") << c.text;
            continue;
        }
        ++times[c.page];
        EXPECT_TRUE(
            Logged("PAGE win=100 id=301 page=" + std::to_string(c.page) + "\n", times[c.page]))
            << c.text << "\n"
            << AppLog();
    }
    EXPECT_EQ(Call(CMD_NOTEBOOK_PUSHTAB, {"2", "First"}).code, "4");
    Reply none = Call(CMD_NOTEBOOK_QUERY_TABS, {""}, 2);
    EXPECT_EQ(none.code, "4");
    EXPECT_EQ(none.message, kNotFound);
}

// Only the controls of the page on top are found.
TEST_F(ContainerTest, SearchLooksAtTheTopPageOnly)
{
    // clang-format off
    struct { std::string push, button, code; } steps[] = {
        {"", "On first", "0"},     {"", "On second", "4"},        {"", "Outside", "0"},
        {"Second", "On second", "0"}, {"", "On first", "4"},
        {"Page 10", "On fourth", "0"}, {"", "On second", "4"},
    };
    // clang-format on
    int clicks = 0;
    for (const auto &s : steps) {
        if (!s.push.empty()) {
            ASSERT_EQ(Call(CMD_NOTEBOOK_PUSHTAB, {"1", s.push}).code, "0");
        }
        Reply r = Call(CMD_PUSHBUTTON_CLICK, {s.button});
        EXPECT_EQ(r.code, s.code) << s.push << " " << s.button;
        if (s.code == "0" && s.button != "Outside") {
            ++clicks;
            EXPECT_TRUE(Logged("text=\"" + s.button + "\"")) << AppLog();
        }
    }
    Reply all = Call(CMD_PUSHBUTTON_QUERY_ALL, {}, 2);
    EXPECT_EQ(all.values, (std::vector<std::string>{"2", "Outside", "On fourth"}));
    EXPECT_EQ(clicks, 3);
}

// The application dies while the server walks 10,000 records: a clear code, and the next
// command is answered in step (no valid window any more).
TEST_F(ContainerTest, ApplicationDiesMidCommand)
{
    std::thread killer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        kill(app, SIGKILL);
    });
    Reply r = Call(CMD_CONTAINER_SET_POINTER, {"3", "#10000"});
    killer.join();
    EXPECT_TRUE(r.code == "0" || r.code == "4" || r.code == "5" || r.code == "6")
        << r.code << " " << r.message;
    // The window goes once the desktop has noticed the program's end: 4 (no container) or 8.
    std::string next = Call(CMD_CONTAINER_QUERY_COUNT, {"1"}, 1).code;
    EXPECT_TRUE(next == "4" || next == "8") << next;
    EXPECT_EQ(Call(CMD_SET_TIMEOUT, {"1"}).code, "0");
}

// Against the controls' probe program: a record the container does not show (a child outside
// the tree view) has no rectangle; a notebook of 50 pages, one of them without a tab text.
class ProbeControlsTest : public ServerTest {
  protected:
    void Start(const std::string &scenario, const std::string &title)
    {
        StartAll(R"(WINDOWTEMPLATE 100 BEGIN FRAME "Holder", 100, 0, 0, 100, 100 END)");
        ASSERT_FALSE(HasFatalFailure());
        std::string args = tmp.File("probe.log") + " " + scenario;
        ASSERT_EQ(Call(CMD_START_PROGRAM, {BinDir() + "/probe", "ctl " + args}).code, "0");
        ASSERT_EQ(Call(CMD_SELECT_WINDOW, {title, "50"}).code, "0");
    }
};

TEST_F(ProbeControlsTest, RecordWithoutRectangle)
{
    ASSERT_NO_FATAL_FAILURE(Start("container", "Containers"));
    Reply r = Call(CMD_CONTAINER_SET_POINTER, {"1", "Beta o"});
    EXPECT_EQ(r.code, "6");
    EXPECT_EQ(r.message, "Could not get rectangle of icon or text.");
    EXPECT_EQ(Call(CMD_CONTAINER_SELECTITEM, {"1", "Beta t"}).code, "0");
    EXPECT_EQ(Call(CMD_CONTAINER_QUERY_COUNT, {"3"}, 1).values, std::vector<std::string>{"10000"});
}

// The records go while the server walks them: the walk ends at a record that is no longer
// there (code 5) or has finished before (code 0); either way the next command is in step.
TEST_F(ProbeControlsTest, RecordsRemovedMidCommand)
{
    ASSERT_NO_FATAL_FAILURE(Start("container", "Containers"));
    unsigned long x, y, cx, cy, big = 0;
    sscanf(Probe({"control", std::to_string(CurrentHandle()), "203"}).c_str(),
           "%lu %lu %lu %lu %lu", &x, &y, &cx, &cy, &big);
    ASSERT_NE(big, 0u);
    std::thread remover([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Probe({"post", std::to_string(big), std::to_string(CM_REMOVERECORD_ALL)});
    });
    Reply r = Call(CMD_CONTAINER_SELECTITEM, {"3", "#10000"});
    remover.join();
    EXPECT_TRUE(r.code == "5" || r.code == "0") << r.code;
    if (r.code == "5") {
        EXPECT_EQ(r.message, kNoObject);
    }
    EXPECT_EQ(Call(CMD_CONTAINER_QUERY_COUNT, {"3"}, 1).values, std::vector<std::string>{"0"});
    EXPECT_EQ(Call(CMD_CONTAINER_SELECTITEM, {"3", "#1"}).code, "5");
}

TEST_F(ProbeControlsTest, FiftyTabs)
{
    ASSERT_NO_FATAL_FAILURE(Start("notebook", "Notebooks"));
    Reply r = Call(CMD_NOTEBOOK_QUERY_TABS, {"1"}, 2);
    ASSERT_EQ(r.values.size(), 51u);
    EXPECT_EQ(r.values[0], "50");
    for (int i = 1; i <= 50; i++)
        EXPECT_EQ(r.values[i], i == 7 ? std::string(1, '\0') : "Page ~" + std::to_string(i));
    EXPECT_EQ(Call(CMD_NOTEBOOK_PUSHTAB, {"1", "Page 50"}).code, "0");
    EXPECT_EQ(Call(CMD_NOTEBOOK_QUERY_TABS, {"2"}, 2).values, std::vector<std::string>{"0"});
}

} // namespace
