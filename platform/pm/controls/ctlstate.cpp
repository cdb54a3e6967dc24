/*
 * ctlstate.cpp: the table of this process's control state records, by window handle (see
 * ctlpriv.h for why they are not in the window words). Each record carries its type and how to
 * free it, so that the table frees what it holds and a record is never read as another type.
 * Window procedures of several threads read it; creation and destruction write it. A record is
 * freed outside the table's lock. The table is never destroyed, so that a thread still running
 * at exit finds it, and records of windows that went without WM_DESTROY stay reachable until the
 * process ends.
 */
#include "ctlpriv.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {

struct Entry {
  void *p = nullptr;
  ctl::StateTag tag = nullptr;
  void (*destroy)(void *) = nullptr;
  void Free() const {
    if (p && destroy) destroy(p);
  }
};

struct Table {
  std::shared_mutex lock;
  std::unordered_map<HWND, Entry> records;
};

Table &Records() {
  static Table *t = new Table;
  return *t;
}

}  // namespace

void *ctl::FindState(HWND hwnd, StateTag tag) {
  Table &t = Records();
  std::shared_lock g(t.lock);
  auto it = t.records.find(hwnd);
  return it == t.records.end() || it->second.tag != tag ? nullptr : it->second.p;
}

void ctl::StoreState(HWND hwnd, void *p, StateTag tag, void (*destroy)(void *)) {
  Entry old;
  {
    Table &t = Records();
    std::unique_lock g(t.lock);
    Entry &e = t.records[hwnd];
    old = e;
    e = Entry{p, tag, destroy};
  }
  old.Free();
}

void ctl::FreeState(HWND hwnd, StateTag tag) {
  Entry old;
  {
    Table &t = Records();
    std::unique_lock g(t.lock);
    auto it = t.records.find(hwnd);
    if (it == t.records.end() || it->second.tag != tag) return;
    old = it->second;
    t.records.erase(it);
  }
  old.Free();
}
