// pngfile.cpp: PNG writing and reading with libpng (see png.h).

#include "pngfile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace gpi {

namespace {
struct File {
  FILE *f;
  ~File() {
    if (f) fclose(f);
  }
};
}  // namespace

std::string WritePng(const Surface &s, int x, int y, int w, int h, const std::string &path) {
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > s.w || y + h > s.h)
    return "empty or outside the screen";
  File out{fopen(path.c_str(), "wb")};
  if (!out.f) return "cannot write " + path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  std::vector<uint8_t> row((size_t)w * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "cannot write " + path;
  }
  png_init_io(png, out.f);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int line = y + h - 1; line >= y; line--) {
    for (int i = 0; i < w; i++) {
      uint32_t c = s.Get(x + i, line);
      row[3 * i] = (uint8_t)(c >> 16);
      row[3 * i + 1] = (uint8_t)(c >> 8);
      row[3 * i + 2] = (uint8_t)c;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (fflush(out.f) != 0) return "cannot write " + path;
  return "";
}

std::string ReadPng(const std::string &path, int &w, int &h, std::vector<uint32_t> &rgb) {
  File in{fopen(path.c_str(), "rb")};
  if (!in.f) return "cannot read " + path;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "not a PNG file: " + path;
  }
  png_init_io(png, in.f);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  w = (int)png_get_image_width(png, info);
  h = (int)png_get_image_height(png, info);
  if (w <= 0 || h <= 0 || w > 32768 || h > 32768) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "bad size";
  }
  std::vector<uint8_t> row(png_get_rowbytes(png, info));
  rgb.assign((size_t)w * h, 0);
  for (int y = 0; y < h; y++) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < w; x++)
      rgb[(size_t)y * w + x] =
          (uint32_t)row[3 * x] << 16 | (uint32_t)row[3 * x + 1] << 8 | row[3 * x + 2];
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return "";
}

}  // namespace gpi
