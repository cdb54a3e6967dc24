// it_loop.cpp: the server's start-up and command loop against a real desktop: connection
// names, greeting and exit codes, the window check, the unknown numbers, argument slots, the
// snapshot rule of SELECT_NEW_WINDOW and the wait-pointer wait.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "commands.h"
#include "fixture.h"
#include "protocol.h"
#include "templates.h"

namespace {

const char kSmallApp[] = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Small App", 100, 40, 60, 300, 200
    BEGIN
        PUSHBUTTON "Open", 110, 10, 10, 60, 24
            ON CLICK OPEN 200 MODELESS
    END
END
DLGTEMPLATE 200
BEGIN
    DIALOG "Opened", 200, 100, 100, 200, 100
    BEGIN
        PUSHBUTTON "Close", DID_CANCEL, 10, 10, 60, 24
    END
END
)";

} // namespace

// The connection name: none, one, or two arguments; the client opens the name the server
// should be offering. A name longer than 8 characters is offered under its first 8.
TEST_F(ServerTest, ConnectionNameFromTheCommandLine)
{
    struct {
        std::vector<std::string> args;
        std::string offered;
    } cases[] = {
        {{}, "KIRV"},
        {{"TESTSRV1"}, "TESTSRV1"},
        {{"TESTSRV1", "OTHER"}, "KIRV"},
        {{"LONGNAME12"}, "LONGNAME"},
    };
    StartDesktop();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto &c : cases) {
        StartServer(c.args, c.offered);
        ASSERT_FALSE(HasFatalFailure()) << "offered name " << c.offered;
        EXPECT_EQ(EndSession(), 0) << "offered name " << c.offered;
    }
    // The cut of the long name was reported on standard error.
    EXPECT_NE(ReadFile(tmp.File("kirv.out")).find("longer than 8 characters"), std::string::npos);
}

