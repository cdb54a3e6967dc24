/*
 * ctlpriv.h: what the control files share: the per-window state record every control keeps
 * (one call gets or creates it), the paint placeholder, owner notification, class and
 * ownership tests, and the entry points by which the frame, the dialog manager and the shell's
 * window list reach each other.
 */
#ifndef PM_CONTROLS_CTLPRIV_H
#define PM_CONTROLS_CTLPRIV_H

#include "os2.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ctl {

// ---- State records (ctlstate.cpp) ----
//
// Every class of this folder keeps one pointer-sized window word, QWL_USER, for the
// application (dialog procedures commonly keep their data there). The class's own state record,
// created on WM_CREATE and freed on WM_DESTROY, is kept by the program that owns the window, in
// a table of this process, not in the window words: those live in the desktop's shared table,
// where any program could overwrite a pointer this program would then follow, and a window that
// goes without WM_DESTROY (its queue destroyed, the desktop lost) would leave its record
// unreachable.
constexpr USHORT kStateWords = sizeof(void *);

// Identifies the type of a record, so that a record is only ever read as the type it was made as.
using StateTag = const void *;
template <class T>
struct StateType {
  static constexpr char tag = 0;
};
template <class T>
constexpr StateTag TagOf() {
  return &StateType<T>::tag;
}

// The window's record if it is of the given type, or nullptr.
void *FindState(HWND hwnd, StateTag tag);
// Makes p the window's record (of type tag, freed with destroy); a record it replaces is freed.
void StoreState(HWND hwnd, void *p, StateTag tag, void (*destroy)(void *));
// Frees the window's record, if it has one of this type.
void FreeState(HWND hwnd, StateTag tag);

template <class T>
T *StateOf(HWND hwnd) {
  return static_cast<T *>(FindState(hwnd, TagOf<T>()));
}

// Gives the window a new T (value-initialised) and returns it.
template <class T>
T &CreateState(HWND hwnd) {
  T *p = new T();
  StoreState(hwnd, p, TagOf<T>(), [](void *q) { delete static_cast<T *>(q); });
  return *p;
}

template <class T>
void DestroyState(HWND hwnd) {
  FreeState(hwnd, TagOf<T>());
}

// The one call a control's window procedure makes first:
//     auto s = ctl::Record<Spin>(hwnd, msg);
// On WM_CREATE it gives the window a new T (the procedure then fills it from the control data);
// on WM_DESTROY it frees the record once the procedure returns, so that its WM_DESTROY case still
// sees it; on every other message it finds the record. Empty (false) for a window without one:
// a message that came before WM_CREATE or after WM_DESTROY. A procedure with nothing more to do
// on WM_CREATE or WM_DESTROY leaves them to WinDefWindowProc (which answers 0: created, done).
template <class T>
class Record {
 public:
  Record(HWND hwnd, ULONG msg)
      : hwnd_(hwnd),
        free_(msg == WM_DESTROY),
        p_(msg == WM_CREATE ? &CreateState<T>(hwnd) : StateOf<T>(hwnd)) {}
  ~Record() {
    if (free_) DestroyState<T>(hwnd_);
  }
  Record(const Record &) = delete;
  Record &operator=(const Record &) = delete;

  T *get() const { return p_; }
  T *operator->() const { return p_; }
  T &operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  HWND hwnd_;
  bool free_;
  T *p_;
};

// ---- Window helpers (ctlwindow.cpp) ----

// The window's owner, where controls send their notifications.
inline HWND OwnerOf(HWND hwnd) { return WinQueryWindow(hwnd, QW_OWNER); }
inline USHORT IdOf(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }
inline ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
// Where a mouse message (its mp1) happened, in the window's coordinates (signed).
inline POINTL PointOf(MPARAM mp1) {
  return POINTL{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

// A held arrow that repeats (spin buttons, scroll bars): the control's timer kRepeatTimer fires
// kRepeatDelay after the press (StartRepeat), then every kRepeatEvery (NextRepeat on each
// WM_TIMER of it), until StopRepeat.
constexpr ULONG kRepeatTimer = 1;
constexpr ULONG kRepeatDelay = 500;  // ms from the press to the first repeat
constexpr ULONG kRepeatEvery = 100;  // ms between the repeats after it
inline void StartRepeat(HWND hwnd) {
  WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatDelay);
}
inline void NextRepeat(HWND hwnd) {
  WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatEvery);
}
inline void StopRepeat(HWND hwnd) { WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer); }

