// it_select.cpp: the selection and window commands and the response time, against pmapp
// windows: title tests with blanks, positions, attempts and their timing, the pointer, dialogs,
// sub-windows, handles, window states and positions, and START_PROGRAM.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "commands.h"
#include "fixture.h"
#include "templates.h"

namespace {

// Ends the pmapp whose event log is log (its START line names its pid).
void KillStarted(const std::string &log)
{
    std::string text = ReadFile(log);
    size_t at = text.find("START pid=");
    if (at == std::string::npos)
        return;
    pid_t pid = (pid_t)strtol(text.c_str() + at + 10, nullptr, 10);
    if (pid > 1)
        kill(pid, SIGKILL);
}

// The name the program of the event log log was started under (its argv[0]).
std::string StartedAs(const std::string &log)
{
    std::string text = ReadFile(log);
    size_t at = text.find("START pid=");
    if (at == std::string::npos)
        return "";
    std::string cmdline = ReadFile(
        "/proc/" + std::to_string(strtol(text.c_str() + at + 10, nullptr, 10)) + "/cmdline");
    return cmdline.substr(0, cmdline.find('\0'));
}

std::string Title(ServerTest *t, Reply r)
{
    (void)t;
    return r.code == "0" && !r.values.empty() ? r.values[0] : "<code " + r.code + ">";
}

} // namespace

class SelectTest : public ServerTest {
  protected:
    std::string QueryTitle()
    {
        return Title(this, Call(CMD_QUERY_TITLE, {}, 1));
    }
};

// Title "Editor": the frames with trailing and leading blanks are found; the hidden one and the
// one that is a child of another window are not. A pattern ending in a blank never matches.
TEST_F(SelectTest, TitleTestWithBlanks)
{
    StartAll(TitleTemplate(), 107);
    ASSERT_FALSE(HasFatalFailure());
    // clang-format off
    struct { std::string pattern, position; std::string code, title; } cases[] = {
        {"Editor", "1", "0", ""},     // one of the two visible top-level "Editor" frames
        {"Editor", "2", "0", ""},
        {"Editor", "3", "4", ""},     // not the hidden one, not the child frame
        {"  Editor  ", "", "4", ""},  // the pattern's leading blanks go, its trailing ones stay
        {"Trailing blank ", "", "4", ""},
        {"Trailing blank", "", "0", "Trailing blank "},
        {"trailing BLANK", "", "0", "Trailing blank "},   // wildcards allowed: letters ignore case
        {"Editor", "0", "4", ""},     // position 0 never finds a window
        {"Small*", "", "0", "Small one"},
    };
    // clang-format on
    for (const auto &c : cases) {
        Reply r = Call(CMD_SELECT_WINDOW, {c.pattern, "1", c.position});
        std::string label = "'" + c.pattern + "' at '" + c.position + "'";
        EXPECT_EQ(r.code, c.code) << label;
        if (c.code == "0" && !c.title.empty()) {
            EXPECT_EQ(QueryTitle(), c.title) << label;
        }
        if (c.code == "0" && c.title.empty()) {
            std::string t = QueryTitle();
            EXPECT_TRUE(t == "Editor  " || t == "  Editor") << label << " gave '" << t << "'";
        }
        if (c.code == "4") {
            EXPECT_EQ(r.message, kNotFound) << label;
        }
    }
}

// The desktop folder (class "wpFolder window", the bottom-most top-level window) is found as a
// frame: the last window that "*" selects is the folder.
TEST_F(SelectTest, FolderWindowCountsAsAFrame)
{
    StartAll(TitleTemplate(), 107);
    ASSERT_FALSE(HasFatalFailure());
    std::string top = Probe({"toplevel"});
    size_t at = top.find(" wpFolder window");
    ASSERT_NE(at, std::string::npos) << "no desktop folder: " << top;
    std::string folder =
        top.substr(top.rfind('\n', at) == std::string::npos ? 0 : top.rfind('\n', at) + 1);
    folder = folder.substr(0, folder.find(' '));
    bool found = false;
    for (int n = 1; n < 30 && !found; n++) {
        if (Call(CMD_SELECT_WINDOW, {"*", "1", std::to_string(n)}).code != "0")
            break;
        found = std::to_string(CurrentHandle()) == folder;
    }
    EXPECT_TRUE(found) << "the folder " << folder << " was not among the frames";
}

