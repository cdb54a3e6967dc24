/*
 * proto.cpp: the protocol operations of both sides over a CommSession: the request header
 * codec; the server's request read and its reply, value, list, bulk data, end marker and
 * greeting; the client's greeting read, request, and reads of reply code, message, value, list
 * and bulk data.
 *
 * Every read that keeps only the start of a message (an argument beyond 255 bytes, a value or
 * message beyond the client's buffer) reads and drops the rest of that message, so the next read
 * starts at the next message.
 */
#include <stdio.h>
#include <string.h>

#include "proto.h"

/* Reads and drops the rest of the current message after a read that returned COMM_MORE. */
static void DropRest(CommSession *s)
{
    char scratch[PROTO_READ_SIZE];
    uint16_t rc;
    do {
        uint32_t len = sizeof scratch;
        rc = CommRead(s, scratch, &len, 0, nullptr);
    } while (rc == COMM_MORE);
}

/* ---- Both sides ---- */

void ProtoEncodeHeader(const RequestHeader *h, unsigned char *out)
{
    for (int i = 0; i < 4; i++) {
        out[i] = (unsigned char)(h->command >> (8 * i));
        out[4 + i] = (unsigned char)(h->argCount >> (8 * i));
    }
}

void ProtoDecodeHeader(const unsigned char *in, RequestHeader *h)
{
    h->command = 0;
    h->argCount = 0;
    for (int i = 0; i < 4; i++) {
        h->command |= (uint32_t)in[i] << (8 * i);
        h->argCount |= (uint32_t)in[4 + i] << (8 * i);
    }
}

/* ---- Server side ---- */

int ProtoReadRequest(CommSession *s, char slots[PROTO_MAX_ARGS][PROTO_ARG_SLOT_SIZE],
                     RequestHeader *header)
{
    unsigned char raw[PROTO_HEADER_SIZE];
    uint32_t len = sizeof raw;
    uint16_t rc = CommRead(s, raw, &len, 0, nullptr);
    for (int i = 0; i < PROTO_MAX_ARGS; i++)
        memset(slots[i], 0, PROTO_ARG_SLOT_SIZE);
    memset(header, 0, sizeof *header);
    /* A header that fails, is longer or shorter than 8 bytes, or announces more arguments than
     * there are slots means the client is not speaking this protocol: end the session. */
    if (rc != COMM_OK || len != PROTO_HEADER_SIZE)
        return PROTO_REQUEST_END;
    ProtoDecodeHeader(raw, header);
    if (header->argCount > PROTO_MAX_ARGS)
        return PROTO_REQUEST_END;
    for (uint32_t i = 0; i < header->argCount; i++) {
        uint32_t room = PROTO_ARG_MAX;
        if (CommRead(s, slots[i], &room, 0, nullptr) == COMM_MORE)
            DropRest(s);
    }
    return PROTO_REQUEST_OK;
}

void ProtoSendValueN(CommSession *s, const char *text, uint32_t len)
{
    static const char empty = PROTO_EMPTY_VALUE;
    if (text == nullptr || len == 0)
        CommWrite(s, &empty, 1, 0, nullptr);
    else
        CommWrite(s, text, len > PROTO_VALUE_MAX ? PROTO_VALUE_MAX : len, 0, nullptr);
}

void ProtoSendValue(CommSession *s, const char *text)
{
    ProtoSendValueN(s, text, text == nullptr ? 0 : (uint32_t)strlen(text));
}

void ProtoSendReply(CommSession *s, uint16_t code, const char *text)
{
    char digits[PROTO_CODE_DIGITS + 1];
    int n = snprintf(digits, sizeof digits, "%u", (unsigned)code);
    CommWrite(s, digits, (uint32_t)n, 0, nullptr);
    uint32_t len;
    const char *msg = ReplyText(code, text, &len);
    if (msg != nullptr)
        ProtoSendValueN(s, msg, len); /* an empty text still goes out, as one byte 0x00 */
}

void ProtoSendCount(CommSession *s, uint32_t count)
{
    char digits[16];
    int n = snprintf(digits, sizeof digits, "%u", (unsigned)count);
    ProtoSendValueN(s, digits, (uint32_t)n);
}

void ProtoSendList(CommSession *s, uint32_t count, const char *const *items)
{
    ProtoSendCount(s, count);
    for (uint32_t i = 0; i < count; i++)
        ProtoSendValue(s, items != nullptr ? items[i] : nullptr);
}

void ProtoSendData(CommSession *s, const void *data, uint32_t len)
{
    const char *p = (const char *)data;
    while (len > 0) {
        uint32_t n = len > DA_MAX_MESSAGE ? DA_MAX_MESSAGE : len;
        /* No data message equals the EndMarker, and no 256-byte piece of one begins with it, so
         * that even a receiver that stopped at such a piece would read the data whole. Where a
         * piece would, end the message one byte into that piece: the next message then starts
         * with "!", which cannot begin the marker. */
        for (uint32_t k = 0; k + PROTO_END_MARKER_LEN <= n; k += PROTO_READ_SIZE) {
            if (memcmp(p + k, PROTO_END_MARKER, PROTO_END_MARKER_LEN) == 0) {
                n = k + 1;
                break;
            }
        }
        CommWrite(s, p, n, 0, nullptr);
        p += n;
        len -= n;
    }
}

void ProtoSendEndMarker(CommSession *s)
{
    CommWrite(s, PROTO_END_MARKER, PROTO_END_MARKER_LEN, 0, nullptr);
}

void ProtoSendGreeting(CommSession *s)
{
    CommWrite(s, PROTO_VERSION, PROTO_VERSION_LEN, 0, nullptr);
}

/* ---- Client side ---- */

