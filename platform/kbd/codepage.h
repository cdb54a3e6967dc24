/*
 * codepage.h: the desktop's single-byte code pages (850, 437, 1252). The table from Unicode to
 * bytes is generated at start from the C library's iconv converters, never typed in: every byte
 * 0..255 is converted to Unicode once and the inverse is kept.
 */
#ifndef PLAT_KBD_CODEPAGE_H
#define PLAT_KBD_CODEPAGE_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace plat::kbd {

class CodePage {
 public:
  // The code page `number` (850, 437 or 1252); nullptr and a reason in err for any other.
  static std::unique_ptr<CodePage> Open(int number, std::string &err);

  int number() const { return number_; }
  // The byte for a character, 0 when the code page has none (and for U+0000).
  uint8_t FromUnicode(char32_t c) const;
  // The character of a byte, 0 for a byte the code page leaves undefined.
  char32_t ToUnicode(uint8_t b) const { return toUni_[b]; }

 private:
  int number_ = 0;
  char32_t toUni_[256] = {};
  std::unordered_map<char32_t, uint8_t> fromUni_;
};

// True for the code pages the desktop offers.
bool KnownCodePage(int number);

}  // namespace plat::kbd

#endif
