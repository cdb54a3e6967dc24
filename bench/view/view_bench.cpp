// view_bench.cpp: what pmview costs and how fast it follows the screen, in one run on a private
// 1024 x 768 desktop with pmapp, the server and pmview:
//
//   1. a still screen: updates a viewer gets and pmview's CPU while nothing paints;
//   2. the server clicking through a dialog continuously (SELECT_WINDOW, PUSHBUTTON_CLICK
//      'Open...', SELECT_WINDOW 'Second Look', PUSHBUTTON_CLICK 'Close', over and over): the
//      updates a second a viewer gets, their size, and pmview's CPU;
//   3. the whole screen repainting as fast as this process can fill it: the same figures for
//      the worst case (every tile changes every frame);
//   4. latency from a paint (a fill of the desktop window from this process) to the viewer:
//      an HTTP client polling as the page does, and, when chromium and chromium-driver are
//      installed, the page's canvas in the browser.
//
// The viewer client is the page's loop in C++: long polls of /api/frame for what changed since
// the last frame. Prints one line per figure. Not a test: nothing fails on a time.
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#define INCL_WIN
#include "os2.h"
#include "pmtesting.h"
#include "testclient.h"
#include "webdriver.h"

namespace {

using Clock = std::chrono::steady_clock;

double Sec(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

const char kTemplate[] = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Viewer Bench", 100, 100, 120, 420, 300, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU
    BEGIN
        PUSHBUTTON "Open...", 113, 210, 10, 90, 26
            ON CLICK OPEN 200 MODAL
        LTEXT      "Status: ready", 141, 10, 60, 300, 18
    END
END

DLGTEMPLATE 200
BEGIN
    DIALOG "Second Look", 200, 300, 250, 300, 160, WS_VISIBLE | FS_DLGBORDER,
           FCF_TITLEBAR | FCF_SYSMENU
    BEGIN
        LTEXT      "Look again?", -1, 10, 100, 200, 18
        PUSHBUTTON "Close", DID_CANCEL, 10, 10, 80, 26
    END
END
)";

// CPU seconds (user + system) of a process so far.
double CpuOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = s.rfind(')');
    if (at == std::string::npos)
        return 0;
    char state;
    unsigned long v[13] = {};
    sscanf(s.c_str() + at + 2, "%c %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu", &state, &v[0],
           &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
    return (double)(v[10] + v[11]) / (double)sysconf(_SC_CLK_TCK);
}

uint32_t U32(const std::string &b, size_t at)
{
    const auto *p = reinterpret_cast<const uint8_t *>(b.data() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

// The page's loop: long polls for what changed. Counts updates that carried tiles, and bytes.
struct Viewer {
    httplib::Client http;
    std::string token;
    uint32_t since = 0;
    Viewer(int port, std::string t) : http("127.0.0.1", port), token(std::move(t)) {}
    // One update; returns the body ("" on failure).
    std::string Next(int waitMs)
    {
        auto r = http.Get(("/api/frame?since=" + std::to_string(since) +
                           "&wait=" + std::to_string(waitMs) + "&token=" + token)
                              .c_str());
        if (!r || r->status != 200 || r->body.size() < 16)
            return "";
        since = U32(r->body, 0);
        return r->body;
    }
    // The pel (RGBA as one number) at x, y (top-down) if the update carries its tile, else 0.
    static uint32_t Pel(const std::string &b, uint32_t x, uint32_t y)
    {
        size_t at = 16;
        for (uint32_t k = 0, n = U32(b, 12); k < n; k++) {
            uint32_t tx = U32(b, at), ty = U32(b, at + 4), tw = U32(b, at + 8),
                     th = U32(b, at + 12);
            at += 16;
            if (x >= tx && x < tx + tw && y >= ty && y < ty + th)
                return U32(b, at + ((y - ty) * tw + (x - tx)) * 4);
            at += (size_t)tw * th * 4;
        }
        return 0;
    }
};

struct Figures {
    double updates, mbytes, cpu, seconds;
};

// Watches for `seconds` while `work` runs in another thread (until stop is set).
Figures Watch(Viewer &v, pid_t view, double seconds,
              const std::function<void(std::atomic<bool> &)> &work)
{
    std::atomic<bool> stop{false};
    std::thread worker;
    if (work)
        worker = std::thread([&] { work(stop); });
    v.Next(0);
    double cpu0 = CpuOf(view);
    auto t0 = Clock::now();
    uint64_t updates = 0, bytes = 0;
    while (Sec(Clock::now() - t0) < seconds) {
        std::string b = v.Next(200);
        if (b.size() > 16 && U32(b, 12) > 0) {
            updates++;
            bytes += b.size();
        }
    }
    double wall = Sec(Clock::now() - t0), cpu = CpuOf(view) - cpu0;
    stop = true;
    if (worker.joinable())
        worker.join();
    return {updates / wall, bytes / wall / 1e6, 100 * cpu / wall, wall};
}

} // namespace

int main()
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    pmtest::TempDir tmp;
    std::string run = tmp.File("run");
    mkdir(run.c_str(), 0700);
    setenv("DACOMM_RUNTIME_DIR", run.c_str(), 1);
    pmtest::Desktop desk;
    if (!desk.ok()) {
        fprintf(stderr, "view_bench: the desktop did not start: %s\n", desk.error().c_str());
        return 1;
    }
    setenv("PMDESK", desk.name().c_str(), 1);
    std::string tpl = tmp.File("bench.tpl"), log = tmp.File("app.log");
    pmtest::WriteFile(tpl, kTemplate);
    desk.Spawn("pmapp", {"--template", tpl, "--log", log});
    if (!pmtest::WaitForText(log, "SHOW win=100", 10000)) {
        fprintf(stderr, "view_bench: pmapp did not show its window\n");
        return 1;
    }
    std::string name = "KBVIEW1";
    desk.Spawn("kirv", {name});
    TestClient client;
    auto view = desk.SpawnPiped("pmview");
    std::string line;
    int port = 0;
    char token[80] = "";
    if (!client.Open(name) || !pmtest::ReadLine(view.out, line, 10000) ||
        sscanf(line.c_str(), "pmview: http://127.0.0.1:%d/?token=%79s", &port, token) != 2) {
        fprintf(stderr, "view_bench: no server session or no pmview\n");
        return 1;
    }
    Viewer v(port, token);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND desktop = WinQueryDesktopWindow(hab, NULLHANDLE);

    // 1. still
    Figures f = Watch(v, view.pid, 2, nullptr);
    printf("still screen                 %6.1f updates/s  pmview CPU %5.1f %%\n", f.updates, f.cpu);

    // 2. the server clicking through the dialog
    std::atomic<int> cycles{0};
    f = Watch(v, view.pid, 5, [&](std::atomic<bool> &stop) {
        while (!stop) {
            client.Call(1, {"Viewer Bench", "20"});
            client.Call(6, {"Open..."});
            client.Call(1, {"Second Look", "20"});
            client.Call(6, {"Close"});
            cycles++;
        }
    });
    printf("server clicks through dialog %6.1f updates/s  %6.2f MB/s  pmview CPU %5.1f %%  (%.1f "
           "dialogs/s)\n",
           f.updates, f.mbytes, f.cpu, cycles / f.seconds);

    // 3. the whole screen repaints, as fast as this process fills it
    std::atomic<int> fills{0};
    f = Watch(v, view.pid, 3, [&](std::atomic<bool> &stop) {
        HMQ q = WinCreateMsgQueue(hab, 0);
        RECTL all{0, 0, 1024, 768};
        for (int i = 0; !stop; i++) {
            HPS ps = WinGetPS(desktop);
            WinFillRect(ps, &all, i % 2 ? CLR_RED : CLR_BLUE);
            WinReleasePS(ps);
            fills++;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        WinDestroyMsgQueue(q);
    });
    printf("whole screen repaints        %6.1f updates/s  %6.2f MB/s  pmview CPU %5.1f %%  (%.0f "
           "fills/s)\n",
           f.updates, f.mbytes, f.cpu, fills / f.seconds);

    // 4. latency: a 40 x 40 fill at the upper right of the desktop, in turn red and blue
    RECTL spot{960, 700, 1000, 740};
    const uint32_t px = 980, py = 768 - 720;
    std::vector<double> http;
    { // the spot starts red (the colour of the odd paints), whatever the fills above left there
        HPS ps = WinGetPS(desktop);
        WinFillRect(ps, &spot, CLR_RED);
        WinReleasePS(ps);
        while (Viewer::Pel(v.Next(300), px, py) != 0) {
        }
    }
    for (int i = 0; i < 40; i++) {
        HPS ps = WinGetPS(desktop);
        WinFillRect(ps, &spot, i % 2 ? CLR_RED : CLR_BLUE);
        WinReleasePS(ps);
        auto t0 = Clock::now();
        uint32_t want = i % 2 ? 0xFF0000FFu : 0xFFFF0000u; // RGBA as little-endian numbers
        bool seen = false;
        for (int k = 0; k < 20 && !seen; k++)
            seen = Viewer::Pel(v.Next(1000), px, py) == want;
        if (seen)
            http.push_back(1000 * Sec(Clock::now() - t0));
    }
    std::sort(http.begin(), http.end());
    if (http.empty())
        http.push_back(0);
    printf("paint to viewer (HTTP)       median %5.1f ms  max %5.1f ms  (%zu paints, look every 20 "
           "ms)\n",
           Median(http), http.back(), http.size());

    std::string missing = viewtest::WebDriver::Missing();
    viewtest::WebDriver wd;
    if (!missing.empty()) {
        printf("paint to browser             not measured; not installed: %s\n", missing.c_str());
    } else if (std::string e = wd.Start(1500, 1000); !e.empty()) {
        printf("paint to browser             not measured: %s\n", e.c_str());
    } else {
        wd.Navigate("http://127.0.0.1:" + std::to_string(port) + "/?token=" + token);
        pmtest::WaitUntil([&] { return wd.Execute("return window.pmview.frames") > 0; }, 10000);
        std::vector<double> browser;
        for (int i = 0; i < 20; i++) {
            HPS ps = WinGetPS(desktop);
            WinFillRect(ps, &spot, i % 2 ? CLR_RED : CLR_BLUE);
            WinReleasePS(ps);
            double t0 = (double)std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
            int red = i % 2 ? 255 : 0;
            nlohmann::json got;
            pmtest::WaitUntil(
                [&] {
                    got = wd.Execute("const d = document.getElementById('screen').getContext('2d')"
                                     ".getImageData(arguments[0], arguments[1], 1, 1).data;"
                                     "return [d[0], window.pmview.wallAt];",
                                     {px, py});
                    return got.is_array() && got[0] == red;
                },
                3000);
            if (got.is_array() && got[0] == red)
                browser.push_back(got[1].get<double>() - t0);
        }
        std::sort(browser.begin(), browser.end());
        if (browser.empty())
            printf("paint to browser             no update seen\n");
        else
            printf("paint to browser (chromium)  median %5.1f ms  max %5.1f ms  (%zu paints)\n",
                   Median(browser), browser.back(), browser.size());
    }
    client.Close();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
