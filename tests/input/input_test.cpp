/*
 * input_test.cpp: the system input queue across processes, on private desktops: typing through
 * pminput into a pmapp window that logs its WM_CHAR and button messages (LOGINPUT), keyboard
 * layouts with dead keys and AltGr, double clicks, disabled windows and windows behind a modal
 * dialog, journal playback through a test hook module (wait times, self release, a crashing and
 * a hanging hook), the keyboard device, and bad input.
 */
#include "pmtesting.h"

#include "os2.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One line of pmapp's event log: its time, event and fields.
struct Event {
    long time = 0;
    std::string name;
    std::map<std::string, std::string> f;
    long Num(const std::string &k) const
    {
        return f.count(k) ? std::stol(f.at(k), nullptr, 0) : -1;
    }
};

std::vector<Event> ReadLog(const std::string &path)
{
    std::vector<Event> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        Event e;
        ss >> e.time >> e.name;
        std::string kv;
        while (ss >> kv) {
            size_t eq = kv.find('=');
            if (eq != std::string::npos)
                e.f[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        out.push_back(e);
    }
    return out;
}

// The entry field (id 110) takes the focus and logs; button 112 is live, 111 disabled; the
// command of 113 opens a modal dialog.
const char *kTemplate = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Typing", 100, 40, 200, 400, 300
        LOGINPUT
        ON CLOSE QUIT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
        PUSHBUTTON "Off", 111, 10, 60, 90, 24, WS_DISABLED
        PUSHBUTTON "On", 112, 110, 60, 90, 24
        PUSHBUTTON "Dialog", 113, 210, 60, 90, 24
            ON CLICK OPEN 200
    END
END
DLGTEMPLATE 200
BEGIN
    DIALOG "Modal", 200, 500, 100, 200, 100
    BEGIN
        PUSHBUTTON "OK", DID_OK, 10, 10, 60, 24
    END
END
)";

class InputTest : public ::testing::Test {
  protected:
    void Start(std::vector<std::string> opts = {})
    {
        desk_ = std::make_unique<pmtest::Desktop>(pmtest::Desktop::Options{opts, false});
        ASSERT_TRUE(desk_->ok()) << desk_->error();
        tpl_ = desk_->tempDir() + "/input.tpl";
        log_ = desk_->tempDir() + "/input.log";
        std::ofstream(tpl_) << kTemplate;
        setenv("PMDESK", desk_->name().c_str(), 1); // this process's own calls (one desktop each)
        app_ = desk_->Spawn("pmapp", {tpl_, "--log", log_});
        ASSERT_TRUE(
            WaitFor([](const Event &e) { return e.name == "FOCUS" && e.f.at("id") == "110"; }, 1));
        for (const Event &e : ReadLog(log_))
            if (e.name == "SHOW")
                frame_ = e.Num("hwnd");
    }

