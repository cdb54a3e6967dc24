/*
 * layout.h: one keyboard layout read from the system's XKB data with libxkbcommon, and the one
 * table that maps the windowing system's scan codes to the keys of XKB keymaps.
 *
 * Scan codes are those of WM_CHAR: 1..88 are the keys of the PC keyboard's first set (the same
 * numbers as Linux input key codes), 90..105 the extended keys (keypad Enter 90, right Ctrl 91,
 * keypad slash 92, Print Screen 93, right Alt 94, Pause 95, Home 96, Up 97, Page Up 98, Left 99,
 * Right 100, End 101, Down 102, Page Down 103, Insert 104, Delete 105), 126 and 127 the left and
 * right Windows keys. Other numbers are no key.
 *
 * The keyboard's shift-state word (what the keyboard device is handed) uses these bits:
 * 0x0001 right Shift, 0x0002 left Shift, 0x0004 a Ctrl key, 0x0008 an Alt key, 0x0020 Num Lock on,
 * 0x0040 Caps Lock on, 0x0100 left Ctrl, 0x0200 left Alt, 0x0400 right Ctrl, 0x0800 right Alt.
 * A translation presses the physical keys the word names on a fresh keyboard, so that what right
 * Alt means (Alt on "us", AltGr on "de" and "fr") is the layout's own decision.
 */
#ifndef PLAT_KBD_LAYOUT_H
#define PLAT_KBD_LAYOUT_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace plat::kbd {

constexpr uint8_t kMaxScan = 127;

// Shift-state word bits.
enum : uint16_t {
  kRightShift = 0x0001,
  kLeftShift = 0x0002,
  kCtrl = 0x0004,
  kAlt = 0x0008,
  kNumLockOn = 0x0020,
  kCapsLockOn = 0x0040,
  kLeftCtrl = 0x0100,
  kLeftAlt = 0x0200,
  kRightCtrl = 0x0400,
  kRightAlt = 0x0800,
};

// The XKB key code (Linux key code + 8) of a scan code; 0 for a number that is no key.
uint32_t KeycodeOfScan(uint8_t scan);
// The scan code of an XKB key code; 0 when the table has none.
uint8_t ScanOfKeycode(uint32_t keycode);

// Is the keysym one of XKB's dead keys? A modifier key (Shift, Ctrl, Alt, AltGr, locks)?
bool IsDeadKeysym(uint32_t sym);
bool IsModifierKeysym(uint32_t sym);

// What one key gives in one shift state.
struct KeyResult {
  uint32_t sym = 0;    // keysym, 0 for no key
  char32_t ch = 0;     // the character (control characters under Ctrl), 0 for none
  char32_t plain = 0;  // the keysym's own character, without the Ctrl transformation
  bool dead = false;   // a dead key: ch is 0, the character waits for a second key
};

// The outcome of a dead key followed by another key.
struct ComposeResult {
  enum Kind { kNone, kPending, kComposed, kInvalid } kind = kNone;
  char32_t ch = 0;  // kComposed: the composed character
};

class Layout {
 public:
  // Reads the layout: "us", "de", "fr", or "layout(variant)" such as "de(nodeadkeys)".
  // nullptr and a reason in err when XKB has no such layout or no compose table is installed.
  static std::unique_ptr<Layout> Open(const std::string &name, std::string &err);
  ~Layout();
  Layout(const Layout &) = delete;
  Layout &operator=(const Layout &) = delete;

  const std::string &name() const { return name_; }
  xkb_keymap *keymap() const { return keymap_; }
  xkb_compose_table *compose() const { return compose_; }

  // The key `scan` pressed in the shift state `word`, without any earlier keystroke.
  KeyResult Translate(uint8_t scan, uint16_t word) const;
  // The character that a dead key stands for on its own: ´ for dead_acute.
  char32_t DeadKeyChar(uint32_t deadSym) const;
  // Feeds keysyms (a dead key's first) through the compose table.
  ComposeResult Compose(const std::vector<uint32_t> &syms) const;

 private:
  Layout() = default;
  xkb_state *StateFor(uint16_t word) const;  // caller holds lock_

  std::string name_;
  xkb_context *ctx_ = nullptr;
  xkb_keymap *keymap_ = nullptr;
  xkb_compose_table *compose_ = nullptr;
  mutable std::mutex lock_;
  mutable std::map<uint16_t, xkb_state *> states_;
};

}  // namespace plat::kbd

#endif
