/*
** The session functions of the package: the table of open sessions and the current session,
** INIT_SESSION, SELECT_SESSION and END_SESSION, and the pause function WAIT.  Each process
** that loads the package has its own table; the table starts empty and sessions still open
** when the process ends are left to the process's end.
**
** Connection names keep their first CONN_NAME_LEN characters, both when a session is opened
** and when the table is searched, so that a long name finds again the session it opened.
*/
#include "kirvext.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define CLIENT_VERSION PROTO_VERSION
#define DEFAULT_CONN   "KIRV"
#define TRACE_KEYWORD  "DA2TRACE"

CommSession *SessionTable[SESSION_SLOTS];
CommSession *CurrentSession;

static const char MsgTooMany[] = "Too many sessions opened. ";
static const char MsgConnFailed[] = "Connection to server was unsuccessful.";

/* Where a local name's socket is looked for: the communications library's runtime folder. */
static void RuntimeFolder(char *dir, size_t size)
{
    const char *own = getenv("DACOMM_RUNTIME_DIR");
    const char *xdg = getenv("XDG_RUNTIME_DIR");
    if (own != 0 && own[0] != 0)
        snprintf(dir, size, "%s", own);
    else if (xdg != 0 && xdg[0] == '/')
        snprintf(dir, size, "%s/dacomm", xdg);
    else
        snprintf(dir, size, "/tmp/dacomm-%lu", (unsigned long)getuid());
}

/* The cause of a failed open, from the library's feedback, into kirvwhy.  One row per message
** number and cause values the library gives (cause1 1: cause2 is a line of the names file;
** ANY_CAUSE: whatever cause2 holds).  The first row that fits wins. */
#define ANY_CAUSE 0xFFFFFFFFu
static const struct {
    uint16_t msgNo;
    uint32_t cause1;
    uint32_t cause2;
    const char *why;
} OpenCauses[] = {
    {DAM_BAD_SYMBOLIC_NAME, 0, ANY_CAUSE,
     "'%s' is not a connection name: 1 to 8 characters of A-Z a-z 0-9 _ $ # @ -"},
    {DAM_ERROR_STARTING_PARTNER, 0, ECONNREFUSED,
     "TCP name '%s': the connection was refused: no server listens at the address of the names "
     "file"},
    {DAM_ERROR_STARTING_PARTNER, 0, EHOSTUNREACH,
     "TCP name '%s': the host of the names file cannot be reached"},
    {DAM_ERROR_STARTING_PARTNER, 0, ENETUNREACH,
     "TCP name '%s': the network of the names file's host cannot be reached"},
    {DAM_OPEN_TIMED_OUT, 0, ANY_CAUSE,
     "'%s': the connection or its start timed out (TCP: nothing answered at the names file's "
     "address, or the handshake took too long)"},
    {DAM_INVALID_FILE, 1, ANY_CAUSE, "line %2$u of the names file is malformed (name '%1$s')"},
    {DAM_INVALID_FILE, 0, EPERM,
     "the names file is refused: others may write it (or it is too long); chmod 600 it ('%s')"},
    {DAM_INVALID_FILE, 0, EINVAL, "the names file is not a regular file ('%s')"},
    {DAM_INVALID_FILE, 0, ANY_CAUSE, "the names file cannot be read (error %2$u; name '%1$s')"},
    {DAM_FAIL_SECURITY, 0, ENOENT, "the key file that the names file gives for '%s' is missing"},
    {DAM_FAIL_SECURITY, 0, EPERM,
     "the key file of '%s' is refused: others may read it or it is not ours (chmod 600)"},
    {DAM_FAIL_SECURITY, 0, EINVAL, "the key file of '%s' is not a regular file"},
    {DAM_FAIL_SECURITY, 0, EIO, "the key file of '%s' is not 16 to 4096 bytes long"},
    {DAM_FAIL_SECURITY, 0, ANY_CAUSE,
     "'%s': the key proof failed: the server holds another key (or runs as another user)"},
    {DAM_PARTNER_CLOSED, 0, ANY_CAUSE,
     "'%s': the server hung up during the start (another script may have reached it first)"},
    {DAM_NON_DA_PARTNER, 0, ANY_CAUSE,
     "'%s': the peer does not speak this library's start (TCP: TLS with the key)"},
    {DAM_SYSTEM_RESOURCE_ERROR, 0, ANY_CAUSE,
     "'%s': the runtime folder or a socket cannot be used (error %u)"},
};

