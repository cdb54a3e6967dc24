// draw.cpp: drawing into a presentation space: the clip, mixes, filled rectangles, pels, lines,
// boxes, text, and the region calls of the GPI (see gpi.h).

#include <algorithm>
#include <cstring>

#include "gpi.h"
#include "pmwin.h"

namespace plat {
void SetError(ERRORID e);
}

namespace gpi {

namespace {

constexpr LONG kHuge = 1 << 29;

// The rectangles, in device coordinates, that drawing of the PS may touch.
std::vector<RECTL> ClipRects(const PS &ps, const Surface &s) {
  Region r(RECTL{0, 0, s.w, s.h});
  if (ps.hwnd) r.Intersect(ps.vis);
  if (ps.hasClip) {
    Region c = ps.clip;
    c.Offset(ps.orgX, ps.orgY);
    r.Intersect(c);
  }
  return r.Rects();
}

uint32_t Mix(LONG mix, uint32_t s, uint32_t d) {
  uint32_t v;
  switch (mix) {
    case FM_OR: v = s | d; break;
    case FM_XOR: v = s ^ d; break;
    case FM_LEAVEALONE: v = d; break;
    case FM_AND: v = s & d; break;
    case FM_SUBTRACT: v = d & ~s; break;
    case FM_MASKSRCNOT: v = s & ~d; break;
    case FM_ZERO: v = 0; break;
    case FM_NOTMERGESRC: v = ~(s | d); break;
    case FM_NOTXORSRC: v = ~(s ^ d); break;
    case FM_INVERT: v = ~d; break;
    case FM_MERGESRCNOT: v = s | ~d; break;
    case FM_NOTCOPYSRC: v = ~s; break;
    case FM_MERGENOTSRC: v = ~s | d; break;
    case FM_NOTMASKSRC: v = ~(s & d); break;
    case FM_ONE: v = 0xFFFFFF; break;
    default: v = s; break;
  }
  return v & 0xFFFFFF;
}

bool Plain(LONG mix) { return mix == FM_DEFAULT || mix == FM_OVERPAINT; }

// Pels x0..x1-1 of device line y, cut by the clip rectangles.
void ClippedSpan(Surface &s, const std::vector<RECTL> &clip, LONG x0, LONG x1, LONG y, uint32_t rgb,
                 LONG mix) {
  if (mix == FM_LEAVEALONE) return;
  for (const RECTL &c : clip) {
    if (y < c.yBottom || y >= c.yTop) continue;
    LONG a = std::max(x0, c.xLeft), b = std::min(x1, c.xRight);
    if (a >= b) continue;
    if (Plain(mix)) {
      s.Span(a, b, y, rgb);
    } else {
      for (LONG x = a; x < b; x++) s.Put(x, y, Mix(mix, rgb, s.Get(x, y)));
    }
  }
}

bool InClip(const std::vector<RECTL> &clip, LONG x, LONG y) {
  for (const RECTL &c : clip)
    if (x >= c.xLeft && x < c.xRight && y >= c.yBottom && y < c.yTop) return true;
  return false;
}

LONG Complexity(const Region &r) {
  return r.Empty() ? RGN_NULL : r.Rects().size() == 1 ? RGN_RECT : RGN_COMPLEX;
}

void Line(PS &ps, POINTL a, POINTL b) {
  Surface *s = TargetOf(ps);
  if (!s) return;
  auto clip = ClipRects(ps, *s);
  uint32_t rgb = Rgb(ps, ps.color, true);
  LONG x0 = a.x + ps.orgX, y0 = a.y + ps.orgY, x1 = b.x + ps.orgX, y1 = b.y + ps.orgY;
  if (y0 == y1) {  // the common case: one span
    ClippedSpan(*s, clip, std::min(x0, x1), std::max(x0, x1) + 1, y0, rgb, ps.mix);
    return;
  }
  LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1,
       sy = y0 < y1 ? 1 : -1;
  LONG err = dx + dy;
  for (;;) {
    if (InClip(clip, x0, y0)) s->Put(x0, y0, Mix(ps.mix, rgb, s->Get(x0, y0)));
    if (x0 == x1 && y0 == y1) break;
    LONG e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

}  // namespace

void FillRect(PS &ps, const RECTL &r, uint32_t rgb, LONG mix) {
  Surface *s = TargetOf(ps);
  if (!s || EmptyRect(r)) return;
  RECTL d{r.xLeft + ps.orgX, r.yBottom + ps.orgY, r.xRight + ps.orgX, r.yTop + ps.orgY};
  for (const RECTL &c : ClipRects(ps, *s)) {
    RECTL i = IntersectRect(c, d);
    if (EmptyRect(i)) continue;
    for (LONG y = i.yBottom; y < i.yTop; y++) {
      if (Plain(mix))
        s->Span(i.xLeft, i.xRight, y, rgb);
      else if (mix != FM_LEAVEALONE)
        for (LONG x = i.xLeft; x < i.xRight; x++) s->Put(x, y, Mix(mix, rgb, s->Get(x, y)));
    }
  }
}

void PutPel(PS &ps, LONG x, LONG y, uint32_t rgb, LONG mix) {
  Surface *s = TargetOf(ps);
  if (!s) return;
  x += ps.orgX;
  y += ps.orgY;
  if (InClip(ClipRects(ps, *s), x, y)) s->Put(x, y, Mix(mix, rgb, s->Get(x, y)));
}

int DrawText(PS &ps, LONG x, LONG y, const char *str, size_t n, uint32_t rgb, LONG mix) {
  const Font *f = FontOf(ps);
  if (!f) return 0;
  int width = TextWidth(*f, str, n);
  Surface *s = TargetOf(ps);
  if (!s) return width;
  auto clip = ClipRects(ps, *s);
  if (ps.backMix == BM_OVERPAINT) {
    RECTL box{x + ps.orgX, y - f->descent + ps.orgY, x + width + ps.orgX, y + f->ascent + ps.orgY};
    for (LONG yy = box.yBottom; yy < box.yTop; yy++)
      ClippedSpan(*s, clip, box.xLeft, box.xRight, yy, Rgb(ps, ps.backColor, false), FM_OVERPAINT);
  }
  if (mix == FM_DEFAULT) mix = ps.mix;
  LONG pen = x + ps.orgX, base = y + ps.orgY;
  for (size_t i = 0; i < n; i++) {
    const Glyph &g = GlyphOf(*f, (uint8_t)str[i]);
    for (int row = 0; row < g.h; row++) {
      LONG py = base + g.top - 1 - row;
      const uint8_t *bits = g.bits.data() + (size_t)row * g.pitch;
      int col = 0;
      while (col < g.w) {  // runs of set bits become spans
        if (!(bits[col >> 3] & (0x80 >> (col & 7)))) {
          col++;
          continue;
        }
        int start = col;
        while (col < g.w && (bits[col >> 3] & (0x80 >> (col & 7)))) col++;
        ClippedSpan(*s, clip, pen + g.left + start, pen + g.left + col, py, rgb, mix);
      }
    }
    pen += g.advance;
  }
  return width;
}

}  // namespace gpi

using namespace gpi;

extern "C" {

BOOL APIENTRY GpiMove(HPS hps, PPOINTL p) {
  PS *ps = FindPS(hps);
  if (!ps) return FALSE;
  if (!p) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  ps->pos = *p;
  return TRUE;
}

BOOL APIENTRY GpiSetCurrentPosition(HPS hps, PPOINTL p) { return GpiMove(hps, p); }

BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL p) {
  PS *ps = FindPS(hps);
  if (!ps || !p) return FALSE;
  *p = ps->pos;
  return TRUE;
}

LONG APIENTRY GpiLine(HPS hps, PPOINTL p) {
  PS *ps = FindPS(hps);
  if (!ps) return GPI_ERROR;
  if (!p) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return GPI_ERROR;
  }
  Line(*ps, ps->pos, *p);
  ps->pos = *p;
  return GPI_OK;
}

LONG APIENTRY GpiPolyLine(HPS hps, LONG n, PPOINTL a) {
  PS *ps = FindPS(hps);
  if (!ps) return GPI_ERROR;
  if (n < 0 || (n && !a)) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return GPI_ERROR;
  }
  for (LONG i = 0; i < n; i++) {
    Line(*ps, ps->pos, a[i]);
    ps->pos = a[i];
  }
  return GPI_OK;
}

