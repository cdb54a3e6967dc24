/*
 * host.cpp: the running pmapp. Start-up (desktop connection, classes, the windows that open at
 * start, ON START), the message loop and the end, opening and closing windows, the checks that
 * turn what watched windows now show into CHECK, TEXT, SELECT and state lines, and the
 * handlers of commands and notifications. The window procedures are in procs.cpp.
 */
#include "host.h"

#include <unistd.h>

#include <algorithm>
#include <set>

namespace pmapp {

Host *g_host = nullptr;

namespace {

const char *ModeName(Mode m) {
  switch (m) {
    case Mode::Main: return "MAIN";
    case Mode::Modeless: return "MODELESS";
    case Mode::Modal: return "MODAL";
  }
  return "?";
}

std::string WindowText(HWND hwnd) {
  LONG n = WinQueryWindowTextLength(hwnd);
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n) + 1, '\0');
  LONG got = WinQueryWindowText(hwnd, n + 1, s.data());
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

int FrameState(HWND frame) {
  SWP swp{};
  if (!WinQueryWindowPos(frame, &swp)) return 0;
  if (swp.fl & SWP_MINIMIZE) return 1;
  if (swp.fl & SWP_MAXIMIZE) return 2;
  return 0;
}

}  // namespace

Host::Host(Template tpl, std::string file, EventLog &log)
    : tpl_(std::move(tpl)), file_(std::move(file)), log_(log) {
  g_host = this;
}

Host::~Host() { g_host = nullptr; }

uint32_t Host::Now() const { return WinGetCurrentTime(hab_); }

void Host::Error(const std::string &text) { Write(LogLine(Now(), "ERROR").Text("text", text)); }

// ---- start-up and the loop ----------------------------------------------------------------------

void Host::NoteClass(const std::string &cls) { classes_.emplace(cls, true); }

void Host::NoteClasses(const std::vector<Control> &list) {
  for (const Control &c : list) {
    NoteClass(c.cls);
    NoteClasses(c.children);
  }
}

bool Host::RegisterClasses() {
  if (!WinRegisterClass(hab_, kClientClass, ClientProc, CS_SIZEREDRAW, sizeof(void *)) ||
      !WinRegisterClass(hab_, kTimerClass, TimerProc, 0, 0))
    return false;
  for (const Window &w : tpl_.windows) NoteClasses(w.controls);
  // A class the desktop does not have (yet) gets a plain window that keeps its text, so the
  // template builds and the window is there under its class name.
  for (auto &[cls, real] : classes_) {
    CLASSINFO ci{};
    if (WinQueryClassInfo(hab_, cls.c_str(), &ci)) {
      // The desktop makes windows of standard classes it has no control for yet with the
      // default procedure: such a window exists, but takes no items or values.
      real = ci.pfnWindowProc != WinDefWindowProc;
      continue;
    }
    real = false;
    if (!WinRegisterClass(hab_, cls.c_str(), WinDefWindowProc, 0, 0))
      Error("class \"" + cls + "\" is not available and cannot be registered");
  }
  return true;
}

