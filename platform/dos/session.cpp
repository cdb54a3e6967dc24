/*
 * session.cpp: DosStartSession. The program runs in a session of its own, detached from the
 * caller: a short-lived intermediate process forks it and ends, so the program is nobody's child
 * here and survives the caller; it then calls setsid. The parameter string is split into
 * arguments as a C runtime splits a command line; no shell is involved. The program inherits the
 * caller's environment (plus STARTDATA's additions, plus PMTITLE with the title) and current
 * directory; standard input is /dev/null, standard output and error are the caller's, no other
 * descriptor is passed on.
 *
 * Failure to start is seen at once: the intermediate process and the program report through a
 * close-on-exec pipe, which the caller reads to its end; it ends without a report exactly when the
 * exec succeeded.
 */
#include "dosint.h"

#include "bsedos.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>

extern char **environ;

namespace dos {

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> args;
  size_t i = 0, n = text.size();
  for (;;) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
      size_t slashes = 0;
      while (i < n && text[i] == '\\') {
        ++slashes;
        ++i;
      }
      if (i < n && text[i] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2) {
          arg += '"';  // \" is a literal quote
          ++i;
        } else if (quoted && i + 1 < n && text[i + 1] == '"') {
          arg += '"';  // "" inside quotes is a literal quote
          i += 2;
        } else {
          quoted = !quoted;  // a quote that groups
          ++i;
        }
      } else {
        arg.append(slashes, '\\');  // backslashes not before a quote are literal
        if (i < n && (quoted || (text[i] != ' ' && text[i] != '\t'))) arg += text[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace dos

namespace {

// Where a STARTDATA field ends in the classic 32-bit layout, which Length counts in.
enum : USHORT {
  kEndTermQ = 24,
  kEndEnvironment = 28,
  kEndInheritOpt = 30,
  kEndSessionType = 32,
  kEndIconFile = 36,
  kEndPgmHandle = 40,
  kEndPgmControl = 42,
  kEndInitSize = 50,
  kEndObjectBuffLen = 60,
};

struct Report {
  int kind;  // kStarted: value is the program's pid; kFailed: value is an errno
  int value;
};
enum { kStarted = 1, kFailed = 2 };

APIRET ExecError(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOEXEC:
    case ELIBBAD: return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    case E2BIG: return ERROR_INVALID_PARAMETER;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    default: return ERROR_ACCESS_DENIED;
  }
}

bool EndsWithExe(const std::string &s) {
  return s.size() > 4 && strcasecmp(s.c_str() + s.size() - 4, ".exe") == 0;
}

// Finds the program: a name with a path goes through the drive map, a bare name is looked for on
// PATH. A name ending in ".EXE" that is not found is tried once more without it.
APIRET FindProgram(const std::string &name, std::string &path) {
  bool hasPath =
      name.find_first_of("/\\") != std::string::npos ||
      (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
  for (int pass = 0; pass < 2; ++pass) {
    std::string n = pass == 0 ? name : name.substr(0, name.size() - 4);
    if (hasPath) {
      APIRET rc = dos::ResolvePath(n, path);
      if (rc != NO_ERROR) return rc;
      struct stat st;
      if (stat(path.c_str(), &st) == 0) return NO_ERROR;
    } else {
      const char *p = getenv("PATH");
      if (dos::FindInDirs(dos::SplitPathList(p ? p : "/usr/local/bin:/usr/bin:/bin"), n, true,
                          path))
        return NO_ERROR;
    }
    if (!EndsWithExe(name)) break;
  }
  if (hasPath) return NO_ERROR;  // let the exec tell what is wrong with it
  return ERROR_FILE_NOT_FOUND;
}

void WriteReport(int fd, int kind, int value) {
  Report r{kind, value};
  ssize_t w = write(fd, &r, sizeof r);
  (void)w;
}

// In the program's process, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecProgram(int reportFd, const char *path, char *const argv[],
                              char *const envp[]) {
  if (setsid() < 0) {
    WriteReport(reportFd, kFailed, errno);
    _exit(127);
  }
  int nul = open("/dev/null", O_RDONLY);
  if (nul >= 0 && nul != 0) {
    dup2(nul, 0);
    close(nul);
  }
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Every descriptor from 3 up closes on exec, the report pipe among them.
  if (syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) != 0) {
    for (int fd = 3; fd < 65536; ++fd)
      if (fd != reportFd) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  execve(path, argv, envp);
  WriteReport(reportFd, kFailed, errno);
  _exit(127);
}

}  // namespace

APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
  if (!psd || psd->Length < kEndTermQ) return ERROR_INVALID_PARAMETER;
  auto has = [psd](USHORT end) { return psd->Length >= end; };
  if (psd->Related > SSF_RELATED_CHILD || psd->FgBg > SSF_FGBG_BACK ||
      psd->TraceOpt > SSF_TRACEOPT_TRACEALL)
    return ERROR_INVALID_PARAMETER;
  if (has(kEndInheritOpt) && psd->InheritOpt > SSF_INHERTOPT_PARENT) return ERROR_INVALID_PARAMETER;
  if (psd->TermQ && psd->TermQ[0]) return ERROR_NOT_SUPPORTED;
  if (!psd->PgmName || !psd->PgmName[0]) return ERROR_INVALID_PARAMETER;

  std::string name = psd->PgmName;
  auto fail = [&](APIRET rc) {
    if (has(kEndObjectBuffLen) && psd->ObjectBuffer && psd->ObjectBuffLen > 0) {
      size_t n = std::min<size_t>(name.size(), psd->ObjectBuffLen - 1);
      memcpy(psd->ObjectBuffer, name.data(), n);
      psd->ObjectBuffer[n] = 0;
    }
    return rc;
  };

  std::string path;
  APIRET rc = FindProgram(name, path);
  if (rc != NO_ERROR) return fail(rc);

  // Arguments and environment are built before the fork.
  std::vector<std::string> args;
  args.push_back(name);
  if (psd->PgmInputs)
    for (auto &a : dos::SplitCommandLine(reinterpret_cast<const char *>(psd->PgmInputs)))
      args.push_back(std::move(a));
  std::map<std::string, std::string> env;
  std::vector<std::string> envOrder;
  auto put = [&](std::string_view entry) {
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos || eq == 0) return;
    std::string key(entry.substr(0, eq));
    if (!env.count(key)) envOrder.push_back(key);
    env[key] = std::string(entry);
  };
  for (char **e = environ; e && *e; ++e) put(*e);
  if (has(kEndEnvironment) && psd->Environment) {
    const char *e = reinterpret_cast<const char *>(psd->Environment);
    while (*e) {
      put(e);
      e += strlen(e) + 1;
    }
  }
  env.erase("PMTITLE");
  if (psd->PgmTitle && psd->PgmTitle[0]) {
    if (std::find(envOrder.begin(), envOrder.end(), "PMTITLE") == envOrder.end())
      envOrder.push_back("PMTITLE");
    env["PMTITLE"] = std::string("PMTITLE=") + psd->PgmTitle;
  }
  std::vector<char *> argv, envp;
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto &k : envOrder) {
    auto it = env.find(k);
    if (it != env.end()) envp.push_back(it->second.data());
  }
  envp.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return fail(ERROR_TOO_MANY_OPEN_FILES);
  pid_t mid = fork();
  if (mid < 0) {
    close(fds[0]);
    close(fds[1]);
    return fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (mid == 0) {
    close(fds[0]);
    pid_t pgm = fork();
    if (pgm == 0) ExecProgram(fds[1], path.c_str(), argv.data(), envp.data());
    if (pgm < 0)
      WriteReport(fds[1], kFailed, errno);
    else
      WriteReport(fds[1], kStarted, pgm);
    _exit(0);
  }
  close(fds[1]);
  pid_t pgm = 0;
  int err = 0;
  Report r;
  for (;;) {
    ssize_t n = read(fds[0], &r, sizeof r);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof r)) break;
    if (r.kind == kStarted) pgm = r.value;
    if (r.kind == kFailed) err = r.value;
  }
  close(fds[0]);
  while (waitpid(mid, nullptr, 0) < 0 && errno == EINTR) {}
  if (err != 0 || pgm <= 0) return fail(err != 0 ? ExecError(err) : ERROR_NOT_ENOUGH_MEMORY);
  if (pidSession) *pidSession = static_cast<ULONG>(pgm);
  if (ppid) *ppid = static_cast<PID>(pgm);
  return NO_ERROR;
}
