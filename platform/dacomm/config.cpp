// config.cpp: connection names, the runtime directory, the names file and key files.
//
// Names file format, one entry a line, '#' starts a comment:
//     NAME  tcp:HOST:PORT  key=PATH  [listen=ADDR]
// HOST may be written [v6addr]. A relative key path is taken from the names file's directory.
#include "config.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include "dacomm.h"

namespace dacomm {

namespace {

constexpr off_t kMaxNamesFile = 1024 * 1024;

bool NameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '#' || c == '@' || c == '-';
}

bool Fail(Failure &f, uint16_t msg, uint32_t detail = 0) {
  f.msgNo = msg;
  f.detail = detail;
  return false;
}

// A malformed line of the names file: its number in cause2, marked in cause1.
bool FailLine(Failure &f, uint32_t lineNo) {
  Fail(f, DAM_INVALID_FILE, lineNo);
  f.kind = kCauseLine;
  return false;
}

std::string Env(const char *name) {
  const char *v = getenv(name);
  return v ? std::string(v) : std::string();
}

// A directory (or file) that only we may change: owned by us (or root for files), and not
// writable by group or others.
bool OnlyOursToWrite(const struct stat &st) {
  return (st.st_uid == getuid() || st.st_uid == 0) && (st.st_mode & 022) == 0;
}

// Splits "tcp:HOST:PORT" (HOST may be [v6]).
bool ParseAddress(const std::string &a, std::string &host, std::string &port) {
  if (a.rfind("tcp:", 0) != 0) return false;
  std::string rest = a.substr(4);
  size_t colon;
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
      return false;
    host = rest.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    host = rest.substr(0, colon);
  }
  port = rest.substr(colon + 1);
  if (host.empty() || port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  long p = strtol(port.c_str(), nullptr, 10);
  return p > 0 && p < 65536;
}

}  // namespace

bool ParseName(const char *raw, std::string &name, Failure &f) {
  name.clear();
  if (raw == nullptr) return Fail(f, DAM_PARM_ACCESS_ERROR);
  for (int i = 0; i < DA_NAME_LEN && raw[i] != '\0'; i++) {
    if (!NameChar(raw[i])) return Fail(f, DAM_BAD_SYMBOLIC_NAME);
    name.push_back(raw[i]);
  }
  if (name.empty()) return Fail(f, DAM_BAD_SYMBOLIC_NAME);
  return true;
}

bool RuntimeDir(bool create, std::string &dir, Failure &f) {
  dir = Env("DACOMM_RUNTIME_DIR");
  if (dir.empty()) {
    std::string xdg = Env("XDG_RUNTIME_DIR");
    if (!xdg.empty() && xdg[0] == '/')
      dir = xdg + "/dacomm";
    else
      dir = "/tmp/dacomm-" + std::to_string(getuid());
  }
  if (create && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0)
    return Fail(f, create ? DAM_SYSTEM_RESOURCE_ERROR : DAM_ERROR_STARTING_PARTNER, errno);
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
    return Fail(f, DAM_SYSTEM_RESOURCE_ERROR, EPERM);
  return true;
}

bool FindRoute(const std::string &name, Route &route, Failure &f) {
  route = Route();
  std::string path = Env("DACOMM_NAMES");
  bool explicitFile = !path.empty();
  if (!explicitFile) {
    std::string base = Env("XDG_CONFIG_HOME");
    if (base.empty() || base[0] != '/') {
      std::string home = Env("HOME");
      if (home.empty()) return true;
      base = home + "/.config";
    }
    path = base + "/dacomm/names";
  }
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (!explicitFile && errno == ENOENT) return true;
    return Fail(f, DAM_INVALID_FILE, errno);
  }
  // Checked and read through one descriptor, so the file checked is the file read.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Fail(f, DAM_INVALID_FILE, kNotRegular);
  }
  bool safe = OnlyOursToWrite(st) && st.st_size <= kMaxNamesFile;
  std::string text;
  char chunk[4096];
  for (ssize_t n; safe && (n = read(fd, chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      safe = false;
      break;
    }
    text.append(chunk, static_cast<size_t>(n));
    if (text.size() > kMaxNamesFile) safe = false;  // grew while we read it
  }
  close(fd);
  if (!safe) return Fail(f, DAM_INVALID_FILE, EPERM);

  return ParseNames(text, path, name, route, f);
}

bool ParseNames(const std::string &text, const std::string &path, const std::string &name,
                Route &route, Failure &f) {
  route = Route();
  // The whole file is parsed before the route is used: a malformed line anywhere fails every
  // lookup, not only the lookups of names below it.
  std::istringstream in(text);
  std::string line;
  uint32_t lineNo = 0;
  bool found = false;
  while (std::getline(in, line)) {
    lineNo++;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string entry, address, word;
    if (!(words >> entry)) continue;
    if (!(words >> address)) return FailLine(f, lineNo);
    Route r;
    r.tcp = true;
    if (!ParseAddress(address, r.host, r.port)) return FailLine(f, lineNo);
    while (words >> word) {
      if (word.rfind("key=", 0) == 0)
        r.keyPath = word.substr(4);
      else if (word.rfind("listen=", 0) == 0)
        r.listenAddr = word.substr(7);
      else
        return FailLine(f, lineNo);
    }
    if (r.keyPath.empty()) return FailLine(f, lineNo);
    if (r.keyPath[0] != '/') {
      size_t slash = path.rfind('/');
      r.keyPath =
          (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + r.keyPath;
    }
    if (r.listenAddr.empty()) r.listenAddr = "127.0.0.1";
    if (entry == name && !found) {
      route = r;
      found = true;
    }
  }
  return true;
}

bool LoadKey(const std::string &path, std::vector<unsigned char> &key, Failure &f) {
  key.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return Fail(f, DAM_FAIL_SECURITY, errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Fail(f, DAM_FAIL_SECURITY, kNotRegular);
  }
  if (st.st_uid != getuid() || (st.st_mode & 077) != 0 || st.st_size < 16 || st.st_size > 4096) {
    close(fd);
    return Fail(f, DAM_FAIL_SECURITY, EPERM);
  }
  key.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < key.size()) {
    ssize_t n = read(fd, key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got != key.size()) {
    WipeKey(key);
    return Fail(f, DAM_FAIL_SECURITY, EIO);
  }
  return true;
}

void WipeKey(std::vector<unsigned char> &key) {
  if (!key.empty()) OPENSSL_cleanse(key.data(), key.size());
  key.clear();
}

int HandshakeMillis() {
  std::string v = Env("DACOMM_HANDSHAKE_MS");
  if (v.empty()) return 5000;
  long ms = strtol(v.c_str(), nullptr, 10);
  return ms > 0 && ms <= 600000 ? static_cast<int>(ms) : 5000;
}

int ReplyTimeoutMillis() {
  std::string v = Env("DACOMM_REPLY_TIMEOUT_MS");
  char *end = nullptr;
  long ms = v.empty() ? 0 : strtol(v.c_str(), &end, 10);
  return !v.empty() && *end == '\0' && ms > 0 && ms <= 86400000 ? static_cast<int>(ms) : 0;
}

}  // namespace dacomm