// QUERY_ALL_CONTROLS of a dialog: its visible children, and the visible children of its
// invisible children, but nothing below a visible child; class as reported, " : ", text.
TEST_F(SelectTest, QueryAllControlsOfADialog)
{
    StartAll(R"(
DLGTEMPLATE 100
BEGIN
    DIALOG "Controls", 100, 100, 100, 300, 200, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR
    BEGIN
        PUSHBUTTON "Close", DID_CANCEL, 10, 10, 60, 24
        LTEXT "Label", -1, 10, 150, 100, 16
        WINDOW "", 210, 100, 40, 90, 50, "Holder", 0
        BEGIN
            PUSHBUTTON "In hidden", 211, 5, 5, 80, 20
        END
        WINDOW "Shown holder", 212, 100, 100, 90, 30, "Holder", WS_VISIBLE
        BEGIN
            PUSHBUTTON "Below shown", 213, 2, 2, 40, 20
        END
    END
END
ON START OPEN 100 MODELESS
)");
    ASSERT_FALSE(HasFatalFailure());
    Select("Controls");
    Reply r = Call(CMD_QUERY_ALL_CONTROLS, {}, 2);
    ASSERT_EQ(r.code, "0");
    ASSERT_FALSE(r.values.empty());
    EXPECT_EQ(r.values[0], std::to_string(r.values.size() - 1));
    std::vector<std::string> items(r.values.begin() + 1, r.values.end());
    auto has = [&](const std::string &v) {
        return std::find(items.begin(), items.end(), v) != items.end();
    };
    for (const char *v :
         {"#9 : Controls", "#5 : Label", "Holder : Shown holder", "#3 : In hidden", "#3 : Close"})
        EXPECT_TRUE(has(v)) << v << " missing";
    EXPECT_FALSE(has("#3 : Below shown"));
    EXPECT_FALSE(has("Holder : "));
    // Reading order: the title bar first, the label before the holders, Close last.
    auto pos = [&](const std::string &v) { return std::find(items.begin(), items.end(), v); };
    EXPECT_LT(pos("#9 : Controls"), pos("#5 : Label"));
    EXPECT_LT(pos("#5 : Label"), pos("Holder : Shown holder"));
    EXPECT_LT(pos("Holder : Shown holder"), pos("#3 : In hidden"));
    EXPECT_LT(pos("#3 : In hidden"), pos("#3 : Close"));
}

// Window states and positions of the current window.
TEST_F(SelectTest, MinimizedMaximizedAndPositions)
{
    StartAll(TitleTemplate(), 107);
    ASSERT_FALSE(HasFatalFailure());
    struct {
        std::string title, minimized;
    } cases[] = {
        {"Small one", "YES"},
        {"Big one", "NO"},
        {"Trailing blank", "NO"},
    };
    for (const auto &c : cases) {
        Select(c.title);
        Reply r = Call(CMD_IS_MINIMIZED, {}, 1);
        EXPECT_EQ(r.code, "0");
        EXPECT_EQ(r.values, std::vector<std::string>{c.minimized}) << c.title;
    }
    Select("Trailing blank");
    Reply pos = Call(CMD_QUERY_WINDOW_POS, {}, 2);
    ASSERT_EQ(pos.code, "0");
    ASSERT_EQ(pos.values.size(), 6u);
    EXPECT_EQ(pos.values[0], "5");
    EXPECT_EQ(pos.values[1], "700");
    EXPECT_EQ(pos.values[2], "10");
    EXPECT_EQ(pos.values[3], "200");
    EXPECT_EQ(pos.values[4], "100");
    // SET_WINDOW_POS moves and sizes (flags 3), then QUERY_WINDOW_POS reports it.
    EXPECT_EQ(Call(CMD_SET_WINDOW_POS, {"650", "20", "220", "120", "3"}).code, "0");
    pos = Call(CMD_QUERY_WINDOW_POS, {}, 2);
    ASSERT_EQ(pos.values.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(pos.values.begin() + 1, pos.values.begin() + 5),
              (std::vector<std::string>{"650", "20", "220", "120"}));
}