// Sends WM_CONTROL (id, code) with the control's handle to its owner.
MRESULT NotifyOwner(HWND hwnd, USHORT code);
// The same with a record of the notification (a control-specific structure) as mp2.
MRESULT NotifyOwner(HWND hwnd, USHORT code, MPARAM data);

// True when hwnd is a window of the class named cls ("#3", WC_BUTTON, a registered name).
bool IsClass(HWND hwnd, PCSZ cls);

// True when hwnd is a window of the calling process.
bool IsOwnWindow(HWND hwnd);
// True when hwnd belongs to the calling thread's queue.
bool IsOwnThreadWindow(HWND hwnd);

// The top-level window (child of the desktop) that hwnd is in, or hwnd itself.
HWND TopLevelOf(HWND hwnd);

// WM_PAINT of a control that draws nothing yet: drawing comes with the graphics; until then a
// paint only validates the window. Returns the message's result.
MRESULT ValidatePaint(HWND hwnd);

// ---- Memory handed in messages (ctlmem.cpp) ----
//
// A control message may carry an address from another program (the server's SharedTextBuffer,
// records, structures). Such an address means the same bytes here only inside the desktop's
// shared arena; anywhere else it is refused, so that a bad address gets FALSE or 0, never a
// crash or a write into this program's own memory. An address from this program itself is
// taken, but read and written so that a bad one fails instead of faulting (null never).

// True when the n bytes at p may be read and written in place for the running message.
bool CanReach(const void *p, size_t n);
// Copy through a message's address; false when it cannot be read or written.
bool ReadBytes(void *dst, const void *src, size_t n);
bool WriteBytes(void *dst, const void *src, size_t n);
// The zero-terminated text at p, at most max bytes of it; false when it cannot be read.
bool ReadText(const char *p, size_t max, std::string &out);
// The same for a text that the control's own program stored (a record's text), whoever sent
// the message that makes the control look at it.
bool ReadOwnText(const char *p, size_t max, std::string &out);
// A 32-bit address field of a structure (an arena address) as a pointer.
void *ArenaPointer(ULONG address);
// ReadBytes for memory the control's own program built (a WNDPARAMS the platform made for
// WinSetWindowText, control data of WinCreateWindow), whoever sent the message.
bool ReadOwnBytes(void *dst, const void *src, size_t n);

// ---- Texts of the text-keeping controls (ctltext.cpp) ----

// Writes text, cut to cch - 1 bytes, and a terminating zero to the message's buffer: the count
// written without the zero, 0 when cch is 0 or less, -1 when buf cannot be written.
long WriteText(void *buf, long cch, const std::string &text);
// The new text a WM_SETWINDOWPARAMS carries (a WNDPARAMS with WPM_TEXT, which the platform
// builds in this program for WinSetWindowText); false when it carries none or it cannot be read.
bool TextOfParams(MPARAM mp1, std::string &text);
// WM_QUERYWINDOWPARAMS answered from the window's text through the message's checked copies.
MRESULT QueryParams(HWND hwnd, MPARAM mp1);
// The window's whole text as the desktop holds it.
std::string WindowText(HWND hwnd);
// Stores the window's text in the desktop (without WM_SETWINDOWPARAMS).
bool StoreText(HWND hwnd, const std::string &text);
// WM_MATCHMNEMONIC: whether the window's text marks ch (either case) as its mnemonic ("~x").
bool HasMnemonic(HWND hwnd, USHORT ch);
// The text of item index of a list box of this program (listbox.cpp), read from its record, for
// the combo box that owns it; false for an index out of range or another window.
bool ListItemText(HWND hwndList, LONG index, std::string &text);
// The item of such a list box under the point (x, y) of its window, where Paint draws it, or -1
// (outside the window or below the last item).
LONG ListItemAt(HWND hwndList, LONG x, LONG y);

// ---- Painting (ctlpaint.cpp); how a control paints is told in docs/controls.md ----

// One WM_PAINT: WinBeginPaint on construction with the PS's colours switched to RGB values
// (system colours still work as colours), WinEndPaint on destruction. `rect` is the window's
// rectangle, `update` the part to paint.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd);
  ~PaintScope();
  PaintScope(const PaintScope &) = delete;
  PaintScope &operator=(const PaintScope &) = delete;
  HPS hps = NULLHANDLE;
  RECTL rect{0, 0, 0, 0};
  RECTL update{0, 0, 0, 0};
};

