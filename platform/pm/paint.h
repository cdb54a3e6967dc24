/*
 * paint.h: the painting model inside a desktop program. There is no compositor: every window
 * paints straight into the shared screen, clipped to its visible region, which is computed from
 * the window table (the window's rectangle cut by its parents, by the siblings above it and
 * above each parent, and by its children with WS_CLIPCHILDREN). Update regions live in the
 * program that owns the window; a queue without posted messages gets WM_PAINT for its windows
 * that have one, parents before their children.
 *
 * When a window moves, is shown, hidden, destroyed, re-parented or changes its place in the
 * stacking order, the program that made the change exposes the screen area that the window
 * covered before and covers now: each top-level window gets the part of that area it shows, with
 * its children, and the rest goes to the desktop window. A window of another queue learns of
 * its part through an internal message sent to it (waiting, so that the owner has painted when
 * the change returns, as PM's synchronous paint does); with no queue to wait on it is posted.
 */
#ifndef PM_PAINT_H
#define PM_PAINT_H

#include "deskproto.h"
#include "os2def.h"
#include "region.h"

namespace plat {

// The internal message and its flags are declared with the desktop's protocol (deskproto.h).
constexpr ULONG kMsgExpose = proto::kExposeMsg;
constexpr ULONG kExposeChildren = proto::kExposeChildren, kExposePaint = proto::kExposePaint,
                kExposeScreen = proto::kExposeScreen;

// The screen area that hwnd takes while shown (its rectangle cut by its parents); empty when
// it or a parent is hidden.
gpi::Region ShownArea(HWND hwnd);
// Repaints what lies in the screen region (see above).
void Expose(const gpi::Region &screen);
// For the calls that change windows: the area before, then Expose of before and after.
struct ExposeScope {
  explicit ExposeScope(HWND h);
  ~ExposeScope();
  void Cancel() { hwnd = 0; }
  HWND hwnd;
  gpi::Region before;
};

// The internal message, handled before the window procedure. Returns true when msg was it.
bool HandlePaintMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The next WM_PAINT of the queue (hmq) within the filter, if any window has an update region.
bool NextPaint(uint32_t hmq, HWND filter, HWND &out);
bool HasPaint(uint32_t hmq);
// After a WM_PAINT dispatched to hwnd: whatever the procedure left is valid now.
void Validated(HWND hwnd);
void ForgetUpdate(HWND hwnd);
// Presentation parameters (wdraw.cpp): the window's font into a PS of it; forgetting a window.
void ApplyWindowFont(HWND hwnd, HPS hps);
void ForgetPresParams(HWND hwnd);

}  // namespace plat

#endif
