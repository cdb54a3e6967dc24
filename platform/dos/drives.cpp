/*
 * drives.cpp: drive letters. The desktop maps letters to Linux directories; this file parses the
 * map, translates drive-terms paths ("D:\WORK\A.TXT") to Linux paths, finds files whose names
 * differ only in case, and keeps the process's current drive and the current directory of each
 * other drive (DosSetDefaultDisk, DosQueryCurrentDisk, DosQueryCurrentDir, DosSetCurrentDir).
 *
 * The Linux current directory is the current directory of the current drive. The current drive
 * is the drive last made current if its root still holds the Linux current directory, else the
 * drive with the longest root that holds it, else none (0).
 */
#include "dosint.h"

#include "bsedos.h"
#include "plat.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace dos {
namespace {

std::mutex g_lock;      // guards the two below and the chdir calls
int g_chosenDrive = 0;  // drive last made current by DosSetDefaultDisk
// Current directories of the other drives; never destroyed, as exit routines may use paths.
std::array<std::string, 26> &g_driveDir = *new std::array<std::string, 26>;

std::string TrimSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool IsDriveSpec(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

bool Inside(std::string_view root, std::string_view dir) {
  if (root == "/") return !dir.empty() && dir[0] == '/';
  return dir.size() >= root.size() && dir.compare(0, root.size(), root) == 0 &&
         (dir.size() == root.size() || dir[root.size()] == '/');
}

// The part of `dir` below `root`, without leading '/' ("" at the root itself).
std::string Below(std::string_view root, std::string_view dir) {
  std::string_view rest = root == "/" ? dir.substr(1) : dir.substr(root.size());
  while (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
  return std::string(rest);
}

std::string Cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Splits on '\' and '/' and applies "." and ".." to `parts`; ".." at the top stays there.
void Walk(std::string_view text, std::vector<std::string> &parts) {
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view c = text.substr(i, j - i);
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!c.empty() && c != ".") {
      parts.emplace_back(c);
    }
    i = j + 1;
  }
}

std::string Join(const std::string &root, const std::vector<std::string> &parts) {
  std::string out = root;
  for (const auto &p : parts) {
    if (out.empty() || out.back() != '/') out += '/';
    out += p;
  }
  return out;
}

PathContext ProcessContext() {  // caller holds g_lock
  PathContext ctx;
  ctx.map = CurrentDriveMap();
  ctx.cwd = Cwd();
  ctx.curDrive = DriveOfDirectory(ctx.map, ctx.cwd, g_chosenDrive);
  ctx.driveDir = g_driveDir;
  return ctx;
}

APIRET FromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    default: return ERROR_PATH_NOT_FOUND;
  }
}

void CopyOut(const std::string &s, PBYTE buf, PULONG pcb, APIRET &rc) {
  ULONG need = static_cast<ULONG>(s.size() + 1);
  if (*pcb < need) {
    *pcb = need;
    rc = ERROR_BUFFER_OVERFLOW;
    return;
  }
  std::copy(s.begin(), s.end(), reinterpret_cast<char *>(buf));
  buf[s.size()] = 0;
  *pcb = need;
  rc = NO_ERROR;
}

}  // namespace

DriveMap ParseDriveMap(std::string_view text) {
  DriveMap m;
  bool any = false;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(';', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view e = text.substr(i, j - i);
    i = j + 1;
    while (!e.empty() && std::isspace(static_cast<unsigned char>(e.front()))) e.remove_prefix(1);
    if (e.size() < 3 || e[1] != '=' || !std::isalpha(static_cast<unsigned char>(e[0])) ||
        e[2] != '/')
      continue;
    int d = std::toupper(static_cast<unsigned char>(e[0])) - 'A';
    m.root[d] = TrimSlashes(std::string(e.substr(2)));
    any = true;
  }
  if (!any && text.find_first_not_of(" \t") == std::string_view::npos) m.root[2] = "/";
  return m;
}

DriveMap CurrentDriveMap() {
  std::string text = plat::DesktopSetting("drives");
  if (text.empty()) {
    const char *env = getenv("PMDRIVES");
    if (env) text = env;
  }
  DriveMap m = ParseDriveMap(text);
  for (auto &r : m.root) {
    if (r.empty()) continue;
    char real[PATH_MAX];
    if (realpath(r.c_str(), real)) r = real;
  }
  return m;
}

int DriveOfDirectory(const DriveMap &map, std::string_view cwd, int preferred) {
  if (map.Mapped(preferred) && Inside(map.Root(preferred), cwd)) return preferred;
  int best = 0;
  size_t bestLen = 0;
  for (int d = 1; d <= 26; ++d) {
    if (!map.Mapped(d) || !Inside(map.Root(d), cwd)) continue;
    if (best == 0 || map.Root(d).size() > bestLen) {
      best = d;
      bestLen = map.Root(d).size();
    }
  }
  return best;
}

