// desktop_bench.cpp: what a query of another program's window and a send to it cost. A private
// desktop runs a probe program that owns a window; the benchmark process joins the desktop and
// measures local reads of that window's attributes, a WinSendMsg to it (which runs its window
// procedure in the other process), and, for comparison, the raw round trip of one 48-byte
// packet over the same kind of socket between two processes.

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "os2.h"
#include "pmtesting.h"

namespace {

HWND gForeign;
HAB gHab;

void BM_QueryForeignStyle(benchmark::State &st) {
  for (auto _ : st) benchmark::DoNotOptimize(WinQueryWindowULong(gForeign, QWL_STYLE));
}
BENCHMARK(BM_QueryForeignStyle);

void BM_QueryForeignPos(benchmark::State &st) {
  SWP swp;
  for (auto _ : st) benchmark::DoNotOptimize(WinQueryWindowPos(gForeign, &swp));
}
BENCHMARK(BM_QueryForeignPos);

void BM_QueryForeignText(benchmark::State &st) {
  char buf[200];
  for (auto _ : st) benchmark::DoNotOptimize(WinQueryWindowText(gForeign, sizeof buf, buf));
}
BENCHMARK(BM_QueryForeignText);

void BM_SendForeign(benchmark::State &st) {
  ULONG n = 0;
  for (auto _ : st) {
    MRESULT r = WinSendMsg(gForeign, WM_USER + 1, MPFROMLONG(n), 0);   // the probe's echo
    if (LONGFROMMR(r) != n + 1) st.SkipWithError("wrong answer");
    n++;
  }
}
BENCHMARK(BM_SendForeign);

void BM_RawRoundTrip(benchmark::State &st) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv)) { st.SkipWithError("socketpair"); return; }
  pid_t p = fork();
  if (p == 0) {
    close(sv[0]);
    char buf[64];
    ssize_t n;
    while ((n = recv(sv[1], buf, sizeof buf, 0)) > 0) send(sv[1], buf, (size_t)n, 0);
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

}  // namespace

int main(int argc, char **argv) {
  pmtest::Desktop desk;
  if (!desk.ok()) { fprintf(stderr, "%s\n", desk.error().c_str()); return 1; }
  auto probe = desk.SpawnPiped("probe", {"desk"});
  std::string line;
  if (!pmtest::ReadLine(probe.out, line, 10000)) return 1;
  pmtest::WriteAll(probe.in, "create desktop 0x80000000 10 10 300 200 1 Benchmark target\n");
  if (!pmtest::ReadLine(probe.out, line, 10000)) return 1;
  HWND target = (HWND)strtoul(line.c_str(), nullptr, 16);
  // The measuring process joins the desktop; it ends before the desktop does.
  pid_t p = fork();
  if (p == 0) {
    setenv("PMDESK", desk.name().c_str(), 1);
    gHab = WinInitialize(0);
    if (!gHab || !WinCreateMsgQueue(gHab, 0)) _exit(1);
    gForeign = target;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(p, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
