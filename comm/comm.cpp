/*
 * comm.cpp: the session wrapper. CommOpen and CommClose create and release a CommSession;
 * CommRead assembles a message from the chunks that the library delivers (or stops with
 * COMM_MORE when the caller's buffer is full); CommWrite sends one message, first getting the
 * send turn in the turn-taking role. Every library call goes through CommCall, which prints the
 * trace line before the call, hands the session to CommTrace after it, and reacts to the status
 * that a read brings.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "comm.h"

/* Text of the trace line before a call, by operation number. */
// clang-format off
static const char *const CallTexts[] = {
    "Calling DAOpen from ",              /* COMM_OP_OPEN */
    "Calling DAClose from ",             /* COMM_OP_CLOSE */
    "Calling DARead from ",              /* COMM_OP_READ */
    "Calling DAWrite from ",             /* COMM_OP_WRITE */
    "Calling DAWOE from ",               /* COMM_OP_WAIT */
    "Calling DAIdentifyResource from ",  /* COMM_OP_IDENTIFY */
    "Calling DATerminateResource from "  /* COMM_OP_TERMINATE */
};
// clang-format on

static void TraceBefore(const CommSession *s, int op)
{
    if (!CommTraceFlag)
        return;
    fputs(CallTexts[op], stdout);
    fputs(s->side == COMM_SIDE_SERVER ? "SERVER\n" : "CLIENT\n", stdout);
    if (op == COMM_OP_OPEN)
        printf(" connection name: %s\n", s->name);
}

static int CodeIs(const char *field, const char *code)
{
    return memcmp(field, code, 4) == 0;
}

static int CodeIsZero(const char *field)
{
    static const char zero[4] = {0, 0, 0, 0};
    return memcmp(field, zero, 4) == 0;
}

/* One DAClose, traced; the state becomes closed on a result of 0, 1 or 3. */
static uint16_t CloseOnce(CommSession *s)
{
    TraceBefore(s, COMM_OP_CLOSE);
    uint16_t rc = DAClose(s->handle, &s->feedback);
    CommTrace(s, COMM_OP_CLOSE);
    return rc;
}

/* The close of CommCall: a turn-taking session told that the connection may be reused is
 * closed a second time. The state follows the first result. */
static uint16_t CallClose(CommSession *s)
{
    uint16_t first = CloseOnce(s);
    uint16_t rc = first;
    if (first == 0 && s->role == COMM_ROLE_TURNS && s->feedback.msgNo == DAM_CLOSED_MAY_REUSE)
        rc = CloseOnce(s);
    if (first == 0 || first == 1 || first == 3)
        s->state = COMM_STATE_CLOSED;
    return rc;
}

static uint16_t CallWrite(CommSession *s)
{
    TraceBefore(s, COMM_OP_WRITE);
    uint16_t rc =
        DAWrite(s->handle, s->buffer, s->length, s->options, &s->exchangeValue, &s->feedback);
    CommTrace(s, COMM_OP_WRITE);
    return rc;
}

DaFeedback CommReadFailure;

/* A read, then the reaction to the status it brought. */
static uint16_t CallRead(CommSession *s)
{
    TraceBefore(s, COMM_OP_READ);
    uint16_t rc = DARead(s->handle, s->buffer, s->length, s->options, &s->exchangeValue,
                         &s->receivedLength, s->whatReceived, s->statusReceived, &s->feedback);
    CommTrace(s, COMM_OP_READ);

    const char *status = s->statusReceived;
    if (CodeIsZero(status) || CodeIs(status, DA_STATUS_ERROR)) {
        s->state = COMM_STATE_RECEIVE;
    } else if (CodeIs(status, DA_STATUS_WAIT_RECEIVE)) {
        s->state = COMM_STATE_SEND;
    } else if (CodeIs(status, DA_STATUS_CONFIRM_WAIT)) {
        s->options = COMM_OPT_WRITE_CONFIRM;
        CallWrite(s);
        s->state = COMM_STATE_SEND;
    } else if (CodeIs(status, DA_STATUS_CONFIRM_CLOSE)) {
        s->options = COMM_OPT_WRITE_CONFIRM;
        CallWrite(s);
        s->state = COMM_STATE_SEND;
        CallClose(s);
    } else if (CodeIs(status, DA_STATUS_CLOSED)) {
        CommReadFailure = s->feedback; /* why the partner is gone, before the close's own */
        CallClose(s);
    }
    return rc;
}

