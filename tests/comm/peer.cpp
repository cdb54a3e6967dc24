// peer.cpp: helpers of the two-process tests (peer.h).
#include "peer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <openssl/rand.h>

#include "proto.h"

namespace peer {

namespace {

int64_t Now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

TestDir::TestDir()
{
    char tmpl[] = "/tmp/kirvcomm.XXXXXX";
    char *d = mkdtemp(tmpl);
    if (d == nullptr)
        abort();
    dir_ = d;
    mkdir(run().c_str(), 0700);
    WriteNames("");
    setenv("DACOMM_RUNTIME_DIR", run().c_str(), 1);
    setenv("DACOMM_NAMES", names().c_str(), 1);
}

TestDir::~TestDir()
{
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    unsetenv("DACOMM_RUNTIME_DIR");
    unsetenv("DACOMM_NAMES");
}

std::string TestDir::Key(const std::string &file, size_t n, int mode) const
{
    std::string p = dir_ + "/" + file;
    std::vector<unsigned char> bytes(n);
    RAND_bytes(bytes.data(), static_cast<int>(n));
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, bytes.data(), n) != static_cast<ssize_t>(n))
        abort();
    fchmod(fd, static_cast<mode_t>(mode));
    close(fd);
    return p;
}

void TestDir::AddTcp(const std::string &name, int port, const std::string &keyPath) const
{
    std::ofstream(names(), std::ios::app)
        << name << " tcp:127.0.0.1:" << port << " key=" << keyPath << "\n";
}

void TestDir::WriteNames(const std::string &text) const
{
    std::ofstream(names(), std::ios::trunc) << text;
    chmod(names().c_str(), 0600);
}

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

pid_t Spawn(const std::function<int()> &fn)
{
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        int rc = fn();
        fflush(stdout);
        _exit(rc);
    }
    return pid;
}

int WaitExit(pid_t pid, int ms)
{
    int64_t end = Now() + ms;
    for (;;) {
        int status;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            return 128 + WTERMSIG(status);
        }
        if (r < 0)
            return -2;
        if (Now() > end) {
            Kill(pid);
            return -1;
        }
        usleep(2000);
    }
}

void Kill(pid_t pid)
{
    if (pid <= 0)
        return;
    if (kill(pid, SIGKILL) == 0 || errno != ESRCH) {
        int status;
        waitpid(pid, &status, 0);
    }
}

bool WaitListening(const TestDir &d, const std::string &name, int tcpPort, int ms)
{
    int64_t end = Now() + ms;
    std::string sock = d.run() + "/" + name + ".sock";
    while (Now() < end) {
        if (tcpPort == 0) {
            if (access(sock.c_str(), F_OK) == 0)
                return true;
        } else {
            int fd = ConnectTcp(tcpPort);
            if (fd >= 0) {
                close(fd);
                return true;
            }
        }
        usleep(2000);
    }
    return false;
}

int Serve(const std::string &name)
{
    CommSession *s = nullptr;
    if (CommOpen(&s, name.c_str(), COMM_MODE_LISTEN, 0) != COMM_OK)
        return 1;
    ProtoSendGreeting(s);
    char slots[PROTO_MAX_ARGS][PROTO_ARG_SLOT_SIZE];
    RequestHeader h;
    static char data[1001];
    while (ProtoReadRequest(s, slots, &h) == PROTO_REQUEST_OK) {
        switch (h.command) {
        case 1:
            ProtoSendReply(s, RC_OK, nullptr);
            ProtoSendValue(s, slots[0]);
            break;
        case 2: {
            const char *items[PROTO_MAX_ARGS];
            for (int i = 0; i < PROTO_MAX_ARGS; i++)
                items[i] = slots[i];
            ProtoSendReply(s, RC_OK, nullptr);
            ProtoSendList(s, h.argCount, items);
            break;
        }
        case 3: {
            long total = strtol(slots[0], nullptr, 10);
            ProtoSendReply(s, RC_OK, nullptr);
            for (long sent = 0; sent < total;) {
                long n = total - sent < 1001 ? total - sent : 1001;
                for (long i = 0; i < n; i++)
                    data[i] = static_cast<char>((sent + i) % 251);
                ProtoSendData(s, data, static_cast<uint32_t>(n));
                sent += n;
            }
            ProtoSendEndMarker(s);
            break;
        }
        case 4:
            ProtoSendReply(s, RC_NOT_FOUND, nullptr);
            break;
        default:
            ProtoSendReply(s, RC_UNKNOWN_COMMAND, nullptr);
            break;
        }
    }
    CommClose(&s);
    return 0;
}