/* kirvwhy for code 8 of INIT_SESSION. */
static void ExplainOpenFailure(const char *conn)
{
    const DaFeedback *fb = &CommOpenFailure;
    if (fb->msgNo == DAM_ERROR_STARTING_PARTNER) {
        DaFeedback kind;
        memset(&kind, 0, sizeof kind);
        DAIdentifyResource(conn, &kind);
        if (kind.cause0 == 1) { /* local: nobody has the name in the runtime folder */
            char dir[512];
            RuntimeFolder(dir, sizeof dir);
            SetWhy("no server is listening under the local name '%s' (looked in %s; start kirv %s "
                   "on the desktop first)",
                   conn, dir, conn);
            return;
        }
    }
    for (size_t i = 0; i < sizeof OpenCauses / sizeof OpenCauses[0]; i++) {
        if (OpenCauses[i].msgNo != fb->msgNo || OpenCauses[i].cause1 != fb->cause1)
            continue;
        if (OpenCauses[i].cause2 != ANY_CAUSE && OpenCauses[i].cause2 != fb->cause2)
            continue;
        SetWhy(OpenCauses[i].why, conn, (unsigned)fb->cause2);
        return;
    }
    SetWhy("'%s': the communications library refused the open (%s, message %u, cause %u)", conn,
           CommMessageName(fb->msgNo), (unsigned)fb->msgNo, (unsigned)fb->cause2);
}

/* Copies the connection name given by the script into name (CONN_NAME_LEN + 1 bytes), cut to
** CONN_NAME_LEN characters and at an embedded NUL. */
static void ConnName(const RXSTRING *arg, char *name)
{
    size_t len = ArgLength(arg);
    if (len > CONN_NAME_LEN)
        len = CONN_NAME_LEN;
    memset(name, 0, CONN_NAME_LEN + 1);
    if (len)
        memcpy(name, arg->strptr, len);
}

/* The table entry whose session carries the name, or -1. */
static int FindSession(const char *name)
{
    for (int i = 0; i < SESSION_SLOTS; i++)
        if (SessionTable[i] && strncmp(SessionTable[i]->name, name, CONN_NAME_LEN) == 0)
            return i;
    return -1;
}

static int ArgIs(const RXSTRING *arg, const char *text)
{
    size_t len = strlen(text);
    return ArgPresent(arg) && arg->strlength == len && memcmp(arg->strptr, text, len) == 0;
}

