// input_bench.cpp: what input costs. BM_InjectedKey: one key event sent to the desktop (request
// INPUT) until WM_CHAR reaches the window procedure of a focused window of this process, which
// goes through the daemon's system input queue and translation; BM_RawRoundTrip: one 48-byte
// packet there and back between two processes over the same socket type, measured in the same
// run. BM_Type1000: pminput types 1,000 characters into pmapp's logging entry field, until the
// event log holds all of them; BM_Type1000IntoField: the same until the entry field's text
// (read with WinQueryWindowText) holds them all; the counter chars/s is the rate.

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "deskproto.h"
#include "os2.h"
#include "plat.h"
#include "pmtesting.h"

namespace {

namespace proto = plat::proto;

pmtest::Desktop *g_desk;
HAB g_hab;
HWND g_win;
ULONG g_chars;

MRESULT EXPENTRY CountProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR) {
        g_chars++;
        return (MRESULT)TRUE;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool SendKey(uint8_t scan, bool up)
{
    struct {
        proto::InputReq rq;
        proto::InputEvent e;
    } pkt{};
    pkt.rq.h = {proto::INPUT, sizeof pkt.rq + sizeof pkt.e};
    pkt.rq.count = 1;
    pkt.e.kind = proto::kKeyEvent;
    pkt.e.scan = scan;
    pkt.e.up = up;
    proto::Reply r{};
    return plat::RequestText(&pkt.rq, sizeof pkt.rq, &pkt.e, sizeof pkt.e, &r, sizeof r) ==
               (ssize_t)sizeof r &&
           !r.err;
}

void BM_InjectedKey(benchmark::State &st)
{
    bool up = false;
    QMSG q;
    for (auto _ : st) {
        ULONG want = g_chars + 1;
        if (!SendKey(30, up)) {
            st.SkipWithError("INPUT refused");
            return;
        }
        up = !up;
        while (g_chars < want && WinGetMsg(g_hab, &q, 0, 0, 0))
            WinDispatchMsg(g_hab, &q);
    }
}
BENCHMARK(BM_InjectedKey);

void BM_RawRoundTrip(benchmark::State &st)
{
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv)) {
        st.SkipWithError("socketpair");
        return;
    }
    pid_t p = fork();
    if (p == 0) {
        close(sv[0]);
        char buf[64];
        ssize_t n;
        while ((n = recv(sv[1], buf, sizeof buf, 0)) > 0)
            send(sv[1], buf, (size_t)n, 0);
        _exit(0);
    }
    close(sv[1]);
    char msg[48] = {1}, back[64];
    for (auto _ : st) {
        send(sv[0], msg, sizeof msg, 0);
        benchmark::DoNotOptimize(recv(sv[0], back, sizeof back, 0));
    }
    close(sv[0]);
    waitpid(p, nullptr, 0);
}
BENCHMARK(BM_RawRoundTrip);

// Waits ms while answering what other programs send this process's window (the activation
// moves away from it when pmapp starts).
void PumpFor(int ms)
{
    QMSG q;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        while (WinPeekMsg(g_hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(g_hab, &q);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    } while (std::chrono::steady_clock::now() < end);
}

// Key presses of the entry field (id 110) in the log.
size_t Typed(const std::string &log)
{
    std::ifstream in(log);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
        if (line.find(" CHAR ") != std::string::npos &&
            line.find(" id=110 ") != std::string::npos &&
            line.find("flags=0x") != std::string::npos) {
            unsigned flags =
                (unsigned)strtoul(line.c_str() + line.find("flags=0x") + 8, nullptr, 16);
            if ((flags & KC_CHAR) && !(flags & KC_KEYUP))
                n++;
        }
    return n;
}

std::string Text1000()
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "abcdefghij klmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789"[i % 64];
    return text;
}

