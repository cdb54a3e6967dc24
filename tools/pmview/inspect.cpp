// inspect.cpp: the inspector's worker thread and its queries of the window tree, the window
// under a point, the style names and the desktop's event log (see inspect.h).
#include "inspect.h"

#include <cstdio>
#include <cstring>
#include <future>

#define INCL_WIN
#include "os2.h"
#include "plat.h"

namespace pmview {

// ---- the worker ---------------------------------------------------------------------------

bool Inspector::Start()
{
    std::promise<bool> ready;
    auto ok = ready.get_future();
    th_ = std::thread([this, &ready] {
        HAB hab = WinInitialize(0);
        HMQ hmq = hab ? WinCreateMsgQueue(hab, 0) : NULLHANDLE;
        if (hmq)
            WinCancelShutdown(hmq, TRUE);
        ready.set_value(hmq != NULLHANDLE);
        if (hmq)
            Loop();
        if (hmq)
            WinDestroyMsgQueue(hmq);
    });
    started_ = ok.get();
    if (!started_)
        th_.join();
    return started_;
}

void Inspector::Stop()
{
    {
        std::lock_guard<std::mutex> l(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    if (th_.joinable())
        th_.join();
}

void Inspector::Loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> l(mu_);
            cv_.wait(l, [&] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

std::string Inspector::Run(const std::function<std::string()> &fn)
{
    std::promise<std::string> result;
    auto f = result.get_future();
    {
        std::lock_guard<std::mutex> l(mu_);
        if (stop_ || !started_)
            return "{}";
        jobs_.push_back([&] { result.set_value(fn()); });
    }
    cv_.notify_all();
    return f.get();
}

// ---- texts ---------------------------------------------------------------------------------

std::string JsonText(const std::string &s)
{
    std::string r = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            r += '\\';
            r += (char)c;
        } else if (c == '\n')
            r += "\\n";
        else if (c == '\r')
            r += "\\r";
        else if (c == '\t')
            r += "\\t";
        else if (c < 0x20 || c >= 0x80) {
            // window texts are in the desktop's code page; bytes above 127 are shown as Latin-1
            char b[8];
            snprintf(b, sizeof b, "\\u%04x", c);
            r += b;
        } else
            r += (char)c;
    }
    return r + "\"";
}

namespace {

struct Bit {
    uint32_t value;
    const char *name;
};
#define BIT(x)                                                                                     \
    {                                                                                              \
        (uint32_t)(x), #x                                                                          \
    }

const Bit kWindowBits[] = {BIT(WS_VISIBLE),      BIT(WS_DISABLED),    BIT(WS_CLIPCHILDREN),
                           BIT(WS_CLIPSIBLINGS), BIT(WS_PARENTCLIP),  BIT(WS_SAVEBITS),
                           BIT(WS_SYNCPAINT),    BIT(WS_MINIMIZED),   BIT(WS_MAXIMIZED),
                           BIT(WS_ANIMATE),      BIT(WS_MULTISELECT), BIT(WS_TABSTOP),
                           BIT(WS_GROUP)};

const Bit kFrameBits[] = {BIT(FS_ICON),        BIT(FS_ACCELTABLE),  BIT(FS_SHELLPOSITION),
                          BIT(FS_TASKLIST),    BIT(FS_NOBYTEALIGN), BIT(FS_NOMOVEWITHOWNER),
                          BIT(FS_SYSMODAL),    BIT(FS_DLGBORDER),   BIT(FS_BORDER),
                          BIT(FS_SCREENALIGN), BIT(FS_MOUSEALIGN),  BIT(FS_SIZEBORDER),
                          BIT(FS_AUTOICON)};

const Bit kButtonKinds[] = {BIT(BS_PUSHBUTTON),  BIT(BS_CHECKBOX),        BIT(BS_AUTOCHECKBOX),
                            BIT(BS_RADIOBUTTON), BIT(BS_AUTORADIOBUTTON), BIT(BS_3STATE),
                            BIT(BS_AUTO3STATE),  BIT(BS_USERBUTTON)};
const Bit kButtonBits[] = {BIT(BS_TEXT),           BIT(BS_MINIICON),       BIT(BS_BITMAP),
                           BIT(BS_ICON),           BIT(BS_HELP),           BIT(BS_SYSCOMMAND),
                           BIT(BS_DEFAULT),        BIT(BS_NOPOINTERFOCUS), BIT(BS_NOBORDER),
                           BIT(BS_NOCURSORSELECT), BIT(BS_AUTOSIZE)};

const Bit kStaticKinds[] = {BIT(SS_TEXT),       BIT(SS_GROUPBOX),  BIT(SS_ICON),
                            BIT(SS_BITMAP),     BIT(SS_FGNDRECT),  BIT(SS_HALFTONERECT),
                            BIT(SS_BKGNDRECT),  BIT(SS_FGNDFRAME), BIT(SS_HALFTONEFRAME),
                            BIT(SS_BKGNDFRAME), BIT(SS_SYSICON)};
const Bit kStaticBits[] = {BIT(SS_AUTOSIZE), BIT(DT_CENTER),   BIT(DT_RIGHT),    BIT(DT_VCENTER),
                           BIT(DT_BOTTOM),   BIT(DT_HALFTONE), BIT(DT_MNEMONIC), BIT(DT_WORDBREAK)};

const Bit kEntryBits[] = {BIT(ES_CENTER),  BIT(ES_RIGHT),      BIT(ES_AUTOSCROLL),
                          BIT(ES_MARGIN),  BIT(ES_AUTOTAB),    BIT(ES_READONLY),
                          BIT(ES_COMMAND), BIT(ES_UNREADABLE), BIT(ES_AUTOSIZE)};

// The class's own part of the style word: a kind in the low bits (kinds, mask) and flags.
struct ClassBits {
    const char *cls;
    const Bit *kinds;
    size_t nKinds;
    uint32_t kindMask;
    const Bit *bits;
    size_t nBits;
};
#define N(a) (sizeof a / sizeof a[0])
const ClassBits kClassBits[] = {
    {WC_FRAME, nullptr, 0, 0, kFrameBits, N(kFrameBits)},
    {WC_BUTTON, kButtonKinds, N(kButtonKinds), BS_PRIMARYSTYLES, kButtonBits, N(kButtonBits)},
    {WC_STATIC, kStaticKinds, N(kStaticKinds), 0x3F, kStaticBits, N(kStaticBits)},
    {WC_ENTRYFIELD, nullptr, 0, 0, kEntryBits, N(kEntryBits)},
};

} // namespace

std::string StyleNames(const char *cls, uint32_t style)
{
    std::string r;
    auto add = [&](const char *n) {
        r += r.empty() ? "" : " | ";
        r += n;
    };
    uint32_t rest = style;
    for (const Bit &b : kWindowBits)
        if (style & b.value) {
            add(b.name);
            rest &= ~b.value;
        }
    for (const ClassBits &c : kClassBits) {
        if (strcmp(c.cls, cls) != 0)
            continue;
        if (c.kinds) {
            uint32_t kind = style & c.kindMask;
            for (size_t k = 0; k < c.nKinds; k++)
                if (c.kinds[k].value == kind) {
                    add(c.kinds[k].name);
                    rest &= ~c.kindMask;
                }
        }
        for (size_t k = 0; k < c.nBits; k++)
            if ((rest & c.bits[k].value) == c.bits[k].value) {
                add(c.bits[k].name);
                rest &= ~c.bits[k].value;
            }
    }
    if (rest) {
        char b[16];
        snprintf(b, sizeof b, "0x%X", rest);
        add(b);
    }
    return r;
}

// ---- the tree ------------------------------------------------------------------------------

namespace {

std::string ClassOf(HWND h)
{
    char cls[64] = "";
    WinQueryClassName(h, sizeof cls, cls);
    return cls;
}

// One window and, after it, its subtree; ox, oy: its parent's lower left corner on the screen.
void Walk(HWND h, HWND parent, int depth, long ox, long oy, std::string &out)
{
    char text[512] = "";
    std::string cls = ClassOf(h);
    WinQueryWindowText(h, sizeof text, text);
    SWP swp{};
    WinQueryWindowPos(h, &swp);
    ULONG style = WinQueryWindowULong(h, QWL_STYLE);
    PID pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(h, &pid, &tid);
    long sx = ox + swp.x, sy = oy + swp.y;
    char b[512];
    snprintf(b, sizeof b,
             "{\"hwnd\":%lu,\"parent\":%lu,\"depth\":%d,\"id\":%u,\"x\":%ld,\"y\":%ld,\"cx\":%ld,"
             "\"cy\":%ld,\"sx\":%ld,\"sy\":%ld,\"style\":%lu,\"visible\":%s,\"shown\":%s,"
             "\"enabled\":%s,\"owner\":%lu,\"pid\":%lu,\"tid\":%lu,",
             (unsigned long)h, (unsigned long)parent, depth, WinQueryWindowUShort(h, QWS_ID),
             (long)swp.x, (long)swp.y, (long)swp.cx, (long)swp.cy, sx, sy, (unsigned long)style,
             (style & WS_VISIBLE) ? "true" : "false", WinIsWindowVisible(h) ? "true" : "false",
             WinIsWindowEnabled(h) ? "true" : "false", (unsigned long)WinQueryWindow(h, QW_OWNER),
             (unsigned long)pid, (unsigned long)tid);
    if (!out.empty() && out.back() != '[')
        out += ',';
    out += b;
    out += "\"class\":" + JsonText(cls) + ",\"text\":" + JsonText(text) +
           ",\"styleNames\":" + JsonText(StyleNames(cls.c_str(), style)) + "}";
    HENUM e = WinBeginEnumWindows(h);
    long cx = depth == 0 ? 0 : sx, cy = depth == 0 ? 0 : sy;
    for (HWND c; (c = WinGetNextWindow(e)) != NULLHANDLE;)
        Walk(c, h, depth + 1, cx, cy, out);
    WinEndEnumWindows(e);
}

} // namespace

std::string TreeJson()
{
    HWND desktop = WinQueryDesktopWindow(0, NULLHANDLE);
    std::string out = "{\"active\":" + std::to_string(WinQueryActiveWindow(HWND_DESKTOP)) +
                      ",\"focus\":" + std::to_string(WinQueryFocus(HWND_DESKTOP)) +
                      ",\"windows\":[";
    Walk(desktop, NULLHANDLE, 0, 0, 0, out);
    return out + "]}";
}

std::string WindowAtJson(long x, long y)
{
    HWND desktop = WinQueryDesktopWindow(0, NULLHANDLE);
    POINTL p{(LONG)x, (LONG)y};
    HWND h = WinWindowFromPoint(desktop, &p, TRUE);
    return "{\"hwnd\":" + std::to_string(h == NULLHANDLE ? desktop : h) + "}";
}

std::string EventsJson()
{
    std::string log = plat::EventLog(), out = "{\"lines\":[";
    size_t at = 0;
    bool first = true;
    while (at < log.size()) {
        size_t nl = log.find('\n', at);
        if (nl == std::string::npos)
            nl = log.size();
        if (nl > at) {
            out += first ? "" : ",";
            out += JsonText(log.substr(at, nl - at));
            first = false;
        }
        at = nl + 1;
    }
    return out + "]}";
}

} // namespace pmview
