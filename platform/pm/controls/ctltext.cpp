/*
 * ctltext.cpp: the text helpers of the controls that keep a text (entry field, multi-line edit,
 * combo box): a text written into a message's buffer, the text a WM_SETWINDOWPARAMS brings, the
 * answer to WM_QUERYWINDOWPARAMS, and the window text as the desktop holds it. Every pointer is
 * followed through the checked copies of ctlmem.cpp. The mnemonic of a button's or static's text
 * (the character after a single "~") is matched here too.
 */
#include <algorithm>

#include "ctlpriv.h"
#include "plat.h"

namespace ctl {

namespace {

constexpr size_t kMaxParamsText = 1u << 24;  // longest text a WNDPARAMS may bring

}  // namespace

long WriteText(void *buf, long cch, const std::string &text) {
  if (cch <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(cch) - 1);
  std::string out(text, 0, n);
  if (!WriteBytes(buf, out.c_str(), n + 1)) return -1;
  return static_cast<long>(n);
}

// The WNDPARAMS and its text are the platform's, built in this program by WinSetWindowText
// (also for a text another program set), so they are read as this program's memory: checked,
// never followed blindly, but not refused for lying outside the arena.
bool TextOfParams(MPARAM mp1, std::string &text) {
  WNDPARAMS wp{};
  if (!ReadOwnBytes(&wp, PVOIDFROMMP(mp1), sizeof wp) || !(wp.fsStatus & WPM_TEXT)) return false;
  if (!wp.pszText) {
    text.clear();
    return true;
  }
  if (wp.fsStatus & WPM_CCHTEXT) {
    if (wp.cchText > kMaxParamsText) return false;
    text.resize(wp.cchText);
    return ReadOwnBytes(text.data(), wp.pszText, wp.cchText);
  }
  return ReadOwnText(wp.pszText, kMaxParamsText, text);
}

MRESULT QueryParams(HWND hwnd, MPARAM mp1) {
  void *p = PVOIDFROMMP(mp1);
  WNDPARAMS wp{};
  if (!ReadBytes(&wp, p, sizeof wp)) return MRFROMLONG(FALSE);
  std::string text = WindowText(hwnd);
  if ((wp.fsStatus & WPM_TEXT) && wp.pszText &&
      WriteText(wp.pszText, static_cast<long>(wp.cchText), text) < 0)
    return MRFROMLONG(FALSE);
  if (wp.fsStatus & WPM_CCHTEXT) wp.cchText = static_cast<ULONG>(text.size());
  if (wp.fsStatus & WPM_CBCTLDATA) wp.cbCtlData = 0;
  if (wp.fsStatus & WPM_CBPRESPARAMS) wp.cbPresParams = 0;
  return MRFROMLONG(WriteBytes(p, &wp, sizeof wp) ? TRUE : FALSE);
}

std::string WindowText(HWND hwnd) {
  LONG n = WinQueryWindowTextLength(hwnd);
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n) + 1, '\0');
  LONG got = WinQueryWindowText(hwnd, n + 1, s.data());
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

bool StoreText(HWND hwnd, const std::string &text) {
  return plat::StoreWindowText(hwnd, text.data(), text.size());
}

bool HasMnemonic(HWND hwnd, USHORT ch) {
  auto upper = [](unsigned c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
  if (ch == 0 || ch > 0xFF) return false;
  std::string text = WindowText(hwnd);
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '~') continue;
    if (text[i + 1] == '~') {
      ++i;
      continue;
    }  // "~~" is a tilde
    return upper(static_cast<unsigned char>(text[i + 1])) == upper(ch);
  }
  return false;
}

}  // namespace ctl
