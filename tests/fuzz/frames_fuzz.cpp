// frames_fuzz.cpp: the transport's frame decoder. The input is a byte stream as a peer would
// send it; the first byte picks the size of the reader's pieces. The stream goes into one end of
// a socket pair and libdacomm's ReadChunk reads messages from the other end until the
// connection reports its close. Checked on every piece: no more than asked is placed, a piece
// never runs past its message, and once closed the connection stays closed.
#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "conn.h"
#include "dacomm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const uint32_t kRooms[] = {1, 3, 4, 255, 256, 1000, 40000, 1 << 20};
    uint32_t room = kRooms[data[0] % (sizeof kRooms / sizeof kRooms[0])];
    data++;
    size--;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        abort();
    int sndbuf = 1 << 20;
    setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    size_t off = 0;
    while (off < size) {
        ssize_t n = send(sv[1], data + off, size - off, MSG_NOSIGNAL);
        if (n <= 0)
            abort(); // the socket buffer holds the whole input (-max_len=65536)
        off += static_cast<size_t>(n);
    }
    shutdown(sv[1], SHUT_WR);

    dacomm::Conn c;
    c.fd = sv[0];
    std::vector<unsigned char> buf(room);
    uint64_t inMessage = 0; // bytes of the current message placed so far
    for (int pieces = 0;; pieces++) {
        dacomm::Chunk k = dacomm::ReadChunk(c, buf.data(), room);
        if (k.closed) {
            if (k.placed != 0)
                abort();
            if (c.closeMsg != DAM_PARTNER_CLOSED && c.closeMsg != DAM_DATA_READ_ERROR)
                abort();
            dacomm::Chunk again = dacomm::ReadChunk(c, buf.data(), room);
            if (!again.closed || again.placed != 0)
                abort();
            break;
        }
        if (k.placed > room || (k.placed == 0 && !k.complete))
            abort();
        inMessage += k.placed;
        if (inMessage > DA_MAX_MESSAGE)
            abort();
        if (k.complete)
            inMessage = 0;
        if (pieces > 70000)
            abort(); // every piece consumes input: the reader cannot loop without end
    }
    close(sv[1]); // sv[0] is closed by the connection
    return 0;
}