    // Waits until `count` lines match.
    template <class P> bool WaitFor(P pred, size_t count, int timeoutMs = 5000)
    {
        for (int waited = 0;; waited += 20) {
            size_t n = 0;
            for (const Event &e : ReadLog(log_))
                if (pred(e))
                    n++;
            if (n >= count)
                return true;
            if (waited >= timeoutMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    int Run(const std::string &program, const std::vector<std::string> &args, int timeoutMs = 10000)
    {
        return desk_->Wait(desk_->Spawn(program, args), timeoutMs);
    }

    // CHAR lines of the entry field.
    std::vector<Event> Chars()
    {
        std::vector<Event> out;
        for (const Event &e : ReadLog(log_))
            if (e.name == "CHAR" && e.f.at("id") == "110")
                out.push_back(e);
        return out;
    }
    std::vector<Event> Buttons(const std::string &id)
    {
        std::vector<Event> out;
        for (const Event &e : ReadLog(log_))
            if (e.name == "BUTTON" && e.f.at("id") == id)
                out.push_back(e);
        return out;
    }
    // The characters of the key presses that gave one.
    std::string Typed()
    {
        std::string s;
        for (const Event &e : Chars())
            if (!(e.Num("flags") & KC_KEYUP) && (e.Num("flags") & KC_CHAR))
                s += (char)e.Num("char");
        return s;
    }

    // Where a control of the frame lies on the desktop (its middle).
    void Middle(int id, long &x, long &y)
    {
        HWND client = WinWindowFromID((HWND)frame_, FID_CLIENT);
        HWND c = WinWindowFromID(client, id);
        SWP swp{};
        WinQueryWindowPos(c, &swp);
        POINTL p{swp.x + swp.cx / 2, swp.y + swp.cy / 2};
        WinMapWindowPoints(client, HWND_DESKTOP, &p, 1);
        x = p.x;
        y = p.y;
    }

    std::unique_ptr<pmtest::Desktop> desk_;
    std::string tpl_, log_;
    pid_t app_ = -1;
    long frame_ = 0;
};

TEST_F(InputTest, TypesHelloWorldOnUs)
{
    Start();
    ASSERT_EQ(Run("pminput", {"type", "Hello, World!"}), 0);
    ASSERT_TRUE(WaitFor(
        [](const Event &e) {
            return e.name == "CHAR" && e.f.at("id") == "110" && e.f.at("char") == "33";
        },
        2));
    EXPECT_EQ(Typed(), "Hello, World!");
    // The first keys exactly: Shift down, H down and up under Shift, Shift up.
    std::vector<Event> c = Chars();
    ASSERT_GE(c.size(), 4u);
    const long want[][4] = {{0x1006, 42, 0, VK_SHIFT},
                            {0x100D, 35, 'H', 0},
                            {0x114D, 35, 'H', 0},
                            {0x104E, 42, 0, VK_SHIFT}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c[i].Num("flags"), want[i][0]) << i;
        EXPECT_EQ(c[i].Num("scan"), want[i][1]) << i;
        EXPECT_EQ(c[i].Num("char"), want[i][2]) << i;
        EXPECT_EQ(c[i].Num("vk"), want[i][3]) << i;
        EXPECT_EQ(c[i].Num("repeat"), 1) << i;
    }
    // The field takes the typed characters; what it does not handle (releases, Shift) reaches its
    // owner, the client, and on to the frame.
    size_t client = 0, left = 0;
    for (const Event &e : ReadLog(log_))
        if (e.name == "CHAR" && e.f.at("id") == "0")
            client++;
    for (const Event &e : c)
        if ((e.Num("flags") & KC_KEYUP) || !(e.Num("flags") & KC_CHAR))
            left++;
    EXPECT_EQ(client, 2 * left);
    EXPECT_EQ(left, c.size() - 13);
}

// Dead keys and AltGr on de and fr, in two code pages: the key messages that carry a character
// (or a dead key), with their exact flags.
TEST_F(InputTest, DeadKeysAndAltGr)
{
    struct Msg {
        long flags;
        long ch;
    };
    struct Case {
        const char *layout;
        const char *page;
        const char *text;
        std::vector<Msg> want;
    };
    const Case cases[] = {
        // é: dead acute (scan 13) then e; ê: dead circumflex (41) then e; ü its own key (26); @ AltGr+q.
        {"de",
         "850",
         "éêü@",
         {{0x1205, 0xEF},
          {0x1345, 0xEF},
          {0x1405, 0x82},
          {0x1545, 0x82},
          {0x1205, '^'},
          {0x1345, '^'},
          {0x0405, 0x88},
          {0x0545, 0x88},
          {0x1005, 0x81},
          {0x1145, 0x81},
          {0x1025, '@'},
          {0x1165, '@'}}},
        // € is AltGr+e; 850 has no byte for it.
        {"de", "850", "€", {{0x3024, 0}, {0x3164, 0}}}, // KC_INVALIDCHAR, no KC_CHAR
        {"de", "1252", "€", {{0x1025, 0x80}, {0x1165, 0x80}}},
        // fr: é its own key (3); ê dead circumflex (26) then e; ü Shift+dead diaeresis then u;
        // @ AltGr+à (11).
        {"fr",
         "850",
         "éêü@",
         {{0x1005, 0x82},
          {0x1145, 0x82},
          {0x1205, '^'},
          {0x1345, '^'},
          {0x1405, 0x88},
          {0x1545, 0x88},
          {0x020D, 0xF9},
          {0x034D, 0xF9},
          {0x1405, 0x81},
          {0x1545, 0x81},
          {0x1025, '@'},
          {0x1165, '@'}}},
        {"fr", "1252", "€", {{0x1025, 0x80}, {0x1165, 0x80}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.page + " " + c.text);
        Start({"--keyboard", c.layout, "--codepage", c.page});
        ASSERT_EQ(Run("pminput", {"type", c.text}), 0);
        ASSERT_TRUE(
            WaitFor([](const Event &e) { return e.name == "CHAR" && e.f.at("id") == "110"; },
                    c.want.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::vector<Msg> got;
        for (const Event &e : Chars()) {
            long f = e.Num("flags");
            if (f & (KC_CHAR | KC_DEADKEY | KC_COMPOSITE | KC_INVALIDCHAR))
                got.push_back({f, e.Num("char")});
        }
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].flags, c.want[i].flags)
                << "message " << i << std::hex << " got 0x" << got[i].flags;
            EXPECT_EQ(got[i].ch, c.want[i].ch) << "message " << i;
        }
        desk_.reset();
    }
}

// A second click inside the double-click time is a double click; one outside it is a click.
// Disabled buttons and windows behind a modal dialog get nothing.
TEST_F(InputTest, ClicksDoubleClicksAndBlockedWindows)
{
    Start({"--dblclk", "400"});
    long x, y;
    Middle(112, x, y);
    std::string sx = std::to_string(x), sy = std::to_string(y);
    ASSERT_EQ(Run("pminput", {"move", sx, sy, "click", "sleep", "100", "click"}), 0);
    ASSERT_EQ(Run("pminput", {"sleep", "600", "click", "sleep", "600", "click"}), 0);
    ASSERT_TRUE(
        WaitFor([](const Event &e) { return e.name == "BUTTON" && e.f.at("id") == "112"; }, 8));
    std::vector<std::string> msgs;
    for (const Event &e : Buttons("112"))
        msgs.push_back(e.f.at("msg"));
    std::vector<std::string> want = {"WM_BUTTON1DOWN", "WM_BUTTON1UP",   "WM_BUTTON1DBLCLK",
                                     "WM_BUTTON1UP",   "WM_BUTTON1DOWN", "WM_BUTTON1UP",
                                     "WM_BUTTON1DOWN", "WM_BUTTON1UP"};
    EXPECT_EQ(msgs, want);
    // In the button's own coordinates: its middle.
    HWND client = WinWindowFromID((HWND)frame_, FID_CLIENT);
    SWP swp{};
    WinQueryWindowPos(WinWindowFromID(client, 112), &swp);
    EXPECT_EQ(Buttons("112")[0].Num("x"), swp.cx / 2);
    EXPECT_EQ(Buttons("112")[0].Num("y"), swp.cy / 2);

    // Capture: pressed on the button, released over the entry field: the release goes to the
    // button, in its coordinates (outside it), and does not click it. (The release waits until the
    // button has taken the capture: the input queue does not wait for a program to finish a
    // message.)
    auto count = [&](const char *name, const char *id) {
        size_t n = 0;
        for (const Event &e : ReadLog(log_))
            if (e.name == name && e.f.at("id") == id)
                n++;
        return n;
    };
    // The clicks above post their commands: wait until the last of them is logged.
    size_t commands = count("COMMAND", "112");
    for (int quiet = 0, i = 0; quiet < 15 && i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        size_t now = count("COMMAND", "112");
        quiet = now == commands ? quiet + 1 : 0;
        commands = now;
    }
    long ex, ey;
    Middle(110, ex, ey);
    HWND button = WinWindowFromID(client, 112);
    ASSERT_EQ(Run("pminput", {"sleep", "500", "press"}), 0);
    for (int i = 0; i < 250 && WinQueryCapture(HWND_DESKTOP) != button; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(WinQueryCapture(HWND_DESKTOP), button);
    ASSERT_EQ(Run("pminput", {"move", std::to_string(ex), std::to_string(ey), "release"}), 0);
    ASSERT_TRUE(
        WaitFor([](const Event &e) { return e.name == "BUTTON" && e.f.at("id") == "112"; }, 10));
    Event rel = Buttons("112").back();
    EXPECT_EQ(rel.f.at("msg"), "WM_BUTTON1UP");
    EXPECT_EQ(rel.Num("x"), ex - x + swp.cx / 2);
    EXPECT_EQ(rel.Num("y"), ey - y + swp.cy / 2);
    EXPECT_TRUE(Buttons("110").empty());
    EXPECT_EQ(count("COMMAND", "112"), commands);

    // The disabled button: nothing, for it or for the windows below it; the live one still works.
    long dx, dy;
    Middle(111, dx, dy);
    ASSERT_EQ(Run("pminput", {"move", std::to_string(dx), std::to_string(dy), "click", "move", sx,
                              sy, "sleep", "500", "click"}),
              0);
    ASSERT_TRUE(
        WaitFor([](const Event &e) { return e.name == "BUTTON" && e.f.at("id") == "112"; }, 12))
        << std::ifstream(log_).rdbuf();
    EXPECT_TRUE(Buttons("111").empty());
    EXPECT_TRUE(Buttons("0").empty());

    // A modal dialog disables its owner: a click on the owner's button delivers nothing.
    long ox, oy;
    Middle(113, ox, oy);
    ASSERT_EQ(
        Run("pminput", {"move", std::to_string(ox), std::to_string(oy), "sleep", "500", "click"}),
        0);
    ASSERT_TRUE(
        WaitFor([](const Event &e) { return e.name == "SHOW" && e.f.at("win") == "200"; }, 1));
    size_t before = Buttons("112").size();
    ASSERT_EQ(Run("pminput", {"move", sx, sy, "sleep", "500", "click", "sleep", "300"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Buttons("112").size(), before);
}

// A press on a window of an inactive frame activates the frame first, then the press arrives.
TEST_F(InputTest, ClickActivatesInactiveFrame)
{
    Start();
    std::string other = desk_->tempDir() + "/other.tpl", otherLog = desk_->tempDir() + "/other.log";
    std::ofstream(other)
        << "WINDOWTEMPLATE 300 BEGIN FRAME \"Other\", 300, 600, 500, 200, 100 END\n";
    desk_->Spawn("pmapp", {other, "--log", otherLog});
    std::string all;
    for (int i = 0; i < 250 && all.find(" ACTIVATE ") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(otherLog);
        all.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_TRUE(WaitFor(
        [](const Event &e) { return e.name == "DEACTIVATE" && e.f.at("win") == "100"; }, 1));
    long x, y;
    Middle(112, x, y);
    ASSERT_EQ(Run("pminput", {"move", std::to_string(x), std::to_string(y), "click"}), 0);
    ASSERT_TRUE(
        WaitFor([](const Event &e) { return e.name == "BUTTON" && e.f.at("id") == "112"; }, 2));
    std::vector<std::string> order;
    for (const Event &e : ReadLog(log_))
        if ((e.name == "ACTIVATE" && e.f.at("win") == "100") ||
            (e.name == "BUTTON" && e.f.at("id") == "112"))
            order.push_back(e.name + (e.name == "BUTTON" ? " " + e.f.at("msg") : ""));
    std::vector<std::string> want = {"ACTIVATE", "ACTIVATE", "BUTTON WM_BUTTON1DOWN",
                                     "BUTTON WM_BUTTON1UP"};
    EXPECT_EQ(order, want);
}

// Journal playback: a record 200 ms after its predecessor arrives 200 ms later; the hook sees
// the current time on every fetch and releases itself on the last skip call.
TEST_F(InputTest, PlaybackHonoursWaitsAndReleasesItself)
{
    Start();
    auto drv = desk_->SpawnPiped("playdrv", {"play", "30", "48:200", "46:50"});
    std::string line;
    ASSERT_TRUE(pmtest::ReadLine(drv.out, line, 8000));
    EXPECT_EQ(line, "playing=0 fetches=6 skips=6 released=2"); // WinReleaseHook gave TRUE
    std::vector<long> fetch, ran; // the time passed to each fetch, and when the hook ran
    while (pmtest::ReadLine(drv.out, line, 2000)) {
        size_t last = line.rfind(' ');
        fetch.push_back(std::stol(line.substr(last + 1)));
        ran.push_back(std::stol(line.substr(line.rfind(' ', last - 1) + 1, last)));
    }
    ASSERT_EQ(fetch.size(), 6u);
    // The time passed is the current time when the hook is called, also on the very first
    // call (which starts the hook process).
    for (size_t i = 0; i < fetch.size(); ++i) {
        EXPECT_LE(ran[i] - fetch[i], 2) << "fetch " << i;
        EXPECT_GE(ran[i] - fetch[i], 0) << "fetch " << i;
    }
    ASSERT_TRUE(
        WaitFor([](const Event &e) { return e.name == "CHAR" && e.f.at("id") == "110"; }, 6));
    EXPECT_EQ(Typed(), "abc");
    std::vector<Event> c = Chars();
    ASSERT_EQ(c.size(), 6u);
    // As the application sees them (its own scheduling adds to the range): b down 200 ms after
    // a up, c down 50 ms after b up.
    long gap = c[2].time - c[1].time;
    EXPECT_GE(gap, 160);
    EXPECT_LE(gap, 350);
    long gap2 = c[4].time - c[3].time;
    EXPECT_GE(gap2, 20);
    EXPECT_LE(gap2, 200);
    // Each fetch is handed the current time: the fetch of the record after the wait comes once
    // the wait is over.
    // As the daemon plays them: b's press is due 200 ms after a's release was handed over (at
    // its fetch, which waited 0), so the fetch after b's press comes once those 200 ms are over.
    for (size_t i = 1; i < fetch.size(); ++i)
        EXPECT_GE(fetch[i], fetch[i - 1]);
    EXPECT_GE(fetch[3] - fetch[1], 200);
    EXPECT_LE(fetch[3] - fetch[1], 300);
    // Released: the device works again.
    ASSERT_EQ(Run("pminput", {"type", "d"}), 0);
    ASSERT_TRUE(
        WaitFor([](const Event &e) { return e.name == "CHAR" && e.f.at("char") == "100"; }, 1));
}

// A played modifier named by its virtual key alone holds that key for what follows.
TEST_F(InputTest, PlayedVirtualModifierIsHeld)
{
    Start();
    auto drv = desk_->SpawnPiped("playdrv", {"play", "v10", "30"});
    std::string line;
    ASSERT_TRUE(pmtest::ReadLine(drv.out, line, 8000));
    EXPECT_EQ(line, "playing=0 fetches=4 skips=4 released=2");
    ASSERT_TRUE(
        WaitFor([](const Event &e) { return e.name == "CHAR" && e.f.at("id") == "110"; }, 4));
    std::vector<Event> c = Chars();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].Num("scan"), 29); // the left Ctrl key
    EXPECT_EQ(c[0].Num("vk"), VK_CTRL);
    EXPECT_EQ(c[1].Num("scan"), 30);
    EXPECT_EQ(c[1].Num("flags") & (KC_CTRL | KC_CHAR), KC_CTRL | KC_CHAR);
    EXPECT_EQ(c[1].Num("char"), 'a');
    EXPECT_EQ(c[3].Num("flags") & (KC_KEYUP | KC_CTRL), KC_KEYUP | KC_CTRL); // Ctrl's release
}

// A hook that crashes its process or never returns is released, the event log says so, and
// the desktop goes on: typing meanwhile arrives once the hook is gone, a later playback works.
TEST_F(InputTest, CrashingAndHangingHooksAreReleased)
{
    Start();
    ASSERT_EQ(Run("playdrv", {"crash", "30"}), 0);
    EXPECT_NE(desk_->EventLog().find("HK_JOURNALPLAYBACK"), std::string::npos);
    EXPECT_NE(desk_->EventLog().find("released: its procedure crashed the hook process"),
              std::string::npos)
        << desk_->EventLog();

    pid_t hang = desk_->Spawn("playdrv", {"hang", "30"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        // One journal playback at a time: another program's hook is refused while this one is in.
        auto second = desk_->SpawnPiped("playdrv", {"play", "31"});
        std::string line;
        ASSERT_TRUE(pmtest::ReadLine(second.out, line, 3000));
        EXPECT_EQ(line, "refused 0x1216"); // PMERR_HOOK_BUSY
    }
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Run("pminput", {"type", "x"}), 0); // the desktop answers while the hook hangs
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    ASSERT_TRUE(WaitFor([](const Event &e) { return e.name == "CHAR" && e.f.at("char") == "120"; },
                        1, 5000));
    EXPECT_NE(desk_->EventLog().find("did not return within 2000 ms"), std::string::npos)
        << desk_->EventLog();
    EXPECT_EQ(desk_->Wait(hang, 8000), 0);

    ASSERT_EQ(Run("playdrv", {"play", "31"}), 0);
    ASSERT_TRUE(
        WaitFor([](const Event &e) { return e.name == "CHAR" && e.f.at("char") == "115"; }, 1));
}

// The journal record hook sees what the devices give, as WM_CHAR after translation.
TEST_F(InputTest, RecordHookSeesDeviceInput)
{
    Start();
    auto drv = desk_->SpawnPiped("playdrv", {"record", "1500"});
    std::string line;
    ASSERT_TRUE(pmtest::ReadLine(drv.out, line, 5000));
    ASSERT_EQ(line, "recording");
    ASSERT_EQ(Run("pminput", {"type", "ab"}), 0);
    ASSERT_TRUE(pmtest::ReadLine(drv.out, line, 5000));
    EXPECT_EQ(line, "recorded=4");
    const unsigned want[][2] = {{WM_CHAR, 30}, {WM_CHAR, 30}, {WM_CHAR, 48}, {WM_CHAR, 48}};
    for (const auto &w : want) {
        ASSERT_TRUE(pmtest::ReadLine(drv.out, line, 2000));
        unsigned msg = 0, mp1 = 0;
        ASSERT_EQ(sscanf(line.c_str(), "seen %u %u", &msg, &mp1), 2) << line;
        EXPECT_EQ(msg, w[0]);
        EXPECT_EQ(mp1 >> 24, w[1]);
        EXPECT_TRUE(mp1 & KC_CHAR);
    }
}

// A move past the screen's corner stops at it; the press and release after it, played at the
// same place, bring no second move.
TEST_F(InputTest, MovePastTheScreenStopsAtItsEdge)
{
    Start();
    auto drv = desk_->SpawnPiped("playdrv", {"record", "1500"});
    std::string line;
    ASSERT_TRUE(pmtest::ReadLine(drv.out, line, 5000));
    ASSERT_EQ(line, "recording");
    ASSERT_EQ(Run("pminput", {"move", "-50", "-50", "click"}), 0);
    ASSERT_TRUE(pmtest::ReadLine(drv.out, line, 5000));
    EXPECT_EQ(line, "recorded=3");
    for (unsigned msg : {WM_MOUSEMOVE, WM_BUTTON1DOWN, WM_BUTTON1UP}) {
        ASSERT_TRUE(pmtest::ReadLine(drv.out, line, 2000));
        unsigned got = 0, mp1 = 1;
        ASSERT_EQ(sscanf(line.c_str(), "seen %u %u", &got, &mp1), 2) << line;
        EXPECT_EQ(got, msg);
        EXPECT_EQ(mp1, 0u) << "at (0, 0)";
    }
}

// A program that does not read its input holds the input behind it for at most the hung time;
// the desktop answers meanwhile, the event log names the queue, and the program gets what was
// kept for it once it reads again.
TEST_F(InputTest, HungQueueIsBounded)
{
    Start();
    kill(app_, SIGSTOP);
    std::string text(3000, 'q');
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Run("pminput", {"type", text}), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    bool said = false;
    for (int i = 0; i < 60 && !said; ++i) {
        said = desk_->EventLog().find("does not read its input for 2000 ms") != std::string::npos;
        if (!said)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(said) << desk_->EventLog();
    EXPECT_EQ(Run("pminput", {"move", "5", "5"}), 0);
    kill(app_, SIGCONT);
    ASSERT_TRUE(
        WaitFor([](const Event &e) { return e.name == "CHAR" && e.f.at("id") == "110"; }, 100));
}

// The keyboard device in a desktop program: a dead key and the next key, scan code 0, the code
// page.
TEST_F(InputTest, KeyboardDevice)
{
    Start({"--keyboard", "de", "--codepage", "1252"});
    HFILE h = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("KBD$", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_FAIL_ON_ERROR,
                      nullptr),
              NO_ERROR);
    ULONG param = 0, plen = 4, dlen = 14;
    USHORT cp[7] = {14};
    ASSERT_EQ(DosDevIOCtl(h, IOCTL_KEYBOARD, KBD_GETCODEPAGEID, &param, 4, &plen, cp, 14, &dlen),
              NO_ERROR);
    EXPECT_EQ(cp[1], 1252);
    auto xlate = [&](UCHAR scan, USHORT state, USHORT &complete) {
        KBDTRANS t{};
        t.chScan = scan;
        t.fbStatus = 0x40;
        t.fsState = state;
        t.fsXlate = 1;
        ULONG page = 1252, pl = 4, dl = sizeof t;
        EXPECT_EQ(DosDevIOCtl(h, IOCTL_KEYBOARD, KBD_XLATESCAN, &page, 4, &pl, &t, sizeof t, &dl),
                  NO_ERROR);
        complete = t.fsXlate;
        return t.chChar;
    };
    USHORT complete;
    EXPECT_EQ(xlate(13, 0, complete), 0); // dead acute
    EXPECT_EQ(complete, 0);
    EXPECT_EQ(xlate(18, 0, complete), 0xE9); // é
    EXPECT_NE(complete, 0);
    xlate(13, 0, complete);
    xlate(0, 0, complete); // drops it
    EXPECT_EQ(xlate(18, 0, complete), 'e');
    EXPECT_EQ(xlate(18, 0x0808, complete), 0x80); // AltGr+e: €
    EXPECT_EQ(DosDevIOCtl(h, 5, KBD_XLATESCAN, nullptr, 0, nullptr, nullptr, 0, nullptr),
              ERROR_INVALID_CATEGORY);
    EXPECT_EQ(DosClose(h), NO_ERROR);
    EXPECT_EQ(DosDevIOCtl(h, IOCTL_KEYBOARD, KBD_GETCODEPAGEID, &param, 4, &plen, cp, 14, &dlen),
              ERROR_INVALID_HANDLE);
}

// Bad input: a layout that does not exist stops the desktop at start with a clear error;
// pminput refuses characters and keys the layout lacks; unknown scan codes change nothing.
TEST_F(InputTest, BadInput)
{
    {
        std::string cmd = pmtest::BinDir() + "/pmdesk --name input-bad-" +
                          std::to_string(getpid()) + " --no-shell --keyboard nosuchlayout 2>&1";
        FILE *p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[256] = {};
        size_t n = fread(buf, 1, sizeof buf - 1, p);
        int st = pclose(p);
        EXPECT_EQ(WEXITSTATUS(st), 2);
        EXPECT_NE(std::string(buf, n).find("no keyboard layout \"nosuchlayout\""),
                  std::string::npos)
            << buf;
    }
    Start();
    EXPECT_EQ(Run("pminput", {"type", "\xe2\x82\xac"}), 1); // no € on us
    EXPECT_EQ(Run("pminput", {"key", "NoSuchKey"}), 1);
    EXPECT_EQ(Run("pminput", {"down", "85", "up", "85", "type", "k"}), 0); // 85 is no key
    ASSERT_TRUE(
        WaitFor([](const Event &e) { return e.name == "CHAR" && e.f.at("id") == "110"; }, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Typed(), "k");
    EXPECT_EQ(Chars().size(), 2u);
    // The window that had the focus goes away mid-typing: the rest goes nowhere, the desktop lives.
    desk_->Kill(app_);
    EXPECT_EQ(Run("pminput", {"type", "more"}), 0);
    EXPECT_EQ(Run("pminput", {"type", "x"}), 0);
}

} // namespace

namespace {

std::vector<ULONG> g_sent, g_inputScans;
std::string g_dispatched;

MRESULT EXPENTRY KeyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_CHAR)) {
        g_dispatched += (char)SHORT1FROMMP(mp2);
        return (MRESULT)TRUE;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
VOID APIENTRY SendHook(HAB, PSMHSTRUCT smh, BOOL)
{
    g_sent.push_back(smh->msg);
}
BOOL APIENTRY FilterHook(HAB, PQMSG q, ULONG msgf)
{
    return q->msg == WM_USER + 2 && msgf == MSGF_DIALOGBOX;
}
BOOL APIENTRY InputHook(HAB, PQMSG q, ULONG)
{
    if (q->msg != WM_CHAR)
        return FALSE;
    g_inputScans.push_back(CHAR4FROMMP(q->mp1));
    return CHAR4FROMMP(q->mp1) == 48; // the b key goes no further
}
template <class F> PFN AsPfn(F f)
{
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

} // namespace

// The hooks of one queue run in the program: HK_SENDMSG on its sends, HK_MSGFILTER through
// WinCallMsgFilter, HK_INPUT on the input it takes (and may discard); the keyboard state follows
// what the queue took.
TEST(InputQueue, QueueHooksAndKeyState)
{
    pmtest::Desktop desk(pmtest::Desktop::Options{{}, false});
    ASSERT_TRUE(desk.ok()) << desk.error();
    setenv("PMDESK", desk.name().c_str(), 1);
    HAB hab = WinInitialize(0);
    ASSERT_TRUE(WinCreateMsgQueue(hab, 0));
    ASSERT_TRUE(WinRegisterClass(hab, "InputTest", KeyProc, 0, 0));
    HWND w = WinCreateWindow(HWND_DESKTOP, "InputTest", "", WS_VISIBLE, 0, 0, 100, 100, NULLHANDLE,
                             HWND_TOP, 1, nullptr, nullptr);
    ASSERT_TRUE(w);
    WinSetActiveWindow(HWND_DESKTOP, w);
    WinSetFocus(HWND_DESKTOP, w);
    ASSERT_TRUE(WinSetHook(hab, HMQ_CURRENT, HK_SENDMSG, AsPfn(&SendHook), 0));
    ASSERT_TRUE(WinSetHook(hab, HMQ_CURRENT, HK_MSGFILTER, AsPfn(&FilterHook), 0));
    ASSERT_TRUE(WinSetHook(hab, HMQ_CURRENT, HK_INPUT, AsPfn(&InputHook), 0));

    WinSendMsg(w, WM_USER + 1, 0, 0);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], (ULONG)WM_USER + 1);
    QMSG q{};
    q.msg = WM_USER + 2;
    EXPECT_TRUE(WinCallMsgFilter(hab, &q, MSGF_DIALOGBOX));
    q.msg = WM_USER + 3;
    EXPECT_FALSE(WinCallMsgFilter(hab, &q, MSGF_DIALOGBOX));

    auto pump = [&](size_t chars) {
        for (int i = 0; i < 300 && g_dispatched.size() < chars; ++i) {
            while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
                WinDispatchMsg(hab, &q);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
    };
    ASSERT_EQ(desk.Wait(desk.Spawn("pminput", {"down", "42", "type", "abc"}), 5000), 0);
    pump(2);
    EXPECT_EQ(g_dispatched, "AC"); // Shift held; b discarded by the input hook
    EXPECT_EQ(std::count(g_inputScans.begin(), g_inputScans.end(), 48u), 2);
    EXPECT_TRUE(WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000);
    EXPECT_TRUE(WinGetPhysKeyState(HWND_DESKTOP, 42) & 0x8000);
    EXPECT_NE(WinQueryMsgTime(hab), 0u);
    ASSERT_EQ(desk.Wait(desk.Spawn("pminput", {"up", "42", "type", "d"}), 5000), 0);
    pump(3);
    EXPECT_EQ(g_dispatched, "ACd");
    EXPECT_FALSE(WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000);
    EXPECT_FALSE(WinGetPhysKeyState(HWND_DESKTOP, 42) & 0x8000);

    EXPECT_TRUE(WinReleaseHook(hab, HMQ_CURRENT, HK_INPUT, AsPfn(&InputHook), 0));
    EXPECT_FALSE(WinReleaseHook(hab, HMQ_CURRENT, HK_INPUT, AsPfn(&InputHook), 0));
    // System-wide hooks need a procedure of the module named; HK_INPUT for every program is not built.
    HMODULE pm = 0;
    ASSERT_EQ(DosQueryModuleHandle("PM", &pm), NO_ERROR);
    EXPECT_FALSE(WinSetHook(hab, NULLHANDLE, HK_JOURNALPLAYBACK, AsPfn(&InputHook), pm));
    EXPECT_FALSE(WinSetHook(hab, NULLHANDLE, HK_INPUT, AsPfn(&InputHook), pm));
    WinDestroyWindow(w);
}
