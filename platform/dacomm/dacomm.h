/*
 * dacomm.h: the communications library. Named, connection-oriented sessions that keep message
 * boundaries: one DAWrite is one message, a DARead never returns bytes of two messages, and a
 * message longer than the read's room arrives over several reads ("WCIC" on every chunk but the
 * last, "WCCP" on the last). Every call fills the caller's DaFeedback block.
 *
 * A connection name (1 to 8 characters) names the partner. By default the partner is local (a
 * Unix socket in the user's private runtime directory); a names file can map a name to a TCP
 * address with a pre-shared key instead. See docs/comm.md for the configuration.
 *
 * All functions return the feedback severity (0 OK, 1 warning, 2 error but usable, 3 error).
 * Four-byte status codes ("WCCP", "WCCL", ...) are written as four characters in memory order,
 * without terminator; "zero" means four zero bytes.
 */
#ifndef DACOMM_H
#define DACOMM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DA_API __attribute__((visibility("default")))

/* Feedback block; byte offsets are part of the interface (integers little-endian). */
typedef struct DaFeedback {
  uint16_t severity;   /* offset 0: DA_SEV_* */
  uint16_t msgNo;      /* offset 2: DAM_* message number, 0 when there is nothing to say */
  uint8_t reserved[8]; /* offset 4: not used by callers */
  uint32_t cause0;     /* offset 12: for DAM_APPC_ERROR the primary return code */
  uint32_t cause1;     /* offset 16: for DAM_APPC_ERROR the secondary return code */
  uint32_t cause2;     /* offset 20: for DAM_APPC_ERROR the verb code; errno elsewhere */
} DaFeedback;

#define DA_SEV_OK       0
#define DA_SEV_WARNING  1
#define DA_SEV_ERROR_OK 2 /* error, but the connection is still usable */
#define DA_SEV_ERROR    3

/* Length of a connection name; longer names are cut, shorter ones end at the first NUL. */
#define DA_NAME_LEN 8

/* Largest message the library carries; longer writes are refused, longer incoming frames make
 * the library disconnect the peer. */
#define DA_MAX_MESSAGE (1024u * 1024u)

/* Option bits. */
#define DA_OPT_CALL          0x8000 /* DAOpen: calling side (absent: listening side) */
#define DA_OPT_READ_WAIT     0x8000 /* DARead: ordinary read (the library always waits) */
#define DA_OPT_CONFIRM       0x4000 /* DAWrite: answer to a confirmation request */
#define DA_OPT_EXCHANGE_BACK 0x2000 /* DAWrite: hand the exchange value back */
#define DA_OPT_WOE           0x8000 /* DAWaitOnEvent */

/* What received: how the bytes placed by a DARead relate to the message. */
#define DA_WHAT_COMPLETE   "WCCP" /* the bytes placed end the message */
#define DA_WHAT_INCOMPLETE "WCIC" /* the message goes on in the next DARead */

/* Status received: what a DARead learned about the conversation. */
#define DA_STATUS_CONFIRM_WAIT  "WCCW" /* partner asks for confirmation, then it is our turn */
#define DA_STATUS_WAIT_RECEIVE  "WCWR" /* our turn to send */
#define DA_STATUS_ERROR         "WCER" /* partner reported an error; we receive */
#define DA_STATUS_CONFIRM_CLOSE "WCCC" /* partner asks for confirmation, then closes */
#define DA_STATUS_CLOSED        "WCCL" /* the partner closed or the connection broke */

/* Message numbers of the feedback block. */
enum DaMessage {
  DAM_NONE = 0,
  DAM_INVALID_COMM_HANDLE = 9020,
  DAM_ERROR_CONNECT_NAME = 9024,
  DAM_FEEDBACK_ACCESS_ERROR = 9025,
  DAM_PARM_ACCESS_ERROR = 9026,
  DAM_INVALID_OPTION_PARM = 9027,
  DAM_OPTION_CONFLICT = 9028,
  DAM_BUFFER_LENGTH_ZERO = 9029,
  DAM_ALREADY_IDENTIFIED = 1411,
  DAM_NO_RESOURCE_IDENTIFIED = 1412,
  DAM_NOT_IDENTIFIED = 1413,
  DAM_NO_EVENTS_REQUESTED = 1414,
  DAM_WOE_ALREADY_IN_PROGRESS = 1416,
  DAM_NO_CONNECTIONS_ACTIVE = 1417,
  DAM_OPEN_TIMED_OUT = 1418,
  DAM_CLOSED_MAY_REUSE = 1419,
  DAM_INVALID_REUSE = 1420,
  DAM_STATE_CHECK = 1421,
  DAM_CLOSE_NOT_CONFIRMED = 1422,
  DAM_OUT_OF_MEMORY = 2022,
  DAM_MODULE_LOAD_FAILED = 2023,
  DAM_QUERY_PROC_ADDR_FAILED = 2024,
  DAM_ERROR_STARTING_PARTNER = 2025,
  DAM_SYSTEM_RESOURCE_ERROR = 2026,
  DAM_PARTNER_CLOSED = 2027,
  DAM_NON_DA_PARTNER = 2028,
  DAM_CODEPAGE_PAIRING_ERROR = 2029,
  DAM_CHARACTER_TABLE_ERROR = 2030,
  DAM_CHARACTER_CONVERSION_ERROR = 2031,
  DAM_PROFILE_MISMATCH = 2032,
  DAM_APPC_ERROR = 2100,
  DAM_NAMED_PIPE_ERROR = 2200,
  DAM_NETBIOS_ERROR = 2300,
  DAM_SHORT_ON_NETBIOS_RESOURCES = 2301,
  DAM_FAIL_SECURITY = 2302,
  DAM_INVALID_FILE_OKAY = 3001,
  DAM_INVALID_FILE = 3002,
  DAM_ENTRY_NOT_FOUND = 3003,
  DAM_MEMORY_ERROR = 3004,
  DAM_DATA_WRITE_ERROR = 3005,
  DAM_DATA_READ_ERROR = 3006,
  DAM_BAD_SYMBOLIC_NAME = 3007
};

