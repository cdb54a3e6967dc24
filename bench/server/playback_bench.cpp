// playback_bench.cpp: the cost of KEYBOARD and MOUSE through the hook library, in one run on a
// private desktop with pmapp logging its input (LOGINPUT).
//
//   KEYBOARD of 40 letters: from the request until the application's log holds the 40 key
//   presses, and until the reply; MOUSE CLICK: until the reply and until the button's release is
//   logged. Against the minimum the commands allow: the loop's 50 ms look, the 100 ms after the
//   hook is installed, then 100 ms steps while the playback runs (goal: within one step).
//
// Prints one line per figure. Not a test: nothing fails on a time.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "harness.h"
#include "benchutil.h"
#include "testclient.h"

namespace {

size_t CountLines(const std::string &log, const std::string &what)
{
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
        n++;
    return n;
}

const char kTemplate[] = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Input Bench", 100, 40, 200, 400, 300
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
        PUSHBUTTON "Press", 111, 10, 60, 90, 24
    END
END
)";

} // namespace

int main()
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    TempDir tmp;
    std::string run = tmp.File("run");
    mkdir(run.c_str(), 0700);
    setenv("DACOMM_RUNTIME_DIR", run.c_str(), 1);
    PrivateDesktop desk;
    std::string deskName = "kibench" + std::to_string(getpid());
    if (!desk.Start(deskName)) {
        fprintf(stderr, "playback_bench: the desktop did not start\n");
        return 1;
    }
    std::string tpl = tmp.File("input.tpl"), log = tmp.File("app.log");
    WriteFile(tpl, kTemplate);
    pid_t app = SpawnProgram({BinDir() + "/pmapp", tpl, "--log", log}, deskName, tmp.File("out"));
    std::string name = "KBINPUT1";
    pid_t kirv = SpawnProgram({BinDir() + "/kirv", name}, deskName, tmp.File("kirv.out"));
    TestClient client;
    if (!WaitForText(log, "SHOW win=100 ", 20000) || !client.Open(name)) {
        fprintf(stderr, "playback_bench: pmapp or the server did not start\n");
        EndProgram(kirv);
        EndProgram(app);
        return 1;
    }
    client.Call(CMD_SELECT_WINDOW, {"Input Bench", "20"});
    const std::string letters = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
    const int kRounds = 10;
    std::vector<double> held, replied;
    for (int i = 0; i < kRounds; i++) {
        size_t before = CountLines(ReadFile(log), "CHAR win=100 id=110");
        auto t0 = Clock::now();
        client.Call(CMD_KEYBOARD, {letters});
        replied.push_back(Ms(Clock::now() - t0));
        // 40 presses and 40 releases.
        while (CountLines(ReadFile(log), "CHAR win=100 id=110") < before + 80 &&
               Ms(Clock::now() - t0) < 10000)
            usleep(500);
        held.push_back(Ms(Clock::now() - t0));
    }
    printf("KEYBOARD 40 letters: application holds them %7.1f ms, reply %7.1f ms (medians of %d)\n",
           Median(held), Median(replied), kRounds);
    client.Call(CMD_CLASS_SET_POINTER, {"#3", "1"});
    std::vector<double> click, clickLogged;
    for (int i = 0; i < kRounds; i++) {
        size_t before = CountLines(ReadFile(log), "msg=WM_BUTTON1UP");
        auto t0 = Clock::now();
        client.Call(CMD_MOUSE, {"CLICK", "1"});
        click.push_back(Ms(Clock::now() - t0));
        while (CountLines(ReadFile(log), "msg=WM_BUTTON1UP") <= before &&
               Ms(Clock::now() - t0) < 10000)
            usleep(500);
        clickLogged.push_back(Ms(Clock::now() - t0));
        usleep(300000); // no double click
    }
    printf("MOUSE CLICK: reply %7.1f ms, release logged %7.1f ms (medians of %d)\n", Median(click),
           Median(clickLogged), kRounds);
    printf(
        "minimum the commands allow: 50 ms look + 100 ms after the hook is installed = 150 ms\n");
    client.Close();
    WaitProgram(kirv, 5000);
    EndProgram(kirv);
    EndProgram(app);
    return 0;
}
