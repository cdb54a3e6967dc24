// font.cpp: FreeType faces and monochrome glyphs for the GPI's text (see font.h).

#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

namespace gpi {

namespace {

constexpr const char *kFontDir = "/usr/share/fonts/truetype/dejavu/";

std::mutex g_mu;
FT_Library g_lib = nullptr;
std::map<std::string, std::unique_ptr<Font>> g_fonts;
int g_codePage = 850;
uint32_t g_unicode[256];
bool g_mapped = false;

void MapCodePage() {
  for (int i = 0; i < 256; i++) g_unicode[i] = (uint32_t)i;
  std::string cp = "CP" + std::to_string(g_codePage);
  iconv_t cd = iconv_open("UTF-32LE", cp.c_str());
  if (cd != (iconv_t)-1) {
    for (int i = 128; i < 256; i++) {
      char in = (char)i;
      uint32_t out = 0;
      char *ip = &in, *op = reinterpret_cast<char *>(&out);
      size_t il = 1, ol = 4;
      if (iconv(cd, &ip, &il, &op, &ol) != (size_t)-1 && ol == 0) g_unicode[i] = out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
  }
  g_mapped = true;
}

std::string Lower(std::string s) {
  for (char &c : s) c = (char)tolower((unsigned char)c);
  return s;
}

// Loads the font for a face name and point size; called with g_mu held.
std::unique_ptr<Font> Load(const std::string &face, int points) {
  if (!g_lib && FT_Init_FreeType(&g_lib)) return nullptr;
  std::string l = Lower(face);
  bool mono = l.find("mono") != std::string::npos || l.find("courier") != std::string::npos;
  bool bold = l.find("bold") != std::string::npos;
  std::string file = std::string(kFontDir) + (mono ? "DejaVuSansMono" : "DejaVuSans") +
                     (bold ? "-Bold" : "") + ".ttf";
  FT_Face f = nullptr;
  if (FT_New_Face(g_lib, file.c_str(), 0, &f)) return nullptr;
  auto font = std::make_unique<Font>();
  font->face = std::string(mono ? "DejaVu Sans Mono" : "DejaVu Sans") + (bold ? " Bold" : "");
  font->points = points;
  font->pels = std::max(4, (points * 96 + 36) / 72);
  font->mono = mono;
  font->bold = bold;
  FT_Set_Pixel_Sizes(f, 0, (FT_UInt)font->pels);
  font->ftFace = f;
  font->ascent = (int)((f->size->metrics.ascender + 63) >> 6);
  font->descent = (int)((-f->size->metrics.descender + 63) >> 6);
  font->height = font->ascent + font->descent;
  font->lineGap = std::max(0, (int)((f->size->metrics.height + 63) >> 6) - font->height);
  font->maxAdvance = (int)((f->size->metrics.max_advance + 63) >> 6);
  return font;
}

std::unique_ptr<const Glyph> Render(const Font &font, uint8_t ch) {
  auto *f = static_cast<FT_Face>(font.ftFace);
  auto g = std::make_unique<Glyph>();
  if (!FT_Load_Char(f, g_unicode[ch], FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) {
    FT_GlyphSlot s = f->glyph;
    g->left = s->bitmap_left;
    g->top = s->bitmap_top;
    g->w = (int)s->bitmap.width;
    g->h = (int)s->bitmap.rows;
    g->pitch = std::abs(s->bitmap.pitch);
    g->advance = (int)((s->advance.x + 32) >> 6);
    if (s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO && g->h > 0)
      g->bits.assign(s->bitmap.buffer, s->bitmap.buffer + (size_t)g->pitch * g->h);
    else
      g->w = g->h = 0;
  }
  return g;
}

void Finish(Font &font) {
  for (int c = 0; c < 256; c++) font.glyphs[c] = Render(font, (uint8_t)c);
  const Glyph *x = font.glyphs[(uint8_t)'x'].get();
  font.xHeight = x->top;
  int sum = 0, n = 0;
  for (int c = 'a'; c <= 'z'; c++) {
    sum += font.glyphs[c]->advance;
    n++;
  }
  sum += font.glyphs[(uint8_t)' ']->advance;
  font.avgWidth = (sum + (n + 1) / 2) / (n + 1);
}

}  // namespace

void SetCodePage(int cp) {
  std::lock_guard<std::mutex> g(g_mu);
  if (!g_fonts.empty()) return;  // fonts in use keep the code page they were made with
  g_codePage = cp;
  MapCodePage();
}

const Font *FindFont(const std::string &nameSize) {
  int points = 10;
  std::string face = "System Proportional";
  size_t dot = nameSize.find('.');
  if (dot != std::string::npos && dot > 0) {
    int p = atoi(nameSize.substr(0, dot).c_str());
    if (p >= 1 && p <= 200) points = p;
    face = nameSize.substr(dot + 1);
  }
  std::string key = std::to_string(points) + "." + Lower(face);
  std::lock_guard<std::mutex> g(g_mu);
  if (!g_mapped) MapCodePage();
  auto it = g_fonts.find(key);
  if (it != g_fonts.end()) return it->second.get();
  auto f = Load(face, points);
  if (!f) return nullptr;
  Finish(*f);
  return (g_fonts[key] = std::move(f)).get();
}

const Font *DefaultFont() { return FindFont("10.System Proportional"); }

const Glyph &GlyphOf(const Font &f, uint8_t ch) { return *f.glyphs[ch]; }

int TextWidth(const Font &f, const char *s, size_t n) {
  int w = 0;
  for (size_t i = 0; i < n; i++) w += f.glyphs[(uint8_t)s[i]]->advance;
  return w;
}

}  // namespace gpi