// Outside a desktop (no PMDESK, or one that names no running desktop) the server says so on
// standard error and exits with 1.
TEST_F(ServerTest, OutsideADesktopItSaysSoAndExits1)
{
    struct {
        const char *desktop;
        const char *says;
    } cases[] = {
        {"", "not started inside a desktop"},
        {"nosuchdesk1", "the desktop 'nosuchdesk1' (named by PMDESK) is not running"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        unsetenv("PMDESK");
        pid_t p = SpawnProgram({BinDir() + "/kirv", "NODESK1"}, c.desktop, dir.File("out"));
        others.push_back(p);
        EXPECT_EQ(WaitProgram(p, 5000), 1) << c.says;
        std::string out = ReadFile(dir.File("out"));
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_NE(out.find("start it inside a desktop"), std::string::npos) << out;
    }
}

// A session that cannot be offered (a bad connection name, another server under the same name)
// ends the server with 1 and a line on standard error that says why.
TEST_F(ServerTest, ASessionThatCannotBeOfferedIsExplained)
{
    StartDesktop();
    ASSERT_FALSE(HasFatalFailure());
    name = UniqueConnectionName();
    StartServer({name}, name);
    ASSERT_FALSE(HasFatalFailure());
    struct {
        std::string arg;
        std::string says;
    } cases[] = {
        {"a/b", "kirv: cannot offer the session 'a/b': a connection name has 1 to 8 characters"},
        {name, "kirv: cannot offer the session '" + name +
                   "': another server is already listening under this name"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        pid_t p = SpawnProgram({BinDir() + "/kirv", c.arg}, desktop.Name(), dir.File("out"));
        others.push_back(p);
        EXPECT_EQ(WaitProgram(p, 5000), 1) << c.arg;
        std::string out = ReadFile(dir.File("out"));
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    // The server that did start said so once, on standard error, naming where it listens.
    std::string started = ReadFile(tmp.File("kirv.out"));
    EXPECT_NE(
        started.find("kirv: ready: session '" + name + "' offered at " + tmp.File("run") + "/"),
        std::string::npos)
        << started;

    // Names files and key files that cannot be used, and a TCP port that another socket holds.
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t atLen = sizeof at;
    ASSERT_EQ(bind(holder, (sockaddr *)&at, sizeof at), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    ASSERT_EQ(getsockname(holder, (sockaddr *)&at, &atLen), 0);
    std::string port = std::to_string(ntohs(at.sin_port));
    std::string key = tmp.File("good.key"), open = tmp.File("open.key");
    WriteFile(key, std::string(32, 'k'));
    chmod(key.c_str(), 0600);
    WriteFile(open, std::string(32, 'k'));
    chmod(open.c_str(), 0644);
    struct {
        std::string names;
        mode_t mode;
        std::string says;
    } files[] = {
        {"# names\nNF1\n", 0600, "line 2 of the names file is malformed"},
        {"NF1 tcp:127.0.0.1:" + port + " key=" + key + "\n", 0666,
         "the names file may be written by others"},
        {"NF1 tcp:127.0.0.1:" + port + " key=" + tmp.File("none.key") + "\n", 0600,
         "the key file named in the names file is missing"},
        {"NF1 tcp:127.0.0.1:" + port + " key=" + open + "\n", 0600,
         "the key file may be read by others"},
        {"NF1 tcp:127.0.0.1:" + port + " key=" + key + "\n", 0600,
         "the TCP port of the names file is in use"},
    };
    for (const auto &f : files) {
        TempDir dir;
        std::string names = dir.File("names");
        WriteFile(names, f.names);
        chmod(names.c_str(), f.mode);
        setenv("DACOMM_NAMES", names.c_str(), 1);
        pid_t p = SpawnProgram({BinDir() + "/kirv", "NF1"}, desktop.Name(), dir.File("out"));
        unsetenv("DACOMM_NAMES");
        others.push_back(p);
        EXPECT_EQ(WaitProgram(p, 5000), 1) << f.names;
        std::string out = ReadFile(dir.File("out"));
        EXPECT_NE(out.find("kirv: cannot offer the session 'NF1': " + f.says), std::string::npos)
            << out;
    }
    close(holder);
    EXPECT_EQ(EndSession(), 0);
}

TEST_F(ServerTest, ServerWindowIsInvisibleKirvmainFrame)
{
    StartDesktop();
    ASSERT_FALSE(HasFatalFailure());
    name = UniqueConnectionName();
    StartServer({name}, name);
    ASSERT_FALSE(HasFatalFailure());
    // The frame whose client window is of class KIRVMAIN: hidden, without a menu.
    unsigned long frame = 0, client = 0;
    int visible = -1, menu = -1;
    std::string seen = Probe({"kirvmain"});
    ASSERT_EQ(sscanf(seen.c_str(), "%lu %d %d %lu", &frame, &visible, &menu, &client), 4)
        << "no KIRVMAIN window on the desktop: " << seen;
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(menu, 0);
    EXPECT_EQ(Probe({"switchlist"}).find(std::to_string(frame)), std::string::npos)
        << "the server window is in the window list";
    // WM_CLOSE (0x29) to the server window ends the server with code 0.
    Probe({"post", std::to_string(client), "41"});
    EXPECT_EQ(WaitProgram(server, 5000), 0);
    server = -1;
}

// WM_QUIT posted to the main thread's queue (the system's shut-down) ends the server with 0.
TEST_F(ServerTest, QuitFromTheSystemEndsWithCode0)
{
    StartDesktop();
    ASSERT_FALSE(HasFatalFailure());
    name = UniqueConnectionName();
    StartServer({name}, name);
    ASSERT_FALSE(HasFatalFailure());
    unsigned long frame = 0;
    ASSERT_EQ(sscanf(Probe({"kirvmain"}).c_str(), "%lu", &frame), 1);
    EXPECT_EQ(Probe({"quitqueue", std::to_string(frame)}), "");
    EXPECT_EQ(WaitProgram(server, 5000), 0);
    server = -1;
}

// A second server under a name that is already offered cannot open its session: exit code 1.
TEST_F(ServerTest, SessionThatCannotBeOpenedEndsWithCode1)
{
    StartDesktop();
    ASSERT_FALSE(HasFatalFailure());
    name = UniqueConnectionName();
    pid_t first = SpawnProgram({BinDir() + "/kirv", name}, desktop.Name(), tmp.File("first.out"));
    others.push_back(first);
    // Wait until the first one listens: its socket appears in the private runtime directory.
    for (int i = 0; i < 500 && std::filesystem::is_empty(tmp.File("run")); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(std::filesystem::is_empty(tmp.File("run"))) << "the first server does not listen";
    pid_t second = SpawnProgram({BinDir() + "/kirv", name}, desktop.Name(), tmp.File("kirv.out"));
    others.push_back(second);
    int code = WaitProgram(second, 5000);
    EXPECT_EQ(code, 1);
    // The first one still serves its session.
    ASSERT_TRUE(client.Open(name));
    EXPECT_EQ(client.Greeting(), "3.5");
    client.Close();
    EXPECT_EQ(WaitProgram(first, 5000), 0);
}

TEST_F(ServerTest, GreetingThenCloseEndsWithCode0)
{
    StartDesktop();
    ASSERT_FALSE(HasFatalFailure());
    name = UniqueConnectionName();
    StartServer({name}, name);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(EndSession(), 0);
}

// Requests of a fresh session: the first non-exempt one is answered 8; exempt ones run.
TEST_F(ServerTest, WindowCheckBeforeAnySelection)
{
    StartAll(kSmallApp);
    ASSERT_FALSE(HasFatalFailure());
    struct {
        uint32_t cmd;
        std::vector<std::string> args;
        std::string code, message;
    } cases[] = {
        {CMD_QUERY_TITLE, {}, "8", kNoWindow},
        {73, {}, "8", kNoWindow}, // the window check comes before the number
        {200, {}, "8", kNoWindow},
        {CMD_PUSHBUTTON_CLICK, {"Open"}, "8", kNoWindow},
        {CMD_SET_TIMEOUT, {"5"}, "0", ""},
        {CMD_GET_FILE, {"/nonexistent/x"}, "6", TEXT_FILE_READ_OPEN}, // exempt: it runs
    };
    for (const auto &c : cases) {
        Reply r = Call(c.cmd, c.args);
        EXPECT_EQ(r.code, c.code) << "command " << c.cmd;
        EXPECT_EQ(r.message, c.message) << "command " << c.cmd;
    }
}

// 56, 73 and 200 are answered 25 after the snapshot was rebuilt: a dialog opened before them is
// no longer new for SELECT_NEW_WINDOW. After QUERY_TITLE, which leaves the snapshot, it is.
TEST_F(ServerTest, UnknownNumbersRebuildTheSnapshotNonRebuildingCommandsDoNot)
{
    StartAll(kSmallApp);
    ASSERT_FALSE(HasFatalFailure());
    struct {
        uint32_t between;
        std::string newWindow;
    } cases[] = {
        {CMD_QUERY_TITLE, "0"},
        {73, "4"},
        {56, "4"},
        {200, "4"},
    };
    int opened = 0;
    for (const auto &c : cases) {
        Select("Small App");
        ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Open"}).code, "0");
        ASSERT_TRUE(WaitForText(logFile, "SHOW win=200", 5000, ++opened));
        Reply between = Call(c.between, {}, c.between == CMD_QUERY_TITLE ? 1 : 0);
        if (c.between != CMD_QUERY_TITLE) {
            EXPECT_EQ(between.code, "25") << c.between;
            EXPECT_EQ(between.message, kVersion) << c.between;
        }
        Reply r = Call(CMD_SELECT_NEW_WINDOW, {"1"});
        EXPECT_EQ(r.code, c.newWindow) << "after command " << c.between;
        if (r.code == "4") {
            EXPECT_EQ(r.message, "No new window showed up on desktop.");
        }
        // Close the dialog again for the next case.
        Call(CMD_SELECT_WINDOW, {"Opened", "5"});
        Call(CMD_PUSHBUTTON_CLICK, {"Close"});
        ASSERT_TRUE(WaitForText(logFile, "CLOSE win=200", 5000, opened));
    }
}

// An argument of 255 bytes arrives whole: 254 stars and an "X" never match (cut to 254 it would
// be all stars and match everything). A longer argument keeps its first 255 bytes and the rest
// is not taken for the next request.
TEST_F(ServerTest, ArgumentsOf255BytesAndLonger)
{
    StartAll(kSmallApp);
    ASSERT_FALSE(HasFatalFailure());
    std::string exact = std::string(254, '*') + "X";
    EXPECT_EQ(Call(CMD_SELECT_WINDOW, {exact}).code, "4");
    std::string longer = std::string(255, '*') + "X";
    EXPECT_EQ(Call(CMD_SELECT_WINDOW, {longer}).code, "0");
    Reply title = Call(CMD_QUERY_TITLE, {}, 1);
    EXPECT_EQ(title.code, "0");
}

// Slots beyond the argument count are empty, not what the last request left there.
TEST_F(ServerTest, MissingArgumentsReadAsEmpty)
{
    StartAll(kSmallApp);
    ASSERT_FALSE(HasFatalFailure());
    Select("Small App");
    EXPECT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Open"}).code, "0");
    Reply r = Call(CMD_PUSHBUTTON_CLICK, {}); // no button has an empty title
    EXPECT_EQ(r.code, "4");
    EXPECT_EQ(r.message, kNotFound);
}

// A request the server cannot take apart ends the session: the server exits with 0 and
// answers nothing. More than six arguments announced, a header longer or shorter than 8 bytes.
TEST_F(ServerTest, BrokenRequestsEndTheSession)
{
    struct {
        const char *what;
        std::string header;
        std::vector<std::string> args;
    } cases[] = {
        {"seven arguments",
         std::string("\x31\0\0\0\x07\0\0\0", 8),
         {"1", "2", "3", "4", "5", "6", "7"}},
        {"nine-byte header", std::string("\x31\0\0\0\x01\0\0\0\0", 9), {"1"}},
        {"three-byte header", std::string("\x31\0\0", 3), {}},
    };
    StartDesktop();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto &c : cases) {
        name = UniqueConnectionName();
        StartServer({name}, name);
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        client.SendMessage(c.header);
        for (const auto &a : c.args)
            client.SendMessage(a);
        std::string nothing;
        EXPECT_FALSE(client.ReadMessage(nothing)) << c.what << ": answered '" << nothing << "'";
        EXPECT_EQ(WaitProgram(server, 5000), 0) << c.what;
        client.Close();
        server = -1;
    }
}

// A client that hangs up before its reply ends the session: the reply cannot go out (the send
// fails, also in the middle of a reply larger than one batch: 300 titles of 244 bytes) and the
// server exits with 0.
TEST_F(ServerTest, HangUpBeforeTheReplyEndsTheSession)
{
    std::string many =
        "WINDOWTEMPLATE 100\nBEGIN\n  FRAME \"Many\", 100, 10, 10, 900, 700\n  BEGIN\n";
    for (int i = 0; i < 300; i++)
        many += "    PUSHBUTTON \"B" + std::to_string(i) + std::string(240, 'x') + "\", " +
                std::to_string(1000 + i) + ", " + std::to_string(5 + (i % 20) * 44) + ", " +
                std::to_string(5 + (i / 20) * 22) + ", 40, 20\n";
    many += "  END\nEND\n";
    struct {
        const char *what;
        uint32_t cmd;
    } cases[] = {
        {"QUERY_TITLE", CMD_QUERY_TITLE},
        {"PUSHBUTTON_QUERY_ALL of 300 long titles", CMD_PUSHBUTTON_QUERY_ALL},
    };
    StartDesktop();
    ASSERT_FALSE(HasFatalFailure());
    StartApp(many);
    ASSERT_FALSE(HasFatalFailure());
    for (const auto &c : cases) {
        name = UniqueConnectionName();
        StartServer({name}, name);
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        Select("Many");
        client.Send(c.cmd, {});
        client.Close();
        EXPECT_EQ(WaitProgram(server, 5000), 0) << c.what;
        server = -1;
    }
}

// The current window closes: QUERY_TITLE gets 8, SET_TIMEOUT still runs.
TEST_F(ServerTest, SelectedWindowClosed)
{
    StartAll(kSmallApp);
    ASSERT_FALSE(HasFatalFailure());
    Select("Small App");
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Open"}).code, "0");
    ASSERT_EQ(Call(CMD_SELECT_NEW_WINDOW, {"20"}).code, "0");
    ASSERT_EQ(Call(CMD_QUERY_TITLE, {}, 1).values, std::vector<std::string>{"Opened"});
    ASSERT_EQ(Call(CMD_PUSHBUTTON_CLICK, {"Close"}).code, "0");
    ASSERT_TRUE(WaitForText(logFile, "CLOSE win=200", 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Reply r = Call(CMD_QUERY_TITLE, {}, 1);
    EXPECT_EQ(r.code, "8");
    EXPECT_EQ(r.message, kNoWindow);
    EXPECT_EQ(Call(CMD_SET_TIMEOUT, {"3"}).code, "0");
    EXPECT_EQ(Call(CMD_GET_FILE, {"/nonexistent/x"}).code, "6"); // runs without a window
    EXPECT_EQ(Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1).code, "8");
}

// While an application shows the wait pointer every command waits, except command 59. The
// busy program is another one than that of the current window, which command 59 moves the
// pointer onto (a busy program would hold up its WM_MOUSEMOVE).
TEST_F(ServerTest, WaitPointerDelaysAllButCommand59)
{
    StartAll(MainTemplate());
    ASSERT_FALSE(HasFatalFailure());
    Select("Server Test");
    std::string busy;
    {
        std::string line = Probe({"control", std::to_string(CurrentHandle()), "117"});
        busy = line.substr(line.rfind(' ') + 1);
    }
    std::string tpl = tmp.File("other.tpl"), otherLog = tmp.File("other.log");
    ASSERT_TRUE(WriteFile(tpl, "WINDOWTEMPLATE 100\nBEGIN\n    FRAME \"Other\", 100, 600, 300, "
                               "200, 100\nBEGIN\nEND\nEND\n"));
    pid_t other = SpawnProgram({BinDir() + "/pmapp", tpl, "--log", otherLog}, desktop.Name(),
                               tmp.File("other.out"));
    ASSERT_GT(other, 0);
    others.push_back(other);
    ASSERT_TRUE(WaitForText(otherLog, "SHOW win=100 ", 10000)) << ReadFile(otherLog);
    Select("Other");
    long long t0 = NowMs();
    Probe({"post", busy, "288"}); // BM_CLICK on "Busy"
    ASSERT_TRUE(WaitForText(logFile, "WAITPOINTER", 2000));
    long long t1 = NowMs();
    Reply quick = Call(CMD_FRAME_SET_POINTER, {"BL"});
    long long t2 = NowMs();
    EXPECT_EQ(quick.code, "0");
    EXPECT_LT(t2 - t1, 1000); // the pointer stays up for about 1.5 s more
    long px = -1, py = -1;
    Pointer(px, py);
    EXPECT_EQ(px, 600);
    EXPECT_EQ(py, 300);
    Reply waited = Call(CMD_QUERY_TITLE, {}, 1);
    long long t3 = NowMs();
    EXPECT_EQ(waited.code, "0");
    EXPECT_GE(t3 - t0, 1400) << "QUERY_TITLE did not wait for the wait pointer";
    EXPECT_NE(AppLog().find("ARROWPOINTER"), std::string::npos);
    // Without the wait pointer a command still takes at least the 50 ms look.
    long long t4 = NowMs();
    Call(CMD_QUERY_TITLE, {}, 1);
    EXPECT_GE(NowMs() - t4, 50);
}

// A client that writes 100 check box clicks and closes without reading a reply: the first
// reply cannot be written (the partner is gone), so the session ends before the next request
// runs. At most the click in progress when the client went is carried out, not all 100.
TEST_F(ServerTest, RequestsOfAClientThatHasGoneAreNotRun)
{
    StartAll(MainTemplate());
    ASSERT_FALSE(HasFatalFailure());
    Select("Server Test");
    for (int i = 0; i < 100; i++)
        client.Send(CMD_CHECKBOX_CLICK, {"Auto check"});
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(EndSession(), 0); // the requests leave with the close
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(CountText(logFile, "CHECK win=100 id=121 "), 2) << AppLog();
}
