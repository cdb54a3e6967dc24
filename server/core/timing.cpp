/*
 * timing.cpp: SET_TIMEOUT and QUERY_PREV_RESPONSETIME. The response time is the difference of
 * two stamps of the WorkerState: the start, written by actions (a program start, a push-button
 * click, ...), and the end, written by the selection commands as they look for their window.
 */
#include <stdio.h>

#include "argnum.h"
#include "search.h"

#define TEXT_NO_RESPONSE_TIME "No response time to report."

void HandleTiming(Server *sv, uint32_t cmd)
{
    switch (cmd) {
    case CMD_SET_TIMEOUT:
        /* The number if above 1, else 1; from 65536 up the largest 16-bit count. */
        sv->ws.timeout = ArgAttempts(Arg(sv, 1));
        ProtoSendReply(sv->session, RC_OK, nullptr);
        break;
    case CMD_QUERY_PREV_RESPONSETIME: {
        uint32_t diff = sv->ws.rtEnd - sv->ws.rtStart;
        if (diff == 0 || sv->ws.rtEnd == 0) {
            ProtoSendReply(sv->session, RC_FAILED, TEXT_NO_RESPONSE_TIME);
            break;
        }
        snprintf(sv->reply, REPLY_TEXT_SIZE, "%d", (int)(int32_t)diff);
        ReplyValue(sv, sv->reply);
        break;
    }
    default:
        ProtoSendReply(sv->session, RC_UNKNOWN_COMMAND, nullptr);
        break;
    }
}