int Host::Run() {
  hab_ = WinInitialize(0);
  if (!hab_) {
    std::fprintf(stderr, "pmapp: cannot connect to the desktop\n");
    return 3;
  }
  hmq_ = WinCreateMsgQueue(hab_, 0);
  if (!hmq_) {
    std::fprintf(stderr, "pmapp: cannot create a message queue\n");
    WinTerminate(hab_);
    return 3;
  }
  int code = 0;
  Write(LogLine(Now(), "START").Field("pid", getpid()).Text("file", file_));
  RegisterResources();
  if (!RegisterClasses()) {
    std::fprintf(stderr, "pmapp: cannot register the window classes\n");
    code = 3;
  }
  if (code == 0) {
    timerWindow_ = WinCreateWindow(HWND_OBJECT, kTimerClass, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                   HWND_TOP, 0, nullptr, nullptr);
    if (!timerWindow_) Error("the timer window cannot be created: AFTER does not work");
    std::set<uint32_t> deferred;  // window templates an ON START opens
    for (const Handler &h : tpl_.startHandlers)
      if (h.action.kind == ActionKind::Open) deferred.insert(h.action.target);
    for (const Window &w : tpl_.windows) {
      if (w.dialog || deferred.count(w.templateId)) continue;
      if (!Open(w.templateId, OpenMode::Default, nullptr)) {
        std::fprintf(stderr, "pmapp: %s:%d: window %u cannot be built\n", file_.c_str(), w.line,
                     w.templateId);
        code = 3;
        break;
      }
    }
  }
  if (code == 0) {
    for (const Handler &h : tpl_.startHandlers) RunHandler(h, nullptr);
    QMSG q;
    while (WinGetMsg(hab_, &q, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &q);
  }
  // The loop also ends when the desktop goes away; then its windows are gone with it, and
  // nothing is left to destroy.
  bool lost = code == 0 && !DesktopAnswers();
  if (lost) {
    std::fprintf(stderr, "pmapp: the desktop has gone away\n");
    code = 3;
  }
  // Windows still open close with the program, each with its CLOSE line; QUIT comes last.
  for (auto &inst : instances_) {
    if (!inst->frame || (!lost && !WinIsWindow(hab_, inst->frame))) continue;
    if (!inst->closed)
      Write(LogLine(Now(), "CLOSE")
                .Field("win", inst->w->templateId)
                .Field("hwnd", inst->frame)
                .Field("result", 0));
    inst->closed = true;
    if (!lost) WinDestroyWindow(inst->frame);
  }
  Write(LogLine(Now(), "QUIT").Field("code", code));
  if (lost) return code;
  if (timerWindow_) WinDestroyWindow(timerWindow_);
  WinDestroyMsgQueue(hmq_);
  WinTerminate(hab_);
  return code;
}

bool Host::DesktopAnswers() {
  // Moving the (never shown) timer window is a request the desktop must answer.
  return timerWindow_ && WinSetWindowPos(timerWindow_, NULLHANDLE, 0, 0, 0, 0, SWP_MOVE);
}

void Host::Quit() {
  if (quitting_) return;
  quitting_ = true;
  if (!WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID))
    WinPostQueueMsg(hmq_, WM_QUIT, MPVOID, MPVOID);
}

void Host::MainClosed() {
  for (auto &inst : instances_)
    if (inst->mode == Mode::Main && !inst->closed) return;
  Quit();
}

// ---- opening and closing ------------------------------------------------------------------------

Instance *Host::Open(uint32_t templateId, OpenMode mode, Instance *opener) {
  const Window *w = tpl_.FindWindow(templateId);
  if (!w) {
    Error("no template " + std::to_string(templateId));
    return nullptr;
  }
  auto owned = std::make_unique<Instance>();
  Instance *inst = owned.get();
  instances_.push_back(std::move(owned));
  inst->w = w;
  inst->mode = !w->dialog ? Mode::Main : mode == OpenMode::Modeless ? Mode::Modeless : Mode::Modal;
  if (w->owner) {
    for (auto &o : instances_)
      if (o->w->templateId == *w->owner && !o->closed && o->frame) {
        inst->owner = o->frame;
        break;
      }
  } else if (w->dialog) {
    if (opener && !opener->closed)
      inst->owner = opener->frame;
    else
      for (auto &o : instances_)
        if (o->mode == Mode::Main && !o->closed && o->frame) {
          inst->owner = o->frame;
          break;
        }
  }
  bool built = w->dialog ? BuildDialog(*inst, HWND_DESKTOP) : BuildFrame(*inst);
  if (!built) {
    inst->closed = true;
    Error("window " + std::to_string(templateId) + " (line " + std::to_string(w->line) +
          ") cannot be built");
    return nullptr;
  }
  ShowInstance(*inst);
  if (inst->mode == Mode::Modal) {
    ULONG result = WinProcessDlg(inst->frame);
    if (!inst->closed) {
      inst->closed = true;
      Write(LogLine(Now(), "CLOSE")
                .Field("win", w->templateId)
                .Field("hwnd", inst->frame)
                .Field("result", result));
    }
    if (WinIsWindow(hab_, inst->frame)) WinDestroyWindow(inst->frame);
  }
  return inst;
}

