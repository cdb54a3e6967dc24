/*
 * search.cpp: DosSearchPath. A directory list may be written the control program's way
 * ("C:\APPS;D:\TOOLS", ';' between entries) or the Linux way ("/usr/bin:/bin"), or mixed; each
 * entry goes through the drive map and the case-insensitive name match like any other path, and
 * the name looked for matches regardless of case in every directory.
 */
#include "dosint.h"

#include "bsedos.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace dos {

std::vector<std::string> SplitPathList(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find(';', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view e = text.substr(i, j - i);
    i = j + 1;
    if (e.size() >= 2 && e[1] == ':' && std::isalpha(static_cast<unsigned char>(e[0]))) {
      out.emplace_back(e);  // a drive entry keeps its colon
      continue;
    }
    size_t k = 0;
    while (k <= e.size()) {
      size_t c = e.find(':', k);
      if (c == std::string_view::npos) c = e.size();
      if (c > k) out.emplace_back(e.substr(k, c - k));  // empty entries are skipped
      k = c + 1;
    }
  }
  return out;
}

bool FindInDirs(const std::vector<std::string> &dirs, std::string_view name, bool executable,
                std::string &found) {
  for (const auto &dir : dirs) {
    bool driveTerms = dir.find_first_of("\\:") != std::string::npos;
    std::string candidate = dir;
    if (!candidate.empty() && candidate.back() != '/' && candidate.back() != '\\' &&
        candidate.back() != ':')
      candidate += driveTerms ? '\\' : '/';
    candidate += name;
    std::string path;
    if (ResolvePath(candidate, path) != NO_ERROR) continue;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      // The name looked for matches regardless of case, also in a Linux directory.
      size_t slash = path.rfind('/');
      path = MatchCase(path, slash == std::string::npos ? 0 : slash + 1);
      if (stat(path.c_str(), &st) != 0) continue;
    }
    if (S_ISDIR(st.st_mode)) continue;
    if (executable && access(path.c_str(), X_OK) != 0) continue;
    if (path[0] != '/') {
      char cwd[PATH_MAX];
      if (!getcwd(cwd, sizeof cwd)) continue;
      while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
      path = std::string(cwd) + (std::strcmp(cwd, "/") == 0 ? "" : "/") + path;
    }
    found = path;
    return true;
  }
  return false;
}

}  // namespace dos

APIRET APIENTRY DosSearchPath(ULONG flag, PCSZ pszPathOrName, PCSZ pszFilename, PBYTE pBuf,
                              ULONG cbBuf) {
  if (flag & ~0x7u) return ERROR_INVALID_PARAMETER;
  if (!pszFilename || !*pszFilename || !pBuf) return ERROR_INVALID_PARAMETER;
  std::string list;
  if (flag & SEARCH_ENVIRONMENT) {
    const char *v = pszPathOrName ? getenv(pszPathOrName) : nullptr;
    if (!v) return ERROR_ENVVAR_NOT_FOUND;
    list = v;
  } else if (pszPathOrName) {
    list = pszPathOrName;
  }
  std::vector<std::string> dirs;
  if (flag & SEARCH_CUR_DIRECTORY) dirs.emplace_back(".");
  for (auto &d : dos::SplitPathList(list)) dirs.push_back(std::move(d));
  // SEARCH_IGNORENETERRS has nothing to ignore: there are no network drives, and directories
  // that cannot be read are always passed over.
  std::string found;
  std::string_view name = pszFilename;
  bool hasPath =
      name[0] == '/' || name[0] == '\\' ||
      (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
  if (hasPath) {
    // A file name that carries its own path is looked for there only.
    dirs.clear();
    dirs.emplace_back("");
  }
  if (!dos::FindInDirs(dirs, pszFilename, false, found)) return ERROR_FILE_NOT_FOUND;
  if (found.size() + 1 > cbBuf) return ERROR_BUFFER_OVERFLOW;
  std::memcpy(pBuf, found.c_str(), found.size() + 1);
  return NO_ERROR;
}
