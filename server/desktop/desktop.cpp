/*
 * desktop.cpp: the commands that act on the desktop as a whole: read the clipboard's text as a
 * list of lines, put a text on the clipboard, lock the desktop, and unlock it with the lock
 * password. None needs a current window. The clipboard is opened with the server's anchor block
 * and closed again on every path of the command; WinUnlockSystem is imported by ordinal from
 * the shell library.
 */
#include <string.h>

#include "server.h"

#define CMD_LOCK   705 /* the desktop folder's lock command */
#define ORD_UNLOCK 282 /* WinUnlockSystem in PMWP */
/* A clipboard line goes out through the SharedTextBuffer; one longer than a value can carry is
 * sent in pieces of this many bytes, each one item of the list, so that no byte is lost. */
#define LINE_PIECE PROTO_VALUE_MAX

static const char TEXT_NO_CLIP_TEXT[] = "No clipboard text data found.";
static const char TEXT_CLIP_OPEN[] = "Could not open Clipboard.";
static const char TEXT_CLIP_WRITE[] = "Could not Write to Clipboard.";
static const char TEXT_UNLOCK[] = "Already unlocked, or failure to unlock.";

/* The items a line of len bytes makes: 1, or one per piece. */
static uint32_t LineItems(size_t len)
{
    return len == 0 ? 1 : (uint32_t)((len + LINE_PIECE - 1) / LINE_PIECE);
}

/* QUERY_CLIPBOARD_TEXT: the CF_TEXT of the clipboard, line by line (a line ends at a line feed;
 * a carriage return before it stays in the line). */
static void QueryClipboardText(Server *sv)
{
    if (!WinOpenClipbrd(sv->hab)) {
        ProtoSendReply(sv->session, RC_FAILED, TEXT_CLIP_OPEN);
        return;
    }
    const char *text = (const char *)(uintptr_t)WinQueryClipbrdData(sv->hab, CF_TEXT);
    /* The text is read in place, no further than its memory goes: one without its zero ends
     * with the object. Memory whose size cannot be had is not read at all. */
    ULONG size = 0, flags = 0;
    if (text == nullptr || DosQueryMem((PVOID)text, &size, &flags) != NO_ERROR) {
        WinCloseClipbrd(sv->hab);
        ProtoSendReply(sv->session, RC_NOT_FOUND, TEXT_NO_CLIP_TEXT);
        return;
    }
    const char *stop = text + strnlen(text, size);
    uint32_t count = 0;
    for (const char *line = text;;) {
        const char *end = (const char *)memchr(line, '\n', (size_t)(stop - line));
        size_t len = (size_t)((end != nullptr ? end : stop) - line);
        count += LineItems(len);
        if (end == nullptr)
            break;
        line = end + 1;
    }
    ProtoSendReply(sv->session, RC_OK, nullptr);
    ProtoSendCount(sv->session, count);
    for (const char *line = text;;) {
        const char *end = (const char *)memchr(line, '\n', (size_t)(stop - line));
        size_t len = (size_t)((end != nullptr ? end : stop) - line);
        size_t at = 0;
        do {
            size_t n = len - at < LINE_PIECE ? len - at : LINE_PIECE;
            memcpy(sv->shared, line + at, n);
            sv->shared[n] = 0;
            ProtoSendValue(sv->session, sv->shared);
            at += n;
        } while (at < len);
        if (end == nullptr)
            break;
        line = end + 1;
    }
    WinCloseClipbrd(sv->hab);
}

/* SET_CLIPBOARD_TEXT: slot 1, unchanged, in giveable shared memory that passes to the
 * clipboard. The memory is allocated before the clipboard is emptied, so that a failed
 * allocation leaves the clipboard as it was (reply 4). */
static void SetClipboardText(Server *sv)
{
    const char *text = Arg(sv, 1);
    size_t len = strlen(text);
    if (!WinOpenClipbrd(sv->hab)) {
        ProtoSendReply(sv->session, RC_FAILED, TEXT_CLIP_OPEN);
        return;
    }
    PVOID mem = nullptr;
    if (DosAllocSharedMem(&mem, nullptr, (ULONG)len + 1, OBJ_GIVEABLE | PAG_COMMIT | PAG_WRITE) !=
        NO_ERROR) {
        WinCloseClipbrd(sv->hab);
        ProtoSendReply(sv->session, RC_NOT_FOUND, TEXT_CLIP_WRITE);
        return;
    }
    memcpy(mem, text, len + 1);
    WinEmptyClipbrd(sv->hab);
    int ok = WinSetClipbrdData(sv->hab, (ULONG)(uintptr_t)mem, CF_TEXT, CFI_POINTER);
    if (!ok)
        DosFreeMem(mem); /* refused: still ours */
    WinCloseClipbrd(sv->hab);
    if (ok)
        ProtoSendReply(sv->session, RC_OK, nullptr);
    else
        ProtoSendReply(sv->session, RC_NOT_FOUND, TEXT_CLIP_WRITE);
}

/* DESKTOP_LOCK: posts the lock command to the bottom-most child of the desktop (the shell's
 * desktop folder) as a menu would, and does not wait for it. */
static void LockDesktop(Server *sv)
{
    HWND bottom = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM);
    WinPostMsg(bottom, WM_COMMAND, MPFROMSHORT(CMD_LOCK), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

typedef BOOL(APIENTRY *UnlockFn)(HAB, PSZ);

/* WinUnlockSystem from PMWP by ordinal, loaded on first use; null when it cannot be had. */
static UnlockFn UnlockEntry(void)
{
    static UnlockFn fn = nullptr;
    if (fn == nullptr) {
        HMODULE mod = 0;
        char fail[64];
        PFN pfn = nullptr;
        if (DosLoadModule(fail, sizeof fail, "PMWP", &mod) == NO_ERROR &&
            DosQueryProcAddr(mod, ORD_UNLOCK, nullptr, &pfn) == NO_ERROR)
            fn = (UnlockFn)(void (*)(void))pfn;
    }
    return fn;
}

/* DESKTOP_UNLOCK: slot 1 is the password. */
static void UnlockDesktop(Server *sv)
{
    UnlockFn unlock = UnlockEntry();
    if (unlock != nullptr && unlock(sv->hab, sv->args[0]))
        ProtoSendReply(sv->session, RC_OK, nullptr);
    else
        ProtoSendReply(sv->session, RC_NOT_FOUND, TEXT_UNLOCK);
}

void HandleDesktop(Server *sv, uint32_t cmd)
{
    switch (cmd) {
    case CMD_QUERY_CLIPBOARD_TEXT:
        QueryClipboardText(sv);
        break;
    case CMD_SET_CLIPBOARD_TEXT:
        SetClipboardText(sv);
        break;
    case CMD_DESKTOP_LOCK:
        LockDesktop(sv);
        break;
    case CMD_DESKTOP_UNLOCK:
        UnlockDesktop(sv);
        break;
    default:
        ProtoSendReply(sv->session, RC_UNKNOWN_COMMAND, nullptr);
        break;
    }
}
