// comm_bench.cpp: the transport's cost, each figure measured next to its floor. The machine's
// load changes both alike, so each benchmark alternates the floor and the figure and reports
// both with their ratio:
//   RoundTrip  floor: the bytes of one request and its reply (30 and 14) over a Unix stream
//              socket used directly, one send and one recv on each side; figure: the protocol's
//              shape through comm/ and libdacomm (header and two arguments, then a reply code
//              and one value). Target: ratio at most 1.5.
//   TcpRoundTrip  floor: the same bytes over a loopback TCP connection used directly (TCP_NODELAY);
//              figure: the same protocol shape through comm/ and libdacomm over TCP, which runs
//              inside TLS 1.3 with the pre-shared key. The ratio printed is tls_us / tcp_us; what
//              TLS itself adds is that ratio over RoundTrip's (the library's own cost over a
//              plain socket). Target for TLS itself: at most 1.3.
//   Bulk       floor: 100 MB over a Unix stream socket in 64 KiB sends and receives; figure:
//              100 MB as 1,001-byte data messages read in 256-byte pieces, then the end marker.
//              Target: rate ratio at least 0.5.
// The peers are child processes. Run: bin/comm_bench.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "proto.h"

namespace {

constexpr long kBulkBytes = 100L * 1000 * 1000;
constexpr size_t kRequestBytes = 30; // framed header (12) and two 5-byte arguments (9 + 9)
constexpr size_t kReplyBytes = 14;   // framed code "0" (5) and a 5-byte value (9)

int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    close(fd);
    return ntohs(sa.sin_port);
}

