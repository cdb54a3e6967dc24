// srv.cpp: the probe's server set (probe srv, see probe.h), that the server's integration tests
// run to look at the desktop from outside the server: the pointer, the active window, the
// server's own window, the clock, and to post a message. One command per run (a row of
// kCommands); the answer goes to standard output; exit code 2 for an unknown command.
//
//   probe srv pointer             "X Y"
//   probe srv setpointer X Y
//   probe srv active              handle of the active window
//   probe srv kirvmain            "FRAME VISIBLE HASMENU CLIENT" of the KIRVMAIN window, or "0"
//   probe srv class HWND          class name of the window
//   probe srv post HWND MSG       posts MSG (decimal) with both parameters 0
//   probe srv send FRAME ID MSG MP1 MP2
//                                 sends MSG with the two parameters (decimal) to the control ID
//                                 of the frame's client; prints the result
//   probe srv quitqueue HWND      posts WM_QUIT to the queue of the thread that owns HWND, as the
//                                 system does when it shuts down
//   probe srv time                the desktop clock in ms
//   probe srv desktop             handle of the desktop window
//   probe srv isbelow A B         1 when the server's is-below test holds for A and B, else 0
//   probe srv toplevel            "HWND CLASS" of every child of the desktop, topmost first
//   probe srv switchlist          the frame handle of every window-list entry, one a line
//   probe srv holdclip MS         opens the clipboard, prints "held", keeps it open MS ms, closes it
//   probe srv rawclip             puts on the clipboard a CF_TEXT of one page of 'a' without a
//                                 zero, in front of a second page of 'b' that it holds, prints
//                                 "set", and keeps that page until it is ended
//   probe srv handleclip          puts on the clipboard a CF_TEXT that is a handle (CFI_HANDLE
//                                 0x1234), no memory at all
//   probe srv fillarena           takes every free page of the shared arena, prints "full", and
//                                 keeps them until it is ended
//   probe srv children HWND       texts of the children of the frame's client, one a line, in
//                                 the order in which the desktop enumerates them
//   probe srv control HWND ID     "X Y CX CY H" of the first window with that id below HWND
//                                 (depth first): its lower left corner in desktop coordinates,
//                                 its size and its handle
//   probe srv plainsysmenu HWND   the one item of the frame's system menu loses its pull-down
//                                 (MM_SETITEM without MIS_SUBMENU, the record in memory given to
//                                 the frame's program), as a program that made its own might
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "probe.h"
#include "search.h"

