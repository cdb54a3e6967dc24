// menu_bench.cpp: the cost of the menu commands, in one run on a private desktop with pmapp.
//
//   MENU_SELECT of a two-level path (the 30th item of a 30-item pull-down) and MENU_QUERY_ALL of
//   that pull-down:
//   1. through the real server, seen from a client, less the 50 ms look of the command loop
//      (measured here as the mean of the same sleep);
//   2. served by the server's code inside this process, without the look;
//   3. the same menu messages sent directly from this process to pmapp's menu windows (the
//      floor: what any program asking these menus pays).
//   The goal is 1 within twice 3.
//
// Prints one line per figure. Not a test: nothing fails on a time.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "match.h"
#include "search.h"
#include "benchutil.h"
#include "testclient.h"

namespace {

std::string MenuTemplate()
{
    std::string t =
        "MENU 100\nBEGIN\n  SUBMENU \"~File\", 10\n  BEGIN\n    MENUITEM \"~Open\", 11\n  END\n"
        "  SUBMENU \"~Big\", 20\n  BEGIN\n";
    for (int i = 1; i <= 30; i++)
        t += "    MENUITEM \"Item " + std::to_string(i) + "\\tCtrl+" + std::to_string(i) + "\", " +
             std::to_string(100 + i) + "\n";
    t += "  END\nEND\nWINDOWTEMPLATE 100\nBEGIN\n  FRAME \"Menus\", 100, 10, 10, 600, 400, "
         "WS_VISIBLE,"
         " FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU\nEND\n";
    return t;
}

MRESULT Msg(HWND h, ULONG m, MPARAM a, MPARAM b = MPVOID)
{
    return WinSendMsg(h, m, a, b);
}

// The menu messages of the path walk, sent from here: the item of the level whose text starts
// with want (after "~" are dropped), and its sub-menu through MM_QUERYITEM.
USHORT Walk(HWND menu, const char *want, char *shared)
{
    SHORT n = (SHORT)SHORT1FROMMR(Msg(menu, MM_QUERYITEMCOUNT, MPVOID));
    for (SHORT i = 0; i < n; i++) {
        USHORT id = SHORT1FROMMR(Msg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i)));
        memset(shared, 0, SHARED_TEXT_SIZE);
        Msg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, 999), MPFROMP(shared));
        if (OptionCompare(want, shared, 0xC3))
            return id;
    }
    return 0;
}

HWND Sub(HWND menu, USHORT id, char *shared)
{
    memset(shared, 0, sizeof(MENUITEM));
    Msg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(shared));
    return ((MENUITEM *)shared)->hwndSubMenu;
}

void DirectSelect(HWND frame, char *shared)
{
    HWND bar = WinWindowFromID(frame, FID_MENU);
    USHORT big = Walk(bar, "Big", shared);
    HWND sub = Sub(bar, big, shared);
    USHORT item = Walk(sub, "Item 30", shared);
    Msg(sub, MM_ISITEMVALID, MPFROM2SHORT(item, TRUE));
    Msg(sub, MM_QUERYITEMATTR, MPFROM2SHORT(item, TRUE), MPFROMSHORT(MIA_DISABLED));
    Msg(sub, MM_ISITEMVALID, MPFROM2SHORT(item, TRUE));
    Msg(sub, MM_QUERYITEMATTR, MPFROM2SHORT(item, FALSE), MPFROMSHORT(MIA_DISABLED));
    Msg(sub, MM_SELECTITEM, MPFROM2SHORT(item, FALSE), MPFROM2SHORT(0, TRUE));
}

size_t DirectList(HWND frame, char *shared)
{
    HWND bar = WinWindowFromID(frame, FID_MENU);
    HWND sub = Sub(bar, Walk(bar, "Big", shared), shared);
    SHORT n = (SHORT)SHORT1FROMMR(Msg(sub, MM_QUERYITEMCOUNT, MPVOID));
    size_t bytes = 0;
    for (SHORT i = 0; i < n; i++) {
        USHORT id = SHORT1FROMMR(Msg(sub, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i)));
        memset(shared, 0, SHARED_TEXT_SIZE);
        Msg(sub, MM_QUERYITEMTEXT, MPFROM2SHORT(id, 999), MPFROMP(shared));
        bytes += strlen(shared);
    }
    return bytes;
}

} // namespace

