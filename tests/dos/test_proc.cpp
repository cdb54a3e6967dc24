/*
 * test_proc.cpp: threads (stack size, suspension, waiting, DosExit of a thread), the exit list
 * (run in dos_helper, whose exit code and record the test reads), module handles, DosBeep and
 * system values, and DosSleep (never short; the sleeping thread's timer slack).
 */
#include "os2.h"
#include "dosint.h"
#include "testutil.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>

#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

using namespace dostest;

namespace {

struct ThreadProbe {
    std::atomic<bool> ran{false};
    std::atomic<bool> afterExit{false};
    size_t stack = 0;
    TID tid = 0;
    ULONG_PTR param = 0;
    int depthReached = 0;
};

// Uses about 200 KiB of stack: far more than the 24000 bytes a caller may ask for.
int Deep(int n)
{
    volatile char pad[2048];
    pad[0] = static_cast<char>(n);
    return n == 0 ? pad[0] : Deep(n - 1) + 1 + (pad[0] & 0);
}

VOID APIENTRY ProbeThread(ULONG_PTR arg)
{
    auto *p = reinterpret_cast<ThreadProbe *>(arg);
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &p->stack);
    pthread_attr_destroy(&attr);
    p->tid = static_cast<TID>(gettid());
    p->param = arg;
    p->depthReached = Deep(100);
    p->ran = true;
}

VOID APIENTRY ExitingThread(ULONG_PTR arg)
{
    auto *p = reinterpret_cast<ThreadProbe *>(arg);
    p->ran = true;
    DosExit(EXIT_THREAD, 0);
    p->afterExit = true;
}

TEST(Threads, StackSizeIsAtLeastWhatWasAskedAndWhatThePlatformNeeds)
{
    struct Case {
        ULONG asked;
    } cases[] = {{0}, {24000}, {16u << 20}};
    for (const auto &c : cases) {
        ThreadProbe p;
        TID tid = 0;
        ASSERT_EQ(DosCreateThread(&tid, ProbeThread, reinterpret_cast<ULONG_PTR>(&p), CREATE_READY,
                                  c.asked),
                  NO_ERROR);
        TID wait = tid;
        ASSERT_EQ(DosWaitThread(&wait, DCWW_WAIT), NO_ERROR);
        EXPECT_TRUE(p.ran);
        EXPECT_EQ(p.tid, tid);
        EXPECT_EQ(p.param, reinterpret_cast<ULONG_PTR>(&p));
        EXPECT_EQ(p.depthReached, 100);
        EXPECT_GE(p.stack, static_cast<size_t>(c.asked)) << c.asked;
        EXPECT_GE(p.stack, dos::ThreadStackSize(c.asked)) << c.asked;
        EXPECT_GE(dos::ThreadStackSize(c.asked), size_t{1} << 20);
    }
}

TEST(Threads, SuspendedThreadWaitsForResume)
{
    ThreadProbe p;
    TID tid = 0;
    ASSERT_EQ(
        DosCreateThread(&tid, ProbeThread, reinterpret_cast<ULONG_PTR>(&p), CREATE_SUSPENDED, 0),
        NO_ERROR);
    DosSleep(50);
    EXPECT_FALSE(p.ran);
    TID wait = tid;
    EXPECT_EQ(DosWaitThread(&wait, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
    ASSERT_EQ(DosResumeThread(tid), NO_ERROR);
    ASSERT_EQ(DosWaitThread(&wait, DCWW_WAIT), NO_ERROR);
    EXPECT_TRUE(p.ran);
    // Waited for once, the thread is gone.
    EXPECT_EQ(DosWaitThread(&wait, DCWW_NOWAIT), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosResumeThread(tid), ERROR_INVALID_THREADID);
}

TEST(Threads, ExitThreadEndsOnlyThatThread)
{
    ThreadProbe p;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, ExitingThread, reinterpret_cast<ULONG_PTR>(&p), 0, 24000),
              NO_ERROR);
    TID any = 0; // wait for any thread
    ASSERT_EQ(DosWaitThread(&any, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(any, tid);
    EXPECT_TRUE(p.ran);
    EXPECT_FALSE(p.afterExit);
    any = 0;
    EXPECT_EQ(DosWaitThread(&any, DCWW_WAIT), ERROR_INVALID_THREADID); // none left
}

VOID APIENTRY SleepingThread(ULONG_PTR arg)
{
    auto *slack = reinterpret_cast<std::atomic<long> *>(arg);
    prctl(PR_SET_TIMERSLACK, 50000UL, 0UL, 0UL, 0UL); // a new thread inherits its creator's
    DosSleep(1);
    *slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
}

// The sleep wakes early and spins to its deadline: it must never end before the time asked.
TEST(Sleep, NeverEndsBeforeItsTimeAndSetsTheThreadsSlack)
{
    for (ULONG ms : {1u, 2u, 5u, 20u, 1u, 1u}) {
        for (int i = 0; i < 5; i++) {
            auto t0 = std::chrono::steady_clock::now();
            DosSleep(ms);
            auto took = std::chrono::steady_clock::now() - t0;
            EXPECT_GE(took, std::chrono::milliseconds(ms)) << ms;
        }
    }
    std::atomic<long> slack{0};
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, SleepingThread, reinterpret_cast<ULONG_PTR>(&slack), 0, 0),
              NO_ERROR);
    ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(slack.load(), 1); // 1 ns, set by the thread's first sleep
}

