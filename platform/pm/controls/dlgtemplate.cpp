/*
 * dlgtemplate.cpp: dialog templates as blocks of memory. BuildDlgTemplate lays a tree of
 * DlgItem out as one block; ctl::ReadDlgTemplate checks a block that anyone handed in (offsets,
 * lengths and the children counts must all stay inside it) and gives back the items as a tree
 * of views into the block, ready for the dialog manager to create.
 */
#include "dlgtemplate.h"

#include <cstring>

namespace {

constexpr size_t Align(size_t n, size_t a) { return (n + a - 1) / a * a; }

void CountItems(const pm::DlgItem &item, size_t &n) {
  ++n;
  for (const auto &c : item.children) CountItems(c, n);
}

struct Writer {
  std::vector<BYTE> out;
  size_t nextItem;  // offset of the next DLGTITEM
  size_t dataEnd;   // end of the strings and control data written so far

  DLGTITEM *Item(size_t off) { return reinterpret_cast<DLGTITEM *>(out.data() + off); }

  ULONG Append(const void *p, size_t n, size_t align) {
    if (n == 0) return 0;
    size_t off = Align(dataEnd, align);
    out.resize(off + n);
    std::memcpy(out.data() + off, p, n);
    dataEnd = off + n;
    return static_cast<ULONG>(off);
  }

  void Put(const pm::DlgItem &item) {
    size_t self = nextItem;
    nextItem += sizeof(DLGTITEM);
    // Append may grow the block, so the item is filled from locals at the end.
    DLGTITEM it{};
    it.cChildren = static_cast<USHORT>(item.children.size());
    it.cchClassName = static_cast<ULONG>(item.cls.size());
    it.offClassName = Append(item.cls.data(), item.cls.size(), 1);
    it.cchText = static_cast<ULONG>(item.text.size());
    it.offText = Append(item.text.data(), item.text.size(), 1);
    it.flStyle = item.style;
    it.x = item.x;
    it.y = item.y;
    it.cx = item.cx;
    it.cy = item.cy;
    it.id = item.id;
    it.cbCtlData = static_cast<ULONG>(item.ctlData.size());
    it.offCtlData = Append(item.ctlData.data(), item.ctlData.size(), 8);
    std::memcpy(Item(self), &it, sizeof it);
    for (const auto &c : item.children) Put(c);
  }
};

bool InBlock(ULONG off, ULONG len, ULONG cb) {
  return static_cast<uint64_t>(off) + len <= cb && (len == 0 || off != 0);
}

// Reads item `index` and its subtree; index moves past it. depth bounds malformed nesting.
bool ReadItem(const BYTE *base, const DLGTEMPLATE &t, ULONG &index, int depth,
              ctl::DlgItemView &v) {
  if (index >= t.citems || depth > 64) return false;
  DLGTITEM it;
  std::memcpy(&it, base + t.offadlgti + static_cast<size_t>(index) * sizeof(DLGTITEM), sizeof it);
  ++index;
  if (!InBlock(it.offClassName, it.cchClassName, t.cbTemplate) ||
      !InBlock(it.offText, it.cchText, t.cbTemplate) ||
      !InBlock(it.offCtlData, it.cbCtlData, t.cbTemplate) || (it.offCtlData % 4) != 0)
    return false;
  v.item = it;
  v.cls.assign(reinterpret_cast<const char *>(base) + it.offClassName, it.cchClassName);
  v.text.assign(reinterpret_cast<const char *>(base) + it.offText, it.cchText);
  v.ctlData = it.cbCtlData ? base + it.offCtlData : nullptr;
  v.children.resize(it.cChildren);
  for (auto &c : v.children)
    if (!ReadItem(base, t, index, depth + 1, c)) return false;
  return true;
}

}  // namespace

pm::DlgItem pm::DlgFrame(std::string title, USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy,
                         ULONG style, ULONG flCreateFlags) {
  DlgItem d = DlgControl(WC_FRAME, std::move(title), id, x, y, cx, cy, style);
  FRAMECDATA fcd{};
  fcd.cb = sizeof fcd;
  fcd.flCreateFlags = flCreateFlags;
  d.ctlData.resize(sizeof fcd);
  std::memcpy(d.ctlData.data(), &fcd, sizeof fcd);
  return d;
}

pm::DlgItem pm::DlgControl(std::string cls, std::string text, USHORT id, SHORT x, SHORT y, SHORT cx,
                           SHORT cy, ULONG style) {
  DlgItem d;
  d.cls = std::move(cls);
  d.text = std::move(text);
  d.id = id;
  d.x = x;
  d.y = y;
  d.cx = cx;
  d.cy = cy;
  d.style = style;
  return d;
}

std::vector<BYTE> pm::BuildDlgTemplate(const DlgItem &dialog, USHORT iItemFocus) {
  size_t n = 0;
  CountItems(dialog, n);
  Writer w;
  size_t items = Align(sizeof(DLGTEMPLATE), 8);
  w.nextItem = items;
  w.dataEnd = items + n * sizeof(DLGTITEM);
  w.out.assign(w.dataEnd, 0);
  w.Put(dialog);
  DLGTEMPLATE t{};
  t.cbTemplate = static_cast<ULONG>(w.out.size());
  t.codepage = 850;
  t.offadlgti = static_cast<ULONG>(items);
  t.iItemFocus = iItemFocus;
  t.citems = static_cast<ULONG>(n);
  std::memcpy(w.out.data(), &t, sizeof t);
  return std::move(w.out);
}

bool ctl::ReadDlgTemplate(const DLGTEMPLATE *p, DlgItemView &root) {
  if (!p) return false;
  DLGTEMPLATE t;
  std::memcpy(&t, p, sizeof t);
  if (t.cbTemplate < sizeof t || t.citems == 0 || t.offadlgti < sizeof t ||
      static_cast<uint64_t>(t.offadlgti) + static_cast<uint64_t>(t.citems) * sizeof(DLGTITEM) >
          t.cbTemplate)
    return false;
  ULONG index = 0;
  if (!ReadItem(reinterpret_cast<const BYTE *>(p), t, index, 0, root)) return false;
  return index == t.citems;  // every item belongs to the tree
}
