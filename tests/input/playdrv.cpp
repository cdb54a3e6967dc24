/*
 * playdrv.cpp: plays a sequence through PLAYMOD's journal playback hook, as a program that
 * drives the desktop would: loads the module, finds its data object and its hook by ordinal,
 * writes the records through the exported pointer, installs the hook for the whole system and
 * waits until the hook has released itself (or 5 s).
 *
 *   playdrv MODE SCAN:GAP... writes key presses and releases of each scan code (KC_SCANCODE
 *                            records), the press GAP ms after the previous record's stamp
 *   playdrv record MS        installs the journal record hook for MS ms, then prints
 *                            "recorded=N" and "seen MSG MP1" per message (the first 16)
 *                            (vN: a record of virtual key N only, no scan code, held until the
 *                            last key has been released)
 *   MODE: play, crash, hang.  Prints "playing=P fetches=F skips=S released=R" and one
 *   "fetch N TIME" line per fetch; exit 0, or 1 when the module or the hook cannot be had
 *   (a refused hook prints "refused 0xERROR", the error WinGetLastError reports).
 */
#include "os2.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Where PLAYMOD's area keeps its record count: after 10 words, 32 fetch times and 32 records.
constexpr size_t offsetof_recorded()
{
    return 10 * 4 + 32 * 4 + 32 * sizeof(QMSG32);
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    if (!hmq)
        return 1;
    HMODULE hmod = 0;
    char fail[64];
    if (DosLoadModule(fail, sizeof fail, "PLAYMOD", &hmod) != NO_ERROR)
        return 1;
    PFN areaItem = nullptr, hook = nullptr;
    if (DosQueryProcAddr(hmod, 2, nullptr, &areaItem) != NO_ERROR)
        return 1;
    if (DosQueryProcAddr(hmod, 1, nullptr, &hook) != NO_ERROR)
        return 1;
    // The data item at ordinal 2 is the object's first field: the address of its records.
    uint32_t *area = reinterpret_cast<uint32_t *>(areaItem);
    QMSG32 *rec = reinterpret_cast<QMSG32 *>((uintptr_t)area[0]);
    uint32_t &restart = area[1], &playing = area[2], &mode = area[3];
    if (strcmp(argv[1], "record") == 0 && argc > 2) {
        PFN rec = nullptr;
        if (DosQueryProcAddr(hmod, 3, nullptr, &rec) != NO_ERROR)
            return 1;
        if (!WinSetHook(hab, NULLHANDLE, HK_JOURNALRECORD, rec, hmod))
            return 1;
        printf("recording\n");
        fflush(stdout);
        DosSleep((ULONG)atoi(argv[2]));
        WinReleaseHook(hab, NULLHANDLE, HK_JOURNALRECORD, rec, hmod);
        uint32_t n = area[(offsetof_recorded()) / 4];
        printf("recorded=%u\n", n);
        const QMSG32 *seen = reinterpret_cast<const QMSG32 *>(&area[offsetof_recorded() / 4 + 1]);
        for (uint32_t i = 0; i < n && i < 16; ++i)
            printf("seen %u %u\n", seen[i].msg, seen[i].mp1);
        fflush(stdout);
        return 0;
    }
    mode = strcmp(argv[1], "crash") == 0 ? 1 : strcmp(argv[1], "hang") == 0 ? 2 : 0;
    restart = 1;
    uint32_t t = WinGetCurrentTime(hab);
    int n = 0;
    std::string vks; // virtual keys pressed by vN, released at the end
    for (int i = 2; i < argc && n < 28; ++i) {
        if (argv[i][0] == 'v') {
            QMSG32 &r = rec[n++];
            r = QMSG32{};
            r.msg = WM_CHAR;
            r.mp1 = (uint32_t)KC_VIRTUALKEY | 1u << 16;
            r.mp2 = (uint32_t)atoi(argv[i] + 1) << 16;
            r.time = t;
            vks += (char)atoi(argv[i] + 1);
            continue;
        }
        int scan = atoi(argv[i]);
        const char *colon = strchr(argv[i], ':');
        t += colon ? (uint32_t)atoi(colon + 1) : 0;
        for (int up = 0; up < 2; ++up) {
            QMSG32 &r = rec[n++];
            r = QMSG32{};
            r.msg = WM_CHAR;
            r.mp1 = (uint32_t)(KC_SCANCODE | (up ? KC_KEYUP : 0)) | 1u << 16 | (uint32_t)scan << 24;
            r.time = t;
        }
    }
    for (char vk : vks) {
        QMSG32 &r = rec[n++];
        r = QMSG32{};
        r.msg = WM_CHAR;
        r.mp1 = (uint32_t)(KC_VIRTUALKEY | KC_KEYUP) | 1u << 16;
        r.mp2 = (uint32_t)(unsigned char)vk << 16;
        r.time = t;
    }
    rec[n] = QMSG32{};
    playing = 1;
    if (!WinSetHook(hab, NULLHANDLE, HK_JOURNALPLAYBACK, hook, hmod)) {
        printf("refused 0x%lx\n", (unsigned long)(WinGetLastError(hab) & 0xFFFF));
        fflush(stdout);
        return 1;
    }
    for (int i = 0; i < 100 && playing; ++i)
        DosSleep(50);
    if (playing)
        WinReleaseHook(hab, NULLHANDLE, HK_JOURNALPLAYBACK, hook, hmod);
    printf("playing=%u fetches=%u skips=%u released=%u\n", playing, area[5], area[6], area[9]);
    // Each fetch: the time the system passed, and the time the hook read itself when it ran.
    const uint32_t *now = &area[offsetof_recorded() / 4 + 1 + 16 * sizeof(QMSG32) / 4];
    for (uint32_t i = 0; i < area[5] && i < 32; ++i)
        printf("fetch %u %u %u\n", i, now[i], area[10 + i]);
    fflush(stdout);
    WinDestroyMsgQueue(hmq);
    return 0;
}