void Host::ShowInstance(Instance &inst) {
  const Window &w = *inst.w;
  bool visible = (w.style & WS_VISIBLE) != 0;
  ULONG fl = 0;
  if (visible) fl |= SWP_SHOW;
  if (w.minimized) fl |= SWP_MINIMIZE;
  if (w.maximized) fl |= SWP_MAXIMIZE;
  // The state a window opens in is part of its SHOW, not a change.
  if (Watch *fw = Watched(inst.frame)) fw->state = w.minimized ? 1 : w.maximized ? 2 : 0;
  if (fl) WinSetWindowPos(inst.frame, HWND_TOP, 0, 0, 0, 0, fl | SWP_ZORDER);
  if (Watch *fw = Watched(inst.frame)) {
    fw->state = FrameState(inst.frame);
    fw->text = WindowText(inst.frame);
  }
  Write(LogLine(Now(), "SHOW")
            .Field("win", w.templateId)
            .Field("hwnd", inst.frame)
            .Word("mode", ModeName(inst.mode))
            .Field("owner", inst.owner)
            .Field("visible", visible ? 1 : 0)
            .Text("title", w.title));
  if (visible && !w.minimized) {
    WinSetActiveWindow(HWND_DESKTOP, inst.frame);
    for (auto &[id, hwnd] : inst.controls) {
      const Control *c = FindControl(w, id);
      if (c && c->focus) {
        WinSetFocus(HWND_DESKTOP, hwnd);
        break;
      }
    }
  }
  for (const Handler &h : w.handlers)
    if (h.event == EventKind::Show) RunHandler(h, &inst);
}

void Host::Close(Instance *inst, uint32_t result) {
  if (!inst || inst->closed) return;
  inst->closed = true;
  Write(LogLine(Now(), "CLOSE")
            .Field("win", inst->w->templateId)
            .Field("hwnd", inst->frame)
            .Field("result", result));
  std::vector<HWND> popups;
  popups.swap(inst->popups);
  for (HWND p : popups) WinDestroyWindow(p);  // its pop-up menus go with it
  if (inst->mode == Mode::Modal) {
    WinDismissDlg(inst->frame, result);  // the loop in Open() ends and destroys it
  } else {
    WinShowWindow(inst->frame, FALSE);
    if (!timerWindow_ ||
        !WinPostMsg(timerWindow_, WM_PMAPP_DESTROY, MPFROMHWND(inst->frame), MPVOID))
      WinDestroyWindow(inst->frame);
  }
  if (inst->mode == Mode::Main) MainClosed();
}

void Host::CloseAll(uint32_t templateId) {
  for (size_t i = 0; i < instances_.size(); ++i) {
    Instance *inst = instances_[i].get();
    if (inst->w->templateId == templateId && !inst->closed)
      Close(inst, inst->w->dialog ? DID_CANCEL : 0);
  }
}

// ---- watching windows ---------------------------------------------------------------------------

Watch *Host::Watched(HWND hwnd) {
  auto it = watched_.find(hwnd);
  return it == watched_.end() ? nullptr : &it->second;
}

