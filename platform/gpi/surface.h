/*
 * surface.h: a rectangle of pels in one of the device formats (8 bits through the system
 * palette, 16 bits as 5-6-5, 24 bits as blue-green-red bytes), stored bottom line first so that
 * PM coordinates (origin at the lower left) index it directly. The screen is a surface over the
 * desktop's shared framebuffer; bitmaps own theirs. Colours go in and out as 0xRRGGBB values;
 * an 8-bit surface keeps the index of the nearest palette entry.
 */
#ifndef GPI_SURFACE_H
#define GPI_SURFACE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpi {

// The 256 colours of 8-bit devices: the 16 default colours (CLR_BACKGROUND .. CLR_PALEGRAY),
// a 6 x 6 x 6 colour cube and 24 greys.
const uint32_t *SystemPalette();
uint8_t NearestIndex(uint32_t rgb);  // exact entries first, then the nearest by distance

// Bytes of one line of a device-format surface, rounded to 4 as bitmap lines are.
inline int LineBytes(int width, int bits) { return ((bits * width + 31) / 32) * 4; }

struct Surface {
  int w = 0, h = 0;
  int bits = 24;             // 8, 16 or 24
  int stride = 0;            // bytes per line
  uint8_t *data = nullptr;   // line 0 is the bottom line
  std::vector<uint8_t> own;  // storage when the surface owns its pels

  bool Alloc(int width, int height, int bitcount);                  // owned, zero (black) pels
  void Attach(uint8_t *bits, int width, int height, int bitcount);  // over foreign memory

  uint8_t *Line(int y) const { return data + (size_t)y * stride; }
  uint32_t Get(int x, int y) const;  // 0xRRGGBB
  void Put(int x, int y, uint32_t rgb);
  void Span(int x0, int x1, int y, uint32_t rgb);  // pels x0 .. x1-1 of line y
  uint32_t Encode(uint32_t rgb) const;             // device value of a colour
  uint32_t Decode(uint32_t raw) const;
  uint32_t Raw(int x, int y) const;
  void PutRaw(int x, int y, uint32_t raw);
};

}  // namespace gpi

#endif
