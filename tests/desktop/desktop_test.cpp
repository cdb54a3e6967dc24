// desktop_test.cpp: the desktop core across processes. Each test starts a private desktop and
// one or more probe programs (probe.cpp) and drives them command by command; windows are
// created by one program and examined or messaged by another.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "deskproto.h"
#include "pmtesting.h"

namespace {

// One probe program on the desktop, driven line by line.
struct Probe {
    pmtest::Desktop::Piped p;
    std::string pid;
    explicit Probe(pmtest::Desktop &d)
    {
        p = d.SpawnPiped("probe", {"desk"});
        std::string line;
        if (pmtest::ReadLine(p.out, line, 10000) && line.rfind("ready ", 0) == 0)
            pid = line.substr(6);
    }
    bool ok() const
    {
        return !pid.empty();
    }
    std::string operator()(const std::string &cmd, int timeoutMs = 10000)
    {
        if (!pmtest::WriteAll(p.in, cmd + "\n"))
            return "<write failed>";
        std::string line;
        if (!pmtest::ReadLine(p.out, line, timeoutMs))
            return "<no answer>";
        return line;
    }
};

std::vector<std::string> Words(const std::string &s)
{
    std::istringstream in(s);
    std::vector<std::string> w;
    std::string x;
    while (in >> x)
        w.push_back(x);
    return w;
}

int64_t NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

const char *kVisible = "0x80000000";

#define START_DESKTOP(desk)                                                                        \
    pmtest::Desktop desk;                                                                          \
    ASSERT_TRUE(desk.ok()) << desk.error()

#define START_PROBE(name, desk)                                                                    \
    Probe name(desk);                                                                              \
    ASSERT_TRUE(name.ok())

// 1. The tree: creation order, QW_ relations, enumeration topmost first, seen from another
//    program; then SWP_ZORDER and activation reorder it.
TEST(DesktopTree, RelationsAndStackingSeenFromAnotherProgram)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string f1 = a(std::string("create desktop ") + kVisible + " 10 10 200 100 1 One");
    std::string f2 = a(std::string("create desktop ") + kVisible + " 20 20 200 100 2 Two");
    std::string f3 = a(std::string("create desktop ") + kVisible + " 30 30 200 100 3 Three");
    ASSERT_EQ(f1.size(), 8u);
    // handles have the high bit set
    for (auto &h : {f1, f2, f3})
        EXPECT_GE(std::stoul(h, nullptr, 16), 0x80000000ul) << h;
    std::string c1 = a("create " + f1 + " 0x80000000 0 0 50 20 10 c1");
    std::string c2 = a("create " + f1 + " 0x80000000 60 0 50 20 11 c2");

    // new windows go on top: f3 f2 f1 (and nothing else of ours in between)
    auto top = Words(b("enum desktop"));
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(top.begin(), top.begin() + 3),
              (std::vector<std::string>{f3, f2, f1}));
    EXPECT_EQ(b("enum " + f1), c2 + " " + c1);
    // clang-format off
  struct { std::string win, rel, want; } rels[] = {
      {f2, "next", f1},      {f2, "prev", f3},      {f1, "top", c2},
      {f1, "bottom", c1},    {c1, "parent", f1},    {c2, "next", c1},
      {c1, "next", "00000000"},  {f1, "parent", "80000001"},
      {"80000001", "parent", "00000000"},  {c1, "top", "00000000"},
  };
    // clang-format on
    for (auto &r : rels)
        EXPECT_EQ(b("rel " + r.win + " " + r.rel), r.want) << r.win << " " << r.rel;
    EXPECT_EQ(b("fromid " + f1 + " 11"), c2);
    EXPECT_EQ(b("class " + c1), "Probe");
    EXPECT_EQ(b("class 80000001"), "#32766");

    // SWP_ZORDER (4): f1 to the top, f3 to the bottom of our three
    EXPECT_EQ(b("setpos " + f1 + " top 0 0 0 0 4"), "1");
    EXPECT_EQ(b("setpos " + f3 + " bottom 0 0 0 0 4"), "1");
    top = Words(a("enum desktop"));
    EXPECT_EQ(top.front(), f1);
    EXPECT_EQ(top.back(), f3);
    // behind a sibling: c1 goes behind c2 (already), c2 behind c1 swaps them
    EXPECT_EQ(b("setpos " + c2 + " 0x" + c1 + " 0 0 0 0 4"), "1");
    EXPECT_EQ(a("enum " + f1), c1 + " " + c2);
    // a window that is not a sibling is refused
    EXPECT_EQ(b("setpos " + c2 + " 0x" + f2 + " 0 0 0 0 4"), "0");

    // activation brings f2 to the top, with the window it owns above it
    std::string owned = a(std::string("owned desktop ") + f2 + " " + kVisible + " dialog");
    EXPECT_EQ(a("setactive " + f1), "1");
    EXPECT_EQ(Words(a("enum desktop")).front(), f1);
    EXPECT_EQ(b("setactive " + f2), "1");
    top = Words(a("enum desktop"));
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top[0], owned);
    EXPECT_EQ(top[1], f2);
    EXPECT_EQ(a("active"), f2);

    // new parents and owners, and the cycles that are refused
    EXPECT_EQ(b("setparent " + c1 + " " + f2), "1");
    EXPECT_EQ(a("rel " + c1 + " parent"), f2);
    EXPECT_EQ(a("enum " + f2), c1);
    EXPECT_EQ(a("enum " + f1), c2);
    EXPECT_EQ(b("setparent " + f2 + " " + c1), "0"); // into its own child
    EXPECT_EQ(b("setowner " + f3 + " " + f3), "0");
    EXPECT_EQ(b("setowner " + f3 + " " + f1), "1");
    EXPECT_EQ(a("rel " + f3 + " owner"), f1);
    EXPECT_EQ(b("setowner " + f1 + " " + f3), "0"); // owner chain would loop
}

