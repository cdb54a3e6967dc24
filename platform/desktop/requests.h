/*
 * requests.h: answering one request of a program. Serve() runs the central check that the rows
 * of deskproto.h declare (size, connection, name, handle fields) and then the request's handler
 * (requests.cpp); the event loop (server.cpp) reads the packets and drops the connections.
 */
#ifndef PMDESK_REQUESTS_H
#define PMDESK_REQUESTS_H

#include <cstddef>

#include "desktop.h"

namespace pmdesk {

enum class Served {
  kAnswered,  // answered (with a result or an error); the connection goes on
  kRefused,   // wrong size, unknown operation or wrong connection: drop it
  kFailed,    // the handler found the request broken, or the answer could not be sent (errno)
};

// Answers the request p (n bytes, n <= kMaxPacket) that came on c. p is changed in place: its
// handle fields are made real. stopAsked is set by STOP_DESKTOP.
Served Serve(Desktop &d, Client &c, char *p, size_t n, bool &stopAsked);

// Sends one packet on fd without blocking, with nfds descriptors (at most 2); true if sent whole.
bool SendPacket(int fd, const void *p, size_t n, const int *fds = nullptr, int nfds = 0);

}  // namespace pmdesk

#endif
