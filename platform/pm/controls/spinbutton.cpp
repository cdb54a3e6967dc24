/*
 * spinbutton.cpp: the spin button class "#32". A spin button holds either a range of numbers
 * (the numeric form, limits and a current value) or a list of texts (the array form, SPBM_SETARRAY,
 * and the index of the one shown). Its field, the text it shows, is the window text: the value's
 * text while nobody has set another, and whatever WinSetWindowText put there until a
 * SPBM_QUERYVALUE takes it over (or refuses it). Spinning (SPBM_SPINUP / SPBM_SPINDOWN, later the
 * arrows and the keys) is one path, SpinBy(), that wraps at the limits: up from the upper limit
 * goes on at the lower one, and n steps are n single steps. The owner hears SPBN_CHANGE whenever
 * the field changes, SPBN_SETFOCUS / SPBN_KILLFOCUS with the focus.
 *
 * Refusals: a disabled spin button does not spin (FALSE); one without values (an empty array)
 * neither spins nor answers a query or its limits; a pointer the control cannot reach gets FALSE.
 *
 * Drawing (Paint): the field in the entry-field colour with a dark outline (none with
 * SPBS_NOBORDER), its text justified by the SPBS_JUST* style (left by default), grey when
 * disabled; a master draws its two arrow buttons, up above down, at the right.
 *
 * The keyboard and the mouse: Up and Down (a press of mouse button 1 on a master's upper or
 * lower arrow button) tell the owner SPBN_UPARROW or SPBN_DOWNARROW and spin one step; the
 * release tells it SPBN_ENDSPIN. A press takes the focus. A held arrow button spins again after
 * kRepeatDelay and then every kRepeatEvery (a WM_TIMER of the spin button) while the pointer is
 * on that button, until the release; a held key repeats as the keyboard repeats its presses
 * (each press, KC_PREVDOWN or not, is one step). The focus going elsewhere while an arrow button
 * or key is held ends the spin as the release does.
 *
 * Not handled yet: typing in the field, a master's arrows spinning the servant that has the
 * focus, SPBS_FASTSPIN.
 */
#include "ctlpriv.h"
#include "sysclass.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Spin {
  bool numeric = true;             // false: the array form
  LONG lower = 0, upper = 0;       // numeric form
  LONG value = 0;                  // numeric: the value; array: the index shown
  std::vector<std::string> items;  // array form, copied from SPBM_SETARRAY
  USHORT textLimit = 0;            // characters of the field; 0 until one is set
  HWND master = NULLHANDLE;        // a servant's master
  // While mouse button 1 holds an arrow button: which one, and whether the pointer is on it.
  enum class Held { None, Up, Down } held = Held::None;
  bool onHeld = false;
  bool keyHeld = false;  // Up or Down pressed here and not yet released
};

bool HasValues(const Spin &s) { return s.numeric || !s.items.empty(); }

// Digits of the widest limit, the width SPBS_PADWITHZEROS fills when no text limit is set.
int LimitDigits(const Spin &s) {
  char a[16], b[16];
  int na = std::snprintf(a, sizeof a, "%ld",
                         static_cast<long>(s.lower < 0 ? -(int64_t)s.lower : s.lower));
  int nb = std::snprintf(b, sizeof b, "%ld",
                         static_cast<long>(s.upper < 0 ? -(int64_t)s.upper : s.upper));
  return na > nb ? na : nb;
}

// The text of the current value.
std::string ValueText(HWND hwnd, const Spin &s) {
  if (!s.numeric) return s.items.empty() ? std::string() : s.items[static_cast<size_t>(s.value)];
  int64_t v = s.value;
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (ctl::StyleOf(hwnd) & SPBS_PADWITHZEROS) {
    size_t width =
        s.textLimit ? s.textLimit - (v < 0 ? 1u : 0u) : static_cast<size_t>(LimitDigits(s));
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  }
  return v < 0 ? "-" + digits : digits;
}

