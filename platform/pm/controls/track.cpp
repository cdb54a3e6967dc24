/*
 * track.cpp: tracking a rectangle, the one mechanism behind moving and sizing a frame with the
 * mouse (WM_TRACKFRAME from the title bar or the sizing border) and with the keyboard (SC_MOVE,
 * SC_SIZE). ctl::TrackRect runs a modal loop on the caller's queue, as WinTrackRect does: it
 * takes the mouse and key messages itself and dispatches every other message.
 *
 * With the mouse (the button is down when it starts) the window captures the pointer, the
 * edges in TRACKINFO.fs follow the pointer from where it was pressed (the position of the press
 * the caller is handling, WinQueryMsgPos), and the release ends the track. With the keyboard
 * each arrow moves the edges by the keyboard step; for a size without edges yet, the first
 * arrow of an axis picks the edge it points to (Left the left edge, Up the top one) and later
 * arrows move it, so that two axes give a corner. Enter ends either track where it is, Esc puts
 * the rectangle back where it was. The size stays within the minimum and maximum track sizes.
 * Every change is handed to the caller's follow function, which moves the window, so that the
 * window follows at once. One track runs at a time on a thread: one asked for while it runs
 * (Alt+F7 during a drag, through the accelerators the loop still translates) answers false at
 * once, since a nested loop would take the keys and the release the outer one waits for. A
 * keyboard track also ends where it is when the user turns to another window: its frame, once
 * active, is no longer the active one, or a mouse button is pressed (the press then goes on as
 * usual).
 *
 * Not handled yet: TF_GRID, the boundary flags, TF_SETPOINTERPOS (the pointer stays where it
 * is during a keyboard track).
 */
#include "ctlpriv.h"

#include <algorithm>
#include <functional>

namespace {

struct Track {
  TRACKINFO &ti;
  RECTL start;   // where the edges started from: the press, or the last arrow key
  POINTL delta;  // how far the moving edges are from there
  ULONG edges;   // TF_LEFT | TF_TOP | TF_RIGHT | TF_BOTTOM
};

// One edge pair of an axis: the low (left, bottom) and high (right, top) edge move by d; the
// size stays between lo and hi. A moving pair keeps its size.
void Axis(LONG &low, LONG &high, bool moveLow, bool moveHigh, LONG d, LONG lo, LONG hi) {
  if (moveLow && moveHigh) {
    low += d;
    high += d;
    return;
  }
  if (moveLow) low = std::clamp(low + d, high - hi, high - lo);
  if (moveHigh) high = std::clamp(high + d, low + lo, low + hi);
}

void Apply(Track &t, const std::function<void(const RECTL &)> &follow) {
  RECTL r = t.start;
  LONG maxX = t.ti.ptlMaxTrackSize.x > 0 ? t.ti.ptlMaxTrackSize.x : 0x7FFF;
  LONG maxY = t.ti.ptlMaxTrackSize.y > 0 ? t.ti.ptlMaxTrackSize.y : 0x7FFF;
  LONG minX = std::min(std::max<LONG>(t.ti.ptlMinTrackSize.x, 0), maxX);
  LONG minY = std::min(std::max<LONG>(t.ti.ptlMinTrackSize.y, 0), maxY);
  Axis(r.xLeft, r.xRight, t.edges & TF_LEFT, t.edges & TF_RIGHT, t.delta.x, minX, maxX);
  Axis(r.yBottom, r.yTop, t.edges & TF_BOTTOM, t.edges & TF_TOP, t.delta.y, minY, maxY);
  if (r.xLeft == t.ti.rclTrack.xLeft && r.xRight == t.ti.rclTrack.xRight &&
      r.yBottom == t.ti.rclTrack.yBottom && r.yTop == t.ti.rclTrack.yTop)
    return;
  t.ti.rclTrack = r;
  if (follow) follow(r);
}

// An arrow key of a keyboard track: one step from where the rectangle is now (a step the
// minimum size stopped is not owed later). Answers false for a key that is not an arrow.
bool Arrow(Track &t, USHORT vk) {
  LONG dx = 0, dy = 0;
  ULONG pick = 0, axis = 0;
  switch (vk) {
    case VK_LEFT: dx = -1, pick = TF_LEFT, axis = TF_LEFT | TF_RIGHT; break;
    case VK_RIGHT: dx = 1, pick = TF_RIGHT, axis = TF_LEFT | TF_RIGHT; break;
    case VK_UP: dy = 1, pick = TF_TOP, axis = TF_TOP | TF_BOTTOM; break;
    case VK_DOWN: dy = -1, pick = TF_BOTTOM, axis = TF_TOP | TF_BOTTOM; break;
    default: return false;
  }
  t.start = t.ti.rclTrack;
  t.delta = POINTL{0, 0};
  if (!(t.edges & axis)) {
    t.edges |= pick;  // sizing: the first arrow of this axis picks its edge
    return true;
  }
  t.delta.x = dx * std::max<LONG>(t.ti.cxKeyboard, 1);
  t.delta.y = dy * std::max<LONG>(t.ti.cyKeyboard, 1);
  return true;
}

}  // namespace