namespace {

HAB g_hab;

HWND ArgHandle(const char *s)
{
    return (HWND)strtoul(s, nullptr, 10);
}

int Pointer(char **)
{
    POINTL p = {0, 0};
    WinQueryPointerPos(HWND_DESKTOP, &p);
    printf("%d %d\n", (int)p.x, (int)p.y);
    return 0;
}

int SetPointer(char **a)
{
    return WinSetPointerPos(HWND_DESKTOP, atoi(a[0]), atoi(a[1])) ? 0 : 1;
}

int Active(char **)
{
    printf("%u\n", (unsigned)WinQueryActiveWindow(HWND_DESKTOP));
    return 0;
}

int KirvMain(char **)
{
    HWND found = 0, client = 0;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    for (HWND h; (h = WinGetNextWindow(e)) != 0;) {
        HWND c = WinWindowFromID(h, FID_CLIENT);
        if (probe::ClassOf(c) == "KIRVMAIN") {
            found = h;
            client = c;
        }
    }
    WinEndEnumWindows(e);
    if (found == 0)
        printf("0\n");
    else
        printf("%u %d %d %u\n", (unsigned)found,
               (WinQueryWindowULong(found, QWL_STYLE) & WS_VISIBLE) ? 1 : 0,
               WinWindowFromID(found, FID_MENU) != 0 ? 1 : 0, (unsigned)client);
    return 0;
}

int Class(char **a)
{
    printf("%s\n", probe::ClassOf(ArgHandle(a[0])).c_str());
    return 0;
}

int Post(char **a)
{
    return WinPostMsg(ArgHandle(a[0]), (ULONG)atoi(a[1]), 0, 0) ? 0 : 1;
}

int Send(char **a)
{
    HWND control = WinWindowFromID(WinWindowFromID(ArgHandle(a[0]), FID_CLIENT), (ULONG)atoi(a[1]));
    MRESULT r =
        WinSendMsg(control, (ULONG)atoi(a[2]), (MPARAM)(uintptr_t)strtoul(a[3], nullptr, 10),
                   (MPARAM)(uintptr_t)strtoul(a[4], nullptr, 10));
    printf("%lu\n", (unsigned long)(uintptr_t)r);
    return 0;
}

int HoldClip(char **a)
{
    if (!WinOpenClipbrd(g_hab))
        return 1;
    printf("held\n");
    fflush(stdout);
    DosSleep((ULONG)atoi(a[0]));
    WinCloseClipbrd(g_hab);
    return 0;
}

int RawClip(char **)
{
    // Two objects one after the other: the text, then the page a reader must not run into.
    PVOID text = nullptr, next = nullptr;
    for (int tries = 0;; tries++) {
        if (tries == 64 ||
            DosAllocSharedMem(&text, nullptr, 4096,
                              OBJ_GIVEABLE | PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR ||
            DosAllocSharedMem(&next, nullptr, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR)
            return 1;
        if ((char *)next == (char *)text + 4096)
            break;
    }
    memset(text, 'a', 4096);
    memset(next, 'b', 4095);
    ((char *)next)[4095] = 0;
    if (!WinOpenClipbrd(g_hab))
        return 1;
    WinEmptyClipbrd(g_hab);
    BOOL ok = WinSetClipbrdData(g_hab, (ULONG)(uintptr_t)text, CF_TEXT, CFI_POINTER);
    WinCloseClipbrd(g_hab);
    if (!ok)
        return 1;
    printf("set\n");
    fflush(stdout);
    for (;;)
        DosSleep(1000);
}

int HandleClip(char **)
{
    if (!WinOpenClipbrd(g_hab))
        return 1;
    WinEmptyClipbrd(g_hab);
    BOOL ok = WinSetClipbrdData(g_hab, 0x1234, CF_TEXT, CFI_HANDLE);
    WinCloseClipbrd(g_hab);
    return ok ? 0 : 1;
}

int FillArena(char **)
{
    for (ULONG size = 128u << 20; size >= 4096; size /= 2) {
        PVOID p = nullptr;
        while (DosAllocSharedMem(&p, nullptr, size, PAG_READ | PAG_WRITE) == NO_ERROR) {
        }
    }
    printf("full\n");
    fflush(stdout);
    for (;;)
        DosSleep(1000);
}

int Children(char **a)
{
    HENUM e = WinBeginEnumWindows(WinWindowFromID(ArgHandle(a[0]), FID_CLIENT));
    for (HWND h; (h = WinGetNextWindow(e)) != 0;) {
        char text[256] = "";
        WinQueryWindowText(h, sizeof text, text);
        printf("%s\n", text);
    }
    WinEndEnumWindows(e);
    return 0;
}

int TopLevel(char **)
{
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    for (HWND h; (h = WinGetNextWindow(e)) != 0;)
        printf("%u %s\n", (unsigned)h, probe::ClassOf(h).c_str());
    WinEndEnumWindows(e);
    return 0;
}

int SwitchList(char **)
{
    for (HWND h : probe::SwitchList(g_hab))
        printf("%u\n", (unsigned)h);
    return 0;
}

int QuitQueue(char **a)
{
    PID pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(ArgHandle(a[0]), &pid, &tid);
    HMQ q = WinQueueFromID(g_hab, pid, tid);
    return q != 0 && WinPostQueueMsg(q, WM_QUIT, 0, 0) ? 0 : 1;
}

int Time(char **)
{
    printf("%u\n", (unsigned)WinGetCurrentTime(g_hab));
    return 0;
}

int IsBelowCmd(char **a)
{
    printf("%d\n", IsBelow(ArgHandle(a[0]), ArgHandle(a[1])) ? 1 : 0);
    return 0;
}

HWND FindById(HWND parent, USHORT id)
{
    HWND found = 0;
    HENUM e = WinBeginEnumWindows(parent);
    for (HWND h; found == 0 && (h = WinGetNextWindow(e)) != 0;)
        found = WinQueryWindowUShort(h, QWS_ID) == id ? h : FindById(h, id);
    WinEndEnumWindows(e);
    return found;
}

int Control(char **a)
{
    HWND h = FindById(ArgHandle(a[0]), (USHORT)atoi(a[1]));
    SWP own = {};
    WinQueryWindowPos(h, &own);
    long x = 0, y = 0;
    for (HWND w = h; w != 0; w = WinQueryWindow(w, QW_PARENT)) {
        SWP swp = {};
        WinQueryWindowPos(w, &swp);
        x += swp.x;
        y += swp.y;
    }
    printf("%ld %ld %d %d %u\n", x, y, (int)own.cx, (int)own.cy, (unsigned)h);
    return h != 0 ? 0 : 1;
}

int Desktop(char **)
{
    printf("%lu\n", (unsigned long)WinQueryDesktopWindow(g_hab, NULLHANDLE));
    return 0;
}

int PlainSysMenu(char **a)
{
    HWND sys = WinWindowFromID(ArgHandle(a[0]), FID_SYSMENU);
    PID pid = 0;
    TID tid = 0;
    if (sys == 0 || !WinQueryWindowProcess(sys, &pid, &tid))
        return 1;
    PVOID p = nullptr;
    if (DosAllocSharedMem(&p, nullptr, 4096, PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE) != 0)
        return 1;
    int rc = 1;
    if (DosGiveSharedMem(p, pid, PAG_READ | PAG_WRITE) == 0) {
        MENUITEM *mi = (MENUITEM *)p;
        memset(mi, 0, sizeof *mi);
        USHORT id = SHORT1FROMMR(WinSendMsg(sys, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), 0));
        if (LONGFROMMR(WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(mi)))) {
            mi->afStyle &= (USHORT)~MIS_SUBMENU;
            mi->hwndSubMenu = 0;
            if (LONGFROMMR(WinSendMsg(sys, MM_SETITEM, MPFROM2SHORT(0, FALSE), MPFROMP(mi))))
                rc = 0;
        }
    }
    DosFreeMem(p);
    return rc;
}

// The commands: name, number of arguments, handler (its exit code is the probe's).
struct Command {
    const char *name;
    int args;
    int (*run)(char **args);
};

// clang-format off
const Command kCommands[] = {
    {"pointer", 0, Pointer},       {"setpointer", 2, SetPointer}, {"active", 0, Active},
    {"kirvmain", 0, KirvMain},     {"class", 1, Class},           {"post", 2, Post},
    {"children", 1, Children},     {"toplevel", 0, TopLevel},     {"switchlist", 0, SwitchList},
    {"quitqueue", 1, QuitQueue},   {"time", 0, Time},             {"isbelow", 2, IsBelowCmd},
    {"desktop", 0, Desktop},       {"control", 2, Control},       {"send", 5, Send},
    {"holdclip", 1, HoldClip},     {"fillarena", 0, FillArena},   {"plainsysmenu", 1, PlainSysMenu},
    {"rawclip", 0, RawClip},       {"handleclip", 0, HandleClip},
};
// clang-format on

} // namespace

int probe::SrvMain(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    HMQ hmq;
    if (!probe::JoinDesktop(g_hab, hmq))
        return 3;
    int rc = 2; // an unknown command, or the wrong number of arguments
    for (const Command &c : kCommands)
        if (strcmp(argv[1], c.name) == 0 && argc - 2 == c.args)
            rc = c.run(argv + 2);
    fflush(stdout);
    probe::LeaveDesktop(g_hab, hmq);
    return rc;
}
