// procstat.cpp: /proc readers of the soak and load benchmarks (procstat.h).
#include "procstat.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<pid_t> AllPids()
{
    std::vector<pid_t> out;
    DIR *d = opendir("/proc");
    if (d == nullptr)
        return out;
    while (dirent *e = readdir(d)) {
        char *end;
        long v = strtol(e->d_name, &end, 10);
        if (*end == 0 && v > 0)
            out.push_back(static_cast<pid_t>(v));
    }
    closedir(d);
    return out;
}

} // namespace

long RssKiB(pid_t pid)
{
    std::istringstream in(Slurp("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int FdCount(pid_t pid)
{
    DIR *d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (d == nullptr)
        return -1;
    int n = 0;
    while (dirent *e = readdir(d))
        n += e->d_name[0] != '.';
    closedir(d);
    return n;
}

pid_t DaemonOf(const std::string &desktop)
{
    std::string want = std::string("--name") + '\0' + desktop + '\0';
    for (pid_t p : AllPids()) {
        std::string cmd = Slurp("/proc/" + std::to_string(p) + "/cmdline");
        if (cmd.find("pmdesk") != std::string::npos && cmd.find(want) != std::string::npos)
            return p;
    }
    return -1;
}

std::vector<pid_t> ProcessesOf(const std::string &desktop)
{
    std::vector<pid_t> out;
    std::string want = "PMDESK=" + desktop + '\0';
    pid_t daemon = DaemonOf(desktop);
    for (pid_t p : AllPids()) {
        if (p == getpid())
            continue;
        std::string env = Slurp("/proc/" + std::to_string(p) + "/environ");
        bool named = env.rfind(want, 0) == 0 || env.find('\0' + want) != std::string::npos;
        if (named || p == daemon)
            out.push_back(p);
    }
    return out;
}
