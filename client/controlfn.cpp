/*
** CONTROLFN, the one routine behind all 77 command functions.  It finds the command's row by
** the name the script called, checks the number of arguments, sends the request on the
** current session, and turns the reply into the function's result, kirvmsg, and by the row's
** result kind a variable, a stem or a local file.
**
** Choices this routine makes where the protocol leaves room:
**  - a name that is not in the table, and an omitted or empty last argument of a command that
**    returns a result, are incorrect calls (40); nothing is sent;
**  - a result name that cannot fit the name buffer with its longest suffix is an incorrect call;
**  - an omitted argument in the middle of a call is sent as an empty argument;
**  - an argument is sent whole (up to the transport's largest message); the server keeps its
**    first 255 bytes and drops the rest of that message;
**  - a stem named with a trailing dot ("S.") fills S.0, S.1, ... like the stem named "S";
**  - the local file holds exactly the bytes received;
**  - a read that fails while results are still due (a value, a list item, bulk data) gives the
**    result "20", so that a broken session is never reported as success;
**  - the end marker ends a transfer only when it arrives as a whole message of its own, so that
**    data which happens to start with the same bytes is written to the file like any other.
*/
#include "kirvext.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define MAX_ARG_BYTES   DA_MAX_MESSAGE   /* the largest message the transport carries */
#define INDEX_DIGITS     10      /* an unsigned 32-bit stem index */

char     ReplyBuf[REPLY_BUF_SIZE];
uint32_t ReplyLen;

static const char MsgNotOpen[]   = TEXT_NOT_OPEN;
static const char MsgOpenFile[]  = TEXT_FILE_WRITE_OPEN;
static const char MsgWriteFile[] = TEXT_FILE_WRITE;

int ReadReplyMessage(CommSession *s)
{
  return ProtoReadOne(s, ReplyBuf, sizeof ReplyBuf, &ReplyLen);
}

/* A value's text: a single zero byte stands for the empty text. */
static uint32_t ValueLength(void)
{
  return (ReplyLen == 1 && ReplyBuf[0] == 0) ? 0 : ReplyLen;
}

