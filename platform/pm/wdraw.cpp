// wdraw.cpp: the window drawing calls that work through a presentation space (WinFillRect,
// WinDrawText, WinDrawBorder, WinDrawBitmap, WinDrawPointer), the system colours, and the
// presentation parameters of windows (colours and font), kept by the program that owns the
// window and inherited along the owner chain (the parent when there is no owner).
//
// WinDrawText draws one line: up to the first line end, or with DT_WORDBREAK the words that fit
// the rectangle's width, and returns the characters it used, so that a caller loops for more
// lines as with PM. DT_HALFTONE draws in the colour halfway between foreground and background.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "client.h"
#include "gpi.h"
#include "paint.h"

namespace plat {

namespace {

std::mutex g_presMu;
std::map<HWND, std::map<ULONG, std::vector<uint8_t>>> g_pres;

bool FindPres(HWND h, ULONG id, std::vector<uint8_t> &out) {
  std::lock_guard<std::mutex> g(g_presMu);
  auto w = g_pres.find(h);
  if (w == g_pres.end()) return false;
  auto p = w->second.find(id);
  if (p == w->second.end()) return false;
  out = p->second;
  return true;
}

BOOL Fail(ERRORID e) {
  SetError(e);
  return FALSE;
}

// Colour ids whose value is an index of the default colour table.
bool IsIndexId(ULONG id) {
  switch (id) {
    case PP_FOREGROUNDCOLORINDEX:
    case PP_BACKGROUNDCOLORINDEX:
    case PP_HILITEFOREGROUNDCOLORINDEX:
    case PP_HILITEBACKGROUNDCOLORINDEX:
    case PP_DISABLEDFOREGROUNDCOLORINDEX:
    case PP_DISABLEDBACKGROUNDCOLORINDEX:
    case PP_BORDERCOLORINDEX: return true;
  }
  return false;
}

}  // namespace

void ForgetPresParams(HWND h) {
  std::lock_guard<std::mutex> g(g_presMu);
  g_pres.erase(h);
}

void ApplyWindowFont(HWND hwnd, HPS hps) {
  char name[128] = {};
  if (!WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof name - 1, name, 0)) return;
  if (gpi::PS *ps = gpi::FindPS(hps)) ps->font = gpi::FindFont(name);
}

}  // namespace plat

using namespace plat;

namespace {

struct SavedClip {
  gpi::PS *ps;
  bool has;
  gpi::Region clip;
  HRGN handle;
  SavedClip(gpi::PS *p, const RECTL &r)
      : ps(p), has(p->hasClip), clip(p->clip), handle(p->clipHandle) {
    if (!ps->hasClip) {
      ps->clip = gpi::Region(r);
      ps->hasClip = true;
    } else
      ps->clip.Intersect(r);
  }
  ~SavedClip() {
    ps->hasClip = has;
    ps->clip = clip;
    ps->clipHandle = handle;
  }
};

uint32_t Halfway(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int s = 0; s < 24; s += 8) r |= (((a >> s & 255) + (b >> s & 255)) / 2) << s;
  return r;
}

}  // namespace

extern "C" {

BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  gpi::PS *ps = gpi::FindPS(hps);
  if (!ps) return FALSE;
  if (!prcl) return Fail(PMERR_INVALID_PARAMETERS);
  gpi::FillRect(*ps, *prcl, gpi::Rgb(*ps, lColor, false), FM_OVERPAINT);
  return TRUE;
}

