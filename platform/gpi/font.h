/*
 * font.h: the fonts of the GPI. Faces are the DejaVu TrueType fonts, rendered by FreeType in
 * monochrome (no anti-aliasing, so that every pel is the same on every run) at a pel size taken
 * from a presentation-parameter font name "points.Face" at 96 pels per inch. Characters are bytes
 * in the desktop's code page, mapped to Unicode for the glyph lookup. Faces and glyphs are cached
 * for the life of the process.
 */
#ifndef GPI_FONT_H
#define GPI_FONT_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpi {

struct Glyph {
  int left = 0, top = 0;  // from the pen position on the baseline to the bitmap's top left
  int w = 0, h = 0, pitch = 0;
  int advance = 0;
  std::vector<uint8_t> bits;  // 1 bit per pel, most significant bit first, top line first
};

struct Font {
  std::string face;  // "DejaVu Sans", "DejaVu Sans Mono", ...
  int points = 10;
  int pels = 13;                // em size in pels
  int ascent = 0, descent = 0;  // above and below the baseline
  int height = 0;               // ascent + descent (+ line gap in external leading)
  int lineGap = 0;
  int avgWidth = 0, maxAdvance = 0, xHeight = 0;
  bool mono = false, bold = false;
  void *ftFace = nullptr;                    // FT_Face
  std::unique_ptr<const Glyph> glyphs[256];  // owned, so a cache torn down at exit frees them
};

// The font for a name "points.Face name" ("10.System Proportional", "8.Helv", "9.Courier Bold");
// nullptr when no font file can be loaded. The default is "10.System Proportional".
const Font *FindFont(const std::string &nameSize);
const Font *DefaultFont();
const Glyph &GlyphOf(const Font &f, uint8_t ch);
int TextWidth(const Font &f, const char *s, size_t n);

void SetCodePage(int cp);  // the code page of the bytes (default 850)

}  // namespace gpi

#endif
