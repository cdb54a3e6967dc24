// image_bench.cpp: the bulk transfers of the server, in one run on a private desktop.
//
//   1. GET_FILE of a 100 MB file through the real server and client session, against a raw
//      copy of the same bytes over a Unix stream socket in 64 KiB writes (the rate a local
//      transfer can reach at all), and, for scale, in writes of 1,001 bytes;
//   2. SAVE_IMAGE of a 1024 x 768 window at 24 bits (2.4 MB), against the raw copy of as many
//      bytes, as seen by the client and less the command loop's 50 ms look (measured here);
//   3. the repaint of a dialog of 50 controls: invalidating it and waiting for its program to
//      have painted it (WinUpdateWindow from this process).
//
// Prints one line per figure. Not a test: nothing fails on a time.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "os2.h"
#include "protocol.h"
#include "testclient.h"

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

// MB/s of copying `bytes` through a Unix stream socket pair in writes of `chunk` bytes (the
// best of 5).
double RawCopyOnce(size_t bytes, size_t chunk);
double RawCopy(size_t bytes, size_t chunk = 64 * 1024)
{
    double best = 0;
    for (int i = 0; i < 5; i++)
        best = std::max(best, RawCopyOnce(bytes, chunk));
    return best;
}

double RawCopyOnce(size_t bytes, size_t chunk)
{
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return 0;
    std::vector<char> buf(chunk, 'r');
    auto t0 = Clock::now();
    std::thread reader([&] {
        std::vector<char> in(64 * 1024);
        size_t got = 0;
        while (got < bytes) {
            ssize_t n = read(sv[1], in.data(), in.size());
            if (n <= 0)
                break;
            got += (size_t)n;
        }
    });
    for (size_t sent = 0; sent < bytes;) {
        ssize_t n = write(sv[0], buf.data(), std::min(buf.size(), bytes - sent));
        if (n <= 0)
            break;
        sent += (size_t)n;
    }
    reader.join();
    double s = Sec(Clock::now() - t0);
    close(sv[0]);
    close(sv[1]);
    return bytes / s / 1e6;
}

// A bulk command through the client: the bytes between the reply code and the end marker.
size_t Bulk(TestClient &c, uint32_t cmd, const std::vector<std::string> &args)
{
    const std::string marker(PROTO_END_MARKER, PROTO_END_MARKER_LEN);
    c.Send(cmd, args);
    std::string m;
    if (!c.ReadMessage(m) || m != "0")
        return 0;
    size_t total = 0;
    while (c.ReadMessage(m) && m != marker)
        total += m.size();
    return total;
}

std::string Template()
{
    std::string t = "WINDOWTEMPLATE 100\nBEGIN\n  FRAME \"Big\", 100, 0, 0, 1024, 768\n  BEGIN\n"
                    "    LTEXT \"A window of 1024 x 768\", 10, 20, 700, 300, 16\n  END\nEND\n";
    t += "WINDOWTEMPLATE 101\nBEGIN\n  FRAME \"Fifty\", 101, 1040, 100, 220, 600\n  BEGIN\n";
    for (int i = 0; i < 50; i++) {
        int x = 5 + (i % 2) * 105, y = 5 + (i / 2) * 22;
        const char *kind = i % 3 == 0 ? "PUSHBUTTON" : i % 3 == 1 ? "AUTOCHECKBOX" : "LTEXT";
        t += std::string("    ") + kind + " \"Control " + std::to_string(i) + "\", " +
             std::to_string(1000 + i) + ", " + std::to_string(x) + ", " + std::to_string(y) +
             ", 100, 20\n";
    }
    t += "  END\nEND\n";
    return t;
}

} // namespace

