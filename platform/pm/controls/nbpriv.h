/*
 * nbpriv.h: what the two files of the notebook "#40" share: the notebook's pages (kept by
 * notebook.cpp) and the geometry of the page area, where page windows are placed
 * (nblayout.cpp).
 */
#ifndef PM_CONTROLS_NBPRIV_H
#define PM_CONTROLS_NBPRIV_H

#include <string>
#include <vector>

#include "ctlpriv.h"

namespace nb {

struct Page {
  ULONG id = 0;
  USHORT style = 0;  // BKA_MAJOR, BKA_MINOR, BKA_STATUSTEXTON, BKA_AUTOPAGESIZE
  std::string tab;   // kept as set, mnemonic tildes included
  std::string status;
  HWND window = NULLHANDLE;
};

struct Notebook {
  std::vector<Page> pages;  // in notebook order
  ULONG top = 0;            // id of the page on top, 0 when there is none
  ULONG nextId = 1;
};

// ---- nblayout.cpp ----

// The page area of a notebook window of size cx, cy with style fl (window coordinates).
RECTL PageArea(ULONG fl, LONG cx, LONG cy);
// BKM_CALCPAGERECT: the page area for a notebook rectangle (toPage), or the notebook
// rectangle for a page area.
RECTL CalcPageRect(ULONG fl, const RECTL &r, bool toPage);
// Puts a page's window into the page area, shown when it is the page on top, else hidden.
void PlacePage(HWND notebook, const Page &p, bool onTop);
// The strip of major tabs and the status line (window coordinates).
RECTL TabStrip(ULONG fl, LONG cx, LONG cy);
RECTL StatusLine(ULONG fl, LONG cx, LONG cy);
// The height of one major tab beside the pages (left or right), the width of one above or
// below them.
constexpr LONG kSideTabHeight = 24;
constexpr LONG kTopTabWidth = 80;
// The place of the n-th major tab (from 0) in the strip; false when it does not fit.
bool MajorTab(ULONG fl, LONG cx, LONG cy, LONG n, RECTL &out);

// ---- nbpaint.cpp ----
void PaintNotebook(HWND hwnd, const Notebook &b);

}  // namespace nb

#endif
