// desk.cpp: the probe's desktop command set (probe desk, see probe.h): the desktop tests drive it
// over its standard input. Each line is one command (a row of kCommands); the answer is one
// line on standard output. The main thread runs a message loop, so the probe's windows answer
// messages from other programs while it waits for commands; a reader thread posts each command
// line to the probe's object window. Windows of class "Probe" log the messages they get (the
// "log" command returns them) and answer a few messages of their own:
//   PM_ECHO   (WM_USER+1)  returns mp1 + 1
//   PM_WRITE  (WM_USER+2)  writes "written by <pid>" through the pointer in mp1, returns length
//   PM_RELAY  (WM_USER+3)  sends PM_ECHO(mp2) to window mp1, returns that result + 100
//   PM_DIE    (WM_USER+4)  ends the program at once, in the middle of the send
//   PM_SLOW   (WM_USER+5)  sleeps mp1 ms (not reading its queue), returns 1
//   PM_WHO    (WM_USER+7)  returns the thread id that runs the window procedure

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "os2.h"
#include "plat.h"
#include "probe.h"

namespace {

constexpr ULONG PM_CMD = WM_USER + 100;
constexpr ULONG PM_ECHO = WM_USER + 1;
constexpr ULONG PM_WRITE = WM_USER + 2;
constexpr ULONG PM_RELAY = WM_USER + 3;
constexpr ULONG PM_DIE = WM_USER + 4;
constexpr ULONG PM_SLOW = WM_USER + 5;
constexpr ULONG PM_WHO = WM_USER + 7;

HAB g_hab;
std::mutex g_logMu;
std::vector<std::string> g_log;

void Log(const std::string &e)
{
    std::lock_guard<std::mutex> g(g_logMu);
    g_log.push_back(e);
}

std::string Hex(ULONG v)
{
    char b[16];
    snprintf(b, sizeof b, "%08x", v);
    return b;
}

const char *MsgName(ULONG m)
{
    switch (m) {
    case WM_CREATE:
        return "create";
    case WM_DESTROY:
        return "destroy";
    case WM_SIZE:
        return "size";
    case WM_MOVE:
        return "move";
    case WM_SHOW:
        return "show";
    case WM_ENABLE:
        return "enable";
    case WM_ACTIVATE:
        return "activate";
    case WM_SETFOCUS:
        return "setfocus";
    case WM_TIMER:
        return "timer";
    case WM_SETWINDOWPARAMS:
        return "setparams";
    default:
        return nullptr;
    }
}

MRESULT EXPENTRY ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (const char *n = MsgName(msg)) {
        std::string e = Hex(hwnd) + " " + n;
        if (msg == WM_SIZE)
            e += " " + std::to_string(SHORT1FROMMP(mp2)) + "x" + std::to_string(SHORT2FROMMP(mp2));
        if (msg == WM_SHOW || msg == WM_ENABLE || msg == WM_TIMER)
            e += " " + std::to_string(SHORT1FROMMP(mp1));
        if (msg == WM_ACTIVATE)
            e += " " + std::to_string(SHORT1FROMMP(mp1));
        if (msg == WM_SETFOCUS)
            e += " " + std::to_string(SHORT1FROMMP(mp2));
        Log(e);
    }
    switch (msg) {
    case PM_ECHO:
        return (MRESULT)(uintptr_t)(LONGFROMMP(mp1) + 1);
    case PM_WHO:
        return (MRESULT)(uintptr_t)gettid();
    case PM_WRITE: {
        char *p = (char *)mp1;
        std::string s = "written by " + std::to_string(getpid());
        memcpy(p, s.c_str(), s.size() + 1);
        return (MRESULT)(uintptr_t)s.size();
    }
    case PM_RELAY:
        return (MRESULT)(uintptr_t)(LONGFROMMR(WinSendMsg(HWNDFROMMP(mp1), PM_ECHO, mp2, 0)) + 100);
    case PM_DIE:
        _exit(9);
    case PM_SLOW:
        usleep(LONGFROMMP(mp1) * 1000);
        return (MRESULT)1;
    case WM_USER + 6: // posted-order check
        Log("post " + std::to_string(LONGFROMMP(mp1)));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

ULONG Num(const std::string &s)
{
    if (s == "desktop")
        return HWND_DESKTOP;
    if (s == "object")
        return HWND_OBJECT;
    if (s == "top")
        return HWND_TOP;
    if (s == "bottom")
        return HWND_BOTTOM;
    return (ULONG)strtoul(s.c_str(), nullptr, 0);
}
HWND H(const std::string &s)
{
    if (s == "desktop" || s == "object" || s == "top" || s == "bottom")
        return Num(s);
    return (HWND)strtoul(s.c_str(), nullptr, 16);
}

std::string Rest(std::istringstream &in)
{
    std::string r;
    std::getline(in, r);
    if (!r.empty() && r[0] == ' ')
        r.erase(0, 1);
    return r;
}

// The commands: each gets the name it was called by, the rest of the line and the quit flag.
#define PROBE_ARGS                                                                                 \
    [[maybe_unused]] const std::string &c, [[maybe_unused]] std::istringstream &in,                \
        [[maybe_unused]] bool &quit

std::string CmdPid(PROBE_ARGS)
{
    return std::to_string(getpid()) + " " + std::to_string(gettid());
}

std::string CmdCreate(PROBE_ARGS)
{
    std::string a, b, d, e, f, g, h;
    std::string cls = "Probe";
    if (c == "createc")
        in >> cls;
    in >> a >> b >> d >> e >> f >> g >> h; // parent style x y cx cy id
    std::string text = Rest(in);
    HWND w = WinCreateWindow(H(a), cls.c_str(), text.c_str(), Num(b), atoi(d.c_str()),
                             atoi(e.c_str()), atoi(f.c_str()), atoi(g.c_str()), NULLHANDLE,
                             HWND_TOP, Num(h), nullptr, nullptr);
    return Hex(w);
}

// owned PARENT OWNER STYLE TEXT: a top-level window with an owner
std::string CmdOwned(PROBE_ARGS)
{
    std::string a, b, d;
    in >> a >> b >> d;
    std::string text = Rest(in);
    HWND w = WinCreateWindow(H(a), "Probe", text.c_str(), Num(d), 10, 10, 100, 100, H(b), HWND_TOP,
                             0, nullptr, nullptr);
    return Hex(w);
}

// std FLAGS STYLE TITLE
std::string CmdStd(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    std::string text = Rest(in);
    ULONG fl = Num(a);
    HWND client = 0;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, Num(b), &fl, "Probe", text.c_str(), 0, 0, 1, &client);
    return Hex(frame) + " " + Hex(client);
}

// churn N: create and destroy N windows; "distinct smallest"
std::string CmdChurn(PROBE_ARGS)
{
    std::string a;
    in >> a;
    std::vector<HWND> seen;
    for (int i = 0; i < atoi(a.c_str()); i++) {
        HWND w = WinCreateWindow(HWND_OBJECT, "Probe", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, 0, 0);
        if (std::find(seen.begin(), seen.end(), w) == seen.end())
            seen.push_back(w);
        WinDestroyWindow(w);
    }
    return std::to_string(seen.size()) + " " + Hex(*std::min_element(seen.begin(), seen.end()));
}

std::string CmdDestroy(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(WinDestroyWindow(H(a)));
}

std::string CmdRel(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    static const char *names[] = {"next",  "prev",   "top",     "bottom",
                                  "owner", "parent", "nexttop", "prevtop"};
    for (LONG i = 0; i < 8; i++)
        if (b == names[i])
            return Hex(WinQueryWindow(H(a), i));
    return "?";
}

std::string CmdEnum(PROBE_ARGS)
{
    std::string a;
    in >> a;
    HENUM he = WinBeginEnumWindows(H(a));
    if (!he)
        return "none";
    std::string out;
    HWND w;
    while ((w = WinGetNextWindow(he)) != 0)
        out += (out.empty() ? "" : " ") + Hex(w);
    WinEndEnumWindows(he);
    return out.empty() ? "-" : out;
}

std::string CmdPos(PROBE_ARGS)
{
    std::string a;
    in >> a;
    SWP s{};
    if (!WinQueryWindowPos(H(a), &s))
        return "fail";
    return std::to_string(s.x) + " " + std::to_string(s.y) + " " + std::to_string(s.cx) + " " +
           std::to_string(s.cy) + " " + Hex(s.fl);
}

std::string CmdSetpos(PROBE_ARGS)
{
    std::string a, b, d, e, f, g, h;
    in >> a >> b >> d >> e >> f >> g >> h;
    return std::to_string(WinSetWindowPos(H(a), Num(b), atoi(d.c_str()), atoi(e.c_str()),
                                          atoi(f.c_str()), atoi(g.c_str()), Num(h)));
}

std::string CmdText(PROBE_ARGS)
{
    std::string a, b;
    in >> a;
    LONG cap = 4096;
    if (c == "textn") {
        in >> b;
        cap = atoi(b.c_str());
    }
    std::vector<char> buf(cap > 0 ? cap : 1);
    LONG n = WinQueryWindowText(H(a), cap, buf.data());
    return std::to_string(n) + ":" + std::string(buf.data(), n > 0 ? n : 0);
}

std::string CmdTextlen(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(WinQueryWindowTextLength(H(a)));
}

std::string CmdSettext(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(WinSetWindowText(H(a), Rest(in).c_str()));
}

// settextn H N: a text of N bytes "0123456789012..."
std::string CmdSettextn(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    std::string s;
    for (int i = 0; i < atoi(b.c_str()); i++)
        s += (char)('0' + i % 10);
    return std::to_string(WinSetWindowText(H(a), s.c_str()));
}

std::string CmdClass(PROBE_ARGS)
{
    std::string a;
    in >> a;
    char buf[200];
    LONG n = WinQueryClassName(H(a), sizeof buf, buf);
    return n ? std::string(buf) : "-";
}

std::string CmdStyle(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return Hex(WinQueryWindowULong(H(a), QWL_STYLE));
}

std::string CmdId(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(WinQueryWindowUShort(H(a), QWS_ID));
}

std::string CmdVisible(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(WinIsWindowVisible(H(a)));
}

std::string CmdEnabled(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(WinIsWindowEnabled(H(a)));
}

std::string CmdIswin(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(WinIsWindow(g_hab, H(a)));
}

std::string CmdShow(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    return std::to_string(WinShowWindow(H(a), atoi(b.c_str())));
}

std::string CmdEnable(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    return std::to_string(WinEnableWindow(H(a), atoi(b.c_str())));
}

std::string CmdActive(PROBE_ARGS)
{
    return Hex(WinQueryActiveWindow(HWND_DESKTOP));
}

std::string CmdFocus(PROBE_ARGS)
{
    return Hex(WinQueryFocus(HWND_DESKTOP));
}

std::string CmdSetactive(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(WinSetActiveWindow(HWND_DESKTOP, H(a)));
}

std::string CmdSetfocus(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(WinSetFocus(HWND_DESKTOP, H(a)));
}

std::string CmdSetowner(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    return std::to_string(WinSetOwner(H(a), H(b)));
}

std::string CmdSetparent(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    return std::to_string(WinSetParent(H(a), H(b), FALSE));
}

std::string CmdFromid(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    return Hex(WinWindowFromID(H(a), Num(b)));
}

// words H INDEX [VALUE]: set then read a ULONG window word
std::string CmdWords(PROBE_ARGS)
{
    std::string a, b, d;
    in >> a >> b >> d;
    if (!d.empty() && !WinSetWindowULong(H(a), atoi(b.c_str()), Num(d)))
        return "fail";
    return Hex(WinQueryWindowULong(H(a), atoi(b.c_str())));
}

std::string CmdSend(PROBE_ARGS)
{
    std::string a, b, d, e;
    in >> a >> b >> d >> e;
    return std::to_string((long)(intptr_t)WinSendMsg(H(a), Num(b), (MPARAM)(uintptr_t)Num(d),
                                                     (MPARAM)(uintptr_t)Num(e)));
}

std::string CmdPost(PROBE_ARGS)
{
    std::string a, b, d, e;
    in >> a >> b >> d >> e;
    return std::to_string(
        WinPostMsg(H(a), Num(b), (MPARAM)(uintptr_t)Num(d), (MPARAM)(uintptr_t)Num(e)));
}

// postn H N: N posts without waiting; how many were taken
std::string CmdPostn(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    int ok = 0;
    for (int i = 0; i < atoi(b.c_str()); i++)
        ok += WinPostMsg(H(a), WM_USER + 6, MPFROMLONG(i), 0) ? 1 : 0;
    return std::to_string(ok);
}

// sendwrite H: a shared buffer travels in PM_WRITE, we read it back
std::string CmdSendwrite(PROBE_ARGS)
{
    std::string a;
    in >> a;
    PVOID p = nullptr;
    APIRET rc =
        DosAllocSharedMem(&p, nullptr, 1000, PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE);
    if (rc)
        return "alloc " + std::to_string(rc);
    PID pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(H(a), &pid, &tid);
    rc = DosGiveSharedMem(p, pid, PAG_READ | PAG_WRITE);
    LONG n = LONGFROMMR(WinSendMsg(H(a), PM_WRITE, MPFROMP(p), 0));
    std::string got((char *)p);
    DosFreeMem(p);
    return std::to_string(rc) + " " + std::to_string(n) + " " + got;
}

std::string CmdLog(PROBE_ARGS)
{
    std::lock_guard<std::mutex> lk(g_logMu);
    std::string out;
    for (auto &s : g_log)
        out += (out.empty() ? "" : " | ") + s;
    g_log.clear();
    return out.empty() ? "-" : out;
}

// alloc SIZE FLAGS [NAME]
std::string CmdAlloc(PROBE_ARGS)
{
    std::string a, b, d;
    in >> a >> b >> d;
    PVOID p = nullptr;
    APIRET rc = DosAllocSharedMem(&p, d.empty() ? nullptr : d.c_str(), Num(a), Num(b));
    return std::to_string(rc) + " " + Hex((ULONG)(uintptr_t)p);
}

std::string CmdGetnamed(PROBE_ARGS)
{
    std::string a;
    in >> a;
    PVOID p = nullptr;
    APIRET rc = DosGetNamedSharedMem(&p, a.c_str(), PAG_READ | PAG_WRITE);
    return std::to_string(rc) + " " + Hex((ULONG)(uintptr_t)p);
}

std::string CmdGive(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    return std::to_string(DosGiveSharedMem((PVOID)(uintptr_t)H(a), Num(b), PAG_READ | PAG_WRITE));
}

std::string CmdGet(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(DosGetSharedMem((PVOID)(uintptr_t)H(a), PAG_READ | PAG_WRITE));
}

std::string CmdFree(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(DosFreeMem((PVOID)(uintptr_t)H(a)));
}

std::string CmdWrite(PROBE_ARGS)
{
    std::string a;
    in >> a;
    std::string t = Rest(in);
    memcpy((void *)(uintptr_t)H(a), t.c_str(), t.size() + 1);
    return "ok";
}

std::string CmdRead(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::string((const char *)(uintptr_t)H(a));
}

// semcreate NAME|- STATE
std::string CmdSemcreate(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    HEV hev = 0;
    APIRET rc = DosCreateEventSem(a == "-" ? nullptr : a.c_str(), &hev,
                                  a == "-" ? DC_SEM_SHARED : 0, atoi(b.c_str()));
    return std::to_string(rc) + " " + Hex(hev);
}

std::string CmdSemopen(PROBE_ARGS)
{
    std::string a;
    in >> a;
    HEV hev = 0;
    APIRET rc = DosOpenEventSem(a.c_str(), &hev);
    return std::to_string(rc) + " " + Hex(hev);
}

std::string CmdSempost(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(DosPostEventSem(H(a)));
}

std::string CmdSemwait(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    return std::to_string(DosWaitEventSem(H(a), Num(b)));
}

std::string CmdSemreset(PROBE_ARGS)
{
    std::string a;
    in >> a;
    ULONG n = 0;
    APIRET rc = DosResetEventSem(H(a), &n);
    return std::to_string(rc) + " " + std::to_string(n);
}

std::string CmdSemclose(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(DosCloseEventSem(H(a)));
}

std::string CmdTimer(PROBE_ARGS)
{
    std::string a, b, d;
    in >> a >> b >> d;
    return std::to_string(WinStartTimer(g_hab, H(a), Num(b), Num(d)));
}

std::string CmdStoptimer(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    return std::to_string(WinStopTimer(g_hab, H(a), Num(b)));
}

std::string CmdProcess(PROBE_ARGS)
{
    std::string a;
    in >> a;
    PID pid = 0;
    TID tid = 0;
    BOOL ok = WinQueryWindowProcess(H(a), &pid, &tid);
    return std::to_string(ok) + " " + std::to_string(pid) + " " + std::to_string(tid);
}

std::string CmdSetting(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return "[" + plat::DesktopSetting(a) + "]";
}

std::string CmdEvents(PROBE_ARGS)
{
    std::string ev = plat::EventLog();
    for (char &ch : ev)
        if (ch == '\n')
            ch = '|';
    return ev;
}

std::string CmdLogevent(PROBE_ARGS)
{
    return std::to_string(plat::LogEvent(Rest(in)));
}

std::string CmdTime(PROBE_ARGS)
{
    return std::to_string(WinGetCurrentTime(g_hab));
}

std::string CmdSysval(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(WinQuerySysValue(HWND_DESKTOP, atoi(a.c_str())));
}

std::string CmdDesktop(PROBE_ARGS)
{
    return Hex(WinQueryDesktopWindow(g_hab, 0)) + " " + Hex(WinQueryObjectWindow(HWND_DESKTOP));
}

std::string CmdPtr(PROBE_ARGS)
{
    POINTL p{};
    WinQueryPointerPos(HWND_DESKTOP, &p);
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " +
           Hex(WinQueryPointer(HWND_DESKTOP));
}

std::string CmdSetptr(PROBE_ARGS)
{
    std::string a, b;
    in >> a >> b;
    return std::to_string(WinSetPointerPos(HWND_DESKTOP, atoi(a.c_str()), atoi(b.c_str())));
}

std::string CmdSetshape(PROBE_ARGS)
{
    std::string a;
    in >> a;
    return std::to_string(
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, atoi(a.c_str()), FALSE)));
}

