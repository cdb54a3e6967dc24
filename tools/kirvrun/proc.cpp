// proc.cpp: starting and ending the processes of a run: a program in a process group of its
// own, waiting with a limit, a program run to its end with a limit, and the processes found by
// an entry of their environment (how the programs a script started on its desktop are found
// again, wherever in the process tree they ended up).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "kirvrun.h"

namespace kirvrun {

double Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

Spawned Spawn(const std::vector<std::string> &argv, int outFd, const std::vector<std::string> &env,
              bool parentDeath)
{
    Spawned r;
    int report[2]; // the child writes errno here when exec fails
    if (pipe2(report, O_CLOEXEC) != 0) {
        r.error = strerror(errno);
        return r;
    }
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        r.error = strerror(errno);
        close(report[0]);
        close(report[1]);
        return r;
    }
    if (pid == 0) {
        setpgid(0, 0);
        if (parentDeath) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
        }
        signal(SIGPIPE, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(outFd >= 0 ? outFd : null, 1);
        dup2(outFd >= 0 ? outFd : null, 2);
        for (const std::string &e : env)
            putenv(const_cast<char *>(e.c_str()));
        execv(args[0], args.data());
        int e = errno;
        (void)!write(report[1], &e, sizeof e);
        _exit(127);
    }
    setpgid(pid, pid); // also here, so that the group exists before anyone signals it
    close(report[1]);
    int e = 0;
    if (read(report[0], &e, sizeof e) == sizeof e) {
        r.error = argv[0] + ": " + strerror(e);
        int st;
        waitpid(pid, &st, 0);
    } else {
        r.pid = pid;
    }
    close(report[0]);
    return r;
}

bool WaitFor(int pid, int ms, int &status)
{
    double until = Now() + ms / 1000.0;
    for (;;) {
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid || (w < 0 && errno == ECHILD))
            return w == pid;
        if (ms >= 0 && Now() >= until)
            return false;
        usleep(10000);
    }
}

int RunTo(const std::vector<std::string> &argv, const std::string &outFile, int ms)
{
    int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Spawned p = Spawn(argv, fd, {}, true);
    if (fd >= 0)
        close(fd);
    if (p.pid < 0)
        return -1;
    int st = 0;
    if (!WaitFor(p.pid, ms, st)) {
        kill(-p.pid, SIGKILL);
        WaitFor(p.pid, -1, st);
    }
    return st;
}

int SignalMarked(const std::string &entry, int sig)
{
    int count = 0;
    DIR *d = opendir("/proc");
    if (!d)
        return 0;
    uid_t me = getuid();
    pid_t self = getpid();
    while (dirent *e = readdir(d)) {
        char *end;
        long pid = strtol(e->d_name, &end, 10);
        if (*end != 0 || pid <= 0 || pid == self)
            continue;
        std::string dir = std::string("/proc/") + e->d_name;
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || st.st_uid != me)
            continue;
        std::ifstream in(dir + "/environ", std::ios::binary);
        std::string env((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = 0;
        while (at < env.size()) {
            size_t z = env.find('\0', at);
            if (z == std::string::npos)
                z = env.size();
            if (env.compare(at, z - at, entry) == 0) {
                if (kill(pid, sig) == 0)
                    count++;
                break;
            }
            at = z + 1;
        }
    }
    closedir(d);
    return count;
}

std::string FindProgram(const std::string &name, const std::string &dir)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : "";
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
        return dir + "/" + name;
    const char *path = getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= p.size()) {
        size_t c = p.find(':', at);
        if (c == std::string::npos)
            c = p.size();
        std::string d = p.substr(at, c - at);
        if (!d.empty() && access((d + "/" + name).c_str(), X_OK) == 0)
            return d + "/" + name;
        at = c + 1;
    }
    return "";
}

std::string Describe(int status)
{
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by " + SignalName(WTERMSIG(status));
    return "status " + std::to_string(status);
}

} // namespace kirvrun
