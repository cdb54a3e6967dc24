// comm_bench.cpp: the transport's cost, each figure next to its floor, in one run.
//   RawRoundTrip        the same bytes as one request and its reply (30 and 14 bytes), over a
//                       Unix stream socket used directly: one send and one recv on each side
//   CommRequestReply    the protocol's shape through comm/ and libdacomm: header and two
//                       arguments, then a reply code and one value
//   RawCopy             100 MB over a Unix stream socket in 64 KiB sends and receives
//   CommBulk            100 MB as 1,001-byte data messages read in 256-byte pieces, then the
//                       end marker
// The peer of each figure is a child process. Run: bin/comm_bench.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "proto.h"

namespace {

constexpr long kBulkBytes = 100L * 1000 * 1000;
constexpr size_t kRequestBytes = 30;   // framed header (12) and two 5-byte arguments (9 + 9)
constexpr size_t kReplyBytes = 14;     // framed code "0" (5) and a 5-byte value (9)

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
        FILE* f = fopen(names.c_str(), "w");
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

bool SendAll(int fd, const char* p, size_t n)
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

bool RecvAll(int fd, char* p, size_t n)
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

void RawRoundTrip(benchmark::State& state)
{
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    pid_t pid = Child([](int fd) { return RawEcho(fd); }, sv[1], sv[0]);
    close(sv[1]);
    char req[kRequestBytes] = {}, rep[kReplyBytes];
    for (auto _ : state) {
        if (!SendAll(sv[0], req, sizeof req) || !RecvAll(sv[0], rep, sizeof rep)) {
            state.SkipWithError("raw peer failed");
            break;
        }
    }
    close(sv[0]);
    Reap(pid);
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

void RawCopy(benchmark::State& state)
{
    static char block[64 * 1024];
    for (auto _ : state) {
        int sv[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
        pid_t pid = Child([](int fd) { return RawSource(fd); }, sv[1], sv[0]);
        close(sv[1]);
        long got = 0;
        for (ssize_t r; (r = recv(sv[0], block, sizeof block, 0)) > 0;)
            got += r;
        close(sv[0]);
        Reap(pid);
        if (got != kBulkBytes)
            state.SkipWithError("short raw copy");
    }
    state.SetBytesProcessed(state.iterations() * kBulkBytes);
}

// ---- Through comm/ ----

// The server side: answers each request with code 0 and its first argument; a request with
// command 3 is answered with the bulk stream instead.
int CommServer(int)
{
    CommSession* s = nullptr;
    if (CommOpen(&s, "BENCH", COMM_MODE_LISTEN, 0) != COMM_OK)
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
CommSession* StartComm(pid_t* pid)
{
    *pid = Child(CommServer, 0);
    CommSession* s = nullptr;
    for (int i = 0; i < 2000 && CommOpen(&s, "BENCH", COMM_MODE_CALL, 0) != COMM_OK; i++)
        usleep(1000);
    if (s != nullptr) {
        char buf[PROTO_GREETING_READ + 1];
        uint32_t len;
        ProtoReadGreeting(s, buf, &len);
    }
    return s;
}

void CommRequestReply(benchmark::State& state)
{
    pid_t pid;
    CommSession* s = StartComm(&pid);
    if (s == nullptr) {
        state.SkipWithError("no session");
        Reap(pid);
        return;
    }
    const char* args[] = {"WIN01", "CTRL2"};
    char buf[PROTO_READ_SIZE];
    uint32_t len;
    for (auto _ : state) {
        ProtoSendRequest(s, 1, 2, args);
        if (ProtoReadReplyCode(s, buf, sizeof buf, &len) != COMM_OK ||
            ProtoReadValue(s, buf, sizeof buf, &len) != COMM_OK) {
            state.SkipWithError("reply failed");
            break;
        }
    }
    CommClose(&s);
    Reap(pid);
}

void CommBulk(benchmark::State& state)
{
    pid_t pid;
    CommSession* s = StartComm(&pid);
    if (s == nullptr) {
        state.SkipWithError("no session");
        Reap(pid);
        return;
    }
    char buf[PROTO_READ_SIZE];
    uint32_t len;
    for (auto _ : state) {
        ProtoSendRequest(s, 3, 0, nullptr);
        ProtoReadReplyCode(s, buf, sizeof buf, &len);
        long got = 0;
        ProtoReceiveData(
            s,
            [](void* ctx, const char*, uint32_t n) {
                *static_cast<long*>(ctx) += n;
                return 0;
            },
            &got, nullptr);
        if (got != kBulkBytes) {
            state.SkipWithError("short bulk transfer");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kBulkBytes);
    CommClose(&s);
    Reap(pid);
}

BENCHMARK(RawRoundTrip)->UseRealTime()->MinTime(1.0);
BENCHMARK(CommRequestReply)->UseRealTime()->MinTime(1.0);
BENCHMARK(RawCopy)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CommBulk)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    Runtime runtime;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