// A handle above 2147483647 travels as unsigned text and selects the same window again.
TEST_F(SelectTest, HandlesRoundTrip)
{
    StartAll(TitleTemplate(), 107);
    ASSERT_FALSE(HasFatalFailure());
    Select("Big one");
    Reply h = Call(CMD_QUERY_WINDOW_HANDLE, {}, 1);
    ASSERT_EQ(h.code, "0");
    unsigned long handle = strtoul(h.values[0].c_str(), nullptr, 10);
    EXPECT_GT(handle, 2147483647ul);
    EXPECT_EQ(h.values[0], std::to_string(handle));
    Select("Small one");
    EXPECT_EQ(Call(CMD_SELECT_WINDOW_BY_HANDLE, {h.values[0]}).code, "0");
    EXPECT_EQ(QueryTitle(), "Big one");
    Reply bad = Call(CMD_SELECT_WINDOW_BY_HANDLE, {"12345"});
    EXPECT_EQ(bad.code, "4");
    EXPECT_EQ(bad.message, kNotFound);
    EXPECT_EQ(QueryTitle(), "Big one"); // a failed selection keeps the current window
    EXPECT_EQ(Call(CMD_SET_FOCUS).code, "0");
    EXPECT_EQ(Probe({"active"}), h.values[0]);
    // The desktop window is a window, but it cannot be made active.
    std::string desk = Probe({"desktop"});
    ASSERT_EQ(Call(CMD_SELECT_WINDOW_BY_HANDLE, {desk}).code, "0") << desk;
    Reply focus = Call(CMD_SET_FOCUS);
    EXPECT_EQ(focus.code, "5");
    EXPECT_EQ(focus.message, "Current window could not be made active.");
    EXPECT_EQ(Probe({"active"}), h.values[0]);
}

// SELECT_WINDOW_BY_HANDLE records no time: as the first selection it leaves nothing to report.
TEST_F(SelectTest, NoResponseTimeBeforeAStampedSelection)
{
    StartAll(TitleTemplate(), 107);
    ASSERT_FALSE(HasFatalFailure());
    std::string top = Probe({"toplevel"});
    size_t at = top.find(" #1\n");
    ASSERT_NE(at, std::string::npos) << top;
    std::string handle = top.substr(0, at);
    handle = handle.substr(handle.rfind('\n') == std::string::npos ? 0 : handle.rfind('\n') + 1);
    EXPECT_EQ(Call(CMD_SELECT_WINDOW_BY_HANDLE, {handle}).code, "0");
    Reply r = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
    EXPECT_EQ(r.code, "5");
    EXPECT_EQ(r.message, "No response time to report.");
}

// The pointer lands on the middle of a newly selected frame and stays put when the window is
// already current.
TEST_F(SelectTest, PointerMovesOnlyForANewCurrentWindow)
{
    StartAll(TitleTemplate(), 107);
    ASSERT_FALSE(HasFatalFailure());
    Select("Trailing blank"); // frame at 700,10 size 200x100
    long x, y;
    Pointer(x, y);
    EXPECT_EQ(x, 700 + 100);
    EXPECT_EQ(y, 10 + 50);
    Probe({"setpointer", "5", "5"});
    Select("Trailing blank");
    Pointer(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
}

// Attempts: a window that appears one second after a click is found by a search of 20
// attempts after about a second; one attempt fails after 100 ms. The response time after the
// click is about the second.
TEST_F(SelectTest, AttemptsAndTheirTiming)
{
    StartAll(MainTemplate());
    ASSERT_FALSE(HasFatalFailure());
    Select("Server Test");
    for (std::string attempts : {"", "0", "1", "-3"}) {
        long long t0 = NowMs();
        Reply r = Call(CMD_SELECT_WINDOW, {"No such window", attempts});
        long long dt = NowMs() - t0;
        EXPECT_EQ(r.code, "4");
        EXPECT_GE(dt, 150) << "attempts '" << attempts << "'"; // 50 ms look + one 100 ms sleep
        EXPECT_LT(dt, 600) << "attempts '" << attempts << "'"; // one attempt, not several
    }
    // Counts from 65536 up are the largest count, not their low 16 bits (65536 would be 0
    // attempts and fail at once).
    EXPECT_EQ(Call(CMD_SELECT_WINDOW, {"Server Test", "65536"}).code, "0");
    long long t0 = NowMs();
    Reply r = Call(CMD_SELECT_WINDOW, {"No such window", "3"});
    EXPECT_EQ(r.code, "4");
    EXPECT_GE(NowMs() - t0, 350);

    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Later"}).code, "0");
    t0 = NowMs();
    r = Call(CMD_SELECT_WINDOW, {"Late Window", "20"});
    long long dt = NowMs() - t0;
    EXPECT_EQ(r.code, "0");
    EXPECT_GE(dt, 850);
    EXPECT_LT(dt, 3000);
    Reply rt = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
    ASSERT_EQ(rt.code, "0");
    long ms = strtol(rt.values[0].c_str(), nullptr, 10);
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 3000);
    EXPECT_EQ(Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1).values, rt.values); // stable
}