uint16_t CommCall(CommSession *s, int op)
{
    uint16_t rc = 0;
    switch (op) {
    case COMM_OP_OPEN:
        TraceBefore(s, op);
        rc = DAOpen(&s->handle, s->name, s->options, &s->feedback);
        CommTrace(s, op);
        break;
    case COMM_OP_CLOSE:
        rc = CallClose(s);
        break;
    case COMM_OP_READ:
        rc = CallRead(s);
        break;
    case COMM_OP_WRITE:
        rc = CallWrite(s);
        break;
    case COMM_OP_WAIT:
        TraceBefore(s, op);
        rc = DAWaitOnEvent(s->name, &s->handle, s->options, &s->eventWord, &s->eventValue,
                           &s->exchangeValue, &s->feedback);
        CommTrace(s, op);
        break;
    case COMM_OP_IDENTIFY:
        TraceBefore(s, op);
        rc = DAIdentifyResource(s->name, &s->feedback);
        CommTrace(s, op);
        break;
    case COMM_OP_TERMINATE:
        TraceBefore(s, op);
        rc = DATerminateResource(s->name, &s->feedback);
        CommTrace(s, op);
        break;
    default:
        /* Not a library call: nothing is made; the trace shows the unknown operation. */
        CommTrace(s, op);
        rc = DA_SEV_ERROR;
        break;
    }
    return rc;
}

/* Copies the first 8 characters of name into the record, padding with NUL. */
static void SetName(CommSession *s, const char *name)
{
    memset(s->name, 0, sizeof s->name);
    for (int i = 0; name != nullptr && i < DA_NAME_LEN && name[i] != '\0'; i++)
        s->name[i] = name[i];
}

DaFeedback CommOpenFailure;

uint16_t CommOpen(CommSession **slot, const char *name, int mode, int trace)
{
    CommTraceFlag = trace ? 1 : 0;
    if (slot == nullptr || *slot != nullptr)
        return COMM_NO_SESSION;
    CommSession *s = (CommSession *)calloc(1, sizeof *s);
    if (s == nullptr)
        return COMM_NO_MEMORY;
    s->role = COMM_ROLE_NORMAL;
    if (mode == COMM_MODE_CALL_TURNS || mode == COMM_MODE_LISTEN_TURNS)
        s->role = COMM_ROLE_TURNS;
    if (mode < 0 || mode > COMM_MODE_LISTEN_TURNS) {
        free(s);
        *slot = nullptr;
        return COMM_BAD_MODE;
    }
    SetName(s, name);
    s->state = COMM_STATE_OPEN;
    s->side = mode >= COMM_MODE_LISTEN ? COMM_SIDE_SERVER : COMM_SIDE_CLIENT;
    s->options = s->side == COMM_SIDE_CLIENT ? COMM_OPT_OPEN_CALL : COMM_OPT_OPEN_LISTEN;
    CommCall(s, COMM_OP_OPEN);
    if (s->feedback.severity != DA_SEV_OK) {
        CommOpenFailure = s->feedback;
        free(s);
        *slot = nullptr;
        return COMM_FAILED;
    }
    if (s->role == COMM_ROLE_TURNS)
        s->state = s->side == COMM_SIDE_CLIENT ? COMM_STATE_SEND : COMM_STATE_RECEIVE;
    memset(s->statusReceived, 0, sizeof s->statusReceived);
    *slot = s;
    return COMM_OK;
}

uint16_t CommClose(CommSession **slot)
{
    if (slot == nullptr || *slot == nullptr)
        return COMM_NO_SESSION;
    CommSession *s = *slot;
    uint16_t rc = 0;
    if (s->state != COMM_STATE_CLOSED)
        rc = CommCall(s, COMM_OP_CLOSE);
    if (s->state != COMM_STATE_CLOSED)
        return COMM_NO_SESSION;
    free(s);
    *slot = nullptr;
    return rc;
}

