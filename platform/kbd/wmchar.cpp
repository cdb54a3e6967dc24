/*
 * wmchar.cpp: key events to WM_CHAR fields over an XKB layout (see wmchar.h for the rules).
 */
#include "wmchar.h"

#include "pmwin.h"

#include <xkbcommon/xkbcommon.h>

namespace plat::kbd {

namespace {

// Keysyms that stand for a virtual key. Keypad keys without Num Lock are the keys they move.
struct VkRow {
  uint32_t sym;
  uint16_t vk;
};
// clang-format off
constexpr VkRow kVirtualKeys[] = {
    {XKB_KEY_BackSpace, VK_BACKSPACE},   {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_BACKTAB},  {XKB_KEY_Return, VK_NEWLINE},
    {XKB_KEY_KP_Enter, VK_ENTER},        {XKB_KEY_Escape, VK_ESC},
    {XKB_KEY_space, VK_SPACE},           {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_R, VK_SHIFT},         {XKB_KEY_Control_L, VK_CTRL},
    {XKB_KEY_Control_R, VK_CTRL},        {XKB_KEY_Alt_L, VK_ALT},
    {XKB_KEY_Alt_R, VK_ALT},             {XKB_KEY_Meta_L, VK_ALT},
    {XKB_KEY_ISO_Level3_Shift, VK_ALTGRAF}, {XKB_KEY_Pause, VK_PAUSE},
    {XKB_KEY_Break, VK_BREAK},           {XKB_KEY_Caps_Lock, VK_CAPSLOCK},
    {XKB_KEY_Prior, VK_PAGEUP},          {XKB_KEY_KP_Prior, VK_PAGEUP},
    {XKB_KEY_Next, VK_PAGEDOWN},         {XKB_KEY_KP_Next, VK_PAGEDOWN},
    {XKB_KEY_End, VK_END},               {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_Home, VK_HOME},             {XKB_KEY_KP_Home, VK_HOME},
    {XKB_KEY_Left, VK_LEFT},             {XKB_KEY_KP_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},                 {XKB_KEY_KP_Up, VK_UP},
    {XKB_KEY_Right, VK_RIGHT},           {XKB_KEY_KP_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},             {XKB_KEY_KP_Down, VK_DOWN},
    {XKB_KEY_Print, VK_PRINTSCRN},       {XKB_KEY_Sys_Req, VK_SYSRQ},
    {XKB_KEY_Insert, VK_INSERT},         {XKB_KEY_KP_Insert, VK_INSERT},
    {XKB_KEY_Delete, VK_DELETE},         {XKB_KEY_KP_Delete, VK_DELETE},
    {XKB_KEY_Scroll_Lock, VK_SCRLLOCK},  {XKB_KEY_Num_Lock, VK_NUMLOCK},
};
// clang-format on

// Modifier and lock keys by scan code.
constexpr uint8_t kScanLeftShift = 42, kScanRightShift = 54, kScanLeftCtrl = 29,
                  kScanRightCtrl = 91, kScanLeftAlt = 56, kScanRightAlt = 94, kScanCapsLock = 58,
                  kScanNumLock = 69;

}  // namespace

uint16_t VirtualKeyOf(uint32_t sym) {
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12)
    return static_cast<uint16_t>(VK_F1 + (sym - XKB_KEY_F1));
  for (const auto &r : kVirtualKeys)
    if (r.sym == sym) return r.vk;
  return 0;
}

uint16_t Keyboard::ShiftWord() const {
  uint16_t w = 0;
  if (down_[kScanRightShift]) w |= kRightShift;
  if (down_[kScanLeftShift]) w |= kLeftShift;
  if (down_[kScanLeftCtrl]) w |= kLeftCtrl | kCtrl;
  if (down_[kScanRightCtrl]) w |= kRightCtrl | kCtrl;
  if (down_[kScanLeftAlt]) w |= kLeftAlt | kAlt;
  if (down_[kScanRightAlt]) w |= kRightAlt | kAlt;
  if (capsLock_) w |= kCapsLockOn;
  if (numLock_) w |= kNumLockOn;
  return w;
}

uint16_t Keyboard::VirtualKeyOfScan(uint8_t scan) const {
  return VirtualKeyOf(layout_.Translate(scan, numLock_ ? kNumLockOn : 0).sym);
}

void Keyboard::Reset() {
  for (int s = 0; s <= kMaxScan; ++s) {
    down_[s] = toggle_[s] = lone_[s] = false;
    pressed_[s] = CharMsg{};
  }
  capsLock_ = numLock_ = false;
  pending_.clear();
}

