// soak_bench.cpp: one long session against the real server. A private desktop, pmapp with a
// dialog of 40 push buttons, and kirv; one session sends N commands (default 100,000): every
// other one is command 59 (FRAME_SET_POINTER, which skips the loop's 50 ms look), the rest
// cycle through QUERY_TITLE, PUSHBUTTON_QUERY_ALL and PUSHBUTTON_CLICK. Every reply must be
// code 0. The resident memory and the open descriptors of the server, the daemon and the
// application are read after a warm-up of 200 commands (start), at the middle and at the end.
//
// Margin: between start and end, each process's RSS may grow by at most 2 MiB plus 5 %, and its
// descriptor count not at all. Prints the table and "flat" or "GROWS"; exit code 1 when a
// process grows past the margin or a command fails. Not a test (N = 100,000 takes about 45
// minutes, most of it in the look of the commands other than 59).
//   soak_bench [N]
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "procstat.h"
#include "testclient.h"

namespace {

std::string Template()
{
    std::string t = "WINDOWTEMPLATE 100\nBEGIN\n  FRAME \"Soak\", 100, 10, 10, 900, 300\n  BEGIN\n";
    for (int i = 0; i < 40; i++)
        t += "    PUSHBUTTON \"B" + std::to_string(i) + "\", " + std::to_string(1000 + i) + ", " +
             std::to_string(5 + (i % 20) * 44) + ", " + std::to_string(5 + (i / 20) * 22) +
             ", 40, 20\n";
    return t + "  END\nEND\n";
}

struct Sample {
    long rss[3];
    int fds[3];
};

const char *const kWho[3] = {"kirv", "pmdesk", "pmapp"};

Sample Take(const pid_t pids[3])
{
    Sample s;
    for (int i = 0; i < 3; i++) {
        s.rss[i] = RssKiB(pids[i]);
        s.fds[i] = FdCount(pids[i]);
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    long total = argc > 1 ? strtol(argv[1], nullptr, 10) : 100000;
    if (total < 1000) {
        fprintf(stderr, "usage: soak_bench [N]   (N at least 1000)\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    TempDir tmp;
    std::string run = tmp.File("run");
    mkdir(run.c_str(), 0700);
    setenv("DACOMM_RUNTIME_DIR", run.c_str(), 1);
    setenv("DACOMM_NAMES", tmp.File("names").c_str(), 1);
    WriteFile(tmp.File("names"), "");
    PrivateDesktop desk;
    std::string deskName = "ksoak" + std::to_string(getpid());
    if (!desk.Start(deskName)) {
        fprintf(stderr, "soak_bench: the desktop did not start\n");
        return 1;
    }
    std::string tpl = tmp.File("soak.tpl");
    WriteFile(tpl, Template());
    std::string log = tmp.File("app.log");
    pid_t app =
        SpawnProgram({BinDir() + "/pmapp", tpl, "--log", log}, deskName, tmp.File("app.out"));
    std::string name = "KSOAK1";
    pid_t kirv = SpawnProgram({BinDir() + "/kirv", name}, deskName, tmp.File("kirv.out"));
    TestClient client;
    if (!WaitForText(log, "SHOW win=100 ", 20000) || !client.Open(name)) {
        fprintf(stderr, "soak_bench: the application or the server did not come up\n");
        EndProgram(kirv);
        EndProgram(app);
        return 1;
    }
    pid_t pids[3] = {kirv, DaemonOf(deskName), app};

    struct Cmd {
        uint32_t number;
        std::vector<std::string> args;
        int kind;
    };
    const Cmd other[] = {{7, {}, 1}, {8, {}, 2}, {6, {"B7"}, 0}};
    const Cmd pointer = {59, {"BL"}, 0};
    Reply sel = client.Call(1, {"Soak", "20"}); // SELECT_WINDOW: the current window
    if (sel.code != "0") {
        fprintf(stderr, "soak_bench: SELECT_WINDOW answered %s\n", sel.code.c_str());
        return 1;
    }
    long failed = 0;
    // A build whose command table has no handler for 59 answers it with 25 after the window
    // check and the snapshot (the loop's path without the look); that answer is then expected.
    std::string pointerCode = client.Call(pointer.number, pointer.args).code == "25" ? "25" : "0";
    auto t0 = std::chrono::steady_clock::now();
    auto runSome = [&](long from, long to) {
        for (long i = from; i < to; i++) {
            const Cmd &c = i % 2 == 0 ? pointer : other[(i / 2) % 3];
            Reply r = client.Call(c.number, c.args, c.kind);
            if (r.code != (c.number == 59 ? pointerCode : "0") && failed++ < 5)
                fprintf(stderr, "command %u (number %ld) answered %s %s\n", c.number, i,
                        r.code.c_str(), r.message.c_str());
        }
    };
    runSome(0, 200);
    Sample start = Take(pids);
    runSome(200, total / 2);
    Sample middle = Take(pids);
    runSome(total / 2, total);
    Sample end = Take(pids);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    printf("soak: %ld commands (half of them 59%s) in one session, %.0f s, %ld failed\n", total,
           pointerCode == "25" ? ", answered 25: no handler in this build" : "", secs, failed);
    printf("%-8s %12s %12s %12s %6s %6s %6s  %s\n", "process", "RSS start", "RSS middle", "RSS end",
           "fd st", "fd mid", "fd end", "verdict");
    bool flat = failed == 0;
    for (int i = 0; i < 3; i++) {
        long margin = 2048 + start.rss[i] / 20;
        bool ok =
            end.rss[i] >= 0 && end.rss[i] - start.rss[i] <= margin && end.fds[i] == start.fds[i];
        flat = flat && ok;
        printf("%-8s %9ld KiB %9ld KiB %9ld KiB %6d %6d %6d  %s\n", kWho[i], start.rss[i],
               middle.rss[i], end.rss[i], start.fds[i], middle.fds[i], end.fds[i],
               ok ? "flat" : "GROWS");
    }
    client.Close();
    WaitProgram(kirv, 5000);
    EndProgram(kirv);
    EndProgram(app);
    desk.Stop();
    return flat ? 0 : 1;
}