uint16_t Open(CommSession **s, const std::string &name, int trace, int ms)
{
    int64_t end = Now() + ms;
    for (;;) {
        uint16_t rc = CommOpen(s, name.c_str(), COMM_MODE_CALL, trace);
        if (rc == COMM_OK || Now() > end)
            return rc;
        usleep(5000);
    }
}

int ConnectLocal(const TestDir &d, const std::string &name)
{
    std::string path = d.run() + "/" + name + ".sock";
    struct sockaddr_un sa = {};
    sa.sun_family = AF_UNIX;
    snprintf(sa.sun_path, sizeof sa.sun_path, "%s", path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int ConnectTcp(int port)
{
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendBytes(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string RecvUpTo(int fd, size_t n, int ms)
{
    std::string out;
    int64_t end = Now() + ms;
    while (out.size() < n) {
        int left = static_cast<int>(end - Now());
        if (left <= 0)
            break;
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            continue;
        char buf[4096];
        ssize_t r = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (r <= 0)
            break;
        out.append(buf, static_cast<size_t>(r));
    }
    return out;
}

bool ClosedWithin(int fd, int ms)
{
    int64_t end = Now() + ms;
    for (;;) {
        int left = static_cast<int>(end - Now());
        if (left <= 0)
            return false;
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            continue;
        char buf[4096];
        ssize_t r = recv(fd, buf, sizeof buf, 0);
        if (r <= 0)
            return true; // end of stream or reset
    }
}

std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string Frame(const std::string &payload)
{
    return Le32(static_cast<uint32_t>(payload.size())) + payload;
}

Proxy::Proxy(int toPort) : toPort_(toPort)
{
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (bind(listenFd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 ||
        listen(listenFd_, 1) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr *>(&sa), &len) != 0 ||
        pipe2(stopFd_, O_CLOEXEC) != 0)
        return;
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { Run(); });
}

Proxy::~Proxy()
{
    if (stopFd_[1] >= 0)
        (void)!write(stopFd_[1], "x", 1);
    if (thread_.joinable())
        thread_.join();
    for (int fd : {listenFd_, stopFd_[0], stopFd_[1]})
        if (fd >= 0)
            close(fd);
}

std::string Proxy::FromCaller()
{
    std::lock_guard<std::mutex> g(lock_);
    return fromCaller_;
}

void Proxy::Run()
{
    struct pollfd p[2] = {{listenFd_, POLLIN, 0}, {stopFd_[0], POLLIN, 0}};
    if (poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN))
        return;
    int caller = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    int listener = ConnectTcp(toPort_);
    if (caller < 0 || listener < 0) {
        for (int fd : {caller, listener})
            if (fd >= 0)
                close(fd);
        return;
    }
    for (;;) {
        struct pollfd q[3] = {{caller, POLLIN, 0}, {listener, POLLIN, 0}, {stopFd_[0], POLLIN, 0}};
        if (poll(q, 3, -1) < 0 && errno != EINTR)
            break;
        if (q[2].revents & POLLIN)
            break;
        bool ended = false;
        for (int side = 0; side < 2 && !ended; side++) {
            if (q[side].revents == 0)
                continue;
            char buf[65536];
            ssize_t n = recv(q[side].fd, buf, sizeof buf, 0);
            if (n <= 0) {
                ended = true;
                break;
            }
            if (side == 0) {
                std::lock_guard<std::mutex> g(lock_);
                fromCaller_.append(buf, static_cast<size_t>(n));
            }
            int want = side == 0 ? 1 : 2;
            if (flip_.compare_exchange_strong(want, 3))
                buf[n > 5 ? 5 : n - 1] ^= 0x01; // past a record header when there is one
            if (!SendBytes(side == 0 ? listener : caller, std::string(buf, static_cast<size_t>(n))))
                ended = true;
        }
        if (ended)
            break;
    }
    close(caller);
    close(listener);
}

} // namespace peer
