/*
 * select.cpp: the commands that start programs, select the current window and ask about or
 * change it: START_PROGRAM, SELECT_WINDOW, SELECT_DIALOGWINDOW, SET_FOCUS, QUERY_TITLE,
 * QUERY_WINDOW_HANDLE, SELECT_WINDOW_BY_HANDLE, SELECT_SUBWINDOW, QUERY_ALL_CONTROLS,
 * SELECT_NEW_WINDOW, IS_MINIMIZED, SET_WINDOW_POS and QUERY_WINDOW_POS.
 *
 * The selection commands wait for their window by repeating the search up to the number of
 * attempts the script gives, 100 ms apart, and stamp the response-time end as they look.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "argnum.h"
#include "search.h"

#define TEXT_BAD_WORKDIR   "Invalid working directory specified."
#define TEXT_START_FAILED  "Program startup failed."
#define TEXT_NO_NEW_WINDOW "No new window showed up on desktop."
#define TEXT_NOT_ACTIVATED "Current window could not be made active."

#define ATTEMPT_SLEEP_MS 100
#define RC_START_FAILED  6 /* the start failure travels as code 6 */

/* Position n of SELECT_WINDOW and SELECT_SUBWINDOW: 1 when the slot is empty, else its number
 * cut to 16 bits ("0" never finds a window). */
static uint16_t PositionArg(const char *slot)
{
    if (slot[0] == 0)
        return 1;
    return (uint16_t)ArgNumber(slot);
}

/* Makes the candidate's window current and points at it, unless it already is current. */
static void MakeCurrent(Server *sv, const Candidate *c)
{
    if (c->window == sv->ws.current)
        return;
    sv->ws.current = c->window;
    PointAt(c);
}

/* Records the process of the current window, gives it the shared text buffer and sets the
 * desktop-process mark when that process owns the desktop window. */
static void AdoptProcess(Server *sv)
{
    PID pid = 0, dpid = 0;
    TID tid = 0, dtid = 0;
    WinQueryWindowProcess(sv->ws.current, &pid, &tid);
    sv->ws.pid = pid;
    sv->ws.tid = tid;
    DosGiveSharedMem(sv->shared, pid, PAG_READ | PAG_WRITE);
    HWND desktop = WinQueryDesktopWindow(sv->hab, NULLHANDLE);
    WinQueryWindowProcess(desktop, &dpid, &dtid);
    sv->ws.desktopProcess = (pid != 0 && pid == dpid);
}

/* The cause of a START_PROGRAM failure, for the server's standard error only: the reply keeps
 * its code and text. One row per status the session start gives. */