// A box from the current position to the point, both corners included. Rounded corners are
// drawn square.
LONG APIENTRY GpiBox(HPS hps, LONG ctl, PPOINTL p, LONG, LONG) {
  PS *ps = FindPS(hps);
  if (!ps) return GPI_ERROR;
  if (!p || ctl < DRO_FILL || ctl > DRO_OUTLINEFILL) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return GPI_ERROR;
  }
  LONG x0 = std::min(ps->pos.x, p->x), x1 = std::max(ps->pos.x, p->x);
  LONG y0 = std::min(ps->pos.y, p->y), y1 = std::max(ps->pos.y, p->y);
  uint32_t rgb = Rgb(*ps, ps->color, true);
  if (ctl & DRO_FILL) FillRect(*ps, RECTL{x0, y0, x1 + 1, y1 + 1}, rgb, ps->mix);
  if ((ctl & DRO_OUTLINE) && ctl != DRO_OUTLINEFILL) {
    FillRect(*ps, RECTL{x0, y0, x1 + 1, y0 + 1}, rgb, ps->mix);
    if (y1 > y0) FillRect(*ps, RECTL{x0, y1, x1 + 1, y1 + 1}, rgb, ps->mix);
    if (y1 - y0 > 1) {
      FillRect(*ps, RECTL{x0, y0 + 1, x0 + 1, y1}, rgb, ps->mix);
      if (x1 > x0) FillRect(*ps, RECTL{x1, y0 + 1, x1 + 1, y1}, rgb, ps->mix);
    }
  }
  return GPI_OK;
}

