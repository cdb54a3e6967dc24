// The hook side of a playback on a PlaybackArea in memory: the area's initial values, restart,
// the skip calls up to the self-release, and the spacing and lag arithmetic of the fetch calls.
#include <gtest/gtest.h>

#include <string.h>

#include "playarea.h"

namespace {

const uint32_t kChar = 0x7A;

struct Fixture {
    PlaybackArea pa;
    int releases = 0;

    Fixture()
    {
        pa = kPlaybackAreaInit;
    }

    static void Release(PlaybackArea *pa, void *ctx)
    {
        Fixture *f = static_cast<Fixture *>(ctx);
        f->releases++;
        EXPECT_EQ(pa->restartPending, 1u); // set before the release
        EXPECT_EQ(pa->playing, 1u);        // cleared after it
    }
    uint32_t Fetch(uint32_t now, PlayRecord *out = nullptr)
    {
        PlayRecord rec;
        memset(&rec, 0, sizeof rec);
        rec.time = now;
        rec.hwnd = 77;
        uint32_t w = PlaybackHookStep(&pa, 0, &rec, Release, this);
        EXPECT_EQ(rec.hwnd, 77u); // left as the system filled it
        if (out)
            *out = rec;
        return w;
    }
    uint32_t Skip(uint32_t now)
    {
        PlayRecord rec;
        memset(&rec, 0, sizeof rec);
        rec.time = now;
        return PlaybackHookStep(&pa, 1, &rec, Release, this);
    }
    void Put(int i, uint32_t msg, uint32_t stamp, uint32_t mp1 = 0, uint32_t mp2 = 0)
    {
        pa.msgs[i].msg = msg;
        pa.msgs[i].mp1 = mp1;
        pa.msgs[i].mp2 = mp2;
        pa.msgs[i].time = stamp;
    }
};

} // namespace

TEST(PlaybackArea, InitialValues)
{
    const PlaybackArea &a = kPlaybackAreaInit;
    EXPECT_EQ(a.rmtqmsg, 76u); // the offset of the array, relocated by the loader
    EXPECT_EQ(a.restartPending, 1u);
    EXPECT_EQ(a.semUnopened, 1u);
    EXPECT_EQ(memcmp(a.moduleName, "KIRVDLL\0", 8), 0);
    EXPECT_EQ(memcmp(a.semName, "\\SEM32\\KIRV.SEM\0", 16), 0);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(&a);
    for (size_t i = 36; i < sizeof a; i++)
        ASSERT_EQ(b[i], 0) << "byte " << i;
}

TEST(PlaybackHook, TwoKeysThenTheEndRecord)
{
    Fixture f;
    f.Put(0, kChar, 1000, 0x1E000004, 0x1E61);
    f.Put(1, kChar, 1003, 0x1E000044, 0x1E61);
    f.Put(2, 0, 1005);
    PlayRecord got;
    EXPECT_EQ(f.Fetch(5000, &got), 0u); // restart: the first record is due at once
    EXPECT_EQ(f.pa.playing, 1u);
    EXPECT_EQ(f.pa.restartPending, 0u);
    EXPECT_EQ(got.msg, kChar);
    EXPECT_EQ(got.mp1, 0x1E000004u);
    EXPECT_EQ(got.mp2, 0x1E61u);
    EXPECT_EQ(got.time, 5000u);
    EXPECT_EQ(f.Skip(5001), 0u);
    EXPECT_EQ(f.pa.current, 1);
    EXPECT_EQ(f.pa.playTime, 5003u); // release time 5000 + (1003 - 1000)
    EXPECT_EQ(f.Fetch(5001, &got), 2u);
    EXPECT_EQ(got.time, 5003u);
    EXPECT_EQ(got.mp1, 0x1E000044u);
    EXPECT_EQ(f.releases, 0);
    EXPECT_EQ(f.Skip(5004), 0u);
    EXPECT_EQ(f.releases, 1);
    EXPECT_EQ(f.pa.playing, 0u);
    EXPECT_EQ(f.pa.restartPending, 1u);
    EXPECT_EQ(f.pa.msgs[0].msg, 0u);
    EXPECT_EQ(f.pa.msgs[1].msg, 0u);
}

