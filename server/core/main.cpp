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
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "playback.h"
#include "search.h"

#define KIRV_CLASS        "KIRVMAIN"
#define DEFAULT_NAME      "KIRV"
#define WORKER_STACK      24000   /* the platform raises it to its own minimum */
#define RESOURCE_ID       255
/* FCF_STANDARD without menu, icon, accelerator table and task-list entry. */
#define KIRV_FRAME_FLAGS  (FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | \
                           FCF_MAXBUTTON | FCF_SHELLPOSITION)
static_assert(KIRV_FRAME_FLAGS == 0x043B, "frame flags of the server window");

static Server gServer;
static const char *gConnectionName = DEFAULT_NAME;
static HWND gClientWindow;      /* written by the main thread, read by the worker at its end */
static TID gWorkerTid;
static int gWorkerFailed;

/* Posts the final WM_QUIT to the server window. The worker can get here before the main
 * thread has stored the handle (the first header read may fail at once); it then waits for it
 * in short sleeps: the main thread stores it as soon as the window exists. */
static void PostFinalQuit(void)
{
    HWND client;
    while ((client = __atomic_load_n(&gClientWindow, __ATOMIC_ACQUIRE)) == NULLHANDLE)
        DosSleep(10);
    WinPostMsg(client, WM_QUIT, MPVOID, MPVOID);
}

/* Why the session could not be offered, for the message on standard error. */
static const struct {
    uint16_t msgNo;
    const char *text;
} OpenFailureTexts[] = {
    {DAM_BAD_SYMBOLIC_NAME,     "a connection name has 1 to 8 characters of A-Z a-z 0-9 _ $ # @ -"},
    {DAM_ALREADY_IDENTIFIED,    "another server is already listening under this name"},
    {DAM_INVALID_FILE,          "the names file cannot be used (not a regular file, writable by "
                                "others, or a malformed line)"},
    {DAM_FAIL_SECURITY,         "the key file cannot be used (missing, not a regular file, "
                                "readable by others, or not 16 to 4096 bytes)"},
    {DAM_SYSTEM_RESOURCE_ERROR, "the runtime directory or the listening socket cannot be used"},
};

static void ReportOpenFailure(void)
{
    const DaFeedback *fb = &CommOpenFailure;
    const char *why = CommMessageName(fb->msgNo);
    for (size_t i = 0; i < sizeof OpenFailureTexts / sizeof OpenFailureTexts[0]; i++)
        if (OpenFailureTexts[i].msgNo == fb->msgNo)
            why = OpenFailureTexts[i].text;
    fprintf(stderr, "kirv: cannot offer the session '%.8s': %s (message %u, cause %u)\n",
            gConnectionName, why, (unsigned)fb->msgNo, (unsigned)fb->cause2);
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
    if (CommOpen(&sv->session, gConnectionName, COMM_MODE_LISTEN, 0) != COMM_OK) {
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
        if (DosCreateThread(&gWorkerTid, Worker, (ULONG_PTR)&gServer, CREATE_READY,
                            WORKER_STACK) != NO_ERROR) {
            /* A server without its worker would serve nothing: refuse the window. */
            gWorkerFailed = 1;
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
    if (argc == 2) {
        gConnectionName = argv[1];
        if (strlen(argv[1]) > 8)
            fprintf(stderr, "kirv: connection name '%s' is longer than 8 characters; "
                            "offering the session as '%.8s'\n", argv[1], argv[1]);
    }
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
    gServer.hab = hab;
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
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, KIRV_CLASS, nullptr, 0,
                                    NULLHANDLE, RESOURCE_ID, &client);
    if (frame == NULLHANDLE || client == NULLHANDLE) {
        fprintf(stderr, gWorkerFailed ? "kirv: the worker thread could not be started\n"
                                      : "kirv: the server window could not be created\n");
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        return 1;
    }
    __atomic_store_n(&gClientWindow, client, __ATOMIC_RELEASE);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    DosExit(EXIT_PROCESS, 0);
    return 0;
}
