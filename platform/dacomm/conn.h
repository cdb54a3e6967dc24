// conn.h: one open connection and its framing. On the byte stream every message is a 4-byte
// little-endian length (1 to DA_MAX_MESSAGE) followed by that many bytes. Reads are served from
// an input buffer in the process; writes are collected in an output buffer that goes out before
// the next read, on close, or once it is full, so a header and its arguments leave in one
// system call and nothing is held back while the writer waits for its partner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

typedef struct ssl_st SSL;

namespace dacomm {

struct Conn {
  int fd = -1;
  SSL *ssl = nullptr;  // TCP: the TLS channel over fd (tls.h); local: nullptr
  int lockFd = -1;     // listener: lock that owns the name for the session's life
  pid_t owner;         // the process that opened it (a forked child must not send)

  // Input side.
  std::vector<unsigned char> in;
  size_t inPos = 0, inEnd = 0;  // unread bytes are in[inPos, inEnd)
  uint32_t msgLeft = 0;         // bytes of the current message not yet delivered
  bool readClosed = false;      // reads report the close; no more data will come
  uint16_t closeMsg = 0;        // why: DAM_PARTNER_CLOSED or DAM_DATA_READ_ERROR
  bool streamBroken = false;    // TLS: a record failed its check (the peer or the path lies)
  int readTimeoutMs = 0;        // caller: longest wait for the partner's next bytes (0: none)
  bool timedOut = false;        // the partner stayed silent past readTimeoutMs
  uint32_t closeDetail = 0;     // cause value of the close (ETIMEDOUT after a time-out)

  // Output side.
  std::vector<unsigned char> out;
  bool writeBroken = false;

  Conn();
  ~Conn();
  Conn(const Conn &) = delete;
  Conn &operator=(const Conn &) = delete;
};

// Size of the input and output buffers.
constexpr size_t kBufferSize = 64 * 1024;

// Result of ReadChunk.
struct Chunk {
  uint32_t placed = 0;
  bool complete = false;  // the bytes placed end the message
  bool closed = false;    // nothing placed: the connection is closed (see Conn::closeMsg)
};

// Places up to room bytes of the next message (or the current one's rest) into buf, waiting
// for data as needed. A frame whose length is 0 or above the limit, or a stream that ends inside
// a frame, disconnects the peer.
Chunk ReadChunk(Conn &c, unsigned char *buf, uint32_t room);

// Ends the input side after a failed write: later reads report the close (DAM_PARTNER_CLOSED)
// and deliver nothing more of what the partner sent.
void EndConnection(Conn &c);

// Queues one message; sends at once when the buffer is full. Returns false (the connection is
// broken) when the peer has gone.
bool WriteMessage(Conn &c, const unsigned char *data, uint32_t len);

// Sends everything queued. Returns false when the connection is broken.
bool Flush(Conn &c);

// Sends everything queued without waiting (used at process exit; does nothing in a forked child,
// whose copy of the queue is the parent's to send).
void FlushNoWait(Conn &c);

// The handle table: handles are never 0 and a closed handle is not reused at once.
uint32_t AddConn(std::unique_ptr<Conn> c);
Conn *FindConn(uint32_t handle);
std::unique_ptr<Conn> TakeConn(uint32_t handle);

// Low-level helpers shared with the start-up code.
bool SendAll(int fd, const unsigned char *data, size_t len);
// Reads exactly len bytes before deadlineMs (CLOCK_MONOTONIC milliseconds). Returns false on
// end of stream, error or deadline; *timedOut tells which.
bool RecvExact(int fd, unsigned char *data, size_t len, int64_t deadlineMs, bool *timedOut);
int64_t NowMillis();

}  // namespace dacomm
