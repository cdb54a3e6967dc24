/*
 * gpi.h: the objects behind the GPI's handles, shared by the pieces of platform/gpi and by the
 * window painting of platform/pm. A presentation space draws into a surface: the screen (a
 * window's PS, origin at the window's lower left on the screen, clipped to the window's visible
 * region) or the bitmap selected into a memory device context's PS. Handles are process-local
 * numbers; one mutex guards the tables, and a PS is used by one thread at a time as in PM.
 */
#ifndef GPI_GPI_H
#define GPI_GPI_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "font.h"
#include "os2def.h"
#include "pmgpi.h"
#include "region.h"
#include "surface.h"

namespace gpi {

struct Bitmap;

struct DC {
  HDC h = 0;
  LONG type = 0;  // OD_MEMORY
  HPS ps = 0;     // associated PS
};

struct PS {
  HPS h = 0;
  bool micro = false;
  HWND hwnd = 0;             // window PS (0 for a memory PS)
  HDC hdc = 0;               // memory DC (0 for a window PS)
  Bitmap *bitmap = nullptr;  // bitmap selected into a memory PS
  SIZEL size{0, 0};
  LONG orgX = 0, orgY = 0;  // device position of the PS origin
  Region vis;               // window PS: visible region in device coordinates
  bool hasClip = false;
  Region clip;          // application clip region, PS coordinates
  HRGN clipHandle = 0;  // the region set by GpiSetClipRegion (0: clip rectangles)
  LONG color = CLR_DEFAULT, backColor = CLR_DEFAULT;
  LONG mix = FM_DEFAULT, backMix = BM_DEFAULT;
  POINTL pos{0, 0};
  bool rgbMode = false;       // LCOLF_RGB
  std::vector<uint32_t> lct;  // index -> RGB (empty: the default table)
  const Font *font = nullptr;
  bool paint = false;    // made by WinBeginPaint
  uint32_t treeSeq = 0;  // window PS: the window table's change counter when made
};

struct Bitmap {
  HBITMAP h = 0;
  Surface s;
  int bitCount = 24;  // as created (1, 4, 8, 16, 24)
  HPS selectedIn = 0;
};

// The screen: set by the desktop connection (the shared framebuffer), read by window PSs.
void AttachScreen(uint8_t *bits, int w, int h, int bitcount);
Surface *Screen();
// The device that memory DCs are compatible with: the screen, or without a desktop a
// 1024 x 768 device of 24 bits (tests set another with SetDefaultDevice).
void DeviceFormat(int &w, int &h, int &bits);
void SetDefaultDevice(int w, int h, int bits);

// Handle tables. Lookups return nullptr for unknown handles (and set PMERR_INV_HPS etc.).
PS *FindPS(HPS h);
DC *FindDC(HDC h);
Bitmap *FindBitmap(HBITMAP h);
Region *FindRegion(HRGN h);
HRGN NewRegion(const Region &r);
bool DeleteRegion(HRGN h);  // fails while a PS uses it as its clip region
HBITMAP NewBitmap(std::unique_ptr<Bitmap> b);
bool DeleteBitmapObj(HBITMAP h);  // fails while selected
std::recursive_mutex &Lock();     // the tables' mutex, for multi-step changes

// Window presentation spaces (platform/pm makes them; the tree gives the visible region).
HPS NewWindowPS(HWND hwnd, LONG orgX, LONG orgY, const Region &visDevice);
void SetVisRegion(HPS h, const Region &visDevice);
void FreePS(HPS h);

// Colours: the RGB value of a colour of the PS (index, CLR_*, SYSCLR_* or RGB), and of a
// system colour.
uint32_t Rgb(const PS &ps, LONG color, bool fore);
uint32_t SysColorRgb(LONG sysclr);
void SetSysColor(LONG sysclr, uint32_t rgb);
const uint32_t *DefaultColors();  // the 16 default colours, CLR_BACKGROUND first

// Drawing inside the PS's clip, coordinates of the PS.
Surface *TargetOf(const PS &ps);
void FillRect(PS &ps, const RECTL &r, uint32_t rgb, LONG mix);
void PutPel(PS &ps, LONG x, LONG y, uint32_t rgb, LONG mix);
// Text on the baseline at (x, y) in the PS's font and foreground colour (mix FM_DEFAULT: the
// PS's mix); every pel of a glyph is tested against the clip. Returns the width drawn.
int DrawText(PS &ps, LONG x, LONG y, const char *s, size_t n, uint32_t rgb, LONG mix);
const Font *FontOf(const PS &ps);

// Copies a rectangle from one surface to another through a raster operation.
uint32_t ApplyRop(uint32_t rop, uint32_t s, uint32_t d, uint32_t p);

}  // namespace gpi

#endif
