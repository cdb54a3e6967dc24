/*
 * kbdtrans.h: the translate function of the keyboard device "KBD$" (device control category 4,
 * function 0x79): one scan code in one shift state gives a character in a code page, or is a
 * dead key that waits for the next keystroke. The dead-key state lives in the translator (one per
 * open device handle), so a dead key and the key after it are two calls; scan code 0 drops a
 * pending dead key.
 */
#ifndef PLAT_KBD_KBDTRANS_H
#define PLAT_KBD_KBDTRANS_H

#include "codepage.h"
#include "layout.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace plat::kbd {

// The keyboard device's translation record, 18 bytes as the device has it.
#pragma pack(push, 1)
struct TransRecord {
  uint8_t chChar;    // out: the character, 0 for none
  uint8_t chScan;    // in: the scan code
  uint8_t fbStatus;  // in/out: status byte
  uint8_t bNlsShift;
  uint16_t fsState;  // in: the shift-state word
  uint32_t time;
  uint16_t fsDD;
  uint16_t fsXlate;  // out: non-zero when the keystroke completed a character, 0 for a dead key
  uint16_t fsShift;
  uint16_t sZero;
};
#pragma pack(pop)
static_assert(sizeof(TransRecord) == 18, "the translation record is 18 bytes");

class Translator {
 public:
  Translator(const Layout &layout, const CodePage &cp) : layout_(layout), cp_(cp) {}
  // Translates rec in place. codepage 0 means the desktop's code page; a code page that the
  // desktop does not know gives false and leaves rec alone.
  bool Translate(TransRecord &rec, int codepage);
  bool DeadKeyPending() const { return !pending_.empty(); }

 private:
  const CodePage *PageFor(int codepage);

  const Layout &layout_;
  const CodePage &cp_;
  std::vector<uint32_t> pending_;  // keysyms of the dead keys typed so far
  std::map<int, std::unique_ptr<CodePage>> others_;
};

}  // namespace plat::kbd

#endif
