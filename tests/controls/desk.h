/*
 * desk.h: what the controls' desktop tests share. A private desktop for the test process
 * (started once per process, joined with WinInitialize), probe programs started inside it in
 * their own process groups and ended by the test, and small readers of the window tree and of
 * the probe's log.
 */
#ifndef TESTS_CONTROLS_DESK_H
#define TESTS_CONTROLS_DESK_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "os2.h"
#include "pmtesting.h"

namespace desk {

// The desktop of this test process; started by the environment in desk.cpp.
const std::string &Name();
pid_t DaemonPid();
HAB Hab();

// A program inside the desktop, ended (its whole process group) when the object goes.
class Program {
  public:
    // A program of the build's bin directory (or a path), with its arguments.
    Program(const std::string &program, const std::vector<std::string> &args);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;
    pid_t Pid() const
    {
        return pid_;
    }
    // Waits for the program to end; its exit code, or -1 when it is still running after ms.
    int Wait(int ms);
    // Ends the program (its whole process group) now.
    void End();

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// The probe's controls set (probe ctl) with a fresh log file for one scenario; Ready() waits for its windows.
class Probe {
  public:
    explicit Probe(const std::string &scenario);
    bool Ready()
    {
        return WaitLog("READY");
    }
    // Waits until the log holds the line (whole line match).
    bool WaitLog(const std::string &line, int ms = 5000);
    std::vector<std::string> Lines() const;
    Program &Proc()
    {
        return prog_;
    }

  private:
    std::string log_;
    Program prog_;
};

// A block of the desktop's shared arena, given to a program as the server gives its shared text
// buffer: pointers into it mean the same bytes in that program. Freed when the object goes.
class SharedBlock {
  public:
    SharedBlock(size_t bytes, pid_t to);
    ~SharedBlock();
    SharedBlock(const SharedBlock &) = delete;
    SharedBlock &operator=(const SharedBlock &) = delete;
    char *data() const
    {
        return p_;
    }
    bool ok() const
    {
        return p_ != nullptr;
    }

  private:
    char *p_ = nullptr;
};

// Polls cond every 5 ms for at most ms (the shared harness's wait).
using pmtest::WaitUntil;

// The top-level window with that text, visible or not; NULLHANDLE when there is none.
HWND FindTop(const std::string &title);
// Waits for it.
HWND WaitTop(const std::string &title, int ms = 5000);

std::string ClassOf(HWND hwnd);
std::string TextOf(HWND hwnd);
SWP PosOf(HWND hwnd);

// The immediate children of a window in stacking order, as "class id text" each.
std::vector<std::string> Children(HWND hwnd);

} // namespace desk

#endif
