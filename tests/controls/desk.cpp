/*
 * desk.cpp: the private desktop, programs and window readers of the controls' desktop tests
 * (see desk.h), on the platform's test fixture. The desktop runs with its shell, as a desktop
 * normally does.
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "pmtesting.h"

namespace desk {
namespace {

pmtest::Desktop *g_desk = nullptr;
HAB g_hab = NULLHANDLE;
HMQ g_hmq = NULLHANDLE;

class DesktopEnv : public ::testing::Environment {
  public:
    void SetUp() override
    {
        pmtest::Desktop::Options opt;
        opt.shell = true;
        g_desk = new pmtest::Desktop(opt);
        ASSERT_TRUE(g_desk->ok()) << g_desk->error();
        setenv("PMDESK", g_desk->name().c_str(), 1);
        g_hab = WinInitialize(0);
        ASSERT_NE(g_hab, NULLHANDLE);
        g_hmq = WinCreateMsgQueue(g_hab, 0);
        ASSERT_NE(g_hmq, NULLHANDLE);
        // The desktop reports ready once its shell is set up: the folder is at the bottom with
        // the window list in it from the first look, so no test sees them appear.
        HWND bottom = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM);
        ASSERT_EQ(ClassOf(bottom), "wpFolder window");
        ASSERT_EQ(ClassOf(WinWindowFromID(bottom, ID_WINDOWLIST)), WC_WINDOWLIST);
    }
    void TearDown() override
    {
        if (g_hmq)
            WinDestroyMsgQueue(g_hmq);
        if (g_hab)
            WinTerminate(g_hab);
        delete g_desk; // ends every program it started, then the desktop
        g_desk = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment *const g_env =
    ::testing::AddGlobalTestEnvironment(new DesktopEnv);

int g_probes = 0;

} // namespace

const std::string &Name()
{
    return g_desk->name();
}
pid_t DaemonPid()
{
    return g_desk->daemonPid();
}
HAB Hab()
{
    return g_hab;
}

Program::Program(const std::string &program, const std::vector<std::string> &args)
    : pid_(g_desk->Spawn(program, args))
{
}

Program::~Program()
{
    End();
}

void Program::End()
{
    if (!reaped_ && pid_ > 0)
        g_desk->Kill(pid_);
    reaped_ = true;
}

int Program::Wait(int ms)
{
    int code = g_desk->Wait(pid_, ms);
    if (code >= 0)
        reaped_ = true;
    return code;
}

SharedBlock::SharedBlock(size_t bytes, pid_t to)
{
    PVOID p = nullptr;
    if (DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(bytes),
                          PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE))
        return;
    if (DosGiveSharedMem(p, static_cast<PID>(to), PAG_READ | PAG_WRITE)) {
        DosFreeMem(p);
        return;
    }
    p_ = static_cast<char *>(p);
}

SharedBlock::~SharedBlock()
{
    if (p_)
        DosFreeMem(p_);
}

Probe::Probe(const std::string &scenario)
    : log_(g_desk->tempDir() + "/probe" + std::to_string(++g_probes) + ".log"),
      prog_("probe", {"ctl", log_, scenario})
{
}

std::vector<std::string> Probe::Lines() const
{
    std::ifstream in(log_);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

bool Probe::WaitLog(const std::string &line, int ms)
{
    return WaitUntil(
        [&] {
            for (const auto &l : Lines())
                if (l == line)
                    return true;
            return false;
        },
        ms);
}

HWND FindTop(const std::string &title)
{
    HWND found = NULLHANDLE;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    for (HWND h; !found && (h = WinGetNextWindow(e));)
        if (TextOf(h) == title)
            found = h;
    WinEndEnumWindows(e);
    return found;
}

HWND WaitTop(const std::string &title, int ms)
{
    HWND h = NULLHANDLE;
    WaitUntil([&] { return (h = FindTop(title)) != NULLHANDLE; }, ms);
    return h;
}

std::string ClassOf(HWND hwnd)
{
    char buf[64] = "";
    WinQueryClassName(hwnd, sizeof buf, buf);
    return buf;
}

std::string TextOf(HWND hwnd)
{
    LONG n = WinQueryWindowTextLength(hwnd);
    std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    s.resize(static_cast<size_t>(
        std::max<LONG>(WinQueryWindowText(hwnd, static_cast<LONG>(s.size()), s.data()), 0)));
    return s;
}

SWP PosOf(HWND hwnd)
{
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

std::vector<std::string> Children(HWND hwnd)
{
    std::vector<std::string> out;
    char id[16];
    for (HWND h = WinQueryWindow(hwnd, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        std::snprintf(id, sizeof id, "%04X", WinQueryWindowUShort(h, QWS_ID));
        out.push_back(ClassOf(h) + " " + id + " " + TextOf(h));
    }
    return out;
}

} // namespace desk
