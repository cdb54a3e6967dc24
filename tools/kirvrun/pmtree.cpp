// pmtree.cpp: prints the window tree of a desktop as text, one window a line, children
// indented under their parent in stacking order (topmost first): handle, class, identifier,
// text, position and size (lower left corner, relative to the parent), state, owner and the
// process that owns it; the active window and the focus window are marked.  It is the
// evidence kirvrun keeps of a failed script until screenshots exist.
//     pmtree            (the desktop named by PMDESK)
// Exit codes: 0 printed; 1 no desktop to join; 2 bad usage.
#include <getopt.h>

#include <cstdio>
#include <string>

#include "os2.h"

namespace {

// A text on one line: line ends and other control characters shown as escapes, at most 200
// bytes.
std::string Quoted(const char *s)
{
    std::string r = "\"";
    for (size_t i = 0; s[i] != 0 && i < 200; i++) {
        unsigned char c = s[i];
        if (c == '\n')
            r += "\\n";
        else if (c == '\r')
            r += "\\r";
        else if (c == '\t')
            r += "\\t";
        else if (c == '"' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c < 0x20) {
            char b[8];
            snprintf(b, sizeof b, "\\x%02X", c);
            r += b;
        } else
            r += static_cast<char>(c);
    }
    return r + "\"";
}

void Print(HWND hwnd, int depth, HWND active, HWND focus)
{
    char cls[64] = "", text[1024] = "";
    WinQueryClassName(hwnd, sizeof cls, cls);
    WinQueryWindowText(hwnd, sizeof text, text);
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    PID pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(hwnd, &pid, &tid);
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    std::string state = (style & WS_VISIBLE) ? "visible" : "hidden";
    if (style & WS_DISABLED)
        state += " disabled";
    if (swp.fl & SWP_MINIMIZE)
        state += " minimized";
    if (swp.fl & SWP_MAXIMIZE)
        state += " maximized";
    printf("%*s%08lx %s id=%u %s (%ld,%ld %ldx%ld) %s", depth * 2, "",
           static_cast<unsigned long>(hwnd), Quoted(cls).c_str(),
           WinQueryWindowUShort(hwnd, QWS_ID), Quoted(text).c_str(), static_cast<long>(swp.x),
           static_cast<long>(swp.y), static_cast<long>(swp.cx), static_cast<long>(swp.cy),
           state.c_str());
    if (owner != NULLHANDLE)
        printf(" owner=%08lx", static_cast<unsigned long>(owner));
    printf(" pid=%lu", static_cast<unsigned long>(pid));
    if (hwnd == active)
        printf(" ACTIVE");
    if (hwnd == focus)
        printf(" FOCUS");
    printf("\n");
    HENUM e = WinBeginEnumWindows(hwnd);
    for (HWND child; (child = WinGetNextWindow(e)) != NULLHANDLE;)
        Print(child, depth + 1, active, focus);
    WinEndEnumWindows(e);
}

} // namespace

static const char kHelp[] =
    "usage: pmtree\n"
    "\n"
    "Prints the window tree of the desktop named by PMDESK, one window a line, children\n"
    "indented under their parent in stacking order (topmost first): handle, class,\n"
    "identifier, text, position and size, state, owner and process; the active window and the\n"
    "focus window are marked.\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "\n"
    "Exit codes: 0 printed; 1 no desktop to join; 2 bad usage.\n";

int main(int argc, char **argv)
{
    static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                      {"version", no_argument, nullptr, 'V'},
                                      {nullptr, 0, nullptr, 0}};
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1) {
        if (c == 'h') {
            fputs(kHelp, stdout);
            return 0;
        }
        if (c == 'V') {
            printf("pmtree %s\n", KIRV_RELEASE);
            return 0;
        }
        fprintf(stderr, "pmtree: unknown option '%s'\nusage: pmtree\nTry 'pmtree --help'.\n",
                argv[optind - 1]);
        return 2;
    }
    if (optind < argc) {
        fprintf(stderr, "pmtree: unexpected argument '%s'\nusage: pmtree\nTry 'pmtree --help'.\n",
                argv[optind]);
        return 2;
    }
    HAB hab = WinInitialize(0);
    if (hab == NULLHANDLE) {
        fprintf(stderr, "pmtree: no desktop to join (PMDESK names it)\n");
        return 1;
    }
    HWND desktop = WinQueryDesktopWindow(hab, NULLHANDLE);
    Print(desktop, 0, WinQueryActiveWindow(HWND_DESKTOP), WinQueryFocus(HWND_DESKTOP));
    WinTerminate(hab);
    return 0;
}
