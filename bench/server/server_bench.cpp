// server_bench.cpp: the server's costs, in one run on a private desktop.
//
//   1. the raw transport round trip: an 8-byte request and a 1-byte answer over a session;
//   2. the sleep itself: DosSleep(50) as measured here, and its overshoot over the nominal time;
//   3. a reference server: a process of its own that answers each request over the same
//      transport after DosSleep(50), the same call the command loop makes; what it costs beyond
//      the nominal 50,000 us is what any server that makes the sleep must pay;
//   4. per command (SELECT_WINDOW, QUERY_TITLE, PUSHBUTTON_QUERY_ALL, PUSHBUTTON_CLICK,
//      CHECKBOX_CLICK on a dialog of about 50 controls): the round trip seen by a client of the
//      real server, printed as the nominal sleep, the time beyond it, and that time against the
//      reference's; the path without a sleep (command 59) against the raw round trip;
//   5. the same commands served inside this process without the sleep, their replies written to
//      a session, back to back and each after a 50 ms sleep (outside the timing), and a window
//      search below a window of 1,000 controls.
//   6. the list and entry-field commands (LISTBOX_QUERY_TEXT, ENTRYFIELD_SET_TEXT) less the look,
//      against the goal of 1.5 raw round trips plus one round trip per message the command
//      sends to the application (a WinSendMsg to pmapp's list box, measured in the same run),
//      and COMBOBOX_QUERY_ALL_TEXT of a combo box of 1,000 items.
//
// Prints one line per figure. Not a test: nothing fails on a time.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "search.h"
#include "benchutil.h"
#include "testclient.h"

namespace {

std::string DialogTemplate(int win, const char *title, int buttons, int statics, int checks)
{
    std::string t = "WINDOWTEMPLATE " + std::to_string(win) + "\nBEGIN\n  FRAME \"" + title +
                    "\", " + std::to_string(win) + ", 10, 10, 900, 700\n  BEGIN\n";
    int id = 1000;
    for (int i = 0; i < buttons; i++) {
        int x = 5 + (i % 20) * 44, y = 5 + (i / 20) * 22;
        t += "    PUSHBUTTON \"B" + std::to_string(i) + "\", " + std::to_string(id++) + ", " +
             std::to_string(x) + ", " + std::to_string(y) + ", 40, 20\n";
    }
    for (int i = 0; i < statics; i++) {
        int x = 5 + (i % 20) * 44, y = 400 + (i / 20) * 18;
        t += "    LTEXT \"S" + std::to_string(i) + "\", " + std::to_string(id++) + ", " +
             std::to_string(x) + ", " + std::to_string(y) + ", 40, 16\n";
    }
    for (int i = 0; i < checks; i++)
        t += "    AUTOCHECKBOX \"C" + std::to_string(i) + "\", " + std::to_string(id++) + ", " +
             std::to_string(5 + i * 64) + ", 600, 60, 20\n";
    t += "  END\nEND\n";
    return t;
}

// Reads and discards every message of a session until it breaks.
// A connected pair of sessions in this process: listen in a thread, call from here.
double RawRoundTrip(const std::string &name, int rounds)
{
    CommSession *srv = nullptr, *cli = nullptr;
    if (!OpenPair(name, &srv, &cli))
        return -1;
    std::thread echo([&] {
        char buf[16];
        for (;;) {
            uint32_t len = sizeof buf;
            if (CommRead(srv, buf, &len, 0, nullptr) != COMM_OK)
                break;
            CommWrite(srv, "0", 1, 0, nullptr);
        }
    });
    std::vector<double> t;
    unsigned char header[8] = {7, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < rounds; i++) {
        auto t0 = Clock::now();
        CommWrite(cli, header, sizeof header, 0, nullptr);
        char buf[16];
        uint32_t len = sizeof buf;
        CommRead(cli, buf, &len, 0, nullptr);
        t.push_back(Us(Clock::now() - t0));
    }
    CommClose(&cli);
    echo.join();
    CommClose(&srv);
    return Median(t);
}

// CPU time of every thread of process pid so far, in microseconds (from the scheduler's
// statistics, which count nanoseconds).
double CpuUs(pid_t pid)
{
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    double sum = 0;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return 0;
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        FILE *f = fopen((dir + "/" + e->d_name + "/schedstat").c_str(), "r");
        unsigned long long ns = 0;
        if (f != nullptr && fscanf(f, "%llu", &ns) == 1)
            sum += ns / 1000.0;
        if (f != nullptr)
            fclose(f);
    }
    closedir(d);
    return sum;
}