int main()
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    TempDir tmp;
    std::string run = tmp.File("run");
    mkdir(run.c_str(), 0700);
    setenv("DACOMM_RUNTIME_DIR", run.c_str(), 1);
    PrivateDesktop desk;
    std::string deskName = "kimg" + std::to_string(getpid());
    if (!desk.Start(deskName, {"--screen", "1280x800", "--depth", "24"})) {
        fprintf(stderr, "image_bench: the desktop did not start\n");
        return 1;
    }
    setenv("PMDESK", deskName.c_str(), 1);
    std::string tpl = tmp.File("bench.tpl"), log = tmp.File("app.log");
    WriteFile(tpl, Template());
    pid_t app = SpawnProgram({BinDir() + "/pmapp", tpl, "--log", log}, deskName, tmp.File("out"));
    if (!WaitForText(log, "SHOW win=101 ", 20000)) {
        fprintf(stderr, "image_bench: pmapp did not show its windows\n%s", ReadFile(log).c_str());
        EndProgram(app);
        return 1;
    }
    std::string name = "KBIMG1";
    pid_t kirv = SpawnProgram({BinDir() + "/kirv", name}, deskName, tmp.File("kirv.out"));
    TestClient client;
    if (!client.Open(name)) {
        fprintf(stderr, "image_bench: no session with the server\n");
        EndProgram(kirv);
        EndProgram(app);
        return 1;
    }

    // 1. GET_FILE of 100 MB
    const size_t kFile = 100u << 20;
    std::string file = tmp.File("big");
    WriteFile(file, std::string(kFile, 'f'));
    double raw = RawCopy(kFile);
    auto t0 = Clock::now();
    size_t got = Bulk(client, 67, {file});
    double rate = got / Sec(Clock::now() - t0) / 1e6;
    printf("raw socket copy of 100 MB            %8.1f MB/s\n", raw);
    printf("  (in writes of 1,001 bytes           %8.1f MB/s)\n", RawCopy(kFile, 1001));
    printf("GET_FILE of 100 MB (%zu bytes)  %8.1f MB/s = %5.1f %% of the raw copy (goal 50 %%)\n",
           got, rate, 100 * rate / raw);

    // 2. SAVE_IMAGE of the 1024 x 768 window
    client.Call(1, {"Big", "20"});
    std::vector<double> times;
    size_t image = 0;
    for (int i = 0; i < 5; i++) {
        t0 = Clock::now();
        image = Bulk(client, 66, {});
        times.push_back(Sec(Clock::now() - t0));
    }
    double rawImage = RawCopy(image);
    double look = 0;
    for (int i = 0; i < 10; i++) {
        auto s0 = Clock::now();
        DosSleep(50);
        look += Sec(Clock::now() - s0) / 10;
    }
    double imageRate = image / Median(times) / 1e6, workRate = image / (Median(times) - look) / 1e6;
    printf("raw socket copy of %zu bytes     %8.1f MB/s\n", image, rawImage);
    printf(
        "SAVE_IMAGE 1024 x 768 x 24 (%zu bytes) %6.1f ms, %8.1f MB/s = %5.1f %% of the raw copy\n",
        image, 1000 * Median(times), imageRate, 100 * imageRate / rawImage);
    printf("  less the loop's 50 ms look (%.1f ms)  %6.1f ms, %8.1f MB/s = %5.1f %% (goal 25 %%)\n",
           1000 * look, 1000 * (Median(times) - look), workRate, 100 * workRate / rawImage);
    client.Close();
    WaitProgram(kirv, 5000);
    EndProgram(kirv);

    // 3. the repaint of the dialog of 50 controls, driven from this process
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND fifty = NULLHANDLE;
    HENUM he = WinBeginEnumWindows(HWND_DESKTOP);
    for (HWND h; (h = WinGetNextWindow(he)) != NULLHANDLE;) {
        char title[32] = {};
        WinQueryWindowText(h, sizeof title, title);
        if (std::string(title) == "Fifty")
            fifty = h;
    }
    WinEndEnumWindows(he);
    std::vector<double> paint;
    for (int i = 0; fifty && i < 50; i++) {
        t0 = Clock::now();
        WinInvalidateRect(fifty, nullptr, TRUE);
        WinUpdateWindow(fifty);
        paint.push_back(Sec(Clock::now() - t0));
    }
    printf("repaint of a dialog of 50 controls   %8.2f ms (median of %zu)\n", 1000 * Median(paint),
           paint.size());
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    EndProgram(app);
    return 0;
}