static const struct {
    APIRET rc;
    const char *cause;
} aStartCause[] = {
    {ERROR_FILE_NOT_FOUND, "not found"},
    {ERROR_PATH_NOT_FOUND, "its folder does not exist"},
    {ERROR_ACCESS_DENIED, "not executable (no execute permission, a folder, or access denied)"},
    {ERROR_BAD_EXE_FORMAT, "not a program the system can run (exec format error)"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory or processes to start it"},
};

static void ReportStartFailure(const char *program, int searched, APIRET rc)
{
    const char *cause = nullptr;
    for (size_t i = 0; i < sizeof aStartCause / sizeof aStartCause[0]; i++)
        if (aStartCause[i].rc == rc)
            cause = aStartCause[i].cause;
    int bare = strchr(program, '/') == nullptr && strchr(program, '\\') == nullptr;
    const char *path = getenv("PATH");
    if (cause == nullptr)
        fprintf(stderr, "kirv: START_PROGRAM '%s': the start failed (error %lu)\n", program,
                (unsigned long)rc);
    else if (rc == ERROR_FILE_NOT_FOUND && bare)
        fprintf(stderr,
                "kirv: START_PROGRAM '%s': %s on the path the server searched "
                "(PATH=%s%s)\n",
                program, cause, path != nullptr ? path : "",
                searched ? ", and the working directory" : "");
    else
        fprintf(stderr, "kirv: START_PROGRAM '%s': %s\n", program, cause);
}

static void StartProgram(Server *sv)
{
    int searched = 0;
    char *program = sv->args[0];
    const char *workdir = sv->args[2];
    if (workdir[0] != 0) {
        if (DosSetCurrentDir((PSZ)workdir) != 0) {
            fprintf(stderr,
                    "kirv: START_PROGRAM '%s': the working directory '%s' cannot be "
                    "entered\n",
                    program, workdir);
            ProtoSendReply(sv->session, RC_FAILED, TEXT_BAD_WORKDIR);
            return;
        }
        static const char aDrives[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        char letter = workdir[0];
        if (letter >= 'a' && letter <= 'z')
            letter = (char)(letter - 'a' + 'A');
        const char *at = strchr(aDrives, letter);
        if (letter != 0 && at != nullptr)
            DosSetDefaultDisk((ULONG)(at - aDrives) + 1);
        searched = 1;
        char *found = sv->args[5];
        memset(found, 0, ARG_SLOT_SIZE);
        if (DosSearchPath(SEARCH_IGNORENETERRS | SEARCH_ENVIRONMENT | SEARCH_CUR_DIRECTORY,
                          (PSZ) "PATH", program, (PBYTE)found, ARG_SLOT_SIZE) == 0) {
            found[ARG_SLOT_SIZE - 1] = 0;
            strcpy(program, found);
        }
    }
    STARTDATA sd;
    memset(&sd, 0, sizeof sd);
    sd.Length = 50;
    sd.Related = SSF_RELATED_INDEPENDENT;
    sd.FgBg = SSF_FGBG_BACK;
    sd.TraceOpt = SSF_TRACEOPT_NONE;
    sd.PgmTitle = sv->args[3][0] != 0 ? sv->args[3] : nullptr;
    sd.PgmName = program;
    sd.PgmInputs = (PBYTE)sv->args[1];
    sd.InheritOpt = SSF_INHERTOPT_PARENT;
    sd.SessionType = SSF_TYPE_DEFAULT;
    sd.PgmControl = SSF_CONTROL_VISIBLE;
    ULONG session = 0;
    PID pid = 0;
    APIRET started = DosStartSession(&sd, &session, &pid);
    if (started != NO_ERROR) {
        ReportStartFailure(program, searched, started);
        ProtoSendReply(sv->session, RC_START_FAILED, TEXT_START_FAILED);
        return;
    }
    sv->ws.rtStart = WinGetCurrentTime(sv->hab);
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

static void SelectWindow(Server *sv)
{
    uint16_t attempts = ArgAttempts(Arg(sv, 2));
    uint16_t n = PositionArg(Arg(sv, 3));
    Candidate *found = nullptr;
    for (uint16_t a = 0; a < attempts; a++) {
        sv->ws.rtEnd = WinGetCurrentTime(sv->hab);
        WindowSearch(sv, "#1", &sv->ws.filter, HWND_DESKTOP, Arg(sv, 1), &sv->ws.cands, 1);
        found = CandPick(&sv->ws.cands, n);
        if (found != nullptr)
            break;
        CandRelease(&sv->ws.cands);
        DosSleep(ATTEMPT_SLEEP_MS);
    }
    if (found == nullptr) {
        ProtoSendReply(sv->session, RC_NOT_FOUND, nullptr);
        return;
    }
    ProtoSendReply(sv->session, RC_OK, nullptr);
    MakeCurrent(sv, found);
    AdoptProcess(sv);
}

static void SelectDialogWindow(Server *sv)
{
    uint16_t attempts = ArgAttempts(Arg(sv, 2));
    Candidate *taken = nullptr;
    while (attempts > 0 && taken == nullptr) {
        sv->ws.rtEnd = WinGetCurrentTime(sv->hab);
        CandRelease(&sv->ws.cands);
        WindowSearch(sv, "#1", &sv->ws.filter, HWND_DESKTOP, Arg(sv, 1), &sv->ws.cands, 1);
        for (Candidate *c = sv->ws.cands.head; c != nullptr; c = c->next) {
            PID pid = 0;
            TID tid = 0;
            WinQueryWindowProcess(c->window, &pid, &tid);
            if (pid == sv->ws.pid && c->window != sv->ws.current) {
                taken = c;
                sv->ws.current = c->window;
                break;
            }
        }
        attempts--;
        if (attempts > 0)
            DosSleep(ATTEMPT_SLEEP_MS);
    }
    if (taken == nullptr) {
        ProtoSendReply(sv->session, RC_NOT_FOUND, nullptr);
        return;
    }
    ProtoSendReply(sv->session, RC_OK, nullptr);
    sv->ws.desktopProcess = 0;
    PointAt(taken);
}

static void SelectSubwindow(Server *sv)
{
    uint16_t attempts = ArgAttempts(Arg(sv, 2));
    uint16_t n = PositionArg(Arg(sv, 3));
    Candidate *found = nullptr;
    for (uint16_t a = 0; a < attempts; a++) {
        sv->ws.rtEnd = WinGetCurrentTime(sv->hab);
        WindowSearch(sv, "#9", &sv->ws.filter, sv->ws.current, Arg(sv, 1), &sv->ws.cands, 1);
        uint16_t pos = n;
        Candidate *first = CandPick(&sv->ws.cands, 1);
        /* The current window's own title bar does not count; position 0 stays 0. */
        if (pos != 0 && pos != 0xFFFF && first != nullptr &&
            WinQueryWindow(first->window, QW_PARENT) == sv->ws.current)
            pos++;
        found = CandPick(&sv->ws.cands, pos);
        if (found != nullptr)
            break;
        CandRelease(&sv->ws.cands);
        DosSleep(ATTEMPT_SLEEP_MS);
    }
    HWND frame = found != nullptr ? WinQueryWindow(found->window, QW_PARENT) : NULLHANDLE;
    if (frame == NULLHANDLE) {
        ProtoSendReply(sv->session, RC_NOT_FOUND, nullptr);
        return;
    }
    ProtoSendReply(sv->session, RC_OK, nullptr);
    sv->ws.current = frame;
}

static void SelectNewWindow(Server *sv)
{
    uint16_t attempts = ArgAttempts(Arg(sv, 1));
    uint16_t n = ArgAttempts(Arg(sv, 2)); /* same rule: the number if above 1, else 1 */
    Candidate *found = nullptr;
    for (uint16_t a = 0; a < attempts; a++) {
        CandRelease(&sv->ws.cands);
        WindowSearch(sv, "#1", &sv->ws.filter, HWND_DESKTOP, "*", &sv->ws.cands, 1);
        Candidate *c = CandPick(&sv->ws.cands, n);
        if (c != nullptr && !CandContains(&sv->ws.snapshot, c)) {
            found = c;
            break;
        }
        DosSleep(ATTEMPT_SLEEP_MS);
    }
    if (found == nullptr) {
        ProtoSendReply(sv->session, RC_NOT_FOUND, TEXT_NO_NEW_WINDOW);
        return;
    }
    ProtoSendReply(sv->session, RC_OK, nullptr);
    sv->ws.rtEnd = WinGetCurrentTime(sv->hab);
    MakeCurrent(sv, found);
    AdoptProcess(sv);
}

static void SelectByHandle(Server *sv)
{
    HWND hwnd = (HWND)(uint32_t)ArgNumber(Arg(sv, 1));
    if (hwnd == NULLHANDLE || !WinIsWindow(sv->hab, hwnd)) {
        ProtoSendReply(sv->session, RC_NOT_FOUND, nullptr);
        return;
    }
    sv->ws.current = hwnd;
    ProtoSendReply(sv->session, RC_OK, nullptr);
    AdoptProcess(sv);
}

static void QueryAllControls(Server *sv)
{
    WindowSearch(sv, "*", &sv->ws.filter, sv->ws.current, nullptr, &sv->ws.cands, 0);
    ProtoSendReply(sv->session, RC_OK, nullptr);
    ProtoSendCount(sv->session, CandCount(&sv->ws.cands));
    for (Candidate *c = sv->ws.cands.head; c != nullptr; c = c->next) {
        char cls[NAME_LIMIT];
        char text[NAME_LIMIT];
        cls[0] = 0;
        text[0] = 0;
        WinQueryClassName(c->window, NAME_LIMIT, cls);
        WinQueryWindowText(c->window, NAME_LIMIT, text);
        cls[NAME_LIMIT - 1] = 0;
        text[NAME_LIMIT - 1] = 0;
        snprintf(sv->reply, REPLY_TEXT_SIZE, "%s : %s", cls, text);
        ProtoSendValue(sv->session, sv->reply);
    }
}

static void QueryWindowPos(Server *sv)
{
    SWP swp;
    memset(&swp, 0, sizeof swp);
    ProtoSendReply(sv->session, RC_OK, nullptr);
    WinQueryWindowPos(sv->ws.current, &swp);
    long values[5] = {swp.x, swp.y, swp.cx, swp.cy, (long)(LONG)swp.fl};
    ProtoSendCount(sv->session, 5);
    for (int i = 0; i < 5; i++) {
        snprintf(sv->reply, REPLY_TEXT_SIZE, "%ld", values[i]);
        ProtoSendValue(sv->session, sv->reply);
    }
}

void HandleSelect(Server *sv, uint32_t cmd)
{
    switch (cmd) {
    case CMD_START_PROGRAM:
        StartProgram(sv);
        break;
    case CMD_SELECT_WINDOW:
        SelectWindow(sv);
        break;
    case CMD_SELECT_DIALOGWINDOW:
        SelectDialogWindow(sv);
        break;
    case CMD_SET_FOCUS:
        if (WinSetActiveWindow(HWND_DESKTOP, sv->ws.current))
            ProtoSendReply(sv->session, RC_OK, nullptr);
        else
            ProtoSendReply(sv->session, RC_FAILED, TEXT_NOT_ACTIVATED);
        break;
    case CMD_QUERY_TITLE:
        WinQueryWindowText(sv->ws.current, NAME_LIMIT, sv->reply);
        sv->reply[NAME_LIMIT - 1] = 0;
        ReplyValue(sv, sv->reply);
        break;
    case CMD_QUERY_WINDOW_HANDLE:
        snprintf(sv->reply, REPLY_TEXT_SIZE, "%lu", (unsigned long)sv->ws.current);
        ReplyValue(sv, sv->reply);
        break;
    case CMD_SELECT_WINDOW_BY_HANDLE:
        SelectByHandle(sv);
        break;
    case CMD_SELECT_SUBWINDOW:
        SelectSubwindow(sv);
        break;
    case CMD_QUERY_ALL_CONTROLS:
        QueryAllControls(sv);
        break;
    case CMD_SELECT_NEW_WINDOW:
        SelectNewWindow(sv);
        break;
    case CMD_IS_MINIMIZED: {
        SWP swp;
        memset(&swp, 0, sizeof swp);
        ProtoSendReply(sv->session, RC_OK, nullptr);
        WinQueryWindowPos(sv->ws.current, &swp);
        int minimized = (swp.fl & SWP_MINIMIZE) != 0 && (swp.fl & SWP_MAXIMIZE) == 0;
        ProtoSendValue(sv->session, minimized ? "YES" : "NO");
        break;
    }
    case CMD_SET_WINDOW_POS:
        WinSetWindowPos(sv->ws.current, HWND_TOP, ArgNumber(Arg(sv, 1)), ArgNumber(Arg(sv, 2)),
                        ArgNumber(Arg(sv, 3)), ArgNumber(Arg(sv, 4)), (ULONG)ArgNumber(Arg(sv, 5)));
        ProtoSendReply(sv->session, RC_OK, nullptr);
        break;
    case CMD_QUERY_WINDOW_POS:
        QueryWindowPos(sv);
        break;
    default:
        ProtoSendReply(sv->session, RC_UNKNOWN_COMMAND, nullptr);
        break;
    }
}
