/*
 * protocol.h: the records and constants of the conversation between client and server. Every
 * item travels as one message of the communications library; no message carries a length
 * prefix or terminator of its own. Texts are bytes of the platform's code page, unconverted.
 * Binary integers are little-endian.
 *
 * A request is the 8-byte header (command number, argument count) followed by one message per
 * argument. A reply is the reply code as decimal text, then for a non-zero code one message
 * text, for code 0 the command's results: nothing, one value, a list (count, then the items),
 * or bulk data messages ended by the EndMarker.
 */
#ifndef KIRV_PROTOCOL_H
#define KIRV_PROTOCOL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Version text: the server sends it as a 3-byte greeting when the session starts. */
#define PROTO_VERSION     "3.5"
#define PROTO_VERSION_LEN 3

/* Request header, first message of every request (exactly PROTO_HEADER_SIZE bytes on the wire:
 * command number at offset 0, argument count at offset 4, both 32-bit little-endian). */
typedef struct RequestHeader {
    uint32_t command;  /* row of CommandTable, 0 to COMMAND_COUNT - 1 */
    uint32_t argCount; /* argument messages that follow, 0 to PROTO_MAX_ARGS */
} RequestHeader;

#define PROTO_HEADER_SIZE 8

/* End of bulk data: 14 bytes, sent as one message, without terminator. */
#define PROTO_END_MARKER     "#!K|I$_R((V###"
#define PROTO_END_MARKER_LEN 14

/* Limits. */
#define PROTO_MAX_ARGS      6    /* argument slots on the server */
#define PROTO_ARG_SLOT_SIZE 256  /* one ArgSlot; an argument read asks for at most 255 */
#define PROTO_ARG_MAX       255  /* bytes of an argument the server keeps */
#define PROTO_VALUE_MAX     255  /* bytes of a value or message text on the wire */
#define PROTO_READ_SIZE     256  /* room of the client's reads of code, message, value, data */
#define PROTO_GREETING_READ 16   /* room of the client's read of the greeting */
#define PROTO_KIRVMSG_MAX   99   /* bytes of a message text kept in kirvmsg */
#define PROTO_CODE_DIGITS   5    /* a reply code is at most 5 decimal digits */
#define PROTO_EMPTY_VALUE   0x00 /* the one byte that stands for an empty value or argument */
#define PROTO_DATA_CHUNK    1001 /* suggested size of one bulk data message */

/* Reply codes. Codes marked "client" are never sent; the client makes them up itself. */
enum ReplyCode {
    RC_OK = 0,              /* success; the results follow */
    RC_NOT_FOUND = 4,       /* window, menu item or control not found (or the command's text) */
    RC_FAILED = 5,          /* the command could not be done; its text says why */
    RC_FILE_OPEN = 6,       /* server: could not open its file; client: local file */
    RC_FILE_IO = 7,         /* server: reading the file failed; client: writing the local file */
    RC_NO_WINDOW = 8,       /* server: no valid current window; client: no such session or
                                 the connection could not be opened */
    RC_NOT_OPEN = 12,       /* client: the request could not be sent, or no session slot free */
    RC_NO_REPLY = 20,       /* client: the reply code could not be read */
    RC_UNKNOWN_COMMAND = 25 /* the server does not know the command number */
};

/* Result of a command function called with the wrong number of arguments (the interpreter's
 * "incorrect call"); not a reply code. */
#define KIRV_INCORRECT_CALL 40

/* Texts that travel with the reply codes (the server sends them), byte counts as on the wire. */
#define TEXT_NOT_FOUND        "Specified window, menuitem, or control not found. " /* 50 */
#define TEXT_NO_WINDOW        "No valid window is currently selected. "            /* 39 */
#define TEXT_VERSION_MISMATCH "Make sure KIRV client and server versions match"    /* 47 */
#define TEXT_UNKNOWN_ERROR    "Unknown error. Please report to author."            /* 39 */
#define TEXT_FILE_READ_OPEN   "Error trying to open specified file for reading."   /* 48 */
#define TEXT_FILE_READ        "Error trying to read specified file."               /* 36 */

/* How send reply chooses the message text of a code. */
enum ReplyTextRule {
    REPLY_TEXT_NONE,       /* nothing follows the code */
    REPLY_TEXT_OR_DEFAULT, /* the caller's text, or the default when the caller gave none */
    REPLY_TEXT_CALLER,     /* the caller's text (these codes always have one) */
    REPLY_TEXT_FIXED       /* always the default, whatever the caller gave */
};

/* One row of the reply table. */
typedef struct ReplyEntry {
    uint16_t code;
    uint8_t rule;            /* ReplyTextRule */
    const char *defaultText; /* nullptr for REPLY_TEXT_NONE and REPLY_TEXT_CALLER */
} ReplyEntry;

/* The reply table; a code that is not in it is sent with TEXT_UNKNOWN_ERROR. */
extern const ReplyEntry ReplyTable[];
extern const unsigned ReplyTableSize;

/* The row for code, or nullptr when the table does not know it. */
const ReplyEntry *ReplyLookup(uint16_t code);

/* The message text that follows code on the wire when the caller gave given (nullptr: none), and
 * its length in *len. Returns nullptr (and *len 0) when nothing follows (code 0). */
const char *ReplyText(uint16_t code, const char *given, uint32_t *len);

#ifdef __cplusplus
}
#endif

#endif
