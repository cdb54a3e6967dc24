// start.h: opening a connection. The listening side owns its name through a lock file, binds
// (a Unix socket in the runtime directory, or TCP), waits for one caller that passes the start
// sequence and stops listening; the calling side connects and runs its half of the sequence.
//
// Start sequence, local: the listener checks the caller's user (SO_PEERCRED) and sends "DAL1";
// the caller checks the listener's user too. TCP, with the pre-shared key K:
//     listener -> caller   "DAK1" nonceL(32)
//     caller -> listener   "DAK1" nonceC(32) HMAC-SHA256(K, "dacomm caller" nonceL nonceC)
//     listener -> caller   HMAC-SHA256(K, "dacomm listener" nonceL nonceC)
// Each side compares in constant time and hangs up on a mismatch. The whole sequence has a
// deadline (HandshakeMillis).
#pragma once

#include <memory>
#include <string>

#include "config.h"
#include "conn.h"

namespace dacomm {

// Listens under name and returns the connection of the first caller that passes the start
// sequence, or nullptr with f set.
std::unique_ptr<Conn> Listen(const std::string& name, const Route& route, Failure& f);

// Connects to the listener of name, or nullptr with f set.
std::unique_ptr<Conn> Call(const std::string& name, const Route& route, Failure& f);

// Removes the stale socket of name when no listener holds it. Returns false (f set) when a live
// listener holds the name or the directory is unusable.
bool RemoveStale(const std::string& name, Failure& f);

}  // namespace dacomm