// 2. WS_VISIBLE and WS_DISABLED are each window's own bits; WinIsWindowVisible also asks the
//    parents.
TEST(DesktopTree, VisibleAndEnabledBitsAreOwnBits)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string f = a("create desktop 0 0 0 100 100 1 hidden frame");
    std::string c = a(std::string("create ") + f + " " + kVisible + " 0 0 10 10 2 child");
    EXPECT_EQ(b("style " + f), "00000000");
    EXPECT_EQ(b("style " + c), "80000000");
    EXPECT_EQ(b("visible " + c), "0"); // its parent is hidden
    EXPECT_EQ(b("show " + f + " 1"), "1");
    EXPECT_EQ(b("visible " + c), "1");
    EXPECT_EQ(b("show " + c + " 0"), "1");
    EXPECT_EQ(b("style " + f), "80000000");
    EXPECT_EQ(b("style " + c), "00000000");
    EXPECT_EQ(b("enable " + f + " 0"), "1");
    EXPECT_EQ(b("enabled " + f), "0");
    EXPECT_EQ(b("enabled " + c), "1"); // a child keeps its own bit
    EXPECT_EQ(b("enable " + f + " 1"), "1");
    EXPECT_EQ(b("enabled " + f), "1");
    // the owner got the messages of the changes, in order
    EXPECT_EQ(a("log"), f + " create | " + f + " size 100x100 | " + c + " create | " + c +
                            " size 10x10 | " + f + " show 1 | " + c + " show 0 | " + f +
                            " enable 0 | " + f + " enable 1");
}

// 3. Positions relative to the parent; the minimized and maximized states in the position
//    record's flags, and restoring from them.
TEST(DesktopTree, PositionsAndMinMaxFlags)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string f = a(std::string("create desktop ") + kVisible + " 100 200 300 150 1 frame");
    std::string c = a(std::string("create ") + f + " " + kVisible + " 5 6 20 10 2 child");
    EXPECT_EQ(b("pos " + c), "5 6 20 10 00000000");
    EXPECT_EQ(b("setpos " + f + " 0 40 50 0 0 2"), "1"); // SWP_MOVE only
    EXPECT_EQ(b("pos " + f), "40 50 300 150 00000000");
    EXPECT_EQ(b("setpos " + f + " 0 0 0 320 160 1"), "1"); // SWP_SIZE only
    EXPECT_EQ(b("pos " + f), "40 50 320 160 00000000");
    EXPECT_EQ(b("pos " + c), "5 6 20 10 00000000"); // relative to the parent, unchanged
    struct {
        const char *fl;
        const char *flags;
        const char *styleMask;
    } states[] = {
        {"0x400", "00000400", "81000000"},  // SWP_MINIMIZE: WS_MINIMIZED
        {"0x800", "00000800", "80800000"},  // SWP_MAXIMIZE: WS_MAXIMIZED
        {"0x1000", "00000000", "80000000"}, // SWP_RESTORE
    };
    for (auto &s : states) {
        EXPECT_EQ(b("setpos " + f + " 0 0 0 0 0 " + s.fl), "1");
        EXPECT_EQ(Words(b("pos " + f)).back(), s.flags) << s.fl;
        EXPECT_EQ(b("style " + f), s.styleMask) << s.fl;
    }
    EXPECT_EQ(b("pos " + f), "40 50 320 160 00000000"); // restored to the old place
    EXPECT_EQ(b("setpos " + f + " 0 0 0 0 0 0x800"), "1");
    EXPECT_EQ(b("pos " + f), "0 0 1024 768 00000800");     // maximized fills the screen
    EXPECT_EQ(b("setpos " + f + " 0 0 0 0 0 0x400"), "1"); // maximized -> minimized
    EXPECT_EQ(Words(b("pos " + f)).back(), "00000400");
    EXPECT_EQ(b("setpos " + f + " 0 0 0 0 0 0x1000"), "1");
    EXPECT_EQ(b("pos " + f), "40 50 320 160 00000000");
    EXPECT_EQ(b("setpos " + f + " 0 0 0 -5 10 1"), "0"); // a negative size is refused
}

// 4. Texts: set by another program (through the owner's window procedure), short and long,
//    cut to the caller's buffer.
TEST(DesktopTree, TextRoundTrips)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string f = a(std::string("create desktop ") + kVisible + " 0 0 10 10 1 Editor  ");
    EXPECT_EQ(b("text " + f), "8:Editor  ");
    EXPECT_EQ(b("settext " + f + " New title"), "1");
    EXPECT_EQ(a("text " + f), "9:New title");
    EXPECT_EQ(a("log"), f + " create | " + f + " size 10x10 | " + f + " setparams");
    std::string digits1000, digits5000;
    for (int i = 0; i < 5000; i++)
        (i < 1000 ? digits1000 : digits5000) += (char)('0' + i % 10);
    digits5000 = digits1000 + digits5000;
    struct {
        int len;
        const std::string &want;
    } cases[] = {{1000, digits1000}, {5000, digits5000}};
    for (auto &k : cases) {
        EXPECT_EQ(b("settextn " + f + " " + std::to_string(k.len)), "1");
        EXPECT_EQ(a("textlen " + f), std::to_string(k.len));
        size_t fit = std::min<size_t>(k.want.size(), 4095); // the probe's buffer is 4096 bytes
        EXPECT_EQ(a("text " + f), std::to_string(fit) + ":" + k.want.substr(0, fit));
        EXPECT_EQ(a("textn " + f + " 200"), "199:" + k.want.substr(0, 199));
    }
    EXPECT_EQ(b("textn " + f + " 8000"), "5000:" + digits5000);
    EXPECT_EQ(b("settext " + f), "1");
    EXPECT_EQ(b("text " + f), "0:");
}

// 5. A pointer into the arena travels in a message to another program, which writes through it;
//    the sender reads the answer. Also the owner's real process and thread.
TEST(DesktopMessages, SendWithArenaPointer)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string w = a(std::string("create desktop ") + kVisible + " 0 0 10 10 1 target");
    auto apid = Words(a("pid"));
    EXPECT_EQ(b("process " + w), "1 " + apid[0] + " " + apid[1]);
    EXPECT_EQ(b("sendwrite " + w),
              "0 " + std::to_string(11 + a.pid.size()) + " written by " + a.pid);
    EXPECT_EQ(b("send " + w + " 4097 41 0"), "42"); // PM_ECHO across processes
    EXPECT_EQ(a("send " + w + " 4097 41 0"), "42"); // and within the owner's thread
}