uint16_t ProtoReadOne(CommSession *s, char *buf, uint32_t size, uint32_t *len)
{
    memset(buf, 0, size);
    uint32_t got = size;
    uint16_t rc = CommRead(s, buf, &got, 0, nullptr);
    if (rc == COMM_MORE) {
        DropRest(s);
        rc = COMM_OK;
    }
    if (rc != COMM_OK) {
        memset(buf, 0, size);
        got = 0;
    }
    *len = got;
    return rc;
}

/* A message of the one byte 0x00 stands for an empty text. */
static uint16_t ReadText(CommSession *s, char *buf, uint32_t size, uint32_t *len)
{
    uint16_t rc = ProtoReadOne(s, buf, size, len);
    if (*len == 1 && buf[0] == PROTO_EMPTY_VALUE)
        *len = 0;
    return rc;
}

uint16_t ProtoReadGreeting(CommSession *s, char *buf, uint32_t *len)
{
    uint16_t rc = ProtoReadOne(s, buf, PROTO_GREETING_READ, len);
    buf[*len] = '\0';
    return rc;
}

uint16_t ProtoReadReplyCode(CommSession *s, char *buf, uint32_t size, uint32_t *len)
{
    return ReadText(s, buf, size, len);
}

uint16_t ProtoReadMessage(CommSession *s, char *buf, uint32_t size, uint32_t *len)
{
    return ReadText(s, buf, size, len);
}

uint16_t ProtoReadValue(CommSession *s, char *buf, uint32_t size, uint32_t *len)
{
    return ReadText(s, buf, size, len);
}

uint16_t ProtoSendRequestN(CommSession *s, uint32_t command, uint32_t argCount,
                           const char *const *args, const uint32_t *lens)
{
    static const char empty = PROTO_EMPTY_VALUE;
    RequestHeader h = {command, argCount};
    unsigned char raw[PROTO_HEADER_SIZE];
    ProtoEncodeHeader(&h, raw);
    uint16_t rc = CommWrite(s, raw, sizeof raw, 0, nullptr);
    if (rc != COMM_OK)
        return rc;
    for (uint32_t i = 0; i < argCount; i++) {
        const char *a = args != nullptr ? args[i] : nullptr;
        size_t n = a == nullptr ? 0 : lens != nullptr ? lens[i] : strlen(a);
        if (n == 0)
            CommWrite(s, &empty, 1, 0, nullptr);
        else /* sent whole; the server keeps the first 255 bytes */
            CommWrite(s, a, (uint32_t)(n > DA_MAX_MESSAGE ? DA_MAX_MESSAGE : n), 0, nullptr);
    }
    return COMM_OK;
}

uint16_t ProtoSendRequest(CommSession *s, uint32_t command, uint32_t argCount,
                          const char *const *args)
{
    return ProtoSendRequestN(s, command, argCount, args, nullptr);
}

uint32_t ProtoNumber(const char *text, uint32_t len)
{
    uint64_t n = 0;
    for (uint32_t i = 0; i < len && text[i] >= '0' && text[i] <= '9'; i++) {
        n = n * 10 + (uint32_t)(text[i] - '0');
        if (n > UINT32_MAX)
            return UINT32_MAX;
    }
    return (uint32_t)n;
}

/* The list read of both forms: with itemRc, a failed item read is reported there and not handed
 * to item; without, it is handed to item as an empty item. Either way it ends the list, since a
 * broken session brings no further items. */
static uint16_t ReadList(CommSession *s, uint32_t *count, ProtoItemFn item, void *ctx,
                         uint16_t *itemRc)
{
    char buf[PROTO_READ_SIZE + 1];
    uint32_t len;
    uint16_t rc = ReadText(s, buf, PROTO_READ_SIZE, &len);
    *count = rc == COMM_OK ? ProtoNumber(buf, len) : 0;
    if (itemRc != nullptr)
        *itemRc = COMM_OK;
    for (uint32_t i = 1; i <= *count && i != 0; i++) {
        uint16_t irc = ReadText(s, buf, PROTO_READ_SIZE, &len);
        buf[len] = '\0';
        if (irc != COMM_OK && itemRc != nullptr) {
            *itemRc = irc;
            break;
        }
        if (item != nullptr)
            item(ctx, i, buf, len);
        if (irc != COMM_OK)
            break;
    }
    return rc;
}

uint16_t ProtoReadList(CommSession *s, uint32_t *count, ProtoItemFn item, void *ctx)
{
    return ReadList(s, count, item, ctx, nullptr);
}

uint16_t ProtoReadListChecked(CommSession *s, uint32_t *count, ProtoItemFn item, void *ctx,
                              uint16_t *itemRc)
{
    return ReadList(s, count, item, ctx, itemRc);
}

uint16_t ProtoReceiveData(CommSession *s, ProtoDataFn data, void *ctx, int *sinkFailed)
{
    char buf[PROTO_READ_SIZE];
    int messageStart = 1;
    if (sinkFailed != nullptr)
        *sinkFailed = 0;
    for (;;) {
        /* No clearing needed: the marker test looks only at the bytes that arrived. */
        uint32_t len = sizeof buf;
        uint16_t rc = CommRead(s, buf, &len, 0, nullptr);
        if (rc != COMM_OK && rc != COMM_MORE)
            return rc;
        /* Only a whole message of the marker's 14 bytes ends the transfer; data that merely
         * begins with the same bytes is data. */
        if (messageStart && rc == COMM_OK && len == PROTO_END_MARKER_LEN &&
            memcmp(buf, PROTO_END_MARKER, PROTO_END_MARKER_LEN) == 0)
            return COMM_OK;
        if (len > 0 && data != nullptr && data(ctx, buf, len) != 0 && sinkFailed != nullptr)
            *sinkFailed = 1;
        messageStart = rc == COMM_OK;
    }
}
