/*
 * ctlmem.cpp: how controls read and write through the pointers of their messages. Every copy
 * goes through the kernel's process_vm_readv / process_vm_writev on this process, which checks
 * the mapping and its access and reports EFAULT instead of raising a fault: a pointer that a
 * program of the desktop could not have meant (not mapped here, read-only, cut short by the end
 * of a mapping) gets a failure, and the message is answered FALSE or 0. Arena pointers, the
 * ones another program can pass, are mapped in every program and pass. Also the window text
 * helpers the text-keeping controls share.
 */
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>

#include "ctlpriv.h"
#include "plat.h"

namespace ctl {

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kMaxParamsText = 1u << 24;   // longest text a WNDPARAMS may bring

// One copy within this process; the side given as 'remote' is the one checked.
bool Copy(void *dst, const void *src, size_t n, bool checkDst) {
  if (n == 0) return true;
  if (!dst || !src) return false;
  iovec local{}, remote{};
  if (checkDst) {
    local = {const_cast<void *>(src), n};
    remote = {dst, n};
    return process_vm_writev(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(n);
  }
  local = {dst, n};
  remote = {const_cast<void *>(src), n};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(n);
}

}  // namespace

bool CopyOut(void *dst, const void *src, size_t n) { return Copy(dst, src, n, true); }
bool CopyIn(void *dst, const void *src, size_t n) { return Copy(dst, src, n, false); }

bool ReadText(const void *src, size_t max, std::string &out) {
  out.clear();
  if (!src) return false;
  auto p = static_cast<const char *>(src);
  char chunk[kPage];
  // Page by page, so that a text that ends just before an unmapped page is still read.
  while (out.size() < max) {
    size_t room = kPage - (reinterpret_cast<uintptr_t>(p) % kPage);
    size_t n = std::min(room, max - out.size());
    if (!CopyIn(chunk, p, n)) return false;
    if (const void *z = memchr(chunk, 0, n)) {
      out.append(chunk, static_cast<size_t>(static_cast<const char *>(z) - chunk));
      return true;
    }
    out.append(chunk, n);
    p += n;
  }
  return true;
}

long WriteText(void *buf, long cch, const std::string &text) {
  if (cch <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(cch) - 1);
  std::string out(text, 0, n);
  if (!CopyOut(buf, out.c_str(), n + 1)) return -1;
  return static_cast<long>(n);
}

bool TextOfParams(MPARAM mp1, std::string &text) {
  WNDPARAMS wp{};
  if (!CopyIn(&wp, PVOIDFROMMP(mp1), sizeof wp) || !(wp.fsStatus & WPM_TEXT)) return false;
  if (!wp.pszText) {
    text.clear();
    return true;
  }
  if (wp.fsStatus & WPM_CCHTEXT) {
    if (wp.cchText > kMaxParamsText) return false;
    text.resize(wp.cchText);
    return CopyIn(text.data(), wp.pszText, wp.cchText);
  }
  return ReadText(wp.pszText, kMaxParamsText, text);
}

MRESULT QueryParams(HWND hwnd, MPARAM mp1) {
  void *p = PVOIDFROMMP(mp1);
  WNDPARAMS wp{};
  if (!CopyIn(&wp, p, sizeof wp)) return MRFROMLONG(FALSE);
  std::string text = WindowText(hwnd);
  if ((wp.fsStatus & WPM_TEXT) && wp.pszText && WriteText(wp.pszText, static_cast<long>(wp.cchText), text) < 0)
    return MRFROMLONG(FALSE);
  if (wp.fsStatus & WPM_CCHTEXT) wp.cchText = static_cast<ULONG>(text.size());
  if (wp.fsStatus & WPM_CBCTLDATA) wp.cbCtlData = 0;
  if (wp.fsStatus & WPM_CBPRESPARAMS) wp.cbPresParams = 0;
  return MRFROMLONG(CopyOut(p, &wp, sizeof wp) ? TRUE : FALSE);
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

}  // namespace ctl
