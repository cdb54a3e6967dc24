// dispatch_fuzz.cpp: the daemon's request dispatch. One desktop (window table, arena) lives for
// the whole run; each input is one program's connection: byte 0 picks a process or a queue
// connection, for which a proper HELLO is sent first (with this process's pid, as a program
// would), then the rest of the input is a sequence of packets, each a 2-byte little-endian
// length and that many bytes, handed to Serve() as the event loop would. Replies are read and
// their descriptors closed; when Serve refuses or fails a packet the connection is dropped, as
// the event loop drops it. Checked besides the sanitizers: a refused or failed packet ends the
// connection, and the desktop stays usable (a fresh HELLO is still answered).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "desktop.h"
#include "requests.h"

using namespace plat::proto;

namespace {

pmdesk::Desktop &TheDesktop()
{
    static pmdesk::Desktop *d = [] {
        pmdesk::Settings s;
        s.name = "fuzz" + std::to_string(getpid());
        auto *desk = new pmdesk::Desktop(s);
        std::string err;
        if (!desk->Init(err))
            abort();
        return desk;
    }();
    return *d;
}

// Reads every packet waiting on fd and closes the descriptors that came with them.
void Drain(int fd)
{
    std::vector<char> buf(kMaxPacket + 16);
    for (;;) {
        msghdr mh{};
        iovec iov{buf.data(), buf.size()};
        mh.msg_iov = &iov;
        mh.msg_iovlen = 1;
        alignas(cmsghdr) char cbuf[CMSG_SPACE(8 * sizeof(int))];
        mh.msg_control = cbuf;
        mh.msg_controllen = sizeof cbuf;
        if (recvmsg(fd, &mh, MSG_DONTWAIT | MSG_CMSG_CLOEXEC) <= 0)
            return;
        for (cmsghdr *cm = CMSG_FIRSTHDR(&mh); cm; cm = CMSG_NXTHDR(&mh, cm))
            if (cm->cmsg_level == SOL_SOCKET && cm->cmsg_type == SCM_RIGHTS)
                for (size_t k = 0; k < (cm->cmsg_len - CMSG_LEN(0)) / sizeof(int); k++)
                    close(reinterpret_cast<int *>(CMSG_DATA(cm))[k]);
    }
}

// One connection: HELLO of the given kind, then the packets. Returns after the drop.
void Connection(uint32_t kind, const uint8_t *data, size_t size)
{
    pmdesk::Desktop &d = TheDesktop();
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
        abort();
    int big = 1 << 20;
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    pmdesk::Client c;
    c.fd = sv[0];
    c.pid = static_cast<uint32_t>(getpid());
    bool stop = false;
    std::vector<char> p(kMaxPacket + 16);

    Hello h{};
    h.h = {HELLO, sizeof h};
    h.kind = kind;
    h.pid = c.pid;
    if (kind == kQueue) {
        static const char addr[] = "\0pmdesk-fuzz-queue";
        h.addrLen = sizeof addr - 1;
        memcpy(h.addr, addr, h.addrLen);
    }
    memcpy(p.data(), &h, sizeof h);
    bool open = pmdesk::Serve(d, c, p.data(), sizeof h, stop) == pmdesk::Served::kAnswered;
    if (!open)
        abort(); // the desktop no longer answers a proper HELLO
    Drain(sv[1]);
    size_t i = 0;
    while (open && i + 2 <= size) {
        size_t n = data[i] | static_cast<size_t>(data[i + 1]) << 8;
        i += 2;
        if (n > size - i)
            n = size - i;
        memset(p.data(), 0, sizeof(Hdr));
        memcpy(p.data(), data + i, n);
        i += n;
        open = pmdesk::Serve(d, c, p.data(), n, stop) == pmdesk::Served::kAnswered;
        Drain(sv[1]);
    }
    close(sv[0]);
    close(sv[1]);
    if (c.kind == kQueue && c.hmq) {
        int32_t shown[4];
        d.DropQueue(c.hmq, shown);
    }
    if (c.kind)
        d.RemoveProcess(c.pid);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Connection(data[0] & 1 ? kQueue : kProcess, data + 1, size - 1);
    return 0;
}