void Host::WatchWindow(HWND hwnd, Instance *inst, uint16_t id, bool frame, ClassKind kind) {
  Watch w;
  w.inst = inst;
  w.id = id;
  w.frame = frame;
  w.kind = kind;
  w.text = WindowText(hwnd);
  if (kind == ClassKind::Button)
    w.check = LONGFROMMR(WinSendMsg(hwnd, BM_QUERYCHECK, MPVOID, MPVOID));
  if (frame) w.state = FrameState(hwnd);
  watched_[hwnd] = w;
  // Dialog frames are watched from the dialog procedure; everything else through a subclass.
  if (!(frame && inst->w->dialog)) {
    PFNWP old = WinSubclassWindow(hwnd, WatchProc);
    if (!old) Error("window " + std::to_string(hwnd) + " cannot be watched");
    watched_[hwnd].old = old;
  }
}

void Host::Unwatch(HWND hwnd) { watched_.erase(hwnd); }

void Host::CheckButtons(Instance *inst) {
  for (HWND hwnd : inst->order) {
    Watch *w = Watched(hwnd);
    if (!w || w->kind != ClassKind::Button) continue;
    int state = static_cast<int>(LONGFROMMR(WinSendMsg(hwnd, BM_QUERYCHECK, MPVOID, MPVOID)));
    if (state == w->check) continue;
    w->check = state;
    Write(
        LogLine(Now(), "CHECK").Field("win", WinId(inst)).Field("id", w->id).Field("state", state));
  }
}

void Host::CheckText(HWND hwnd) {
  Watch *w = Watched(hwnd);
  if (!w) return;
  std::string text = WindowText(hwnd);
  if (text == w->text) return;
  w->text = text;
  Write(LogLine(Now(), "TEXT")
            .Field("win", WinId(w->inst))
            .Field("id", w->frame ? 0 : w->id)
            .Text("text", text));
}

void Host::CheckState(HWND frame) {
  Watch *w = Watched(frame);
  if (!w || !w->frame) return;
  int state = FrameState(frame);
  if (state == w->state) return;
  w->state = state;
  static const char *const names[] = {"RESTORE", "MINIMIZE", "MAXIMIZE"};
  Write(LogLine(Now(), names[state]).Field("win", WinId(w->inst)).Field("hwnd", frame));
}

void Host::CheckSelection(HWND hwnd) {
  Watch *w = Watched(hwnd);
  if (!w) return;
  int sel = static_cast<int16_t>(
      SHORT1FROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  if (sel == w->select) return;
  w->select = sel;
  Write(
      LogLine(Now(), "SELECT").Field("win", WinId(w->inst)).Field("id", w->id).Field("item", sel));
}

// The index of a container's first selected record, -1 for none.
int FirstSelectedRecord(HWND cnr) {
  auto *r = static_cast<RECORDCORE *>(PVOIDFROMMR(
      WinSendMsg(cnr, CM_QUERYRECORDEMPHASIS, MPFROMLONG(CMA_FIRST), MPFROMSHORT(CRA_SELECTED))));
  return r ? reinterpret_cast<const RecordData *>(r + 1)->index : -1;
}

void Host::CheckRecordSelection(HWND hwnd, const NOTIFYRECORDEMPHASIS &ne) {
  Watch *w = Watched(hwnd);
  if (!w || !(ne.fEmphasisMask & CRA_SELECTED) || !ne.pRecord) return;
  int index = reinterpret_cast<const RecordData *>(ne.pRecord + 1)->index;
  int sel = w->select;
  if (ne.pRecord->flRecordAttr & CRA_SELECTED)
    sel = index;
  else if (index == w->select)
    sel = FirstSelectedRecord(hwnd);
  if (sel == w->select) return;
  w->select = sel;
  Write(
      LogLine(Now(), "SELECT").Field("win", WinId(w->inst)).Field("id", w->id).Field("item", sel));
}

void Host::CheckPage(HWND hwnd) {
  Watch *w = Watched(hwnd);
  if (!w) return;
  ULONG top =
      LONGFROMMR(WinSendMsg(hwnd, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_TOP, 0)));
  auto it = std::find(w->pages.begin(), w->pages.end(), top);
  int page = it == w->pages.end() ? -1 : static_cast<int>(it - w->pages.begin());
  Write(LogLine(Now(), "PAGE").Field("win", WinId(w->inst)).Field("id", w->id).Field("page", page));
}

