// srv.cpp: the probe's server set (probe srv, see probe.h), that the server's integration tests run
// to look at the desktop from outside the server: the pointer, the active window, the server's own window,
// the clock, and to post a message. One command per run; the answer goes to standard output.
//
//   probe srv pointer              "X Y"
//   probe srv setpointer X Y
//   probe srv active               handle of the active window
//   probe srv kirvmain             "FRAME VISIBLE HASMENU CLIENT" of the KIRVMAIN window, or "0"
//   probe srv class HWND           class name of the window
//   probe srv post HWND MSG        posts MSG (decimal) with both parameters 0
//   probe srv quitqueue HWND       posts WM_QUIT to the queue of the thread that owns HWND, as the
//                                 system does when it shuts down
//   probe srv time                 the desktop clock in ms
//   probe srv desktop              handle of the desktop window
//   probe srv isbelow A B          1 when the server's is-below test holds for A and B, else 0
//   probe srv toplevel             "HWND CLASS" of every child of the desktop, topmost first
//   probe srv switchlist           the frame handle of every window-list entry, one a line
//   probe srv children HWND        texts of the children of the frame's client, one a line, in
//                                 the order in which the desktop enumerates them
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "probe.h"
#include "search.h"

static HWND ArgHandle(const char *s)
{
    return (HWND)strtoul(s, nullptr, 10);
}

int probe::SrvMain(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    HAB hab;
    HMQ hmq;
    if (!probe::JoinDesktop(hab, hmq))
        return 3;
    std::string cmd = argv[1];
    int rc = 0;
    if (cmd == "pointer") {
        POINTL p = {0, 0};
        WinQueryPointerPos(HWND_DESKTOP, &p);
        printf("%d %d\n", (int)p.x, (int)p.y);
    } else if (cmd == "setpointer" && argc == 4) {
        rc = WinSetPointerPos(HWND_DESKTOP, atoi(argv[2]), atoi(argv[3])) ? 0 : 1;
    } else if (cmd == "active") {
        printf("%u\n", (unsigned)WinQueryActiveWindow(HWND_DESKTOP));
    } else if (cmd == "kirvmain") {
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
    } else if (cmd == "class" && argc == 3) {
        printf("%s\n", probe::ClassOf(ArgHandle(argv[2])).c_str());
    } else if (cmd == "post" && argc == 4) {
        rc = WinPostMsg(ArgHandle(argv[2]), (ULONG)atoi(argv[3]), 0, 0) ? 0 : 1;
    } else if (cmd == "children" && argc == 3) {
        HENUM e = WinBeginEnumWindows(WinWindowFromID(ArgHandle(argv[2]), FID_CLIENT));
        for (HWND h; (h = WinGetNextWindow(e)) != 0;) {
            char text[256] = "";
            WinQueryWindowText(h, sizeof text, text);
            printf("%s\n", text);
        }
        WinEndEnumWindows(e);
    } else if (cmd == "toplevel") {
        HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
        for (HWND h; (h = WinGetNextWindow(e)) != 0;) {
            printf("%u %s\n", (unsigned)h, probe::ClassOf(h).c_str());
        }
        WinEndEnumWindows(e);
    } else if (cmd == "switchlist") {
        for (HWND h : probe::SwitchList(hab))
            printf("%u\n", (unsigned)h);
    } else if (cmd == "quitqueue" && argc == 3) {
        PID pid = 0;
        TID tid = 0;
        WinQueryWindowProcess(ArgHandle(argv[2]), &pid, &tid);
        HMQ q = WinQueueFromID(hab, pid, tid);
        rc = q != 0 && WinPostQueueMsg(q, WM_QUIT, 0, 0) ? 0 : 1;
    } else if (cmd == "time") {
        printf("%u\n", (unsigned)WinGetCurrentTime(hab));
    } else if (cmd == "isbelow" && argc == 4) {
        printf("%d\n", IsBelow(ArgHandle(argv[2]), ArgHandle(argv[3])) ? 1 : 0);
    } else if (cmd == "desktop") {
        printf("%lu\n", (unsigned long)WinQueryDesktopWindow(hab, NULLHANDLE));
    } else {
        rc = 2;
    }
    fflush(stdout);
    probe::LeaveDesktop(hab, hmq);
    return rc;
}
