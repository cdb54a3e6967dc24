/*
 * ctlpriv.h: what the control files share: where a control keeps its per-window state, the
 * notification helpers, and the entry points by which the frame, the dialog manager and the
 * shell's window list reach each other.
 */
#ifndef PM_CONTROLS_CTLPRIV_H
#define PM_CONTROLS_CTLPRIV_H

#include "os2.h"

namespace ctl {

// Every class of this folder keeps one pointer-sized window word, QWL_USER, for the
// application (dialog procedures commonly keep their data there). The class's own state record,
// created on WM_CREATE and freed on WM_DESTROY, is kept by the program that owns the window, in
// a table of this process (ctlstate.cpp), not in the window words: those live in the desktop's
// shared table, where any program could overwrite a pointer this program would then follow, and
// a window that goes without WM_DESTROY (its queue destroyed, the desktop lost) would leave its
// record unreachable.
constexpr USHORT kStateWords = sizeof(void *);

// The state record of a window of this process, or nullptr.
void *StateRaw(HWND hwnd);
// Makes p (or nothing, for nullptr) the window's record; a record it replaces is not freed.
void SetStateRaw(HWND hwnd, void *p);

template <class T>
T *StateOf(HWND hwnd) {
  return static_cast<T *>(StateRaw(hwnd));
}
inline void SetState(HWND hwnd, void *p) { SetStateRaw(hwnd, p); }

// The window's owner, where controls send their notifications.
inline HWND OwnerOf(HWND hwnd) { return WinQueryWindow(hwnd, QW_OWNER); }
inline USHORT IdOf(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }
inline ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

// True when hwnd is a window of the calling process.
bool IsOwnWindow(HWND hwnd);
// True when hwnd belongs to the calling thread's queue.
bool IsOwnThreadWindow(HWND hwnd);

// The top-level window (child of the desktop) that hwnd is in, or hwnd itself.
HWND TopLevelOf(HWND hwnd);

// Sends WM_CONTROL (id, code) with the control's handle to its owner.
MRESULT NotifyOwner(HWND hwnd, USHORT code);

// ---- frame.cpp ----
// The frame procedure's own processing, the part a dialog procedure falls back on through
// WinDefDlgProc.
MRESULT FrameDefault(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

struct DlgLoop;  // a running WinProcessDlg, see dialog.cpp

// The dialog part of a frame's state; zero for frames that are not dialogs.
struct DlgState {
  PFNWP proc = nullptr;      // the dialog procedure, which sees the frame's messages first
  bool dismissed = false;
  ULONG result = DID_ERROR;
  DlgLoop *loop = nullptr;   // set while WinProcessDlg runs for this dialog
};
// The dialog record of a frame of the calling thread, or nullptr (also for another thread's or
// another program's dialog: its record is that thread's to change).
DlgState *DialogOf(HWND hwndFrame);
// Turns a frame into a dialog run by proc (called by WinCreateDlg once the frame exists).
bool MakeDialog(HWND hwndFrame, PFNWP proc);
// Called by the frame on WM_DESTROY of a dialog: ends a running WinProcessDlg.
void DialogDestroyed(DlgState &dlg);

// ---- minmax.cpp ----
// Creates the minimize/maximize control of a frame for the FCF_ flags; returns its handle.
HWND CreateMinMax(HWND hwndFrame, ULONG flCreateFlags);

// ---- switchlist.cpp ----
// The shell side of the window list: the procedure of the window that holds it.
MRESULT EXPENTRY SwitchListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Class name and identifier of that window (a hidden child of the desktop folder).
constexpr const char *kSwitchListClass = WC_WINDOWLIST;
constexpr USHORT kSwitchListId = ID_WINDOWLIST;

}  // namespace ctl

#endif