uint16_t CommRead(CommSession *s, void *buffer, uint32_t *length, uint32_t flags,
                  uint32_t *exchange)
{
    if (s == nullptr || s->state == COMM_STATE_CLOSED || length == nullptr)
        return COMM_NO_SESSION;
    uint32_t room = *length;
    *length = 0;
    uint16_t result = COMM_OK;
    char *pos = (char *)buffer;
    for (;;) {
        s->options = COMM_OPT_READ;
        s->length = room;
        s->buffer = pos;
        s->exchangeValue = (flags & COMM_READ_PASS_EXCHANGE) && exchange ? *exchange : 0;
        if (CommCall(s, COMM_OP_READ) != 0)
            return COMM_FAILED;
        if (s->exchangeValue != 0) {
            if (flags & COMM_READ_RETURN_EXCHANGE) {
                if (exchange != nullptr)
                    *exchange = s->exchangeValue;
            } else {
                /* The partner asked for an answer: an empty write gives it. */
                s->length = 0;
                s->options = COMM_OPT_WRITE;
                if (CommCall(s, COMM_OP_WRITE) != 0)
                    return COMM_FAILED;
            }
        }
        if (buffer == nullptr || room == 0)
            break;
        if (CodeIsZero(s->whatReceived)) {
            result = COMM_FAILED;
            break;
        }
        if (CodeIs(s->whatReceived, DA_WHAT_COMPLETE)) {
            *length += s->receivedLength;
            break;
        }
        if (!CodeIs(s->whatReceived, DA_WHAT_INCOMPLETE))
            break;
        *length += s->receivedLength;
        pos += s->receivedLength;
        room -= s->receivedLength;
        if (room == 0) {
            result = COMM_MORE;
            break;
        }
    }
    return result;
}

uint16_t CommWrite(CommSession *s, const void *buffer, uint32_t length, uint32_t flags,
                   uint32_t *exchange)
{
    if (s == nullptr || s->state == COMM_STATE_CLOSED)
        return COMM_NO_SESSION;
    if (s->role == COMM_ROLE_TURNS && s->state != COMM_STATE_SEND) {
        s->options = COMM_OPT_READ_TURN;
        if (CommCall(s, COMM_OP_READ) != 0)
            return COMM_FAILED;
        if (s->state != COMM_STATE_SEND)
            return COMM_NO_MEMORY;
    }
    s->length = length;
    s->options = (flags & COMM_WRITE_RETURN_EXCHANGE) ? COMM_OPT_WRITE_EXCHANGE : COMM_OPT_WRITE;
    s->exchangeValue = (flags & COMM_WRITE_PASS_EXCHANGE) && exchange ? *exchange : 0;
    s->buffer = (void *)buffer;
    if (CommCall(s, COMM_OP_WRITE) != 0)
        return COMM_FAILED;
    if ((flags & COMM_WRITE_RETURN_EXCHANGE) && exchange != nullptr)
        *exchange = s->exchangeValue;
    if (s->role == COMM_ROLE_TURNS)
        s->state = COMM_STATE_SEND;
    return COMM_OK;
}

/* A scratch record for the calls that name a resource instead of a session. */
static uint16_t ResourceCall(const char *name, int op, uint16_t options)
{
    CommSession scratch;
    memset(&scratch, 0, sizeof scratch);
    SetName(&scratch, name);
    scratch.options = options;
    CommCall(&scratch, op);
    return scratch.feedback.severity;
}

uint16_t CommWaitEvent(const char *name)
{
    return ResourceCall(name, COMM_OP_WAIT, COMM_OPT_WAIT);
}

uint16_t CommIdentifyResource(const char *name)
{
    return ResourceCall(name, COMM_OP_IDENTIFY, 0);
}

uint16_t CommTerminateResource(const char *name)
{
    return ResourceCall(name, COMM_OP_TERMINATE, 0);
}