// 6. Sends between two programs that send to each other while waiting do not deadlock.
TEST(DesktopMessages, ReentrantSends)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string wa = a(std::string("create desktop ") + kVisible + " 0 0 10 10 1 A");
    std::string wb = b(std::string("create desktop ") + kVisible + " 0 0 10 10 1 B");
    // a sends PM_RELAY to b's window; b's procedure sends PM_ECHO back to a's window while a waits
    EXPECT_EQ(a("send " + wb + " 4099 0x" + wa + " 7"), "108");
    EXPECT_EQ(b("send " + wa + " 4099 0x" + wb + " 1"), "102");
}

// 6b. Each thread's queue has its own connection: a send from one thread to a window of another
//     thread of the same program runs on the owner's thread; another program sees that thread.
TEST(DesktopMessages, QueuePerThread)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    auto mainTid = Words(a("pid"))[1];
    auto t = Words(a("thread"));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[1], mainTid);
    EXPECT_EQ(a("send " + t[0] + " 4103 0 0"), t[1]); // PM_WHO from the main thread
    EXPECT_EQ(b("send " + t[0] + " 4103 0 0"), t[1]); // and from another program
    EXPECT_EQ(b("process " + t[0]), "1 " + a.pid + " " + t[1]);
    EXPECT_EQ(b("post " + t[0] + " 42 0 0"), "1"); // WM_QUIT ends that thread's loop only
    std::string alive = "1";
    for (int i = 0; i < 100 && alive != "0"; i++) {
        alive = b("iswin " + t[0]);
        if (alive != "0")
            usleep(10000);
    }
    EXPECT_EQ(alive, "0");                              // its queue and window went with it
    EXPECT_EQ(a("pid").substr(0, a.pid.size()), a.pid); // the program goes on
}

// 7. A send to a program that dies answers 0 at once; its windows are gone everywhere.
TEST(DesktopMessages, SendToProgramThatDies)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string w = a(std::string("create desktop ") + kVisible + " 0 0 10 10 1 doomed");
    std::string c = a("create " + w + " 0 0 0 1 1 2 child");
    int64_t t0 = NowMs();
    EXPECT_EQ(b("send " + w + " 4100 0 0"), "0"); // PM_DIE: the owner exits mid-send
    EXPECT_LT(NowMs() - t0, 2000);
    // the daemon cleans up when it sees the connection close; give it a moment
    std::string alive = "1";
    for (int i = 0; i < 100 && alive != "0"; i++) {
        alive = b("iswin " + w);
        if (alive != "0")
            usleep(10000);
    }
    EXPECT_EQ(alive, "0");
    EXPECT_EQ(b("iswin " + c), "0");
    EXPECT_EQ(b("send " + w + " 4097 1 0"), "0");
    EXPECT_EQ(b("post " + w + " 4097 1 0"), "0");
}

// 8. A send to a program that is busy waits for it; the answer arrives when it has run.
TEST(DesktopMessages, SendWaitsForBusyOwner)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string w = a(std::string("create desktop ") + kVisible + " 0 0 10 10 1 slow");
    int64_t t0 = NowMs();
    EXPECT_EQ(b("send " + w + " 4101 300 0"), "1"); // PM_SLOW 300 ms
    EXPECT_GE(NowMs() - t0, 290);
}

// 9. Posted messages keep their order, also a burst that arrives while the owner is busy;
//    WM_QUIT ends the owner's loop.
TEST(DesktopMessages, PostedOrderAndQuit)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string w = a(std::string("create desktop ") + kVisible + " 0 0 10 10 1 inbox");
    a("log");
    std::string want;
    for (int i = 0; i < 20; i++) {
        ASSERT_EQ(b("post " + w + " 4102 " + std::to_string(i) + " 0"), "1");
        want += (i ? " | post " : "post ") + std::to_string(i);
    }
    EXPECT_EQ(b("send " + w + " 4097 0 0"), "1"); // a has read everything before this send
    EXPECT_EQ(a("log"), want);
    ASSERT_TRUE(pmtest::WriteAll(a.p.in, "sleep 300\n")); // a is busy, not reading its queue
    EXPECT_EQ(b("postn " + w + " 1000"), "1000");
    std::string line;
    ASSERT_TRUE(pmtest::ReadLine(a.p.out, line, 5000));
    EXPECT_EQ(b("send " + w + " 4097 0 0"), "1");
    want.clear();
    for (int i = 0; i < 1000; i++)
        want += (i ? " | post " : "post ") + std::to_string(i);
    EXPECT_EQ(a("log"), want);
    EXPECT_EQ(b("post " + w + " 42 0 0"), "1"); // WM_QUIT
    EXPECT_EQ(desk.Wait(a.p.pid, 5000), 0);
}

// 10. Timers arrive as WM_TIMER with their id, repeatedly, until stopped; the desktop clock is
//     the same in every program.
TEST(DesktopMessages, TimersAndClock)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string w = a(std::string("create desktop ") + kVisible + " 0 0 10 10 1 ticker");
    a("log");
    int64_t t0 = NowMs();
    EXPECT_EQ(a("timer " + w + " 7 30"), "7");
    a("sleep 200"); // not reading the queue: the ticks missed meanwhile come as one
    std::string log;
    size_t ticks = 0;
    while (ticks < 3 && NowMs() - t0 < 5000) {
        std::string more = a("log");
        for (size_t p = 0; (p = more.find(w + " timer 7", p)) != std::string::npos; p++)
            ticks++;
        log += more;
        usleep(20000);
    }
    EXPECT_EQ(a("stoptimer " + w + " 7"), "1");
    int64_t elapsed = NowMs() - t0;
    std::string last = a("log");
    for (size_t p = 0; (p = last.find(w + " timer 7", p)) != std::string::npos; p++)
        ticks++;
    EXPECT_GE(ticks, 3u) << log;
    EXPECT_LE((int64_t)ticks, (elapsed - 200) / 30 + 2) << log;
    EXPECT_EQ(a("stoptimer " + w + " 7"), "0");
    EXPECT_EQ(b("timer " + w + " 8 10"), "0"); // a window of another program is refused
    long ta = std::stol(a("time")), tb = std::stol(b("time")), ta2 = std::stol(a("time"));
    EXPECT_LE(ta, tb);
    EXPECT_LE(tb, ta2);
}

