/*
 * playarea.h: the layout of PlaybackArea, the one data object of the hook library KIRVDLL,
 * shared by every process that loads the library. The server writes a sequence of queue-message
 * records into its message array (through the exported pointer RMTQMSG) and installs the
 * journal playback hook; the hook hands the records to the system one by one. The layout is
 * fixed to the byte (2,704 bytes, 32-bit fields, little-endian); address fields hold 32-bit
 * arena addresses. Also the hook side of a playback step (playback.cpp), which has no platform
 * dependency, so that tests run it on an area in ordinary memory.
 */
#ifndef KIRV_PLAYAREA_H
#define KIRV_PLAYAREA_H

#include <stddef.h>
#include <stdint.h>

#define PLAY_RECORDS     82 /* records of the message array */
#define PLAY_AREA_SIZE   2704
#define PLAY_MODULE_NAME "KIRVDLL"
#define PLAY_SEM_NAME    "\\SEM32\\KIRV.SEM"

/* One queue-message record, the system's 32-byte form. */
struct PlayRecord {
    uint32_t hwnd; /* not written by the server, not read by the hook */
    uint32_t msg;  /* 0 marks the end of the sequence */
    uint32_t mp1;
    uint32_t mp2;
    uint32_t time; /* ms: the system time at which the server completed the record */
    int32_t x;     /* pointer position: not used */
    int32_t y;
    uint32_t reserved;
};

struct PlaybackArea {
    uint32_t rmtqmsg;        /* address of msgs[0]: the exported item RMTQMSG */
    uint32_t restartPending; /* 1: the next hook call starts a playback from record 0 */
    uint32_t semUnopened;    /* 1: the filter hook has not opened the semaphore yet */
    char moduleName[8];      /* "KIRVDLL" */
    char semName[16];        /* "\SEM32\KIRV.SEM" */
    uint8_t reserved1[12];
    uint16_t current; /* index of the record being played */
    uint16_t reserved2;
    uint32_t currentStamp; /* the server's time stamp of the current record */
    uint32_t playTime;     /* system time at which the current record is due */
    int32_t lag;           /* ms by which playback is behind, made up from later waits */
    uint32_t releaseTime;  /* system time at which the record handed over last goes */
    uint32_t hmod;         /* the library's module handle, looked up on self-release */
    uint32_t hev;          /* the event semaphore opened by the filter hook */
    PlayRecord msgs[PLAY_RECORDS];
    uint32_t playing; /* 1 from the start of a playback until the hook releases */
};

static_assert(sizeof(PlayRecord) == 32, "queue-message record");
static_assert(offsetof(PlayRecord, msg) == 4 && offsetof(PlayRecord, mp1) == 8 &&
                  offsetof(PlayRecord, mp2) == 12 && offsetof(PlayRecord, time) == 16 &&
                  offsetof(PlayRecord, x) == 20 && offsetof(PlayRecord, reserved) == 28,
              "queue-message fields");
static_assert(offsetof(PlaybackArea, rmtqmsg) == 0, "RMTQMSG");
static_assert(offsetof(PlaybackArea, restartPending) == 4, "restart pending");
static_assert(offsetof(PlaybackArea, semUnopened) == 8, "semaphore unopened");
static_assert(offsetof(PlaybackArea, moduleName) == 12, "module name");
static_assert(offsetof(PlaybackArea, semName) == 20, "semaphore name");
static_assert(offsetof(PlaybackArea, reserved1) == 36, "reserved");
static_assert(offsetof(PlaybackArea, current) == 48, "current index");
static_assert(offsetof(PlaybackArea, reserved2) == 50, "alignment");
static_assert(offsetof(PlaybackArea, currentStamp) == 52, "current stamp");
static_assert(offsetof(PlaybackArea, playTime) == 56, "play time");
static_assert(offsetof(PlaybackArea, lag) == 60, "lag");
static_assert(offsetof(PlaybackArea, releaseTime) == 64, "release time");
static_assert(offsetof(PlaybackArea, hmod) == 68, "module handle");
static_assert(offsetof(PlaybackArea, hev) == 72, "semaphore handle");
static_assert(offsetof(PlaybackArea, msgs) == 76, "message array");
static_assert(offsetof(PlaybackArea, playing) == 2700, "playing");
static_assert(sizeof(PlaybackArea) == PLAY_AREA_SIZE, "the whole data object");
static_assert(sizeof PLAY_MODULE_NAME == 8 && sizeof PLAY_SEM_NAME == 16, "names and their zero");

/* The initial values of the object: restart pending, semaphore unopened, the two names; the
 * pointer field holds the offset of the message array, which the loader turns into its address
 * (the one relocated field). */
extern const PlaybackArea kPlaybackAreaInit;

/* Releases the playback hook from inside a hook call (the library looks its module handle up
 * by the area's module name first). ctx is what the caller of PlaybackHookStep passed. */
typedef void (*PlayReleaseFn)(PlaybackArea *pa, void *ctx);

/* One call of the journal playback hook on area pa. skip 0 is a fetch call: *rec is the record
 * the system passed (its time is the current system time); its message, parameters and time are
 * filled in and the result is the wait in ms. skip 1 is a skip call: the current record has been
 * consumed; the result is 0. On the skip call that reaches the end record, release is called
 * (restart pending is then 1 already; playing goes to 0 after it). */
uint32_t PlaybackHookStep(PlaybackArea *pa, int skip, PlayRecord *rec, PlayReleaseFn release,
                          void *ctx);

#endif
