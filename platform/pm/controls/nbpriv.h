/*
 * nbpriv.h: what the files of the notebook "#40" share: the notebook's pages (kept by
 * notebook.cpp), the geometry of the page area, the tab strips and the page buttons, which tabs
 * show and what lies at a point (nblayout.cpp), and the painting (nbpaint.cpp).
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

// What the geometry of a notebook depends on: its style, its size, and whether it has pages
// with minor tabs (only then does it keep a strip for them).
struct Shape {
  ULONG fl = 0;
  LONG cx = 0, cy = 0;
  bool minor = false;
};
Shape ShapeOf(HWND notebook, const Notebook &b);

// The page area (window coordinates).
RECTL PageArea(const Shape &s);
// BKM_CALCPAGERECT: the page area for a notebook rectangle (toPage), or the notebook
// rectangle for a page area.
RECTL CalcPageRect(ULONG fl, bool minor, const RECTL &r, bool toPage);
// Puts a page's window into the page area, shown when it is the page on top, else hidden.
void PlacePage(HWND notebook, const Shape &s, const Page &p, bool onTop);
// The strip of major tabs (or of minor tabs; empty without them), the status line (less the
// page buttons), and the two page buttons at the right end of the status line's row.
RECTL TabStrip(const Shape &s, bool minor);
RECTL StatusLine(const Shape &s);
void PageButtons(const Shape &s, RECTL &previous, RECTL &next);
// The height of one tab in a strip beside the pages (left or right), the width of one above or
// below them.
constexpr LONG kSideTabHeight = 24;
constexpr LONG kTopTabWidth = 80;
// The place of the n-th tab (from 0) of a strip; false when it does not fit.
bool TabPlace(const Shape &s, bool minor, LONG n, RECTL &out);

// The pages whose tabs are shown, in order: every page with a major tab; the pages with a minor
// tab in the section of the page on top (from the major tab at or before it to the next one).
// Indexes into b.pages.
std::vector<size_t> MajorTabs(const Notebook &b);
std::vector<size_t> MinorTabs(const Notebook &b);
// The index of the major tab page whose section holds page i, or b.pages.size() when no major
// tab comes before it.
size_t SectionOf(const Notebook &b, size_t i);

// What lies at a point of the notebook window: a tab (with its page's index) or a page button.
enum class Part { None, MajorTab, MinorTab, PreviousButton, NextButton };
struct Hit {
  Part part = Part::None;
  size_t page = 0;
};
Hit HitTest(const Shape &s, const Notebook &b, LONG x, LONG y);

// ---- nbpaint.cpp ----
void PaintNotebook(HWND hwnd, const Notebook &b);

}  // namespace nb

#endif
