// start.cpp: the listening and the calling side of opening a connection, local and TCP, with
// the start sequence described in start.h.
#include "start.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "dacomm.h"
#include "../internal/peercred.h"   // header only: nothing of libpm is linked

namespace dacomm {

namespace {

constexpr unsigned char kLocalHello[4] = {'D', 'A', 'L', '1'};
constexpr unsigned char kKeyedHello[4] = {'D', 'A', 'K', '1'};
constexpr size_t kNonce = 32;
constexpr size_t kMac = 32;

bool Fail(Failure& f, uint16_t msg, uint32_t detail = 0)
{
    f.msgNo = msg;
    f.detail = detail;
    return false;
}

// Closes fd on scope exit unless released.
struct Fd {
    int fd = -1;
    explicit Fd(int v = -1) : fd(v) {}
    ~Fd() { if (fd >= 0) close(fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release() { int v = fd; fd = -1; return v; }
};

bool SocketPath(const std::string& dir, const std::string& name, sockaddr_un& sa, Failure& f)
{
    std::string path = dir + "/" + name + ".sock";
    std::memset(&sa, 0, sizeof sa);
    sa.sun_family = AF_UNIX;
    if (path.size() >= sizeof sa.sun_path)
        return Fail(f, DAM_SYSTEM_RESOURCE_ERROR, ENAMETOOLONG);
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Takes the lock that owns name in dir. Returns the lock's descriptor or -1 (f set).
int LockName(const std::string& dir, const std::string& name, Failure& f)
{
    std::string path = dir + "/" + name + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        close(fd);
        Fail(f, e == EWOULDBLOCK ? DAM_ALREADY_IDENTIFIED : DAM_SYSTEM_RESOURCE_ERROR, e);
        return -1;
    }
    return fd;
}

void Mac(const std::vector<unsigned char>& key, const char* label, const unsigned char* nonceL,
         const unsigned char* nonceC, unsigned char* out)
{
    unsigned char msg[32 + 2 * kNonce];
    size_t labelLen = strlen(label);
    std::memcpy(msg, label, labelLen);
    std::memcpy(msg + labelLen, nonceL, kNonce);
    std::memcpy(msg + labelLen + kNonce, nonceC, kNonce);
    unsigned int outLen = kMac;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), msg, labelLen + 2 * kNonce,
         out, &outLen);
}

// The listener's half of the keyed start sequence.
bool ListenerHandshake(int fd, const std::vector<unsigned char>& key)
{
    int64_t deadline = NowMillis() + HandshakeMillis();
    unsigned char hello[4 + kNonce];
    std::memcpy(hello, kKeyedHello, 4);
    if (RAND_bytes(hello + 4, kNonce) != 1 || !SendAll(fd, hello, sizeof hello))
        return false;
    unsigned char answer[4 + kNonce + kMac];
    bool timedOut;
    if (!RecvExact(fd, answer, sizeof answer, deadline, &timedOut))
        return false;
    if (std::memcmp(answer, kKeyedHello, 4) != 0)
        return false;
    const unsigned char* nonceL = hello + 4;
    const unsigned char* nonceC = answer + 4;
    unsigned char expect[kMac];
    Mac(key, "dacomm caller", nonceL, nonceC, expect);
    bool good = CRYPTO_memcmp(expect, answer + 4 + kNonce, kMac) == 0;
    OPENSSL_cleanse(expect, sizeof expect);
    if (!good)
        return false;
    unsigned char proof[kMac];
    Mac(key, "dacomm listener", nonceL, nonceC, proof);
    return SendAll(fd, proof, sizeof proof);
}

// The caller's half.
bool CallerHandshake(int fd, const std::vector<unsigned char>& key, Failure& f)
{
    int64_t deadline = NowMillis() + HandshakeMillis();
    unsigned char hello[4 + kNonce];
    bool timedOut;
    if (!RecvExact(fd, hello, sizeof hello, deadline, &timedOut))
        return Fail(f, timedOut ? DAM_OPEN_TIMED_OUT : DAM_PARTNER_CLOSED);
    if (std::memcmp(hello, kKeyedHello, 4) != 0)
        return Fail(f, DAM_NON_DA_PARTNER);
    unsigned char answer[4 + kNonce + kMac];
    std::memcpy(answer, kKeyedHello, 4);
    if (RAND_bytes(answer + 4, kNonce) != 1)
        return Fail(f, DAM_SYSTEM_RESOURCE_ERROR);
    const unsigned char* nonceL = hello + 4;
    const unsigned char* nonceC = answer + 4;
    Mac(key, "dacomm caller", nonceL, nonceC, answer + 4 + kNonce);
    if (!SendAll(fd, answer, sizeof answer))
        return Fail(f, DAM_PARTNER_CLOSED);
    unsigned char proof[kMac];
    if (!RecvExact(fd, proof, sizeof proof, deadline, &timedOut))
        // A listener that hangs up here did not accept our proof: the keys differ.
        return Fail(f, timedOut ? DAM_OPEN_TIMED_OUT : DAM_FAIL_SECURITY);
    unsigned char expect[kMac];
    Mac(key, "dacomm listener", nonceL, nonceC, expect);
    bool good = CRYPTO_memcmp(expect, proof, kMac) == 0;
    OPENSSL_cleanse(expect, sizeof expect);
    return good ? true : Fail(f, DAM_FAIL_SECURITY);
}

// Output is collected in the process, so Nagle's delay would only add latency. Keepalive probes
// after a minute of silence find a partner machine that vanished without closing, so a read
// waiting on it ends with "WCCL" within about two minutes instead of hanging.
void TuneTcp(int fd)
{
    int one = 1, idle = 60, interval = 15, count = 4;
    unsigned int userTimeoutMs = 120000;   // unacknowledged output fails the connection too
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

int BindTcp(const Route& route, Failure& f)
{
    struct addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    struct addrinfo* list = nullptr;
    if (getaddrinfo(route.listenAddr.c_str(), route.port.c_str(), &hints, &list) != 0) {
        Fail(f, DAM_INVALID_FILE);
        return -1;
    }
    int result = -1;
    int lastErr = 0;
    for (struct addrinfo* a = list; a != nullptr && result < 0; a = a->ai_next) {
        Fd s(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (s.fd < 0) {
            lastErr = errno;
            continue;
        }
        int one = 1;
        setsockopt(s.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(s.fd, a->ai_addr, a->ai_addrlen) != 0 || listen(s.fd, 4) != 0) {
            lastErr = errno;
            continue;
        }
        result = s.release();
    }
    freeaddrinfo(list);
    if (result < 0)
        Fail(f, DAM_SYSTEM_RESOURCE_ERROR, static_cast<uint32_t>(lastErr));
    return result;
}

// Connects with a deadline. Returns the socket or -1 (f set).
int ConnectTcp(const Route& route, Failure& f)
{
    struct addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    struct addrinfo* list = nullptr;
    if (getaddrinfo(route.host.c_str(), route.port.c_str(), &hints, &list) != 0) {
        Fail(f, DAM_ERROR_STARTING_PARTNER);
        return -1;
    }
    int64_t deadline = NowMillis() + HandshakeMillis();
    int result = -1;
    Fail(f, DAM_ERROR_STARTING_PARTNER);
    for (struct addrinfo* a = list; a != nullptr && result < 0; a = a->ai_next) {
        Fd s(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (s.fd < 0)
            continue;
        int r = connect(s.fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            struct pollfd p = {s.fd, POLLOUT, 0};
            int left = static_cast<int>(deadline - NowMillis());
            int pr;
            do
                pr = poll(&p, 1, left > 0 ? left : 0);
            while (pr < 0 && errno == EINTR);
            if (pr == 0) {
                Fail(f, DAM_OPEN_TIMED_OUT);
                continue;
            }
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len);
            r = err == 0 ? 0 : -1;
            errno = err;
        }
        if (r != 0) {
            Fail(f, DAM_ERROR_STARTING_PARTNER, static_cast<uint32_t>(errno));
            continue;
        }
        int flags = fcntl(s.fd, F_GETFL);
        fcntl(s.fd, F_SETFL, flags & ~O_NONBLOCK);
        result = s.release();
    }
    freeaddrinfo(list);
    return result;
}

}  // namespace

std::unique_ptr<Conn> Listen(const std::string& name, const Route& route, Failure& f)
{
    std::string dir;
    if (!RuntimeDir(true, dir, f))
        return nullptr;
    Fd lock(LockName(dir, name, f));
    if (lock.fd < 0)
        return nullptr;

    std::vector<unsigned char> key;
    sockaddr_un sa;
    Fd listener;
    if (route.tcp) {
        if (!LoadKey(route.keyPath, key, f))
            return nullptr;
        listener.fd = BindTcp(route, f);
        if (listener.fd < 0) {
            WipeKey(key);
            return nullptr;
        }
    } else {
        // The socket is bound under a scratch name and renamed into place once it listens, so
        // a caller never finds a socket that does not accept yet. We hold the name's lock, so
        // a socket that is still there belongs to a dead listener and is replaced.
        sockaddr_un scratch;
        if (!SocketPath(dir, name + ".new", scratch, f) || !SocketPath(dir, name, sa, f))
            return nullptr;
        unlink(scratch.sun_path);
        listener.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener.fd < 0) {
            Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
            return nullptr;
        }
        if (bind(listener.fd, reinterpret_cast<sockaddr*>(&scratch), sizeof scratch) != 0 ||
            chmod(scratch.sun_path, 0600) != 0 || listen(listener.fd, 4) != 0 ||
            rename(scratch.sun_path, sa.sun_path) != 0) {
            Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
            unlink(scratch.sun_path);
            return nullptr;
        }
    }

    std::unique_ptr<Conn> conn;
    while (!conn) {
        int fd = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
            break;
        }
        Fd peer(fd);
        if (route.tcp) {
            if (!ListenerHandshake(peer.fd, key))
                continue;
            TuneTcp(peer.fd);
        } else {
            if (!plat::PeerIsSameUser(peer.fd) || !SendAll(peer.fd, kLocalHello, sizeof kLocalHello))
                continue;
        }
        conn = std::make_unique<Conn>();
        conn->fd = peer.release();
    }
    WipeKey(key);
    if (!route.tcp)
        unlink(sa.sun_path);
    if (conn)
        conn->lockFd = lock.release();
    return conn;
}

std::unique_ptr<Conn> Call(const std::string& name, const Route& route, Failure& f)
{
    Fd s;
    if (route.tcp) {
        std::vector<unsigned char> key;
        if (!LoadKey(route.keyPath, key, f))
            return nullptr;
        s.fd = ConnectTcp(route, f);
        bool ok = s.fd >= 0 && CallerHandshake(s.fd, key, f);
        WipeKey(key);
        if (!ok)
            return nullptr;
        TuneTcp(s.fd);
    } else {
        std::string dir;
        if (!RuntimeDir(false, dir, f))
            return nullptr;
        sockaddr_un sa;
        if (!SocketPath(dir, name, sa, f))
            return nullptr;
        s.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s.fd < 0) {
            Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
            return nullptr;
        }
        int ms = HandshakeMillis();
        struct timeval tv = {ms / 1000, (ms % 1000) * 1000};
        setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (connect(s.fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            int e = errno;
            Fail(f, e == EAGAIN || e == EINPROGRESS ? DAM_OPEN_TIMED_OUT
                                                    : DAM_ERROR_STARTING_PARTNER,
                 static_cast<uint32_t>(e));
            return nullptr;
        }
        tv = {0, 0};
        setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (!plat::PeerIsSameUser(s.fd)) {
            Fail(f, DAM_FAIL_SECURITY);
            return nullptr;
        }
        unsigned char hello[4];
        bool timedOut;
        if (!RecvExact(s.fd, hello, sizeof hello, NowMillis() + ms, &timedOut)) {
            Fail(f, timedOut ? DAM_OPEN_TIMED_OUT : DAM_PARTNER_CLOSED);
            return nullptr;
        }
        if (std::memcmp(hello, kLocalHello, 4) != 0) {
            Fail(f, DAM_NON_DA_PARTNER);
            return nullptr;
        }
    }
    auto conn = std::make_unique<Conn>();
    conn->fd = s.release();
    return conn;
}

bool RemoveStale(const std::string& name, Failure& f)
{
    std::string dir;
    if (!RuntimeDir(false, dir, f))
        return f.msgNo == DAM_ERROR_STARTING_PARTNER;   // no directory: nothing to remove
    Fd lock(LockName(dir, name, f));
    if (lock.fd < 0)
        return false;
    sockaddr_un sa;
    if (!SocketPath(dir, name, sa, f))
        return false;
    unlink(sa.sun_path);
    return true;
}

}  // namespace dacomm