// A connected pair of loopback TCP sockets with TCP_NODELAY, like the library's.
bool TcpPair(int sv[2])
{
    int ls = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (bind(ls, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || listen(ls, 1) != 0 ||
        getsockname(ls, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        return false;
    sv[0] = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(sv[0], reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
        return false;
    sv[1] = accept(ls, nullptr, nullptr);
    close(ls);
    int one = 1;
    for (int i = 0; i < 2; i++)
        setsockopt(sv[i], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return sv[1] >= 0;
}

// A private runtime directory for the whole run.
struct Runtime {
    std::string dir;
    Runtime()
    {
        char tmpl[] = "/tmp/kirvbench.XXXXXX";
        dir = mkdtemp(tmpl);
        std::string run = dir + "/run";
        mkdir(run.c_str(), 0700);
        std::string names = dir + "/names";
        std::string key = dir + "/bench.key";
        FILE *k = fopen(key.c_str(), "w");
        for (int i = 0; i < 32; i++)
            fputc(rand() & 0xFF, k);
        fclose(k);
        chmod(key.c_str(), 0600);
        FILE *f = fopen(names.c_str(), "w");
        fprintf(f, "BENCHT tcp:127.0.0.1:%d key=bench.key\n", FreePort());
        fclose(f);
        setenv("DACOMM_RUNTIME_DIR", run.c_str(), 1);
        setenv("DACOMM_NAMES", names.c_str(), 1);
    }
    ~Runtime()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

bool SendAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool RecvAll(int fd, char *p, size_t n)
{
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Runs fn(arg) in a child process; the child first closes drop (the parent's end of a socket
// pair, so that the parent's close reaches the child as end of stream).
pid_t Child(int (*fn)(int), int arg, int drop = -1)
{
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        if (drop >= 0)
            close(drop);
        _exit(fn(arg));
    }
    return pid;
}

double Seconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void Reap(pid_t pid)
{
    int status;
    waitpid(pid, &status, 0);
}

// ---- Raw socket figures ----

int RawEcho(int fd)
{
    char req[kRequestBytes], rep[kReplyBytes] = {};
    while (RecvAll(fd, req, sizeof req))
        if (!SendAll(fd, rep, sizeof rep))
            break;
    return 0;
}

int RawSource(int fd)
{
    static char block[64 * 1024];
    for (long sent = 0; sent < kBulkBytes;) {
        size_t n = static_cast<size_t>(std::min<long>(sizeof block, kBulkBytes - sent));
        if (!SendAll(fd, block, n))
            return 1;
        sent += static_cast<long>(n);
    }
    close(fd);
    return 0;
}

// One raw copy of kBulkBytes; returns its seconds, or a negative value on failure.
double RawCopyOnce()
{
    static char block[64 * 1024];
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    double t0 = Seconds();
    pid_t pid = Child([](int fd) { return RawSource(fd); }, sv[1], sv[0]);
    close(sv[1]);
    long got = 0;
    for (ssize_t r; (r = recv(sv[0], block, sizeof block, 0)) > 0;)
        got += r;
    double t = Seconds() - t0;
    close(sv[0]);
    Reap(pid);
    return got == kBulkBytes ? t : -1;
}

// ---- Through comm/ ----

// The server side: answers each request with code 0 and its first argument; a request with
// command 3 is answered with the bulk stream instead.
const char *const kNames[] = {"BENCH", "BENCHT"}; // local; TCP (TLS)

int CommServer(int which)
{
    CommSession *s = nullptr;
    if (CommOpen(&s, kNames[which], COMM_MODE_LISTEN, 0) != COMM_OK)
        return 1;
    ProtoSendGreeting(s);
    char slots[PROTO_MAX_ARGS][PROTO_ARG_SLOT_SIZE];
    static char data[1001];
    RequestHeader h;
    while (ProtoReadRequest(s, slots, &h) == PROTO_REQUEST_OK) {
        ProtoSendReply(s, RC_OK, nullptr);
        if (h.command != 3) {
            ProtoSendValue(s, slots[0]);
            continue;
        }
        for (long sent = 0; sent < kBulkBytes;) {
            uint32_t n = static_cast<uint32_t>(std::min<long>(sizeof data, kBulkBytes - sent));
            ProtoSendData(s, data, n);
            sent += n;
        }
        ProtoSendEndMarker(s);
    }
    CommClose(&s);
    return 0;
}

// Starts the server child and opens the client session (retrying until it listens).
CommSession *StartComm(pid_t *pid, int which = 0)
{
    *pid = Child(CommServer, which);
    CommSession *s = nullptr;
    for (int i = 0; i < 2000 && CommOpen(&s, kNames[which], COMM_MODE_CALL, 0) != COMM_OK; i++)
        usleep(1000);
    if (s != nullptr) {
        char buf[PROTO_GREETING_READ + 1];
        uint32_t len;
        ProtoReadGreeting(s, buf, &len);
    }
    return s;
}

// RoundTrip (which 0: Unix socket floor, local session) and TcpRoundTrip (which 1: TCP floor,
// TLS session).
void RoundTrips(benchmark::State &state, int which)
{
    int sv[2];
    if (which == 0)
        socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    else if (!TcpPair(sv)) {
        state.SkipWithError("no TCP pair");
        return;
    }
    pid_t raw = Child([](int fd) { return RawEcho(fd); }, sv[1], sv[0]);
    close(sv[1]);
    pid_t server;
    CommSession *s = StartComm(&server, which);
    if (s == nullptr) {
        state.SkipWithError("no session");
    } else {
        constexpr int kBatch = 50; // short batches, so that both see the same load
        char req[kRequestBytes] = {}, rep[kReplyBytes];
        const char *args[] = {"WIN01", "CTRL2"};
        char buf[PROTO_READ_SIZE];
        uint32_t len;
        double rawSec = 0, commSec = 0;
        long n = 0;
        bool ok = true;
        for (auto _ : state) {
            double t0 = Seconds();
            for (int i = 0; i < kBatch; i++)
                ok = ok && SendAll(sv[0], req, sizeof req) && RecvAll(sv[0], rep, sizeof rep);
            double t1 = Seconds();
            for (int i = 0; i < kBatch; i++) {
                ProtoSendRequest(s, 1, 2, args);
                ok = ok && ProtoReadReplyCode(s, buf, sizeof buf, &len) == COMM_OK &&
                     ProtoReadValue(s, buf, sizeof buf, &len) == COMM_OK && len == 5;
            }
            double t2 = Seconds();
            rawSec += t1 - t0;
            commSec += t2 - t1;
            n += kBatch;
        }
        if (!ok)
            state.SkipWithError("a round trip failed");
        state.counters[which == 0 ? "raw_us" : "tcp_us"] = rawSec / n * 1e6;
        state.counters[which == 0 ? "comm_us" : "tls_us"] = commSec / n * 1e6;
        state.counters["ratio"] = commSec / rawSec;
        CommClose(&s);
    }
    close(sv[0]);
    Reap(raw);
    Reap(server);
}

void RoundTrip(benchmark::State &state)
{
    RoundTrips(state, 0);
}
void TcpRoundTrip(benchmark::State &state)
{
    RoundTrips(state, 1);
}

void Bulk(benchmark::State &state)
{
    pid_t server;
    CommSession *s = StartComm(&server);
    if (s == nullptr) {
        state.SkipWithError("no session");
        Reap(server);
        return;
    }
    char buf[PROTO_READ_SIZE];
    uint32_t len;
    double rawSec = 0, commSec = 0;
    for (auto _ : state) {
        double raw = RawCopyOnce();
        double t0 = Seconds();
        ProtoSendRequest(s, 3, 0, nullptr);
        ProtoReadReplyCode(s, buf, sizeof buf, &len);
        long got = 0;
        ProtoReceiveData(
            s,
            [](void *ctx, const char *, uint32_t n) {
                *static_cast<long *>(ctx) += n;
                return 0;
            },
            &got, nullptr);
        double comm = Seconds() - t0;
        if (raw < 0 || got != kBulkBytes) {
            state.SkipWithError("short transfer");
            break;
        }
        rawSec += raw;
        commSec += comm;
    }
    double mb = static_cast<double>(state.iterations()) * kBulkBytes / 1e6;
    state.counters["raw_MBps"] = mb / rawSec;
    state.counters["comm_MBps"] = mb / commSec;
    state.counters["ratio"] = rawSec / commSec;
    CommClose(&s);
    Reap(server);
}

BENCHMARK(RoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(TcpRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(Bulk)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    signal(SIGPIPE, SIG_IGN);
    Runtime runtime;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