// 11. After a destroy the windows are gone in every program; WM_DESTROY reaches the window and
//     then its children.
TEST(DesktopTree, DestroyIsSeenEverywhere)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string f = a(std::string("create desktop ") + kVisible + " 0 0 10 10 1 f");
    std::string c = a("create " + f + " 0 0 0 0 0 2 c");
    std::string g = a("create " + c + " 0 0 0 0 0 3 g");
    a("log");
    EXPECT_EQ(b("destroy " + f), "1"); // destroyed on the owner's thread
    for (auto &h : {f, c, g}) {
        EXPECT_EQ(a("iswin " + h), "0");
        EXPECT_EQ(b("iswin " + h), "0");
    }
    EXPECT_EQ(a("log"), f + " destroy | " + c + " destroy | " + g + " destroy");
    EXPECT_EQ(b("destroy " + f), "0");
    EXPECT_EQ(b("iswin desktop"), "1");
    EXPECT_EQ(b("destroy 80000001"), "0"); // the desktop stays
    // handles of destroyed windows are not handed out again soon
    auto churn = Words(a("churn 500"));
    EXPECT_EQ(churn[0], "500");
    EXPECT_GE(std::stoul(churn[1], nullptr, 16), 0x80000001ul);
    for (auto &h : {f, c, g})
        EXPECT_EQ(b("iswin " + h), "0");
    // calls with handles that were never windows fail quietly, in every program
    for (const char *bad : {"80001fff", "7fffffff", "00000003", "ffffffff"}) {
        SCOPED_TRACE(bad);
        std::string h = bad;
        EXPECT_EQ(b("iswin " + h), "0");
        EXPECT_EQ(b("rel " + h + " parent"), "00000000");
        EXPECT_EQ(b("pos " + h), "fail");
        EXPECT_EQ(b("text " + h), "0:");
        EXPECT_EQ(b("class " + h), "-");
        EXPECT_EQ(b("enum " + h), "none");
        EXPECT_EQ(b("setpos " + h + " 0 1 1 1 1 3"), "0");
        EXPECT_EQ(b("settext " + h + " x"), "0");
        EXPECT_EQ(b("send " + h + " 4097 1 0"), "0");
        EXPECT_EQ(b("process " + h), "0 0 0");
    }
}

// 12. Activation and focus: WM_ACTIVATE and WM_SETFOCUS to the old and new windows, the focus
//     returns to the window that had it in a frame.
TEST(DesktopTree, ActivationAndFocusMessages)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    std::string f1 = a(std::string("create desktop ") + kVisible + " 0 0 10 10 1 f1");
    std::string e1 = a(std::string("create ") + f1 + " " + kVisible + " 0 0 5 5 2 e1");
    std::string f2 = b(std::string("create desktop ") + kVisible + " 0 0 10 10 1 f2");
    EXPECT_EQ(a("setfocus " + e1), "1");
    EXPECT_EQ(b("active"), f1);
    EXPECT_EQ(b("focus"), e1);
    a("log");
    b("log");
    EXPECT_EQ(b("setactive " + f2), "1");
    EXPECT_EQ(a("active"), f2);
    EXPECT_EQ(a("focus"), f2);
    EXPECT_EQ(a("log"), f1 + " activate 0 | " + e1 + " setfocus 0");
    EXPECT_EQ(b("log"), f2 + " activate 1 | " + f2 + " setfocus 1");
    EXPECT_EQ(b("setactive " + f1), "1");
    EXPECT_EQ(a("focus"), e1); // the focus goes back where it was in f1
    EXPECT_EQ(Words(b("enum desktop")).front(), f1);
    // hiding the active window hands the activation on
    EXPECT_EQ(b("show " + f1 + " 0"), "1");
    EXPECT_EQ(a("active"), f2);
    EXPECT_EQ(a("setactive 80000001"), "0"); // the desktop is no top-level window
}

// 13. Named shared memory, giving and getting, and named event semaphores across programs.
TEST(DesktopArena, NamedMemoryAndSemaphores)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    auto m = Words(a("alloc 100 0x13 \\SHAREMEM\\PROBE.DAT"));
    ASSERT_EQ(m[0], "0");
    unsigned long addr = std::stoul(m[1], nullptr, 16);
    EXPECT_GE(addr, 0x40000000ul);
    EXPECT_LT(addr, 0x50000000ul);
    EXPECT_EQ(a("write " + m[1] + " hello from a"), "ok");
    EXPECT_EQ(b("getnamed \\sharemem\\probe.dat"), "0 " + m[1]); // names ignore case
    EXPECT_EQ(b("read " + m[1]), "hello from a");
    EXPECT_EQ(b("getnamed \\SHAREMEM\\NONE"), "2 00000000");
    EXPECT_EQ(Words(a("alloc 100 0x13 \\SHAREMEM\\PROBE.DAT"))[0], "183"); // exists
    EXPECT_EQ(Words(a("alloc 100 0x13 NOPREFIX"))[0], "123");
    EXPECT_EQ(Words(a("alloc 0 0x13"))[0], "87");

    // an unnamed giveable object: b may not use it until a gives it
    auto g = Words(a("alloc 5000 0x213")); // PAG_READ|PAG_WRITE|PAG_COMMIT|OBJ_GIVEABLE
    ASSERT_EQ(g[0], "0");
    EXPECT_EQ(b("get " + g[1]), "5"); // not gettable
    EXPECT_EQ(a("give " + g[1] + " " + b.pid), "0");
    EXPECT_EQ(a("give " + g[1] + " 999999"), "303"); // no such program on the desktop
    EXPECT_EQ(a("free " + g[1]), "0");
    EXPECT_EQ(b("write " + g[1] + " still mine"), "ok"); // b still holds it
    EXPECT_EQ(b("free " + g[1]), "0");
    EXPECT_EQ(b("free " + g[1]), "487");

    auto s = Words(a("semcreate \\SEM32\\PROBE.SEM 0"));
    ASSERT_EQ(s[0], "0");
    EXPECT_EQ(b("semopen \\SEM32\\PROBE.SEM"), "0 " + s[1]);
    EXPECT_EQ(b("semwait " + s[1] + " 0"), "640"); // not posted: time-out at once
    int64_t t0 = NowMs();
    EXPECT_EQ(b("semwait " + s[1] + " 100"), "640");
    EXPECT_GE(NowMs() - t0, 90);
    EXPECT_EQ(a("sempost " + s[1]), "0");
    EXPECT_EQ(a("sempost " + s[1]), "299"); // already posted
    EXPECT_EQ(b("semwait " + s[1] + " -1"), "0");
    EXPECT_EQ(b("semreset " + s[1]), "0 2");
    EXPECT_EQ(b("semreset " + s[1]), "300 0");
    EXPECT_EQ(Words(b("semcreate \\SEM32\\PROBE.SEM 0"))[0], "285");
    EXPECT_EQ(b("semopen \\SEM32\\MISSING"), "187 00000000");
    EXPECT_EQ(b("semclose " + s[1]), "0");
    EXPECT_EQ(b("sempost " + s[1]), "6"); // closed in b
    EXPECT_EQ(a("sempost " + s[1]), "0"); // still open in a
}

