/*
 * editkeys.cpp: the editing keys that the entry field and the MLE share, applied to a plain
 * state (text, anchor and cursor, limit, insert mode, read-only) so that both controls type
 * alike: a character replaces the selection or goes in at the cursor (in overwrite mode it
 * replaces the character under the cursor), never past the limit; Backspace and Delete remove
 * the selection or one character; Left, Right, Home and End (Up and Down in an MLE) move the
 * cursor, with Shift extending the selection from its anchor and with Ctrl by words (Home and
 * End: the whole text); Insert toggles the insert mode; Shift+Delete, Ctrl+Insert and
 * Shift+Insert are cut, copy and paste, which the control carries out. A dead key types
 * nothing: the next key brings the composed character. Keys with Ctrl or Alt and a character
 * are left to the owner (accelerators, mnemonics), as are Tab, Esc and the keys the control has
 * no use for (Up and Down, Enter in an entry field).
 *
 * The pointer (EditPointerMessage, EditPointerAt): button 1 places the cursor, with Shift or
 * while dragging extends the selection; the control holds the pointer from the press to the
 * release so that a drag past its edge still selects.
 */
#include <algorithm>

#include "ctlpriv.h"

namespace ctl {

namespace {

size_t LineStart(const std::string &t, size_t at) {
  while (at > 0 && t[at - 1] != '\n') --at;
  return at;
}

size_t LineEnd(const std::string &t, size_t at) {
  while (at < t.size() && t[at] != '\n' && t[at] != '\r') ++at;
  return at;
}

bool IsWord(char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\r'; }

size_t WordLeft(const std::string &t, size_t at) {
  while (at > 0 && !IsWord(t[at - 1])) --at;
  while (at > 0 && IsWord(t[at - 1])) --at;
  return at;
}

size_t WordRight(const std::string &t, size_t at) {
  while (at < t.size() && IsWord(t[at])) ++at;
  while (at < t.size() && !IsWord(t[at])) ++at;
  return at;
}

// The cursor one line up or down, at the same column where the line is long enough.
size_t LineStep(const std::string &t, size_t at, bool down) {
  size_t start = LineStart(t, at), col = at - start;
  if (down) {
    size_t end = LineEnd(t, at);
    if (end >= t.size()) return at;
    size_t next = end + ((t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n') ? 2 : 1);
    return std::min(next + col, LineEnd(t, next));
  }
  if (start == 0) return at;
  size_t prev = LineStart(t, start - 1);
  return std::min(prev + col, LineEnd(t, prev));
}

// Deletes the selection (there is one).
void DeleteSelection(EditState &s) {
  size_t a = std::min(s.anchor, s.cursor), b = std::max(s.anchor, s.cursor);
  s.text.erase(a, b - a);
  s.anchor = s.cursor = a;
}

EditResult Move(EditState &s, size_t to, bool extend) {
  size_t anchor = extend ? s.anchor : to;
  if (to == s.cursor && anchor == s.anchor) return EditResult::Taken;
  s.cursor = to;
  s.anchor = anchor;
  return EditResult::Moved;
}

// Typed text: replaces the selection, or goes in at the cursor (over the next character in
// overwrite mode), as far as the limit allows.
EditResult Type(EditState &s, const std::string &add) {
  if (s.readOnly) return EditResult::Taken;
  bool sel = s.anchor != s.cursor;
  size_t over =
      (!sel && !s.insert && s.cursor < s.text.size() && s.text[s.cursor] != '\n') ? add.size() : 0;
  over = std::min(over, s.text.size() - s.cursor);
  size_t kept =
      s.text.size() - (sel ? std::max(s.anchor, s.cursor) - std::min(s.anchor, s.cursor) : over);
  if (kept + add.size() > s.limit) return EditResult::Taken;  // full: the key is refused
  if (sel) DeleteSelection(s);
  s.text.replace(s.cursor, over, add);
  s.cursor += add.size();
  s.anchor = s.cursor;
  return EditResult::Changed;
}

EditResult Remove(EditState &s, bool before) {
  if (s.readOnly) return EditResult::Taken;
  if (s.anchor != s.cursor) {
    DeleteSelection(s);
    return EditResult::Changed;
  }
  if (before ? s.cursor == 0 : s.cursor >= s.text.size()) return EditResult::Taken;
  size_t at = before ? s.cursor - 1 : s.cursor;
  size_t n = 1;
  // A line end of two characters goes as one.
  if (before && at > 0 && s.text[at] == '\n' && s.text[at - 1] == '\r') {
    --at;
    n = 2;
  }
  if (!before && s.text[at] == '\r' && at + 1 < s.text.size() && s.text[at + 1] == '\n') n = 2;
  s.text.erase(at, n);
  s.anchor = s.cursor = at;
  return EditResult::Changed;
}

}  // namespace

EditResult EditKey(EditState &s, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if (fs & KC_KEYUP) return EditResult::NotMine;
  s.cursor = std::min(s.cursor, s.text.size());
  s.anchor = std::min(s.anchor, s.text.size());
  bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL, alt = fs & KC_ALT;
  USHORT ch = SHORT1FROMMP(mp2);
  if (fs & KC_VIRTUALKEY) {
    switch (alt ? 0 : SHORT2FROMMP(mp2)) {
      case VK_LEFT:
        return Move(s, ctrl ? WordLeft(s.text, s.cursor) : s.cursor - (s.cursor > 0), shift);
      case VK_RIGHT:
        return Move(s, ctrl ? WordRight(s.text, s.cursor) : s.cursor + (s.cursor < s.text.size()),
                    shift);
      case VK_HOME: return Move(s, ctrl || !s.multiLine ? 0 : LineStart(s.text, s.cursor), shift);
      case VK_END:
        return Move(s, ctrl || !s.multiLine ? s.text.size() : LineEnd(s.text, s.cursor), shift);
      case VK_UP:
      case VK_DOWN:
        if (!s.multiLine || ctrl) return EditResult::NotMine;
        return Move(s, LineStep(s.text, s.cursor, SHORT2FROMMP(mp2) == VK_DOWN), shift);
      case VK_BACKSPACE: return ctrl ? EditResult::NotMine : Remove(s, true);
      case VK_DELETE:
        if (shift) return EditResult::Cut;
        return ctrl ? EditResult::NotMine : Remove(s, false);
      case VK_INSERT:
        if (shift) return EditResult::Paste;
        if (ctrl) return EditResult::Copy;
        s.insert = !s.insert;
        return EditResult::Taken;
      case VK_NEWLINE:
      case VK_ENTER:
        if (!s.multiLine || ctrl) return EditResult::NotMine;
        return Type(s, "\n");
      case VK_SPACE: break;  // typed as its character
      default: return EditResult::NotMine;
    }
  }
  if (ctrl || alt || !(fs & KC_CHAR)) return EditResult::NotMine;
  if (fs & KC_DEADKEY) return EditResult::Taken;  // the next key brings the character
  if (ch < ' ' || ch == 0x7F || ch > 0xFF) return EditResult::NotMine;
  return Type(s, std::string(1, static_cast<char>(ch)));
}

EditPointer EditPointerMessage(HWND hwnd, ULONG msg, MPARAM mp2) {
  bool held = WinQueryCapture(HWND_DESKTOP) == hwnd;
  switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
      if (WinQueryFocus(HWND_DESKTOP) != hwnd) return EditPointer::None;  // the focus refused
      if (!held) WinSetCapture(HWND_DESKTOP, hwnd);
      return (SHORT2FROMMP(mp2) & KC_SHIFT) ? EditPointer::Extend : EditPointer::Place;
    case WM_MOUSEMOVE: return held ? EditPointer::Extend : EditPointer::None;
    case WM_BUTTON1UP:
      if (held) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      return EditPointer::None;
  }
  return EditPointer::None;
}

EditResult EditPointerAt(EditState &s, EditPointer how, size_t at) {
  if (how == EditPointer::None) return EditResult::Taken;
  s.anchor = std::min(s.anchor, s.text.size());
  return Move(s, std::min(at, s.text.size()), how == EditPointer::Extend);
}

}  // namespace ctl