// Starts pmapp with a frame whose entry field 110 has the focus; its log goes to `log`.
pid_t StartTyping(const std::string &log)
{
    std::string tpl = g_desk->tempDir() + "/type.tpl";
    std::ofstream(tpl)
        << "WINDOWTEMPLATE 100 BEGIN FRAME \"Typing\", 100, 40, 200, 400, 300 LOGINPUT "
           "BEGIN ENTRYFIELD \"\", 110, 10, 10, 200, 20 FOCUS END END\n";
    pid_t app = g_desk->Spawn("pmapp", {tpl, "--log", log});
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(log);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (all.find(" FOCUS ") != std::string::npos)
            break;
        PumpFor(10);
    }
    return app;
}

void BM_Type1000(benchmark::State &st)
{
    std::string text = Text1000();
    double total = 0;
    for (auto _ : st) {
        static int run = 0;
        std::string log = g_desk->tempDir() + "/type" + std::to_string(run++) + ".log";
        pid_t app = StartTyping(log);
        auto t0 = std::chrono::steady_clock::now();
        pid_t in = g_desk->Spawn("pminput", {"type", text});
        while (Typed(log) < 1000) {
            if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(30)) {
                st.SkipWithError("the characters did not all arrive");
                break;
            }
            PumpFor(1);
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        st.SetIterationTime(secs);
        total += secs;
        g_desk->Wait(in, 5000);
        g_desk->Kill(app);
    }
    st.counters["chars/s"] = 1000.0 * (double)st.iterations() / total;
}
BENCHMARK(BM_Type1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

// The focused entry field of the window whose log is `log` (its SHOW line names the frame).
HWND FieldOf(const std::string &log)
{
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.find(" SHOW ") != std::string::npos && line.find(" hwnd=") != std::string::npos) {
            HWND frame = (HWND)strtoul(line.c_str() + line.find(" hwnd=") + 6, nullptr, 0);
            return WinWindowFromID(WinWindowFromID(frame, FID_CLIENT), 110);
        }
    return NULLHANDLE;
}

void BM_Type1000IntoField(benchmark::State &st)
{
    std::string text = Text1000();
    double total = 0;
    for (auto _ : st) {
        static int run = 0;
        std::string log = g_desk->tempDir() + "/field" + std::to_string(run++) + ".log";
        pid_t app = StartTyping(log);
        HWND field = FieldOf(log);
        WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(2000), MPVOID);
        std::string got(1001, '\0');
        auto t0 = std::chrono::steady_clock::now();
        pid_t in = g_desk->Spawn("pminput", {"type", text});
        for (;;) {
            if (WinQueryWindowTextLength(field) >= 1000) {
                got.resize((size_t)WinQueryWindowText(field, (LONG)got.size(), got.data()));
                break;
            }
            if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(30))
                break;
            PumpFor(1);
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (got != text)
            st.SkipWithError("the field does not hold the typed text");
        st.SetIterationTime(secs);
        total += secs;
        g_desk->Wait(in, 5000);
        g_desk->Kill(app);
    }
    st.counters["chars/s"] = 1000.0 * (double)st.iterations() / total;
}
BENCHMARK(BM_Type1000IntoField)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    pmtest::Desktop desk(pmtest::Desktop::Options{{}, false});
    if (!desk.ok()) {
        fprintf(stderr, "%s\n", desk.error().c_str());
        return 1;
    }
    g_desk = &desk;
    setenv("PMDESK", desk.name().c_str(), 1);
    g_hab = WinInitialize(0);
    if (!g_hab || !WinCreateMsgQueue(g_hab, 0))
        return 1;
    WinRegisterClass(g_hab, "InputBench", CountProc, 0, 0);
    g_win = WinCreateWindow(HWND_DESKTOP, "InputBench", "Bench", WS_VISIBLE, 0, 0, 100, 100,
                            NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    if (!g_win)
        return 1;
    WinSetActiveWindow(HWND_DESKTOP, g_win);
    WinSetFocus(HWND_DESKTOP, g_win);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
