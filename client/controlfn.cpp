/*
** CONTROLFN, the one routine behind all 77 command functions.  It finds the command's row by
** the name the script called, checks the number of arguments, sends the request on the
** current session, and turns the reply into the function's result, kirvmsg, and by the row's
** result kind a variable, a stem or a local file.
**
** Choices this routine makes where the protocol leaves room:
**  - a name that is not in the table, and an omitted last argument of a command that returns a
**    result, are incorrect calls (40); nothing is sent;
**  - an empty result name is an argument like any other: the call is made and returns its code,
**    but a variable with an empty name cannot be set, so nothing is set (also for a stem named
**    "."); an empty local file name cannot be opened: "6" without contacting the server;
**  - a result name that cannot fit the name buffer with its longest suffix is treated like an
**    empty one: the call is made and returns its code, nothing is set;
**  - an omitted argument in the middle of a call is sent as an empty argument;
**  - an argument is sent whole (up to the transport's largest message); the server keeps its
**    first 255 bytes and drops the rest of that message;
**  - a stem named with a trailing dot ("S.") fills S.0, S.1, ... like the stem named "S";
**  - the local file holds exactly the bytes received;
**  - a read that fails while results are still due (a value, a list item, bulk data) gives the
**    result RC_NO_REPLY (20), so that a broken session is never reported as success; stem.0
**    then holds the number of items actually stored, not the count announced;
**  - the end marker ends a transfer only when it arrives as a whole message of its own, so that
**    data which happens to start with the same bytes is written to the file like any other.
**
** The request and the reads of the reply are the protocol operations of comm/proto.h.
*/
#include "kirvext.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#define INDEX_DIGITS 10 /* an unsigned 32-bit stem index */

static const char MsgOpenFile[] = "Error trying to open specified file for writing.";
static const char MsgWriteFile[] = "Error trying to write to file.";