/*
 * How this library uses the message numbers (severity 3 unless noted):
 *   DAM_ERROR_STARTING_PARTNER  DAOpen (calling side): nobody listens under that name, or the
 *                               address cannot be reached. A listener stops listening once its
 *                               caller is connected, so a second caller gets this at once too.
 *   DAM_PARTNER_CLOSED          DAOpen: the listener hung up during the start sequence;
 *                               DARead: the partner closed (severity 1, status "WCCL")
 *   DAM_ALREADY_IDENTIFIED      DAOpen (listening side): another listener holds the name
 *   DAM_FAIL_SECURITY           key file missing, readable by others or too short; handshake
 *                               failed (wrong key, not our user); peer is not our user
 *   DAM_NON_DA_PARTNER          DAOpen: the peer does not speak this library's start sequence
 *                               (TCP: TLS 1.3 with the pre-shared key)
 *   DAM_OPEN_TIMED_OUT          DAOpen (calling side): the start sequence missed its deadline
 *   DAM_BAD_SYMBOLIC_NAME       empty name or a character outside [A-Za-z0-9_$#@-]
 *   DAM_INVALID_FILE            names file or key file cannot be used (a malformed line of the
 *                               names file: cause1 1 and cause2 the line number; otherwise
 *                               cause2 an errno: EPERM others may write it or it is too long,
 *                               EINVAL not a regular file)
 *   DAM_SYSTEM_RESOURCE_ERROR   runtime directory unsafe or unusable, sockets unavailable
 *   DAM_INVALID_COMM_HANDLE     the handle is not an open connection
 *   DAM_BUFFER_LENGTH_ZERO      DARead or DAWrite with length 0 or no buffer
 *   DAM_DATA_WRITE_ERROR        DAWrite: too long, or the connection is broken
 *   DAM_DATA_READ_ERROR         DARead: the peer broke the framing, the stream ended inside
 *                               a message, or (TCP) a TLS record failed its integrity check;
 *                               the peer is disconnected (severity 1, "WCCL")
 *   DAM_OUT_OF_MEMORY           no free connection slot
 */

/* Opens a connection under name (DA_NAME_LEN characters, NUL-padded). With DA_OPT_CALL the
 * call connects to the listener of that name and fails at once when there is none; without it
 * the call listens under the name and waits until a caller has connected. */
DA_API uint16_t DAOpen(uint32_t *handle, const char *name, uint16_t options, DaFeedback *fb);

/* Tells a listening program when callers can reach it: once DAOpen on the listening side has
 * its socket in place, before it waits for the first caller, hook(name, where, arg) runs on the
 * thread of DAOpen, where being the socket's path or "host:port". A null hook removes it. */
typedef void (*DaListenHook)(const char *name, const char *where, void *arg);
DA_API void DASetListenHook(DaListenHook hook, void *arg);

/* Sends what is still buffered and closes the connection. The handle is invalid afterwards. */
DA_API uint16_t DAClose(uint32_t handle, DaFeedback *fb);

/* Places at most length bytes of the next message (or the rest of the current one) into
 * buffer. Sends any buffered output first, then waits for data. On return: *recvLen bytes
 * placed; what[4] "WCCP", "WCIC" or zero; status[4] zero or "WCCL". exchange is set to 0. */
DA_API uint16_t DARead(uint32_t handle, void *buffer, uint32_t length, uint16_t options,
                       uint32_t *exchange, uint32_t *recvLen, char *what, char *status,
                       DaFeedback *fb);

/* Sends length bytes (1 to DA_MAX_MESSAGE) as one message. Small messages are collected and go
 * out together on the next DARead or DAClose, or once enough have gathered. */
DA_API uint16_t DAWrite(uint32_t handle, const void *buffer, uint32_t length, uint16_t options,
                        uint32_t *exchange, DaFeedback *fb);

/* Checks that name is a valid connection name and tells how it would be reached: feedback
 * cause0 is 1 for a local name, 2 for a TCP name. */
DA_API uint16_t DAIdentifyResource(const char *name, DaFeedback *fb);

/* Event waiting is not offered by this library: sets the outputs to 0 and answers with
 * DAM_NO_EVENTS_REQUESTED, severity 1. name points at DA_NAME_LEN characters. */
DA_API uint16_t DAWaitOnEvent(const char *name, uint32_t *handle, uint16_t options,
                              uint16_t *eventWord, uint32_t *eventValue, uint32_t *exchange,
                              DaFeedback *fb);

/* Removes what a dead listener of name left behind (a stale socket). A live listener's socket
 * is left alone (severity 1, DAM_ALREADY_IDENTIFIED). */
DA_API uint16_t DATerminateResource(const char *name, DaFeedback *fb);

#ifdef __cplusplus
}
#endif

#endif
