/*
 * input.h: the system input queue. Keyboard and mouse events enter in order, from the devices
 * (the INPUT request) or, while a journal playback hook is installed, from that hook instead,
 * and are delivered one at a time:
 *  - a key goes through the keyboard translation (the desktop's layout and code page) and becomes
 *    WM_CHAR for the focus window (the active window when nothing has the focus); the queue that
 *    takes it hands it to the focus window it has then, if the focus is still its own;
 *  - a pointer move or a button goes to the capture window, else to the window under the pointer
 *    (visible, topmost, innermost); a disabled window, or one inside a disabled window (the owner
 *    of a modal dialog among them), gets nothing; a press on a window of an inactive top-level
 *    window activates it first; a second press of a button within the double-click time, close
 *    to the first, on the same window, is WM_BUTTONnDBLCLK.
 * The daemon posts each message to the owning queue on its daemon connection, in order. When a
 * queue's connection is full (the program does not read its messages fast enough) the input
 * behind it waits, as PM's system input queue waits for the application that has the current
 * message; after kHungMs the queue counts as hung: the event log says so, its messages are
 * dropped while its connection stays full, and the rest of the input goes on. Requests of
 * programs are served all the while.
 *
 * Playback follows the journal playback protocol: a fetch call (current time and pointer in the
 * record), a wait of the milliseconds the hook returned, the delivery, a skip call, and so on
 * until the hook is released (by itself inside a call, or by its installer). Device events that
 * arrive meanwhile wait and follow once playback ends.
 */
#ifndef PMDESK_INPUT_H
#define PMDESK_INPUT_H

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "codepage.h"
#include "deskproto.h"
#include "hooks.h"
#include "layout.h"
#include "wmchar.h"

namespace pmdesk {

class Desktop;
namespace proto = plat::proto;

constexpr int kHungMs = 2000;

class Input {
 public:
  Input(Desktop &d, std::string hookHostPath);
  // The keyboard layout and code page of the settings; false and a reason for unknown ones.
  bool Init(std::string &err);

  // Where the loop finds a queue's daemon connection; -1 when it has none.
  std::function<int(uint32_t hmq)> queueFd;

  void Device(const proto::InputEvent &e);
  int32_t SetHook(int type, const std::string &path, uint64_t offset, uint32_t pid);
  int32_t ReleaseHook(int type, const std::string &path, uint64_t offset);
  void ProcessGone(uint32_t pid);

  Hooks &hooks() { return hooks_; }
  void Run();          // does what is due now
  int WaitMs() const;  // until something is due, -1 for nothing

 private:
  void Take(const proto::InputEvent &e, uint32_t time);  // one event, now
  void Key(uint8_t scan, bool up, uint16_t held, uint32_t time);
  void Played(const QMSG32 &m);
  void Move(int32_t x, int32_t y, uint32_t time);
  void Button(int button, bool up, int32_t x, int32_t y, uint32_t time);
  void PostChar(uint32_t mp1, uint32_t mp2, uint32_t time);
  bool Post(uint32_t hwnd, uint32_t msg, uint64_t mp1, uint64_t mp2, uint32_t time,
            uint32_t kind = proto::kInput, const void *payload = nullptr, uint32_t pn = 0);
  void Record(uint32_t msg, uint32_t mp1, uint32_t mp2, uint32_t time);
  uint32_t WindowAt(int32_t x, int32_t y, bool &blocked) const;
  void ToWindow(uint32_t hwnd, int32_t &x, int32_t &y) const;
  bool Enabled(uint32_t hwnd) const;
  uint16_t KeyFlags() const;

  void FlushOut();  // sends what waits in out_

  // playback
  void Fetch();
  void Drain();

  struct Out {
    uint32_t hmq;
    std::string packet;
  };
  std::deque<Out> out_;     // translated messages not yet sent
  int64_t stallSince_ = 0;  // the head of out_ could not be sent since then
  uint32_t hung_ = 0;       // a queue found hung (until it reads again)

  Desktop &d_;
  Hooks hooks_;
  std::unique_ptr<plat::kbd::Layout> layout_;
  std::unique_ptr<plat::kbd::CodePage> cp_;
  std::unique_ptr<plat::kbd::Keyboard> kbd_;
  std::deque<proto::InputEvent> held_;  // device events waiting for the end of playback
  enum class Play { kIdle, kFetching, kWaiting, kSkipping } play_ = Play::kIdle;
  uint32_t playHook_ = 0;
  QMSG32 playMsg_{};
  int64_t playDue_ = 0;
  bool draining_ = false;
  // double clicks
  int lastButton_ = 0;
  uint32_t lastDownTime_ = 0, lastDownHwnd_ = 0;
  int32_t lastDownX_ = 0, lastDownY_ = 0;
};

}  // namespace pmdesk

#endif