std::string FieldText(HWND hwnd) {
  LONG n = WinQueryWindowTextLength(hwnd);
  std::string t(static_cast<size_t>(n) + 1, '\0');
  n = WinQueryWindowText(hwnd, n + 1, t.data());
  t.resize(static_cast<size_t>(n < 0 ? 0 : n));
  return t;
}

// Where a master's two arrow buttons lie in its window rectangle r: at the right, at most 16
// pels wide (half the window when it is narrower), the up button above the down button. The
// painting and the mouse take them from here.
void ArrowButtons(const RECTL &r, RECTL &up, RECTL &down) {
  LONG w = std::min<LONG>(16, (r.xRight - r.xLeft) / 2);
  LONG mid = (r.yBottom + r.yTop) / 2;
  up = RECTL{r.xRight - w, mid, r.xRight, r.yTop};
  down = RECTL{r.xRight - w, r.yBottom, r.xRight, mid};
}

bool Inside(const RECTL &r, LONG x, LONG y) {
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

// A raised button with a small triangle pointing up or down.
void ArrowButton(HPS hps, const RECTL &b, bool up) {
  WinFillRect(hps, const_cast<RECTL *>(&b), WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
  ctl::Bevel(hps, b, true);
  LONG ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
  LONG cx = (b.xLeft + b.xRight) / 2, cy = (b.yBottom + b.yTop) / 2;
  for (LONG i = 0; i < 3; i++) {  // rows from the tip
    LONG y = up ? cy + 1 - i : cy - 1 + i;
    RECTL r{cx - i, y, cx + i + 1, y + 1};
    WinFillRect(hps, &r, ink);
  }
}

void Paint(HWND hwnd) {
  ctl::PaintScope p(hwnd);
  if (!p.hps) return;
  ULONG style = ctl::StyleOf(hwnd);
  RECTL field = p.rect;
  if (style & SPBS_MASTER) {
    RECTL up, down;
    ArrowButtons(p.rect, up, down);
    field.xRight = up.xLeft;
    ArrowButton(p.hps, up, true);
    ArrowButton(p.hps, down, false);
  }
  WinFillRect(p.hps, &field, ctl::Color(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_ENTRYFIELD));
  if (!(style & SPBS_NOBORDER))
    ctl::Outline(p.hps, field, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
  ULONG just = style & SPBS_JUSTCENTER;
  ULONG dt = DT_VCENTER | (just == SPBS_JUSTRIGHT    ? DT_RIGHT
                           : just == SPBS_JUSTCENTER ? DT_CENTER
                                                     : DT_LEFT);
  LONG ink = (style & WS_DISABLED)
                 ? ctl::Color(hwnd, PP_DISABLEDFOREGROUNDCOLOR, SYSCLR_MENUDISABLEDTEXT)
                 : ctl::Color(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWTEXT);
  RECTL text{field.xLeft + 3, field.yBottom, field.xRight - 3, field.yTop};
  ctl::DrawWindowText(p.hps, hwnd, text, ink, dt);
}

// Puts text into the field (the window text) and tells the owner when it changed.
void SetField(HWND hwnd, const std::string &text) {
  if (FieldText(hwnd) == text) return;
  WNDPARAMS wp{};
  wp.fsStatus = WPM_TEXT | WPM_CCHTEXT;
  wp.cchText = static_cast<ULONG>(text.size());
  wp.pszText = const_cast<PSZ>(text.c_str());
  WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, MPFROMP(&wp), MPVOID);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  ctl::NotifyOwner(hwnd, SPBN_CHANGE);
}

void ShowValue(HWND hwnd, const Spin &s) { SetField(hwnd, ValueText(hwnd, s)); }

// The value a field text stands for: true when it is one, with the value (array: the index).
bool ParseField(const Spin &s, const std::string &text, LONG &out) {
  if (!s.numeric) {
    for (size_t i = 0; i < s.items.size(); ++i)
      if (s.items[i] == text) {
        out = static_cast<LONG>(i);
        return true;
      }
    return false;
  }
  size_t i = 0;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > (int64_t)1 << 32) return false;
  }
  if (neg) v = -v;
  if (v < s.lower || v > s.upper) return false;
  out = static_cast<LONG>(v);
  return true;
}

