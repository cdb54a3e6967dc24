/*
** Internal interface of the KIRVEXT function package: the session table and the current
** session, the reply buffer, and the small helpers that every function of the package uses to
** talk to the interpreter (result text, kirvmsg, variables, the package's own failures).  The command table is the shared
** one of commands.h.  The routines the interpreter enters are declared at the end; exports.map
** decides which symbols the library exports.
*/
#ifndef KIRV_CLIENT_KIRVEXT_H
#define KIRV_CLIENT_KIRVEXT_H

#define INCL_REXXSAA
#include <rexxsaa.h>
#include <stddef.h>

#include "commands.h"
#include "comm.h"
#include "proto.h"

#define SESSION_SLOTS  100
#define MSG_LIMIT      PROTO_KIRVMSG_MAX /* kirvmsg keeps at most this many bytes */
#define REPLY_BUF_SIZE PROTO_READ_SIZE   /* room of every read of a reply message */
#define NAME_BUF_SIZE  256               /* a variable name with its suffix, terminator included */
#define CONN_NAME_LEN  DA_NAME_LEN       /* a connection name keeps this many characters */
#define WHY_LIMIT      255               /* kirvwhy keeps at most this many bytes */

/* Function handler form of the interpreter. */
#define KIRV_HANDLER(fn)                                                                           \
    APIRET fn(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result)

#define INCORRECT_CALL 40 /* makes the interpreter raise "incorrect call to routine" */
#define VALID_CALL     0

/* Sessions (session.cpp). */
extern CommSession *SessionTable[SESSION_SLOTS];
extern CommSession *CurrentSession;

/* Interpreter helpers (rexxvar.cpp). */
void SetRexxVariable(const char *name, size_t nameLen, const char *value, size_t valueLen);
void SetRexxVariableZ(const char *name, const char *value);
void SetMessage(const char *text, size_t len); /* kirvmsg, cut to MSG_LIMIT bytes */
void ClearMessage(void);                       /* kirvmsg and kirvwhy */
/* kirvwhy: the cause of a failure when the package knows it (printf-style, cut to WHY_LIMIT
** bytes).  Set after the failure's code and kirvmsg; emptied with kirvmsg. */
void SetWhy(const char *format, ...) __attribute__((format(printf, 1, 2)));
void SetResult(PRXSTRING result, const char *text, size_t len);
void SetResultCode(PRXSTRING result, unsigned code); /* a ReplyCode as decimal text */
/* A failure the package reports itself: the result is the code, kirvmsg the text (text 0:
** kirvmsg stays empty).  Returns VALID_CALL, for the caller to return. */
APIRET Fail(PRXSTRING result, unsigned code, const char *text);
int ArgPresent(const RXSTRING *arg);   /* an argument the script did not omit */
size_t ArgLength(const RXSTRING *arg); /* 0 for an omitted argument */

/* Texts the package puts into kirvmsg for the codes it makes up itself. */
#define TEXT_NOT_OPEN "Session to server is not open. "

/* The exported routines, under their own names (exports.cpp adds the other spellings). */
extern "C" {
KIRV_HANDLER(KIRVLoadFuncs);
KIRV_HANDLER(KIRVDropFuncs);
KIRV_HANDLER(INIT_SESSION);
KIRV_HANDLER(SELECT_SESSION);
KIRV_HANDLER(END_SESSION);
KIRV_HANDLER(WAIT);
KIRV_HANDLER(ControlFn);
}

#endif
