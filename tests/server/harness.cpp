// harness.cpp: private desktops and helper processes of the integration tests (see harness.h).
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

std::string BinDir()
{
    return KIRV_BIN_DIR;
}

static pid_t Spawn(const std::vector<std::string> &argv, const std::string &desktop,
                   const std::string &logFile, const std::string &cwd, int readyFd)
{
    pid_t p = fork();
    if (p != 0)
        return p;
    setpgid(0, 0);
    if (!desktop.empty())
        setenv("PMDESK", desktop.c_str(), 1);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0)
        _exit(126);
    if (!logFile.empty()) {
        int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
    }
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) {
        dup2(in, 0);
        close(in);
    }
    if (readyFd >= 0 && readyFd != 3) {
        dup2(readyFd, 3);
        close(readyFd);
    }
    std::vector<char *> av;
    for (const auto &a : argv)
        av.push_back(const_cast<char *>(a.c_str()));
    av.push_back(nullptr);
    execv(av[0], av.data());
    _exit(127);
}

pid_t SpawnProgram(const std::vector<std::string> &argv, const std::string &desktop,
                   const std::string &logFile, const std::string &cwd)
{
    pid_t p = Spawn(argv, desktop, logFile, cwd, -1);
    if (p > 0)
        setpgid(p, p);
    return p;
}

int WaitProgram(pid_t pid, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            if (WIFSIGNALED(status))
                return 128 + WTERMSIG(status);
            return -1;
        }
        if (r < 0)
            return -1;
        if (std::chrono::steady_clock::now() > end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void EndProgram(pid_t pid)
{
    if (pid <= 0)
        return;
    if (kill(-pid, SIGTERM) == 0) {
        for (int i = 0; i < 100 && kill(-pid, 0) == 0; i++) {
            waitpid(pid, nullptr, WNOHANG);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(-pid, SIGKILL);
    }
    waitpid(pid, nullptr, 0);
}

bool PrivateDesktop::Start(const std::string &name, const std::vector<std::string> &options)
{
    name_ = name;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::vector<std::string> argv = {BinDir() + "/pmdesk", "--name", name, "--ready-fd", "3"};
    argv.insert(argv.end(), options.begin(), options.end());
    pid_ = Spawn(argv, "", "", "", fds[1]);
    close(fds[1]);
    if (pid_ > 0)
        setpgid(pid_, pid_);
    struct pollfd pfd = {fds[0], POLLIN, 0};
    bool ready = poll(&pfd, 1, 10000) == 1;
    char c;
    if (ready)
        ready = read(fds[0], &c, 1) == 1;
    close(fds[0]);
    return ready && pid_ > 0;
}

void PrivateDesktop::Stop()
{
    EndProgram(pid_);
    pid_ = -1;
}

TempDir::TempDir()
{
    char tmpl[] = "/tmp/kirvtest.XXXXXX";
    char *p = mkdtemp(tmpl);
    path_ = p != nullptr ? p : "/tmp";
}

TempDir::~TempDir()
{
    if (path_ != "/tmp") {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return (bool)out;
}

int CountText(const std::string &file, const std::string &text)
{
    std::string all = ReadFile(file);
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        n++;
    return n;
}

bool WaitForText(const std::string &file, const std::string &text, int timeoutMs, int times)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (CountText(file, text) >= times)
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