// One path for every way of spinning: steps > 0 up, < 0 down, wrapping at the limits. False
// when the spin button refuses: disabled, or nothing to spin through.
bool SpinBy(HWND hwnd, Spin &s, int64_t steps) {
  if (!WinIsWindowEnabled(hwnd) || !HasValues(s)) return false;
  LONG typed = 0;
  if (ParseField(s, FieldText(hwnd), typed))
    s.value = typed;  // spinning goes on from a typed value
  int64_t first = s.numeric ? s.lower : 0;
  int64_t count = s.numeric ? (int64_t)s.upper - s.lower + 1 : static_cast<int64_t>(s.items.size());
  int64_t at = ((int64_t)s.value - first + steps % count + count) % count;
  s.value = static_cast<LONG>(first + at);
  ShowValue(hwnd, s);
  return true;
}

// SPBM_SETLIMITS and SPBM_OVERRIDESETLIMITS: the numeric form with these limits. The value
// moves to the nearer limit when it falls outside, unless the limits only override.
MRESULT SetLimits(HWND hwnd, Spin &s, LONG upper, LONG lower, bool keepValue) {
  if (lower > upper) return MRFROMLONG(FALSE);
  bool wasArray = !s.numeric;
  s.numeric = true;
  s.items.clear();
  s.lower = lower;
  s.upper = upper;
  if (wasArray) s.value = lower;
  if (keepValue) return MRFROMLONG(TRUE);
  if (s.value < lower) s.value = lower;
  if (s.value > upper) s.value = upper;
  ShowValue(hwnd, s);
  return MRFROMLONG(TRUE);
}

// SPBM_SETARRAY: mp1 an array of count string pointers; the texts are copied.
MRESULT SetArray(HWND hwnd, Spin &s, const PSZ *array, ULONG count) {
  std::vector<std::string> items;
  if (count > 0) {
    if (count > 0x7FFFFFFF / sizeof(PSZ) || !ctl::CanReach(array, count * sizeof(PSZ)))
      return MRFROMLONG(FALSE);
    items.reserve(count);
    for (ULONG i = 0; i < count; ++i) {
      std::string t;
      if (!ctl::ReadText(array[i], 0x10000, t)) return MRFROMLONG(FALSE);
      items.push_back(std::move(t));
    }
  }
  s.numeric = false;
  s.items = std::move(items);
  s.value = 0;
  ShowValue(hwnd, s);
  return MRFROMLONG(TRUE);
}

// SPBM_QUERYVALUE: mp1 the storage, mp2 (size, flag). With size 0 the storage is a LONG that
// gets the value (the index in the array form), otherwise a buffer that gets the text.
//   SPBQ_UPDATEIFVALID  a field that stands for a value becomes the current value
//   SPBQ_ALWAYSUPDATE   the same, and a field that does not is reset to the current value
//   SPBQ_DONOTUPDATE    the current value stays; the answer is what the field shows
// The answer is TRUE when the field stood for a valid value (with SPBQ_ALWAYSUPDATE a field
// that did not is reset and the current value written, and the answer is FALSE).
MRESULT QueryValue(HWND hwnd, Spin &s, void *storage, USHORT size, USHORT flag) {
  if (!HasValues(s) || !ctl::CanReach(storage, size ? size : sizeof(LONG)))
    return MRFROMLONG(FALSE);
  std::string field = FieldText(hwnd);
  LONG parsed = 0;
  bool valid = ParseField(s, field, parsed);
  if (flag != SPBQ_DONOTUPDATE) {
    if (valid) {
      s.value = parsed;
    } else if (flag == SPBQ_ALWAYSUPDATE) {
      ShowValue(hwnd, s);
      field = FieldText(hwnd);
      parsed = s.value;
    }
  }
  if (size == 0) {
    *static_cast<LONG *>(storage) = valid || flag == SPBQ_ALWAYSUPDATE ? parsed : s.value;
    return MRFROMLONG(valid ? TRUE : FALSE);
  }
  size_t n = field.size() < size ? field.size() : size - 1u;
  std::memcpy(storage, field.data(), n);
  static_cast<char *>(storage)[n] = 0;
  return MRFROMLONG(valid ? TRUE : FALSE);
}

