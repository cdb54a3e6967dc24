/*
** A stand-in server for the package's tests.  It listens under one or more connection names
** (one thread each), greets every caller with the version text, and answers each request from
** a few canned rules, so that scripts run by the real interpreter can check how the package
** marshals arguments and results over the real transport:
**
**   - by default a command answers code 0 and then the shape its row of the command table asks
**     for, filled with a description of the request it received:
**       value  "C=<command> N=<argument count> A=<arguments, hex, comma separated>"
**       list   the command number, then each argument as a text
**       bulk   the description as the file's bytes
**   - a first argument that starts with '!' is a directive that says what to send instead:
**       !last            the description of the previous request on this session (as a value)
**       !name            the connection name this session was opened under (as a value)
**       !code N TEXT     reply code N (sent as written) with the message TEXT; without TEXT
**                        the message is the one byte 0x00 that stands for the empty text
**       !long            code 5 with a message of 150 bytes
**       !list COUNT A B  code 0, the count sent as written, then the items A B ...
**       !value [TEXT]    code 0 and one value (empty without TEXT)
**       !bigvalue        code 0 and one value of 300 bytes, longer than a client read
**       !bulk N          code 0, N bytes "0123456789..." as data, the end marker
**       !bulkbig         code 0, a data message of 1001 bytes, the end marker
**       !bulkmarker      code 0, a data message that starts with the end marker's bytes, then
**                        the end marker
**       !bulkbreak       code 0, 10 bytes of data, then the session is closed
**       !listbreak [N]   code 0, count N (default 5) as written, two items, then the session is
**                        closed
**       !drop            the session is closed without any reply
**       !silent          no reply at all, and the session stays open (a stopped server)
**       !greeting TEXT   nothing now; the next caller on this name is greeted with TEXT
**       !lengths         the full lengths of the previous request's argument messages (as a
**                        value, comma separated), also of the bytes beyond the slot's 255
**
** Usage: kirv_fakesrv [--life SECONDS] [--many PREFIX COUNT] NAME...
** The process ends by itself after --life seconds (default 60), or on SIGTERM.
*/
#include "comm.h"
#include "commands.h"
#include "proto.h"

#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define MAX_NAMES 128

struct Listener {
    char name[DA_NAME_LEN + 1];
    char greeting[64];
    char last[1024];
    char lengths[128]; /* full lengths of the previous request's arguments, "300,1" */
};

static Listener Listeners[MAX_NAMES];

/* "C=7 N=1 A=4F4B" for command 7 with the one argument "OK"; an empty argument is "". */
static void Describe(char *out, size_t size, const RequestHeader *h,
                     char slots[PROTO_MAX_ARGS][PROTO_ARG_SLOT_SIZE])
{
    int n = snprintf(out, size, "C=%u N=%u A=", h->command, h->argCount);
    for (uint32_t i = 0; i < h->argCount && i < PROTO_MAX_ARGS && (size_t)n < size; i++) {
        if (i > 0)
            n += snprintf(out + n, size - n, ",");
        for (const unsigned char *p = (const unsigned char *)slots[i]; *p && (size_t)n < size; p++)
            n += snprintf(out + n, size - n, "%02X", *p);
    }
}

static void SendData(CommSession *s, const char *data, uint32_t len)
{
    if (len > 0)
        CommWrite(s, data, len, 0, 0);
}

static void Pattern(char *buf, uint32_t len)
{
    for (uint32_t i = 0; i < len; i++)
        buf[i] = (char)('0' + i % 10);
}