// 14. A waiting program is released by a post from another program.
TEST(DesktopArena, SemaphoreWakesWaiterInOtherProgram)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    auto s = Words(a("semcreate \\SEM32\\WAKE 0"));
    ASSERT_EQ(s[0], "0");
    ASSERT_EQ(b("semopen \\SEM32\\WAKE")[0], '0');
    ASSERT_TRUE(pmtest::WriteAll(b.p.in, "semwait " + s[1] + " 5000\n"));
    usleep(100000);
    int64_t t0 = NowMs();
    EXPECT_EQ(a("sempost " + s[1]), "0");
    std::string line;
    ASSERT_TRUE(pmtest::ReadLine(b.p.out, line, 5000));
    EXPECT_EQ(line, "0");
    EXPECT_LT(NowMs() - t0, 1000);
}

// 15. What a program held is released when it ends: windows, names, semaphores.
TEST(DesktopArena, ProgramEndReleasesWhatItHeld)
{
    START_DESKTOP(desk);
    START_PROBE(b, desk);
    std::string addr;
    {
        START_PROBE(a, desk);
        addr = Words(a("alloc 4096 0x13 \\SHAREMEM\\GONE"))[1];
        ASSERT_EQ(a("semcreate \\SEM32\\GONE 1")[0], '0');
        ASSERT_EQ(a("exit 0", 300), "<no answer>");
        EXPECT_EQ(desk.Wait(a.p.pid, 5000), 0);
    }
    std::string r = "0";
    for (int i = 0; i < 100 && r[0] == '0'; i++) {
        r = b("getnamed \\SHAREMEM\\GONE");
        usleep(10000);
    }
    EXPECT_EQ(r, "2 00000000");
    EXPECT_EQ(b("semopen \\SEM32\\GONE"), "187 00000000");
    // the pages come back zeroed for the next owner
    auto again = Words(b("alloc 4096 0x13 \\SHAREMEM\\NEXT"));
    EXPECT_EQ(again[1], addr);
    EXPECT_EQ(b("read " + again[1]), "");
}

// 15b. A give that the giver already made is answered without the daemon, but what the daemon
// holds stays the truth: a hold the receiver freed is given anew, and a receiver that ended is
// no process to give to.
TEST(DesktopArena, RepeatedGiveFollowsTheDaemonsRecord)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    auto g = Words(a("alloc 4096 0x213")); // PAG_READ|PAG_WRITE|PAG_COMMIT|OBJ_GIVEABLE
    ASSERT_EQ(g[0], "0");
    EXPECT_EQ(a("give " + g[1] + " " + b.pid), "0");
    EXPECT_EQ(a("give " + g[1] + " " + b.pid), "0");
    EXPECT_EQ(b("free " + g[1]), "0");
    EXPECT_EQ(b("free " + g[1]), "5"); // b holds it no more
    EXPECT_EQ(a("give " + g[1] + " " + b.pid), "0");
    EXPECT_EQ(b("free " + g[1]), "0"); // given again for real
    std::string gone;
    {
        START_PROBE(c, desk);
        gone = c.pid;
        EXPECT_EQ(a("give " + g[1] + " " + gone), "0");
        EXPECT_EQ(a("give " + g[1] + " " + gone), "0");
        ASSERT_EQ(c("exit 0", 300), "<no answer>");
        EXPECT_EQ(desk.Wait(c.p.pid, 5000), 0);
    }
    std::string r = "0"; // until the daemon has seen the connection close
    for (int i = 0; i < 200 && r == "0"; i++) {
        r = a("give " + g[1] + " " + gone);
        usleep(10000);
    }
    EXPECT_EQ(r, "303");
    EXPECT_EQ(a("free " + g[1]), "0");
    EXPECT_EQ(a("give " + g[1] + " " + b.pid), "487"); // the object is gone
}

// 16. Settings and the event log reach programs; two desktops do not see each other.
TEST(DesktopDaemon, SettingsEventLogAndIsolation)
{
    pmtest::Desktop desk1(pmtest::Desktop::Options{
        {"--screen", "800x600", "--drives", "C=/;D=/tmp", "--set", "color=blue"}});
    ASSERT_TRUE(desk1.ok()) << desk1.error();
    START_DESKTOP(desk2);
    START_PROBE(a, desk1);
    START_PROBE(b, desk2);
    EXPECT_EQ(a("sysval 20"), "800");
    EXPECT_EQ(a("sysval 21"), "600");
    EXPECT_EQ(a("sysval 1"), "500");
    EXPECT_EQ(a("setting drives"), "[C=/;D=/tmp]");
    EXPECT_EQ(a("setting color"), "[blue]");
    EXPECT_EQ(a("setting name"), "[" + desk1.name() + "]");
    EXPECT_EQ(b("setting drives"), "[C=/]");
    EXPECT_EQ(b("sysval 20"), "1024");
    std::string w = a(std::string("create desktop ") + kVisible + " 0 0 10 10 1 only in one");
    EXPECT_EQ(b("iswin " + w), "0");
    EXPECT_EQ(b("enum desktop"), "-");
    EXPECT_EQ(b("text " + w), "0:");
    EXPECT_EQ(a("logevent beep 420 1000"), "1");
    EXPECT_NE(a("events").find(" " + a.pid + " beep 420 1000"), std::string::npos);
    EXPECT_NE(desk1.EventLog().find("beep 420 1000"), std::string::npos);
    EXPECT_EQ(desk2.EventLog().find("beep"), std::string::npos);
}

