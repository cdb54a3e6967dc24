/*
 * probe.cpp: the probe's entry (see probe.h): the table of command sets, and the pieces the sets
 * share.
 */
#include "probe.h"

#include <cstdio>
#include <cstring>

namespace probe {

namespace {

struct Set {
    const char *name;
    int (*main)(int argc, char **argv);
    const char *usage;
};

const Set kSets[] = {
    {"desk", DeskMain, "probe desk [--idle]"},
    {"ctl", CtlMain, "probe ctl LOGFILE frames|buttons|modal|leave-queue|leave-exit"},
    {"app", AppMain, "probe app"},
    {"srv", SrvMain, "probe srv COMMAND [ARGS...]"},
};

} // namespace

bool JoinDesktop(HAB &hab, HMQ &hmq)
{
    hab = WinInitialize(0);
    hmq = hab ? WinCreateMsgQueue(hab, 0) : NULLHANDLE;
    return hab && hmq;
}

void LeaveDesktop(HAB hab, HMQ hmq)
{
    if (hmq)
        WinDestroyMsgQueue(hmq);
    if (hab)
        WinTerminate(hab);
}

std::string TextOf(HWND hwnd)
{
    LONG n = WinQueryWindowTextLength(hwnd);
    std::string s(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
    LONG got = WinQueryWindowText(hwnd, static_cast<LONG>(s.size()), s.data());
    s.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return s;
}

std::string ClassOf(HWND hwnd)
{
    char cls[256] = "";
    WinQueryClassName(hwnd, sizeof cls, cls);
    return cls;
}

std::vector<HWND> SwitchList(HAB hab)
{
    ULONG n = WinQuerySwitchList(hab, nullptr, 0);
    std::vector<BYTE> block(sizeof(SWBLOCK) + n * sizeof(SWENTRY));
    PSWBLOCK list = reinterpret_cast<PSWBLOCK>(block.data());
    ULONG got = WinQuerySwitchList(hab, list, static_cast<ULONG>(block.size()));
    std::vector<HWND> out;
    for (ULONG i = 0; i < got && i < n + 1; ++i)
        out.push_back(list->aswentry[i].swctl.hwnd);
    return out;
}

} // namespace probe

int main(int argc, char **argv)
{
    for (const auto &s : probe::kSets)
        if (argc >= 2 && std::strcmp(argv[1], s.name) == 0)
            return s.main(argc - 1, argv + 1);
    for (const auto &s : probe::kSets)
        std::fprintf(stderr, "usage: %s\n", s.usage);
    return 2;
}