// Response time: before any action it is the end stamp itself; a check-box click does not
// start a measurement; a push-button click does, and a later selection ends it.
TEST_F(SelectTest, ResponseTimeStamps)
{
    StartAll(MainTemplate());
    ASSERT_FALSE(HasFatalFailure());
    Reply none = Call(CMD_SET_TIMEOUT, {"0"});
    EXPECT_EQ(none.code, "0");
    Select("Server Test");
    Reply first = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
    ASSERT_EQ(first.code, "0");
    unsigned long now = strtoul(Probe({"time"}).c_str(), nullptr, 10);
    unsigned long endStamp = strtoul(first.values[0].c_str(), nullptr, 10);
    EXPECT_GT(endStamp, 0ul);
    EXPECT_LE(endStamp, now);
    EXPECT_GT(endStamp + 5000, now); // the clock at the selection

    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Confirm..."}).code, "0");
    ASSERT_EQ(Call(CMD_SELECT_NEW_WINDOW, {"20"}).code, "0");
    Reply afterClick = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
    ASSERT_EQ(afterClick.code, "0");
    long clickTime = strtol(afterClick.values[0].c_str(), nullptr, 10);
    EXPECT_GE(clickTime, 0);
    EXPECT_LT(clickTime, 2000);

    // A check-box click leaves the start stamp: the measured time still begins at the push
    // button, so it can only have grown.
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Cancel"}).code, "0");
    ASSERT_TRUE(WaitForText(logFile, "CLOSE win=200", 5000));
    Select("Server Test");
    Reply a = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
    ASSERT_EQ(Call(CMD_CHECKBOX_CLICK, {"Auto check"}).code, "0");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Call(CMD_SELECT_WINDOW, {"Server Test"});
    Reply b = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
    ASSERT_EQ(a.code, "0");
    ASSERT_EQ(b.code, "0");
    EXPECT_GE(strtol(b.values[0].c_str(), nullptr, 10) - strtol(a.values[0].c_str(), nullptr, 10),
              300);
}

// SELECT_DIALOGWINDOW takes a frame of the current process other than the current window.
TEST_F(SelectTest, DialogWindowOfTheSameProcess)
{
    StartAll(MainTemplate());
    ASSERT_FALSE(HasFatalFailure());
    Select("Server Test");
    Reply own = Call(CMD_SELECT_DIALOGWINDOW, {"Server Test"});
    EXPECT_EQ(own.code, "4");
    EXPECT_EQ(own.message, kNotFound);
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Confirm..."}).code, "0");
    ASSERT_TRUE(WaitForText(logFile, "SHOW win=200", 5000));
    EXPECT_EQ(Call(CMD_SELECT_DIALOGWINDOW, {"*", "10"}).code, "0");
    EXPECT_EQ(QueryTitle(), "Confirm");
    EXPECT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"OK"}).code, "0");
    ASSERT_TRUE(WaitForText(logFile, "CLOSE win=200 ", 5000));
    // SELECT_NEW_WINDOW with nothing new fails after its attempts with its own message.
    Select("Server Test");
    Reply r = Call(CMD_SELECT_NEW_WINDOW, {"2"});
    EXPECT_EQ(r.code, "4");
    EXPECT_EQ(r.message, "No new window showed up on desktop.");
    r = Call(CMD_SELECT_NEW_WINDOW, {"1", "500"});
    EXPECT_EQ(r.code, "4");
}

