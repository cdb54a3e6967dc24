/*
 * pngfile.h: PNG files of surfaces through libpng: a rectangle of a surface written as 8-bit RGB
 * (top line first, as PNG stores it), and a PNG read back into RGB values for comparisons.
 */
#ifndef GPI_PNG_H
#define GPI_PNG_H

#include <cstdint>
#include <string>
#include <vector>

#include "surface.h"

namespace gpi {

// Writes the pels x .. x+w-1, y .. y+h-1 (surface coordinates, origin at the lower left; the
// rectangle must lie inside the surface). Returns "" or the reason of the failure.
std::string WritePng(const Surface &s, int x, int y, int w, int h, const std::string &path);

// Reads a PNG as 0xRRGGBB values, top line first. Returns "" or the reason of the failure.
std::string ReadPng(const std::string &path, int &w, int &h, std::vector<uint32_t> &rgb);

}  // namespace gpi

#endif
