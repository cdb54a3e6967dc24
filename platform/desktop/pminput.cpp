/*
 * pminput.cpp: types and clicks on a desktop as a person's keyboard and mouse would, through
 * the desktop's system input queue (request INPUT): keys go through the same translation as
 * every other key, on the desktop's layout.
 *
 *   pminput [--desktop NAME] ACTION...
 *     type TEXT        types TEXT (UTF-8): each character as the layout types it, with Shift,
 *                      AltGr or a dead key where it needs them
 *     key NAME         one key: an XKB key name ("Return", "Tab", "F4", "Left", "a") with
 *                      modifiers before it ("shift+Tab", "ctrl+a", "alt+F4")
 *     down SCAN | up SCAN      presses or releases a scan code
 *     move X Y                 moves the pointer (desktop coordinates)
 *     click [B] | dclick [B]   clicks or double-clicks button B (1..3, default 1) where the
 *                              pointer is
 *     press [B] | release [B]  one half of a click
 *     sleep MS                 waits (what was given before is sent first)
 * Exit codes: 0 done; 1 an action failed (a character the layout cannot type, an unknown key);
 * 2 bad command line; 3 no desktop.
 */
#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xkbcommon/xkbcommon.h>

#include "deskproto.h"
#include "layout.h"
#include "os2.h"
#include "plat.h"
#include "typing.h"

namespace proto = plat::proto;
using plat::kbd::Stroke;

namespace {

std::vector<proto::InputEvent> g_events;
POINTL g_ptr{};

bool Flush() {
  size_t at = 0;
  while (at < g_events.size()) {
    size_t n = std::min<size_t>(g_events.size() - at, proto::kMaxInputEvents);
    proto::InputReq rq{};
    rq.h = {proto::INPUT, (uint32_t)(sizeof rq + n * sizeof(proto::InputEvent))};
    rq.count = (uint32_t)n;
    proto::Reply r{};
    ssize_t got = plat::RequestText(&rq, sizeof rq, g_events.data() + at,
                                    n * sizeof(proto::InputEvent), &r, sizeof r);
    if (got != (ssize_t)sizeof r || r.err) return false;
    at += n;
  }
  g_events.clear();
  return true;
}

void KeyEvent(uint8_t scan, bool up) {
  proto::InputEvent e{};
  e.kind = proto::kKeyEvent;
  e.scan = scan;
  e.up = up;
  g_events.push_back(e);
}

void Button(int b, bool up) {
  proto::InputEvent e{};
  e.kind = proto::kButtonEvent;
  e.button = (uint8_t)b;
  e.up = up;
  e.x = g_ptr.x;
  e.y = g_ptr.y;
  g_events.push_back(e);
}

// The modifier keys of a shift-state word, pressed before and released after a key.
void Modifiers(uint16_t word, bool up) {
  if (word & plat::kbd::kLeftShift) KeyEvent(42, up);
  if (word & plat::kbd::kLeftCtrl) KeyEvent(29, up);
  if (word & plat::kbd::kLeftAlt) KeyEvent(56, up);
  if (word & plat::kbd::kRightAlt) KeyEvent(94, up);
}

void Stroke1(const Stroke &s) {
  Modifiers(s.word, false);
  KeyEvent(s.scan, false);
  KeyEvent(s.scan, true);
  Modifiers(s.word, true);
}

// UTF-8 to characters; false for a broken sequence.
bool Decode(const std::string &s, std::vector<char32_t> &out) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    int n = c < 0x80             ? 1
            : (c & 0xE0) == 0xC0 ? 2
            : (c & 0xF0) == 0xE0 ? 3
            : (c & 0xF8) == 0xF0 ? 4
                                 : 0;
    if (!n || i + n > s.size()) return false;
    char32_t u = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n; ++k) {
      unsigned char d = (unsigned char)s[i + k];
      if ((d & 0xC0) != 0x80) return false;
      u = u << 6 | (d & 0x3F);
    }
    out.push_back(u);
    i += n;
  }
  return true;
}

const char kUsage[] =
    "usage: pminput [--desktop NAME] ACTION...\n"
    "  type TEXT | key NAME | down SCAN | up SCAN | move X Y\n"
    "  click [B] | dclick [B] | press [B] | release [B] | sleep MS\n";

const char kHelp[] =
    "usage: pminput [--desktop NAME] ACTION...\n"
    "\n"
    "Types and clicks on a desktop (PMDESK, or --desktop NAME) as a person's keyboard and mouse\n"
    "would, through the desktop's system input queue, on the desktop's keyboard layout.\n"
    "\n"
    "Actions:\n"
    "  type TEXT                types TEXT (UTF-8), with Shift, AltGr or a dead key where needed\n"
    "  key NAME                 one key by its XKB name (Return, Tab, F4, a), modifiers before it\n"
    "                           (shift+Tab, ctrl+a, alt+F4)\n"
    "  down SCAN | up SCAN      presses or releases a scan code (1..127)\n"
    "  move X Y                 moves the pointer (desktop coordinates)\n"
    "  click [B] | dclick [B]   clicks or double-clicks button B (1..3) [1] where the pointer is\n"
    "  press [B] | release [B]  one half of a click\n"
    "  sleep MS                 waits (what was given before is sent first)\n"
    "Options:\n"
    "  --desktop NAME           the desktop [PMDESK]\n"
    "  -h, --help               this text\n"
    "  -V, --version            the version\n"
    "\n"
    "Exit codes: 0 done; 1 an action failed (a character the layout cannot type, an unknown\n"
    "key); 2 bad usage; 3 no desktop, or the desktop refused the input.\n";