LONG APIENTRY WinDrawText(HPS hps, LONG cch, PCCH text, PRECTL prcl, LONG clrFore, LONG clrBack,
                          ULONG fl) {
  gpi::PS *ps = gpi::FindPS(hps);
  if (!ps) return 0;
  if (!prcl || (!text && cch)) {
    Fail(PMERR_INVALID_PARAMETERS);
    return 0;
  }
  if (cch < 0) cch = (LONG)strlen(text);
  const gpi::Font *f = gpi::FontOf(*ps);
  if (!f) return 0;
  // the line: up to a line end; the visible characters without the mnemonic marks
  LONG end = 0;
  while (end < cch && text[end] != '\n' && text[end] != '\r') end++;
  std::string shown;
  std::vector<LONG> srcOf;  // index in text of each shown character
  int mnemonic = -1;
  for (LONG i = 0; i < end; i++) {
    if ((fl & DT_MNEMONIC) && text[i] == '~' && i + 1 < end) {
      if (mnemonic < 0) mnemonic = (int)shown.size();
      continue;
    }
    shown += text[i];
    srcOf.push_back(i);
  }
  LONG used = end;
  LONG width = prcl->xRight - prcl->xLeft;
  if ((fl & DT_WORDBREAK) && gpi::TextWidth(*f, shown.data(), shown.size()) > width) {
    size_t fit = 0, pos = 0;
    while (pos < shown.size()) {  // whole words while they fit, the first one always
      size_t next = pos;
      while (next < shown.size() && shown[next] != ' ') next++;
      if (fit && gpi::TextWidth(*f, shown.data(), next) > width) break;
      fit = next;
      while (next < shown.size() && shown[next] == ' ') next++;
      pos = next;
    }
    size_t drawn = fit;
    while (fit < shown.size() && shown[fit] == ' ') fit++;
    used = fit < shown.size() ? srcOf[fit] : end;
    shown.resize(drawn);
    if (mnemonic >= (int)drawn) mnemonic = -1;
  }
  if (used == end && end < cch) {  // the line end is used as well
    used++;
    if (text[end] == '\r' && used < cch && text[used] == '\n') used++;
  }
  int w = gpi::TextWidth(*f, shown.data(), shown.size());
  LONG lineH = f->height + ((fl & DT_EXTERNALLEADING) ? f->lineGap : 0);
  LONG x = prcl->xLeft;
  if (fl & DT_CENTER)
    x = prcl->xLeft + (width - w) / 2;
  else if (fl & DT_RIGHT)
    x = prcl->xRight - w;
  LONG base;
  if (fl & DT_BOTTOM)
    base = prcl->yBottom + f->descent;
  else if (fl & DT_VCENTER)
    base = prcl->yBottom + (prcl->yTop - prcl->yBottom - lineH) / 2 + f->descent;
  else
    base = prcl->yTop - f->ascent - ((fl & DT_EXTERNALLEADING) ? f->lineGap : 0);
  if (fl & DT_QUERYEXTENT) {
    *prcl = RECTL{x, base - f->descent, x + w, base + f->ascent};
    return used;
  }
  LONG fore = (fl & DT_TEXTATTRS) ? ps->color : clrFore;
  LONG back = (fl & DT_TEXTATTRS) ? ps->backColor : clrBack;
  uint32_t frgb = gpi::Rgb(*ps, fore, true), brgb = gpi::Rgb(*ps, back, false);
  if (fl & DT_HALFTONE) frgb = Halfway(frgb, brgb);
  if (fl & DT_ERASERECT) gpi::FillRect(*ps, *prcl, brgb, FM_OVERPAINT);
  SavedClip clip(ps, *prcl);
  LONG oldBackMix = ps->backMix;
  ps->backMix = BM_LEAVEALONE;
  gpi::DrawText(*ps, x, base, shown.data(), shown.size(), frgb, FM_OVERPAINT);
  ps->backMix = oldBackMix;
  LONG under = base - std::min<LONG>(2, f->descent);
  if (fl & DT_UNDERSCORE) gpi::FillRect(*ps, RECTL{x, under, x + w, under + 1}, frgb, FM_OVERPAINT);
  if (fl & DT_STRIKEOUT) {
    LONG mid = base + f->xHeight / 2;
    gpi::FillRect(*ps, RECTL{x, mid, x + w, mid + 1}, frgb, FM_OVERPAINT);
  }
  if (mnemonic >= 0 && mnemonic < (int)shown.size()) {
    LONG mx = x + gpi::TextWidth(*f, shown.data(), (size_t)mnemonic);
    LONG mw = gpi::GlyphOf(*f, (uint8_t)shown[(size_t)mnemonic]).advance;
    gpi::FillRect(*ps, RECTL{mx, under, mx + mw, under + 1}, frgb, FM_OVERPAINT);
  }
  return used;
}