LONG APIENTRY GpiSetPel(HPS hps, PPOINTL p) {
  PS *ps = FindPS(hps);
  if (!ps) return GPI_ERROR;
  if (!p) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return GPI_ERROR;
  }
  PutPel(*ps, p->x, p->y, Rgb(*ps, ps->color, true), ps->mix);
  return GPI_OK;
}

// The colour of a pel as an index of the logical colour table (an RGB value in RGB mode);
// CLR_ERROR outside the device.
LONG APIENTRY GpiQueryPel(HPS hps, PPOINTL p) {
  PS *ps = FindPS(hps);
  if (!ps) return CLR_ERROR;
  Surface *s = TargetOf(*ps);
  if (!p || !s) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return CLR_ERROR;
  }
  LONG x = p->x + ps->orgX, y = p->y + ps->orgY;
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return CLR_ERROR;
  return GpiQueryColorIndex(hps, 0, (LONG)s->Get(x, y));
}

BOOL APIENTRY GpiErase(HPS hps) {
  PS *ps = FindPS(hps);
  if (!ps) return FALSE;
  Surface *s = TargetOf(*ps);
  if (!s) return TRUE;
  FillRect(*ps, RECTL{-ps->orgX, -ps->orgY, s->w - ps->orgX, s->h - ps->orgY},
           Rgb(*ps, CLR_BACKGROUND, false), FM_OVERPAINT);
  return TRUE;
}

LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL p, LONG n, PCCH str) {
  PS *ps = FindPS(hps);
  if (!ps) return GPI_ERROR;
  if (!p || n < 0 || (n && !str)) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return GPI_ERROR;
  }
  int w = DrawText(*ps, p->x, p->y, str, (size_t)n, Rgb(*ps, ps->color, true), FM_DEFAULT);
  ps->pos = POINTL{p->x + w, p->y};
  return GPI_OK;
}

LONG APIENTRY GpiCharString(HPS hps, LONG n, PCCH str) {
  PS *ps = FindPS(hps);
  if (!ps) return GPI_ERROR;
  POINTL p = ps->pos;
  return GpiCharStringAt(hps, &p, n, str);
}

BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG n, PCCH str, LONG count, PPOINTL a) {
  PS *ps = FindPS(hps);
  if (!ps) return FALSE;
  if (n < 0 || (n && !str) || count < 0 || (count && !a)) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  const Font *f = FontOf(*ps);
  if (!f) return FALSE;
  LONG w = TextWidth(*f, str, (size_t)n);
  const POINTL box[TXTBOX_COUNT] = {
      {0, f->ascent}, {0, -f->descent}, {w, f->ascent}, {w, -f->descent}, {w, 0}};
  for (LONG i = 0; i < count && i < TXTBOX_COUNT; i++) a[i] = box[i];
  return TRUE;
}

BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG len, PFONTMETRICS out) {
  PS *ps = FindPS(hps);
  if (!ps) return FALSE;
  if (len < 0 || (len && !out)) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  const Font *f = FontOf(*ps);
  if (!f) return FALSE;
  FONTMETRICS m{};
  strncpy(m.szFamilyname, f->mono ? "DejaVu Sans Mono" : "DejaVu Sans", FACESIZE - 1);
  strncpy(m.szFacename, f->face.c_str(), FACESIZE - 1);
  m.usCodePage = 850;
  m.lEmHeight = f->pels;
  m.lXHeight = f->xHeight;
  m.lMaxAscender = f->ascent;
  m.lMaxDescender = f->descent;
  m.lLowerCaseAscent = f->ascent;
  m.lLowerCaseDescent = f->descent;
  m.lInternalLeading = std::max(0, f->height - f->pels);
  m.lExternalLeading = f->lineGap;
  m.lAveCharWidth = f->avgWidth;
  m.lMaxCharInc = f->maxAdvance;
  m.lEmInc = f->maxAdvance;
  m.lMaxBaselineExt = f->height;
  m.usWeightClass = f->bold ? 7 : 5;
  m.usWidthClass = 5;
  m.sXDeviceRes = m.sYDeviceRes = 96;
  m.sFirstChar = 1;
  m.sLastChar = 254;
  m.sDefaultChar = '?' - 1;
  m.sBreakChar = ' ' - 1;
  m.sNominalPointSize = (SHORT)(f->points * 10);
  m.sMinimumPointSize = m.sMaximumPointSize = m.sNominalPointSize;
  m.fsType = f->mono ? 1 : 0;
  memcpy(out, &m, std::min<size_t>((size_t)len, sizeof m));
  return TRUE;
}