bool ctl::TrackRect(HWND hwnd, TRACKINFO &ti, bool byMouse,
                    const std::function<void(const RECTL &)> &follow) {
  static thread_local bool running = false;
  if (running) return false;
  struct Mark {  // sets running for the time of this track
    bool &on;
    explicit Mark(bool &b) : on(b) { on = true; }
    ~Mark() { on = false; }
  };
  HAB hab = WinQueryAnchorBlock(hwnd);
  const RECTL original = ti.rclTrack;
  Track t{ti, original, {0, 0}, ti.fs & TF_MOVE};
  POINTL anchor{0, 0};
  if (byMouse && !t.edges) return false;
  Mark mark(running);
  if (byMouse) {
    // The edges follow the pointer from where the button went down: the position of the press
    // being handled, which the pointer may have left before the program read it. On each mouse
    // message the pointer is read from the desktop: a message's own position is relative to a
    // window that moves while it is tracked.
    WinQueryMsgPos(hab, &anchor);
    WinSetCapture(HWND_DESKTOP, hwnd);
  }
  enum { Running, Ended, Cancelled } state = Running;
  QMSG q;
  QMSG press{};            // a press that ended a keyboard track, dispatched once it is over
  bool wasActive = false;  // a keyboard track's frame was active while it ran
  while (state == Running) {
    if (!WinIsWindow(hab, hwnd)) {  // the window went while it was tracked
      state = Cancelled;
      break;
    }
    if (byMouse && WinQueryCapture(HWND_DESKTOP) != hwnd) {
      state = Ended;  // another window took the pointer: the track ends where it is
      break;
    }
    if (!byMouse) {
      // A track given to a frame that is not active waits for it to become active; once it
      // was, the user going to another window ends it: its keys are that window's.
      bool active = WinQueryActiveWindow(HWND_DESKTOP) == ctl::TopLevelOf(hwnd);
      if (!active && wasActive) {
        state = Ended;
        break;
      }
      wasActive = wasActive || active;
    }
    if (!WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) {
      // WM_QUIT: the program is ending. Leave it in the queue for the main loop.
      WinPostMsg(NULLHANDLE, WM_QUIT, q.mp1, q.mp2);
      state = Cancelled;
      break;
    }
    if (WinCallMsgFilter(hab, &q, MSGF_TRACK)) continue;
    if (q.msg >= WM_MOUSEFIRST && q.msg <= WM_MOUSELAST) {
      // The mouse is the tracker's while it runs. A keyboard track ignores it, but for a
      // press, which ends the track where it is and goes on to do what it does.
      if (!byMouse) {
        if (q.msg == WM_MOUSEMOVE || (q.msg - WM_BUTTON1DOWN) % 3 == 1) continue;
        press = q;
        state = Ended;
        break;
      }
      if (q.msg != WM_MOUSEMOVE && q.msg != WM_BUTTON1UP) continue;
      POINTL at{0, 0};
      WinQueryPointerPos(HWND_DESKTOP, &at);
      t.delta = POINTL{at.x - anchor.x, at.y - anchor.y};
      Apply(t, follow);
      if (q.msg == WM_BUTTON1UP) state = Ended;
      continue;
    }
    if (q.msg == WM_CHAR) {
      USHORT fs = SHORT1FROMMP(q.mp1);
      if (fs & KC_KEYUP || !(fs & KC_VIRTUALKEY)) continue;
      USHORT vk = SHORT2FROMMP(q.mp2);
      if (vk == VK_ESC) {
        state = Cancelled;
      } else if (vk == VK_NEWLINE || vk == VK_ENTER) {
        state = Ended;
      } else if (!byMouse && Arrow(t, vk)) {
        Apply(t, follow);
      }
      continue;
    }
    WinDispatchMsg(hab, &q);
  }
  if (byMouse && WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (state == Cancelled) {
    bool moved = ti.rclTrack.xLeft != original.xLeft || ti.rclTrack.xRight != original.xRight ||
                 ti.rclTrack.yBottom != original.yBottom || ti.rclTrack.yTop != original.yTop;
    ti.rclTrack = original;
    if (moved && follow && WinIsWindow(hab, hwnd)) follow(original);
  }
  if (press.msg) {
    running = false;  // the press may start a track of its own (a drag of the title bar)
    WinDispatchMsg(hab, &press);
  }
  return state == Ended;
}
