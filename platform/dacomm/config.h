// config.h: how a connection name finds its partner. Checks names, finds and checks the
// user's private runtime directory, reads the names file (name -> TCP address and key file) and
// loads key files. Every failure is a DAM_ message number, never an exception.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace dacomm {

// A failure: the message number for the feedback block and a detail for cause values.
struct Failure {
  uint16_t msgNo = 0;
  uint32_t detail = 0;  // errno or line number
  uint32_t kind = 0;    // kCauseLine when detail is a line of the names file (cause1)
};

// The cause1 value that marks cause2 as a line number of the names file, not an errno.
constexpr uint32_t kCauseLine = 1;

// The cause value (cause2) of a names file or key file that is not a regular file (a FIFO, a
// device, a directory): such a file is refused without being read.
constexpr uint32_t kNotRegular = EINVAL;

// Where a name leads.
struct Route {
  bool tcp = false;
  std::string host;  // caller: where to connect
  std::string port;
  std::string listenAddr;  // listener: address to bind (loopback unless configured)
  std::string keyPath;
};

// The connection name as text: at most 8 characters, ending at the first NUL. Returns false
// (DAM_BAD_SYMBOLIC_NAME) for an empty name or one with characters outside [A-Za-z0-9_$#@-].
bool ParseName(const char *raw, std::string &name, Failure &f);

// The runtime directory, created 0700 when missing; refused when it is not a directory we own
// with no access for others. create=false only checks (a caller never creates it).
bool RuntimeDir(bool create, std::string &dir, Failure &f);

// The route of name from the names file (DACOMM_NAMES, else $XDG_CONFIG_HOME/dacomm/names,
// else ~/.config/dacomm/names). A name the file does not hold, or a missing default file, is
// local. A names file that others may write, or a malformed line, fails with DAM_INVALID_FILE.
bool FindRoute(const std::string &name, Route &route, Failure &f);

// The route of name from the text of a names file read from path (relative key paths are taken
// from path's directory). The whole text is parsed: a malformed line anywhere fails with
// DAM_INVALID_FILE (cause: the line number). A name the text does not hold is local.
bool ParseNames(const std::string &text, const std::string &path, const std::string &name,
                Route &route, Failure &f);

// Reads a key file: a regular file owned by the user, no access for group or others, 16 to
// 4096 bytes. Fails with DAM_FAIL_SECURITY. The caller wipes the key when done.
bool LoadKey(const std::string &path, std::vector<unsigned char> &key, Failure &f);

// Wipes key material.
void WipeKey(std::vector<unsigned char> &key);

// The handshake deadline in milliseconds (DACOMM_HANDSHAKE_MS, default 5000).
int HandshakeMillis();

// The calling side's reply deadline in milliseconds (DACOMM_REPLY_TIMEOUT_MS: 1 to 86,400,000;
// unset, 0 or anything else: 0, no deadline): the longest a caller's read waits for the
// partner's next bytes before the connection is ended as broken.
int ReplyTimeoutMillis();

}  // namespace dacomm