/* Answers one request; returns 0 to go on, 1 when the session is to be closed now. */
static int Answer(Listener *l, CommSession *s, const RequestHeader *h,
                  char slots[PROTO_MAX_ARGS][PROTO_ARG_SLOT_SIZE])
{
    char desc[1024];
    Describe(desc, sizeof desc, h, slots);
    uint32_t kind =
        h->command < COMMAND_COUNT ? CommandTable[h->command].kind : (uint32_t)RESULT_NONE;
    const char *a1 = slots[0];
    int close = 0;

    if (h->argCount > 0 && a1[0] == '!') {
        char buf[1100];
        if (strcmp(a1, "!last") == 0) {
            ProtoSendReply(s, 0, 0);
            ProtoSendValue(s, l->last);
        } else if (strcmp(a1, "!name") == 0) {
            ProtoSendReply(s, 0, 0);
            ProtoSendValue(s, l->name);
        } else if (strncmp(a1, "!code ", 6) == 0) {
            char code[16] = {0};
            const char *text = strchr(a1 + 6, ' ');
            size_t len = text ? (size_t)(text - (a1 + 6)) : strlen(a1 + 6);
            memcpy(code, a1 + 6, len < 15 ? len : 15);
            CommWrite(s, code, strlen(code), 0, 0);
            if (text && text[1])
                CommWrite(s, text + 1, strlen(text + 1), 0, 0);
            else
                CommWrite(s, "", 1, 0, 0);
        } else if (strcmp(a1, "!long") == 0) {
            for (int i = 0; i < 150; i++)
                buf[i] = (char)('A' + i % 26);
            CommWrite(s, "5", 1, 0, 0);
            CommWrite(s, buf, 150, 0, 0);
        } else if (strncmp(a1, "!list ", 6) == 0) {
            char copy[PROTO_ARG_SLOT_SIZE];
            strcpy(copy, a1 + 6);
            ProtoSendReply(s, 0, 0);
            char *save = 0;
            for (char *t = strtok_r(copy, " ", &save); t; t = strtok_r(0, " ", &save))
                ProtoSendValue(s, t);
        } else if (strncmp(a1, "!value", 6) == 0) {
            ProtoSendReply(s, 0, 0);
            ProtoSendValue(s, a1[6] == ' ' ? a1 + 7 : "");
        } else if (strcmp(a1, "!bigvalue") == 0) {
            Pattern(buf, 300);
            ProtoSendReply(s, 0, 0);
            CommWrite(s, buf, 300, 0, 0);
        } else if (strncmp(a1, "!bulk ", 6) == 0) {
            uint32_t n = (uint32_t)atoi(a1 + 6);
            ProtoSendReply(s, 0, 0);
            for (uint32_t done = 0; done < n;) {
                uint32_t part = n - done < 1000 ? n - done : 1000;
                Pattern(buf, part);
                SendData(s, buf, part);
                done += part;
            }
            ProtoSendEndMarker(s);
        } else if (strcmp(a1, "!bulkbig") == 0) {
            Pattern(buf, 1001);
            ProtoSendReply(s, 0, 0);
            SendData(s, buf, 1001);
            ProtoSendEndMarker(s);
        } else if (strcmp(a1, "!bulkmarker") == 0) {
            memcpy(buf, PROTO_END_MARKER, PROTO_END_MARKER_LEN);
            memcpy(buf + PROTO_END_MARKER_LEN, "tail", 4);
            ProtoSendReply(s, 0, 0);
            SendData(s, buf, PROTO_END_MARKER_LEN + 4);
            ProtoSendEndMarker(s);
        } else if (strcmp(a1, "!bulkbreak") == 0) {
            Pattern(buf, 10);
            ProtoSendReply(s, 0, 0);
            SendData(s, buf, 10);
            close = 1;
        } else if (strncmp(a1, "!listbreak", 10) == 0 && (a1[10] == 0 || a1[10] == ' ')) {
            ProtoSendReply(s, 0, 0);
            ProtoSendValue(s, a1[10] == ' ' ? a1 + 11 : "5");
            ProtoSendValue(s, "one");
            ProtoSendValue(s, "two");
            close = 1;
        } else if (strcmp(a1, "!drop") == 0) {
            close = 1;
        } else if (strcmp(a1, "!silent") == 0) {
            /* nothing: the caller waits for a reply that never comes */
        } else if (strcmp(a1, "!lengths") == 0) {
            ProtoSendReply(s, 0, 0);
            ProtoSendValue(s, l->lengths);
        } else if (strncmp(a1, "!greeting ", 10) == 0) {
            snprintf(l->greeting, sizeof l->greeting, "%s", a1 + 10);
            ProtoSendReply(s, 0, 0);
        } else {
            ProtoSendReply(s, 5, "unknown directive");
        }
        strcpy(l->last, desc);
        return close;
    }

    ProtoSendReply(s, 0, 0);
    switch (kind) {
    case RESULT_VALUE:
        ProtoSendValue(s, desc);
        break;
    case RESULT_LIST: {
        char num[16];
        snprintf(num, sizeof num, "%u", h->command);
        ProtoSendCount(s, h->argCount + 1);
        ProtoSendValue(s, num);
        for (uint32_t i = 0; i < h->argCount && i < PROTO_MAX_ARGS; i++)
            ProtoSendValue(s, slots[i]);
        break;
    }
    case RESULT_BULK:
        SendData(s, desc, (uint32_t)strlen(desc));
        ProtoSendEndMarker(s);
        break;
    default:
        break;
    }
    strcpy(l->last, desc);
    return 0;
}

