/*
 * comm.h: the session wrapper over the communications library, shared by server and client.
 * A CommSession is the record of one open connection. CommOpen creates it into a caller's slot,
 * CommClose releases it; CommRead and CommWrite move one message (or one chunk of a long
 * message) each way. Every library call goes through CommCall, which makes the call, hands the
 * session to the trace and reacts to the status that a read brings ("WCCL" closes the session).
 *
 * The server opens with COMM_MODE_LISTEN, the client with COMM_MODE_CALL; both pass flags 0 and
 * no exchange-value pointer to CommRead and CommWrite. A session is used by one thread at a time.
 *
 * The trace: when the module's trace flag is on, every library call is reported on standard
 * output (a line before the call, a block decoding the feedback after it). Every CommOpen sets
 * the flag from its trace argument, so the most recent open decides for all sessions.
 */
#ifndef KIRV_COMM_H
#define KIRV_COMM_H

#include <stdint.h>

#include "dacomm.h"

#ifdef __cplusplus
extern "C" {
#endif

/* SessionState */
#define COMM_STATE_OPEN    0
#define COMM_STATE_RECEIVE 2 /* turn-taking role: the partner sends */
#define COMM_STATE_CLOSED  3
#define COMM_STATE_SEND    4 /* turn-taking role: we send */

/* SessionRole */
#define COMM_ROLE_NORMAL 0
#define COMM_ROLE_TURNS  2

/* Side (read only by the trace) */
#define COMM_SIDE_CLIENT 0
#define COMM_SIDE_SERVER 2

/* Modes of CommOpen */
#define COMM_MODE_CALL         0 /* calling side, normal role: the client */
#define COMM_MODE_CALL_TURNS   1
#define COMM_MODE_LISTEN       2 /* listening side, normal role: the server */
#define COMM_MODE_LISTEN_TURNS 3

/* Results of the wrapper operations */
#define COMM_OK         0
#define COMM_MORE       4  /* the buffer is full; the rest of the message waits */
#define COMM_NO_SESSION 8  /* no session, closed session, occupied slot, close not done */
#define COMM_FAILED     12 /* the library call failed, or a read brought no data */
#define COMM_NO_MEMORY  20 /* no memory for a session, or no send turn */
#define COMM_BAD_MODE   24 /* unknown open mode */

/* Operation numbers of CommCall and CommTrace */
#define COMM_OP_OPEN      0
#define COMM_OP_CLOSE     1
#define COMM_OP_READ      2
#define COMM_OP_WRITE     3
#define COMM_OP_WAIT      4
#define COMM_OP_IDENTIFY  5
#define COMM_OP_TERMINATE 6

/* Flags of CommRead */
#define COMM_READ_PASS_EXCHANGE   0x01 /* pass *exchange into the read */
#define COMM_READ_RETURN_EXCHANGE 0x10 /* hand a returned exchange value back, do not answer it */
/* Flags of CommWrite */
#define COMM_WRITE_PASS_EXCHANGE   0x1000 /* pass *exchange into the write */
#define COMM_WRITE_RETURN_EXCHANGE 0x100  /* ask for the exchange value back */

/* Option values the wrapper puts into the options field */
#define COMM_OPT_OPEN_CALL      0x8000
#define COMM_OPT_OPEN_LISTEN    0
#define COMM_OPT_READ           0x8000
#define COMM_OPT_READ_TURN      0
#define COMM_OPT_WRITE          0
#define COMM_OPT_WRITE_EXCHANGE 0x2000
#define COMM_OPT_WRITE_CONFIRM  0x4000
#define COMM_OPT_WAIT           0x8000

/* The record of one open connection; fields in this order. */
typedef struct CommSession {
    char name[DA_NAME_LEN + 1]; /* first 8 characters of the name, NUL-padded */
    uint8_t state;              /* COMM_STATE_* */
    void *buffer;               /* data area of the current read or write */
    uint32_t length;            /* bytes to write, or most bytes the read may place */
    char statusReceived[4];     /* status of the last read, or zero */
    char whatReceived[4];       /* "WCCP", "WCIC" or zero */
    uint32_t receivedLength;    /* bytes placed by the last read call */
    uint32_t exchangeValue;     /* passed into and out of DARead and DAWrite */
    uint32_t eventValue;        /* output of DAWaitOnEvent; not used */
    uint16_t eventWord;         /* output of DAWaitOnEvent; not used */
    uint16_t options;           /* option bits for the next library call */
    DaFeedback feedback;        /* filled by every library call */
    uint32_t handle;            /* connection handle from DAOpen */
    uint16_t role;              /* COMM_ROLE_* */
    uint8_t side;               /* COMM_SIDE_* */
} CommSession;

/* The trace flag of this module: 0 off, otherwise on. Written by every CommOpen. */
extern uint16_t CommTraceFlag;

/* Opens a session under name (its first 8 characters) into *slot, which must be empty.
 * Returns COMM_OK, COMM_NO_SESSION (slot occupied, its session untouched), COMM_FAILED (the
 * open failed; nothing allocated), COMM_NO_MEMORY or COMM_BAD_MODE. */
uint16_t CommOpen(CommSession **slot, const char *name, int mode, int trace);

/* The feedback of the last CommOpen that failed with COMM_FAILED (all zero before any), so that
 * a program can say why it could not open its session. */
extern DaFeedback CommOpenFailure;

/* The feedback of the last read that found the connection closed ("WCCL"), kept before the
 * wrapper closes the session, so that a program can say why its partner went away. */
extern DaFeedback CommReadFailure;

/* Closes and releases the session in *slot. Returns COMM_NO_SESSION when the slot is empty or
 * the close did not reach the closed state (the record stays in the slot); otherwise the close
 * result (0 when the session was already closed) and the slot is emptied. */
uint16_t CommClose(CommSession **slot);

/* Reads the next message, or the rest of the current one, into buffer. *length: in the most
 * bytes wanted, out the bytes placed. Returns COMM_OK (the message ended), COMM_MORE (buffer
 * full, the rest waits for the next read), COMM_NO_SESSION (no session or closed; *length is
 * left as it was) or COMM_FAILED (the call failed or brought no data). */
uint16_t CommRead(CommSession *s, void *buffer, uint32_t *length, uint32_t flags,
                  uint32_t *exchange);

/* Writes length bytes as one message. Returns COMM_OK, COMM_NO_SESSION, COMM_FAILED or
 * COMM_NO_MEMORY (turn-taking role: no send turn). */
uint16_t CommWrite(CommSession *s, const void *buffer, uint32_t length, uint32_t flags,
                   uint32_t *exchange);

/* Makes one library call (COMM_OP_*) with the session's fields, traces it and, for reads,
 * acts on the status received. Returns the library's return value. */
uint16_t CommCall(CommSession *s, int op);

/* One library call each on a scratch record named name; they return the feedback severity. */
uint16_t CommWaitEvent(const char *name);
uint16_t CommIdentifyResource(const char *name);
uint16_t CommTerminateResource(const char *name);

/* The trace block printed after a library call (op is COMM_OP_*); prints nothing when the
 * trace flag is off. Called by CommCall. */
void CommTrace(const CommSession *s, int op);

/* Name lookups of the trace; a value that a table does not hold gives "**UNKNOWN**". */
const char *CommSeverityName(uint16_t severity);
const char *CommMessageName(uint16_t msgNo);
const char *CommPrimaryName(uint32_t code);
const char *CommSecondaryName(uint32_t code);
const char *CommVerbName(uint32_t verb);

#ifdef __cplusplus
}
#endif

#endif
