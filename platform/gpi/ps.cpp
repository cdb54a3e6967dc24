// ps.cpp: the handle tables, presentation spaces and their attributes, colours and logical
// colour tables, device contexts and their capabilities (see gpi.h).

#include <algorithm>
#include <map>
#include <mutex>

#include "gpi.h"
#include "pmwin.h"

namespace plat {
void SetError(ERRORID e);
}

namespace gpi {

namespace {

std::recursive_mutex g_mu;
std::map<HPS, std::unique_ptr<PS>> g_ps;
std::map<HDC, std::unique_ptr<DC>> g_dc;
std::map<HRGN, std::unique_ptr<Region>> g_rgn;
std::map<HBITMAP, std::unique_ptr<Bitmap>> g_bmp;
uint32_t g_next = 1;
Surface g_screen;
bool g_hasScreen = false;
int g_defW = 1024, g_defH = 768, g_defBits = 24;

template <class T>
T *Find(std::map<LHANDLE, std::unique_ptr<T>> &m, LHANDLE h, ERRORID err) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  auto it = m.find(h);
  if (it == m.end()) {
    plat::SetError(err);
    return nullptr;
  }
  return it->second.get();
}

// Handles of the kinds differ in their top byte so that one cannot pass for another.
LHANDLE NewHandle(uint32_t kind) { return kind << 24 | (g_next++ & 0xFFFFFF); }

const uint32_t kDefaultColors[16] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF,
                                     0xFFFF00, 0x000000, 0x808080, 0x000080, 0x800000, 0x800080,
                                     0x008000, 0x008080, 0x808000, 0xCCCCCC};

// System colours, SYSCLR_HELPHILITE (-10) first, down to SYSCLR_SHADOWHILITEBGND (-50).
uint32_t g_sys[41] = {
    0xFFFF00,  // -10 help highlight
    0x000080,  // -11 help text
    0xFFFFFF,  // -12 help background
    0xCCCCCC,  // -13 application workspace
    0xCCCCCC,  // -14 inactive border
    0xCCCCCC,  // -15 active border
    0xFFFFFF,  // -16 title text
    0x000000,  // -17 window text
    0x000000,  // -18 menu text
    0x000000,  // -19 window frame
    0xFFFFFF,  // -20 window
    0xCCCCCC,  // -21 menu
    0xCCCCCC,  // -22 inactive title
    0x000080,  // -23 active title
    0x008080,  // -24 desktop background
    0xCCCCCC,  // -25 scroll bar
    0x000000,  // -26 window static text
    0x000000,  // -27 output text
    0xFFFFFF,  // -28 active title text
    0x808080,  // -29 inactive title text
    0x000080,  // -30 active title text background
    0xCCCCCC,  // -31 inactive title text background
    0x000080,  // -32 highlight background
    0xFFFFFF,  // -33 highlight foreground
    0xCCCCCC,  // -34 dialog background
    0xFFFFFF,  // -35 icon text
    0x808080,  // -36 shadow
    0x000080,  // -37 title bottom
    0x000000,  // -38 button default border
    0x808080,  // -39 button dark edge
    0xCCCCCC,  // -40 button face
    0xFFFFFF,  // -41 button light edge
    0xFFFFFF,  // -42 field background
    0xCCCCCC,  // -43 notebook page background
    0x000080,  // -44 menu highlight background
    0xFFFFFF,  // -45 menu highlight text
    0x808080,  // -46 disabled menu text
    0xFFFFFF,  // -47 entry field background
    0x000000,  // -48 shadow text
    0xFFFFFF,  // -49 shadow highlight foreground
    0x808080,  // -50 shadow highlight background
};

}  // namespace

const uint32_t *DefaultColors() { return kDefaultColors; }

uint32_t SysColorRgb(LONG c) {
  if (c > SYSCLR_HELPHILITE || c < SYSCLR_SHADOWHILITEBGND) return 0;
  return g_sys[SYSCLR_HELPHILITE - c];
}

void SetSysColor(LONG c, uint32_t rgb) {
  if (c <= SYSCLR_HELPHILITE && c >= SYSCLR_SHADOWHILITEBGND) g_sys[SYSCLR_HELPHILITE - c] = rgb;
}

