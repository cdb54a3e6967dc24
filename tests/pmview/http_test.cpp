/*
 * http_test.cpp: pmview's HTTP answers, asked as the page asks them: the token check on every
 * path, the window tree and the script lines of its windows, the window under a point, the
 * screen updates (everything first, then only what changed, pels as pmdesk --screenshot sees
 * them), the event log, and the refused input.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "fixture.h"
#include "pngfile.h"

namespace viewtest {
namespace {

// One decoded /api/frame body; the tiles' pels stay in it (at is their offset).
struct Tile {
    uint32_t x, y, w, h;
    size_t at;
};
struct Update {
    bool ok = false;
    uint32_t frame = 0, width = 0, height = 0;
    std::vector<Tile> tiles;
    std::string body;
    const uint8_t *Pels(const Tile &t) const
    {
        return reinterpret_cast<const uint8_t *>(body.data() + t.at);
    }
};

uint32_t U32(const std::string &b, size_t at)
{
    const auto *p = reinterpret_cast<const uint8_t *>(b.data() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

Update Decode(const std::string &b)
{
    Update u;
    u.body = b;
    if (b.size() < 16)
        return u;
    u.frame = U32(b, 0);
    u.width = U32(b, 4);
    u.height = U32(b, 8);
    uint32_t n = U32(b, 12);
    size_t at = 16;
    for (uint32_t k = 0; k < n; k++) {
        if (at + 16 > b.size())
            return u;
        Tile t{U32(b, at), U32(b, at + 4), U32(b, at + 8), U32(b, at + 12), at + 16};
        at += 16;
        if (at + (size_t)t.w * t.h * 4 > b.size())
            return u;
        at += (size_t)t.w * t.h * 4;
        u.tiles.push_back(t);
    }
    u.ok = at == b.size();
    return u;
}

// The screen as pmdesk --screenshot writes it, top line first.
bool Screenshot(ViewDesktop &v, std::vector<uint32_t> &rgb, int &w, int &h)
{
    pmtest::TempDir dir;
    std::string file = dir.File("screen.png");
    pid_t p = pmtest::SpawnProgram(
        {pmtest::BinDir() + "/pmdesk", "--screenshot", v.desk().name(), file}, "");
    return pmtest::WaitProgram(p, 10000) == 0 && gpi::ReadPng(file, w, h, rgb).empty();
}

// Pels of the tiles that differ from the screenshot.
int Mismatches(const Update &u, const std::vector<uint32_t> &rgb, int w)
{
    int bad = 0;
    for (const Tile &t : u.tiles)
        for (uint32_t y = 0; y < t.h; y++)
            for (uint32_t x = 0; x < t.w; x++) {
                const uint8_t *p = u.Pels(t) + ((size_t)y * t.w + x) * 4;
                uint32_t got = (uint32_t)p[0] << 16 | p[1] << 8 | p[2];
                if (got != rgb[(size_t)(t.y + y) * w + t.x + x] || p[3] != 255)
                    bad++;
            }
    return bad;
}

class PmviewHttp : public ::testing::Test {
  protected:
    ViewDesktop v;
    void SetUp() override
    {
        ASSERT_TRUE(v.ok()) << v.error();
    }
    // The decoded answer to /api/frame (not ok when pmview did not answer).
    Update Frame(uint32_t since, int waitMs)
    {
        auto r =
            v.Get("/api/frame?since=" + std::to_string(since) + "&wait=" + std::to_string(waitMs));
        return r && r->status == 200 ? Decode(r->body) : Update();
    }
};

TEST_F(PmviewHttp, EveryPathWantsTheToken)
{
    std::string wrong = v.token();
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    for (const char *path :
         {"/", "/pmview.js", "/pmview.css", "/api/info", "/api/tree", "/api/frame?wait=0",
          "/api/at?x=1&y=1", "/api/script?hwnd=1", "/api/events", "/nothing"}) {
        SCOPED_TRACE(path);
        auto none = v.Get(path, false);
        ASSERT_TRUE(none);
        EXPECT_EQ(none->status, 403);
        std::string p = path;
        p += (p.find('?') == std::string::npos ? "?token=" : "&token=") + wrong;
        auto bad = v.Get(p, false);
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->status, 403);
        EXPECT_EQ(bad->body.find("Viewer"), std::string::npos);
        auto good = v.Get(path);
        ASSERT_TRUE(good);
        EXPECT_EQ(good->status, std::string(path) == "/nothing" ? 404 : 200);
    }
    auto page = v.Get("/");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("pmview.js"), std::string::npos);
}

TEST_F(PmviewHttp, TreeAndScriptLines)
{
    Json tree = v.Tree();
    Json frame = ViewDesktop::Find(tree, "#1", "Viewer Test");
    ASSERT_TRUE(frame.is_object()) << tree.dump();
    EXPECT_EQ(frame["sx"], kFrameX);
    EXPECT_EQ(frame["sy"], kFrameY);
    EXPECT_EQ(frame["cx"], kFrameCx);
    EXPECT_EQ(frame["cy"], kFrameCy);
    EXPECT_EQ(frame["visible"], true);
    EXPECT_GT(frame["pid"].get<int>(), 0);
    EXPECT_NE(frame["styleNames"].get<std::string>().find("WS_VISIBLE"), std::string::npos);
    Json apply2 = ViewDesktop::Find(tree, "#3", "Apply", 2);
    ASSERT_TRUE(apply2.is_object());
    EXPECT_EQ(apply2["id"], 112);
    EXPECT_EQ(apply2["styleNames"], "WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON");
    EXPECT_EQ(apply2["enabled"], true);

    struct Case {
        const char *cls, *text;
        int nth;
        const char *select, *control;
    };
    const Case cases[] = {
        {"#1", "Viewer Test", 1, "SELECT_WINDOW('Viewer Test')", ""},
        {"#3", "Apply", 1, "SELECT_WINDOW('Viewer Test')", "PUSHBUTTON_CLICK('Apply')"},
        {"#3", "Apply", 2, "SELECT_WINDOW('Viewer Test')", "PUSHBUTTON_CLICK('Apply', 2)"},
        {"#3", "Open...", 1, "SELECT_WINDOW('Viewer Test')", "PUSHBUTTON_CLICK('Open...')"},
        {"#5", "Status: ready", 1, "SELECT_WINDOW('Viewer Test')", "TEXT_QUERY_TEXT(1, 'text')"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.nth));
        Json w = ViewDesktop::Find(tree, c.cls, c.text, c.nth);
        ASSERT_TRUE(w.is_object());
        Json s = v.GetJson("/api/script?hwnd=" + std::to_string(w["hwnd"].get<unsigned long>()));
        EXPECT_EQ(s["select"], c.select);
        EXPECT_EQ(s["control"], c.control);
        EXPECT_EQ(s["frame"], frame["hwnd"]);
    }
    // The desktop and a handle that is no window have no line, and say why.
    for (unsigned long h : {tree["windows"][0]["hwnd"].get<unsigned long>(), 12345ul}) {
        Json s = v.GetJson("/api/script?hwnd=" + std::to_string(h));
        EXPECT_EQ(s["select"], "");
        EXPECT_NE(s["note"], "");
    }
    // The window under the middle of the second button is that button; outside the frame the
    // desktop.
    int x = apply2["sx"].get<int>() + apply2["cx"].get<int>() / 2;
    int y = apply2["sy"].get<int>() + apply2["cy"].get<int>() / 2;
    Json at = v.GetJson("/api/at?x=" + std::to_string(x) + "&y=" + std::to_string(y));
    EXPECT_EQ(at["hwnd"], apply2["hwnd"]);
    at = v.GetJson("/api/at?x=5&y=760");
    EXPECT_EQ(at["hwnd"], tree["windows"][0]["hwnd"]);
}

TEST_F(PmviewHttp, TheTreeFollowsNewWindows)
{
    Json frame = ViewDesktop::Find(v.Tree(), "#1", "Viewer Test");
    ASSERT_TRUE(frame.is_object());
    EXPECT_FALSE(ViewDesktop::Find(v.Tree(), "#1", "Second Look").is_object());
    ASSERT_TRUE(v.Click(frame["hwnd"].get<unsigned long>(), 113));
    Json dialog;
    EXPECT_TRUE(pmtest::WaitUntil(
        [&] {
            dialog = ViewDesktop::Find(v.Tree(), "#1", "Second Look");
            return dialog.is_object();
        },
        5000));
    Json close = ViewDesktop::Find(v.Tree(), "#3", "Close");
    ASSERT_TRUE(close.is_object());
    Json s = v.GetJson("/api/script?hwnd=" + std::to_string(close["hwnd"].get<unsigned long>()));
    EXPECT_EQ(s["select"], "SELECT_WINDOW('Second Look')");
    EXPECT_EQ(s["control"], "PUSHBUTTON_CLICK('Close')");
}

TEST_F(PmviewHttp, ScreenUpdatesCarryOnlyWhatChanged)
{
    Update all = Frame(0, 0);
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(all.width, 1024u);
    EXPECT_EQ(all.height, 768u);
    uint64_t area = 0;
    for (const Tile &t : all.tiles)
        area += (uint64_t)t.w * t.h;
    EXPECT_EQ(area, 1024u * 768u);

    // Once the screen is still, a look past the last frame brings nothing ...
    Update still;
    ASSERT_TRUE(pmtest::WaitUntil(
        [&] {
            still = Frame(all.frame, 300);
            if (still.ok && !still.tiles.empty())
                all.frame = still.frame;
            return still.ok && still.tiles.empty();
        },
        8000));
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(Screenshot(v, rgb, w, h));
    ASSERT_EQ(w, 1024);
    EXPECT_EQ(Mismatches(all, rgb, w), 0);
    Update again = Frame(0, 0);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(Mismatches(again, rgb, w), 0);

    // ... and the new text of the status line brings the few tiles around it, as on the screen.
    Json tree = v.Tree();
    Json frame = ViewDesktop::Find(tree, "#1", "Viewer Test");
    Json status = ViewDesktop::Find(tree, "#5", "Status: ready");
    ASSERT_TRUE(v.Click(frame["hwnd"].get<unsigned long>(), 111));
    ASSERT_TRUE(pmtest::WaitForText(v.appLog(), "TEXT win=100 id=141", 5000));
    Update changed;
    ASSERT_TRUE(pmtest::WaitUntil(
        [&] {
            changed = Frame(still.frame, 500);
            return changed.ok && !changed.tiles.empty();
        },
        5000));
    EXPECT_GT(changed.frame, still.frame);
    EXPECT_LT(changed.tiles.size(), all.tiles.size() / 4);
    // every changed tile meets the status line's place (the text is all that changed)
    int left = status["sx"], right = left + status["cx"].get<int>();
    int top = 768 - status["sy"].get<int>() - status["cy"].get<int>(),
        bottom = top + status["cy"].get<int>();
    for (const Tile &t : changed.tiles)
        EXPECT_TRUE((int)t.x < right && left < (int)(t.x + t.w) && (int)t.y < bottom &&
                    top < (int)(t.y + t.h))
            << "tile " << t.x << "," << t.y;
    ASSERT_TRUE(pmtest::WaitUntil(
        [&] {
            Update u = Frame(changed.frame, 300);
            if (u.ok && !u.tiles.empty())
                changed = Frame(still.frame, 0);
            return u.ok && u.tiles.empty();
        },
        8000));
    ASSERT_TRUE(Screenshot(v, rgb, w, h));
    EXPECT_EQ(Mismatches(changed, rgb, w), 0);
}

// The screen at every depth the desktop offers comes to the viewer as pmdesk --screenshot sees it.
TEST(PmviewDepths, WholeScreenAsTheDesktopHasIt)
{
    for (const char *depth : {"8", "16", "24"}) {
        SCOPED_TRACE(depth);
        ViewDesktop v({"--depth", depth});
        ASSERT_TRUE(v.ok()) << v.error();
        auto r = v.Get("/api/frame?since=0&wait=0");
        ASSERT_TRUE(r);
        Update all = Decode(r->body);
        ASSERT_TRUE(all.ok);
        std::vector<uint32_t> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(Screenshot(v, rgb, w, h));
        ASSERT_EQ(w, 1024);
        // the screen may have changed between the two looks: then take the newer update
        auto r2 = v.Get("/api/frame?since=0&wait=0");
        ASSERT_TRUE(r2);
        Update now = Decode(r2->body);
        EXPECT_TRUE(Mismatches(all, rgb, w) == 0 || Mismatches(now, rgb, w) == 0);
    }
}

// pmview ends with code 0 when its desktop ends, and on SIGTERM (while a page's long poll
// waits).
TEST(PmviewLife, EndsWithItsDesktopOrOnSigterm)
{
    for (bool signal : {false, true}) {
        SCOPED_TRACE(signal ? "SIGTERM" : "desktop ends");
        ViewDesktop v;
        ASSERT_TRUE(v.ok()) << v.error();
        pid_t view = v.viewPid();
        Json info = v.GetJson("/api/info");
        std::thread poll([&] {
            v.Get("/api/frame?since=" + std::to_string(info["frame"].get<unsigned>()) +
                  "&wait=5000");
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto t0 = std::chrono::steady_clock::now();
        if (signal)
            kill(view, SIGTERM);
        else
            v.desk().Stop();
        EXPECT_EQ(v.desk().Wait(view, 5000), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
        poll.join();
    }
}

TEST_F(PmviewHttp, EventLogAndNoInput)
{
    ASSERT_TRUE(v.LogEvent("pmview-test-line"));
    EXPECT_TRUE(pmtest::WaitUntil(
        [&] {
            return v.GetJson("/api/events").dump().find("pmview-test-line") != std::string::npos;
        },
        5000));
    Json info = v.GetJson("/api/info");
    EXPECT_EQ(info["input"], false);
    EXPECT_EQ(info["desktop"], v.desk().name());
    httplib::Client c("127.0.0.1", v.port());
    auto r = c.Post(("/api/input?token=" + v.token()).c_str(), "click 10 10", "text/plain");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 501);
}

} // namespace
} // namespace viewtest