// 17. The pointer: position and shape are the desktop's, the same for every program.
TEST(DesktopDaemon, PointerPositionAndShape)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    START_PROBE(b, desk);
    EXPECT_EQ(a("setptr 100 200"), "1");
    EXPECT_EQ(a("setshape 3"), "1"); // SPTR_WAIT
    EXPECT_EQ(b("ptr"), "100 200 80010003");
    EXPECT_EQ(a("setptr 5000 -3"), "1"); // kept on the screen
    EXPECT_EQ(b("ptr"), "1023 0 80010003");
}

// 18. The daemon survives bad requests; the connection that sent them is dropped (or answered
//     with an error), and other programs go on.
TEST(DesktopDaemon, SurvivesBadRequests)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    std::string w = a(std::string("create desktop ") + kVisible + " 0 0 10 10 1 survivor");
    namespace P = plat::proto;
    auto connect = [&]() {
        std::string addr = P::DesktopAddress(desk.name());
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        memcpy(sa.sun_path, addr.data(), addr.size());
        EXPECT_EQ(::connect(fd, (sockaddr *)&sa, offsetof(sockaddr_un, sun_path) + addr.size()), 0);
        return fd;
    };
    auto hello = [&](int fd) {
        P::Hello h{};
        h.h = {P::HELLO, sizeof h};
        h.kind = P::kProcess;
        h.pid = (uint32_t)getpid();
        EXPECT_EQ(send(fd, &h, sizeof h, 0), (ssize_t)sizeof h);
        char buf[256];
        return recv(fd, buf, sizeof buf, 0) == (ssize_t)sizeof(P::HelloReply);
    };
    // true when the daemon closed the connection
    auto closed = [](int fd) {
        char buf[64];
        timeval tv{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return recv(fd, buf, sizeof buf, 0) == 0;
    };
    struct Garbage {
        const char *what;
        std::vector<char> bytes;
        bool needHello;
    };
    auto bytes = [](const void *p, size_t n) {
        return std::vector<char>((const char *)p, (const char *)p + n);
    };
    P::HwndReq shortReq{{P::DESTROY_WINDOW, 4}, 0x80000005, 0};
    P::Hdr unknown{9999, sizeof(P::Hdr)};
    P::Hdr before{P::SET_POS, sizeof(P::SetPosReq)};
    P::SetPosReq wrongLen{{P::SET_POS, sizeof(P::SetPosReq) + 4}, 0x80000001, 0, 0, 0, 0, 0, 0, 0};
    P::Hello fakePid{{P::HELLO, sizeof(P::Hello)}, P::kProcess, 1, 1, 0, {}};
    P::CreateReq fromProcess{};
    fromProcess.h = {P::CREATE_WINDOW, sizeof fromProcess};
    std::vector<Garbage> cases = {
        {"three bytes", {1, 2, 3}, false},
        {"request before hello", bytes(&before, sizeof before), false},
        {"hello naming another process", bytes(&fakePid, sizeof fakePid), false},
        {"length field too short", bytes(&shortReq, sizeof shortReq), true},
        {"unknown request", bytes(&unknown, sizeof unknown), true},
        {"length field disagrees", bytes(&wrongLen, sizeof wrongLen), true},
        {"create on a process connection", bytes(&fromProcess, sizeof fromProcess), true},
    };
    for (auto &g : cases) {
        int fd = connect();
        if (g.needHello) {
            ASSERT_TRUE(hello(fd)) << g.what;
        }
        ASSERT_EQ(send(fd, g.bytes.data(), g.bytes.size(), 0), (ssize_t)g.bytes.size()) << g.what;
        EXPECT_TRUE(closed(fd)) << g.what;
        close(fd);
        EXPECT_EQ(a("text " + w), "8:survivor") << "after " << g.what;
    }
    // bad values get error answers and the connection goes on
    int fd = connect();
    ASSERT_TRUE(hello(fd));
    uint32_t hw = (uint32_t)std::stoul(w, nullptr, 16);
    struct {
        P::SetPosReq rq;
        int32_t err;
    } bad[] = {
        {{{P::SET_POS, sizeof(P::SetPosReq)}, 0x80000fff, 0, 0, 0, 0, 0, 1, 0},
         0x1001}, // no such window
        {{{P::SET_POS, sizeof(P::SetPosReq)}, 0x00000123, 0, 0, 0, 0, 0, 1, 0},
         0x1001},                                                                  // not a handle
        {{{P::SET_POS, sizeof(P::SetPosReq)}, hw, 0, 0, 0, -1, -1, 1, 0}, 0x1003}, // bad size
        {{{P::SET_POS, sizeof(P::SetPosReq)}, 0x80000001, 0, 0, 0, 9, 9, 1, 0},
         0x1001}, // the desktop
        {{{P::SET_POS, sizeof(P::SetPosReq)}, 0x80000001, 0x80000fff, 0, 0, 0, 0, 4, 0},
         0x1001}, // bad sibling
    };
    for (auto &b : bad) {
        ASSERT_EQ(send(fd, &b.rq, sizeof b.rq, 0), (ssize_t)sizeof b.rq);
        P::PosReply r{};
        ASSERT_GE(recv(fd, &r, sizeof r, 0), (ssize_t)sizeof(P::Reply));
        EXPECT_EQ(r.r.err, b.err);
    }
    P::ArenaReq free{{P::ARENA_FREE, sizeof(P::ArenaReq)}, 0x41234000, 0, 0, 0};
    ASSERT_EQ(send(fd, &free, sizeof free, 0), (ssize_t)sizeof free);
    P::Reply r{};
    ASSERT_EQ(recv(fd, &r, sizeof r, 0), (ssize_t)sizeof r);
    EXPECT_EQ(r.err, 487);
    // an event text of 100,000 bytes is kept as its first 4096 (1,000 of them held 146 MB)
    {
        std::vector<char> pkt(sizeof(P::Hdr) + 100000, 'y');
        P::Hdr lh{P::LOG_EVENT, (uint32_t)pkt.size()};
        memcpy(pkt.data(), &lh, sizeof lh);
        ASSERT_EQ(send(fd, pkt.data(), pkt.size(), 0), (ssize_t)pkt.size());
        ASSERT_EQ(recv(fd, &r, sizeof r, 0), (ssize_t)sizeof r);
        EXPECT_EQ(r.err, 0);
        std::string log = desk.EventLog();
        EXPECT_NE(log.find(" " + std::string(4096, 'y') + "\n"), std::string::npos);
        EXPECT_EQ(log.find(std::string(4097, 'y')), std::string::npos);
    }
    // disconnect in the middle: half a conversation, then gone
    ASSERT_EQ(send(fd, &free, sizeof free, 0), (ssize_t)sizeof free);
    close(fd);
    EXPECT_EQ(a("text " + w), "8:survivor");

    // random values in requests of the right sizes: errors or drops, never a crash
    const size_t sizes[] = {sizeof(P::Hdr),       sizeof(P::HwndReq),    sizeof(P::PairReq),
                            sizeof(P::SetPosReq), sizeof(P::SetBitsReq), sizeof(P::SetWordsReq),
                            sizeof(P::ArenaReq),  sizeof(P::SemReq),     sizeof(P::CreateReq) + 7};
    const uint32_t ops[] = {P::DESTROY_WINDOW, P::SET_POS,    P::SET_BITS,        P::SET_TEXT,
                            P::GET_TEXT,       P::SET_WORDS,  P::SET_PARENT,      P::SET_OWNER,
                            P::SET_ACTIVE,     P::SET_FOCUS,  P::SET_POINTER_POS, P::SET_CAPTURE,
                            P::ARENA_ALLOC,    P::ARENA_GET,  P::ARENA_GIVE,      P::ARENA_FREE,
                            P::ARENA_QUERY,    P::SEM_CREATE, P::SEM_OPEN,        P::SEM_CLOSE,
                            P::LOG_EVENT,      P::SET_HOOK};
    uint32_t seed = 12345;
    auto rnd = [&] {
        seed = seed * 1103515245 + 12345;
        return seed >> 8;
    };
    // handles that exist, so that some requests get past the checks
    const uint32_t live[] = {0x80000001, 0x80000002, hw, 1, 2, 3, 4, 0};
    fd = -1;
    int dropped = 0;
    for (int i = 0; i < 400; i++) {
        if (fd < 0) {
            fd = connect();
            ASSERT_TRUE(hello(fd));
        }
        std::vector<uint32_t> words(sizes[rnd() % 9] / 4 + 1);
        for (auto &x : words)
            x = rnd() % 3 ? live[rnd() % 8] : rnd() * 2654435761u;
        size_t n = sizes[rnd() % 9];
        words.resize(n / 4 + 1);
        P::Hdr h{ops[rnd() % (sizeof ops / sizeof ops[0])], (uint32_t)n};
        memcpy(words.data(), &h, sizeof h);
        ASSERT_EQ(send(fd, words.data(), n, MSG_NOSIGNAL), (ssize_t)n);
        char buf[512];
        timeval tv{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ssize_t r = recv(fd, buf, sizeof buf, 0);
        ASSERT_GE(r, 0) << "no answer to request " << i;
        if (r == 0) {
            close(fd);
            fd = -1;
            dropped++;
        }
    }
    if (fd >= 0)
        close(fd);
    EXPECT_GT(dropped, 0); // some were of the wrong size for their operation
    EXPECT_EQ(a("rel 80000001 parent"), "00000000");
    EXPECT_EQ(a("pid").substr(0, a.pid.size()), a.pid);
}

// 18b. A desktop stopped on request (pmdesk --stop): its programs' message loops end.
TEST(DesktopDaemon, StopOnRequestEndsPrograms)
{
    START_DESKTOP(desk);
    START_PROBE(a, desk);
    ASSERT_EQ(a("create desktop 0 0 0 1 1 1 x").size(), 8u);
    std::string stop = pmtest::BinDir() + "/pmdesk --stop " + desk.name();
    EXPECT_EQ(system(stop.c_str()), 0);
    EXPECT_EQ(desk.Wait(a.p.pid, 5000), 0);
    EXPECT_NE(system(stop.c_str()), 0); // nothing left to stop
}

// 19. pmdesk --exec: the program runs inside the desktop, its exit code is the daemon's, and
//     the other programs of the desktop end with it.
// True once process pid has ended: gone, or a zombie. A program that escaped the desktop's
// process groups (setsid) is reparented to init when its parent ends, and init reaps it when it
// gets to it (under load, seconds later); until then kill(pid, 0) still succeeds on the zombie.
bool Ended(pid_t pid)
{
    if (kill(pid, 0) != 0)
        return true;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size())
        return true;
    char state = stat[paren + 2];
    return state == 'Z' || state == 'X';
}

