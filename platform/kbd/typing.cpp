/*
 * typing.cpp: the table of keystrokes per character, built once from the layout.
 */
#include "typing.h"

namespace plat::kbd {

namespace {
constexpr uint16_t kStates[] = {0, kLeftShift, kRightAlt | kAlt, kLeftShift | kRightAlt | kAlt};
}

Typist::Typist(const Layout &layout) {
  struct Dead {
    uint8_t scan;
    uint16_t word;
    uint32_t sym;
  };
  std::vector<Dead> dead;
  for (uint16_t word : kStates) {
    for (int s = 1; s <= kMaxScan; ++s) {
      KeyResult k = layout.Translate(static_cast<uint8_t>(s), word);
      if (!k.sym) continue;
      syms_.emplace(k.sym, Stroke{static_cast<uint8_t>(s), word});
      if (k.dead) {
        dead.push_back({static_cast<uint8_t>(s), word, k.sym});
        continue;
      }
      char32_t c = k.plain ? k.plain : k.ch;
      if (c) table_.emplace(c, std::vector<Stroke>{{static_cast<uint8_t>(s), word}});
    }
  }
  for (const Dead &d : dead) {
    for (uint16_t word : {kStates[0], kStates[1]}) {
      for (int t = 1; t <= kMaxScan; ++t) {
        KeyResult k = layout.Translate(static_cast<uint8_t>(t), word);
        if (!k.sym || IsModifierKeysym(k.sym)) continue;
        ComposeResult c = layout.Compose({d.sym, k.sym});
        if (c.kind != ComposeResult::kComposed || !c.ch) continue;
        table_.emplace(c.ch,
                       std::vector<Stroke>{{d.scan, d.word}, {static_cast<uint8_t>(t), word}});
      }
    }
  }
  // A line end is the Enter key.
  auto enter = table_.find(U'\r');
  if (enter != table_.end()) table_.emplace(U'\n', enter->second);
}

bool Typist::Strokes(char32_t c, std::vector<Stroke> &out) const {
  auto it = table_.find(c);
  if (it == table_.end()) return false;
  out = it->second;
  return true;
}

Stroke Typist::KeyOf(uint32_t sym) const {
  auto it = syms_.find(sym);
  return it == syms_.end() ? Stroke{0, 0} : it->second;
}

}  // namespace plat::kbd