/* Writes all bytes to the local file; 0 on success. */
static int WriteAll(int fd, const char *p, size_t len)
{
    while (len > 0) {
        ssize_t n = write(fd, p, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        p += n;
        len -= (size_t)n;
    }
    return 0;
}

/* The stem a list goes into: its name, then room for ".index". */
typedef struct StemTarget {
    char var[NAME_BUF_SIZE];
    size_t stemLen;
    uint32_t stored; /* items set so far */
} StemTarget;

static void SetStemItem(void *ctx, uint32_t index, const char *text, uint32_t len)
{
    StemTarget *t = (StemTarget *)ctx;
    int n = snprintf(t->var + t->stemLen + 1, NAME_BUF_SIZE - t->stemLen - 1, "%lu",
                     (unsigned long)index);
    SetRexxVariable(t->var, t->stemLen + 1 + (size_t)n, text, len);
    t->stored++;
}

/* Reads a list into the stem: the items into stem.1 on, then stem.0: the count when every
** item came, else the number of items actually stored (0 when the count itself could not be
** read), so that a loop over stem.0 never runs past what is there.  Returns 0, or the result
** of the first read that failed. */
static int ReadList(const char *stem, size_t stemLen, int setVars)
{
    if (!setVars) { /* read to stay in step with the server; nothing can be stored */
        uint32_t count = 0;
        uint16_t itemRc = COMM_OK;
        uint16_t rc = ProtoReadListChecked(CurrentSession, &count, 0, 0, &itemRc);
        return rc != COMM_OK ? rc : itemRc;
    }
    StemTarget t;
    memcpy(t.var, stem, stemLen);
    t.var[stemLen] = '.';
    t.stemLen = stemLen;
    t.stored = 0;
    uint32_t count = 0;
    uint16_t itemRc = COMM_OK;
    uint16_t rc = ProtoReadListChecked(CurrentSession, &count, SetStemItem, &t, &itemRc);
    if (rc != COMM_OK || itemRc != COMM_OK)
        count = t.stored;
    if (rc == COMM_OK)
        rc = itemRc;
    char index[16];
    int len = snprintf(index, sizeof index, "%lu", (unsigned long)count);
    memcpy(t.var + stemLen + 1, "0", 1);
    SetRexxVariable(t.var, stemLen + 2, index, (size_t)len);
    return rc;
}

/* The local file of a transfer; after a failed write nothing more is written to it. */
typedef struct FileSink {
    int fd;
    int failed;
    int err; /* errno of the failed write */
} FileSink;

static int WriteChunk(void *ctx, const char *data, uint32_t len)
{
    FileSink *f = (FileSink *)ctx;
    if (!f->failed && WriteAll(f->fd, data, len) != 0) {
        f->failed = 1;
        f->err = errno;
    }
    return f->failed;
}

/* kirvwhy for code 20: what the library said about the read that failed (the close that
** follows a closed connection keeps it in CommReadFailure). */
static void ExplainNoReply(void)
{
    const DaFeedback *fb = &CommReadFailure;
    if (CurrentSession != 0 && CurrentSession->state != COMM_STATE_CLOSED)
        fb = &CurrentSession->feedback;
    if (fb->msgNo == DAM_DATA_READ_ERROR && fb->cause2 == ETIMEDOUT)
        SetWhy("no reply came within DACOMM_REPLY_TIMEOUT_MS; the session is closed");
    else if (fb->msgNo == DAM_DATA_READ_ERROR)
        SetWhy("the reply broke off or broke the framing (the server ended, or the connection "
               "failed its integrity check); the session is closed");
    else
        SetWhy("the server closed the session before it replied (it ended, or was stopped)");
}

extern "C" KIRV_HANDLER(ControlFn)
{
    (void)queue;
    ClearMessage();
    memset(&CommReadFailure, 0, sizeof CommReadFailure); /* only this call's reads count */

    int row = CommandLookup(name);
    if (row < 0) {
        SetWhy("%s is not a command of the package", name);
        return INCORRECT_CALL;
    }
    const CommandEntry *cmd = &CommandTable[row];
    int sendCount = CommandWireArgs(cmd, argc);
    if (sendCount < 0) {
        SetWhy("%s takes %u to %u arguments%s, %lu given", name, (unsigned)cmd->minArgs,
               (unsigned)cmd->maxArgs,
               cmd->kind != RESULT_NONE ? " (the result name included)" : "", (unsigned long)argc);
        return INCORRECT_CALL;
    }

    /* The last argument of a command with a result names where the result goes. */
    const RXSTRING *target = 0;
    size_t targetLen = 0;
    if (cmd->kind != RESULT_NONE) {
        target = &argv[argc - 1];
        if (!ArgPresent(target)) {
            SetWhy("%s: the last argument names the %s and may not be omitted", name,
                   cmd->kind == RESULT_VALUE  ? "variable"
                   : cmd->kind == RESULT_LIST ? "stem"
                                              : "local file");
            return INCORRECT_CALL;
        }
        targetLen = ArgLength(target);
        if (cmd->kind == RESULT_LIST && targetLen > 0 && target->strptr[targetLen - 1] == '.')
            targetLen--;
    }
    /* An empty name (or a stem named "."), or one that cannot fit the name buffer with its longest
  ** suffix: the call is made, but no variable can be set. */
    int setVars = targetLen > 0;
    if (cmd->kind == RESULT_VALUE || cmd->kind == RESULT_LIST) {
        size_t suffix = cmd->kind == RESULT_LIST ? 1 + INDEX_DIGITS : 0;
        if (targetLen + suffix >= NAME_BUF_SIZE) {
            setVars = 0;
            SetWhy("%s: the result name is longer than %u characters, so nothing is set", name,
                   (unsigned)(NAME_BUF_SIZE - 1 - suffix));
        }
    }

    int fd = -1;
    if (cmd->kind == RESULT_BULK) {
        char path[4096];
        if (targetLen < sizeof path && memchr(target->strptr, 0, targetLen) == 0) {
            memcpy(path, target->strptr, targetLen);
            path[targetLen] = 0;
            fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        }
        if (fd < 0) {
            int err = errno;
            Fail(result, RC_FILE_OPEN, MsgOpenFile);
            if (targetLen == 0)
                SetWhy("the local file name is empty");
            else
                SetWhy("the local file '%.*s' cannot be created: %s",
                       (int)(targetLen > 200 ? 200 : targetLen), target->strptr,
                       targetLen < sizeof path ? strerror(err) : "the name is too long");
            return VALID_CALL;
        }
    } else if (cmd->kind == RESULT_VALUE && setVars) {
        SetRexxVariable(target->strptr, targetLen, "", 0);
    } else if (cmd->kind == RESULT_LIST && setVars) {
        char var[NAME_BUF_SIZE];
        memcpy(var, target->strptr, targetLen);
        memcpy(var + targetLen, ".0", 2);
        SetRexxVariable(var, targetLen + 2, "", 0);
    }

    char reply[REPLY_BUF_SIZE];
    uint32_t replyLen = 0;
    const char *args[PROTO_MAX_ARGS];
    uint32_t lens[PROTO_MAX_ARGS];
    for (int i = 0; i < sendCount; i++) { /* at most PROTO_MAX_ARGS (commands.cpp) */
        size_t n = ArgLength(&argv[i]);
        args[i] = argv[i].strptr;
        lens[i] = (uint32_t)(n > DA_MAX_MESSAGE ? DA_MAX_MESSAGE : n);
    }

    if (CurrentSession == 0) {
        Fail(result, RC_NOT_OPEN, TEXT_NOT_OPEN);
        SetWhy("no current session: INIT_SESSION has not succeeded yet, or END_SESSION closed it");
    } else if (ProtoSendRequestN(CurrentSession, (uint32_t)row, (uint32_t)sendCount, args, lens) !=
               COMM_OK) {
        Fail(result, RC_NOT_OPEN, TEXT_NOT_OPEN);
        SetWhy("the request could not be sent: the connection to the server is broken (the server "
               "ended, or the session was closed)");
    } else if (ProtoReadOne(CurrentSession, reply, sizeof reply, &replyLen) != COMM_OK) {
        Fail(result, RC_NO_REPLY, 0);
        ExplainNoReply();
    } else {
        SetResult(result, reply, replyLen); /* the reply code is the function's result */
        if (ProtoNumber(reply, replyLen) != 0) {
            /* A code without a text of its own comes with the one byte that stands for the empty
      ** text; kirvmsg then stays empty. */
            ProtoReadMessage(CurrentSession, reply, sizeof reply, &replyLen);
            SetMessage(reply, replyLen);
        } else {
            int readRc = 0;
            int writeFailed = 0;
            switch (cmd->kind) {
            case RESULT_VALUE:
                readRc = ProtoReadValue(CurrentSession, reply, sizeof reply, &replyLen);
                if (readRc == 0 && setVars)
                    SetRexxVariable(target->strptr, targetLen, reply, replyLen);
                break;
            case RESULT_LIST:
                readRc = ReadList(target->strptr, targetLen, setVars);
                break;
            case RESULT_BULK: {
                FileSink sink = {fd, 0, 0};
                readRc = ProtoReceiveData(CurrentSession, WriteChunk, &sink, &writeFailed);
                if (writeFailed) {
                    Fail(result, RC_FILE_IO, MsgWriteFile);
                    SetWhy("writing the local file failed: %s", strerror(sink.err));
                }
                break;
            }
            default:
                break;
            }
            if (readRc != 0) {
                Fail(result, RC_NO_REPLY, 0);
                ExplainNoReply();
            }
        }
    }

    if (fd >= 0)
        close(fd);
    return VALID_CALL;
}
