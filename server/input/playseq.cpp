/*
 * playseq.cpp: the server's side of a playback (see playback.h). The records live in the hook
 * library's shared area, which every server on the desktop shares. KEYBOARD and MOUSE build
 * their records in the server's own array; PlaySequence copies them into the area only after it
 * has claimed the area through its playing flag (0 to 1 in one atomic step), so that a second
 * server does not overwrite the records of a playback that is still running: it plays nothing and
 * returns at once. The desktop refuses a second program's playback hook too (one journal
 * playback at a time). A flag left up by a server that ended during its playback (the desktop
 * released its hook) is known by the release time of the last record handed over: a running
 * playback hands one over at least every few seconds, and its server releases it after 8.1 s.
 *
 * Before each playback the server sets restart pending and the playing flag itself, so that a
 * playback the server had to release (the hook then leaves restart pending at 0 and playing at 1)
 * does not spoil the next one, and a hook whose first call comes later than 100 ms is still
 * waited for. After releasing the hook itself it leaves the area as the hook leaves it at the end
 * of a playback: restart pending, not playing.
 */
#include "playback.h"

#include <stdio.h>
#include <string.h>

#define PLAY_FIRST_WAIT_MS 100
#define PLAY_STEPS         80
#define PLAY_STEP_MS       100
#define PLAY_STALE_MS      10000 /* a playing flag with no record handed over for this long */

static const char aModuleName[] = "KIRVDLL"; /* the server's own copy of the name */
static PlaybackArea *g_area;                 /* the area, at the address of RMTQMSG */
static PlayRecord *g_records;                /* what RMTQMSG points at */
static PlayRecord g_build[PLAY_RECORDS];     /* the next sequence, until the area is ours */
static PFN g_playHook;                       /* KEYPLAYHOOKPROC */
static HAB g_clockHab;

int PlaybackImport(char *why, size_t cbWhy)
{
    char failed[256] = "";
    HMODULE hmod = 0;
    APIRET rc = DosLoadModule(failed, sizeof failed, aModuleName, &hmod);
    if (rc != NO_ERROR) {
        snprintf(why, cbWhy, "the hook library %s (libkirvdll.so) could not be loaded (error %u)",
                 aModuleName, (unsigned)rc);
        return 1;
    }
    PFN hook = nullptr, item = nullptr;
    if (DosQueryProcAddr(hmod, 1, nullptr, &hook) != NO_ERROR || hook == nullptr ||
        DosQueryProcAddr(hmod, 2, nullptr, &item) != NO_ERROR || item == nullptr) {
        snprintf(why, cbWhy,
                 "the hook library %s exports no ordinals 1 (KEYPLAYHOOKPROC) "
                 "and 2 (RMTQMSG)",
                 aModuleName);
        return 1;
    }
    g_playHook = hook;
    g_area = (PlaybackArea *)(void *)item;
    g_records = (PlayRecord *)(uintptr_t)g_area->rmtqmsg;
    return 0;
}

PlayRecord *PlaybackRecords(Server *sv)
{
    g_clockHab = sv->hab;
    return g_build;
}

uint32_t PlaybackClock(void)
{
    return WinGetCurrentTime(g_clockHab);
}

static uint32_t Playing(void)
{
    return __atomic_load_n(&g_area->playing, __ATOMIC_ACQUIRE);
}

/* Claims the shared area for a playback of this server: 0 while another playback runs. */
static int ClaimArea(void)
{
    uint32_t idle = 0;
    if (__atomic_compare_exchange_n(&g_area->playing, &idle, 1, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE) == 0) {
        int32_t since =
            (int32_t)(PlaybackClock() - __atomic_load_n(&g_area->releaseTime, __ATOMIC_ACQUIRE));
        if (since < PLAY_STALE_MS)
            return 0;
        __atomic_store_n(&g_area->playing, 1, __ATOMIC_RELEASE); /* left up by a lost server */
    }
    /* Fresh until the hook's first call hands a record over (the hook sets it there itself). */
    __atomic_store_n(&g_area->releaseTime, PlaybackClock(), __ATOMIC_RELEASE);
    return 1;
}

void PlaySequence(Server *sv)
{
    HMODULE hmod = 0;
    DosQueryModuleHandle(aModuleName, &hmod);
    if (!ClaimArea())
        return; /* another server's playback runs: its records stay, nothing plays */
    memcpy(g_records, g_build, sizeof g_build);
    __atomic_store_n(&g_area->restartPending, 1, __ATOMIC_RELEASE);
    if (!WinSetHook(sv->hab, NULLHANDLE, HK_JOURNALPLAYBACK, g_playHook, hmod)) {
        /* Not installed (another program's playback hook holds the system): nothing plays. */
        __atomic_store_n(&g_area->playing, 0, __ATOMIC_RELEASE);
        return;
    }
    DosSleep(PLAY_FIRST_WAIT_MS);
    for (int step = 0; step < PLAY_STEPS; step++)
        if (Playing() == 1)
            DosSleep(PLAY_STEP_MS);
    if (Playing() == 1) {
        WinReleaseHook(sv->hab, NULLHANDLE, HK_JOURNALPLAYBACK, g_playHook, hmod);
        __atomic_store_n(&g_area->restartPending, 1, __ATOMIC_RELEASE);
        __atomic_store_n(&g_area->playing, 0, __ATOMIC_RELEASE);
    }
}
