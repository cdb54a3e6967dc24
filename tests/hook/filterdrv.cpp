// filterdrv.cpp: installs the hook library's message filter procedure (ordinal 3) as the
// HK_MSGFILTER hook of its own queue, as a program that wants to hear of typed keys would, and
// calls it through WinCallMsgFilter with a mouse move and two WM_CHAR messages. With "sem" it
// first creates the shared event semaphore "\SEM32\KIRV.SEM" the hook posts. It also reads the
// shared area through ordinal 2 before and after. Writes one line to OUTFILE:
//   "area=OK|BAD unopened=U move=R char=R char2=R ms=N posts=P unopenedAfter=U"
//   filterdrv OUTFILE [sem]      exit 0, or 1 when the module or an export cannot be had
#define INCL_WIN
#define INCL_DOS
#include "os2.h"

#include <cstdio>
#include <cstring>

#include "playarea.h"

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    if (!hmq)
        return 1;
    HEV hev = 0;
    if (argc > 2 && strcmp(argv[2], "sem") == 0 &&
        DosCreateEventSem(PLAY_SEM_NAME, &hev, 0, FALSE) != NO_ERROR)
        return 1;
    HMODULE hmod = 0;
    char fail[64];
    if (DosLoadModule(fail, sizeof fail, "KIRVDLL", &hmod) != NO_ERROR)
        return 1;
    PFN item = nullptr, filter = nullptr;
    if (DosQueryProcAddr(hmod, 2, nullptr, &item) != NO_ERROR ||
        DosQueryProcAddr(hmod, 3, nullptr, &filter) != NO_ERROR)
        return 1;
    const PlaybackArea *pa = reinterpret_cast<const PlaybackArea *>(item);
    bool areaOk = pa->rmtqmsg == (uint32_t)(uintptr_t)pa->msgs && pa->restartPending == 1 &&
                  strcmp(pa->moduleName, "KIRVDLL") == 0 &&
                  strcmp(pa->semName, "\\SEM32\\KIRV.SEM") == 0 && pa->playing == 0;
    unsigned unopened = pa->semUnopened;
    if (!WinSetHook(hab, HMQ_CURRENT, HK_MSGFILTER, filter, hmod))
        return 1;
    QMSG q;
    memset(&q, 0, sizeof q);
    q.msg = WM_MOUSEMOVE;
    BOOL move = WinCallMsgFilter(hab, &q, MSGF_DIALOGBOX);
    q.msg = WM_CHAR;
    ULONG t0 = WinGetCurrentTime(hab);
    BOOL ch = WinCallMsgFilter(hab, &q, MSGF_DIALOGBOX);
    ULONG ms = WinGetCurrentTime(hab) - t0;
    BOOL ch2 = WinCallMsgFilter(hab, &q, MSGF_DIALOGBOX);
    ULONG posts = 0;
    if (hev)
        DosQueryEventSem(hev, &posts);
    WinReleaseHook(hab, HMQ_CURRENT, HK_MSGFILTER, filter, hmod);
    FILE *f = fopen(argv[1], "w");
    if (!f)
        return 1;
    fprintf(f, "area=%s unopened=%u move=%d char=%d char2=%d ms=%lu posts=%lu unopenedAfter=%u\n",
            areaOk ? "OK" : "BAD", unopened, (int)move, (int)ch, (int)ch2, (unsigned long)ms,
            (unsigned long)posts, (unsigned)pa->semUnopened);
    fclose(f);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
