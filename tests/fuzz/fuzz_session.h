// fuzz_session.h: a session over the real libdacomm framing for the fuzzers of the protocol
// readers. The input becomes the byte stream of the partner: a sequence of messages, each a
// length byte L (1 to 255) and L bytes, framed as the partner would frame them; a length byte
// 0 appends the rest of the input unframed (so broken framing is reached too). The stream is
// written into one end of a socket pair before the session reads; the session's reads wait at
// most 1 ms for more (the reply deadline), so the end of the stream ends the session at once.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "comm.h"
#include "conn.h"

// The partner's byte stream for input data[0, size).
inline std::string FuzzStream(const uint8_t *data, size_t size)
{
    std::string out;
    size_t i = 0;
    while (i < size) {
        size_t len = data[i++];
        if (len == 0) {
            out.append(reinterpret_cast<const char *>(data + i), size - i);
            break;
        }
        if (len > size - i)
            len = size - i;
        if (len == 0)
            break;
        uint32_t n = static_cast<uint32_t>(len);
        unsigned char head[4] = {static_cast<unsigned char>(n), 0, 0, 0};
        out.append(reinterpret_cast<const char *>(head), 4);
        out.append(reinterpret_cast<const char *>(data + i), len);
        i += len;
    }
    return out;
}

// A session whose partner has sent stream; *peer is the partner's end (the caller closes it
// after the session). nullptr when the stream does not fit the socket buffer.
inline CommSession *FuzzSession(const std::string &stream, int side, int *peer)
{
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        abort();
    int big = 1 << 20;
    setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(sv[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    size_t off = 0;
    while (off < stream.size()) {
        ssize_t n =
            send(sv[1], stream.data() + off, stream.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            close(sv[0]);
            close(sv[1]);
            return nullptr;
        }
        off += static_cast<size_t>(n);
    }
    auto conn = std::make_unique<dacomm::Conn>();
    conn->fd = sv[0];
    conn->readTimeoutMs = 1;
    uint32_t handle = dacomm::AddConn(std::move(conn));
    if (handle == 0)
        abort();
    CommSession *s = static_cast<CommSession *>(calloc(1, sizeof(CommSession)));
    std::memcpy(s->name, "FUZZ", 4);
    s->state = COMM_STATE_OPEN;
    s->role = COMM_ROLE_NORMAL;
    s->side = static_cast<uint8_t>(side);
    s->handle = handle;
    *peer = sv[1];
    return s;
}
