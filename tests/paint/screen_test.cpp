// screen_test.cpp: the whole screen of a small desktop with one pmapp window, as
// `pmdesk --screenshot` writes it, compared pel for pel with the reference image kept beside
// this file (reference.png). When the look changes on purpose, regenerate the reference:
//
//   KIRV_REGENERATE_REFERENCE=1 build/bin/screen_test
//
// and look at the new reference.png before committing it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pmtesting.h"
#include "pngfile.h"

namespace {

const std::string kDir = KIRV_PAINT_TEST_DIR;

TEST(Screen, MatchesTheReferenceImage)
{
    pmtest::Desktop::Options opt;
    opt.args = {"--screen", "240x160", "--depth", "24"};
    opt.shell = true;
    pmtest::Desktop desk(opt);
    ASSERT_TRUE(desk.ok()) << desk.error();
    pmtest::TempDir tmp;
    std::string log = tmp.File("app.log");
    pid_t app = desk.Spawn("pmapp", {kDir + "/screen.tpl", "--log", log});
    ASSERT_GT(app, 0);
    ASSERT_TRUE(pmtest::WaitForText(log, "ACTIVATE win=1", 10000)) << pmtest::ReadFile(log);
    // the screen once two screenshots in a row are the same
    std::string shot = tmp.File("shot.png");
    std::vector<uint32_t> last, now;
    int w = 0, h = 0;
    bool stable = pmtest::WaitUntil(
        [&] {
            pid_t p = pmtest::SpawnProgram(
                {pmtest::BinDir() + "/pmdesk", "--screenshot", desk.name(), shot}, "");
            if (pmtest::WaitProgram(p, 5000) != 0 || !gpi::ReadPng(shot, w, h, now).empty())
                return false;
            bool same = now == last;
            last = now;
            return same;
        },
        5000);
    ASSERT_TRUE(stable);
    ASSERT_EQ(w, 240);
    ASSERT_EQ(h, 160);
    std::string ref = kDir + "/reference.png";
    if (getenv("KIRV_REGENERATE_REFERENCE")) {
        ASSERT_TRUE(pmtest::WriteFile(ref, pmtest::ReadFile(shot)));
        GTEST_SKIP() << "reference regenerated: " << ref;
    }
    int rw = 0, rh = 0;
    std::vector<uint32_t> want;
    ASSERT_EQ(gpi::ReadPng(ref, rw, rh, want), "");
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    int diff = 0, first = -1;
    for (size_t i = 0; i < want.size(); i++)
        if (want[i] != now[i]) {
            if (first < 0)
                first = (int)i;
            diff++;
        }
    std::string kept = std::string(KIRV_PAINT_OUT_DIR) + "/screen_test_failed.png";
    if (diff)
        pmtest::WriteFile(kept, pmtest::ReadFile(shot));
    EXPECT_EQ(diff, 0) << "first difference at x=" << first % w << " y=" << first / w
                       << " (from the top); the screenshot is kept as " << kept;

    // --window: the frame's place on the screen only (the frame is at 8, 8, 224 x 144)
    std::string line = pmtest::ReadFile(log);
    size_t at = line.find("SHOW win=1 hwnd=");
    ASSERT_NE(at, std::string::npos);
    std::string hwnd = std::to_string(std::stoul(line.substr(at + 16)));
    std::string one = tmp.File("window.png");
    pid_t p = pmtest::SpawnProgram(
        {pmtest::BinDir() + "/pmdesk", "--screenshot", desk.name(), one, "--window", hwnd}, "");
    ASSERT_EQ(pmtest::WaitProgram(p, 5000), 0);
    int ww = 0, wh = 0;
    std::vector<uint32_t> win;
    ASSERT_EQ(gpi::ReadPng(one, ww, wh, win), "");
    ASSERT_EQ(ww, 224);
    ASSERT_EQ(wh, 144);
    for (int y = 0; y < wh; y++)
        for (int x = 0; x < ww; x++)
            ASSERT_EQ(win[(size_t)y * ww + x], now[(size_t)(y + 160 - 8 - 144) * w + x + 8])
                << x << "," << y;
    p = pmtest::SpawnProgram(
        {pmtest::BinDir() + "/pmdesk", "--screenshot", desk.name(), one, "--window", "0x12345"},
        "");
    EXPECT_EQ(pmtest::WaitProgram(p, 5000), 1); // no such window
}

} // namespace
