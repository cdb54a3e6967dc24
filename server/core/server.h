/*
 * server.h: the state of the server's worker thread and the interfaces between the pieces of
 * the server. The worker owns everything here: the session, the six argument slots, the reply
 * text buffer, the shared text buffer that travels in messages to controls of other processes,
 * and the WorkerState that lives from one request to the next. Handlers are called by the
 * command loop with this one record; one handler function serves each group of commands.
 */
#ifndef KIRV_SERVER_H
#define KIRV_SERVER_H

#define INCL_WIN
#include "os2.h"

#include "candidate.h"
#include "comm.h"
#include "commands.h"
#include "proto.h"
#include "rules.h"

#define ARG_SLOTS        PROTO_MAX_ARGS      /* six argument slots */
#define ARG_SLOT_SIZE    PROTO_ARG_SLOT_SIZE /* 256 bytes each */
#define SHARED_TEXT_SIZE 1000
/* The longest composed value: a 1001-byte file chunk, or a class name and a window text of up
 * to 199 characters each joined by " : ". */
#define REPLY_TEXT_SIZE 1002
/* Class names and window texts are read with this limit (at most 199 characters). */
#define NAME_LIMIT 200

/* The state that lives from one request to the next. */
struct WorkerState {
    HWND current;           /* the current window, 0 before the first selection */
    PID pid;                /* process of the current top-level window */
    TID tid;                /* the thread that came with it */
    int desktopProcess;     /* the current process is the one that owns the desktop */
    CandidateList snapshot; /* top-level frames before the last rebuilding command */
    CandidateList cands;    /* the running command's search result; emptied after it */
    StyleFilter filter;     /* the running command's button styles */
    ULONG rtStart;          /* response time: when the last action began */
    ULONG rtEnd;            /* response time: when the last selection looked or found */
    USHORT timeout;         /* looks of the menu commands' waits */
    int mouseDown[3];       /* buttons 1 to 3 pressed by MOUSE */
};

struct Server {
    HAB hab; /* the main thread's anchor block, used by the worker too */
    HMQ hmq; /* the worker's own queue (never read) */
    CommSession *session;
    char args[ARG_SLOTS][ARG_SLOT_SIZE]; /* args[k - 1] is argument slot k */
    char reply[REPLY_TEXT_SIZE];
    char *shared;      /* the SharedTextBuffer, SHARED_TEXT_SIZE bytes, giveable */
    uint32_t argCount; /* arguments of the running request, at most ARG_SLOTS */
    WorkerState ws;
};

/* One handler per command group. cmd is the command number; the handler sends the complete
 * reply of the request. */
typedef void (*CmdHandler)(Server *sv, uint32_t cmd);

/* The handler of a group, or null when the group has none in this build (reply 25). */
CmdHandler HandlerOfGroup(uint8_t group);

/* Handlers (select.cpp, timing.cpp, controls/buttons.cpp, controls/entry.cpp,
 * controls/lists.cpp, controls/containers.cpp, input/menus.cpp, desktop/). */
void HandleSelect(Server *sv, uint32_t cmd);
void HandleTiming(Server *sv, uint32_t cmd);
void HandleButtons(Server *sv, uint32_t cmd);
void HandleEntry(Server *sv, uint32_t cmd);
void HandleLists(Server *sv, uint32_t cmd);
void HandleContainers(Server *sv, uint32_t cmd);
void HandleMenus(Server *sv, uint32_t cmd);
void HandleSpin(Server *sv, uint32_t cmd);    /* controls/spin.cpp */
void HandleDesktop(Server *sv, uint32_t cmd); /* desktop/desktop.cpp */
/* desktop/image.cpp (SAVE_IMAGE, and GET_FILE of desktop/file.cpp) */
void HandleImage(Server *sv, uint32_t cmd);
void GetFile(Server *sv);
void HandleKeyboard(Server *sv, uint32_t cmd); /* input/keyboard.cpp */
void HandlePointer(Server *sv,
                   uint32_t cmd); /* input/pointer.cpp: MOUSE and the pointer commands */

/* The reading procedure of TEXT_QUERY_TEXT, ENTRYFIELD_QUERY_TEXT and MLE_QUERY_TEXT: slot 1
 * numbers a control of class cls; replies 0 and its text (up to 999 characters), or 4. */
void QueryControlText(Server *sv, const char *cls);

/* The command loop: serves requests until a request header cannot be read. */
void CommandLoop(Server *sv);

/* Initial values of the WorkerState. */
void WorkerStateInit(WorkerState *ws);

/* Serves one request whose arguments are in sv->args (sv->argCount of them, which the menu
 * commands read as their path length): window check, prologue, dispatch and
 * epilogue. busyWait 0 leaves out the wait-pointer wait (and its 50 ms sleep): the benchmark
 * uses it to time the rest of a command; the loop always passes 1. */
void ServeRequest(Server *sv, uint32_t cmd, int busyWait);

/* Sends reply code 0 and one value (an empty text goes out as one zero byte). */
void ReplyValue(Server *sv, const char *text);

/* The argument slot k (1 to 6) of the running request. */
static inline const char *Arg(const Server *sv, int k)
{
    return sv->args[k - 1];
}

#endif