void AttachScreen(uint8_t *bits, int w, int h, int bitcount) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  g_screen.Attach(bits, w, h, bitcount);
  g_hasScreen = bits != nullptr;
}

Surface *Screen() { return g_hasScreen ? &g_screen : nullptr; }

void DeviceFormat(int &w, int &h, int &bits) {
  if (g_hasScreen) {
    w = g_screen.w;
    h = g_screen.h;
    bits = g_screen.bits;
    return;
  }
  w = g_defW;
  h = g_defH;
  bits = g_defBits;
}

void SetDefaultDevice(int w, int h, int bits) {
  g_defW = w;
  g_defH = h;
  g_defBits = bits;
}

PS *FindPS(HPS h) { return Find(g_ps, h, PMERR_INV_HPS); }
DC *FindDC(HDC h) { return Find(g_dc, h, PMERR_INV_HDC); }
Region *FindRegion(HRGN h) { return Find(g_rgn, h, PMERR_INV_HRGN); }
Bitmap *FindBitmap(HBITMAP h) { return Find(g_bmp, h, PMERR_INV_HBITMAP); }

HRGN NewRegion(const Region &r) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  HRGN h = NewHandle(0x52);
  g_rgn[h] = std::make_unique<Region>(r);
  return h;
}

bool DeleteRegion(HRGN h) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  for (auto &p : g_ps)
    if (p.second->hasClip && p.second->clipHandle == h) {
      plat::SetError(PMERR_INV_HRGN);
      return false;
    }
  if (!g_rgn.erase(h)) {
    plat::SetError(PMERR_INV_HRGN);
    return false;
  }
  return true;
}

HBITMAP NewBitmap(std::unique_ptr<Bitmap> b) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  HBITMAP h = NewHandle(0x42);
  b->h = h;
  g_bmp[h] = std::move(b);
  return h;
}

bool DeleteBitmapObj(HBITMAP h) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  auto it = g_bmp.find(h);
  if (it == g_bmp.end()) {
    plat::SetError(PMERR_INV_HBITMAP);
    return false;
  }
  if (it->second->selectedIn) {
    plat::SetError(PMERR_BITMAP_IS_SELECTED);
    return false;
  }
  g_bmp.erase(it);
  return true;
}

std::recursive_mutex &Lock() { return g_mu; }

HPS NewWindowPS(HWND hwnd, LONG orgX, LONG orgY, const Region &vis) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  auto ps = std::make_unique<PS>();
  ps->h = NewHandle(0x50);
  ps->micro = true;
  ps->hwnd = hwnd;
  ps->orgX = orgX;
  ps->orgY = orgY;
  ps->vis = vis;
  HPS h = ps->h;
  g_ps[h] = std::move(ps);
  return h;
}

void SetVisRegion(HPS h, const Region &vis) {
  if (PS *ps = FindPS(h)) ps->vis = vis;
}

void FreePS(HPS h) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  auto it = g_ps.find(h);
  if (it == g_ps.end()) return;
  if (it->second->bitmap) it->second->bitmap->selectedIn = 0;
  for (auto &d : g_dc)
    if (d.second->ps == h) d.second->ps = 0;
  g_ps.erase(it);
}

uint32_t Rgb(const PS &ps, LONG c, bool fore) {
  if (c == CLR_DEFAULT) c = fore ? CLR_NEUTRAL : CLR_BACKGROUND;
  if (c == CLR_WHITE) return 0xFFFFFF;
  if (c == CLR_BLACK) return 0x000000;
  if (c == CLR_FALSE) return 0x000000;
  if (c == CLR_TRUE) return 0xFFFFFF;
  if (c <= SYSCLR_HELPHILITE && c >= SYSCLR_SHADOWHILITEBGND) return SysColorRgb(c);
  if (ps.rgbMode) return (uint32_t)c & 0xFFFFFF;
  if (c >= 0 && (size_t)c < ps.lct.size()) return ps.lct[(size_t)c];
  if (c >= 0 && c < 16 && ps.lct.empty()) return kDefaultColors[c];
  return fore ? 0x000000 : 0xFFFFFF;
}

