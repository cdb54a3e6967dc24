/*
 * testutil.h: what the control-program tests share: a private temporary directory, file helpers,
 * the path of the helper program, and waiting for a file or a child process with a time limit.
 */
#ifndef DOS_TESTUTIL_H
#define DOS_TESTUTIL_H

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace dostest {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with everything in it.
struct TempDir {
    std::string path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "dostest.XXXXXX").string();
        char *p = mkdtemp(tmpl.data());
        path = p ? fs::canonical(p).string() : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

// Keeps the current directory and the named environment variables as they were.
struct SavedState {
    std::string cwd = fs::current_path().string();
    std::map<std::string, std::pair<bool, std::string>> env;
    explicit SavedState(std::vector<std::string> names) {
        for (auto &n : names) {
            const char *v = getenv(n.c_str());
            env[n] = {v != nullptr, v ? v : ""};
        }
    }
    ~SavedState() {
        if (chdir(cwd.c_str()) != 0) {
        }
        for (auto &[n, v] : env) {
            if (v.first)
                setenv(n.c_str(), v.second.c_str(), 1);
            else
                unsetenv(n.c_str());
        }
    }
};

inline void WriteFile(const std::string &path, const std::string &data, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << data;
    chmod(path.c_str(), mode);
}

inline std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Waits up to `ms` for a file to exist.
inline bool WaitForFile(const std::string &path, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (access(path.c_str(), F_OK) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return access(path.c_str(), F_OK) == 0;
}

// The lines "key=value" of a helper's record, in order; repeated keys keep every value.
inline std::vector<std::pair<std::string, std::string>> ReadRecord(const std::string &path) {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return out;
}

inline std::string Get(const std::vector<std::pair<std::string, std::string>> &rec,
                       const std::string &key) {
    for (auto &[k, v] : rec)
        if (k == key) return v;
    return "<missing>";
}

inline std::vector<std::string> Args(const std::vector<std::pair<std::string, std::string>> &rec) {
    std::vector<std::string> out;
    for (auto &[k, v] : rec)
        if (k == "arg") out.push_back(v);
    return out;
}

// Runs the helper with arguments and waits for it (killed after `ms`). Returns its exit code,
// or -1 if it was killed or did not end normally.
inline int RunHelper(const std::vector<std::string> &args, int ms = 10000) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        static std::string helper = DOS_HELPER_PATH;
        argv.push_back(helper.data());
        for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(helper.c_str(), argv.data());
        _exit(126);
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace dostest

#endif