// The RGB value of a presentation parameter colour of the window (PP_*COLOR, inherited), or
// of the system colour when none is set.
LONG Color(HWND hwnd, ULONG ppColor, LONG sysclr);
// The background a control shows: PP_BACKGROUNDCOLOR, else the dialog background inside a
// frame (a dialog) and the window colour elsewhere (a client window).
LONG Background(HWND hwnd);
// One-pel 3-D edge inside r: light at the top and left, dark at the bottom and right (raised),
// or the other way round.
void Bevel(HPS hps, const RECTL &r, bool raised);
// One-pel outline inside r.
void Outline(HPS hps, const RECTL &r, LONG rgb);
// The window's text in r with the DT_ flags, one line after another while DT_WORDBREAK finds
// more (as WinDrawText draws one line per call); returns the height used.
LONG DrawWindowText(HPS hps, HWND hwnd, const RECTL &r, LONG rgb, ULONG dt);
// A disc of diameter d with its lower left at (x, y).
void Disc(HPS hps, LONG x, LONG y, LONG d, LONG rgb);
// The width in pels of n characters of text in the PS's font.
LONG TextWidth(HPS hps, const char *text, size_t n);
// The height of one line of text in the PS's font.
LONG LineHeight(HPS hps);
// The first character an editing control's view shows so that it moves as little as it may:
// from character `from` of text back, each character before comes back while the characters
// from it up to `end` fit in room pels (those from `from` on count, fitting or not). Back from
// the cursor it shows what leads there; back from the first character shown, with the end of
// the line, it brings back text hidden on the left once the rest leaves room for it.
size_t FitBack(HPS hps, const char *text, size_t from, size_t end, LONG room);
// One line of an editing control: text drawn from x in the line r (clipped to r), the
// characters sel0 up to (not with) sel1 on the highlight colours (PP_HILITE*, else
// SYSCLR_HILITE*), the rest in ink. Answers the x after the last character.
LONG DrawEditLine(HPS hps, HWND hwnd, const RECTL &r, LONG x, const std::string &text, size_t sel0,
                  size_t sel1, LONG ink);
// The text cursor of an editing control: a bar two pels wide at x across the line r.
void DrawCursor(HPS hps, const RECTL &r, LONG x, LONG ink);
// The character boundary (0 to n) of text drawn from x nearest to the pel column px, measured
// as TextWidth measures: the boundary a click at px means.
size_t NearestBoundary(HPS hps, const char *text, size_t n, LONG x, LONG px);
// A dotted one-pel outline inside r (the focus mark of a list box's cursor item).
void DottedOutline(HPS hps, const RECTL &r, LONG rgb);
// The colour of a control's text: PP_DISABLEDFOREGROUNDCOLOR (else grey) when it is disabled,
// PP_FOREGROUNDCOLOR (else the window text colour) when not.
LONG InkOf(HWND hwnd);
// True when the control has the input focus.
bool HasFocus(HWND hwnd);
// The system menu button of a frame (the menu with FID_SYSMENU).
void PaintFrameButtons(HWND hwnd);
// The min/max control of a frame: one raised button of MinMaxButtonWidth per command, from the
// left (SC_MINIMIZE and SC_HIDE a low bar, SC_MAXIMIZE a box, SC_RESTORE two boxes).
void PaintMinMax(HWND hwnd, const USHORT *cmds, size_t count);

