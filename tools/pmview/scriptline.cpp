// scriptline.cpp: the script lines that find a window, made with the server's own search
// (server/core: WindowSearch, the style filters of the command table, the candidate lists), so
// that the number in a line is the one the server's numbered lookup would use. For a window of
// an application: SELECT_WINDOW with the title of its top-level frame (and the frame's position
// among the frames of that title when it is not the first), and for a control the command of its
// class that finds it below the frame: the button commands by title and number, the other
// controls by number.
#include <cstring>
#include <string>

#include "inspect.h"
#include "search.h"

namespace pmview {

namespace {

// The commands that name a control, in the order in which a window is tried against them:
// the first whose class matches and whose style filter passes the window's style makes the line.
struct ControlCommand {
    const char *cls;
    uint32_t cmd;
    bool byTitle;     // found by title (and number), else by number only
    const char *rest; // what the line has after the number
};
const ControlCommand kControlCommands[] = {
    {WC_BUTTON, CMD_PUSHBUTTON_CLICK, true, ""},
    {WC_BUTTON, CMD_CHECKBOX_CLICK, true, ""},
    {WC_BUTTON, CMD_RADIOBUTTON_CLICK, true, ""},
    {WC_STATIC, CMD_TEXT_QUERY_TEXT, false, ", 'text'"},
    {WC_ENTRYFIELD, CMD_ENTRYFIELD_QUERY_TEXT, false, ", 'text'"},
    {WC_MLE, CMD_MLE_QUERY_TEXT, false, ", 'text'"},
    {WC_LISTBOX, CMD_LISTBOX_QUERY_COUNT, false, ", 'count'"},
    {WC_COMBOBOX, CMD_COMBOBOX_QUERY_TEXT, false, ", 'text'"},
    {WC_SPINBUTTON, CMD_SPINBUTTON_QUERY_TEXT, false, ", 'text'"},
    {WC_CONTAINER, CMD_CONTAINER_QUERY_COUNT, false, ", 'count'"},
    {WC_NOTEBOOK, CMD_NOTEBOOK_PUSHTAB, false, ", 'tab'"},
};

// A REXX string literal: the text in single quotes, quotes inside doubled.
std::string Rexx(const char *s)
{
    std::string r = "'";
    for (; *s; s++) {
        if (*s == '\'')
            r += '\'';
        r += *s;
    }
    return r + "'";
}

// Position (from 1) of hwnd in the list, 0 when it is not there.
unsigned PositionIn(const CandidateList *list, HWND hwnd)
{
    unsigned n = 1;
    for (const Candidate *c = list->head; c != nullptr; c = c->next, n++)
        if (c->window == hwnd)
            return n;
    return 0;
}

// The server's state for one search: the shared text buffer and the current window.
struct SearchState {
    Server sv{};
    bool ok = false;
    SearchState()
    {
        PVOID shared = nullptr;
        if (DosAllocSharedMem(&shared, nullptr, SHARED_TEXT_SIZE,
                              PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE) != NO_ERROR)
            return;
        sv.shared = static_cast<char *>(shared);
        memset(sv.shared, 0, SHARED_TEXT_SIZE);
        WorkerStateInit(&sv.ws);
        ok = true;
    }
    ~SearchState()
    {
        CandRelease(&sv.ws.cands);
        CandRelease(&sv.ws.snapshot);
        if (sv.shared)
            DosFreeMem(sv.shared);
    }
};

std::string Reply(HWND frame, const std::string &select, const std::string &control,
                  const std::string &note)
{
    return "{\"frame\":" + std::to_string(frame) + ",\"select\":" + JsonText(select) +
           ",\"control\":" + JsonText(control) + ",\"note\":" + JsonText(note) + "}";
}

} // namespace

std::string ScriptJson(uint32_t hwnd)
{
    HWND desktop = WinQueryDesktopWindow(0, NULLHANDLE);
    if (hwnd == 0 || hwnd == desktop || !WinIsWindow(0, hwnd))
        return Reply(0, "", "", "no script line for the desktop itself");
    HWND frame = hwnd;
    while (WinQueryWindow(frame, QW_PARENT) != desktop && WinQueryWindow(frame, QW_PARENT) != 0)
        frame = WinQueryWindow(frame, QW_PARENT);
    if (WinQueryWindow(frame, QW_PARENT) != desktop)
        return Reply(0, "", "", "the window is not on the desktop (an object window)");
    SearchState st;
    if (!st.ok)
        return Reply(frame, "", "", "no shared memory for the search");
    Server *sv = &st.sv;
    sv->hab = 0;

    // SELECT_WINDOW: the frame among the top-level frames with its title.
    char title[NAME_LIMIT] = "";
    WinQueryWindowText(frame, sizeof title, title);
    CmdStyleFilter(CMD_SELECT_WINDOW, &sv->ws.filter);
    WindowSearch(sv, WC_FRAME, &sv->ws.filter, HWND_DESKTOP, title, &sv->ws.cands, 1);
    unsigned pos = PositionIn(&sv->ws.cands, frame);
    CandRelease(&sv->ws.cands);
    if (pos == 0)
        return Reply(frame, "", "",
                     "SELECT_WINDOW does not find this window's frame (not a "
                     "visible frame on the desktop)");
    std::string select =
        "SELECT_WINDOW(" + Rexx(title) + (pos > 1 ? ", , " + std::to_string(pos) : "") + ")";
    if (hwnd == frame)
        return Reply(frame, select, "", "");

    // The control: the first command of its class whose style filter takes it.
    char cls[NAME_LIMIT] = "";
    WinQueryClassName(hwnd, sizeof cls, cls);
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    sv->ws.current = frame;
    for (const ControlCommand &k : kControlCommands) {
        if (strcmp(k.cls, cls) != 0)
            continue;
        CmdStyleFilter(k.cmd, &sv->ws.filter);
        if (!StylePasses(&sv->ws.filter, style))
            continue;
        char text[NAME_LIMIT] = "";
        WinQueryWindowText(hwnd, sizeof text, text);
        WindowSearch(sv, k.cls, &sv->ws.filter, frame, k.byTitle ? text : nullptr, &sv->ws.cands,
                     0);
        unsigned n = PositionIn(&sv->ws.cands, hwnd);
        CandRelease(&sv->ws.cands);
        const char *name = CmdRuleOf(k.cmd)->name;
        if (n == 0)
            return Reply(frame, select, "",
                         std::string(name) + " does not find this window below "
                                             "its frame (hidden, or on a page not on top)");
        std::string line = name;
        if (k.byTitle)
            line += "(" + Rexx(text) + (n > 1 ? ", " + std::to_string(n) : "") + ")";
        else
            line += "(" + std::to_string(n) + k.rest + ")";
        return Reply(frame, select, line, "");
    }
    return Reply(frame, select, "",
                 std::string("no command finds a window of class ") + cls + " with this style");
}

} // namespace pmview
