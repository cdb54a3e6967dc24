/*
 * file.cpp: GET_FILE, the bytes of a file on the server's machine in chunks of at most
 * FILE_CHUNK bytes, one write each as the reads return them, then the end marker. It needs no
 * current window.
 *
 * The stream is bounded: it ends after as many bytes as the file had when it was opened, or,
 * for a file that reports no size (a device such as /dev/zero, a pipe, a file of /proc), after
 * FILE_UNSIZED_MAX bytes, so that no file keeps the session streaming for ever. A file that
 * shrinks or goes away while it is read ends the stream at what the reads returned. A size at
 * FILE_SIZE_LIMIT says only that the file is at least that large (the platform's sizes are 32
 * bits): such a file streams to its end.
 */
#include "server.h"

#define FILE_CHUNK       PROTO_DATA_CHUNK /* 1001 */
#define FILE_UNSIZED_MAX (16u * 1024u * 1024u)
#define FILE_SIZE_LIMIT  0xFFFFFFFFu /* the largest size the platform reports */

static uint8_t aChunk[FILE_CHUNK];

void GetFile(Server *sv)
{
    HFILE hf = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(Arg(sv, 1), &hf, &action, 0, FILE_NORMAL,
                        OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr);
    if (rc != NO_ERROR) {
        ProtoSendReply(sv->session, RC_FILE_OPEN, TEXT_FILE_READ_OPEN);
        return;
    }
    FILESTATUS3 fs;
    uint64_t left = FILE_UNSIZED_MAX;
    if (DosQueryFileInfo(hf, FIL_STANDARD, &fs, sizeof fs) == NO_ERROR && fs.cbFile > 0)
        left = fs.cbFile < FILE_SIZE_LIMIT ? fs.cbFile : UINT64_MAX;

    ULONG got = 0;
    ULONG want = left < FILE_CHUNK ? (ULONG)left : FILE_CHUNK;
    if (DosRead(hf, aChunk, want, &got) != NO_ERROR) {
        ProtoSendReply(sv->session, RC_FILE_IO, TEXT_FILE_READ);
        DosClose(hf);
        return;
    }
    ProtoSendReply(sv->session, RC_OK, nullptr);
    while (got > 0) {
        ProtoSendData(sv->session, aChunk, got);
        left -= got < left ? got : left;
        if (left == 0)
            break;
        want = left < FILE_CHUNK ? (ULONG)left : FILE_CHUNK;
        if (DosRead(hf, aChunk, want, &got) != NO_ERROR)
            break; /* a failing read ends the stream as the end of the file would */
    }
    ProtoSendEndMarker(sv->session);
    DosClose(hf);
}