// The nominal time of one look of the command loop.
const double kLookUs = 50000;

double ThreadCpuUs()
{
    struct timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// The median of rounds of DosSleep(50), as measured around the call; *cpu gets the mean CPU time
// of one call.
double MedianSleep50(int rounds, double *cpu)
{
    std::vector<double> t;
    double c0 = ThreadCpuUs();
    for (int i = 0; i < rounds; i++) {
        auto t0 = Clock::now();
        DosSleep(50);
        t.push_back(Us(Clock::now() - t0));
    }
    *cpu = (ThreadCpuUs() - c0) / rounds;
    return Median(t);
}

// The reference server, in a child process: listens under name, and answers each request with
// the time its DosSleep(50) took, in microseconds, as text. Ends when the session breaks.
pid_t StartReference(const std::string &name)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    CommSession *s = nullptr;
    if (CommOpen(&s, name.c_str(), COMM_MODE_LISTEN, 0) != COMM_OK)
        _exit(1);
    for (;;) {
        char buf[64];
        uint32_t len = sizeof buf;
        if (CommRead(s, buf, &len, 0, nullptr) != COMM_OK)
            break;
        auto t0 = Clock::now();
        DosSleep(50);
        int n = snprintf(buf, sizeof buf, "%.1f", Us(Clock::now() - t0));
        CommWrite(s, buf, (uint32_t)n, 0, nullptr);
    }
    CommClose(&s);
    _exit(0);
}

struct Reference {
    double total; // median round trip seen by the client
    double slept; // median of the sleeps as measured inside the server
};

Reference MeasureReference(const std::string &name, int rounds)
{
    CommSession *cli = nullptr;
    Reference r = {-1, -1};
    for (int i = 0; i < 500; i++) {
        if (CommOpen(&cli, name.c_str(), COMM_MODE_CALL, 0) == COMM_OK)
            break;
        cli = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (cli == nullptr)
        return r;
    std::vector<double> t, slept;
    unsigned char header[8] = {7, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < rounds; i++) {
        char buf[64];
        uint32_t len = sizeof buf - 1;
        auto t0 = Clock::now();
        CommWrite(cli, header, sizeof header, 0, nullptr);
        CommRead(cli, buf, &len, 0, nullptr);
        t.push_back(Us(Clock::now() - t0));
        buf[len] = 0;
        slept.push_back(atof(buf));
    }
    CommClose(&cli);
    r.total = Median(t);
    r.slept = Median(slept);
    return r;
}

// Window 102 "Lists": an entry field, a list box of ten items and a combo box of 1,000.
std::string ListsTemplate()
{
    std::string t =
        "WINDOWTEMPLATE 102\nBEGIN\n  FRAME \"Lists\", 102, 10, 10, 600, 400\n  BEGIN\n"
        "    ENTRYFIELD \"field\", 10, 10, 350, 200, 20\n    LISTBOX 20, 10, 200, 200, 100\n";
    for (int i = 0; i < 10; i++)
        t += "      ITEM \"list item " + std::to_string(i) + "\"\n";
    t += "    COMBOBOX \"\", 30, 250, 100, 200, 200\n";
    for (int i = 0; i < 1000; i++)
        t += "      ITEM \"combo box item number " + std::to_string(i) + "\"\n";
    return t + "  END\nEND\n";
}

// Median time of one call of the command through the real server.
double ViaServer(TestClient &client, uint32_t cmd, const std::vector<std::string> &args, int kind,
                 int rounds)
{
    std::vector<double> t;
    for (int i = 0; i < rounds; i++) {
        auto t0 = Clock::now();
        client.Call(cmd, args, kind);
        t.push_back(Us(Clock::now() - t0));
    }
    return Median(t);
}

} // namespace

