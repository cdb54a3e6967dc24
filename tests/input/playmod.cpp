/*
 * playmod.cpp: a journal playback hook module for the input tests (libplaymod.so, module name
 * PLAYMOD). Its one shared data object holds a sequence of queue messages and the playback
 * state, exported by ordinal with the hook procedure; every process that loads the module sees
 * the same object. The hook plays the records one by one, each due the distance of its time
 * stamp from its predecessor's after the predecessor was released, writes down what the system
 * handed it, and releases itself on the skip call that reaches the end record (message 0).
 * Modes make it crash or hang on its first fetch. A journal record hook counts what the devices
 * gave.
 */
#include "os2.h"

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {

struct Area {
    uint32_t records; // address of rec (an offset, relocated)
    uint32_t restart; // 1: the next call starts over
    uint32_t playing;
    uint32_t mode; // 0 play, 1 crash on fetch, 2 hang on fetch
    uint32_t index;
    uint32_t fetches, skips;
    uint32_t releaseTime; // system time at which the record handed over last is due
    uint32_t dueTime;
    uint32_t releasedRc;    // WinReleaseHook's result inside the hook, + 1
    uint32_t fetchTime[32]; // the time the system passed with each fetch
    QMSG32 rec[32];
    uint32_t recorded;     // messages the record hook saw
    QMSG32 seen[16];       // the first of them
    uint32_t fetchNow[32]; // the system time when each fetch ran, by the hook's own clock
};

Area *g_area;

const Area kInit = [] {
    Area a{};
    a.records = offsetof(Area, rec);
    a.restart = 1;
    return a;
}();
const ULONG kRelocs[] = {offsetof(Area, records)};

} // namespace

extern "C" __attribute__((visibility("default"))) ULONG APIENTRY PLAYHOOK(HAB hab, BOOL fSkip,
                                                                          PQMSG32 pqmsg)
{
    Area &a = *g_area;
    if (a.restart) {
        a.restart = 0;
        a.index = 0;
        a.playing = 1;
        a.dueTime = pqmsg->time;
    }
    if (fSkip) {
        a.skips++;
        a.rec[a.index].msg = 0;
        a.index++;
        uint32_t next = a.index < 32 ? a.rec[a.index].time : 0;
        a.dueTime = a.releaseTime + (next - a.rec[a.index - 1].time);
        if (a.index >= 32 || a.rec[a.index].msg == 0) {
            HMODULE self = 0;
            DosQueryModuleHandle("PLAYMOD", &self);
            a.restart = 1;
            a.releasedRc =
                1 + WinReleaseHook(hab, NULLHANDLE, HK_JOURNALPLAYBACK,
                                   reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&PLAYHOOK)),
                                   self);
            a.playing = 0;
        }
        return 0;
    }
    if (a.mode == 1)
        raise(SIGSEGV);
    if (a.mode == 2)
        for (;;)
            pause();
    if (a.fetches < 32) {
        a.fetchTime[a.fetches] = pqmsg->time;
        a.fetchNow[a.fetches] = WinGetCurrentTime(hab);
    }
    a.fetches++;
    int32_t wait = (int32_t)(a.dueTime - pqmsg->time);
    if (wait < 0)
        wait = 0;
    a.releaseTime = pqmsg->time + (uint32_t)wait;
    pqmsg->msg = a.rec[a.index].msg;
    pqmsg->mp1 = a.rec[a.index].mp1;
    pqmsg->mp2 = a.rec[a.index].mp2;
    return (ULONG)wait;
}

// The journal record hook: counts what the system input queue takes from the devices.
extern "C" __attribute__((visibility("default"))) VOID APIENTRY RECORDHOOK(HAB, PQMSG32 pqmsg)
{
    Area &a = *g_area;
    if (a.recorded < 16)
        a.seen[a.recorded] = *pqmsg;
    a.recorded++;
}

namespace {
const MODEXPORT kExports[] = {
    {1, MODEXP_PROC, "PLAYHOOK", 0},
    {2, MODEXP_DATA, "PLAYAREA", 0},
    {3, MODEXP_PROC, "RECORDHOOK", 0},
};
const MODDATA kData = {sizeof(Area), &kInit, sizeof kInit, kRelocs, 1, (PVOID *)&g_area};
} // namespace

MODULE_DEFINITION = {"PLAYMOD", "Input tests: journal playback", kExports, 3, &kData};
