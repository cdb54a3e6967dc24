// fixture.cpp: the integration test fixture of the server (see fixture.h).
#include "fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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
    setenv("PMDESK", desk.c_str(), 1);
    hab = WinInitialize(0);
    ASSERT_NE(hab, 0u) << "the test could not join its desktop";
    hmq = WinCreateMsgQueue(hab, 0);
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
    server = SpawnProgram(argv, desktop.Name(), tmp.File("kirv.out"));
    ASSERT_GT(server, 0);
    ASSERT_TRUE(client.Open(connectName)) << "no session with the server: "
                                          << ReadFile(tmp.File("kirv.out"));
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

HWND ServerTest::CurrentHandle()
{
    Reply r = Call(CMD_QUERY_WINDOW_HANDLE, {}, 1);
    if (r.code != "0" || r.values.empty())
        return 0;
    return (HWND)strtoul(r.values[0].c_str(), nullptr, 10);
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
    if (hmq != 0)
        WinDestroyMsgQueue(hmq);
    if (hab != 0)
        WinTerminate(hab);
    hmq = 0;
    hab = 0;
    desktop.Stop();
}
