// main.cpp: pmview, one desktop in the browser. It joins the desktop named by PMDESK as a
// program does, and serves on 127.0.0.1 only, with cpp-httplib: the page (the files of
// pmview-web beside the program), the live screen (screen.h), the window tree, the window
// under a point, the script lines of a window (inspect.h) and the desktop's event log. Every
// request carries the random token printed at start (?token=...); without it the answer is 403.
//     pmview [--port N] [--period MS]
//   --port N     the port (default 0: one the system chooses); the URL is printed either way
//   --period MS  time between two looks at the framebuffer [20]
// Input into the desktop (clicks and keys on the screen view) is not served: the desktop has no
// device input yet. Its place is the route /api/input, which answers 501 until then, and the
// page's "input" flag of /api/info (docs/pmview.md).
// Exit codes: 0 stopped (SIGINT, SIGTERM, or the desktop ended); 1 no desktop to join;
// 2 bad options; 3 cannot listen.
#include <getopt.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <httplib.h>

#define INCL_WIN
#include "os2.h"
#include "inspect.h"
#include "plat.h"
#include "screen.h"

namespace {

std::string NewToken()
{
    unsigned char b[16];
    if (getrandom(b, sizeof b, 0) != (ssize_t)sizeof b)
        return "";
    std::string t;
    char h[3];
    for (unsigned char c : b) {
        snprintf(h, sizeof h, "%02x", c);
        t += h;
    }
    return t;
}

// Compares in time independent of where the texts differ.
bool SameToken(const std::string &a, const std::string &b)
{
    if (a.size() != b.size() || a.empty())
        return false;
    unsigned char d = 0;
    for (size_t i = 0; i < a.size(); i++)
        d |= (unsigned char)(a[i] ^ b[i]);
    return d == 0;
}

// The page's files: in pmview-web beside the program.
std::string WebDir()
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "pmview-web";
    self[n] = 0;
    std::string p = self;
    return p.substr(0, p.rfind('/') + 1) + "pmview-web";
}