HRGN APIENTRY GpiCreateRegion(HPS hps, LONG n, PRECTL a) {
  if (hps && !FindPS(hps)) return HRGN_ERROR;
  if (n < 0 || (n && !a)) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return HRGN_ERROR;
  }
  Region r;
  for (LONG i = 0; i < n; i++) r.Add(a[i]);
  return NewRegion(r);
}

BOOL APIENTRY GpiDestroyRegion(HPS, HRGN h) { return DeleteRegion(h) ? TRUE : FALSE; }

BOOL APIENTRY GpiSetRegion(HPS, HRGN h, LONG n, PRECTL a) {
  Region *r = FindRegion(h);
  if (!r) return FALSE;
  if (n < 0 || (n && !a)) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  r->Clear();
  for (LONG i = 0; i < n; i++) r->Add(a[i]);
  return TRUE;
}

LONG APIENTRY GpiCombineRegion(HPS, HRGN dst, HRGN s1, HRGN s2, LONG mode) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Region *d = FindRegion(dst), *a = FindRegion(s1);
  Region *b = mode == CRGN_COPY ? nullptr : FindRegion(s2);
  if (!d || !a || (mode != CRGN_COPY && !b)) return RGN_ERROR;
  Region r = *a;
  switch (mode) {
    case CRGN_OR: r.Add(*b); break;
    case CRGN_COPY: break;
    case CRGN_XOR: r.Xor(*b); break;
    case CRGN_AND: r.Intersect(*b); break;
    case CRGN_DIFF: r.Subtract(*b); break;
    default: plat::SetError(PMERR_INVALID_PARAMETERS); return RGN_ERROR;
  }
  *d = r;
  return Complexity(r);
}

LONG APIENTRY GpiQueryRegionBox(HPS, HRGN h, PRECTL out) {
  Region *r = FindRegion(h);
  if (!r || !out) return RGN_ERROR;
  *out = r->Box();
  return Complexity(*r);
}

LONG APIENTRY GpiPtInRegion(HPS, HRGN h, PPOINTL p) {
  Region *r = FindRegion(h);
  if (!r || !p) return PRGN_ERROR;
  return r->Contains(p->x, p->y) ? PRGN_INSIDE : PRGN_OUTSIDE;
}

BOOL APIENTRY GpiOffsetRegion(HPS, HRGN h, PPOINTL p) {
  Region *r = FindRegion(h);
  if (!r || !p) return FALSE;
  r->Offset(p->x, p->y);
  return TRUE;
}

LONG APIENTRY GpiPaintRegion(HPS hps, HRGN h) {
  PS *ps = FindPS(hps);
  Region *r = ps ? FindRegion(h) : nullptr;
  if (!r) return GPI_ERROR;
  uint32_t rgb = Rgb(*ps, ps->color, true);
  for (const RECTL &rc : r->Rects()) FillRect(*ps, rc, rgb, ps->mix);
  return GPI_OK;
}

// The clip region of the PS becomes a copy of hrgn (0: no clip region); the region stays in use
// (it cannot be destroyed) until another one is set.
LONG APIENTRY GpiSetClipRegion(HPS hps, HRGN h, PHRGN old) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  PS *ps = FindPS(hps);
  if (!ps) return RGN_ERROR;
  Region *r = h ? FindRegion(h) : nullptr;
  if (h && !r) return RGN_ERROR;
  if (old) *old = ps->clipHandle;
  ps->clipHandle = h;
  ps->hasClip = r != nullptr;
  ps->clip = r ? *r : Region();
  return r ? Complexity(*r) : RGN_RECT;
}

LONG APIENTRY GpiIntersectClipRectangle(HPS hps, PRECTL rc) {
  PS *ps = FindPS(hps);
  if (!ps || !rc) return RGN_ERROR;
  if (!ps->hasClip) {
    ps->clip = Region(RECTL{-kHuge, -kHuge, kHuge, kHuge});
    ps->hasClip = true;
  }
  ps->clip.Intersect(*rc);
  return Complexity(ps->clip);
}

LONG APIENTRY GpiExcludeClipRectangle(HPS hps, PRECTL rc) {
  PS *ps = FindPS(hps);
  if (!ps || !rc) return RGN_ERROR;
  if (!ps->hasClip) {
    ps->clip = Region(RECTL{-kHuge, -kHuge, kHuge, kHuge});
    ps->hasClip = true;
  }
  ps->clip.Subtract(*rc);
  return Complexity(ps->clip);
}

}  // extern "C"