std::string CmdSleep(PROBE_ARGS)
{
    std::string a;
    in >> a;
    usleep(atoi(a.c_str()) * 1000);
    return "ok";
}

std::string CmdError(PROBE_ARGS)
{
    return Hex(WinGetLastError(g_hab));
}

std::string CmdExit(PROBE_ARGS)
{
    std::string a;
    in >> a;
    fflush(stdout);
    _exit(atoi(a.c_str()));
}

std::string CmdQuit(PROBE_ARGS)
{
    quit = true;
    return "bye";
}

// a second thread with its own queue and a window: "hwnd tid"
std::string CmdThread(PROBE_ARGS)
{
    static std::atomic<HWND> made{0};
    static std::atomic<int> tid{0};
    made = 0;
    std::thread([] {
        HAB hab = WinInitialize(0);
        HMQ q = WinCreateMsgQueue(hab, 0);
        HWND w = q ? WinCreateWindow(HWND_DESKTOP, "Probe", "worker", WS_VISIBLE, 0, 0, 5, 5, 0,
                                     HWND_TOP, 9, nullptr, nullptr)
                   : 0;
        tid = gettid();
        made = w ? w : 1;
        QMSG m;
        while (w && WinGetMsg(hab, &m, 0, 0, 0))
            WinDispatchMsg(hab, &m);
        if (q)
            WinDestroyMsgQueue(q);
    }).detach();
    while (!made)
        usleep(1000);
    return Hex(made) + " " + std::to_string(tid.load());
}
#undef PROBE_ARGS

