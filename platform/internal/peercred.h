/*
 * peercred.h: the one check that the program at the other end of a connected Unix socket runs
 * as our own user (SO_PEERCRED). Header only, so that the daemon, libpm and libdacomm share it
 * without linking to each other.
 */
#ifndef PLAT_PEERCRED_H
#define PLAT_PEERCRED_H

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace plat {

// True when the peer of the connected socket fd is a process of the calling user; its pid then
// goes to *pid (if given). False when the peer is another user or cannot be told.
inline bool PeerIsSameUser(int fd, pid_t *pid = nullptr) {
  ucred cr{};
  socklen_t len = sizeof cr;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &len) != 0 || len != sizeof cr) return false;
  if (cr.uid != getuid()) return false;
  if (pid) *pid = cr.pid;
  return true;
}

}  // namespace plat

#endif
