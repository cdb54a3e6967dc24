/*
 * browser_test.cpp: the page of pmview in a real browser (chromium, headless, over WebDriver):
 * it shows the screen (the application's window at its place, pel colours as the desktop has
 * them), hovering a node outlines its window, clicking a button's node in the tree outlines the
 * button and shows its script lines, clicking the screen selects the window under the point,
 * and a dialog that the application opens shows up in the tree. Skipped, saying what is missing, without chromium and
 * chromium-driver.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "fixture.h"
#include "pngfile.h"
#include "webdriver.h"

namespace viewtest {
namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const
    {
        return rgb[(size_t)y * w + x];
    }
};

bool Near(uint32_t a, uint32_t b, int tol)
{
    for (int s = 0; s < 24; s += 8)
        if (std::abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF)) > tol)
            return false;
    return true;
}

bool ReadImage(const std::string &file, Image &im)
{
    return gpi::ReadPng(file, im.w, im.h, im.rgb).empty();
}

TEST(PmviewBrowser, ScreenTreeScriptLineAndNewWindows)
{
    std::string missing = WebDriver::Missing();
    if (!missing.empty())
        GTEST_SKIP() << "no browser for the pmview page test; not installed: " << missing
                     << "(./run deps installs chromium and chromium-driver)";
    ViewDesktop v;
    ASSERT_TRUE(v.ok()) << v.error();
    WebDriver wd;
    std::string err = wd.Start(1500, 1000);
    ASSERT_EQ(err, "");
    ASSERT_TRUE(wd.Navigate(v.Url()));

    // The page has drawn the screen and the tree.
    ASSERT_TRUE(pmtest::WaitUntil(
        [&] {
            auto s = wd.Execute(
                "return window.pmview ? [window.pmview.frames, window.pmview.tree] : [0, 0];");
            return s.is_array() && s[0].get<int>() > 0 && s[1].get<int>() > 0;
        },
        10000))
        << wd.Execute(
               "return document.getElementById('status').textContent + ' ' + location.href;");
    auto rect = wd.Execute("const r = document.getElementById('screen').getBoundingClientRect();"
                           "return [r.left, r.top, r.width, r.height, window.devicePixelRatio];");
    ASSERT_TRUE(rect.is_array());
    double left = rect[0], top = rect[1], scale = rect[2].get<double>() / 1024.0;
    ASSERT_GT(scale, 0.3);
    EXPECT_NEAR(rect[3].get<double>() / 768.0, scale, 0.01);
    EXPECT_EQ(rect[4].get<double>(), 1.0);

    // The browser's picture of the screen against the desktop's own: samples across the
    // application's frame and one spot of the bare desktop.
    pmtest::TempDir dir;
    ASSERT_TRUE(pmtest::WriteFile(dir.File("browser.png"), wd.Screenshot()));
    pid_t p = pmtest::SpawnProgram(
        {pmtest::BinDir() + "/pmdesk", "--screenshot", v.desk().name(), dir.File("desk.png")}, "");
    ASSERT_EQ(pmtest::WaitProgram(p, 10000), 0);
    Image browser, desk;
    ASSERT_TRUE(ReadImage(dir.File("browser.png"), browser));
    ASSERT_TRUE(ReadImage(dir.File("desk.png"), desk));
    auto seen = [&](int x, int y) { // the browser's pel for the screen pel x, y (top-down)
        int bx = (int)(left + (x + 0.5) * scale), by = (int)(top + (y + 0.5) * scale);
        return browser.At(std::min(bx, browser.w - 1), std::min(by, browser.h - 1));
    };
    uint32_t background = desk.At(1000, 10);
    EXPECT_TRUE(Near(seen(1000, 10), background, 8));
    int samples = 0, same = 0, window = 0;
    int frameTop = 768 - kFrameY - kFrameCy;
    for (int gy = 0; gy < 10; gy++)
        for (int gx = 0; gx < 12; gx++) {
            int x = kFrameX + 4 + gx * (kFrameCx - 8) / 11,
                y = frameTop + 4 + gy * (kFrameCy - 8) / 9;
            uint32_t want = desk.At(x, y);
            samples++;
            // a pel beside an edge may be blended by the scaling: compare with its neighbours too
            bool ok = false;
            for (int dy = -1; dy <= 1 && !ok; dy++)
                for (int dx = -1; dx <= 1 && !ok; dx++)
                    ok = Near(seen(x, y), desk.At(x + dx, y + dy), 24);
            same += ok;
            window += !Near(want, background, 8);
        }
    EXPECT_GE(same * 10, samples * 9) << same << " of " << samples << " samples match";
    EXPECT_GE(window * 2, samples) << "the frame looks like the bare desktop";

    // Hovering the frame's node outlines the frame (dashed) at its place.
    Json tree = v.Tree();
    Json frame = ViewDesktop::Find(tree, "#1", "Viewer Test");
    Json hover = wd.Execute(
        "document.querySelector('.node[data-hwnd=\"' + arguments[0] + '\"]')"
        ".dispatchEvent(new MouseEvent('mouseenter'));"
        "const o = document.getElementById('outline-hover'), r = o.getBoundingClientRect();"
        "return [getComputedStyle(o).display, r.left, r.top, r.width, r.height];",
        {frame["hwnd"].get<unsigned long>()});
    ASSERT_TRUE(hover.is_array()) << hover.dump();
    EXPECT_EQ(hover[0], "block");
    EXPECT_NEAR(hover[1].get<double>(), left + kFrameX * scale, 2);
    EXPECT_NEAR(hover[2].get<double>(), top + frameTop * scale, 2);
    EXPECT_NEAR(hover[3].get<double>(), kFrameCx * scale, 2);
    EXPECT_NEAR(hover[4].get<double>(), kFrameCy * scale, 2);

    // Clicking the node of the second "Apply" selects it: outline on its place, script lines.
    Json apply2 = ViewDesktop::Find(tree, "#3", "Apply", 2);
    ASSERT_TRUE(apply2.is_object());
    std::string node =
        wd.Find(".node[data-hwnd=\"" + std::to_string(apply2["hwnd"].get<unsigned long>()) + "\"]");
    ASSERT_NE(node, "") << wd.Execute(
        "return document.getElementById('tree').innerHTML.slice(0, 400);");
    ASSERT_TRUE(wd.Click(node));
    const char *lines = "return [document.getElementById('script-select').textContent,"
                        "        document.getElementById('script-control').textContent];";
    Json got;
    EXPECT_TRUE(pmtest::WaitUntil(
        [&] {
            got = wd.Execute(lines);
            return got.is_array() && got[1] == "PUSHBUTTON_CLICK('Apply', 2)";
        },
        5000))
        << got.dump();
    EXPECT_EQ(got[0], "SELECT_WINDOW('Viewer Test')");
    Json box = wd.Execute(
        "const o = document.getElementById('outline-sel'), r = o.getBoundingClientRect();"
        "return [getComputedStyle(o).display, r.left, r.top, r.width, r.height];");
    ASSERT_TRUE(box.is_array());
    EXPECT_EQ(box[0], "block");
    EXPECT_NEAR(box[1].get<double>(), left + apply2["sx"].get<int>() * scale, 2);
    EXPECT_NEAR(box[2].get<double>(),
                top + (768 - apply2["sy"].get<int>() - apply2["cy"].get<int>()) * scale, 2);
    EXPECT_NEAR(box[3].get<double>(), apply2["cx"].get<int>() * scale, 2);
    EXPECT_NEAR(box[4].get<double>(), apply2["cy"].get<int>() * scale, 2);

    // Clicking the screen on the "Open..." button selects that button.
    Json open = ViewDesktop::Find(tree, "#3", "Open...");
    double cx = left + (open["sx"].get<int>() + open["cx"].get<int>() / 2) * scale;
    double cy = top + (768 - open["sy"].get<int>() - open["cy"].get<int>() / 2) * scale;
    wd.Execute("document.getElementById('screen').dispatchEvent(new MouseEvent('click',"
               "{clientX: arguments[0], clientY: arguments[1], bubbles: true}));",
               {cx, cy});
    EXPECT_TRUE(pmtest::WaitUntil(
        [&] {
            got = wd.Execute(lines);
            return got.is_array() && got[1] == "PUSHBUTTON_CLICK('Open...')";
        },
        5000))
        << got.dump();

    // The application opens its dialog: the tree shows it.
    ASSERT_TRUE(v.Click(frame["hwnd"].get<unsigned long>(), 113));
    EXPECT_TRUE(pmtest::WaitUntil(
        [&] {
            return wd.Execute("return [...document.querySelectorAll('.node')]"
                              ".some((n) => n.textContent.includes('\"Second Look\"'));") == true;
        },
        5000));
}

} // namespace
} // namespace viewtest
