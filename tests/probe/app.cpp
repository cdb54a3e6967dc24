/*
 * app.cpp: the probe's pmapp set (probe app, see probe.h), the other process of the pmapp
 * tests. It joins the desktop named by the environment and answers one command per line on
 * standard input (a row of kCommands), so that a test sees pmapp's windows the way the server
 * will: through the window table and cross-process messages.
 *
 *   top                      every top-level window: "W hwnd pid class id style x y cx cy text"
 *   tree HWND                the window and all below it, one "W ..." line each, with "depth=N"
 *   post HWND MSG MP1 MP2    WinPostMsg            -> "OK" or "FAIL"
 *   send HWND MSG MP1 MP2    WinSendMsg            -> the result as a number
 *   settext HWND TEXT        WinSetWindowText (TEXT is the rest of the line) -> "OK" or "FAIL"
 *   focus HWND               WinSetFocus           -> "OK" or "FAIL"
 *   state HWND               "enabled=E visible=V fl=FL owner=OWNER"
 *   pointer                  "WAIT", "ARROW" or the pointer handle
 *   switchlist               the frames of the shell's window list, one "S hwnd" line each
 * Lists end with a line "END". Texts are quoted as in pmapp's log.
 */
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "eventlog.h"
#include "os2.h"
#include "probe.h"

namespace {

HAB g_hab;

void Describe(HWND hwnd, int depth)
{
    std::string cls = probe::ClassOf(hwnd);
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    PID pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(hwnd, &pid, &tid);
    std::printf("W hwnd=%u pid=%u class=%s id=%u style=%u x=%d y=%d cx=%d cy=%d depth=%d text=%s\n",
                hwnd, pid, pmapp::Quote(cls).c_str(), WinQueryWindowUShort(hwnd, QWS_ID),
                WinQueryWindowULong(hwnd, QWL_STYLE), swp.x, swp.y, swp.cx, swp.cy, depth,
                pmapp::Quote(probe::TextOf(hwnd)).c_str());
}

void Tree(HWND hwnd, int depth)
{
    Describe(hwnd, depth);
    for (HWND c = WinQueryWindow(hwnd, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT))
        Tree(c, depth + 1);
}

MPARAM Param(const std::string &s)
{
    return MPFROMLONG(std::strtoul(s.c_str(), nullptr, 0));
}
HWND Handle(std::istringstream &in)
{
    std::string a;
    in >> a;
    return static_cast<HWND>(std::strtoul(a.c_str(), nullptr, 0));
}
const char *Ok(BOOL ok)
{
    return ok ? "OK" : "FAIL";
}

void Top(std::istringstream &)
{
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    while (HWND h = WinGetNextWindow(e))
        Describe(h, 0);
    WinEndEnumWindows(e);
    std::printf("END\n");
}

void TreeCmd(std::istringstream &in)
{
    Tree(Handle(in), 0);
    std::printf("END\n");
}

void Post(std::istringstream &in)
{
    std::string b, c, d;
    HWND h = Handle(in);
    in >> b >> c >> d;
    std::printf("%s\n", Ok(WinPostMsg(h, std::strtoul(b.c_str(), nullptr, 0), Param(c), Param(d))));
}

void Send(std::istringstream &in)
{
    std::string b, c, d;
    HWND h = Handle(in);
    in >> b >> c >> d;
    MRESULT r = WinSendMsg(h, std::strtoul(b.c_str(), nullptr, 0), Param(c), Param(d));
    std::printf("%lu\n", static_cast<unsigned long>(LONGFROMMR(r)));
}

void SetText(std::istringstream &in)
{
    HWND h = Handle(in);
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ')
        rest.erase(0, 1);
    std::printf("%s\n", Ok(WinSetWindowText(h, rest.c_str())));
}

void Focus(std::istringstream &in)
{
    std::printf("%s\n", Ok(WinSetFocus(HWND_DESKTOP, Handle(in))));
}

void State(std::istringstream &in)
{
    HWND h = Handle(in);
    SWP swp{};
    WinQueryWindowPos(h, &swp);
    std::printf("enabled=%d visible=%d fl=%u owner=%u\n", WinIsWindowEnabled(h) ? 1 : 0,
                WinIsWindowVisible(h) ? 1 : 0, swp.fl, WinQueryWindow(h, QW_OWNER));
}

void Pointer(std::istringstream &)
{
    HPOINTER p = WinQueryPointer(HWND_DESKTOP);
    if (p == WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE))
        std::printf("WAIT\n");
    else if (p == WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE))
        std::printf("ARROW\n");
    else
        std::printf("%u\n", p);
}

void SwitchList(std::istringstream &)
{
    for (HWND h : probe::SwitchList(g_hab))
        std::printf("S %u\n", h);
    std::printf("END\n");
}

struct Command {
    const char *name;
    void (*run)(std::istringstream &args);
};

// clang-format off
const Command kCommands[] = {
    {"top", Top},         {"tree", TreeCmd},   {"post", Post},       {"send", Send},
    {"settext", SetText}, {"focus", Focus},    {"state", State},     {"pointer", Pointer},
    {"switchlist", SwitchList},
};
// clang-format on

} // namespace

int probe::AppMain(int, char **)
{
    HMQ hmq;
    if (!probe::JoinDesktop(g_hab, hmq)) {
        std::printf("NODESKTOP\n");
        return 3;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "quit")
            break;
        const Command *found = nullptr;
        for (const Command &c : kCommands)
            if (cmd == c.name)
                found = &c;
        if (found)
            found->run(in);
        else
            std::printf("UNKNOWN %s\n", cmd.c_str());
        std::fflush(stdout);
    }
    probe::LeaveDesktop(g_hab, hmq);
    return 0;
}
