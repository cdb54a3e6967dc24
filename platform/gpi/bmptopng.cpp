// bmptopng.cpp: converts an image saved by SAVE_IMAGE (the platform's 1.x bitmap format, in a
// bitmap array: "BA" header, "BM" file header, 12-byte information header, palette of 3-byte
// entries, scan lines bottom up) to PNG.
//
//   bmptopng IMAGE.bmp IMAGE.png      exit code 0, 1 with a message on standard error when
//                                     the image cannot be read or converted, 2 bad usage
//
// Pels of 1, 4 and 8 bits go through the palette; 16 bits are 5-6-5, 24 bits blue-green-red.

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "pngfile.h"
#include "surface.h"

namespace {

uint32_t U16(const std::string &s, size_t at) { return (uint8_t)s[at] | (uint8_t)s[at + 1] << 8; }
uint32_t U32(const std::string &s, size_t at) { return U16(s, at) | U16(s, at + 2) << 16; }

int Fail(const std::string &why) {
  fprintf(stderr, "bmptopng: %s\n", why.c_str());
  return 1;
}

const char kHelp[] =
    "usage: bmptopng IMAGE.bmp IMAGE.png\n"
    "\n"
    "Converts an image saved by SAVE_IMAGE (the platform's bitmap format) to PNG.\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "\n"
    "Exit codes: 0 converted; 1 the image cannot be read, is not such a bitmap, or the PNG\n"
    "cannot be written; 2 bad usage.\n";

int Usage(const std::string &what) {
  fprintf(stderr, "bmptopng: %s\nusage: bmptopng IMAGE.bmp IMAGE.png\nTry 'bmptopng --help'.\n",
          what.c_str());
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {nullptr, 0, nullptr, 0}};
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1) {
    if (c == 'h') {
      fputs(kHelp, stdout);
      return 0;
    }
    if (c == 'V') {
      printf("bmptopng %s\n", KIRV_RELEASE);
      return 0;
    }
    return Usage(std::string("unknown option '") + argv[optind - 1] + "'");
  }
  if (argc - optind != 2) return Usage("two files wanted");
  argv += optind - 1;
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[1]);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t base = 0;
  if (b.size() >= 14 && U16(b, 0) == 16706) base = 14;  // "BA": the file header follows
  if (b.size() < base + 26 || U16(b, base) != 19778 || U32(b, base + 14) != 12)
    return Fail("not a 1.x bitmap file");
  uint32_t bitsAt = U32(b, base + 10);
  uint32_t w = U16(b, base + 18), h = U16(b, base + 20), planes = U16(b, base + 22),
           bits = U16(b, base + 24);
  if (planes != 1 || !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24) || !w || !h)
    return Fail("unsupported bitmap");
  size_t palAt = base + 26;
  size_t line = ((bits * w + 31) / 32) * 4;
  if (bitsAt < palAt || b.size() < bitsAt + line * h) return Fail("the file is cut short");
  size_t entries = (bitsAt - palAt) / 3;
  auto pal = [&](uint32_t i) -> uint32_t {
    if (i >= entries) return 0;
    size_t e = palAt + 3 * i;
    return (uint8_t)b[e + 2] << 16 | (uint8_t)b[e + 1] << 8 | (uint8_t)b[e];
  };
  gpi::Surface s;
  if (!s.Alloc((int)w, (int)h, 24)) return Fail("too large");
  for (uint32_t y = 0; y < h; y++) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(b.data()) + bitsAt + line * y;
    for (uint32_t x = 0; x < w; x++) {
      uint32_t c;
      switch (bits) {
        case 1: c = pal((p[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: c = pal((p[x >> 1] >> ((x & 1) ? 0 : 4)) & 15); break;
        case 8: c = pal(p[x]); break;
        case 16: {
          uint32_t v = p[2 * x] | p[2 * x + 1] << 8;
          uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, bl = v & 31;
          c = ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((bl << 3) | (bl >> 2));
          break;
        }
        default: c = (uint32_t)p[3 * x + 2] << 16 | (uint32_t)p[3 * x + 1] << 8 | p[3 * x];
      }
      s.Put((int)x, (int)y, c);
    }
  }
  std::string err = gpi::WritePng(s, 0, 0, (int)w, (int)h, argv[2]);
  return err.empty() ? 0 : Fail(err);
}