// SELECT_SUBWINDOW skips the current window's own title bar and makes the parent of the found
// title bar current; QUERY_WINDOW_POS of that child is relative to its parent.
TEST_F(SelectTest, SubwindowAndChildPosition)
{
    StartAll(MainTemplate());
    ASSERT_FALSE(HasFatalFailure());
    Select("Server Test");
    long bx, by, ax, ay;
    Pointer(bx, by);
    ASSERT_EQ(Call(CMD_SELECT_SUBWINDOW, {"S*", "5"}).code, "0"); // "Server Test" skipped
    EXPECT_EQ(QueryTitle(), "Sub holder");
    Pointer(ax, ay);
    EXPECT_EQ(bx, ax); // the pointer stays
    EXPECT_EQ(by, ay);
    Reply pos = Call(CMD_QUERY_WINDOW_POS, {}, 2);
    ASSERT_EQ(pos.values.size(), 6u);
    EXPECT_EQ(pos.values[1], "10");
    EXPECT_EQ(pos.values[2], "200");
    Reply all = Call(CMD_QUERY_ALL_CONTROLS, {}, 2);
    ASSERT_EQ(all.code, "0");
    EXPECT_EQ(all.values, (std::vector<std::string>{"2", "#9 : Sub Title", "#3 : Sub OK"}));
    std::string sub = std::to_string(CurrentHandle());
    Select("Server Test");
    EXPECT_EQ(Call(CMD_SELECT_SUBWINDOW, {"S*", "1", "2"}).code, "4");
    EXPECT_EQ(Call(CMD_SELECT_SUBWINDOW, {"S*", "1", "0"}).code, "4");
    // The is-below test: a window is below itself and its ancestors, not below its children
    // or another top-level window.
    std::string main = std::to_string(CurrentHandle()), desk = Probe({"desktop"});
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Confirm..."}).code, "0");
    ASSERT_EQ(Call(CMD_SELECT_NEW_WINDOW, {"20"}).code, "0");
    std::string dialog = std::to_string(CurrentHandle());
    struct {
        std::string a, b, below;
    } cases[] = {
        {sub, main, "1"}, {main, main, "1"},  {sub, desk, "1"},
        {main, sub, "0"}, {sub, dialog, "0"}, {desk, main, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Probe({"isbelow", c.a, c.b}), c.below) << c.a << " below " << c.b;
}

// START_PROGRAM with drive letters: "D:\WORK" makes D: current and \WORK its directory; a
// working directory without a drive part ("src") whose first letter names a drive (S:) makes
// that drive current after the directory was set.
TEST_F(SelectTest, StartProgramWorkingDirectoryDrives)
{
    std::string d = tmp.File("ddrive"), s = tmp.File("sdrive"), home = tmp.File("home");
    for (const std::string &dir : {d, d + "/WORK", s, home, home + "/src"})
        mkdir(dir.c_str(), 0700);
    StartDesktop({"--drives", "C=/;D=" + d + ";S=" + s});
    ASSERT_FALSE(HasFatalFailure());
    name = UniqueConnectionName();
    std::vector<std::string> argv = {BinDir() + "/kirv", name};
    server = SpawnProgram(argv, desktop.Name(), tmp.File("kirv.out"), home);
    ASSERT_TRUE(client.Open(name));
    std::string tpl = tmp.File("d.tpl");
    WriteFile(tpl, "WINDOWTEMPLATE 3 BEGIN FRAME \"Drive D\", 3, 10, 10, 200, 100 END\n");
    // First, while the server is still in its start directory (on C:).
    Reply r = Call(CMD_START_PROGRAM, {BinDir() + "/pmapp", tpl + " --log s.log", "src"});
    EXPECT_EQ(r.code, "0") << r.message;
    EXPECT_TRUE(WaitForText(s + "/s.log", "SHOW win=3 ", 10000)) << "S: is not the current drive";
    KillStarted(s + "/s.log");
    r = Call(CMD_START_PROGRAM, {BinDir() + "/pmapp", tpl + " --log d.log", "D:\\WORK"});
    EXPECT_EQ(r.code, "0") << r.message;
    EXPECT_TRUE(WaitForText(d + "/WORK/d.log", "SHOW win=3 ", 10000)) << "not started in D:\\WORK";
    KillStarted(d + "/WORK/d.log");
}

// START_PROGRAM: with a working directory (the program is found on PATH and runs there), without
// one, a program that does not exist, and a directory that does not exist.
TEST_F(SelectTest, StartProgram)
{
    StartDesktop();
    ASSERT_FALSE(HasFatalFailure());
    name = UniqueConnectionName();
    std::string path = std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin");
    setenv("PATH", (BinDir() + ":" + path).c_str(), 1);
    StartServer({name}, name);
    ASSERT_FALSE(HasFatalFailure());
    std::string work = tmp.File("work");
    mkdir(work.c_str(), 0700);
    WriteFile(work + "/w.tpl", "WINDOWTEMPLATE 1 BEGIN FRAME \"Started Here\", 1, 10, 10, 200, "
                               "100 END\n");
    Reply r = Call(CMD_START_PROGRAM, {"pmapp", "w.tpl --log started.log", work, "Title"});
    EXPECT_EQ(r.code, "0") << r.message;
    EXPECT_TRUE(WaitForText(work + "/started.log", "SHOW win=1 ", 10000))
        << "the program did not start in the working directory";
    ASSERT_EQ(Call(CMD_SELECT_WINDOW, {"Started Here", "50"}).code, "0");
    Reply rt = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
    EXPECT_EQ(rt.code, "0");
    EXPECT_GT(strtol(rt.values[0].c_str(), nullptr, 10), 0);
    // The path search put the full path in place of the name.
    std::string found = StartedAs(work + "/started.log");
    EXPECT_NE(found, "pmapp");
    EXPECT_EQ(found.substr(found.size() < 5 ? 0 : found.size() - 5), "pmapp") << found;

    // Without a working directory the name goes to the session start as it is (no path
    // search); the server's current directory is still the one set before.
    WriteFile(work + "/v.tpl",
              "WINDOWTEMPLATE 2 BEGIN FRAME \"Second\", 2, 10, 10, 200, 100 END\n");
    r = Call(CMD_START_PROGRAM, {"pmapp", "v.tpl --log second.log"});
    EXPECT_EQ(r.code, "0");
    EXPECT_TRUE(WaitForText(work + "/second.log", "SHOW win=2 ", 10000));
    EXPECT_EQ(StartedAs(work + "/second.log"), "pmapp");

    // Failures keep code 6 and its text; the cause goes to the server's standard error.
    std::string plain = work + "/plain.txt", garbage = work + "/garbage";
    WriteFile(plain, "not a program\n");
    WriteFile(garbage, "\x7f"
                       "ELF but not really\n");
    chmod(garbage.c_str(), 0755);
    // clang-format off
    const struct { std::string program; std::string cause; } failures[] = {
        { "no-such-program-kirv", "'no-such-program-kirv': not found on the path the server "
                                  "searched (PATH=" },
        { plain,                  "'" + plain + "': not executable" },
        { garbage,                "'" + garbage + "': not a program the system can run" },
        { work + "/missing-kirv", "'" + work + "/missing-kirv': not found" },
    };
    // clang-format on
    for (const auto &f : failures) {
        r = Call(CMD_START_PROGRAM, {f.program});
        EXPECT_EQ(r.code, "6") << f.program;
        EXPECT_EQ(r.message, "Program startup failed.");
        EXPECT_NE(ReadFile(tmp.File("kirv.out")).find("kirv: START_PROGRAM " + f.cause),
                  std::string::npos)
            << ReadFile(tmp.File("kirv.out"));
    }
    r = Call(CMD_START_PROGRAM, {"pmapp", "", tmp.File("missing")});
    EXPECT_EQ(r.code, "5");
    EXPECT_EQ(r.message, "Invalid working directory specified.");
    EXPECT_NE(ReadFile(tmp.File("kirv.out"))
                  .find("the working directory '" + tmp.File("missing") + "' cannot be entered"),
              std::string::npos);
    setenv("PATH", path.c_str(), 1);
    // The started programs run in sessions of their own: end them here.
    for (std::string log : {work + "/started.log", work + "/second.log"})
        KillStarted(log);
}

// SELECT_DIALOGWINDOW sleeps between its attempts and after a successful one while attempts are
// left, but not after the last; SELECT_WINDOW sleeps after every failed attempt. A dialog made
// current by SELECT_DIALOGWINDOW or SELECT_NEW_WINDOW gets the pointer on its middle.
TEST_F(SelectTest, DialogSelectionSleepsAndPointer)
{
    StartAll(MainTemplate());
    ASSERT_FALSE(HasFatalFailure());
    Select("Server Test");
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Confirm..."}).code, "0");
    ASSERT_TRUE(WaitForText(logFile, "SHOW win=200", 5000));
    // Every command takes the loop's 50 ms look; the sleeps come on top of it.
    struct {
        uint32_t cmd;
        std::string pattern, attempts, code;
        long least, most;
    } cases[] = {
        {CMD_SELECT_DIALOGWINDOW, "Nothing", "1", "4", 50, 140},  // no sleep after the last
        {CMD_SELECT_WINDOW, "Nothing", "1", "4", 150, 400},       // a sleep after the last
        {CMD_SELECT_DIALOGWINDOW, "Nothing", "3", "4", 250, 340}, // two sleeps for three
        {CMD_SELECT_DIALOGWINDOW, "*", "1", "0", 50, 140},        // found on the last attempt
        {CMD_SELECT_DIALOGWINDOW, "*", "3", "0", 150, 400},       // found, attempts left
    };
    for (const auto &c : cases) {
        Select("Server Test");
        long long t0 = NowMs();
        Reply r = Call(c.cmd, {c.pattern, c.attempts});
        long long dt = NowMs() - t0;
        std::string label = std::to_string(c.cmd) + " '" + c.pattern + "' " + c.attempts;
        EXPECT_EQ(r.code, c.code) << label;
        EXPECT_GE(dt, c.least) << label;
        EXPECT_LT(dt, c.most) << label;
    }
    // The pointer: on the middle of the dialog after SELECT_DIALOGWINDOW and after
    // SELECT_NEW_WINDOW (the dialog is new against the snapshot of the click).
    auto pointerOnMiddle = [&](const std::string &how) {
        Reply pos = Call(CMD_QUERY_WINDOW_POS, {}, 2);
        ASSERT_EQ(pos.values.size(), 6u) << how;
        long x, y;
        Pointer(x, y);
        EXPECT_EQ(x, std::stol(pos.values[1]) + std::stol(pos.values[3]) / 2) << how;
        EXPECT_EQ(y, std::stol(pos.values[2]) + std::stol(pos.values[4]) / 2) << how;
    };
    Select("Server Test");
    Probe({"setpointer", "5", "5"});
    ASSERT_EQ(Call(CMD_SELECT_DIALOGWINDOW, {"Confirm"}).code, "0");
    EXPECT_EQ(QueryTitle(), "Confirm");
    pointerOnMiddle("SELECT_DIALOGWINDOW");
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Cancel"}).code, "0");
    ASSERT_TRUE(WaitForText(logFile, "CLOSE win=200", 5000));
    Select("Server Test");
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Confirm..."}).code, "0");
    Probe({"setpointer", "5", "5"});
    ASSERT_EQ(Call(CMD_SELECT_NEW_WINDOW, {"20"}).code, "0");
    EXPECT_EQ(QueryTitle(), "Confirm");
    pointerOnMiddle("SELECT_NEW_WINDOW");
}

// Who writes the end stamp: SELECT_SUBWINDOW and SELECT_DIALOGWINDOW at every attempt (also a
// failed one), a failed SELECT_NEW_WINDOW not at all. An action after the last selection gives a
// negative response time.
TEST_F(SelectTest, EndStampsOfTheSelections)
{
    StartAll(MainTemplate());
    ASSERT_FALSE(HasFatalFailure());
    auto responseTime = [&]() {
        Reply r = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
        EXPECT_EQ(r.code, "0");
        return r.values.empty() ? 0L : std::stol(r.values[0]);
    };
    Select("Server Test");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"OK"}).code, "0");
    EXPECT_LE(responseTime(), -200); // the click came after the selection

    struct {
        uint32_t cmd;
        std::vector<std::string> args;
        std::string code;
        long least, most;
    } cases[] = {
        {CMD_SELECT_SUBWINDOW, {"Sub*"}, "0", 300, 1500},
        {CMD_SELECT_DIALOGWINDOW, {"Nothing", "3"}, "4", 300 + 200, 1700}, // the last attempt
        {CMD_SELECT_SUBWINDOW, {"Nothing", "2"}, "4", 300 + 100, 1600},
    };
    for (const auto &c : cases) {
        Select("Server Test");
        ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"OK"}).code, "0");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Reply r = Call(c.cmd, c.args);
        std::string label = std::to_string(c.cmd) + " " + c.args[0];
        EXPECT_EQ(r.code, c.code) << label;
        long ms = responseTime();
        EXPECT_GE(ms, c.least) << label;
        EXPECT_LT(ms, c.most) << label;
    }
    // A failed SELECT_NEW_WINDOW leaves the stamp: the same number as before.
    long before = responseTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Call(CMD_SELECT_NEW_WINDOW, {"1"}).code, "4");
    EXPECT_EQ(responseTime(), before);
}