bool ReadFile(const std::string &path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

long Number(const httplib::Request &req, const char *key, long dflt)
{
    if (!req.has_param(key))
        return dflt;
    return strtol(req.get_param_value(key).c_str(), nullptr, 10);
}

const char kHelp[] =
    "usage: pmview [--port N] [--period MS]\n"
    "\n"
    "One desktop in the browser: joins the desktop named by PMDESK and serves, on 127.0.0.1\n"
    "only, its live screen, window tree, the script lines of a window and its event log. The\n"
    "URL, with the random token every request needs, is printed at start.\n"
    "\n"
    "Options:\n"
    "  --port N       the port [0: one the system chooses]\n"
    "  --period MS    time between two looks at the framebuffer, 1 to 1000 [20]\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "\n"
    "Exit codes: 0 stopped (SIGINT, SIGTERM, or the desktop ended); 1 no desktop to join;\n"
    "2 bad usage; 3 cannot listen.\n";

int Usage(const std::string &what)
{
    fprintf(stderr, "pmview: %s\nusage: pmview [--port N] [--period MS]\nTry 'pmview --help'.\n",
            what.c_str());
    return 2;
}

// A whole decimal number from lo to hi, or false.
bool Number(const char *s, int lo, int hi, int &out)
{
    char *end = nullptr;
    long v = strtol(s, &end, 10);
    if (*s == 0 || *end != 0 || v < lo || v > hi)
        return false;
    out = (int)v;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int port = 0, period = 20;
    // clang-format off
  static const option kOptions[] = {
      {"port", required_argument, nullptr, 'p'}, {"period", required_argument, nullptr, 't'},
      {"help", no_argument, nullptr, 'h'},       {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0}};
    // clang-format on
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":hV", kOptions, nullptr)) != -1) {
        switch (c) {
        case 'h':
            fputs(kHelp, stdout);
            return 0;
        case 'V':
            printf("pmview %s\n", KIRV_RELEASE);
            return 0;
        case 'p':
            if (!Number(optarg, 0, 65535, port))
                return Usage("--port wants a number from 0 to 65535");
            break;
        case 't':
            if (!Number(optarg, 1, 1000, period))
                return Usage("--period wants milliseconds from 1 to 1000");
            break;
        case ':':
            return Usage(std::string(argv[optind - 1]) + " needs a value");
        default:
            return Usage(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (optind < argc)
        return Usage(std::string("unexpected argument '") + argv[optind] + "'");

    // SIGINT, SIGTERM and SIGHUP are taken by the main thread alone (sigtimedwait below).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    HAB hab = WinInitialize(0);
    if (hab == NULLHANDLE) {
        fprintf(stderr, "pmview: no desktop to join (PMDESK names it)\n");
        return 1;
    }
    pmview::ScreenWatch screen;
    pmview::Inspector inspector;
    if (!screen.Start(period) || !inspector.Start()) {
        fprintf(stderr, "pmview: the desktop's screen or a message queue is not available\n");
        WinTerminate(hab);
        return 1;
    }
    const std::string token = NewToken(), web = WebDir();

    httplib::Server http;
    http.set_pre_routing_handler([&](const httplib::Request &req, httplib::Response &res) {
        if (SameToken(req.get_param_value("token"), token))
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = 403;
        res.set_content("pmview: the token is missing or wrong\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    http.set_post_routing_handler([](const httplib::Request &, httplib::Response &res) {
        res.set_header("Cache-Control", "no-store");
    });
    struct {
        const char *path, *file, *type;
    } files[] = {
        {"/", "index.html", "text/html; charset=utf-8"},
        {"/pmview.js", "pmview.js", "text/javascript; charset=utf-8"},
        {"/pmview.css", "pmview.css", "text/css; charset=utf-8"},
    };
    for (auto &f : files) {
        std::string path = web + "/" + f.file, type = f.type;
        bool page = !strcmp(f.path, "/");
        http.Get(f.path,
                 [path, type, page, &token](const httplib::Request &, httplib::Response &res) {
                     std::string body;
                     if (!ReadFile(path, body)) {
                         res.status = 404;
                         res.set_content("pmview: " + path + " is missing\n", "text/plain");
                         return;
                     }
                     // the page asks for its script and style sheet with the token
                     for (size_t at; page && (at = body.find("@TOKEN@")) != std::string::npos;)
                         body.replace(at, 7, token);
                     res.set_content(body, type);
                 });
    }
    auto json = [](httplib::Response &res, const std::string &body) {
        res.set_content(body, "application/json");
    };
    http.Get("/api/info", [&](const httplib::Request &, httplib::Response &res) {
        json(res, "{\"width\":" + std::to_string(screen.width()) +
                      ",\"height\":" + std::to_string(screen.height()) +
                      ",\"frame\":" + std::to_string(screen.frame()) +
                      ",\"changedFrames\":" + std::to_string(screen.changedFrames()) +
                      ",\"looks\":" + std::to_string(screen.looks()) + ",\"input\":false" +
                      ",\"desktop\":" + pmview::JsonText(plat::DesktopSetting("name")) + "}");
    });
    http.Get("/api/frame", [&](const httplib::Request &req, httplib::Response &res) {
        long since = Number(req, "since", 0), wait = Number(req, "wait", 1000);
        std::string body;
        screen.Update((uint32_t)std::max(0L, since), (int)std::clamp(wait, 0L, 5000L), body);
        res.set_content(body, "application/octet-stream");
    });
    http.Get("/api/tree", [&](const httplib::Request &, httplib::Response &res) {
        json(res, inspector.Run(pmview::TreeJson));
    });
    http.Get("/api/at", [&](const httplib::Request &req, httplib::Response &res) {
        long x = Number(req, "x", 0), y = Number(req, "y", 0);
        json(res, inspector.Run([x, y] { return pmview::WindowAtJson(x, y); }));
    });
    http.Get("/api/script", [&](const httplib::Request &req, httplib::Response &res) {
        uint32_t h = (uint32_t)strtoul(req.get_param_value("hwnd").c_str(), nullptr, 10);
        json(res, inspector.Run([h] { return pmview::ScriptJson(h); }));
    });
    http.Get("/api/events", [&](const httplib::Request &, httplib::Response &res) {
        json(res, inspector.Run(pmview::EventsJson));
    });
    // Device input (clicks and keys of the screen view) comes with the desktop's input system;
    // until then the route says so, and /api/info reports "input":false.
    http.Post("/api/input", [](const httplib::Request &, httplib::Response &res) {
        res.status = 501;
        res.set_content("pmview: the desktop has no device input yet\n", "text/plain");
    });

    int bound = port == 0 ? http.bind_to_any_port("127.0.0.1")
                          : (http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        fprintf(stderr, "pmview: cannot listen on 127.0.0.1:%d\n", port);
        inspector.Stop();
        screen.Stop();
        WinTerminate(hab);
        return 3;
    }
    printf("pmview: http://127.0.0.1:%d/?token=%s\n", bound, token.c_str());
    fflush(stdout);
    std::thread serving([&] { http.listen_after_bind(); });

    // Runs until a stop signal, or until the desktop is gone: the main thread's message loop ends
    // on the WM_QUIT that the signal thread posts, or when the desktop's connection goes.
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    std::thread signals([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        if (hmq)
            WinPostQueueMsg(hmq, WM_QUIT, MPVOID, MPVOID);
    });
    QMSG qmsg;
    while (hmq && WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    pthread_kill(signals.native_handle(), SIGTERM); // ends its wait when the desktop went
    signals.join();
    screen.Stop(); // first: it wakes the long polls, so that the server's threads can end
    http.stop();
    serving.join();
    inspector.Stop();
    if (hmq)
        WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
