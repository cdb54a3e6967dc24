/*
 * typing.h: the other way round from the translation: which keystrokes of a layout type a
 * character, as a person would type it. Plain keys come first, in the states Normal, Shift,
 * AltGr and Shift+AltGr in that order (within a state the lowest scan code); a character that only
 * a dead key gives is the dead key followed by a second key.
 */
#ifndef PLAT_KBD_TYPING_H
#define PLAT_KBD_TYPING_H

#include "layout.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace plat::kbd {

struct Stroke {
  uint8_t scan;
  uint16_t word;  // shift-state word: 0, kLeftShift, kRightAlt | kAlt, or both
};

class Typist {
 public:
  explicit Typist(const Layout &layout);
  // The keystrokes for c (one, or a dead key and a second one); false when none types it.
  bool Strokes(char32_t c, std::vector<Stroke> &out) const;
  // The scan code and state of a keysym on this layout (Normal, then Shift), 0 when none.
  Stroke KeyOf(uint32_t sym) const;

 private:
  std::unordered_map<char32_t, std::vector<Stroke>> table_;
  std::unordered_map<uint32_t, Stroke> syms_;
};

}  // namespace plat::kbd

#endif
