// bitmap.cpp: bitmaps (creation from 1.x and 2.x information headers, selection into a memory
// PS, reading and writing their bits in the external formats of 1, 4, 8, 16 and 24 bits per pel)
// and the bit-block transfer between presentation spaces (see gpi.h).
//
// A bitmap keeps its pels in a device format: 8 bits (system palette) when made with 8 bits,
// 16 bits when made with 16, 24 bits otherwise. Bits read with 8 bits or fewer come with a
// colour table: 1 bit black and white, 4 bits the 16 default colours, 8 bits the system palette.

#include <algorithm>
#include <cstring>

#include "gpi.h"
#include "pmwin.h"

namespace plat {
void SetError(ERRORID e);
}

namespace gpi {

namespace {

// What an information header says, whichever its version.
struct Info {
  bool v1 = false;
  LONG cx = 0, cy = 0;
  int planes = 1, bits = 0;
  ULONG colorsUsed = 0;
  ULONG cbFix = 0;
};

bool ReadInfo(const void *p, Info &out) {
  if (!p) return false;
  const auto *b = static_cast<const uint8_t *>(p);
  ULONG cb;
  memcpy(&cb, b, 4);
  out.cbFix = cb;
  USHORT planes, bits;
  if (cb == sizeof(BITMAPINFOHEADER)) {
    USHORT cx, cy;
    memcpy(&cx, b + 4, 2);
    memcpy(&cy, b + 6, 2);
    memcpy(&planes, b + 8, 2);
    memcpy(&bits, b + 10, 2);
    out.v1 = true;
    out.cx = cx;
    out.cy = cy;
  } else if (cb >= 16 && cb <= sizeof(BITMAPINFOHEADER2)) {
    ULONG cx, cy;
    memcpy(&cx, b + 4, 4);
    memcpy(&cy, b + 8, 4);
    memcpy(&planes, b + 12, 2);
    memcpy(&bits, b + 14, 2);
    if (cx > 0x7FFFFFFF || cy > 0x7FFFFFFF) return false;
    out.cx = (LONG)cx;
    out.cy = (LONG)cy;
    if (cb >= 36) memcpy(&out.colorsUsed, b + 32, 4);
  } else {
    return false;
  }
  out.planes = planes;
  out.bits = bits;
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24;
}

int TableSize(const Info &in) {
  if (in.bits > 8) return 0;
  int n = 1 << in.bits;
  return in.colorsUsed && (int)in.colorsUsed < n ? (int)in.colorsUsed : n;
}

uint32_t TableColor(const void *info, const Info &in, int i) {
  const auto *b = static_cast<const uint8_t *>(info) + in.cbFix + (size_t)i * (in.v1 ? 3 : 4);
  return (uint32_t)b[2] << 16 | (uint32_t)b[1] << 8 | b[0];
}

void WriteTable(void *info, const Info &in, const uint32_t *colors, int n) {
  auto *b = static_cast<uint8_t *>(info) + in.cbFix;
  for (int i = 0; i < n; i++, b += in.v1 ? 3 : 4) {
    b[0] = (uint8_t)colors[i];
    b[1] = (uint8_t)(colors[i] >> 8);
    b[2] = (uint8_t)(colors[i] >> 16);
    if (!in.v1) b[3] = 0;
  }
}

const uint32_t kMono[2] = {0x000000, 0xFFFFFF};

uint8_t Nearest16(uint32_t c) {
  const uint32_t *t = DefaultColors();
  int best = 0;
  long bestD = -1;
  for (int i = 0; i < 16; i++) {
    long dr = (long)(c >> 16 & 255) - (long)(t[i] >> 16 & 255);
    long dg = (long)(c >> 8 & 255) - (long)(t[i] >> 8 & 255);
    long db = (long)(c & 255) - (long)(t[i] & 255);
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return (uint8_t)best;
}

// One line of the bitmap in the external format of `bits`.
void ExportLine(const Surface &s, int y, int bits, uint8_t *out) {
  int n = LineBytes(s.w, bits);
  if (bits == s.bits) {
    memcpy(out, s.Line(y), (size_t)n);
    return;
  }
  memset(out, 0, (size_t)n);
  for (int x = 0; x < s.w; x++) {
    uint32_t c = s.Get(x, y);
    switch (bits) {
      case 1: {
        uint32_t lum = (c >> 16 & 255) * 3 + (c >> 8 & 255) * 6 + (c & 255);
        if (lum >= 128 * 10) out[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
        break;
      }
      case 4: out[x >> 1] |= (uint8_t)(Nearest16(c) << ((x & 1) ? 0 : 4)); break;
      case 8: out[x] = NearestIndex(c); break;
      case 16: {
        uint32_t v = ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
        out[2 * x] = (uint8_t)v;
        out[2 * x + 1] = (uint8_t)(v >> 8);
        break;
      }
      default:
        out[3 * x] = (uint8_t)c;
        out[3 * x + 1] = (uint8_t)(c >> 8);
        out[3 * x + 2] = (uint8_t)(c >> 16);
    }
  }
}

void ImportLine(Surface &s, int y, const Info &in, const void *info, const uint8_t *src) {
  uint32_t table[256];
  int tn = TableSize(in);
  for (int i = 0; i < tn; i++) table[i] = TableColor(info, in, i);
  for (int i = tn; i < 256; i++) table[i] = 0;
  if (in.bits == s.bits && in.bits > 8) {
    memcpy(s.Line(y), src, (size_t)LineBytes(s.w, s.bits));
    return;
  }
  for (int x = 0; x < s.w; x++) {
    uint32_t c;
    switch (in.bits) {
      case 1: c = table[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
      case 4: c = table[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
      case 8: c = table[src[x]]; break;
      case 16: {
        uint32_t v = (uint32_t)src[2 * x] | (uint32_t)src[2 * x + 1] << 8;
        uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        c = ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
        break;
      }
      default:
        c = (uint32_t)src[3 * x] | (uint32_t)src[3 * x + 1] << 8 | (uint32_t)src[3 * x + 2] << 16;
    }
    s.Put(x, y, c);
  }
}

Bitmap *SelectedBitmap(HPS hps, PS *&ps) {
  ps = FindPS(hps);
  if (!ps) return nullptr;
  if (!ps->bitmap) plat::SetError(PMERR_INV_HBITMAP);
  return ps->bitmap;
}

}  // namespace

uint32_t ApplyRop(uint32_t rop, uint32_t s, uint32_t d, uint32_t p) {
  switch (rop) {
    case ROP_SRCCOPY: return s;
    case ROP_SRCPAINT: return s | d;
    case ROP_SRCAND: return s & d;
    case ROP_SRCINVERT: return s ^ d;
    case ROP_NOTSRCCOPY: return ~s & 0xFFFFFF;
    case ROP_PATCOPY: return p;
    case ROP_DSTINVERT: return ~d & 0xFFFFFF;
    case ROP_ZERO: return 0;
    case ROP_ONE: return 0xFFFFFF;
  }
  // Any other of the 256 operations, bit by bit: bit (P << 2 | S << 1 | D) of the code.
  uint32_t r = 0;
  for (int k = 0; k < 8; k++) {
    if (!(rop & (1u << k))) continue;
    r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

}  // namespace gpi

using namespace gpi;

extern "C" {

HBITMAP APIENTRY GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 hdr, ULONG fl, PBYTE init,
                                 PBITMAPINFO2 info) {
  if (hps && !FindPS(hps)) return 0;
  Info in;
  if (!ReadInfo(hdr, in) || in.planes != 1) {
    plat::SetError(PMERR_INV_INFO_TABLE);
    return 0;
  }
  if (in.cx <= 0 || in.cy <= 0 || in.cx > 65535 || in.cy > 65535) {
    plat::SetError(PMERR_INV_BITMAP_DIMENSION);
    return 0;
  }
  auto b = std::make_unique<Bitmap>();
  b->bitCount = in.bits;
  int store = in.bits == 8 ? 8 : in.bits == 16 ? 16 : 24;
  if (!b->s.Alloc(in.cx, in.cy, store)) {
    plat::SetError(PMERR_INV_BITMAP_DIMENSION);
    return 0;
  }
  if (fl & CBM_INIT) {
    Info src;
    if (!init || !ReadInfo(info, src)) {
      plat::SetError(PMERR_INV_INFO_TABLE);
      return 0;
    }
    if (src.cx != in.cx) {
      plat::SetError(PMERR_INV_INFO_TABLE);
      return 0;
    }
    size_t line = (size_t)LineBytes(in.cx, src.bits);
    for (int y = 0; y < in.cy && y < src.cy; y++)
      ImportLine(b->s, y, src, info, init + line * (size_t)y);
  }
  return NewBitmap(std::move(b));
}

// Selects hbm (0: none) into a memory PS; returns the bitmap selected before, HBM_ERROR on
// failure (a bitmap is selected into one PS at a time).
HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  PS *ps = FindPS(hps);
  if (!ps) return HBM_ERROR;
  if (ps->hwnd || !ps->hdc) {
    plat::SetError(PMERR_INV_HPS);
    return HBM_ERROR;
  }
  Bitmap *b = nullptr;
  if (hbm) {
    if (!(b = FindBitmap(hbm))) return HBM_ERROR;
    if (b->selectedIn && b->selectedIn != hps) {
      plat::SetError(PMERR_BITMAP_IS_SELECTED);
      return HBM_ERROR;
    }
  }
  HBITMAP old = ps->bitmap ? ps->bitmap->h : 0;
  if (ps->bitmap) ps->bitmap->selectedIn = 0;
  ps->bitmap = b;
  if (b) b->selectedIn = hps;
  return old;
}

BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm) { return DeleteBitmapObj(hbm) ? TRUE : FALSE; }

BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 out) {
  Bitmap *b = FindBitmap(hbm);
  if (!b) return FALSE;
  ULONG cb;
  if (!out) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  memcpy(&cb, out, 4);
  if (cb == sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER h{12, (USHORT)b->s.w, (USHORT)b->s.h, 1, (USHORT)b->bitCount};
    memcpy(out, &h, sizeof h);
    return TRUE;
  }
  if (cb < 16 || cb > sizeof(BITMAPINFOHEADER2)) {
    plat::SetError(PMERR_INV_INFO_TABLE);
    return FALSE;
  }
  BITMAPINFOHEADER2 h{};
  h.cbFix = cb;
  h.cx = (ULONG)b->s.w;
  h.cy = (ULONG)b->s.h;
  h.cPlanes = 1;
  h.cBitCount = (USHORT)b->bitCount;
  h.cbImage = (ULONG)(LineBytes(b->s.w, b->bitCount) * b->s.h);
  h.cxResolution = h.cyResolution = 3780;
  memcpy(out, &h, cb);
  return TRUE;
}

// Reads lScans lines from lScanStart (0 = the bottom line) of the bitmap selected into hps in
// the format the information table asks for; fills its colour table for 8 bits or fewer.
// Returns the number of lines read, GPI_ALTERROR on failure.
LONG APIENTRY GpiQueryBitmapBits(HPS hps, LONG start, LONG scans, PBYTE buf, PBITMAPINFO2 info) {
  PS *ps;
  Bitmap *b = SelectedBitmap(hps, ps);
  if (!b) return GPI_ALTERROR;
  Info in;
  if (!ReadInfo(info, in) || in.planes != 1) {
    plat::SetError(PMERR_INV_INFO_TABLE);
    return GPI_ALTERROR;
  }
  if (start < 0 || scans < 0) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return GPI_ALTERROR;
  }
  if (in.bits == 1)
    WriteTable(info, in, kMono, 2);
  else if (in.bits == 4)
    WriteTable(info, in, DefaultColors(), 16);
  else if (in.bits == 8)
    WriteTable(info, in, SystemPalette(), TableSize(in));
  if (start >= b->s.h || !buf) return 0;
  LONG n = std::min(scans, b->s.h - start);
  size_t line = (size_t)LineBytes(b->s.w, in.bits);
  for (LONG i = 0; i < n; i++) ExportLine(b->s, start + i, in.bits, buf + line * (size_t)i);
  return n;
}

LONG APIENTRY GpiSetBitmapBits(HPS hps, LONG start, LONG scans, PBYTE buf, PBITMAPINFO2 info) {
  PS *ps;
  Bitmap *b = SelectedBitmap(hps, ps);
  if (!b) return GPI_ALTERROR;
  Info in;
  if (!ReadInfo(info, in) || in.planes != 1) {
    plat::SetError(PMERR_INV_INFO_TABLE);
    return GPI_ALTERROR;
  }
  if (start < 0 || scans < 0 || (scans && !buf)) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return GPI_ALTERROR;
  }
  if (start >= b->s.h) return 0;
  LONG n = std::min(scans, b->s.h - start);
  size_t line = (size_t)LineBytes(b->s.w, in.bits);
  for (LONG i = 0; i < n; i++) ImportLine(b->s, start + i, in, info, buf + line * (size_t)i);
  return n;
}

// Copies the source rectangle of hpsSource (points 3 and 4; with 3 points the same size as the
// target) onto the target rectangle (points 1 and 2, top and right edge excluded) through the
// raster operation; the pattern is the target's colour. With 2 points there is no source. A
// window PS as source gives what the screen shows in the window's place. Stretching takes the
// nearest source pel (the BBO_ options all act alike).
LONG APIENTRY GpiBitBlt(HPS hpsT, HPS hpsS, LONG count, PPOINTL pt, LONG rop, ULONG) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  PS *t = FindPS(hpsT);
  if (!t) return GPI_ERROR;
  if (!pt || count < 2 || count > 4 || rop < 0 || rop > 255) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return GPI_ERROR;
  }
  bool usesSrc = ((rop >> 2) & 0x33) != (rop & 0x33);
  PS *s = nullptr;
  if (usesSrc) {
    if (count < 3) {
      plat::SetError(PMERR_INVALID_PARAMETERS);
      return GPI_ERROR;
    }
    if (!(s = FindPS(hpsS))) return GPI_ERROR;
  }
  Surface *ts = TargetOf(*t);
  Surface *ss = s ? TargetOf(*s) : nullptr;
  if (!ts || (usesSrc && !ss)) return GPI_OK;
  LONG tx0 = std::min(pt[0].x, pt[1].x), tx1 = std::max(pt[0].x, pt[1].x);
  LONG ty0 = std::min(pt[0].y, pt[1].y), ty1 = std::max(pt[0].y, pt[1].y);
  LONG tw = tx1 - tx0, th = ty1 - ty0;
  if (tw <= 0 || th <= 0) return GPI_OK;
  LONG sx0 = 0, sy0 = 0, sw = tw, sh = th;
  if (usesSrc) {
    sx0 = pt[2].x + s->orgX;
    sy0 = pt[2].y + s->orgY;
    if (count == 4) {
      sw = pt[3].x - pt[2].x;
      sh = pt[3].y - pt[2].y;
      if (sw <= 0 || sh <= 0) return GPI_OK;
    }
  }
  // The source pels: read in place from another surface; from one surface onto itself through
  // a copy, so that overlapping copies read the old pels. src is a view with (0, 0) at the
  // source rectangle's lower left; pels outside the source surface read as black.
  Surface src;
  bool inPlace =
      usesSrc && ss != ts && sx0 >= 0 && sy0 >= 0 && sx0 + sw <= ss->w && sy0 + sh <= ss->h;
  if (inPlace) {
    src.data = ss->Line(sy0) + (size_t)sx0 * (ss->bits / 8);
    src.w = sw;
    src.h = sh;
    src.bits = ss->bits;
    src.stride = ss->stride;
  } else if (usesSrc) {
    src.Alloc(sw, sh, ss->bits);
    for (LONG y = 0; y < sh; y++) {
      LONG yy = sy0 + y;
      if (yy < 0 || yy >= ss->h) continue;
      LONG a = std::max<LONG>(0, -sx0), bnd = std::min<LONG>(sw, ss->w - sx0);
      if (a >= bnd) continue;
      int bpp = ss->bits / 8;
      memcpy(src.Line(y) + (size_t)a * bpp, ss->Line(yy) + (size_t)(sx0 + a) * bpp,
             (size_t)(bnd - a) * bpp);
    }
  }
  uint32_t pat = Rgb(*t, t->color, true);
  Region clip(RECTL{0, 0, ts->w, ts->h});
  if (t->hwnd) clip.Intersect(t->vis);
  if (t->hasClip) {
    Region c = t->clip;
    c.Offset(t->orgX, t->orgY);
    clip.Intersect(c);
  }
  clip.Intersect(RECTL{tx0 + t->orgX, ty0 + t->orgY, tx1 + t->orgX, ty1 + t->orgY});
  bool straight = usesSrc && sw == tw && sh == th;
  for (const RECTL &c : clip.Rects()) {
    for (LONG y = c.yBottom; y < c.yTop; y++) {
      LONG ry = y - (ty0 + t->orgY);
      LONG sy = straight ? ry : ry * sh / th;
      if (rop == ROP_SRCCOPY && straight && src.bits == ts->bits) {
        int bpp = ts->bits / 8;
        LONG rx = c.xLeft - (tx0 + t->orgX);
        memcpy(ts->Line(y) + (size_t)c.xLeft * bpp, src.Line(sy) + (size_t)rx * bpp,
               (size_t)(c.xRight - c.xLeft) * bpp);
        continue;
      }
      for (LONG x = c.xLeft; x < c.xRight; x++) {
        LONG rx = x - (tx0 + t->orgX);
        uint32_t sv = 0;
        if (usesSrc) sv = src.Get(straight ? rx : rx * sw / tw, sy);
        uint32_t dv = ts->Get(x, y);
        ts->Put(x, y, ApplyRop((uint32_t)rop, sv, dv, pat));
      }
    }
  }
  return GPI_OK;
}

}  // extern "C"
