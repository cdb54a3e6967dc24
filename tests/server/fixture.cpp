// fixture.cpp: the integration test fixture of the server (see fixture.h).
#include "fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "commands.h"

const std::string kNotFound = "Specified window, menuitem, or control not found. ";
const std::string kNoWindow = "No valid window is currently selected. ";
const std::string kVersion = "Make sure KIRV client and server versions match";

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ServerTest::StartDesktop(const std::vector<std::string> &options)
{
    static int count = 0;
    std::string run = tmp.File("run");
    mkdir(run.c_str(), 0700);
    setenv("DACOMM_RUNTIME_DIR", run.c_str(), 1);
    std::string desk = "ksrv" + std::to_string(getpid()) + "-" + std::to_string(count++);
    ASSERT_TRUE(desktop.Start(desk, options)) << "the desktop did not start";
}

void ServerTest::StartApp(const std::string &templateText, int win)
{
    std::string tpl = tmp.File("app.tpl");
    logFile = tmp.File("app.log");
    ASSERT_TRUE(WriteFile(tpl, templateText));
    app = SpawnProgram({BinDir() + "/pmapp", tpl, "--log", logFile}, desktop.Name(),
                       tmp.File("app.out"));
    ASSERT_GT(app, 0);
    ASSERT_TRUE(WaitForText(logFile, "SHOW win=" + std::to_string(win) + " ", 10000))
        << "pmapp did not show its window: " << ReadFile(tmp.File("app.out")) << AppLog();
}

void ServerTest::StartServer(const std::vector<std::string> &args, const std::string &connectName)
{
    std::vector<std::string> argv = {BinDir() + "/kirv"};
    argv.insert(argv.end(), args.begin(), args.end());
    if (server > 0)
        others.push_back(server); // an earlier server of this test that has not ended
    server = SpawnProgram(argv, desktop.Name(), tmp.File("kirv.out"));
    ASSERT_GT(server, 0);
    ASSERT_TRUE(client.Open(connectName))
        << "no session with the server: " << ReadFile(tmp.File("kirv.out"));
    ASSERT_EQ(client.Greeting(), "3.5");
}

void ServerTest::StartAll(const std::string &templateText, int win)
{
    StartDesktop();
    if (HasFatalFailure())
        return;
    StartApp(templateText, win);
    if (HasFatalFailure())
        return;
    name = UniqueConnectionName();
    StartServer({name}, name);
}

void ServerTest::Select(const std::string &title)
{
    Reply r = Call(CMD_SELECT_WINDOW, {title, "20"});
    ASSERT_EQ(r.code, "0") << "SELECT_WINDOW " << title << ": " << r.message;
}

HandleValue ServerTest::CurrentHandle()
{
    Reply r = Call(CMD_QUERY_WINDOW_HANDLE, {}, 1);
    if (r.code != "0" || r.values.empty())
        return 0;
    return strtoul(r.values[0].c_str(), nullptr, 10);
}

std::string ServerTest::Probe(const std::vector<std::string> &args)
{
    static int count = 0;
    std::string out = tmp.File("probe" + std::to_string(count++));
    std::vector<std::string> argv = {BinDir() + "/probe", "srv"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t p = SpawnProgram(argv, desktop.Name(), out);
    if (WaitProgram(p, 5000) == -1)
        EndProgram(p);
    std::string text = ReadFile(out);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

void ServerTest::Pointer(long &x, long &y)
{
    x = y = -1;
    sscanf(Probe({"pointer"}).c_str(), "%ld %ld", &x, &y);
}

int ServerTest::EndSession()
{
    client.Close();
    int code = WaitProgram(server, 5000);
    if (code != -1)
        server = -1;
    return code;
}

void ServerTest::TearDown()
{
    client.Close();
    if (server > 0) {
        WaitProgram(server, 2000);
        EndProgram(server);
    }
    if (app > 0)
        EndProgram(app);
    for (pid_t p : others)
        EndProgram(p);
    // The server's own output: a sanitizer report there fails the test.
    std::string out = ReadFile(tmp.File("kirv.out"));
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
    EXPECT_EQ(out.find("runtime error:"), std::string::npos) << out;
    desktop.Stop();
}
