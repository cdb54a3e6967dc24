// harness.h: helper processes of the server's integration tests. A private desktop (the
// daemon under a name of its own), programs started inside it in their own process groups, and
// clean-up that ends every group the test started, also when the test fails.
#ifndef KIRV_HARNESS_H
#define KIRV_HARNESS_H

#include <sys/types.h>

#include <string>
#include <vector>

// Directory of the built programs (pmdesk, pmapp, kirv).
std::string BinDir();

// Starts argv[0] (a path) with argv in a new process group, with PMDESK=desktop when desktop is
// not empty, standard output and error to logFile when given. Returns the pid, -1 on failure.
pid_t SpawnProgram(const std::vector<std::string> &argv, const std::string &desktop,
                   const std::string &logFile = "", const std::string &cwd = "");

// Waits at most timeoutMs for pid to end; returns its exit code, 128+signal, or -1 on timeout.
int WaitProgram(pid_t pid, int timeoutMs);

// Ends the process group of pid (TERM, a short grace, KILL) and reaps pid.
void EndProgram(pid_t pid);

// A private desktop: started by Start, ended by Stop or the destructor.
class PrivateDesktop {
public:
    ~PrivateDesktop() { Stop(); }
    // Starts the daemon with the given extra options; waits until it is ready.
    bool Start(const std::string &name, const std::vector<std::string> &options = {});
    void Stop();
    const std::string &Name() const { return name_; }

private:
    std::string name_;
    pid_t pid_ = -1;
};

// A fresh temporary directory for one test; removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string &Path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Reads a whole file ("" when it cannot be read).
std::string ReadFile(const std::string &path);
// Writes a whole file.
bool WriteFile(const std::string &path, const std::string &text);
// Waits until file holds text (at least `times` times), for at most timeoutMs.
bool WaitForText(const std::string &file, const std::string &text, int timeoutMs, int times = 1);
// How often text occurs in file.
int CountText(const std::string &file, const std::string &text);

#endif