TEST(DesktopDaemon, ExecRunsProgramAndStopsDesktop)
{
    std::string bin = pmtest::BinDir();
    std::string name = "x" + std::to_string(getpid());
    std::string pidFile = "/tmp/pmdesk-exec-" + name, out = pidFile + ".out";
    // The program started with --exec leaves a probe in a session of its own (out of reach of
    // the desktop's process-group kill), waits until the probe has joined the desktop, and ends
    // with 7; the desktop then stops, and the probe ends because its desktop went away.
    std::string script = "test \"$PMDESK\" = " + name + " || exit 40; " + bin + "/pmdesk --check " +
                         name + " || exit 41; setsid " + bin + "/probe desk --idle >" + out +
                         " & echo $! > " + pidFile + "; n=0; until grep -q '^ready' " + out +
                         "; do n=$((n+1)); [ $n -gt 1500 ] && exit 42; "
                         "sleep 0.02; done; exit 7";
    pid_t p = fork();
    if (p == 0) {
        execl((bin + "/pmdesk").c_str(), "pmdesk", "--name", name.c_str(), "--no-shell", "--exec",
              "sh", "-c", script.c_str(), (char *)nullptr);
        _exit(127);
    }
    int st = 0;
    ASSERT_EQ(waitpid(p, &st, 0), p);
    EXPECT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 7);
    FILE *f = fopen(pidFile.c_str(), "r");
    ASSERT_NE(f, nullptr);
    int probe = 0;
    ASSERT_EQ(fscanf(f, "%d", &probe), 1);
    fclose(f);
    unlink(pidFile.c_str());
    unlink(out.c_str());
    bool gone = false;
    for (int i = 0; i < 200 && !gone; i++) {
        gone = Ended(probe);
        if (!gone)
            usleep(10000);
    }
    EXPECT_TRUE(gone);
    if (!gone)
        kill(probe, SIGKILL);
    EXPECT_NE(system((bin + "/pmdesk --check " + name).c_str()), 0);
}