int main()
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    TempDir tmp;
    std::string run = tmp.File("run");
    mkdir(run.c_str(), 0700);
    setenv("DACOMM_RUNTIME_DIR", run.c_str(), 1);
    PrivateDesktop desk;
    std::string deskName = "kmbench" + std::to_string(getpid());
    if (!desk.Start(deskName)) {
        fprintf(stderr, "menu_bench: the desktop did not start\n");
        return 1;
    }
    setenv("PMDESK", deskName.c_str(), 1);
    std::string tpl = tmp.File("menus.tpl"), log = tmp.File("app.log");
    WriteFile(tpl, MenuTemplate());
    pid_t app = SpawnProgram({BinDir() + "/pmapp", tpl, "--log", log}, deskName, tmp.File("out"));
    if (!WaitForText(log, "SHOW win=100 ", 20000)) {
        fprintf(stderr, "menu_bench: pmapp did not show its window\n");
        EndProgram(app);
        return 1;
    }
    const int kRounds = 30, kInRounds = 300;
    double sleep50 = 0;
    for (int i = 0; i < 20; i++) {
        auto t0 = Clock::now();
        DosSleep(50);
        sleep50 += Us(Clock::now() - t0) / 20;
    }
    printf("the loop's 50 ms look, measured          %9.1f us (mean of 20)\n", sleep50);

    struct {
        uint32_t cmd;
        const char *name;
        std::vector<std::string> args;
        int kind;
    } cmds[] = {
        {CMD_MENU_SELECT, "MENU_SELECT Big/Item 30", {"Big", "Item 30"}, 0},
        {CMD_MENU_QUERY_ALL, "MENU_QUERY_ALL Big (30)", {"Big"}, 2},
    };
    double viaKirv[2];
    std::string name = "KBMENU1";
    pid_t kirv = SpawnProgram({BinDir() + "/kirv", name}, deskName, tmp.File("kirv.out"));
    TestClient client;
    if (!client.Open(name)) {
        fprintf(stderr, "menu_bench: no session with the server\n");
        EndProgram(kirv);
        EndProgram(app);
        return 1;
    }
    client.Call(CMD_SELECT_WINDOW, {"Menus", "20"});
    for (size_t c = 0; c < 2; c++) {
        std::vector<double> t;
        for (int i = 0; i < kRounds; i++) {
            auto t0 = Clock::now();
            client.Call(cmds[c].cmd, cmds[c].args, cmds[c].kind);
            t.push_back(Us(Clock::now() - t0));
        }
        viaKirv[c] = Median(t) - sleep50;
        printf("%-24s via kirv, less the look: %8.1f us (median of %d)\n", cmds[c].name, viaKirv[c],
               kRounds);
    }
    client.Close();
    WaitProgram(kirv, 5000);
    EndProgram(kirv);

    static Server sv;
    sv.hab = WinInitialize(0);
    sv.hmq = WinCreateMsgQueue(sv.hab, 0);
    PVOID shared = nullptr;
    DosAllocSharedMem(&shared, nullptr, SHARED_TEXT_SIZE,
                      PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE);
    sv.shared = (char *)shared;
    CommSession *peer = nullptr;
    if (sv.shared == nullptr || !OpenPair("KBMIN1", &sv.session, &peer)) {
        fprintf(stderr, "menu_bench: in-process set-up failed\n");
        EndProgram(app);
        return 1;
    }
    std::thread drain(Drain, peer);
    WorkerStateInit(&sv.ws);
    memset(sv.args, 0, sizeof sv.args);
    strcpy(sv.args[0], "Menus");
    sv.argCount = 1;
    ServeRequest(&sv, CMD_SELECT_WINDOW, 0); // gives the shared buffer to pmapp
    for (size_t c = 0; c < 2; c++) {
        std::vector<double> t;
        for (int i = 0; i < kInRounds; i++) {
            memset(sv.args, 0, sizeof sv.args);
            for (size_t k = 0; k < cmds[c].args.size(); k++)
                strcpy(sv.args[k], cmds[c].args[k].c_str());
            sv.argCount = (uint32_t)cmds[c].args.size();
            auto t0 = Clock::now();
            ServeRequest(&sv, cmds[c].cmd, 0);
            t.push_back(Us(Clock::now() - t0));
        }
        printf("%-24s in-process, no look:     %8.1f us (median of %d)\n", cmds[c].name, Median(t),
               kInRounds);
    }
    HWND frame = sv.ws.current;
    std::vector<double> sel, list;
    for (int i = 0; i < kInRounds; i++) {
        auto t0 = Clock::now();
        DirectSelect(frame, sv.shared);
        sel.push_back(Us(Clock::now() - t0));
        t0 = Clock::now();
        DirectList(frame, sv.shared);
        list.push_back(Us(Clock::now() - t0));
    }
    double direct[2] = {Median(sel), Median(list)};
    for (size_t c = 0; c < 2; c++)
        printf("%-24s menu messages sent directly: %8.1f us (median of %d); via kirv / direct = "
               "%.2f (goal <= 2)\n",
               cmds[c].name, direct[c], kInRounds, viaKirv[c] / direct[c]);

    CommClose(&sv.session);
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