const Font *FontOf(const PS &ps) { return ps.font ? ps.font : DefaultFont(); }

Surface *TargetOf(const PS &ps) {
  if (ps.hwnd) return Screen();
  return ps.bitmap ? &ps.bitmap->s : nullptr;
}

}  // namespace gpi

using namespace gpi;

namespace {
bool ValidColor(const PS &ps, LONG c) {
  if (ps.rgbMode)
    return c >= CLR_FALSE || (c <= SYSCLR_HELPHILITE && c >= SYSCLR_SHADOWHILITEBGND) ||
           c == CLR_DEFAULT;
  if (c >= CLR_FALSE && c < 0) return true;
  if (c <= SYSCLR_HELPHILITE && c >= SYSCLR_SHADOWHILITEBGND) return true;
  size_t n = ps.lct.empty() ? 16 : ps.lct.size();
  return c >= 0 && (size_t)c < n;
}
}  // namespace

extern "C" {

HDC APIENTRY DevOpenDC(HAB, LONG lType, PCSZ pszToken, LONG, PDEVOPENDATA, HDC) {
  if (lType != OD_MEMORY || !pszToken) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(g_mu);
  auto dc = std::make_unique<DC>();
  dc->h = NewHandle(0x44);
  dc->type = lType;
  HDC h = dc->h;
  g_dc[h] = std::move(dc);
  return h;
}

HMF APIENTRY DevCloseDC(HDC hdc) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  auto it = g_dc.find(hdc);
  if (it == g_dc.end()) {
    plat::SetError(PMERR_INV_HDC);
    return (HMF)DEV_ERROR;
  }
  if (PS *ps = it->second->ps ? FindPS(it->second->ps) : nullptr) ps->hdc = 0;
  g_dc.erase(it);
  return (HMF)DEV_OK;
}

BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG al) {
  if (!FindDC(hdc)) return FALSE;
  if (lStart < 0 || lCount < 0 || (!al && lCount)) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  int w, h, bits;
  DeviceFormat(w, h, bits);
  const Font *f = DefaultFont();
  LONG caps[CAPS_COUNT] = {};
  caps[CAPS_FAMILY] = 8;      // memory device
  caps[CAPS_TECHNOLOGY] = 2;  // raster display
  caps[CAPS_DRIVER_VERSION] = 1;
  caps[CAPS_HEIGHT] = h;
  caps[CAPS_WIDTH] = w;
  caps[CAPS_CHAR_HEIGHT] = f ? f->height : 16;
  caps[CAPS_CHAR_WIDTH] = f ? f->avgWidth : 8;
  caps[CAPS_HEIGHT_IN_CHARS] = h / std::max<LONG>(1, caps[CAPS_CHAR_HEIGHT]);
  caps[CAPS_WIDTH_IN_CHARS] = w / std::max<LONG>(1, caps[CAPS_CHAR_WIDTH]);
  caps[CAPS_VERTICAL_RESOLUTION] = 3780;  // pels per metre, 96 per inch
  caps[CAPS_HORIZONTAL_RESOLUTION] = 3780;
  caps[CAPS_SMALL_CHAR_HEIGHT] = caps[CAPS_CHAR_HEIGHT];
  caps[CAPS_SMALL_CHAR_WIDTH] = caps[CAPS_CHAR_WIDTH];
  caps[CAPS_COLORS] = bits == 8 ? 256 : bits == 16 ? 65536 : 16777216;
  caps[CAPS_COLOR_PLANES] = 1;
  caps[CAPS_COLOR_BITCOUNT] = bits;
  caps[CAPS_COLOR_TABLE_SUPPORT] = 1;
  caps[CAPS_MOUSE_BUTTONS] = 3;
  for (LONG i = 0; i < lCount; i++) al[i] = lStart + i < CAPS_COUNT ? caps[lStart + i] : 0;
  return TRUE;
}

