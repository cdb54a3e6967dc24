/*
 * main.cpp: start-up and shut-down of the server. The main thread sets up PM, creates the
 * invisible window of class "KIRVMAIN" and runs its message loop; creating the window starts
 * the worker thread, which allocates the shared text buffer, opens the listening side of the
 * session under the connection name, sends the version greeting and runs the command loop.
 *
 * Shut-down: when the session ends the worker posts WM_QUIT to the window and the program ends
 * with code 0; WM_CLOSE to the window, or WM_QUIT from the system, ends it the same way at once.
 * A failure to set up the shared memory or the session ends the program with code 1 (for the
 * session, with a line on standard error that says why), and so does a missing hook library:
 * the server takes the playback hook procedure and the pointer to the shared message array
 * (ordinals 1 and 2 of the module "KIRVDLL") before anything else.
 */
#include <errno.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "playback.h"
#include "search.h"

#define KIRV_CLASS   "KIRVMAIN"
#define DEFAULT_NAME "KIRV"
#define WORKER_STACK 24000 /* the platform raises it to its own minimum */
#define RESOURCE_ID  255
/* FCF_STANDARD without menu, icon, accelerator table and task-list entry. */
#define KIRV_FRAME_FLAGS                                                                           \
    (FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |                 \
     FCF_SHELLPOSITION)
static_assert(KIRV_FRAME_FLAGS == 0x043B, "frame flags of the server window");

static Server g_server;
static const char *g_connectionName = DEFAULT_NAME;
static HWND g_clientWindow; /* written by the main thread, read by the worker at its end */
static TID g_workerTid;
static int g_workerFailed;

static const char aHelpText[] =
    "usage: kirv [CONNECTION-NAME]\n"
    "\n"
    "The server: offers one session under CONNECTION-NAME (default KIRV; at most 8 characters\n"
    "are used) to a REXX script that calls INIT_SESSION with that name, serves its commands on\n"
    "the desktop it runs in, and ends when the script ends the session. One run serves one\n"
    "session. It is a desktop program: start it inside a desktop, for instance\n"
    "    pmdesk --name NAME --exec kirv [CONNECTION-NAME]\n"
    "or from a program already running in one (PMDESK names the desktop). Its messages go to\n"
    "standard error; when it is ready to accept the session it prints one line there:\n"
    "    kirv: ready: session 'NAME' offered at WHERE\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text\n"
    "  -V, --version  the server's version\n"
    "\n"
    "With more than one argument the default name KIRV is used (a notice says so). A name that\n"
    "starts with '-' is refused.\n"
    "\n"
    "Exit codes: 0 the session ended (or --help, --version); 1 the server could not start: not\n"
    "inside a running desktop, the listening side could not be opened (the reason is printed),\n"
    "or its window, worker thread or shared memory could not be set up; 2 bad usage.\n";

/* Usage errors: the reason, a pointer to --help, exit code 2. */
static int UsageError(const char *what)
{
    fprintf(stderr, "kirv: %s\nusage: kirv [CONNECTION-NAME]\nTry 'kirv --help'.\n", what);
    return 2;
}

/* Reads the command line: 0 to go on (g_connectionName set), else the exit code. */
static int ParseCommandLine(int argc, char **argv, int *done)
{
    // clang-format off
    static const struct option aOption[] = {
        { "help",    no_argument, nullptr, 'h' },
        { "version", no_argument, nullptr, 'V' },
        { nullptr,   0,           nullptr, 0 },
    };
    // clang-format on
    *done = 0;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, "+hV", aOption, nullptr)) != -1) {
        switch (c) {
        case 'h':
            fputs(aHelpText, stdout);
            *done = 1;
            return 0;
        case 'V':
            printf("kirv %s\n", PROTO_VERSION);
            *done = 1;
            return 0;
        default: {
            char what[160];
            snprintf(what, sizeof what,
                     "unknown option '%s' (a connection name may not start "
                     "with '-')",
                     argv[optind - 1]);
            return UsageError(what);
        }
        }
    }
    int left = argc - optind;
    for (int i = optind; i < argc; i++)
        if (argv[i][0] == '-')
            return UsageError("a connection name may not start with '-'");
    if (left == 1) {
        g_connectionName = argv[optind];
        if (argv[optind][0] == 0)
            return UsageError("the connection name is empty");
        if (strlen(argv[optind]) > 8)
            fprintf(stderr,
                    "kirv: connection name '%s' is longer than 8 characters; "
                    "offering the session as '%.8s'\n",
                    argv[optind], argv[optind]);
    } else if (left > 1) {
        fprintf(stderr,
                "kirv: %d arguments given, one connection name expected; offering the "
                "session under the default name %s\n",
                left, DEFAULT_NAME);
    }
    return 0;
}

