/*
 * wmchar.h: the keyboard of the system input queue. It follows the keys that are down and the
 * lock keys, and turns each key press or release into the fields of a WM_CHAR message: key
 * flags (KC_), repeat count, scan code, the character in the desktop's code page and the virtual
 * key (VK_).
 *
 * Rules, as the windowing system reports keys:
 *  - KC_SCANCODE on every key; KC_SHIFT, KC_CTRL, KC_ALT for the modifiers held before the key
 *    (so the Shift press itself has no KC_SHIFT, its release has); KC_KEYUP on a release,
 *    KC_PREVDOWN on a press of a key that is already down; KC_LONEKEY on the release of a key
 *    when no other key went down since its press; KC_TOGGLE while the key's toggle bit (flipped
 *    on every press) is set.
 *  - The character is the key's own in its shift level (Ctrl and Alt do not change it); it comes
 *    with KC_CHAR, or with KC_INVALIDCHAR instead when the code page has no byte for it.
 *  - A dead key gives KC_DEADKEY and the accent on its own; the next key gives KC_COMPOSITE and
 *    the composed character, or KC_INVALIDCOMP and its own character when they do not combine.
 *    A release repeats the character and the dead-key flags of its press.
 */
#ifndef PLAT_KBD_WMCHAR_H
#define PLAT_KBD_WMCHAR_H

#include "codepage.h"
#include "layout.h"

#include <cstdint>
#include <vector>

namespace plat::kbd {

struct CharMsg {
  uint16_t flags = 0;
  uint8_t repeat = 1;
  uint8_t scan = 0;
  uint16_t ch = 0;
  uint16_t vk = 0;
  uint32_t mp1() const { return flags | uint32_t(repeat) << 16 | uint32_t(scan) << 24; }
  uint32_t mp2() const { return ch | uint32_t(vk) << 16; }
};

// The virtual key of a keysym, 0 for none.
uint16_t VirtualKeyOf(uint32_t sym);

class Keyboard {
 public:
  Keyboard(const Layout &layout, const CodePage &cp) : layout_(layout), cp_(cp) {}

  // One key event. `held` adds KC_SHIFT, KC_CTRL, KC_ALT as if a left modifier key were down
  // (a played record that names its modifiers without pressing them). False for a scan code
  // that is no key of the layout's keyboard; nothing changes then.
  bool Key(uint8_t scan, bool up, uint16_t held, CharMsg &out);

  // The shift-state word of the keys down now (and the lock keys).
  uint16_t ShiftWord() const;
  bool IsDown(uint8_t scan) const { return scan <= kMaxScan && down_[scan]; }
  bool IsToggled(uint8_t scan) const { return scan <= kMaxScan && toggle_[scan]; }
  // The virtual key of a scan code on this layout (no modifiers).
  uint16_t VirtualKeyOfScan(uint8_t scan) const;
  void Reset();

 private:
  const Layout &layout_;
  const CodePage &cp_;
  bool down_[kMaxScan + 1] = {};
  bool toggle_[kMaxScan + 1] = {};
  bool lone_[kMaxScan + 1] = {};
  CharMsg pressed_[kMaxScan + 1];  // what the press gave, repeated by the release
  bool capsLock_ = false, numLock_ = false;
  std::vector<uint32_t> pending_;  // dead keys waiting for the next key
};

}  // namespace plat::kbd

#endif