// ---- notifications ------------------------------------------------------------------------------

bool Host::Command(Instance *inst, uint16_t id, uint16_t source) {
  bool any = false;
  const Window &w = *inst->w;
  if (source == CMDSRC_PUSHBUTTON || source == CMDSRC_OTHER) {
    const Control *c = FindControl(w, id);
    if (c && c->kind == ClassKind::Button)
      for (const Handler &h : c->handlers) {
        RunHandler(h, inst);
        any = true;
      }
  }
  if (source == CMDSRC_MENU) {
    std::vector<uint32_t> menus;
    if (w.frameFlags & FCF_MENU) menus.push_back(w.templateId);
    if (inst->popupMenu) menus.push_back(inst->popupMenu);
    for (uint32_t m : menus) {
      const Menu *menu = tpl_.FindMenu(m);
      const MenuItem *item = menu ? FindMenuItem(menu->items, id) : nullptr;
      if (!item) continue;
      for (const Handler &h : item->handlers) {
        RunHandler(h, inst);
        any = true;
      }
      break;
    }
  }
  for (const Handler &h : w.handlers)
    if (h.event == EventKind::Command && h.id == id) {
      RunHandler(h, inst);
      any = true;
    }
  return any;
}

void Host::Notify(Instance *inst, uint16_t id, uint16_t code, MPARAM data) {
  auto it = inst->controls.find(id);
  if (it == inst->controls.end()) return;
  HWND hwnd = it->second;
  Watch *w = Watched(hwnd);
  if (!w) return;
  switch (w->kind) {
    case ClassKind::Button:
      if (code == BN_CLICKED || code == BN_DBLCLICKED) {
        CheckButtons(inst);
        if (code == BN_CLICKED)
          if (const Control *c = FindControl(*inst->w, id))
            for (const Handler &h : c->handlers) RunHandler(h, inst);
      }
      break;
    case ClassKind::EntryField:
      if (code == EN_CHANGE) CheckText(hwnd);
      break;
    case ClassKind::Mle:
      if (code == MLN_CHANGE) CheckText(hwnd);
      break;
    case ClassKind::ListBox:
      if (code == LN_SELECT) CheckSelection(hwnd);
      break;
    case ClassKind::ComboBox:
      if (code == CBN_LBSELECT) CheckSelection(hwnd);
      if (code == CBN_EFCHANGE) CheckText(hwnd);
      break;
    case ClassKind::Container:
      if (code == CN_EMPHASIS && data)
        CheckRecordSelection(hwnd, *static_cast<const NOTIFYRECORDEMPHASIS *>(PVOIDFROMMP(data)));
      break;
    case ClassKind::Notebook:
      if (code == BKN_PAGESELECTED) CheckPage(hwnd);
      break;
    case ClassKind::SpinButton:
      if (code == SPBN_CHANGE) CheckText(hwnd);
      break;
    default: break;
  }
}

// ---- timed actions ------------------------------------------------------------------------------

void Host::StartTimer(const Handler &h, Instance *inst) {
  ULONG id = nextTimer_++;
  if (nextTimer_ > TID_USERMAX) nextTimer_ = 1;
  if (!timerWindow_ || !WinStartTimer(hab_, timerWindow_, id, h.afterMs)) {
    Error("timer for the action at line " + std::to_string(h.line) + " cannot be started");
    return;
  }
  timers_[id] = Pending{&h, inst};
}

void Host::TimerFired(ULONG id) {
  WinStopTimer(hab_, timerWindow_, id);
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  Pending p = it->second;
  timers_.erase(it);
  if (p.inst && p.inst->closed) return;  // its window is gone: nothing left to act on
  RunAction(p.h->action, p.inst, static_cast<uint16_t>(p.h->id));
}

}  // namespace pmapp
