// surface.cpp: pels of a surface in the three device formats and the system palette of 8-bit
// devices (see surface.h).

#include "surface.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace gpi {

namespace {

struct Palette {
  uint32_t rgb[256];
  std::unordered_map<uint32_t, uint8_t> exact;
  uint8_t cube[32 * 32 * 32];  // nearest entry of each 15-bit colour
};

const Palette &Pal() {
  static Palette *p = [] {
    auto *pal = new Palette;
    static const uint32_t kDefault[16] = {
        0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
        0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC};
    int n = 0;
    for (uint32_t c : kDefault) pal->rgb[n++] = c;
    for (int r = 0; r < 6; r++)
      for (int g = 0; g < 6; g++)
        for (int b = 0; b < 6; b++)
          pal->rgb[n++] = (uint32_t)(r * 51) << 16 | (uint32_t)(g * 51) << 8 | (uint32_t)(b * 51);
    for (int k = 0; k < 24; k++) {
      uint32_t v = (uint32_t)(8 + k * 10);
      pal->rgb[n++] = v << 16 | v << 8 | v;
    }
    for (int i = 255; i >= 0; i--) pal->exact[pal->rgb[i]] = (uint8_t)i;
    for (int c = 0; c < 32 * 32 * 32; c++) {
      int r = ((c >> 10) & 31) * 255 / 31, g = ((c >> 5) & 31) * 255 / 31, b = (c & 31) * 255 / 31;
      int best = 0, bestD = 1 << 30;
      for (int i = 0; i < 256; i++) {
        int dr = r - (int)(pal->rgb[i] >> 16 & 255), dg = g - (int)(pal->rgb[i] >> 8 & 255),
            db = b - (int)(pal->rgb[i] & 255);
        int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (d < bestD) {
          bestD = d;
          best = i;
        }
      }
      pal->cube[c] = (uint8_t)best;
    }
    return pal;
  }();
  return *p;
}

}  // namespace

const uint32_t *SystemPalette() { return Pal().rgb; }

uint8_t NearestIndex(uint32_t rgb) {
  const Palette &p = Pal();
  rgb &= 0xFFFFFF;
  auto it = p.exact.find(rgb);
  if (it != p.exact.end()) return it->second;
  return p.cube[((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31)];
}

bool Surface::Alloc(int width, int height, int bitcount) {
  if (width <= 0 || height <= 0 || (bitcount != 8 && bitcount != 16 && bitcount != 24))
    return false;
  size_t line = (size_t)LineBytes(width, bitcount);
  if ((size_t)height > (size_t(1) << 30) / line) return false;  // more than 1 GiB of pels
  own.assign(line * (size_t)height, 0);
  if (bitcount == 8) memset(own.data(), 7, own.size());  // black through the palette
  w = width;
  h = height;
  bits = bitcount;
  stride = (int)line;
  data = own.data();
  return true;
}

void Surface::Attach(uint8_t *p, int width, int height, int bitcount) {
  own.clear();
  data = p;
  w = width;
  h = height;
  bits = bitcount;
  stride = LineBytes(width, bitcount);
}

uint32_t Surface::Encode(uint32_t rgb) const {
  switch (bits) {
    case 8: return NearestIndex(rgb);
    case 16: return ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F);
    default: return rgb & 0xFFFFFF;
  }
}

uint32_t Surface::Decode(uint32_t raw) const {
  switch (bits) {
    case 8: return SystemPalette()[raw & 255];
    case 16: {
      uint32_t r = (raw >> 11) & 31, g = (raw >> 5) & 63, b = raw & 31;
      return ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
    }
    default: return raw & 0xFFFFFF;
  }
}

uint32_t Surface::Raw(int x, int y) const {
  const uint8_t *p = Line(y);
  switch (bits) {
    case 8: return p[x];
    case 16: return (uint32_t)p[2 * x] | (uint32_t)p[2 * x + 1] << 8;
    default: p += 3 * x; return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
  }
}

void Surface::PutRaw(int x, int y, uint32_t raw) {
  uint8_t *p = Line(y);
  switch (bits) {
    case 8: p[x] = (uint8_t)raw; break;
    case 16:
      p[2 * x] = (uint8_t)raw;
      p[2 * x + 1] = (uint8_t)(raw >> 8);
      break;
    default:
      p += 3 * x;
      p[0] = (uint8_t)raw;
      p[1] = (uint8_t)(raw >> 8);
      p[2] = (uint8_t)(raw >> 16);
  }
}

uint32_t Surface::Get(int x, int y) const { return Decode(Raw(x, y)); }
void Surface::Put(int x, int y, uint32_t rgb) { PutRaw(x, y, Encode(rgb)); }

void Surface::Span(int x0, int x1, int y, uint32_t rgb) {
  if (x0 >= x1) return;
  uint32_t raw = Encode(rgb);
  uint8_t *p = Line(y);
  if (bits == 8) {
    memset(p + x0, (int)raw, (size_t)(x1 - x0));
    return;
  }
  // one pel, then the filled part copied onto the rest, doubling each time
  size_t bpp = (size_t)bits / 8, total = (size_t)(x1 - x0) * bpp, done = bpp;
  uint8_t *d = p + (size_t)x0 * bpp;
  PutRaw(x0, y, raw);
  while (done < total) {
    size_t n = std::min(done, total - done);
    memcpy(d + done, d, n);
    done += n;
  }
}

}  // namespace gpi