HPS APIENTRY GpiCreatePS(HAB, HDC hdc, PSIZEL psizl, ULONG fl) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  DC *dc = nullptr;
  if (fl & GPIA_ASSOC) {
    if (!(dc = FindDC(hdc))) return 0;
    if (dc->ps) {
      plat::SetError(PMERR_INVALID_PARAMETERS);
      return 0;
    }
  }
  auto ps = std::make_unique<PS>();
  ps->h = NewHandle(0x50);
  ps->micro = (fl & GPIT_MICRO) != 0;
  if (psizl) ps->size = *psizl;
  if (dc) {
    ps->hdc = hdc;
    dc->ps = ps->h;
  }
  HPS h = ps->h;
  g_ps[h] = std::move(ps);
  return h;
}

BOOL APIENTRY GpiAssociate(HPS hps, HDC hdc) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  PS *ps = FindPS(hps);
  if (!ps || ps->hwnd) return FALSE;
  if (hdc == 0) {
    if (DC *old = ps->hdc ? FindDC(ps->hdc) : nullptr) old->ps = 0;
    ps->hdc = 0;
    return TRUE;
  }
  DC *dc = FindDC(hdc);
  if (!dc || dc->ps || ps->hdc) {
    if (dc) plat::SetError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  dc->ps = hps;
  ps->hdc = hdc;
  return TRUE;
}

HDC APIENTRY GpiQueryDevice(HPS hps) {
  PS *ps = FindPS(hps);
  return ps ? ps->hdc : 0;
}

BOOL APIENTRY GpiDestroyPS(HPS hps) {
  std::lock_guard<std::recursive_mutex> g(g_mu);
  PS *ps = FindPS(hps);
  if (!ps) return FALSE;
  if (ps->hwnd) {
    plat::SetError(PMERR_INV_HPS);
    return FALSE;
  }  // WinReleasePS frees those
  FreePS(hps);
  return TRUE;
}

BOOL APIENTRY GpiSetColor(HPS hps, LONG c) {
  PS *ps = FindPS(hps);
  if (!ps) return FALSE;
  if (!ValidColor(*ps, c)) {
    plat::SetError(PMERR_INV_COLOR_INDEX);
    return FALSE;
  }
  ps->color = c;
  return TRUE;
}
LONG APIENTRY GpiQueryColor(HPS hps) {
  PS *ps = FindPS(hps);
  return ps ? ps->color : CLR_ERROR;
}
BOOL APIENTRY GpiSetBackColor(HPS hps, LONG c) {
  PS *ps = FindPS(hps);
  if (!ps) return FALSE;
  if (!ValidColor(*ps, c)) {
    plat::SetError(PMERR_INV_COLOR_INDEX);
    return FALSE;
  }
  ps->backColor = c;
  return TRUE;
}
LONG APIENTRY GpiQueryBackColor(HPS hps) {
  PS *ps = FindPS(hps);
  return ps ? ps->backColor : CLR_ERROR;
}
BOOL APIENTRY GpiSetMix(HPS hps, LONG m) {
  PS *ps = FindPS(hps);
  if (!ps) return FALSE;
  if (m < FM_DEFAULT || m > FM_ONE || m == 3) {
    plat::SetError(PMERR_INV_MIX_ATTR);
    return FALSE;
  }
  ps->mix = m;
  return TRUE;
}
LONG APIENTRY GpiQueryMix(HPS hps) {
  PS *ps = FindPS(hps);
  return ps ? ps->mix : FM_ERROR;
}
BOOL APIENTRY GpiSetBackMix(HPS hps, LONG m) {
  PS *ps = FindPS(hps);
  if (!ps) return FALSE;
  if (m != BM_DEFAULT && m != BM_OR && m != BM_OVERPAINT && m != BM_LEAVEALONE) {
    plat::SetError(PMERR_INV_MIX_ATTR);
    return FALSE;
  }
  ps->backMix = m;
  return TRUE;
}
LONG APIENTRY GpiQueryBackMix(HPS hps) {
  PS *ps = FindPS(hps);
  return ps ? ps->backMix : FM_ERROR;
}

