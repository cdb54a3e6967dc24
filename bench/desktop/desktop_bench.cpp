// desktop_bench.cpp: what a query of another program's window and a send to it cost. A private
// desktop runs a probe program that owns a window; the benchmark process joins the desktop and
// measures local reads of that window's attributes, a WinSendMsg to it (which runs its window
// procedure in the other process), and, for comparison, the raw round trip of one 48-byte
// packet over the same kind of socket between two processes. Also the stop of a desktop: from
// SIGTERM to the daemon until it has ended its shell and its --exec program and exited.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "os2.h"
#include "pmtesting.h"

namespace {

HWND g_foreign;
HAB g_hab;

void BM_QueryForeignStyle(benchmark::State &st)
{
    for (auto _ : st)
        benchmark::DoNotOptimize(WinQueryWindowULong(g_foreign, QWL_STYLE));
}
BENCHMARK(BM_QueryForeignStyle);

void BM_QueryForeignPos(benchmark::State &st)
{
    SWP swp;
    for (auto _ : st)
        benchmark::DoNotOptimize(WinQueryWindowPos(g_foreign, &swp));
}
BENCHMARK(BM_QueryForeignPos);

void BM_QueryForeignText(benchmark::State &st)
{
    char buf[200];
    for (auto _ : st)
        benchmark::DoNotOptimize(WinQueryWindowText(g_foreign, sizeof buf, buf));
}
BENCHMARK(BM_QueryForeignText);

void BM_SendForeign(benchmark::State &st)
{
    ULONG n = 0;
    for (auto _ : st) {
        MRESULT r = WinSendMsg(g_foreign, WM_USER + 1, MPFROMLONG(n), 0); // the probe's echo
        if (LONGFROMMR(r) != n + 1)
            st.SkipWithError("wrong answer");
        n++;
    }
}
BENCHMARK(BM_SendForeign);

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

// A desktop with its shell and a program (sleep) started by --exec, stopped by SIGTERM; only the
// stop is timed.
void BM_DesktopStop(benchmark::State &st)
{
    std::string pmdesk = pmtest::BinDir() + "/pmdesk";
    int n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        int ready[2];
        if (pipe(ready)) {
            st.SkipWithError("pipe");
            return;
        }
        std::string name = "kbstop" + std::to_string(getpid()) + "-" + std::to_string(n++);
        pid_t d = fork();
        if (d == 0) {
            dup2(ready[1], 3);
            execl(pmdesk.c_str(), "pmdesk", "--name", name.c_str(), "--ready-fd", "3", "--exec",
                  "sleep", "100", (char *)nullptr);
            _exit(127);
        }
        close(ready[1]);
        char buf[8];
        ssize_t r = read(ready[0], buf, sizeof buf);
        close(ready[0]);
        if (r <= 0) {
            st.SkipWithError("the desktop did not start");
            waitpid(d, nullptr, 0);
            return;
        }
        usleep(20000); // the shell and the program are up
        st.ResumeTiming();
        kill(d, SIGTERM);
        waitpid(d, nullptr, 0);
    }
}
// One stop per repetition: the median tells more than the mean on a busy machine.
BENCHMARK(BM_DesktopStop)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    pmtest::Desktop desk;
    if (!desk.ok()) {
        fprintf(stderr, "%s\n", desk.error().c_str());
        return 1;
    }
    auto probe = desk.SpawnPiped("probe", {"desk"});
    std::string line;
    if (!pmtest::ReadLine(probe.out, line, 10000))
        return 1;
    pmtest::WriteAll(probe.in, "create desktop 0x80000000 10 10 300 200 1 Benchmark target\n");
    if (!pmtest::ReadLine(probe.out, line, 10000))
        return 1;
    HWND target = (HWND)strtoul(line.c_str(), nullptr, 16);
    // The measuring process joins the desktop; it ends before the desktop does.
    pid_t p = fork();
    if (p == 0) {
        setenv("PMDESK", desk.name().c_str(), 1);
        g_hab = WinInitialize(0);
        if (!g_hab || !WinCreateMsgQueue(g_hab, 0))
            _exit(1);
        g_foreign = target;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(p, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