APIRET TranslatePath(std::string_view path, const PathContext &ctx, std::string &out, int *drive) {
  if (drive) *drive = 0;
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  bool driveSpec = IsDriveSpec(path);
  if (!driveSpec && (path[0] == '/' || path.find('\\') == std::string_view::npos)) {
    out = std::string(path);  // an ordinary Linux path
    return NO_ERROR;
  }
  int d = ctx.curDrive;
  std::string_view rest = path;
  if (driveSpec) {
    d = std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1;
    if (!ctx.map.Mapped(d)) return ERROR_INVALID_DRIVE;
    rest = path.substr(2);
  } else if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    return ERROR_PATH_NOT_FOUND;  // network names are not supported
  }
  bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  if (d == 0) {
    // The current directory lies on no drive: a relative path with backslashes is taken
    // relative to it; a rooted one has no drive to be rooted in.
    if (rooted) return ERROR_PATH_NOT_FOUND;
    std::string s(rest);
    std::replace(s.begin(), s.end(), '\\', '/');
    out = s;
    return NO_ERROR;
  }
  const std::string &root = ctx.map.Root(d);
  std::vector<std::string> parts;
  if (!rooted) {
    if (d == ctx.curDrive && Inside(root, ctx.cwd))
      Walk(Below(root, ctx.cwd), parts);
    else
      Walk(ctx.driveDir[d - 1], parts);
  }
  Walk(rest, parts);
  out = Join(root, parts);
  if (drive) *drive = d;
  return NO_ERROR;
}

std::string MatchCase(const std::string &path, size_t from) {
  std::string out = path.substr(0, from);
  size_t i = from;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string comp = path.substr(i, j - i);
    std::string dir = out.empty() ? std::string(".") : out;
    std::string candidate = out + comp;
    struct stat st;
    if (!comp.empty() && comp != "." && comp != ".." && lstat(candidate.c_str(), &st) != 0) {
      std::string found;
      if (DIR *dp = opendir(dir.c_str())) {
        while (dirent *de = readdir(dp)) {
          if (strcasecmp(de->d_name, comp.c_str()) == 0 && (found.empty() || found > de->d_name))
            found = de->d_name;
        }
        closedir(dp);
      }
      if (found.empty()) return out + path.substr(i);  // the rest stays as written
      comp = found;
    }
    out += comp;
    if (j < path.size()) out += '/';
    i = j + 1;
  }
  return out;
}

APIRET ResolvePath(std::string_view path, std::string &out, int *drive) {
  int d = 0;
  std::string root;
  {
    std::lock_guard<std::mutex> g(g_lock);
    PathContext ctx = ProcessContext();
    APIRET rc = TranslatePath(path, ctx, out, &d);
    if (rc != NO_ERROR) return rc;
    if (d != 0) root = ctx.map.Root(d);
  }
  if (drive) *drive = d;
  struct stat st;
  if (lstat(out.c_str(), &st) == 0) return NO_ERROR;
  if (d == 0 && !out.empty() && out[0] == '/') return NO_ERROR;  // absolute Linux paths as given
  size_t from = 0;
  if (d != 0) from = root == "/" ? 1 : std::min(out.size(), root.size() + 1);
  out = MatchCase(out, from);
  return NO_ERROR;
}

}  // namespace dos

using namespace dos;

APIRET APIENTRY DosSetDefaultDisk(ULONG disknum) {
  std::lock_guard<std::mutex> g(g_lock);
  PathContext ctx = ProcessContext();
  int n = static_cast<int>(disknum);
  if (!ctx.map.Mapped(n)) return ERROR_INVALID_DRIVE;
  if (n == ctx.curDrive) {
    g_chosenDrive = n;
    return NO_ERROR;
  }
  if (ctx.curDrive != 0) g_driveDir[ctx.curDrive - 1] = Below(ctx.map.Root(ctx.curDrive), ctx.cwd);
  const std::string &root = ctx.map.Root(n);
  std::vector<std::string> parts;
  Walk(g_driveDir[n - 1], parts);
  if (chdir(Join(root, parts).c_str()) != 0) {
    if (chdir(root.c_str()) != 0) return FromErrno(errno);
    g_driveDir[n - 1].clear();
  }
  g_chosenDrive = n;
  return NO_ERROR;
}

APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
  if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> g(g_lock);
  PathContext ctx = ProcessContext();
  ULONG bits = 0;
  for (int d = 1; d <= 26; ++d)
    if (ctx.map.Mapped(d)) bits |= 1u << (d - 1);
  *pdisknum = static_cast<ULONG>(ctx.curDrive);
  *plogical = bits;
  return NO_ERROR;
}

APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
  if (!pBuf || !pcbBuf || disknum > 26)
    return disknum > 26 ? ERROR_INVALID_DRIVE : ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> g(g_lock);
  PathContext ctx = ProcessContext();
  int d = disknum == 0 ? ctx.curDrive : static_cast<int>(disknum);
  std::string dir;
  if (d == 0) {
    dir = ctx.cwd;  // the current directory lies on no drive: its Linux path
  } else {
    if (!ctx.map.Mapped(d)) return ERROR_INVALID_DRIVE;
    dir = d == ctx.curDrive ? Below(ctx.map.Root(d), ctx.cwd) : ctx.driveDir[d - 1];
    std::replace(dir.begin(), dir.end(), '/', '\\');
  }
  APIRET rc;
  CopyOut(dir, pBuf, pcbBuf, rc);
  return rc;
}

APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir) {
  if (!pszDir) return ERROR_INVALID_PARAMETER;
  std::string path;
  int d = 0;
  APIRET rc = ResolvePath(pszDir, path, &d);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return FromErrno(errno);
  if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  std::lock_guard<std::mutex> g(g_lock);
  PathContext ctx = ProcessContext();
  if (d != 0 && d != ctx.curDrive) {
    // Another drive's directory: remembered for when that drive is made current.
    char real[PATH_MAX];
    std::string r = realpath(path.c_str(), real) ? std::string(real) : path;
    const std::string &root = ctx.map.Root(d);
    if (!Inside(root, r)) return ERROR_PATH_NOT_FOUND;
    g_driveDir[d - 1] = Below(root, r);
    return NO_ERROR;
  }
  if (chdir(path.c_str()) != 0) return FromErrno(errno);
  return NO_ERROR;
}
