/*
 * playseq.cpp: the server's side of a playback (see playback.h). The records live in the hook
 * library's shared area; the server writes them only while no playback runs, because
 * PlaySequence returns only after the hook has released itself or the server has released it.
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

static const char aModuleName[] = "KIRVDLL"; /* the server's own copy of the name */
static PlaybackArea *g_area;                 /* the area, at the address of RMTQMSG */
static PlayRecord *g_records;                /* what RMTQMSG points at */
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
    return g_records;
}

uint32_t PlaybackClock(void)
{
    return WinGetCurrentTime(g_clockHab);
}

static uint32_t Playing(void)
{
    return __atomic_load_n(&g_area->playing, __ATOMIC_ACQUIRE);
}

void PlaySequence(Server *sv)
{
    HMODULE hmod = 0;
    DosQueryModuleHandle(aModuleName, &hmod);
    __atomic_store_n(&g_area->restartPending, 1, __ATOMIC_RELEASE);
    __atomic_store_n(&g_area->playing, 1, __ATOMIC_RELEASE);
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
