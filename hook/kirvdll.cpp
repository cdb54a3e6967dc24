/*
 * kirvdll.cpp: the hook library KIRVDLL ("KIRV Key simulation"). It exports by ordinal
 * 1 KEYPLAYHOOKPROC, the journal playback hook that feeds the records of PlaybackArea into the
 * system input queue; 2 RMTQMSG, the area's first word, a pointer to its message array; and
 * 3 CHECKMSGFILTERHOOKPROC, a message filter hook that beeps and posts the event semaphore
 * "\SEM32\KIRV.SEM" for every WM_CHAR it sees. The area is the library's one data object,
 * shared by every process that loads the library. The library imports nothing of the server or
 * the client; results of its platform calls are not looked at.
 */
#include "hookplat.h"

#include <string.h>

/* The shared object in this process; the loader sets it when the library is loaded or first
 * looked up. A procedure that finds it unset looks the module up by name, which attaches it. */
static PlaybackArea *pArea;

static PlaybackArea *Area(void)
{
    if (pArea == nullptr) {
        HMODULE hmod = 0;
        DosQueryModuleHandle(PLAY_MODULE_NAME, &hmod);
    }
    return pArea;
}

extern "C" ULONG APIENTRY KEYPLAYHOOKPROC(HAB hab, BOOL fSkip, QMSG32 *pqmsg);

struct ReleaseCtx {
    HAB hab;
};

/* The hook releases itself: its own module handle, looked up under the area's module name. */
static void ReleaseSelf(PlaybackArea *pa, void *ctx)
{
    HMODULE hmod = 0;
    DosQueryModuleHandle(pa->moduleName, &hmod);
    pa->hmod = hmod;
    WinReleaseHook(((ReleaseCtx *)ctx)->hab, NULLHANDLE, HK_JOURNALPLAYBACK,
                   (PFN)(void (*)(void))KEYPLAYHOOKPROC, hmod);
}

extern "C" __attribute__((visibility("default"))) ULONG APIENTRY KEYPLAYHOOKPROC(HAB hab,
                                                                                 BOOL fSkip,
                                                                                 QMSG32 *pqmsg)
{
    PlaybackArea *pa = Area();
    if (pa == nullptr || pqmsg == nullptr)
        return 0;
    /* The step works on the area's own record form; the window and pointer fields of the
     * system's record stay as the system filled them. */
    PlayRecord rec;
    memset(&rec, 0, sizeof rec);
    rec.msg = pqmsg->msg;
    rec.mp1 = pqmsg->mp1;
    rec.mp2 = pqmsg->mp2;
    rec.time = pqmsg->time;
    ReleaseCtx ctx = {hab};
    ULONG wait = PlaybackHookStep(pa, fSkip ? 1 : 0, &rec, ReleaseSelf, &ctx);
    if (!fSkip) {
        pqmsg->msg = rec.msg;
        pqmsg->mp1 = rec.mp1;
        pqmsg->mp2 = rec.mp2;
        pqmsg->time = rec.time;
    }
    return wait;
}

/* The message filter hook: opens the semaphore once for all processes (the flag is shared),
 * and answers a WM_CHAR with a beep and a post. Installed by none of the deliverables. */
extern "C" __attribute__((visibility("default"))) BOOL APIENTRY CHECKMSGFILTERHOOKPROC(HAB hab,
                                                                                       PQMSG pqmsg,
                                                                                       ULONG msgf)
{
    (void)hab;
    (void)msgf;
    PlaybackArea *pa = Area();
    if (pa == nullptr || pqmsg == nullptr)
        return FALSE;
    if (pa->semUnopened == 1) {
        pa->hev = 0;
        HEV hev = 0;
        DosOpenEventSem(pa->semName, &hev);
        pa->hev = hev;
        pa->semUnopened = 0;
    }
    if (pqmsg->msg != WM_CHAR)
        return FALSE;
    DosBeep(420, 1000);
    DosPostEventSem(pa->hev);
    return TRUE;
}

static const ULONG aRelocs[] = {offsetof(PlaybackArea, rmtqmsg)};
static const MODEXPORT aExports[] = {
    {1, MODEXP_PROC, "KEYPLAYHOOKPROC", 0},
    {2, MODEXP_DATA, "RMTQMSG", offsetof(PlaybackArea, rmtqmsg)},
    {3, MODEXP_PROC, "CHECKMSGFILTERHOOKPROC", 0},
};
static const MODDATA aData = {
    sizeof(PlaybackArea), &kPlaybackAreaInit, sizeof kPlaybackAreaInit, aRelocs, 1,
    (PVOID *)&pArea};
MODULE_DEFINITION = {PLAY_MODULE_NAME, "KIRV Key simulation", aExports, 3, &aData};