/* Reads one request as the server does (the header, then each argument into its slot, the
** rest of a longer argument dropped), noting the full length of every argument message. */
static int ReadRequest(CommSession *s, char slots[PROTO_MAX_ARGS][PROTO_ARG_SLOT_SIZE],
                       RequestHeader *h, char *lengths, size_t size)
{
    unsigned char raw[PROTO_HEADER_SIZE];
    uint32_t len = sizeof raw;
    memset(slots, 0, PROTO_MAX_ARGS * PROTO_ARG_SLOT_SIZE);
    if (CommRead(s, raw, &len, 0, 0) != COMM_OK || len != PROTO_HEADER_SIZE)
        return 1;
    ProtoDecodeHeader(raw, h);
    if (h->argCount > PROTO_MAX_ARGS)
        return 1;
    size_t n = 0;
    lengths[0] = 0;
    for (uint32_t i = 0; i < h->argCount; i++) {
        uint32_t got = PROTO_ARG_MAX;
        uint16_t rc = CommRead(s, slots[i], &got, 0, 0);
        uint32_t total = got;
        while (rc == COMM_MORE) {
            char scratch[PROTO_READ_SIZE];
            got = sizeof scratch;
            rc = CommRead(s, scratch, &got, 0, 0);
            total += got;
        }
        n += (size_t)snprintf(lengths + n, size - n, "%s%u", i ? "," : "", total);
        if (n >= size)
            n = size - 1;
    }
    return 0;
}

/* Serves one caller after the other under the listener's name. */
static void *Serve(void *arg)
{
    Listener *l = (Listener *)arg;
    for (;;) {
        CommSession *s = 0;
        if (CommOpen(&s, l->name, COMM_MODE_LISTEN, 0) != COMM_OK) {
            usleep(50000);
            continue;
        }
        if (l->greeting[0]) {
            CommWrite(s, l->greeting, (uint32_t)strlen(l->greeting), 0, 0);
            l->greeting[0] = 0;
        } else {
            ProtoSendGreeting(s);
        }
        l->last[0] = 0;
        char slots[PROTO_MAX_ARGS][PROTO_ARG_SLOT_SIZE];
        RequestHeader h;
        char lengths[sizeof l->lengths];
        while (ReadRequest(s, slots, &h, lengths, sizeof lengths) == 0) {
            int end = Answer(l, s, &h, slots);
            strcpy(l->lengths, lengths);
            if (end)
                break;
        }
        CommClose(&s);
    }
    return 0;
}

int main(int argc, char **argv)
{
    int life = 60;
    int count = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--life") == 0 && i + 1 < argc) {
            life = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--many") == 0 && i + 2 < argc) {
            const char *prefix = argv[i + 1];
            int n = atoi(argv[i + 2]);
            i += 2;
            for (int k = 1; k <= n && count < MAX_NAMES; k++)
                snprintf(Listeners[count++].name, DA_NAME_LEN + 1, "%s%d", prefix, k);
        } else if (count < MAX_NAMES) {
            snprintf(Listeners[count++].name, DA_NAME_LEN + 1, "%s", argv[i]);
        }
    }
    if (count == 0) {
        fprintf(stderr, "usage: kirv_fakesrv [--life SECONDS] [--many PREFIX COUNT] NAME...\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    for (int i = 0; i < count; i++) {
        pthread_t t;
        pthread_create(&t, 0, Serve, &Listeners[i]);
        pthread_detach(t);
    }
    /* The default action of SIGALRM ends the process: a fake server never outlives its test. */
    alarm((unsigned)life);
    for (;;)
        pause();
}
