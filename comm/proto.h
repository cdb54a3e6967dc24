/*
 * proto.h: the protocol operations over a CommSession, for both sides.
 *
 * Server side: read request, send reply (with the default texts of the reply table), send value
 * (an empty text goes out as the one byte 0x00), send list, bulk data message, end marker,
 * version greeting. The results of the underlying writes are not reported to handlers: a broken
 * session shows at the next request read.
 *
 * Client side: read greeting, send request, read reply code, read message, read value, read
 * list, receive bulk data.
 *
 * Over-long texts never make a side take the rest of a message for the next one: the server
 * sends at most PROTO_VALUE_MAX bytes of a value or message text and keeps the first
 * PROTO_ARG_MAX bytes of an argument, discarding the rest of that argument message; the client's
 * reads keep what fits their buffer and discard the rest of that message.
 */
#ifndef KIRV_PROTO_H
#define KIRV_PROTO_H

#include <stdint.h>

#include "comm.h"
#include "protocol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results of ProtoReadRequest */
#define PROTO_REQUEST_OK  0
#define PROTO_REQUEST_END 1 /* the header read failed or was malformed: end the session */

/* ---- Both sides ---- */

/* The request header on the wire: out receives exactly PROTO_HEADER_SIZE bytes. */
void ProtoEncodeHeader(const RequestHeader *h, unsigned char *out);
void ProtoDecodeHeader(const unsigned char *in, RequestHeader *h);

/* ---- Server side ---- */

/* Reads one request: the 8-byte header, then min(argCount, 6) arguments into slots 1 to 6
 * (slots[0] to slots[5]), each cleared first and holding a NUL-terminated text of at most 255
 * bytes; slots beyond the argument count are cleared. A header that fails, is not exactly 8
 * bytes, or announces more than 6 arguments gives PROTO_REQUEST_END. */
int ProtoReadRequest(CommSession *s, char slots[PROTO_MAX_ARGS][PROTO_ARG_SLOT_SIZE],
                     RequestHeader *header);

/* Sends the reply code as decimal text, then the message text the code carries: for 4 text or
 * the default, for 5 to 7 text, for 8, 25 and unknown codes the fixed text; nothing for 0.
 * text may be nullptr. */
void ProtoSendReply(CommSession *s, uint16_t code, const char *text);

/* Sends one value: the text (at most PROTO_VALUE_MAX bytes), or the byte 0x00 when empty. */
void ProtoSendValue(CommSession *s, const char *text);
void ProtoSendValueN(CommSession *s, const char *text, uint32_t len);

/* Sends a list: the count as a value, then each item as a value. */
void ProtoSendList(CommSession *s, uint32_t count, const char *const *items);
/* Sends only the count of a list; the caller then sends exactly count values. */
void ProtoSendCount(CommSession *s, uint32_t count);

/* Sends bytes of bulk data (nothing when len is 0). A message is split where a 256-byte read of
 * it would begin with the EndMarker, so data can never end a transfer early. */
void ProtoSendData(CommSession *s, const void *data, uint32_t len);

/* Sends the EndMarker message. */
void ProtoSendEndMarker(CommSession *s);

/* Sends the version greeting "3.5". */
void ProtoSendGreeting(CommSession *s);

/* ---- Client side ---- */

/* Reads the greeting (at most PROTO_GREETING_READ bytes) into buf, which must hold
 * PROTO_GREETING_READ + 1 bytes; the text is NUL-terminated and *len set. Returns the CommRead
 * result (COMM_MORE is turned into COMM_OK after the rest is discarded). */
uint16_t ProtoReadGreeting(CommSession *s, char *buf, uint32_t *len);

/* Sends the header (command, argCount) and then argCount arguments, each as its own length or
 * the byte 0x00 when empty (args[i] may be nullptr for an empty argument). Returns the result of
 * the header write; the argument writes are not checked. */
uint16_t ProtoSendRequest(CommSession *s, uint32_t command, uint32_t argCount,
                          const char *const *args);
/* The same with the arguments' lengths in lens (bytes, zero bytes included; nullptr: each argument
 * is NUL-terminated), for callers whose texts are counted rather than terminated. */
uint16_t ProtoSendRequestN(CommSession *s, uint32_t command, uint32_t argCount,
                           const char *const *args, const uint32_t *lens);

/* Clears size bytes of buf and reads one message with room size (callers use PROTO_READ_SIZE).
 * The rest of a longer message is discarded. *len receives the bytes placed (0 and a cleared
 * buffer when the read failed). Returns COMM_OK or the failing CommRead result.
 * ProtoReadReplyCode, ProtoReadMessage and ProtoReadValue are the same read, except that the
 * one-byte message 0x00 (an empty text) gives *len 0. */
uint16_t ProtoReadOne(CommSession *s, char *buf, uint32_t size, uint32_t *len);
uint16_t ProtoReadReplyCode(CommSession *s, char *buf, uint32_t size, uint32_t *len);
uint16_t ProtoReadMessage(CommSession *s, char *buf, uint32_t size, uint32_t *len);
uint16_t ProtoReadValue(CommSession *s, char *buf, uint32_t size, uint32_t *len);

/* Reads a value as a decimal number: the leading digits of the text, 0 when there are none.
 * Used for the reply code and a list count. */
uint32_t ProtoNumber(const char *text, uint32_t len);

/* Called for each list item: index from 1, the item's bytes and length (NUL-terminated). */
typedef void (*ProtoItemFn)(void *ctx, uint32_t index, const char *text, uint32_t len);

/* Reads a list: the count value, then that many values, calling item for each. *count receives
 * the count (0 when its read failed). A failed item read gives an empty item and ends the list,
 * since a broken session brings no further items. Returns the result of the count read. */
uint16_t ProtoReadList(CommSession *s, uint32_t *count, ProtoItemFn item, void *ctx);
/* The same, except that a failed item read is not handed to item: *itemRc receives its result
 * (COMM_OK when every item came), so that the caller can tell a broken list from a whole one. */
uint16_t ProtoReadListChecked(CommSession *s, uint32_t *count, ProtoItemFn item, void *ctx,
                              uint16_t *itemRc);

/* Called for each chunk of bulk data; returns 0 to go on, non-zero to note a local failure (the
 * transfer is still read to its end so that the session stays in step). */
typedef int (*ProtoDataFn)(void *ctx, const char *data, uint32_t len);

/* Receives bulk data in reads of PROTO_READ_SIZE bytes until the EndMarker arrives as a whole
 * message of its own (14 bytes); a message that only begins with the marker's bytes is data.
 * Returns COMM_OK when the EndMarker came, or the failing CommRead result. *sinkFailed (may be
 * nullptr) is set when data returned non-zero for any chunk; the transfer is still read to its
 * end so that the session stays in step. */
uint16_t ProtoReceiveData(CommSession *s, ProtoDataFn data, void *ctx, int *sinkFailed);

#ifdef __cplusplus
}
#endif

#endif