bool Keyboard::Key(uint8_t scan, bool up, uint16_t held, CharMsg &out) {
  if (scan == 0 || scan > kMaxScan || !KeycodeOfScan(scan)) return false;
  uint16_t word = ShiftWord();
  if ((held & KC_SHIFT) && !(word & (kLeftShift | kRightShift))) word |= kLeftShift;
  if ((held & KC_CTRL) && !(word & kCtrl)) word |= kLeftCtrl | kCtrl;
  if ((held & KC_ALT) && !(word & kAlt)) word |= kLeftAlt | kAlt;

  out = CharMsg{};
  out.scan = scan;
  uint16_t mods = 0;
  if (word & (kLeftShift | kRightShift)) mods |= KC_SHIFT;
  if (word & kCtrl) mods |= KC_CTRL;
  if (word & kAlt) mods |= KC_ALT;

  if (up) {
    CharMsg p = pressed_[scan];
    out.flags = static_cast<uint16_t>(KC_SCANCODE | KC_KEYUP | mods |
                                      (p.flags & (KC_CHAR | KC_VIRTUALKEY | KC_DEADKEY |
                                                  KC_COMPOSITE | KC_INVALIDCOMP | KC_INVALIDCHAR)));
    if (!down_[scan]) {  // a release without its press: translate it as it stands
      KeyResult k = layout_.Translate(scan, word);
      out.vk = VirtualKeyOf(k.sym);
      out.ch = k.dead ? 0 : cp_.FromUnicode(k.plain ? k.plain : k.ch);
      out.flags = static_cast<uint16_t>(KC_SCANCODE | KC_KEYUP | mods |
                                        (out.vk ? KC_VIRTUALKEY : 0) | (out.ch ? KC_CHAR : 0));
    } else {
      out.ch = p.ch;
      out.vk = p.vk;
      if (lone_[scan]) out.flags |= KC_LONEKEY;
    }
    if (toggle_[scan]) out.flags |= KC_TOGGLE;
    down_[scan] = false;
    lone_[scan] = false;
    return true;
  }

  bool repeat = down_[scan];
  KeyResult k = layout_.Translate(scan, word);
  out.vk = VirtualKeyOf(k.sym);
  uint16_t flags = static_cast<uint16_t>(KC_SCANCODE | mods | (out.vk ? KC_VIRTUALKEY : 0) |
                                         (repeat ? KC_PREVDOWN : 0));
  char32_t ch = 0;
  if (k.sym == 0 || IsModifierKeysym(k.sym)) {
    // no character; a modifier leaves a pending dead key alone
  } else if (!pending_.empty()) {
    std::vector<uint32_t> seq = pending_;
    seq.push_back(k.sym);
    ComposeResult c = layout_.Compose(seq);
    if (c.kind == ComposeResult::kPending) {
      pending_ = std::move(seq);
      flags |= KC_DEADKEY;
      ch = k.dead ? layout_.DeadKeyChar(k.sym) : 0;
    } else {
      pending_.clear();
      if (c.kind == ComposeResult::kComposed) {
        flags |= KC_COMPOSITE;
        ch = c.ch;
      } else {
        flags |= KC_INVALIDCOMP;
        ch = k.dead ? layout_.DeadKeyChar(k.sym) : (k.plain ? k.plain : k.ch);
      }
    }
  } else if (k.dead) {
    pending_.push_back(k.sym);
    flags |= KC_DEADKEY;
    ch = layout_.DeadKeyChar(k.sym);
  } else {
    ch = k.plain ? k.plain : k.ch;
  }
  if (out.vk == VK_DELETE) ch = 0;  // a key that moves, not a character (XKB gives it 127)
  if (ch) {
    out.ch = cp_.FromUnicode(ch);
    flags |= out.ch ? KC_CHAR : KC_INVALIDCHAR;
  }
  if (!repeat) {
    toggle_[scan] = !toggle_[scan];
    for (int s = 0; s <= kMaxScan; ++s) lone_[s] = false;
    lone_[scan] = true;
    if (scan == kScanCapsLock) capsLock_ = !capsLock_;
    if (scan == kScanNumLock) numLock_ = !numLock_;
  }
  if (toggle_[scan]) flags |= KC_TOGGLE;
  out.flags = flags;
  down_[scan] = true;
  pressed_[scan] = out;
  return true;
}

}  // namespace plat::kbd