int Usage(const char *what = nullptr) {
  if (what) fprintf(stderr, "pminput: %s\n", what);
  fprintf(stderr, "%sTry 'pminput --help'.\n", kUsage);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  static const option kOptions[] = {{"desktop", required_argument, nullptr, 'd'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {nullptr, 0, nullptr, 0}};
  opterr = 0;
  int c;
  // '+': the actions stop the option scan, so their own arguments are never taken as options.
  while ((c = getopt_long(argc, argv, "+:hV", kOptions, nullptr)) != -1) {
    if (c == 'h') {
      fputs(kHelp, stdout);
      return 0;
    }
    if (c == 'V') {
      printf("pminput %s\n", KIRV_RELEASE);
      return 0;
    }
    if (c == 'd') {
      setenv("PMDESK", optarg, 1);
      continue;
    }
    if (c == ':') return Usage("--desktop needs a value");
    return Usage((std::string("unknown option '") + argv[optind - 1] + "'").c_str());
  }
  int i = optind;
  if (i >= argc) return Usage("no action given");
  std::string layoutName = plat::DesktopSetting("keyboard");
  if (layoutName.empty()) {
    fprintf(stderr, "pminput: no desktop %s\n", getenv("PMDESK") ? getenv("PMDESK") : "default");
    return 3;
  }
  std::string err;
  auto layout = plat::kbd::Layout::Open(layoutName, err);
  if (!layout) {
    fprintf(stderr, "pminput: %s\n", err.c_str());
    return 1;
  }
  plat::kbd::Typist typist(*layout);
  WinQueryPointerPos(HWND_DESKTOP, &g_ptr);
  auto need = [&](int k) { return i + k < argc; };
  auto button = [&](int &b) {
    b = 1;
    if (need(1) && argv[i + 1][0] >= '1' && argv[i + 1][0] <= '3' && !argv[i + 1][1])
      b = argv[++i][0] - '0';
  };
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "type" && need(1)) {
      std::vector<char32_t> text;
      if (!Decode(argv[++i], text)) {
        fprintf(stderr, "pminput: the text is not UTF-8\n");
        return 1;
      }
      for (char32_t c : text) {
        std::vector<Stroke> strokes;
        if (!typist.Strokes(c, strokes)) {
          fprintf(stderr, "pminput: the layout %s has no key for U+%04X\n", layoutName.c_str(),
                  (unsigned)c);
          return 1;
        }
        for (const Stroke &s : strokes) Stroke1(s);
      }
    } else if (a == "key" && need(1)) {
      std::string name = argv[++i];
      uint16_t mods = 0;
      for (size_t plus; (plus = name.find('+')) != std::string::npos && plus + 1 < name.size();) {
        std::string m = name.substr(0, plus);
        for (auto &ch : m) ch = (char)tolower((unsigned char)ch);
        if (m == "shift")
          mods |= plat::kbd::kLeftShift;
        else if (m == "ctrl")
          mods |= plat::kbd::kLeftCtrl;
        else if (m == "alt")
          mods |= plat::kbd::kLeftAlt;
        else if (m == "altgr")
          mods |= plat::kbd::kRightAlt;
        else {
          fprintf(stderr, "pminput: unknown modifier %s\n", m.c_str());
          return 1;
        }
        name = name.substr(plus + 1);
      }
      uint32_t sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
      Stroke s = sym ? typist.KeyOf(sym) : Stroke{0, 0};
      if (!s.scan) {
        fprintf(stderr, "pminput: the layout %s has no key %s\n", layoutName.c_str(), name.c_str());
        return 1;
      }
      s.word |= mods;
      Stroke1(s);
    } else if ((a == "down" || a == "up") && need(1)) {
      long scan = strtol(argv[++i], nullptr, 0);
      if (scan < 1 || scan > 127) return Usage();
      KeyEvent((uint8_t)scan, a == "up");
    } else if (a == "move" && need(2)) {
      g_ptr.x = atoi(argv[i + 1]);
      g_ptr.y = atoi(argv[i + 2]);
      i += 2;
      proto::InputEvent e{};
      e.kind = proto::kMoveEvent;
      e.x = g_ptr.x;
      e.y = g_ptr.y;
      g_events.push_back(e);
    } else if (a == "click" || a == "dclick" || a == "press" || a == "release") {
      int b;
      button(b);
      if (a == "press" || a == "release") {
        Button(b, a == "release");
      } else {
        for (int k = 0; k < (a == "dclick" ? 2 : 1); ++k) {
          Button(b, false);
          Button(b, true);
        }
      }
    } else if (a == "sleep" && need(1)) {
      if (!Flush()) {
        fprintf(stderr, "pminput: the desktop refused the input\n");
        return 3;
      }
      usleep((useconds_t)atoi(argv[++i]) * 1000);
    } else {
      return Usage();
    }
  }
  if (!Flush()) {
    fprintf(stderr, "pminput: the desktop refused the input\n");
    return 3;
  }
  return 0;
}