/* Writes all bytes to the local file; 0 on success. */
static int WriteAll(int fd, const char *p, size_t len)
{
  while (len > 0) {
    ssize_t n = write(fd, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    p += n;
    len -= (size_t)n;
  }
  return 0;
}

/* Reads a list into the stem: the count into stem.0, then the items into stem.1 on.  Returns
** 0, or the result of the first read that failed. */
static int ReadList(const char *stem, size_t stemLen)
{
  char var[NAME_BUF_SIZE];
  char index[16];
  int rc = ReadReplyMessage(CurrentSession);
  if (rc != 0) return rc;
  uint32_t n = ProtoNumber(ReplyBuf, ValueLength());
  memcpy(var, stem, stemLen);
  var[stemLen] = '.';
  int len = snprintf(index, sizeof index, "%lu", (unsigned long)n);
  memcpy(var + stemLen + 1, "0", 1);
  SetRexxVariable(var, stemLen + 2, index, (size_t)len);
  for (uint32_t i = 1; i <= n && i != 0; i++) {
    rc = ReadReplyMessage(CurrentSession);
    if (rc != 0) return rc;
    len = snprintf(index, sizeof index, "%lu", (unsigned long)i);
    memcpy(var + stemLen + 1, index, (size_t)len);
    SetRexxVariable(var, stemLen + 1 + (size_t)len, ReplyBuf, ValueLength());
  }
  return 0;
}

/* Receives bulk data into the open file up to the end marker.  A failed write is reported by
** *writeFailed, and the transfer is still read to its end so that the session stays in step.
** Returns 0, or the result of the read that failed. */
static int ReadBulk(int fd, int *writeFailed)
{
  int messageStart = 1;
  for (;;) {
    memset(ReplyBuf, 0, sizeof ReplyBuf);
    uint32_t len = sizeof ReplyBuf;
    int rc = CommRead(CurrentSession, ReplyBuf, &len, 0, 0);
    if (rc != 0 && rc != 4) return rc;
    if (messageStart && rc == 0 && len == PROTO_END_MARKER_LEN &&
        memcmp(ReplyBuf, PROTO_END_MARKER, PROTO_END_MARKER_LEN) == 0)
      return 0;
    if (len > 0 && !*writeFailed && WriteAll(fd, ReplyBuf, len) != 0) *writeFailed = 1;
    messageStart = (rc == 0);
  }
}

extern "C" KIRV_HANDLER(ControlFn)
{
  (void)queue;
  ClearMessage();

  int row = CommandLookup(name);
  if (row < 0) return INCORRECT_CALL;
  const CommandEntry *cmd = &CommandTable[row];
  if (argc < cmd->minArgs || argc > cmd->maxArgs) return INCORRECT_CALL;

  /* The last argument of a command with a result names where the result goes. */
  ULONG sendCount = argc;
  const RXSTRING *target = 0;
  size_t targetLen = 0;
  if (cmd->kind != RESULT_NONE) {
    target = &argv[argc - 1];
    sendCount = argc - 1;
    targetLen = ArgLength(target);
    if (targetLen == 0) return INCORRECT_CALL;
    if (cmd->kind == RESULT_LIST && target->strptr[targetLen - 1] == '.') targetLen--;
    size_t suffix = cmd->kind == RESULT_LIST ? 1 + INDEX_DIGITS : 0;
    if (cmd->kind != RESULT_BULK && (targetLen == 0 || targetLen + suffix >= NAME_BUF_SIZE))
      return INCORRECT_CALL;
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
      SetResultZ(result, "6");
      SetMessage(MsgOpenFile, sizeof MsgOpenFile - 1);
      return VALID_CALL;
    }
  } else if (cmd->kind == RESULT_VALUE) {
    SetRexxVariable(target->strptr, targetLen, "", 0);
  } else if (cmd->kind == RESULT_LIST) {
    char var[NAME_BUF_SIZE];
    memcpy(var, target->strptr, targetLen);
    memcpy(var + targetLen, ".0", 2);
    SetRexxVariable(var, targetLen + 2, "", 0);
  }

  /* The request: the header, then one message per argument. */
  RequestHeader request;
  request.command = (uint32_t)row;
  request.argCount = (uint32_t)sendCount;
  unsigned char header[PROTO_HEADER_SIZE];
  ProtoEncodeHeader(&request, header);
  if (CurrentSession == 0 || CommWrite(CurrentSession, header, sizeof header, 0, 0) != 0) {
    SetResultZ(result, "12");
    SetMessage(MsgNotOpen, sizeof MsgNotOpen - 1);
    if (fd >= 0) close(fd);
    return VALID_CALL;
  }
  for (ULONG i = 0; i < sendCount; i++) {
    size_t len = ArgLength(&argv[i]);
    if (len > MAX_ARG_BYTES) len = MAX_ARG_BYTES;
    if (len == 0)
      CommWrite(CurrentSession, (void *)"", 1, 0, 0);
    else
      CommWrite(CurrentSession, argv[i].strptr, len, 0, 0);
  }

  /* The reply code is the function's result. */
  if (ReadReplyMessage(CurrentSession) != 0) {
    SetResultZ(result, "20");
    if (fd >= 0) close(fd);
    return VALID_CALL;
  }
  SetResult(result, ReplyBuf, ReplyLen);

  if (ProtoNumber(ReplyBuf, ReplyLen) != 0) {
    /* A code without a text of its own comes with the one byte that stands for the empty
    ** text; kirvmsg then stays empty. */
    ReadReplyMessage(CurrentSession);
    SetMessage(ReplyBuf, ValueLength());
  } else {
    int rc = 0;
    int writeFailed = 0;
    switch (cmd->kind) {
    case RESULT_VALUE:
      rc = ReadReplyMessage(CurrentSession);
      if (rc == 0) SetRexxVariable(target->strptr, targetLen, ReplyBuf, ValueLength());
      break;
    case RESULT_LIST:
      rc = ReadList(target->strptr, targetLen);
      break;
    case RESULT_BULK:
      rc = ReadBulk(fd, &writeFailed);
      if (writeFailed) {
        SetResultZ(result, "7");
        SetMessage(MsgWriteFile, sizeof MsgWriteFile - 1);
      }
      break;
    default:
      break;
    }
    if (rc != 0) {
      SetResultZ(result, "20");
      ClearMessage();
    }
  }

  if (fd >= 0) close(fd);
  return VALID_CALL;
}
