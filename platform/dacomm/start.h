// start.h: opening a connection. The listening side owns its name through a lock file, binds
// (a Unix socket in the runtime directory, or TCP), waits for one caller that passes the start
// sequence and stops listening; the calling side connects and runs its half of the sequence.
//
// Start sequence, local: the listener checks the caller's user (SO_PEERCRED) and sends "DAL1";
// the caller checks the listener's user too. TCP: a TLS 1.3 handshake with the pre-shared key
// (tls.h); a peer without the key fails it, and the session then runs inside TLS. The caller's
// handshake has a deadline (HandshakeMillis).
#pragma once

#include <memory>
#include <string>

#include "config.h"
#include "conn.h"

namespace dacomm {

// The hook Listen calls once its socket accepts callers (DASetListenHook).
void SetListenHook(void (*hook)(const char *name, const char *where, void *arg), void *arg);

// Listens under name and returns the connection of the first caller that passes the start
// sequence, or nullptr with f set.
std::unique_ptr<Conn> Listen(const std::string &name, const Route &route, Failure &f);

// Connects to the listener of name, or nullptr with f set.
std::unique_ptr<Conn> Call(const std::string &name, const Route &route, Failure &f);

// Removes the stale socket of name when no listener holds it. Returns false (f set) when a live
// listener holds the name or the directory is unusable.
bool RemoveStale(const std::string &name, Failure &f);

}  // namespace dacomm
