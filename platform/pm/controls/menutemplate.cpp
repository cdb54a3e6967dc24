/*
 * menutemplate.cpp: menus made from templates. BuildMenuTemplate lays a tree of MenuDef out as
 * one MENUTEMPLATE block; a block anyone hands in is checked whole (offsets, lengths, children
 * counts, nesting) before any window is made. WinCreateMenu and WinLoadMenu make the menu
 * window with its sub-menus from a block or from the template registered under (module, id)
 * with PlatRegisterMenuTemplate, our stand-in for compiled MENU resources; a frame made with
 * FCF_MENU loads its menu bar from there (frame.cpp).
 */
#include <cstring>
#include <map>
#include <mutex>

#include "menupriv.h"

namespace {

constexpr size_t Align(size_t n, size_t a) { return (n + a - 1) / a * a; }
constexpr int kMaxNesting = 16;

void Count(const std::vector<pm::MenuDef> &items, size_t &n) {
  for (const auto &d : items) {
    ++n;
    Count(d.items, n);
  }
}

struct Writer {
  std::vector<BYTE> out;
  size_t nextItem;
  size_t dataEnd;

  ULONG Append(const std::string &s) {
    if (s.empty()) return 0;
    size_t off = dataEnd;
    out.resize(off + s.size());
    std::memcpy(out.data() + off, s.data(), s.size());
    dataEnd = off + s.size();
    return static_cast<ULONG>(off);
  }

  void Put(const std::vector<pm::MenuDef> &items) {
    for (const auto &d : items) {
      size_t self = nextItem;
      nextItem += sizeof(MTI);
      MTI it{};
      it.afStyle = static_cast<USHORT>(d.items.empty() ? d.style : (d.style | MIS_SUBMENU));
      it.afAttribute = d.attr;
      it.id = d.id;
      it.cChildren = static_cast<USHORT>(d.items.size());
      it.cchText = static_cast<ULONG>(d.text.size());
      it.offText = Append(d.text);
      std::memcpy(out.data() + self, &it, sizeof it);
      Put(d.items);
    }
  }
};

// One item of a checked template, with its sub-menu's items.
struct ItemView {
  MTI mti{};
  std::string text;
  std::vector<ItemView> items;
};

bool ReadItems(const BYTE *base, const MENUTEMPLATE &t, ULONG &index, size_t count, int depth,
               std::vector<ItemView> &out) {
  if (depth > kMaxNesting) return false;
  out.resize(count);
  for (ItemView &v : out) {
    if (index >= t.cmti) return false;
    std::memcpy(&v.mti, base + t.offamti + static_cast<size_t>(index) * sizeof(MTI), sizeof(MTI));
    ++index;
    const MTI &m = v.mti;
    if (static_cast<uint64_t>(m.offText) + m.cchText > t.cbTemplate ||
        (m.cchText && m.offText == 0))
      return false;
    v.text.assign(reinterpret_cast<const char *>(base) + m.offText, m.cchText);
    if (m.cChildren && !(m.afStyle & MIS_SUBMENU)) return false;
    if (!ReadItems(base, t, index, m.cChildren, depth + 1, v.items)) return false;
  }
  return true;
}

bool ReadTemplate(const MENUTEMPLATE *p, std::vector<ItemView> &items) {
  if (!p) return false;
  MENUTEMPLATE t;
  std::memcpy(&t, p, sizeof t);
  if (t.cbTemplate < sizeof t || t.offamti < sizeof t ||
      static_cast<uint64_t>(t.offamti) + static_cast<uint64_t>(t.cmti) * sizeof(MTI) > t.cbTemplate)
    return false;
  ULONG index = 0;
  if (!ReadItems(reinterpret_cast<const BYTE *>(p), t, index, t.cItems, 0, items)) return false;
  return index == t.cmti;
}

// Creates the items in an empty menu window; sub-menus are hidden object windows it owns.
bool Fill(HWND hwndMenu, const std::vector<ItemView> &items) {
  for (const ItemView &v : items) {
    MENUITEM mi{MIT_END, v.mti.afStyle, v.mti.afAttribute, v.mti.id, NULLHANDLE, 0};
    if (v.mti.afStyle & MIS_SUBMENU) {
      mi.hwndSubMenu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, hwndMenu,
                                       HWND_BOTTOM, v.mti.id, nullptr, nullptr);
      if (!mi.hwndSubMenu || !Fill(mi.hwndSubMenu, v.items)) return false;
    }
    if (SHORT1FROMMR(WinSendMsg(hwndMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(v.text.c_str()))) ==
        static_cast<USHORT>(MIT_ERROR))
      return false;
  }
  return true;
}

