/*
 * devices.cpp: the keyboard device "KBD$". DosOpen of "KBD$" (any drive-less spelling, case
 * ignored) gives a device handle; DosDevIOCtl category 4 answers function 0x79 (translate one
 * scan code in a shift state into a character of a code page, with the dead-key state of the
 * handle kept between calls) and 0x7B (the code page in use). The layout and the code page are
 * the desktop's settings, the same ones the system input queue translates keys with.
 */
#include "dosint.h"

#include "bsedos.h"

#include <strings.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "codepage.h"
#include "kbdtrans.h"
#include "layout.h"
#include "plat.h"

namespace {

constexpr HFILE kFirstDevice = 0x7D000001;

struct Keyboard {
  std::unique_ptr<plat::kbd::Layout> layout;
  std::unique_ptr<plat::kbd::CodePage> cp;
};

std::mutex g_lock;
Keyboard *g_kbd = nullptr;  // loaded on the first open, kept
std::map<HFILE, std::unique_ptr<plat::kbd::Translator>> &g_handles =
    *new std::map<HFILE, std::unique_ptr<plat::kbd::Translator>>;
HFILE g_next = kFirstDevice;

bool LoadKeyboard() {  // caller holds g_lock
  if (g_kbd) return true;
  std::string layout = plat::DesktopSetting("keyboard");
  std::string page = plat::DesktopSetting("codepage");
  if (layout.empty() || page.empty()) return false;  // not on a desktop
  auto k = std::make_unique<Keyboard>();
  std::string err;
  k->layout = plat::kbd::Layout::Open(layout, err);
  k->cp = plat::kbd::CodePage::Open(atoi(page.c_str()), err);
  if (!k->layout || !k->cp) return false;
  g_kbd = k.release();
  return true;
}

}  // namespace

namespace dos {

bool IsDeviceName(const char *name) { return name && strcasecmp(name, "KBD$") == 0; }

APIRET OpenDevice(const char *, HFILE *phf, ULONG *pulAction, ULONG fsOpenFlags) {
  if ((fsOpenFlags & 0x0f) != OPEN_ACTION_OPEN_IF_EXISTS) return ERROR_OPEN_FAILED;
  std::lock_guard<std::mutex> g(g_lock);
  if (!LoadKeyboard()) return ERROR_FILE_NOT_FOUND;
  HFILE h = g_next++;
  g_handles[h] = std::make_unique<plat::kbd::Translator>(*g_kbd->layout, *g_kbd->cp);
  *phf = h;
  *pulAction = FILE_EXISTED;
  return NO_ERROR;
}

bool CloseDevice(HFILE h) {
  std::lock_guard<std::mutex> g(g_lock);
  return g_handles.erase(h) != 0;
}

}  // namespace dos

APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                            ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax,
                            PULONG pcbDataLen) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_handles.find(hDevice);
  if (it == g_handles.end()) return ERROR_INVALID_HANDLE;
  if (category != IOCTL_KEYBOARD) return ERROR_INVALID_CATEGORY;
  switch (function) {
    case KBD_XLATESCAN: {
      if (!pData || cbDataLenMax < sizeof(plat::kbd::TransRecord)) return ERROR_INVALID_PARAMETER;
      uint32_t codepage = 0;
      if (pParams && cbParmLenMax >= 4)
        memcpy(&codepage, pParams, 4);
      else if (pParams && cbParmLenMax >= 2) {
        uint16_t c;
        memcpy(&c, pParams, 2);
        codepage = c;
      }
      plat::kbd::TransRecord rec;
      memcpy(&rec, pData, sizeof rec);
      if (!it->second->Translate(rec, (int)(codepage & 0xFFFF))) return ERROR_INVALID_PARAMETER;
      memcpy(pData, &rec, sizeof rec);
      if (pcbDataLen) *pcbDataLen = sizeof rec;
      if (pcbParmLen) *pcbParmLen = pParams ? (cbParmLenMax >= 4 ? 4 : 2) : 0;
      return NO_ERROR;
    }
    case KBD_GETCODEPAGEID: {
      if (!pData || cbDataLenMax < 4) return ERROR_INVALID_PARAMETER;
      auto *w = static_cast<uint16_t *>(pData);
      uint16_t cp = (uint16_t)g_kbd->cp->number();
      memcpy(&w[1], &cp, 2);
      size_t rest = cbDataLenMax >= 14 ? 14 : cbDataLenMax;
      if (rest > 4) memset(static_cast<char *>(pData) + 4, 0, rest - 4);
      if (pcbDataLen) *pcbDataLen = (ULONG)rest;
      if (pcbParmLen) *pcbParmLen = 0;
      return NO_ERROR;
    }
    default: return ERROR_INVALID_FUNCTION;
  }
}