/* Posts the final WM_QUIT to the server window. The worker can get here before the main
 * thread has stored the handle (the first header read may fail at once); it then waits for it
 * in short sleeps: the main thread stores it as soon as the window exists. */
static void PostFinalQuit(void)
{
    HWND client;
    while ((client = __atomic_load_n(&g_clientWindow, __ATOMIC_ACQUIRE)) == NULLHANDLE)
        DosSleep(10);
    WinPostMsg(client, WM_QUIT, MPVOID, MPVOID);
}

/* Why the session could not be offered, for the message on standard error. */
static const struct {
    uint16_t msgNo;
    const char *text;
} OpenFailureTexts[] = {
    {DAM_BAD_SYMBOLIC_NAME, "a connection name has 1 to 8 characters of A-Z a-z 0-9 _ $ # @ -"},
    {DAM_ALREADY_IDENTIFIED, "another server is already listening under this name"},
    {DAM_INVALID_FILE, "the names file cannot be used (not a regular file, writable by "
                       "others, or a malformed line)"},
    {DAM_FAIL_SECURITY, "the key file cannot be used (missing, not a regular file, "
                        "readable by others, or not 16 to 4096 bytes)"},
    {DAM_SYSTEM_RESOURCE_ERROR, "the runtime directory or the listening socket cannot be used"},
};

/* The finer causes that the cause values tell apart: one row per message number, errno (or
 * line mark) and text; cause1 MATCH_LINE marks cause2 as a line of the names file. */
#define MATCH_LINE 1u
static const struct {
    uint16_t msgNo;
    uint32_t cause1;
    uint32_t cause2;
    const char *text;
} aOpenCause[] = {
    {DAM_SYSTEM_RESOURCE_ERROR, 0, EADDRINUSE, "the TCP port of the names file is in use"},
    {DAM_SYSTEM_RESOURCE_ERROR, 0, EADDRNOTAVAIL,
     "the listen= address of the names file is "
     "not an address of this machine"},
    {DAM_INVALID_FILE, 0, EPERM,
     "the names file may be written by others (or is too "
     "long): refused"},
    {DAM_INVALID_FILE, 0, EINVAL, "the names file is not a regular file"},
    {DAM_INVALID_FILE, 0, EACCES, "the names file cannot be read"},
    {DAM_FAIL_SECURITY, 0, ENOENT, "the key file named in the names file is missing"},
    {DAM_FAIL_SECURITY, 0, EPERM,
     "the key file may be read by others or is not ours "
     "(chmod 600)"},
    {DAM_FAIL_SECURITY, 0, EINVAL, "the key file is not a regular file"},
    {DAM_FAIL_SECURITY, 0, EIO, "the key file is not 16 to 4096 bytes long"},
};

static void ReportOpenFailure(void)
{
    const DaFeedback *fb = &CommOpenFailure;
    const char *why = CommMessageName(fb->msgNo);
    for (size_t i = 0; i < sizeof OpenFailureTexts / sizeof OpenFailureTexts[0]; i++)
        if (OpenFailureTexts[i].msgNo == fb->msgNo)
            why = OpenFailureTexts[i].text;
    for (size_t i = 0; i < sizeof aOpenCause / sizeof aOpenCause[0]; i++)
        if (aOpenCause[i].msgNo == fb->msgNo && aOpenCause[i].cause1 == fb->cause1 &&
            aOpenCause[i].cause2 == fb->cause2)
            why = aOpenCause[i].text;
    if (fb->msgNo == DAM_INVALID_FILE && fb->cause1 == MATCH_LINE) {
        fprintf(stderr,
                "kirv: cannot offer the session '%.8s': line %u of the names file is "
                "malformed (message %u)\n",
                g_connectionName, (unsigned)fb->cause2, (unsigned)fb->msgNo);
        return;
    }
    fprintf(stderr, "kirv: cannot offer the session '%.8s': %s (message %u, cause %u)\n",
            g_connectionName, why, (unsigned)fb->msgNo, (unsigned)fb->cause2);
}