// SPBM_QUERYLIMITS: both words written (the array form: the first and last index).
MRESULT QueryLimits(const Spin &s, LONG *upper, LONG *lower) {
  if (!HasValues(s) || !ctl::CanReach(upper, sizeof(LONG)) || !ctl::CanReach(lower, sizeof(LONG)))
    return MRFROMLONG(FALSE);
  *upper = s.numeric ? s.upper : static_cast<LONG>(s.items.size() - 1);
  *lower = s.numeric ? s.lower : 0;
  return MRFROMLONG(TRUE);
}

// SPBM_SETMASTER: a master is a spin button with SPBS_MASTER; 0 makes the spin button stand alone.
MRESULT SetMaster(HWND hwnd, Spin &s, HWND master) {
  if (master && (master == hwnd || !ctl::IsClass(master, WC_SPINBUTTON) ||
                 !(ctl::StyleOf(master) & SPBS_MASTER)))
    return MRFROMLONG(FALSE);
  s.master = master;
  return MRFROMLONG(TRUE);
}

// WM_SETWINDOWPARAMS from WinSetWindowText: the text goes into the field, cut to the text limit.
// A read-only spin button takes only the text of one of its values (which then becomes current);
// a numeric-only one only a number.
MRESULT SetText(HWND hwnd, Spin &s, MPARAM mp1, MPARAM mp2) {
  auto *wp = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
  if (!wp || !(wp->fsStatus & WPM_TEXT))
    return WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, mp1, mp2);
  size_t n =
      wp->pszText ? ((wp->fsStatus & WPM_CCHTEXT) ? wp->cchText : std::strlen(wp->pszText)) : 0;
  std::string text(wp->pszText ? wp->pszText : "", n);
  if (s.textLimit && text.size() > s.textLimit) text.resize(s.textLimit);
  ULONG style = ctl::StyleOf(hwnd);
  LONG v = 0;
  if (style & SPBS_READONLY) {
    if (!ParseField(s, text, v)) return MRFROMLONG(FALSE);
    s.value = v;
  } else if (style & SPBS_NUMERICONLY) {
    Spin any;
    any.lower = INT32_MIN;
    any.upper = INT32_MAX;
    if (!text.empty() && !ParseField(any, text, v)) return MRFROMLONG(FALSE);
  }
  SetField(hwnd, text);
  return MRFROMLONG(TRUE);
}

// WM_CREATE: the SPBCDATA, if any, gives the text limit, the limits and the master.
void Create(HWND hwnd, Spin &s, const SPBCDATA *cd) {
  if (cd && cd->cbSize >= offsetof(SPBCDATA, pHWXCtlData)) {
    s.textLimit = static_cast<USHORT>(cd->ulTextLimit > 0xFFFF ? 0xFFFF : cd->ulTextLimit);
    if (cd->lLowerLimit <= cd->lUpperLimit) {
      s.lower = cd->lLowerLimit;
      s.upper = cd->lUpperLimit;
      s.value = s.lower;
    }
    if (cd->idMasterSpb) {
      HWND m =
          WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), static_cast<ULONG>(cd->idMasterSpb));
      if (m) SetMaster(hwnd, s, m);
    }
  }
  std::string t = ValueText(hwnd, s);
  WNDPARAMS wp{};
  wp.fsStatus = WPM_TEXT | WPM_CCHTEXT;
  wp.cchText = static_cast<ULONG>(t.size());
  wp.pszText = t.data();
  WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, MPFROMP(&wp), MPVOID);
}

