// srvprobe.cpp: a small desktop program that the server's integration tests run to look at the
// desktop from outside the server: the pointer, the active window, the server's own window,
// the clock, and to post a message. One command per run; the answer goes to standard output.
//
//   srvprobe pointer              "X Y"
//   srvprobe setpointer X Y
//   srvprobe active               handle of the active window
//   srvprobe kirvmain             "FRAME VISIBLE HASMENU CLIENT" of the KIRVMAIN window, or "0"
//   srvprobe class HWND           class name of the window
//   srvprobe post HWND MSG        posts MSG (decimal) with both parameters 0
//   srvprobe quitqueue HWND       posts WM_QUIT to the queue of the thread that owns HWND, as the
//                                 system does when it shuts down
//   srvprobe time                 the desktop clock in ms
//   srvprobe desktop              handle of the desktop window
//   srvprobe isbelow A B          1 when the server's is-below test holds for A and B, else 0
//   srvprobe toplevel             "HWND CLASS" of every child of the desktop, topmost first
//   srvprobe switchlist           the frame handle of every window-list entry, one a line
//   srvprobe children HWND        texts of the children of the frame's client, one a line, in
//                                 the order in which the desktop enumerates them
//   srvprobe control HWND ID      "X Y CX CY H" of the first window with that id below HWND
//                                 (depth first): its lower left corner in desktop coordinates,
//                                 its size and its handle
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "search.h"

static HWND ArgHandle(const char *s)
{
    return (HWND)strtoul(s, nullptr, 10);
}

static HWND FindById(HWND parent, USHORT id)
{
    HWND found = 0;
    HENUM e = WinBeginEnumWindows(parent);
    for (HWND h; found == 0 && (h = WinGetNextWindow(e)) != 0;)
        found = WinQueryWindowUShort(h, QWS_ID) == id ? h : FindById(h, id);
    WinEndEnumWindows(e);
    return found;
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    HAB hab = WinInitialize(0);
    if (hab == 0)
        return 3;
    HMQ hmq = WinCreateMsgQueue(hab, 0);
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
            char cls[64] = "";
            WinQueryClassName(c, sizeof cls, cls);
            if (strcmp(cls, "KIRVMAIN") == 0) {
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
        char cls[256] = "";
        WinQueryClassName(ArgHandle(argv[2]), sizeof cls, cls);
        printf("%s\n", cls);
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
    } else if (cmd == "control" && argc == 4) {
        HWND h = FindById(ArgHandle(argv[2]), (USHORT)atoi(argv[3]));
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
        rc = h != 0 ? 0 : 1;
    } else if (cmd == "toplevel") {
        HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
        for (HWND h; (h = WinGetNextWindow(e)) != 0;) {
            char cls[256] = "";
            WinQueryClassName(h, sizeof cls, cls);
            printf("%u %s\n", (unsigned)h, cls);
        }
        WinEndEnumWindows(e);
    } else if (cmd == "switchlist") {
        ULONG n = WinQuerySwitchList(hab, nullptr, 0);
        ULONG size = sizeof(SWBLOCK) + n * sizeof(SWENTRY);
        PSWBLOCK block = (PSWBLOCK)calloc(1, size);
        ULONG got = WinQuerySwitchList(hab, block, size);
        for (ULONG i = 0; i < got && i < n + 1; i++)
            printf("%u\n", (unsigned)block->aswentry[i].swctl.hwnd);
        free(block);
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
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return rc;
}