struct Command {
    const char *name;
    std::string (*run)(const std::string &c, std::istringstream &in, bool &quit);
};

const Command kCommands[] = {
    {"pid", CmdPid},
    {"create", CmdCreate},
    {"createc", CmdCreate},
    {"owned", CmdOwned},
    {"std", CmdStd},
    {"churn", CmdChurn},
    {"destroy", CmdDestroy},
    {"rel", CmdRel},
    {"enum", CmdEnum},
    {"pos", CmdPos},
    {"setpos", CmdSetpos},
    {"text", CmdText},
    {"textn", CmdText},
    {"textlen", CmdTextlen},
    {"settext", CmdSettext},
    {"settextn", CmdSettextn},
    {"class", CmdClass},
    {"style", CmdStyle},
    {"id", CmdId},
    {"visible", CmdVisible},
    {"enabled", CmdEnabled},
    {"iswin", CmdIswin},
    {"show", CmdShow},
    {"enable", CmdEnable},
    {"active", CmdActive},
    {"focus", CmdFocus},
    {"setactive", CmdSetactive},
    {"setfocus", CmdSetfocus},
    {"setowner", CmdSetowner},
    {"setparent", CmdSetparent},
    {"fromid", CmdFromid},
    {"words", CmdWords},
    {"send", CmdSend},
    {"post", CmdPost},
    {"postn", CmdPostn},
    {"sendwrite", CmdSendwrite},
    {"log", CmdLog},
    {"alloc", CmdAlloc},
    {"getnamed", CmdGetnamed},
    {"give", CmdGive},
    {"get", CmdGet},
    {"free", CmdFree},
    {"write", CmdWrite},
    {"read", CmdRead},
    {"semcreate", CmdSemcreate},
    {"semopen", CmdSemopen},
    {"sempost", CmdSempost},
    {"semwait", CmdSemwait},
    {"semreset", CmdSemreset},
    {"semclose", CmdSemclose},
    {"timer", CmdTimer},
    {"stoptimer", CmdStoptimer},
    {"process", CmdProcess},
    {"setting", CmdSetting},
    {"events", CmdEvents},
    {"logevent", CmdLogevent},
    {"time", CmdTime},
    {"sysval", CmdSysval},
    {"desktop", CmdDesktop},
    {"ptr", CmdPtr},
    {"setptr", CmdSetptr},
    {"setshape", CmdSetshape},
    {"sleep", CmdSleep},
    {"error", CmdError},
    {"exit", CmdExit},
    {"quit", CmdQuit},
    {"thread", CmdThread},
};