// ---- The keyboard and the mouse ----

void Arrow(HWND hwnd, Spin &s, bool up) {
  ctl::NotifyOwner(hwnd, up ? SPBN_UPARROW : SPBN_DOWNARROW);
  SpinBy(hwnd, s, up ? 1 : -1);
}

MRESULT Key(HWND hwnd, Spin &s, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
  if (!(fs & KC_VIRTUALKEY) || (vk != VK_UP && vk != VK_DOWN) || (fs & (KC_CTRL | KC_ALT)))
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  s.keyHeld = !(fs & KC_KEYUP);
  if (fs & KC_KEYUP)
    ctl::NotifyOwner(hwnd, SPBN_ENDSPIN);
  else
    Arrow(hwnd, s, vk == VK_UP);
  return MRFROMLONG(TRUE);
}

// The arrow button of a master under the point (window coordinates), or Held::None.
Spin::Held ArrowAt(HWND hwnd, LONG x, LONG y) {
  if (!(ctl::StyleOf(hwnd) & SPBS_MASTER)) return Spin::Held::None;
  RECTL r, up, down;
  WinQueryWindowRect(hwnd, &r);
  ArrowButtons(r, up, down);
  if (Inside(up, x, y)) return Spin::Held::Up;
  if (Inside(down, x, y)) return Spin::Held::Down;
  return Spin::Held::None;
}

MRESULT Press(HWND hwnd, Spin &s, MPARAM mp1) {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
  POINTL pt = ctl::PointOf(mp1);
  Spin::Held at = ArrowAt(hwnd, pt.x, pt.y);
  if (at == Spin::Held::None) return MRFROMLONG(TRUE);
  WinSetCapture(HWND_DESKTOP, hwnd);
  s.held = at;
  s.onHeld = true;
  ctl::StartRepeat(hwnd);
  Arrow(hwnd, s, at == Spin::Held::Up);
  return MRFROMLONG(TRUE);
}

// While an arrow is held the capture brings every pointer move here: the repeat spins only
// while the pointer is on the button that was pressed.
MRESULT Move(HWND hwnd, Spin &s, MPARAM mp1, MPARAM mp2) {
  POINTL pt = ctl::PointOf(mp1);
  if (s.held != Spin::Held::None) s.onHeld = ArrowAt(hwnd, pt.x, pt.y) == s.held;
  return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
}

MRESULT Repeat(HWND hwnd, Spin &s, MPARAM mp1, MPARAM mp2) {
  if (SHORT1FROMMP(mp1) != ctl::kRepeatTimer) return WinDefWindowProc(hwnd, WM_TIMER, mp1, mp2);
  if (s.held == Spin::Held::None || WinQueryCapture(HWND_DESKTOP) != hwnd) {
    // The capture went elsewhere without a release here: the spin is over.
    ctl::StopRepeat(hwnd);
    s.held = Spin::Held::None;
    return MRFROMLONG(0);
  }
  ctl::NextRepeat(hwnd);
  if (s.onHeld) Arrow(hwnd, s, s.held == Spin::Held::Up);
  return MRFROMLONG(0);
}

MRESULT Release(HWND hwnd, Spin &s) {
  ctl::StopRepeat(hwnd);
  s.held = Spin::Held::None;
  if (WinQueryCapture(HWND_DESKTOP) != hwnd) return MRFROMLONG(TRUE);
  WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  ctl::NotifyOwner(hwnd, SPBN_ENDSPIN);
  return MRFROMLONG(TRUE);
}