std::mutex g_lock;
std::map<std::pair<HMODULE, ULONG>, std::vector<BYTE>> g_menus;

// The menu window for a checked template: a frame's menu bar (FID_MENU, replacing the one it
// had), or a hidden child of any other parent, owned by it, with the given id.
HWND Create(HWND hwndParent, const MENUTEMPLATE *pmt, USHORT id) {
  std::vector<ItemView> items;
  if (!ReadTemplate(pmt, items)) return NULLHANDLE;
  HWND parent = hwndParent ? hwndParent : HWND_OBJECT;
  bool frame = parent != HWND_OBJECT && parent != HWND_DESKTOP && ctl::IsClass(parent, WC_FRAME);
  if (frame) {
    if (HWND old = WinWindowFromID(parent, FID_MENU)) WinDestroyWindow(old);
    id = FID_MENU;
  }
  HWND owner = (parent == HWND_OBJECT || parent == HWND_DESKTOP) ? NULLHANDLE : parent;
  HWND menu = WinCreateWindow(parent, WC_MENU, "", frame ? (MS_ACTIONBAR | WS_VISIBLE) : 0, 0, 0, 0,
                              0, owner, HWND_BOTTOM, id, nullptr, nullptr);
  if (!menu) return NULLHANDLE;
  if (!Fill(menu, items)) {
    WinDestroyWindow(menu);
    return NULLHANDLE;
  }
  if (frame) WinSendMsg(parent, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
  return menu;
}

}  // namespace

std::vector<BYTE> pm::BuildMenuTemplate(const std::vector<MenuDef> &items) {
  size_t n = 0;
  Count(items, n);
  Writer w;
  size_t first = Align(sizeof(MENUTEMPLATE), 8);
  w.nextItem = first;
  w.dataEnd = first + n * sizeof(MTI);
  w.out.assign(w.dataEnd, 0);
  w.Put(items);
  MENUTEMPLATE t{};
  t.cbTemplate = static_cast<ULONG>(w.out.size());
  t.codepage = 850;
  t.offamti = static_cast<ULONG>(first);
  t.cmti = static_cast<ULONG>(n);
  t.cItems = static_cast<USHORT>(items.size());
  std::memcpy(w.out.data(), &t, sizeof t);
  return std::move(w.out);
}

bool ctl::FindMenuTemplate(HMODULE hmod, ULONG id, std::vector<BYTE> &out) {
  std::lock_guard lock(g_lock);
  auto it = g_menus.find({hmod, id});
  if (it == g_menus.end()) return false;
  out = it->second;
  return true;
}

bool ctl::FillMenu(HWND hwndMenu, const MENUTEMPLATE *pmt) {
  std::vector<ItemView> items;
  return ReadTemplate(pmt, items) && Fill(hwndMenu, items);
}

extern "C" {

BOOL PlatRegisterMenuTemplate(HMODULE hmod, ULONG idMenu, const MENUTEMPLATE *pmt) {
  std::vector<ItemView> items;
  if (!ReadTemplate(pmt, items)) return FALSE;
  auto *p = reinterpret_cast<const BYTE *>(pmt);
  std::lock_guard lock(g_lock);
  g_menus[{hmod, idMenu}].assign(p, p + pmt->cbTemplate);
  return TRUE;
}

HWND WinCreateMenu(HWND hwndParent, const MENUTEMPLATE *pmt) { return Create(hwndParent, pmt, 0); }

HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
  std::vector<BYTE> t;
  if (!ctl::FindMenuTemplate(hmod, idMenu, t)) return NULLHANDLE;
  return Create(hwndFrame, reinterpret_cast<const MENUTEMPLATE *>(t.data()),
                static_cast<USHORT>(idMenu));
}

}  // extern "C"
