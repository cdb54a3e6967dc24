// settings.cpp: the desktop's settings as text: one KEY=VALUE setting (from an option or a
// line), the settings file read with its limits, and the lines of a settings file applied in
// order.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "desktop.h"

namespace pmdesk {

namespace {

// The settings file is small: it is refused when it is larger than this, and when it is not a
// regular file (a FIFO would block the open, a device could be read without end).
constexpr off_t kMaxSettingsFile = 1024 * 1024;

}  // namespace

std::string ReadSettingsFile(const std::string &path, std::string &text) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "cannot read " + path + ": " + strerror(errno);
  struct stat st;
  std::string err;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    err = path + " is not a regular file";
  else if (st.st_size > kMaxSettingsFile)
    err = path + " is larger than 1 MiB";
  char chunk[4096];
  while (err.empty()) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = "cannot read " + path + ": " + strerror(errno);
    if (n <= 0) break;
    text.append(chunk, (size_t)n);
    if ((off_t)text.size() > kMaxSettingsFile) err = path + " is larger than 1 MiB";
  }
  close(fd);
  return err;
}

std::string ApplySetting(Settings &s, const std::string &key, const std::string &v) {
  auto num = [&](int &out, int lo, int hi) -> std::string {
    char *end = nullptr;
    long x = strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || x < lo || x > hi) return "bad value for " + key + ": " + v;
    out = (int)x;
    return "";
  };
  if (key == "screen") {
    int w = 0, h = 0;
    char tail;
    if (sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 16384 ||
        h > 16384)
      return "bad screen size: " + v;
    s.screenX = w;
    s.screenY = h;
    return "";
  }
  if (key == "depth") {
    if (v != "8" && v != "16" && v != "24") return "bad depth (8, 16 or 24): " + v;
    s.depth = atoi(v.c_str());
    return "";
  }
  if (key == "dblclk") return num(s.dblclk, 1, 60000);
  if (key == "codepage") return num(s.codepage, 1, 65535);
  if (key == "keyboard") {
    s.keyboard = v;
    return "";
  }
  if (key == "drives") {
    s.drives = v;
    return "";
  }
  if (key == "lockfile") {
    s.lockFile = v;
    return "";
  }
  if (key == "eventlog") {
    s.eventLog = v;
    return "";
  }
  if (key == "name") return "the name is given with --name";
  if (key.empty() || key.find_first_of("=\n") != std::string::npos ||
      v.find('\n') != std::string::npos)
    return "bad setting " + key;
  s.extra.emplace_back(key, v);
  return "";
}

std::string ApplySettingsText(Settings &s, const std::string &text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos || line[b] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return "bad line: " + line;
    std::string err = ApplySetting(s, line.substr(b, eq - b), line.substr(eq + 1));
    if (!err.empty()) return err;
  }
  return "";
}

}  // namespace pmdesk