/* The one line a supervisor or a script may wait for, on standard error so that stdout stays
 * theirs: the listening side is in place and a caller can connect. */
static void ReportReady(const char *name, const char *where, void *arg)
{
    (void)arg;
    fprintf(stderr, "kirv: ready: session '%s' offered at %s\n", name, where);
}

static VOID APIENTRY Worker(ULONG_PTR arg)
{
    Server *sv = (Server *)arg;
    sv->hmq = WinCreateMsgQueue(sv->hab, 0);
    WinCancelShutdown(sv->hmq, TRUE);
    PVOID shared = nullptr;
    if (DosAllocSharedMem(&shared, nullptr, SHARED_TEXT_SIZE,
                          PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE) != NO_ERROR)
        DosExit(EXIT_PROCESS, 1);
    sv->shared = (char *)shared;
    memset(sv->shared, 0, SHARED_TEXT_SIZE);
    DASetListenHook(ReportReady, nullptr);
    if (CommOpen(&sv->session, g_connectionName, COMM_MODE_LISTEN, 0) != COMM_OK) {
        ReportOpenFailure();
        DosExit(EXIT_PROCESS, 1);
    }
    ProtoSendGreeting(sv->session);
    WorkerStateInit(&sv->ws);
    CommandLoop(sv);
    CandRelease(&sv->ws.snapshot);
    CandRelease(&sv->ws.cands);
    WinDestroyMsgQueue(sv->hmq);
    PostFinalQuit();
    CommClose(&sv->session);
}

static MRESULT EXPENTRY KirvWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        if (DosCreateThread(&g_workerTid, Worker, (ULONG_PTR)&g_server, CREATE_READY,
                            WORKER_STACK) != NO_ERROR) {
            /* A server without its worker would serve nothing: refuse the window. */
            g_workerFailed = 1;
            return (MRESULT)TRUE;
        }
        break;
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
        break;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main(int argc, char **argv)
{
    int done = 0;
    int rc = ParseCommandLine(argc, argv, &done);
    if (rc != 0 || done)
        return rc;
    HAB hab = WinInitialize(0);
    if (hab == NULLHANDLE) {
        const char *desk = getenv("PMDESK");
        if (desk != nullptr && desk[0] != 0)
            fprintf(stderr, "kirv: the desktop '%s' (named by PMDESK) is not running.\n", desk);
        else
            fprintf(stderr, "kirv: not started inside a desktop.\n");
        fprintf(stderr, "kirv is a desktop program: start it inside a desktop, for instance "
                        "pmdesk --name NAME --exec kirv [connection-name]\n");
        return 1;
    }
    g_server.hab = hab;
    char why[256];
    if (PlaybackImport(why, sizeof why) != 0) {
        fprintf(stderr, "kirv: %s; the server does not start without it.\n", why);
        WinTerminate(hab);
        return 1;
    }
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    if (hmq == NULLHANDLE) {
        fprintf(stderr, "kirv: the message queue could not be created\n");
        WinTerminate(hab);
        return 1;
    }
    WinRegisterClass(hab, KIRV_CLASS, KirvWindowProc, CS_SYNCPAINT | CS_SIZEREDRAW, 0);
    ULONG flags = KIRV_FRAME_FLAGS;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, KIRV_CLASS, nullptr, 0, NULLHANDLE,
                                    RESOURCE_ID, &client);
    if (frame == NULLHANDLE || client == NULLHANDLE) {
        fprintf(stderr, g_workerFailed ? "kirv: the worker thread could not be started\n"
                                       : "kirv: the server window could not be created\n");
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        return 1;
    }
    __atomic_store_n(&g_clientWindow, client, __ATOMIC_RELEASE);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    DosExit(EXIT_PROCESS, 0);
    return 0;
}
