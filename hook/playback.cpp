/*
 * playback.cpp: the hook side of a journal playback on PlaybackArea, and the area's initial
 * values. The system calls the hook again and again while it is installed: a fetch call asks
 * for the current record, a skip call says it was consumed. Each record is due at the release
 * time of its predecessor plus the distance of their server time stamps; a fetch that comes late
 * adds its lateness to the lag, which later waits pay off. Nothing here calls the platform: the
 * release of the hook is the caller's procedure.
 */
#include "playarea.h"

#include <string.h>

const PlaybackArea kPlaybackAreaInit = {
    (uint32_t)offsetof(PlaybackArea, msgs), /* RMTQMSG, relocated to an address */
    1,                                      /* restart pending */
    1,                                      /* semaphore unopened */
    PLAY_MODULE_NAME,
    PLAY_SEM_NAME,
    {},
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    {},
    0,
};

/* Record i of the array; an index past the array reads as an end record, so that a sequence
 * written without its end record stops at the last record instead of reading past the object. */
static PlayRecord *RecordAt(PlaybackArea *pa, uint32_t i)
{
    static PlayRecord end;
    if (i < PLAY_RECORDS)
        return &pa->msgs[i];
    memset(&end, 0, sizeof end);
    return &end;
}

uint32_t PlaybackHookStep(PlaybackArea *pa, int skip, PlayRecord *rec, PlayReleaseFn release,
                          void *ctx)
{
    if (pa->restartPending == 1) {
        pa->current = 0;
        pa->restartPending = 0;
        pa->currentStamp = pa->msgs[0].time;
        pa->playTime = rec->time;
        pa->playing = 1;
        pa->lag = 0;
    }
    if (skip) {
        RecordAt(pa, pa->current)->msg = 0;
        pa->current++;
        if (RecordAt(pa, pa->current)->msg == 0) {
            pa->restartPending = 1;
            release(pa, ctx);
            pa->playing = 0;
        }
        uint32_t next = RecordAt(pa, pa->current)->time;
        pa->playTime = pa->releaseTime + (next - pa->currentStamp);
        pa->currentStamp = next;
        return 0;
    }
    int32_t wait = (int32_t)(pa->playTime - rec->time);
    if (wait < pa->lag) {
        pa->lag -= wait;
        wait = 0;
    } else {
        wait -= pa->lag;
        pa->lag = 0;
    }
    pa->releaseTime = rec->time + (uint32_t)wait;
    const PlayRecord *cur = RecordAt(pa, pa->current);
    rec->msg = cur->msg;
    rec->mp1 = cur->mp1;
    rec->mp2 = cur->mp2;
    rec->time = pa->playTime;
    return (uint32_t)wait;
}