/* INIT_SESSION([name] [, "DA2TRACE"] ...): opens a session to the server under the name
** (default "KIRV", when no argument is given or the first one is the keyword) and makes it the
** current session.  An omitted first argument counts as an empty name, which no server has.
** Result "0", "8" (open failed) or "12" (table full). */
extern "C" KIRV_HANDLER(INIT_SESSION)
{
    (void)name;
    (void)queue;
    ClearMessage();
    SetResultCode(result, RC_OK);

    int trace = 0;
    for (ULONG i = 0; i < argc; i++)
        if (ArgIs(&argv[i], TRACE_KEYWORD))
            trace = 1;

    char conn[CONN_NAME_LEN + 1];
    if (argc >= 1 && !ArgIs(&argv[0], TRACE_KEYWORD))
        ConnName(&argv[0], conn);
    else
        strcpy(conn, DEFAULT_CONN);

    int entry = FindSession(conn);
    if (entry >= 0) {
        /* Reopening a name that is open: the old session goes, its entry is reused. */
        CurrentSession = SessionTable[entry];
        CommClose(&SessionTable[entry]);
    } else {
        for (int i = 0; i < SESSION_SLOTS && entry < 0; i++)
            if (SessionTable[i] == 0)
                entry = i;
        if (entry < 0) {
            Fail(result, RC_NOT_OPEN, MsgTooMany);
            SetWhy("all %d session entries are in use: END_SESSION one of them first",
                   SESSION_SLOTS);
            return VALID_CALL;
        }
    }

    SessionTable[entry] = 0;
    CurrentSession = 0;
    uint16_t opened = CommOpen(&CurrentSession, conn, COMM_MODE_CALL, trace);
    if (opened != 0) {
        CurrentSession = 0;
        Fail(result, RC_NO_WINDOW, MsgConnFailed);
        if (opened == COMM_FAILED)
            ExplainOpenFailure(conn);
        else
            SetWhy("'%s': no memory for the session", conn);
        return VALID_CALL;
    }
    SessionTable[entry] = CurrentSession;

    /* The greeting is not checked: a mismatch shows up as code 25 on the first command. */
    char greeting[PROTO_GREETING_READ + 1];
    uint32_t got = 0;
    if (ProtoReadGreeting(CurrentSession, greeting, &got) != COMM_OK)
        got = 0;
    SetRexxVariableZ("KIRVVER.CLIENT", CLIENT_VERSION);
    SetRexxVariable("KIRVVER.SERVER", 14, greeting, got);
    return VALID_CALL;
}

/* SELECT_SESSION(name): makes the open session of that name current.  Result "0", or "8"
** when no open session has the name (the current session then stays). */
extern "C" KIRV_HANDLER(SELECT_SESSION)
{
    (void)name;
    (void)queue;
    ClearMessage();
    if (argc != 1)
        return INCORRECT_CALL;
    SetResultCode(result, RC_OK);
    char conn[CONN_NAME_LEN + 1];
    ConnName(&argv[0], conn);
    int entry = ArgLength(&argv[0]) ? FindSession(conn) : -1;
    if (entry < 0) {
        Fail(result, RC_NO_WINDOW, TEXT_NOT_OPEN);
        SetWhy("no open session is named '%s'", conn);
        return VALID_CALL;
    }
    CurrentSession = SessionTable[entry];
    return VALID_CALL;
}

/* END_SESSION(): closes the current session and empties its entry; afterwards there is no
** current session.  Always result "0". */
extern "C" KIRV_HANDLER(END_SESSION)
{
    (void)name;
    (void)argv;
    (void)queue;
    ClearMessage();
    if (argc > 0)
        return INCORRECT_CALL;
    SetResultCode(result, RC_OK);
    if (CurrentSession == 0)
        return VALID_CALL;
    for (int i = 0; i < SESSION_SLOTS; i++)
        if (SessionTable[i] == CurrentSession) {
            SessionTable[i] = 0;
            break;
        }
    CommClose(&CurrentSession);
    CurrentSession = 0;
    return VALID_CALL;
}

/* WAIT([ms]): sleeps the given number of milliseconds, at least 1.  The number is read as C's
** strtol reads it: leading blanks and a sign, then digits up to the first other character. */
extern "C" KIRV_HANDLER(WAIT)
{
    (void)name;
    (void)queue;
    SetResultCode(result, RC_OK);
    ClearMessage();
    long ms = 0;
    if (argc >= 1 && ArgLength(&argv[0]) > 0) {
        char text[64];
        size_t len = argv[0].strlength < sizeof text - 1 ? argv[0].strlength : sizeof text - 1;
        memcpy(text, argv[0].strptr, len);
        text[len] = 0;
        ms = strtol(text, 0, 10);
    }
    if (ms < 1)
        ms = 1;
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    return VALID_CALL;
}