TEST(ExitList, RoutinesRunInOrderWhateverEndsTheProcess)
{
    struct Case {
        const char *how;
        int code;
    } cases[] = {
        {"dosexit", 7}, // DosExit(EXIT_PROCESS, 7)
        {"return", 3},  // return from main
        {"thread", 9},  // DosExit(EXIT_PROCESS, 9) on a second thread
    };
    for (const auto &c : cases) {
        TempDir tmp;
        std::string file = tmp / "order.txt";
        EXPECT_EQ(RunHelper({"exitlist", file, c.how}), c.code) << c.how;
        EXPECT_EQ(ReadFile(file), "B\nC\nA\nE\n") << c.how;
    }
}

TEST(ExitList, Errors)
{
    EXPECT_EQ(DosExitList(EXLST_EXIT, nullptr), ERROR_INVALID_FUNCTION); // not while exiting
    EXPECT_EQ(DosExitList(9, nullptr), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(DosExitList(EXLST_ADD, nullptr), ERROR_INVALID_PARAMETER);
    auto never = [](ULONG) {};
    EXPECT_EQ(DosExitList(EXLST_REMOVE, never), ERROR_INVALID_PARAMETER);
}

TEST(Modules, LoadedLibrariesAreFoundByModuleName)
{
    HMODULE pm = 0, again = 0;
    for (const char *name : {"PM", "pm", "LIBPM.SO", "Pm.DLL"}) {
        ASSERT_EQ(DosQueryModuleHandle(name, &again), NO_ERROR) << name;
        if (pm == 0)
            pm = again;
        EXPECT_EQ(again, pm) << name;
    }
    char path[4096];
    ASSERT_EQ(DosQueryModuleName(pm, sizeof path, path), NO_ERROR);
    // The library's real file: libpm.so, or its versioned name (libpm.so.1.0.0).
    EXPECT_EQ(fs::path(path).filename().string().rfind("libpm.so", 0), 0u) << path;
    EXPECT_EQ(DosQueryModuleName(pm, 4, path), ERROR_BAD_LENGTH);
    PFN fn = nullptr;
    ASSERT_EQ(DosQueryProcAddr(pm, 0, "DosSleep", &fn), NO_ERROR);
    EXPECT_EQ(reinterpret_cast<void *>(fn), reinterpret_cast<void *>(&DosSleep));
    EXPECT_EQ(DosQueryProcAddr(pm, 0, "NoSuchProcedure", &fn), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(DosQueryProcAddr(pm, 5, nullptr, &fn), ERROR_INVALID_ORDINAL);
    EXPECT_EQ(DosQueryModuleHandle("DOSMODTEST_NOT_LOADED_NAME", &again), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(DosFreeModule(pm), ERROR_INVALID_ACCESS); // we did not load it
    EXPECT_EQ(DosQueryModuleName(0x7777, sizeof path, path), ERROR_INVALID_HANDLE);
}

TEST(Modules, LoadQueryFree)
{
    HMODULE h = 0, q = 0;
    ASSERT_EQ(DosQueryModuleHandle("DOSMODTEST", &q), ERROR_MOD_NOT_FOUND); // not loaded yet
    char fail[64] = {};
    ASSERT_EQ(DosLoadModule(fail, sizeof fail, "DOSMODTEST", &h), NO_ERROR) << fail;
    ASSERT_EQ(DosQueryModuleHandle("DosModTest", &q), NO_ERROR);
    EXPECT_EQ(q, h);
    PFN fn = nullptr;
    ASSERT_EQ(DosQueryProcAddr(h, 0, "DOSMODTEST_ANSWER", &fn), NO_ERROR);
    EXPECT_EQ(fn(), 42);
    PFN byOrdinal = nullptr;
    ASSERT_EQ(DosQueryProcAddr(h, 7, nullptr, &byOrdinal), NO_ERROR);
    EXPECT_EQ(byOrdinal, fn);
    EXPECT_EQ(DosQueryProcAddr(h, 8, "DOSMODTEST_ANSWER", &byOrdinal), ERROR_INVALID_ORDINAL);
    ASSERT_EQ(DosFreeModule(h), NO_ERROR);
    EXPECT_EQ(DosQueryModuleHandle("DOSMODTEST", &q), ERROR_MOD_NOT_FOUND); // unloaded
    EXPECT_EQ(DosFreeModule(h), ERROR_INVALID_ACCESS);
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, "NOSUCHMODULE", &h), ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(fail, "NOSUCHMODULE");
}

TEST(Beep, ValidatesFrequencyAndTakesItsTime)
{
    EXPECT_EQ(DosBeep(36, 10), ERROR_INVALID_FREQUENCY);
    EXPECT_EQ(DosBeep(32768, 10), ERROR_INVALID_FREQUENCY);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(DosBeep(420, 60), NO_ERROR);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(60));
}

TEST(SysInfo, RangesAndClock)
{
    ULONG v[QSV_LAST] = {};
    EXPECT_EQ(DosQuerySysInfo(0, 1, v, sizeof v), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(5, 4, v, sizeof v), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(1, QSV_LAST + 1, v, sizeof v), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(1, 3, v, 8), ERROR_BUFFER_OVERFLOW);
    ULONG ms[2];
    ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms[0], sizeof(ULONG)), NO_ERROR);
    DosSleep(30);
    ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms[1], sizeof(ULONG)), NO_ERROR);
    EXPECT_GE(ms[1] - ms[0], 30u);
    EXPECT_LT(ms[1] - ms[0], 5000u);
    ASSERT_EQ(DosQuerySysInfo(QSV_PAGE_SIZE, QSV_VERSION_MINOR, v, sizeof v), NO_ERROR);
    EXPECT_EQ(v[0], static_cast<ULONG>(sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(v[1], 20u);
}

} // namespace
