// cnr_bench.cpp: the container and notebook commands against their cost as plain messages, in
// one run on a private desktop with pmapp holding a container of 10,000 records and a notebook
// of 50 pages.
//
//   1. CONTAINER_SELECTITEM by text (the last record but one) and NOTEBOOK_QUERY_TABS, seen by
//      a client of the real server, less the 50 ms look of the command loop;
//   2. the same messages sent straight from this process to the same controls (CM_QUERYCNRINFO,
//      CM_SEARCHSTRING, CM_SETRECORDEMPHASIS; the two walks of BKM_QUERYPAGEID and
//      BKM_QUERYTABTEXT), through arena memory as the server sends them;
//   3. the ratio of the two (the goal is at most 2).
//
// Prints one line per figure. Not a test: nothing fails on a time.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "search.h"
#include "benchutil.h"
#include "testclient.h"

namespace {

std::string Template()
{
    std::string t =
        "WINDOWTEMPLATE 100\nBEGIN\n  FRAME \"Bench Containers\", 100, 10, 10, 900, 700\n  BEGIN\n"
        "    CONTAINER 201, 10, 10, 400, 600\n";
    for (int i = 1; i <= 10000; i++) {
        char line[40];
        snprintf(line, sizeof line, "      ITEM \"Record %05d\"\n", i);
        t += line;
    }
    t += "    NOTEBOOK 301, 420, 10, 400, 600\n";
    for (int i = 1; i <= 50; i++)
        t += "      PAGE \"Page ~" + std::to_string(i) + "\", 400\n";
    t += "  END\nEND\nDLGTEMPLATE 400 BEGIN DIALOG \"\", 400, 0, 0, 100, 100, WS_VISIBLE, 0 END\n";
    return t;
}

template <class F> double Time(int rounds, F f)
{
    std::vector<double> t;
    for (int i = 0; i < rounds; i++) {
        auto t0 = Clock::now();
        f();
        t.push_back(Us(Clock::now() - t0));
    }
    return Median(t);
}

HWND FindFrame(const char *title)
{
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    HWND found = 0;
    for (HWND h; found == 0 && (h = WinGetNextWindow(e)) != 0;) {
        char text[64] = "";
        WinQueryWindowText(h, sizeof text, text);
        if (strcmp(text, title) == 0)
            found = h;
    }
    WinEndEnumWindows(e);
    return found;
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
    std::string deskName = "kcnrb" + std::to_string(getpid());
    if (!desk.Start(deskName)) {
        fprintf(stderr, "cnr_bench: the desktop did not start\n");
        return 1;
    }
    setenv("PMDESK", deskName.c_str(), 1);
    std::string tpl = tmp.File("bench.tpl"), log = tmp.File("app.log");
    WriteFile(tpl, Template());
    pid_t app = SpawnProgram({BinDir() + "/pmapp", tpl, "--log", log}, deskName, tmp.File("out"));
    std::string name = "KBCNR1";
    pid_t kirv = SpawnProgram({BinDir() + "/kirv", name}, deskName, tmp.File("kirv.out"));
    TestClient client;
    if (!WaitForText(log, "SHOW win=100 ", 30000) || !client.Open(name)) {
        fprintf(stderr, "cnr_bench: pmapp or the server did not start\n%s", ReadFile(log).c_str());
        EndProgram(kirv);
        EndProgram(app);
        return 1;
    }
    const int kRounds = 20;
    double sleep50 = Time(kRounds, [] { DosSleep(50); });
    printf("the loop's 50 ms look, measured          %9.1f us (median of %d)\n", sleep50, kRounds);
    client.Call(1, {"Bench Containers", "20"});
    double select = Time(kRounds, [&] { client.Call(45, {"1", "Record 09999"}, 0); }) - sleep50;
    double tabs = Time(kRounds, [&] { client.Call(63, {"1"}, 2); }) - sleep50;
    printf("CONTAINER_SELECTITEM by text via kirv    %9.1f us less the look (10,000 records)\n",
           select);
    printf("NOTEBOOK_QUERY_TABS via kirv             %9.1f us less the look (50 pages)\n", tabs);
    client.Close();
    WaitProgram(kirv, 5000);
    EndProgram(kirv);

    // The same messages from this process.
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    char *shared = nullptr;
    DosAllocSharedMem((PPVOID)&shared, nullptr, SHARED_TEXT_SIZE,
                      PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE);
    HWND frame = FindFrame("Bench Containers");
    HWND client2 = WinWindowFromID(frame, FID_CLIENT);
    HWND cnr = WinWindowFromID(client2, 201), book = WinWindowFromID(client2, 301);
    if (!shared || !cnr || !book) {
        fprintf(stderr, "cnr_bench: the controls were not found\n");
        EndProgram(app);
        return 1;
    }
    ULONG base = (ULONG)(uintptr_t)shared;
    double direct = Time(kRounds, [&] {
        CNRINFO *ci = (CNRINFO *)shared;
        ci->cRecords = 0;
        WinSendMsg(cnr, CM_QUERYCNRINFO, MPFROMP(ci), MPFROMLONG(92));
        SEARCHSTRING *ss = (SEARCHSTRING *)(shared + 92);
        strcpy(shared + 492, "Record 09999");
        *ss = SEARCHSTRING{20, base + 492, 1, 1, ci->flWindowAttr & 0x0F};
        MRESULT rec = WinSendMsg(cnr, CM_SEARCHSTRING, MPFROMP(ss), MPFROMLONG(CMA_FIRST));
        WinSendMsg(cnr, CM_SETRECORDEMPHASIS, rec, MPFROM2SHORT(1, CRA_SELECTED | CRA_CURSORED));
    });
    double directTabs = Time(kRounds, [&] {
        BOOKTEXT *bt = (BOOKTEXT *)shared;
        *bt = BOOKTEXT{base + 8, 200};
        for (int walk = 0; walk < 2; walk++) {
            ULONG page =
                LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, 0)));
            for (; page != 0; page = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(page),
                                                           MPFROM2SHORT(BKA_NEXT, 0))))
                WinSendMsg(book, BKM_QUERYTABTEXT, MPFROMLONG(page), MPFROMP(bt));
        }
    });
    printf("the same container messages, direct      %9.1f us\n", direct);
    printf("the same notebook messages, direct       %9.1f us\n", directTabs);
    printf("ratio via kirv / direct: container %.2f, notebook %.2f (goal: at most 2)\n",
           select / direct, tabs / directTabs);
    DosFreeMem(shared);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    EndProgram(app);
    desk.Stop();
    return 0;
}