TEST(PlaybackHook, FirstRecordIsTheEndRecord)
{
    Fixture f;
    f.Put(0, 0, 10);
    PlayRecord got;
    got.msg = 99;
    EXPECT_EQ(f.Fetch(200, &got), 0u);
    EXPECT_EQ(got.msg, 0u);
    EXPECT_EQ(f.releases, 0);
    f.Skip(201); // record 1 holds 0 as well: the end at record 1
    EXPECT_EQ(f.releases, 1);
    EXPECT_EQ(f.pa.current, 1);
    EXPECT_EQ(f.pa.playing, 0u);
}

TEST(PlaybackHook, LateFetchRaisesTheLagALaterWaitPaysItOff)
{
    Fixture f;
    f.Put(0, kChar, 100);
    f.Put(1, kChar, 100);
    f.Put(2, kChar, 150);
    f.Put(3, 0, 150);
    EXPECT_EQ(f.Fetch(1000), 0u);
    f.Skip(1000);                 // record 1 due at 1000
    EXPECT_EQ(f.Fetch(1030), 0u); // 30 ms late
    EXPECT_EQ(f.pa.lag, 30);
    EXPECT_EQ(f.pa.releaseTime, 1030u);
    f.Skip(1030);                  // record 2 due 50 ms after 1030
    EXPECT_EQ(f.Fetch(1030), 20u); // 50 less the lag of 30
    EXPECT_EQ(f.pa.lag, 0);
    EXPECT_EQ(f.pa.releaseTime, 1050u);
}

TEST(PlaybackHook, WaitTableWithSignedArithmetic)
{
    // play time - now, the lag before -> the wait returned and the lag after.
    struct {
        uint32_t playTime, now;
        int32_t lagBefore;
        uint32_t wait;
        int32_t lagAfter;
    } rows[] = {
        {1000, 1000, 0, 0, 0},      {1050, 1000, 0, 50, 0},
        {1050, 1000, 70, 0, 20},    // the lag swallows the whole wait
        {1000, 1040, 10, 0, 50},    // late again: lateness added
        {5, 0xFFFFFFF0u, 0, 21, 0}, // across the clock's wrap
        {0xFFFFFFF0u, 5, 0, 0, 21}, // late across the wrap
    };
    for (const auto &r : rows) {
        Fixture f;
        f.Put(0, kChar, 0);
        f.Put(1, 0, 0);
        f.pa.restartPending = 0;
        f.pa.playTime = r.playTime;
        f.pa.lag = r.lagBefore;
        PlayRecord got;
        EXPECT_EQ(f.Fetch(r.now, &got), r.wait) << r.playTime << " " << r.now;
        EXPECT_EQ(f.pa.lag, r.lagAfter) << r.playTime << " " << r.now;
        EXPECT_EQ(f.pa.releaseTime, r.now + r.wait);
        EXPECT_EQ(got.time, r.playTime);
    }
}

TEST(PlaybackHook, DoubleClickDelayIsKeptAndTheNegativeStepBecomesLag)
{
    // down, up, down due 227 ms later, up stamped before it (the server's double click).
    Fixture f;
    f.Put(0, 0x71, 500);
    f.Put(1, 0x72, 500);
    f.Put(2, 0x71, 727);
    f.Put(3, 0x72, 501);
    f.Put(4, 0, 501);
    EXPECT_EQ(f.Fetch(9000), 0u);
    f.Skip(9000);
    EXPECT_EQ(f.Fetch(9000), 0u);
    f.Skip(9000);
    EXPECT_EQ(f.Fetch(9000), 227u);
    f.Skip(9227);
    EXPECT_EQ(f.Fetch(9227), 0u); // due 226 ms before its predecessor: at once
    EXPECT_EQ(f.pa.lag, 226);
    f.Skip(9227);
    EXPECT_EQ(f.releases, 1);
}

TEST(PlaybackHook, ASequenceWithoutEndStopsAtTheLastRecord)
{
    Fixture f;
    for (int i = 0; i < PLAY_RECORDS; i++)
        f.Put(i, kChar, 10);
    for (int i = 0; i < PLAY_RECORDS; i++) {
        f.Fetch(100);
        f.Skip(100);
    }
    EXPECT_EQ(f.releases, 1);
    EXPECT_EQ(f.pa.playing, 0u);
}
