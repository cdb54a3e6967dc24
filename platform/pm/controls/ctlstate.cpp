/*
 * ctlstate.cpp: the table of this process's control state records, by window handle (see
 * ctlpriv.h for why they are not in the window words). Window procedures of several threads
 * read it; creation and destruction write it. The table is never destroyed, so that a thread
 * still running at exit finds it, and records of windows that went without WM_DESTROY stay
 * reachable until the process ends.
 */
#include "ctlpriv.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {

struct Table {
  std::shared_mutex lock;
  std::unordered_map<HWND, void *> records;
};

Table &Records() {
  static Table *t = new Table;
  return *t;
}

}  // namespace

void *ctl::StateRaw(HWND hwnd) {
  Table &t = Records();
  std::shared_lock g(t.lock);
  auto it = t.records.find(hwnd);
  return it == t.records.end() ? nullptr : it->second;
}

void ctl::SetStateRaw(HWND hwnd, void *p) {
  Table &t = Records();
  std::unique_lock g(t.lock);
  if (p) t.records[hwnd] = p;
  else t.records.erase(hwnd);
}