// ---- frame.cpp ----
// The frame procedure's own processing, the part a dialog procedure falls back on through
// WinDefDlgProc.
MRESULT FrameDefault(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The FCF_ creation flags of a frame of this program (0 for any other window).
ULONG FrameFlags(HWND hwndFrame);

struct DlgLoop;  // a running WinProcessDlg, see dialog.cpp

// The dialog part of a frame's state; zero for frames that are not dialogs.
struct DlgState {
  PFNWP proc = nullptr;  // the dialog procedure, which sees the frame's messages first
  bool dismissed = false;
  ULONG result = DID_ERROR;
  DlgLoop *loop = nullptr;  // set while WinProcessDlg runs for this dialog
};
// The dialog record of a frame of the calling thread, or nullptr (also for another thread's or
// another program's dialog: its record is that thread's to change).
DlgState *DialogOf(HWND hwndFrame);
// Turns a frame into a dialog run by proc (called by WinCreateDlg once the frame exists).
bool MakeDialog(HWND hwndFrame, PFNWP proc);
// Called by the frame on WM_DESTROY of a dialog: ends a running WinProcessDlg.
void DialogDestroyed(DlgState &dlg);

// ---- accel.cpp ----
// Translates a key message through an accelerator table of this program: a WM_CHAR (key down)
// that matches an entry becomes its WM_COMMAND, WM_SYSCOMMAND or WM_HELP (CMDSRC_ACCELERATOR),
// addressed to hwndTo. False, and qmsg unchanged, when nothing matches. The frame answers
// WM_TRANSLATEACCEL with it, the commands going to the frame itself.
bool TranslateAccel(HACCEL haccel, HWND hwndTo, QMSG &qmsg);
// The same through the system accelerator table (Alt+F4 and the other system commands).
bool TranslateSystemAccel(HWND hwndTo, QMSG &qmsg);

// ---- minmax.cpp ----
// Creates the minimize/maximize control of a frame for the FCF_ flags; returns its handle.
HWND CreateMinMax(HWND hwndFrame, ULONG flCreateFlags);
// The width of one button of the min/max control.
LONG MinMaxButtonWidth();
// Brings the frame's min/max buttons up to date with its state (the restore button in place
// of the one of the state it is in).
void UpdateMinMax(HWND hwndFrame);

// ---- track.cpp ----
// Tracks ti.rclTrack (the parent's coordinates) in a modal loop on the caller's queue: with the
// mouse (byMouse: the button is down; hwnd captures the pointer) the TF_ edges of ti.fs follow
// the pointer until the release; with the keyboard the arrows move them by ti.cxKeyboard /
// ti.cyKeyboard until Enter. follow gets each new rectangle. Esc, WM_QUIT or the window's end
// cancel: the rectangle goes back to where it was (follow is told). True when the track ended
// with a release or Enter; ti.rclTrack is then the result. False at once, nothing tracked, while
// another track runs on this thread.
bool TrackRect(HWND hwnd, TRACKINFO &ti, bool byMouse,
               const std::function<void(const RECTL &)> &follow);

// ---- switchlist.cpp ----
// The shell side of the window list: the procedure of the window that holds it.
MRESULT EXPENTRY SwitchListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Class name and identifier of that window (a hidden child of the desktop folder).
constexpr const char *kSwitchListClass = WC_WINDOWLIST;
constexpr USHORT kSwitchListId = ID_WINDOWLIST;
// Ctrl+Esc: asks the shell to show the window list with the focus. False without a shell.
bool ShowWindowList();

// ---- The editing keys of the entry field and the MLE (editkeys.cpp) ----

// What a text-editing control holds for its keys: the text, the selection between anchor and
// cursor, the limit (SIZE_MAX: none), the insert mode and the read-only state.
struct EditState {
  std::string text;
  size_t anchor = 0, cursor = 0;
  size_t limit = SIZE_MAX;
  bool insert = true;
  bool readOnly = false;
  bool multiLine = false;
};

// What a key did: not one for the control (it goes on to the owner); taken with nothing
// changed, or the cursor or selection moved; the text changed; or a clipboard key, which the
// control carries out through its own cut, copy or paste.
enum class EditResult { NotMine, Taken, Moved, Changed, Cut, Copy, Paste };

// Applies one WM_CHAR (mp1, mp2) to the state.
EditResult EditKey(EditState &s, MPARAM mp1, MPARAM mp2);

// ---- The pointer in the entry field and the MLE (editkeys.cpp) ----
//
// Button 1 pressed in an editing control takes the focus and the pointer (WinSetCapture) and
// puts the cursor at the character boundary under the pointer, the selection emptied there
// (with Shift, extended from its anchor); moves while the control holds the pointer select from
// the anchor to the boundary under the pointer; the release lets the pointer go. A double click
// is a press. The control finds the boundary, EditPointer says what it does to the selection.

// What a pointer message asks of the selection.
enum class EditPointer {
  None,    // nothing: a move without the pointer held, a release
  Place,   // cursor and anchor to the boundary
  Extend,  // the cursor to the boundary, the anchor stays
};

// Handles the focus and the capture of a pointer message (WM_BUTTON1DOWN, WM_BUTTON1DBLCLK,
// WM_MOUSEMOVE, WM_BUTTON1UP) of an editing control and answers what it does to the selection.
EditPointer EditPointerMessage(HWND hwnd, ULONG msg, MPARAM mp2);

// Applies a pointer action at text position `at` to the state: Moved, or Taken when nothing
// changed.
EditResult EditPointerAt(EditState &s, EditPointer how, size_t at);

}  // namespace ctl

#endif