// 19b. A desktop that is stopped ends its program's whole process group before it exits:
//      a member that is not the daemon's child and takes a while to end is waited for, one
//      that ignores SIGTERM is killed after the grace.
TEST(DesktopDaemon, StopEndsTheProgramsGroupBeforeExiting)
{
    std::string bin = pmtest::BinDir();
    struct Case {
        const char *trap;
        int64_t atLeastMs, below;
    } cases[] = {
        {"sleep 0.3; exit 0", 250, 2000}, // ends 0.3 s after SIGTERM, within the grace
        {"", 450, 3000},                  // ignores SIGTERM (so does its sleep): SIGKILL
    };
    for (const auto &c : cases) {
        std::string name = "g" + std::to_string(getpid());
        std::string pidFile = "/tmp/pmdesk-group-" + name;
        unlink(pidFile.c_str());
        // The member names itself once its trap is set, so the stop cannot come before it.
        std::string script = std::string("sh -c 'trap \"") + c.trap + "\" TERM; echo $$ > " +
                             pidFile + "; while :; do sleep 0.05; done' & wait";
        pid_t p = fork();
        if (p == 0) {
            execl((bin + "/pmdesk").c_str(), "pmdesk", "--name", name.c_str(), "--no-shell",
                  "--exec", "sh", "-c", script.c_str(), (char *)nullptr);
            _exit(127);
        }
        int member = 0;
        for (int i = 0; i < 500 && member == 0; i++) {
            FILE *f = fopen(pidFile.c_str(), "r");
            if (f && fscanf(f, "%d", &member) != 1)
                member = 0;
            if (f)
                fclose(f);
            if (member == 0)
                usleep(10000);
        }
        unlink(pidFile.c_str());
        ASSERT_NE(member, 0) << c.trap;
        int64_t t0 = NowMs();
        kill(p, SIGTERM);
        ASSERT_EQ(waitpid(p, nullptr, 0), p);
        int64_t took = NowMs() - t0;
        EXPECT_TRUE(Ended(member)) << c.trap;
        EXPECT_GE(took, c.atLeastMs) << c.trap;
        EXPECT_LT(took, c.below) << c.trap;
        if (!Ended(member))
            kill(member, SIGKILL);
    }
}

} // namespace

namespace {

// Runs pmdesk with args; returns its exit code (-1 when it did not end within ms and was killed)
// and its standard error in err.
int RunPmdesk(const std::vector<std::string> &args, std::string &err, int ms = 3000)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return -2;
    pid_t p = fork();
    if (p == 0) {
        dup2(pipeFd[1], 2);
        close(pipeFd[0]);
        close(pipeFd[1]);
        std::string bin = pmtest::BinDir() + "/pmdesk";
        std::vector<char *> av = {const_cast<char *>("pmdesk")};
        for (auto &a : args)
            av.push_back(const_cast<char *>(a.c_str()));
        av.push_back(nullptr);
        execv(bin.c_str(), av.data());
        _exit(127);
    }
    close(pipeFd[1]);
    int code = -1;
    int64_t end = NowMs() + ms;
    for (;;) {
        int st = 0;
        if (waitpid(p, &st, WNOHANG) == p) {
            code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            break;
        }
        if (NowMs() > end) {
            kill(p, SIGKILL);
            waitpid(p, &st, 0);
            break;
        }
        usleep(5000);
    }
    err.clear();
    char buf[512];
    fcntl(pipeFd[0], F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;)
        err.append(buf, (size_t)n);
    close(pipeFd[0]);
    return code;
}

} // namespace

// 20. The command line refuses what cannot be used, at once: a settings file that is not a
//     regular file (a FIFO blocked the open; /dev/zero was read without end) or is larger than
//     1 MiB, and a --ready-fd that is not the number of an open descriptor ("abc" wrote to
//     standard input). A good settings file is read as before.
TEST(DesktopDaemon, CommandLineRefusals)
{
    char dir[] = "/tmp/pmdesk-args-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string fifo = std::string(dir) + "/fifo", big = std::string(dir) + "/big",
                good = std::string(dir) + "/good";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream out(big);
        out << "# a comment line, repeated past the limit\n";
        for (int i = 0; i < 40000; i++)
            out << "# padding padding padding padding\n";
    }
    std::ofstream(good) << "# settings\nscreen=800x600\n";
    std::string name = "args" + std::to_string(getpid());
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{"--settings", "/dev/zero"}, 2, "pmdesk: /dev/zero is not a regular file\n"},
        {{"--settings", fifo}, 2, "pmdesk: " + fifo + " is not a regular file\n"},
        {{"--settings", dir}, 2, "pmdesk: " + std::string(dir) + " is not a regular file\n"},
        {{"--settings", big}, 2, "pmdesk: " + big + " is larger than 1 MiB\n"},
        {{"--ready-fd", "abc"},
         2,
         "pmdesk: --ready-fd needs the number of an open descriptor, not 'abc'\n"},
        {{"--ready-fd", "3x"},
         2,
         "pmdesk: --ready-fd needs the number of an open descriptor, not '3x'\n"},
        {{"--ready-fd", "-1"},
         2,
         "pmdesk: --ready-fd needs the number of an open descriptor, not '-1'\n"},
        {{"--ready-fd", "999"},
         2,
         "pmdesk: --ready-fd needs the number of an open descriptor, not '999'\n"},
        {{"--settings", good, "--ready-fd", "2"}, 0, "ready\n"}, // our pipe is its fd 2
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"--name", name, "--no-shell"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--exec", "true"});
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::string err;
        EXPECT_EQ(RunPmdesk(args, err), c.code);
        // The reason is the first line; a usage error goes on with the usage and --help.
        EXPECT_EQ(err.substr(0, c.message.size()), c.message);
        if (c.args[0] == "--ready-fd" && c.code == 2) {
            EXPECT_NE(err.find("Try 'pmdesk --help'."), std::string::npos);
        }
    }
    unlink(fifo.c_str());
    unlink(big.c_str());
    unlink(good.c_str());
    rmdir(dir);
}