// LCOLF_CONSECRGB: alTable holds lCount RGB values for the indices from lStart. LCOLF_INDRGB:
// pairs of index and RGB value. LCOLF_RGB: colours are RGB values from now on. LCOL_RESET
// restores the default table first.
BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG fl, LONG fmt, LONG lStart, LONG lCount,
                                     PLONG al) {
  PS *ps = FindPS(hps);
  if (!ps) return FALSE;
  if (lCount < 0 || (lCount > 0 && !al)) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  if (fl & LCOL_RESET) {
    ps->lct.clear();
    ps->rgbMode = false;
  }
  auto ensure = [&](size_t n) {
    if (ps->lct.empty()) ps->lct.assign(kDefaultColors, kDefaultColors + 16);
    if (ps->lct.size() < n) ps->lct.resize(n, 0);
  };
  switch (fmt) {
    case LCOLF_DEFAULT:
      if (!(fl & LCOL_RESET)) {
        ps->lct.clear();
        ps->rgbMode = false;
      }
      return TRUE;
    case LCOLF_RGB: ps->rgbMode = true; return TRUE;
    case LCOLF_CONSECRGB:
      if (lStart < 0 || lStart + lCount > 65536) {
        plat::SetError(PMERR_INV_COLOR_INDEX);
        return FALSE;
      }
      ensure((size_t)(lStart + lCount));
      for (LONG i = 0; i < lCount; i++) ps->lct[(size_t)(lStart + i)] = (uint32_t)al[i] & 0xFFFFFF;
      ps->rgbMode = false;
      return TRUE;
    case LCOLF_INDRGB:
      if (lCount % 2) {
        plat::SetError(PMERR_INVALID_PARAMETERS);
        return FALSE;
      }
      for (LONG i = 0; i < lCount; i += 2) {
        if (al[i] < 0 || al[i] >= 65536) {
          plat::SetError(PMERR_INV_COLOR_INDEX);
          return FALSE;
        }
        ensure((size_t)al[i] + 1);
        ps->lct[(size_t)al[i]] = (uint32_t)al[i + 1] & 0xFFFFFF;
      }
      ps->rgbMode = false;
      return TRUE;
  }
  plat::SetError(PMERR_INVALID_PARAMETERS);
  return FALSE;
}

// The distinct colours the device can show: the 256 palette colours of an 8-bit device; a
// device of 16 or 24 bits shows any colour and reports the 16 default colours.
LONG APIENTRY GpiQueryRealColors(HPS hps, ULONG, LONG lStart, LONG lCount, PLONG al) {
  PS *ps = FindPS(hps);
  if (!ps) return GPI_ALTERROR;
  if (lStart < 0 || lCount < 0 || (lCount && !al)) {
    plat::SetError(PMERR_INVALID_PARAMETERS);
    return GPI_ALTERROR;
  }
  int w, h, bits;
  DeviceFormat(w, h, bits);
  const uint32_t *src = bits == 8 ? SystemPalette() : kDefaultColors;
  LONG total = bits == 8 ? 256 : 16, n = 0;
  for (LONG i = lStart; i < total && n < lCount; i++) al[n++] = (LONG)src[i];
  return n;
}

LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG, LONG rgb) {
  PS *ps = FindPS(hps);
  if (!ps) return GPI_ALTERROR;
  uint32_t c = (uint32_t)rgb & 0xFFFFFF;
  if (ps->rgbMode) return (LONG)c;
  const uint32_t *t = ps->lct.empty() ? kDefaultColors : ps->lct.data();
  size_t n = ps->lct.empty() ? 16 : ps->lct.size();
  LONG best = 0;
  long bestD = -1;
  for (size_t i = 0; i < n; i++) {
    long dr = (long)(c >> 16 & 255) - (long)(t[i] >> 16 & 255);
    long dg = (long)(c >> 8 & 255) - (long)(t[i] >> 8 & 255);
    long db = (long)(c & 255) - (long)(t[i] & 255);
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = (LONG)i;
    }
    if (d == 0) break;
  }
  return best;
}

LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG, LONG idx) {
  PS *ps = FindPS(hps);
  if (!ps) return GPI_ALTERROR;
  if (!ps->rgbMode && !ValidColor(*ps, idx)) {
    plat::SetError(PMERR_INV_COLOR_INDEX);
    return GPI_ALTERROR;
  }
  return (LONG)Rgb(*ps, idx, true);
}

}  // extern "C"
