/*
 * plat.h: what the pieces of the platform library offer each other, beyond the public interface.
 * The desktop connection (pm/) implements these; the control-program services (dos/) use them.
 */
#ifndef PLAT_INTERNAL_H
#define PLAT_INTERNAL_H

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// True when the program is connected to a desktop; connects on first use.
bool Connected();

// Where the daemon counts the holds on arena objects that ended (by a free or by the end of the
// holder): a program that remembers what holds it gave knows they all stand while the count has
// not moved. nullptr when not connected.
const std::atomic<uint32_t> *ArenaHoldsEnded();

// One request (a record of deskproto.h) to the daemon on the calling thread's queue connection,
// or the process connection, with a trailing text or name (tn bytes at text, none for tn 0).
// Returns the reply's size, or -1 when the desktop is gone.
ssize_t RequestText(const void *req, size_t n, const void *text, size_t tn, void *reply,
                    size_t cap);
// A request whose reply is a code (0 for done) and perhaps one value; PMERR_NO_DESKTOP when the
// desktop is gone.
int32_t SimpleRequest(const void *req, size_t n, uint32_t *value = nullptr);

// The value of a desktop setting as the daemon holds it, or "" when the program is not connected
// to a desktop or the key is unknown. Keys and formats:
//   "drives"    drive map, "C=/;D=/srv/work" (letter '=' directory, ';' between entries)
//   "codepage"  "850"        "keyboard" "us"        "dblclk" "500"      "screen" "1024x768"
//   "name"      the desktop's name
//   "lockfile"  the file that holds the lock password ("" when none is set)
//   "eventlog"  the file the event log is also written to ("" when none)
//   any key given to pmdesk with --set KEY=VALUE or in its settings file
std::string DesktopSetting(std::string_view key);

// Appends one line to the desktop's event log (DosBeep and the like). Returns false when the
// program is not connected to a desktop.
bool LogEvent(std::string_view line);

// The desktop's recent event log, one line per event ("ms pid text"); "" when not connected.
std::string EventLog();

// Stores a window's text in the desktop's window table without sending WM_SETWINDOWPARAMS. A
// control that keeps its own text (an entry field, a multi-line edit) calls this whenever the
// text changes, so that WinQueryWindowText in every program reads the current text.
bool StoreWindowText(uint32_t hwnd, const char *text, size_t len);

// True while the calling thread runs a message that another program sent or posted it: pointers
// in such a message mean something here only inside the shared arena.
bool InMessageFromOtherProgram();

// Text on the clipboard, for the controls' cut, copy and paste (clipboard.cpp). PutClipboardText
// opens the clipboard, empties it, puts the text (CF_TEXT, giveable shared memory handed to the
// clipboard) and closes it; GetClipboardText opens it, copies its CF_TEXT and closes it. Both
// false when the clipboard cannot be opened (another thread holds it for 5 s) or, for Get, has
// no text. hab is the calling thread's anchor block.
bool PutClipboardText(unsigned long hab, std::string_view text);
bool GetClipboardText(unsigned long hab, std::string &text);

// The desktop lock (lock.cpp). LockDesktop: the shell locks the desktop with its lock window,
// which the desktop then keeps above every other window; false when the calling queue does not
// own the desktop window, the desktop is locked already, or no lock password is set.
// UnlockDesktop: true when the desktop was locked and the password is the lock password; it
// waits out the delay that repeated wrong passwords bring, and tells the lock window to go.
// DesktopLocked: the lock state the desktop reports, with the lock window (0 when none).
bool LockDesktop(uint32_t hwndLock);
bool UnlockDesktop(std::string_view password);
bool DesktopLocked(uint32_t *hwndLock = nullptr);

// The calling thread's queue becomes the owner of the desktop window (the shell calls this);
// messages to the desktop window then go to that queue.
bool ClaimDesktopWindow();

// Makes a top-level window of the desktop window's owner (the desktop folder) bottom-most: the
// desktop keeps it below every sibling, whatever the programs do with the stacking order.
// False when the calling queue does not own both the desktop window and hwnd.
bool SetBottomMost(uint32_t hwnd);

}  // namespace plat

#endif
