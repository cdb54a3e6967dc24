/*
 * layout.cpp: XKB keymaps and compose tables behind the keyboard layouts, and the scan-code
 * table. A translation in a shift state uses a cached xkb_state on which the keys of that state
 * are held down (and the lock keys pressed once).
 */
#include "layout.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstdlib>

namespace plat::kbd {

namespace {

// Linux input key codes; XKB key codes are these plus 8.
constexpr uint32_t kEvdevOffset = 8;

// The scan codes that are not the Linux key code of the same number. Scan codes 1..83 and
// 86..88 (Esc .. keypad period, the 102nd key, F11, F12) equal the Linux key codes.
struct ScanRow {
  uint8_t scan;
  uint16_t linux;
  const char *key;
};
// clang-format off
constexpr ScanRow kExtended[] = {
    {90,  96,  "keypad Enter"},
    {91,  97,  "right Ctrl"},
    {92,  98,  "keypad slash"},
    {93,  99,  "Print Screen"},
    {94,  100, "right Alt"},
    {95,  119, "Pause"},
    {96,  102, "Home"},
    {97,  103, "Up"},
    {98,  104, "Page Up"},
    {99,  105, "Left"},
    {100, 106, "Right"},
    {101, 107, "End"},
    {102, 108, "Down"},
    {103, 109, "Page Down"},
    {104, 110, "Insert"},
    {105, 111, "Delete"},
    {126, 125, "left Windows"},
    {127, 126, "right Windows"},
};
// clang-format on

uint32_t LinuxOfScan(uint8_t scan) {
  if ((scan >= 1 && scan <= 83) || (scan >= 86 && scan <= 88)) return scan;
  for (const auto &r : kExtended)
    if (r.scan == scan) return r.linux;
  return 0;
}

// Linux key codes of the keys a shift-state word holds down.
constexpr uint32_t kKeyLeftShift = 42, kKeyRightShift = 54, kKeyLeftCtrl = 29, kKeyRightCtrl = 97,
                   kKeyLeftAlt = 56, kKeyRightAlt = 100, kKeyCapsLock = 58, kKeyNumLock = 69;

}  // namespace

uint32_t KeycodeOfScan(uint8_t scan) {
  uint32_t l = LinuxOfScan(scan);
  return l ? l + kEvdevOffset : 0;
}

uint8_t ScanOfKeycode(uint32_t keycode) {
  if (keycode < kEvdevOffset) return 0;
  uint32_t l = keycode - kEvdevOffset;
  if ((l >= 1 && l <= 83) || (l >= 86 && l <= 88)) return static_cast<uint8_t>(l);
  for (const auto &r : kExtended)
    if (r.linux == l) return r.scan;
  return 0;
}

bool IsDeadKeysym(uint32_t sym) { return sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_greek; }

bool IsModifierKeysym(uint32_t sym) {
  return (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) ||
         (sym >= XKB_KEY_ISO_Lock && sym <= XKB_KEY_ISO_Level5_Lock) || sym == XKB_KEY_Num_Lock ||
         sym == XKB_KEY_Mode_switch;
}

std::unique_ptr<Layout> Layout::Open(const std::string &name, std::string &err) {
  std::string layout = name, variant;
  size_t paren = name.find('(');
  if (paren != std::string::npos && name.back() == ')') {
    layout = name.substr(0, paren);
    variant = name.substr(paren + 1, name.size() - paren - 2);
  }
  if (layout.empty() || layout.find_first_of(",/. ") != std::string::npos) {
    err = "no keyboard layout \"" + name + "\"";
    return nullptr;
  }
  auto l = std::unique_ptr<Layout>(new Layout);
  l->name_ = name;
  l->ctx_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  if (!l->ctx_) {
    err = "cannot set up XKB";
    return nullptr;
  }
  xkb_context_set_log_level(l->ctx_, XKB_LOG_LEVEL_CRITICAL);
  xkb_rule_names names = {"evdev", "pc105", layout.c_str(), variant.c_str(), ""};
  l->keymap_ = xkb_keymap_new_from_names(l->ctx_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!l->keymap_) {
    err = "no keyboard layout \"" + name + "\" in the XKB data";
    return nullptr;
  }
  // xkbcommon falls back to "us" for a layout it cannot find; a layout that names another
  // group than the one asked for does not exist.
  const char *got = xkb_keymap_layout_get_name(l->keymap_, 0);
  xkb_keymap *us = nullptr;
  if (layout != "us") {
    xkb_rule_names usNames = {"evdev", "pc105", "us", "", ""};
    us = xkb_keymap_new_from_names(l->ctx_, &usNames, XKB_KEYMAP_COMPILE_NO_FLAGS);
  }
  bool fellBack = us && got && xkb_keymap_layout_get_name(us, 0) &&
                  std::string(got) == xkb_keymap_layout_get_name(us, 0);
  if (us) xkb_keymap_unref(us);
  if (fellBack || xkb_keymap_num_layouts(l->keymap_) != 1) {
    err = "no keyboard layout \"" + name + "\" in the XKB data";
    return nullptr;
  }
  for (const char *locale : {"en_US.UTF-8", "C.UTF-8", "C"}) {
    l->compose_ = xkb_compose_table_new_from_locale(l->ctx_, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (l->compose_) break;
  }
  if (!l->compose_) {
    err = "no compose table for dead keys (the X11 locale data is missing)";
    return nullptr;
  }
  return l;
}

Layout::~Layout() {
  for (auto &[w, s] : states_) xkb_state_unref(s);
  if (compose_) xkb_compose_table_unref(compose_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (ctx_) xkb_context_unref(ctx_);
}

xkb_state *Layout::StateFor(uint16_t word) const {
  auto it = states_.find(word);
  if (it != states_.end()) return it->second;
  xkb_state *s = xkb_state_new(keymap_);
  auto press = [s](uint32_t key) { xkb_state_update_key(s, key + kEvdevOffset, XKB_KEY_DOWN); };
  auto toggle = [s](uint32_t key) {
    xkb_state_update_key(s, key + kEvdevOffset, XKB_KEY_DOWN);
    xkb_state_update_key(s, key + kEvdevOffset, XKB_KEY_UP);
  };
  if (word & kCapsLockOn) toggle(kKeyCapsLock);
  if (word & kNumLockOn) toggle(kKeyNumLock);
  if (word & kRightShift) press(kKeyRightShift);
  if (word & kLeftShift) press(kKeyLeftShift);
  if (word & kLeftCtrl) press(kKeyLeftCtrl);
  if (word & kRightCtrl) press(kKeyRightCtrl);
  if ((word & kCtrl) && !(word & (kLeftCtrl | kRightCtrl))) press(kKeyLeftCtrl);
  if (word & kLeftAlt) press(kKeyLeftAlt);
  if (word & kRightAlt) press(kKeyRightAlt);
  if ((word & kAlt) && !(word & (kLeftAlt | kRightAlt))) press(kKeyLeftAlt);
  states_.emplace(word, s);
  return s;
}

KeyResult Layout::Translate(uint8_t scan, uint16_t word) const {
  KeyResult r;
  uint32_t kc = KeycodeOfScan(scan);
  if (!kc) return r;
  std::lock_guard<std::mutex> g(lock_);
  xkb_state *s = StateFor(word);
  r.sym = xkb_state_key_get_one_sym(s, kc);
  if (r.sym == XKB_KEY_NoSymbol) return KeyResult{};
  r.dead = IsDeadKeysym(r.sym);
  if (!r.dead) {
    r.ch = xkb_state_key_get_utf32(s, kc);
    r.plain = xkb_keysym_to_utf32(r.sym);
  }
  return r;
}

ComposeResult Layout::Compose(const std::vector<uint32_t> &syms) const {
  ComposeResult r;
  xkb_compose_state *cs = xkb_compose_state_new(compose_, XKB_COMPOSE_STATE_NO_FLAGS);
  if (!cs) return r;
  for (uint32_t sym : syms) xkb_compose_state_feed(cs, sym);
  switch (xkb_compose_state_get_status(cs)) {
    case XKB_COMPOSE_COMPOSING: r.kind = ComposeResult::kPending; break;
    case XKB_COMPOSE_COMPOSED: {
      // A result of more than one character (a letter and a combining accent) has no byte in
      // a single-byte code page: composed, but no character.
      xkb_keysym_t out = xkb_compose_state_get_one_sym(cs);
      r.ch = out ? xkb_keysym_to_utf32(out) : 0;
      r.kind = ComposeResult::kComposed;
      break;
    }
    case XKB_COMPOSE_CANCELLED: r.kind = ComposeResult::kInvalid; break;
    case XKB_COMPOSE_NOTHING: r.kind = ComposeResult::kNone; break;
  }
  xkb_compose_state_unref(cs);
  return r;
}

char32_t Layout::DeadKeyChar(uint32_t deadSym) const {
  // The dead key twice gives the accent itself (´ ¨); with a space some compose tables give
  // the ASCII look-alike (' ") instead, so that is only the second choice.
  for (uint32_t second : {deadSym, static_cast<uint32_t>(XKB_KEY_space)}) {
    ComposeResult r = Compose({deadSym, second});
    if (r.kind == ComposeResult::kComposed && r.ch) return r.ch;
  }
  return 0;
}

}  // namespace plat::kbd