std::string Run(const std::string &line, bool &quit)
{
    std::istringstream in(line);
    std::string c;
    in >> c;
    for (const Command &cmd : kCommands)
        if (c == cmd.name)
            return cmd.run(c, in, quit);
    return "unknown " + c;
}

MRESULT EXPENTRY CmdProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == PM_CMD) {
        std::string *line = (std::string *)mp1;
        bool quit = false;
        std::string out = Run(*line, quit);
        delete line;
        printf("%s\n", out.c_str());
        fflush(stdout);
        if (quit)
            WinPostMsg(hwnd, WM_QUIT, 0, 0);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

int probe::DeskMain(int argc, char **argv)
{
    bool idle = argc > 1 && strcmp(argv[1], "--idle") == 0; // no commands: only the loop
    g_hab = WinInitialize(0);
    if (!g_hab) {
        printf("no desktop\n");
        return 2;
    }
    HMQ hmq = WinCreateMsgQueue(g_hab, 0);
    if (!hmq) {
        printf("no queue\n");
        return 2;
    }
    WinRegisterClass(g_hab, "Probe", ProbeProc, 0, 8);
    WinRegisterClass(g_hab, "ProbeCmd", CmdProc, 0, 0);
    HWND cmd = WinCreateWindow(HWND_OBJECT, "ProbeCmd", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, 0, 0);
    if (!idle)
        std::thread([cmd] {
            std::string line;
            while (std::getline(std::cin, line)) {
                if (!WinPostMsg(cmd, PM_CMD, MPFROMP(new std::string(line)), 0))
                    break;
            }
            WinPostMsg(cmd, PM_CMD, MPFROMP(new std::string("quit")), 0);
        }).detach();
    printf("ready %d\n", (int)getpid());
    fflush(stdout);
    QMSG q;
    while (WinGetMsg(g_hab, &q, 0, 0, 0))
        WinDispatchMsg(g_hab, &q);
    probe::LeaveDesktop(g_hab, hmq);
    return 0;
}
