/*
 * keyboard.cpp: the KEYBOARD command. It types one named key or a text into the current
 * window: the records go into the hook library's shared array (keyseq.cpp makes them), the
 * current window is made the active window unless it already is or lies below it, and the
 * playback hook plays them into the system input queue. The character table comes from the
 * keyboard device "KBD$", asked once per server run on the first text to type. The reply is
 * always 0.
 */
#include <string.h>

#include "keyseq.h"
#include "playback.h"

#define KBD_DEVICE "KBD$"

static CharKeyEntry aCharKey[256];
static int g_tableBuilt;
static HFILE g_kbd; /* open for the rest of the run */
static ULONG g_codePage;

/* One translation by the keyboard device: scan code scan in the shift-state word state. */
static int DeviceTranslate(void *ctx, uint8_t scan, uint16_t state, uint8_t *ch)
{
    (void)ctx;
    KBDTRANS kt;
    memset(&kt, 0, sizeof kt);
    kt.chChar = 0;
    kt.chScan = scan;
    kt.fbStatus = 0x40;
    kt.bNlsShift = 0;
    kt.fsState = state;
    kt.time = 0;
    kt.fsDD = 0;
    kt.fsXlate = 1;
    kt.fsShift = 0;
    ULONG cp = g_codePage, cbParm = sizeof cp, cbData = sizeof kt;
    *ch = 0;
    if (DosDevIOCtl(g_kbd, IOCTL_KEYBOARD, KBD_XLATESCAN, &cp, sizeof cp, &cbParm, &kt, sizeof kt,
                    &cbData) != NO_ERROR)
        return 1; /* no translation: nothing learnt from this keystroke */
    *ch = kt.chChar;
    return kt.fsXlate != 0;
}

/* The character table, built on the first use. A device that cannot be opened or does not
 * translate leaves it without keystrokes: every character is then typed with scan code 0. */
static const CharKeyEntry *CharKeys(void)
{
    if (g_tableBuilt)
        return aCharKey;
    g_tableBuilt = 1;
    for (int c = 0; c < 256; c++) {
        memset(&aCharKey[c], 0, sizeof aCharKey[c]);
        aCharKey[c].ch = (uint8_t)c;
    }
    ULONG action = 0;
    if (DosOpen(KBD_DEVICE, &g_kbd, &action, 0, 0,
                OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_FAIL_ON_ERROR,
                nullptr) != NO_ERROR)
        return aCharKey;
    ULONG parm = 0, cbParm = sizeof parm, cbData = 14;
    USHORT cpInfo[7] = {14, 0, 0, 0, 0, 0, 0};
    DosDevIOCtl(g_kbd, IOCTL_KEYBOARD, KBD_GETCODEPAGEID, &parm, sizeof parm, &cbParm, cpInfo,
                sizeof cpInfo, &cbData);
    g_codePage = cpInfo[1];
    BuildCharKeyTable(aCharKey, DeviceTranslate, nullptr);
    return aCharKey;
}

/* Makes the current window the active window unless the active window is it or lies below it. */
static void ActivateTarget(HWND current)
{
    HWND w = WinQueryActiveWindow(HWND_DESKTOP);
    for (int depth = 0; w != NULLHANDLE && depth < 1000; depth++) {
        if (w == current)
            return;
        w = WinQueryWindow(w, QW_PARENT);
    }
    WinSetActiveWindow(HWND_DESKTOP, current);
}

void HandleKeyboard(Server *sv, uint32_t cmd)
{
    (void)cmd;
    PlayRecord *recs = PlaybackRecords(sv);
    const char *key = Arg(sv, 1);
    const CharKeyEntry *table = aCharKey;
    if (KeyNameRow(key) < 0 && !sv->ws.desktopProcess)
        table = CharKeys();
    KeyboardSequence(table, key, Arg(sv, 2), sv->ws.desktopProcess, recs, PlaybackClock);
    ActivateTarget(sv->ws.current);
    PlaySequence(sv);
    if (strcmp(key, "ENTER") == 0 || strcmp(key, "ESC") == 0)
        sv->ws.rtStart = WinGetCurrentTime(sv->hab);
    ProtoSendReply(sv->session, RC_OK, nullptr);
}