int main()
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    TempDir tmp;
    std::string run = tmp.File("run");
    mkdir(run.c_str(), 0700);
    setenv("DACOMM_RUNTIME_DIR", run.c_str(), 1);
    const int kRounds = 200;
    const int kLookRounds = 40;
    double raw = RawRoundTrip("KBRAW1", 2000);
    printf("raw transport round trip            %8.1f us (median of %d)\n", raw, 2000);
    double sleepCpu = 0;
    double slept = MedianSleep50(kLookRounds, &sleepCpu);
    printf("DosSleep(50) here: %9.1f us, overshoot %6.1f us (median of %d), CPU %.1f us a call\n",
           slept, slept - kLookUs, kLookRounds, sleepCpu);

    // The reference server: the same sleep with the same call, nothing else.
    pid_t refPid = StartReference("KBREF1");
    Reference ref = MeasureReference("KBREF1", kLookRounds);
    if (ref.total < 0)
        kill(refPid, SIGKILL); // never called: it still waits for its caller
    waitpid(refPid, nullptr, 0);
    double refBeyond = ref.total - kLookUs;
    printf("reference server: nominal %8.1f us, overshoot inside it %6.1f us, beyond the "
           "nominal %6.1f us (median of %d)\n",
           kLookUs, ref.slept - kLookUs, refBeyond, kLookRounds);

    PrivateDesktop desk;
    std::string deskName = "kbench" + std::to_string(getpid());
    if (!desk.Start(deskName)) {
        fprintf(stderr, "server_bench: the desktop did not start\n");
        return 1;
    }
    setenv("PMDESK", deskName.c_str(), 1);

    std::string tpl = tmp.File("bench.tpl");
    WriteFile(tpl, DialogTemplate(100, "Fifty", 40, 10, 1) +
                       DialogTemplate(101, "Thousand", 600, 400, 0) + ListsTemplate());
    std::string log = tmp.File("app.log");
    pid_t app = SpawnProgram({BinDir() + "/pmapp", tpl, "--log", log}, deskName, tmp.File("out"));
    if (!WaitForText(log, "SHOW win=102 ", 20000)) {
        fprintf(stderr, "server_bench: pmapp did not show its windows\n%s", ReadFile(log).c_str());
        EndProgram(app);
        return 1;
    }

    // The real server, seen from a client.
    std::string name = "KBSRV1";
    pid_t kirv = SpawnProgram({BinDir() + "/kirv", name}, deskName, tmp.File("kirv.out"));
    TestClient client;
    if (!client.Open(name)) {
        fprintf(stderr, "server_bench: no session with the server\n");
        EndProgram(kirv);
        EndProgram(app);
        return 1;
    }
    client.Call(1, {"Fifty", "20"});
    // Each of these makes one look of the loop (SELECT_WINDOW finds its window at once).
    struct {
        uint32_t cmd;
        const char *name;
        std::vector<std::string> args;
        int kind;
    } cmds[] = {
        {1, "SELECT_WINDOW", {"Fifty", "20"}, 0}, {7, "QUERY_TITLE", {}, 1},
        {8, "PUSHBUTTON_QUERY_ALL", {}, 2},       {6, "PUSHBUTTON_CLICK", {"B39"}, 0},
        {25, "CHECKBOX_CLICK", {"C0"}, 0},
    };
    std::vector<double> beyond, inproc; // per row of cmds
    printf("%-22s %9s %9s %9s %9s %7s %9s\n", "via kirv (median of 40)", "total", "nominal",
           "beyond", "reference", "ratio", "kirv cpu");
    for (const auto &c : cmds) {
        std::vector<double> t;
        double cpu0 = CpuUs(kirv);
        for (int i = 0; i < kLookRounds; i++) {
            auto t0 = Clock::now();
            client.Call(c.cmd, c.args, c.kind);
            t.push_back(Us(Clock::now() - t0));
        }
        double cpu = (CpuUs(kirv) - cpu0) / kLookRounds;
        double m = Median(t);
        beyond.push_back(m - kLookUs);
        printf("%-22s %9.1f %9.1f %9.1f %9.1f %7.2f %9.1f\n", c.name, m, kLookUs, m - kLookUs,
               refBeyond, (m - kLookUs) / refBeyond, cpu);
    }
    {
        // FRAME_SET_POINTER skips the look; without its handler in this build it is answered
        // 25 after the window check and the snapshot rebuild: the loop's cost without sleeps.
        std::vector<double> t;
        for (int i = 0; i < kRounds; i++) {
            auto t0 = Clock::now();
            client.Call(59, {"x"}, 0);
            t.push_back(Us(Clock::now() - t0));
        }
        double m = Median(t);
        printf("command 59 (no look, reply 25) via kirv: %8.1f us (median of %d), %.2f x the raw "
               "round trip\n",
               m, kRounds, m / raw);
    }
    // The list and entry-field commands; the application round trip comes from the in-process
    // part below, which prints the goals.
    client.Call(1, {"Lists", "20"});
    double listText = ViaServer(client, 18, {"1", "7"}, 1, 50) - kLookUs;
    double setText = ViaServer(client, 10, {"1", "a new text"}, 0, 50) - kLookUs;
    double comboAll = ViaServer(client, 35, {"1"}, 2, 10) - kLookUs;
    printf("LISTBOX_QUERY_TEXT     via kirv, beyond the nominal look: %8.1f us\n", listText);
    printf("ENTRYFIELD_SET_TEXT    via kirv, beyond the nominal look: %8.1f us\n", setText);
    printf("COMBOBOX_QUERY_ALL_TEXT of 1,000 items via kirv, beyond the nominal look: %8.1f ms "
           "(goal < 50 ms)\n",
           comboAll / 1000);
    client.Close();
    WaitProgram(kirv, 5000);
    EndProgram(kirv);

    // The same commands served in this process, without the look.
    static Server sv;
    sv.hab = WinInitialize(0);
    sv.hmq = WinCreateMsgQueue(sv.hab, 0);
    PVOID shared = nullptr;
    DosAllocSharedMem(&shared, nullptr, SHARED_TEXT_SIZE,
                      PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE);
    sv.shared = (char *)shared;
    CommSession *peer = nullptr;
    if (sv.shared == nullptr || !OpenPair("KBIN1", &sv.session, &peer)) {
        fprintf(stderr, "server_bench: in-process set-up failed\n");
        EndProgram(app);
        return 1;
    }
    std::thread drain(Drain, peer);
    WorkerStateInit(&sv.ws);
    memset(sv.args, 0, sizeof sv.args);
    strcpy(sv.args[0], "Fifty");
    ServeRequest(&sv, 1, 0);
    for (const auto &c : cmds) {
        std::vector<double> t;
        for (int i = 0; i < kRounds; i++) {
            memset(sv.args, 0, sizeof sv.args);
            for (size_t k = 0; k < c.args.size(); k++)
                strcpy(sv.args[k], c.args[k].c_str());
            auto t0 = Clock::now();
            ServeRequest(&sv, c.cmd, 0);
            t.push_back(Us(Clock::now() - t0));
        }
        // The same after a 50 ms sleep of this thread each time (outside the timing), as the
        // loop serves a command after its look: what is cold after the sleep shows here.
        std::vector<double> cold;
        for (int i = 0; i < kLookRounds; i++) {
            memset(sv.args, 0, sizeof sv.args);
            for (size_t k = 0; k < c.args.size(); k++)
                strcpy(sv.args[k], c.args[k].c_str());
            DosSleep(50);
            auto t0 = Clock::now();
            ServeRequest(&sv, c.cmd, 0);
            cold.push_back(Us(Clock::now() - t0));
        }
        inproc.push_back(Median(t));
        printf("%-22s in-process, no look: %8.1f us (median of %d), after a 50 ms sleep %8.1f us "
               "(median of %d)\n",
               c.name, Median(t), kRounds, Median(cold), kLookRounds);
    }
    // The figure set beside other tools' find-and-click: rows 0 and 3 of cmds.
    printf("SELECT_WINDOW + PUSHBUTTON_CLICK without the looks: via kirv %.1f us, in-process "
           "%.1f us\n",
           beyond[0] + beyond[3], inproc[0] + inproc[3]);

    {
        // The search alone on the same window, to tell its part of the list command.
        StyleFilter any;
        StyleFilterAny(&any);
        std::vector<double> t;
        for (int i = 0; i < kRounds; i++) {
            CandidateList l = {nullptr};
            auto t0 = Clock::now();
            WindowSearch(&sv, "#3", &any, sv.ws.current, nullptr, &l, 0);
            t.push_back(Us(Clock::now() - t0));
            CandRelease(&l);
        }
        printf("search of the 50-control window alone   %8.1f us (median of %d)\n", Median(t),
               kRounds);
    }

    {
        // One message to the application and its answer: the round trip a control command
        // pays per message, against which the list and entry-field figures are set.
        memset(sv.args, 0, sizeof sv.args);
        strcpy(sv.args[0], "Lists");
        ServeRequest(&sv, 1, 0);
        StyleFilter anyStyle;
        StyleFilterAny(&anyStyle);
        CandidateList l = {nullptr};
        WindowSearch(&sv, "#7", &anyStyle, sv.ws.current, nullptr, &l, 0);
        HWND list = l.head ? l.head->window : NULLHANDLE;
        CandRelease(&l);
        WindowSearch(&sv, "#6", &anyStyle, sv.ws.current, nullptr, &l, 0);
        HWND field = l.head ? l.head->window : NULLHANDLE;
        CandRelease(&l);
        std::vector<double> t, u;
        for (int i = 0; i < kRounds; i++) {
            auto t0 = Clock::now();
            WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID);
            t.push_back(Us(Clock::now() - t0));
            t0 = Clock::now();
            WinSetWindowText(field, "a new text");
            u.push_back(Us(Clock::now() - t0));
        }
        double msg = Median(t), setMsg = Median(u);
        printf("LM_QUERYITEMCOUNT to pmapp's list box and back %8.1f us (median of %d)\n", msg,
               kRounds);
        printf("WinSetWindowText of pmapp's entry field        %8.1f us (median of %d; the field "
               "stores\n"
               "    the text in the desktop, pmapp logs CONTROL and TEXT lines)\n",
               setMsg, kRounds);
        printf("goal LISTBOX_QUERY_TEXT (2 messages):  <= %8.1f us\n", 1.5 * raw + 2 * msg);
        printf("goal ENTRYFIELD_SET_TEXT (1 message):  <= %8.1f us\n", 1.5 * raw + setMsg);
        const uint32_t listCmds[] = {18, 10};
        const char *listNames[] = {"LISTBOX_QUERY_TEXT", "ENTRYFIELD_SET_TEXT"};
        for (int k = 0; k < 2; k++) {
            std::vector<double> u;
            for (int i = 0; i < kRounds; i++) {
                memset(sv.args, 0, sizeof sv.args);
                strcpy(sv.args[0], "1");
                strcpy(sv.args[1], k == 0 ? "7" : "a new text");
                auto t0 = Clock::now();
                ServeRequest(&sv, listCmds[k], 0);
                u.push_back(Us(Clock::now() - t0));
            }
            printf("%-22s in-process, no look: %8.1f us (median of %d)\n", listNames[k], Median(u),
                   kRounds);
        }
    }

    // Search below the window of 1,000 controls.
    memset(sv.args, 0, sizeof sv.args);
    strcpy(sv.args[0], "Thousand");
    ServeRequest(&sv, 1, 0);
    StyleFilter any;
    StyleFilterAny(&any);
    std::vector<double> none, buttons;
    for (int i = 0; i < 50; i++) {
        CandidateList l = {nullptr};
        auto t0 = Clock::now();
        WindowSearch(&sv, "#3", &any, sv.ws.current, "no such title", &l, 0);
        none.push_back(Us(Clock::now() - t0));
        CandRelease(&l);
        t0 = Clock::now();
        WindowSearch(&sv, "#3", &any, sv.ws.current, nullptr, &l, 0);
        buttons.push_back(Us(Clock::now() - t0));
        if (i == 0)
            printf("1,000-control window: %u buttons kept by a search for \"#3\"\n", CandCount(&l));
        CandRelease(&l);
    }
    printf("search of 1,000 controls, titles read, none kept %8.1f us (median of 50)\n",
           Median(none));
    printf("search of 1,000 controls, 600 buttons kept       %8.1f us (median of 50)\n",
           Median(buttons));

    CommClose(&sv.session); // the drain's next read fails and it ends
    drain.join();
    CommClose(&peer);
    CandRelease(&sv.ws.snapshot);
    CandRelease(&sv.ws.cands);
    WinDestroyMsgQueue(sv.hmq);
    WinTerminate(sv.hab);
    EndProgram(app);
    desk.Stop();
    return 0;
}