// A frame cx pels wide at the sides and cy high at top and bottom inside the rectangle, in the
// foreground colour (3-D edges with DB_RAISED / DB_DEPRESSED), the interior filled with the
// background colour with DB_INTERIOR; DB_PATINVERT and DB_DESTINVERT invert instead.
BOOL APIENTRY WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack,
                            ULONG fl) {
  gpi::PS *ps = gpi::FindPS(hps);
  if (!ps) return FALSE;
  if (!prcl || cx < 0 || cy < 0) return Fail(PMERR_INVALID_PARAMETERS);
  const RECTL r = *prcl;
  if (fl & DB_AREAATTRS) {
    clrFore = ps->color;
    clrBack = ps->backColor;
  }
  uint32_t fore = gpi::Rgb(*ps, clrFore, true), back = gpi::Rgb(*ps, clrBack, false);
  LONG mix = FM_OVERPAINT;
  ULONG op = fl & DB_ROP;
  if (op == DB_PATINVERT)
    mix = FM_XOR;
  else if (op == DB_DESTINVERT) { mix = FM_INVERT; }
  uint32_t light = fore, dark = fore;
  if (fl & (DB_RAISED | DB_DEPRESSED)) {
    light = gpi::SysColorRgb(SYSCLR_BUTTONLIGHT);
    dark = gpi::SysColorRgb(SYSCLR_BUTTONDARK);
    if (fl & DB_DEPRESSED) std::swap(light, dark);
  }
  if (fl & DB_INTERIOR)
    gpi::FillRect(*ps, RECTL{r.xLeft + cx, r.yBottom + cy, r.xRight - cx, r.yTop - cy}, back,
                  FM_OVERPAINT);
  if (cx == 0 && cy == 0) return TRUE;
  gpi::FillRect(*ps, RECTL{r.xLeft, r.yTop - cy, r.xRight, r.yTop}, light, mix);  // top
  gpi::FillRect(*ps, RECTL{r.xLeft, r.yBottom + cy, r.xLeft + cx, r.yTop - cy}, light,
                mix);                                                                  // left
  gpi::FillRect(*ps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + cy}, dark, mix);  // bottom
  gpi::FillRect(*ps, RECTL{r.xRight - cx, r.yBottom + cy, r.xRight, r.yTop - cy}, dark,
                mix);  // right
  return TRUE;
}

BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG, LONG,
                            ULONG fl) {
  gpi::PS *ps = gpi::FindPS(hpsDst);
  gpi::Bitmap *b = ps ? gpi::FindBitmap(hbm) : nullptr;
  if (!b) return FALSE;
  if (!pptlDst) return Fail(PMERR_INVALID_PARAMETERS);
  RECTL src = pwrcSrc ? *pwrcSrc : RECTL{0, 0, b->s.w, b->s.h};
  POINTL pts[4];
  if (fl & DBM_STRETCH) {
    const RECTL &d = *reinterpret_cast<PRECTL>(pptlDst);
    pts[0] = {d.xLeft, d.yBottom};
    pts[1] = {d.xRight, d.yTop};
  } else {
    pts[0] = *pptlDst;
    pts[1] = {pptlDst->x + src.xRight - src.xLeft, pptlDst->y + src.yTop - src.yBottom};
  }
  pts[2] = {src.xLeft, src.yBottom};
  pts[3] = {src.xRight, src.yTop};
  HPS from = b->selectedIn;
  HDC dc = 0;
  if (!from) {
    dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL sz{0, 0};
    from = GpiCreatePS(0, dc, &sz, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    GpiSetBitmap(from, hbm);
  }
  LONG rc =
      GpiBitBlt(hpsDst, from, 4, pts, (fl & DBM_INVERT) ? ROP_NOTSRCCOPY : ROP_SRCCOPY, BBO_IGNORE);
  if (dc) {
    GpiSetBitmap(from, 0);
    GpiDestroyPS(from);
    DevCloseDC(dc);
  }
  return rc == GPI_OK;
}

// Every pointer is drawn as the arrow, its hot spot (the tip) at (x, y): black inside, white
// edge.
BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER, ULONG) {
  gpi::PS *ps = gpi::FindPS(hps);
  if (!ps) return FALSE;
  // clang-format off
  static const char *const kArrow[] = {
      "W",          "WW",         "WBW",        "WBBW",        "WBBBW",       "WBBBBW",
      "WBBBBBW",    "WBBBBBBW",   "WBBBBBBBW",  "WBBBBBBBBW",  "WBBBBBWWWWW", "WBBWBBW",
      "WBW WBBW",   "WW  WBBW",   "W    WBBW",  "     WBBW",   "      WW"};
  // clang-format on
  for (int row = 0; row < (int)(sizeof kArrow / sizeof *kArrow); row++)
    for (int col = 0; kArrow[row][col]; col++) {
      char c = kArrow[row][col];
      if (c == ' ') continue;
      gpi::PutPel(*ps, x + col, y - row, c == 'B' ? 0x000000 : 0xFFFFFF, FM_OVERPAINT);
    }
  return TRUE;
}