// The focus comes or goes. A spin held on an arrow button or key ends when the focus goes (Tab,
// a window the owner opens): it must not go on stepping behind the window that has the focus
// now, and the owner hears SPBN_ENDSPIN, which the release would have given.
void Focus(HWND hwnd, Spin &s, bool gets) {
  if (!gets && s.held != Spin::Held::None) Release(hwnd, s);
  if (!gets && s.keyHeld) {
    s.keyHeld = false;
    ctl::NotifyOwner(hwnd, SPBN_ENDSPIN);
  }
  ctl::NotifyOwner(hwnd, gets ? SPBN_SETFOCUS : SPBN_KILLFOCUS);
}

MRESULT EXPENTRY SpinWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto s = ctl::Record<Spin>(hwnd, msg);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE:
      Create(hwnd, *s, static_cast<const SPBCDATA *>(PVOIDFROMMP(mp1)));
      return MRFROMLONG(FALSE);
    case SPBM_SPINUP: return MRFROMLONG(SpinBy(hwnd, *s, LONGFROMMP(mp1)) ? TRUE : FALSE);
    case SPBM_SPINDOWN:
      return MRFROMLONG(SpinBy(hwnd, *s, -static_cast<int64_t>(LONGFROMMP(mp1))) ? TRUE : FALSE);
    case SPBM_SETLIMITS:
      return SetLimits(hwnd, *s, static_cast<LONG>(LONGFROMMP(mp1)),
                       static_cast<LONG>(LONGFROMMP(mp2)), false);
    case SPBM_OVERRIDESETLIMITS:
      return SetLimits(hwnd, *s, static_cast<LONG>(LONGFROMMP(mp1)),
                       static_cast<LONG>(LONGFROMMP(mp2)), true);
    case SPBM_QUERYLIMITS:
      return QueryLimits(*s, static_cast<LONG *>(PVOIDFROMMP(mp1)),
                         static_cast<LONG *>(PVOIDFROMMP(mp2)));
    case SPBM_SETCURRENTVALUE: {
      LONG v = static_cast<LONG>(LONGFROMMP(mp1));
      bool inRange = s->numeric ? v >= s->lower && v <= s->upper
                                : v >= 0 && static_cast<size_t>(v) < s->items.size();
      if (!inRange) return MRFROMLONG(FALSE);
      s->value = v;
      ShowValue(hwnd, *s);
      return MRFROMLONG(TRUE);
    }
    case SPBM_SETARRAY:
      return SetArray(hwnd, *s, static_cast<const PSZ *>(PVOIDFROMMP(mp1)), LONGFROMMP(mp2));
    case SPBM_QUERYVALUE:
      return QueryValue(hwnd, *s, PVOIDFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case SPBM_SETTEXTLIMIT:
      if (SHORT1FROMMP(mp1) == 0) return MRFROMLONG(FALSE);
      s->textLimit = SHORT1FROMMP(mp1);
      return MRFROMLONG(TRUE);
    case SPBM_SETMASTER: return SetMaster(hwnd, *s, HWNDFROMMP(mp1));
    case WM_SETWINDOWPARAMS: return SetText(hwnd, *s, mp1, mp2);
    case WM_CHAR: return Key(hwnd, *s, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return Press(hwnd, *s, mp1);
    case WM_BUTTON1UP: return Release(hwnd, *s);
    case WM_MOUSEMOVE: return Move(hwnd, *s, mp1, mp2);
    case WM_TIMER: return Repeat(hwnd, *s, mp1, mp2);
    case WM_DESTROY:
      // Destroyed while an arrow is held: the capture is given back (the timer goes with the
      // window).
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      break;
    case WM_SETFOCUS: Focus(hwnd, *s, SHORT1FROMMP(mp2) != 0); break;
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return MRFROMLONG(0);
    case WM_PAINT: Paint(hwnd); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(spinbutton, WC_SPINBUTTON, SpinWndProc, CS_PARENTCLIP | CS_SYNCPAINT,
                  ctl::kStateWords);