LONG APIENTRY WinQuerySysColor(HWND, LONG clr, LONG) {
  if (clr <= SYSCLR_HELPHILITE && clr >= SYSCLR_SHADOWHILITEBGND)
    return (LONG)gpi::SysColorRgb(clr);
  if (clr >= CLR_BACKGROUND && clr <= CLR_PALEGRAY) return (LONG)gpi::DefaultColors()[clr];
  if (clr == CLR_WHITE) return 0xFFFFFF;
  if (clr == CLR_BLACK) return 0;
  Fail(PMERR_INVALID_PARAMETERS);
  return 0;
}

BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cb, PVOID p) {
  hwnd = RealHwnd(hwnd);
  WinRec r;
  if (!ReadRec(hwnd, r) || r.pid != (uint32_t)getpid()) return Fail(PMERR_INVALID_HWND);
  if (!id || cb > 256 || (cb && !p)) return Fail(PMERR_INVALID_PARAMETERS);
  {
    std::lock_guard<std::mutex> g(g_presMu);
    const auto *b = static_cast<const uint8_t *>(p);
    g_pres[hwnd][id] = std::vector<uint8_t>(b, b + cb);
  }
  WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), MPVOID);
  WinInvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id) {
  hwnd = RealHwnd(hwnd);
  {
    std::lock_guard<std::mutex> g(g_presMu);
    auto w = g_pres.find(hwnd);
    if (w == g_pres.end() || !w->second.erase(id)) return FALSE;
  }
  WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), MPVOID);
  WinInvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// The first of id1 and id2 (0: none) that the window or, unless QPF_NOINHERIT, its owners (or
// parents) have. Colours of index ids come as RGB values with QPF_ID1COLORINDEX /
// QPF_ID2COLORINDEX. Returns the bytes copied, 0 when neither is set.
ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cb, PVOID buf,
                                 ULONG fs) {
  HWND h = RealHwnd(hwnd);
  if (!WinIsWindow(0, h)) {
    Fail(PMERR_INVALID_HWND);
    return 0;
  }
  const Table *t = Tab();
  for (int depth = 0; h && h != t->hdr.desktop && depth < 128; depth++) {
    for (int k = 0; k < 2; k++) {
      ULONG id = k ? id2 : id1;
      std::vector<uint8_t> v;
      if (!id || !FindPres(h, id, v)) continue;
      if (pulId) *pulId = id;
      bool toRgb =
          IsIndexId(id) && (fs & (k ? QPF_ID2COLORINDEX : QPF_ID1COLORINDEX)) && v.size() >= 4;
      if (toRgb) {
        LONG idx;
        memcpy(&idx, v.data(), 4);
        LONG rgb = WinQuerySysColor(HWND_DESKTOP, idx, 0);
        v.assign(reinterpret_cast<uint8_t *>(&rgb), reinterpret_cast<uint8_t *>(&rgb) + 4);
      }
      ULONG n = std::min<ULONG>(cb, (ULONG)v.size());
      if (buf && n) memcpy(buf, v.data(), n);
      return n;
    }
    if (fs & QPF_NOINHERIT) break;
    WinRec r;
    if (!ReadRec(h, r)) break;
    h = r.owner ? r.owner : r.parent;
  }
  return 0;
}

}  // extern "C"
