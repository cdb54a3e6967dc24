/*
 * host.h: the running pmapp. The Host holds the parsed template, the event log and every window
 * opened from it (an Instance per open window: its frame, the controls by id, how it was
 * opened). Window procedures (client, dialog, the subclass that watches controls and frames,
 * the timer window) find the Host through one pointer, as a PM program keeps its globals.
 *
 *   host.cpp     start-up, the message loop, opening and closing, changes of watched windows
 *   procs.cpp    the window procedures (client, dialog, watching subclass, timer window)
 *   build.cpp    building an Instance from a Window of the template (frames, dialogs, controls)
 *   actions.cpp  handlers and actions
 */
#ifndef PMAPP_HOST_H
#define PMAPP_HOST_H

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "eventlog.h"
#include "model.h"
#include "os2.h"

namespace pmapp {

enum class Mode { Main, Modeless, Modal };

// One open window of the template.
struct Instance {
  const Window *w = nullptr;
  Mode mode = Mode::Main;
  HWND frame = NULLHANDLE;   // the frame: the dialog itself, or the frame of a FRAME
  HWND client = NULLHANDLE;  // FRAME: the client window holding the controls; dialog: frame
  HWND owner = NULLHANDLE;
  std::map<uint16_t, HWND> controls;              // by id (the first, for ids used twice)
  std::vector<HWND> order;                        // every control, in template order
  std::vector<std::vector<const char *>> arrays;  // spin button values, kept while it lives
  uint32_t popupMenu = 0;                         // the menu the last POPUP showed
  std::vector<HWND> popups;               // pop-up menus on display (destroyed when they close)
  std::map<uint16_t, bool> itemChecked;   // CHECKITEM, ENABLEITEM, DISABLEITEM so far: applied
  std::map<uint16_t, bool> itemDisabled;  // to the menu bar at once and to each pop-up shown
  bool closed = false;                    // CLOSE was logged; the windows are gone or going
  bool page = false;  // a notebook page: opened and closed with its notebook, unlogged
};

// What the subclass procedure knows of a watched window.
struct Watch {
  PFNWP old = nullptr;
  Instance *inst = nullptr;
  uint16_t id = 0;  // control id; 0 for the frame of the instance
  bool frame = false;
  ClassKind kind = ClassKind::Other;
  int check = -1;            // last check state seen (buttons)
  std::string text;          // last text seen
  int state = 0;             // frames: 0 normal, 1 minimized, 2 maximized
  int select = -2;           // last selected item seen (list and combo boxes, containers)
  std::vector<ULONG> pages;  // notebooks: the page ids, in PAGE order
};

class Host {
 public:
  Host(Template tpl, std::string file, EventLog &log);
  ~Host();

  // Connects to the desktop, opens the start-up windows and runs until the end. Returns the exit
  // code: 0 normal end, 3 no desktop or a start-up window could not be built.
  int Run();

  // ---- used by the window procedures and actions (one thread) ----
  HAB hab() const { return hab_; }
  uint32_t Now() const;
  void Write(const LogLine &line) { log_.Write(line); }
  void Error(const std::string &text);

  // Opens a window of template id; owner is the instance whose action opened it (or nullptr).
  // Modal dialogs return when dismissed. Returns the instance, or nullptr (an ERROR is logged).
  Instance *Open(uint32_t templateId, OpenMode mode, Instance *opener);
  // Closes an instance: dialogs are dismissed with result, frames destroyed.
  void Close(Instance *inst, uint32_t result);
  void CloseAll(uint32_t templateId);
  void Quit();

  void RunHandler(const Handler &h, Instance *inst);
  void RunAction(const Action &a, Instance *inst, uint16_t commandId);

  // Handlers of a WM_COMMAND with id in inst: menu items, push buttons, window ON COMMAND.
  // Returns false when there is none.
  bool Command(Instance *inst, uint16_t id, uint16_t source);
  // data: the notification's mp2 (a container's NOTIFYRECORDEMPHASIS, ...).
  void Notify(Instance *inst, uint16_t id, uint16_t code, MPARAM data);
  // WM_INITMENU / WM_MENUEND that reached the window of inst: the MENU line; a pop-up that
  // closed is destroyed.
  void MenuShown(Instance *inst, MPARAM mp1, MPARAM mp2, bool open);

  // Logs the changes of watched windows of inst since they were last looked at.
  void CheckButtons(Instance *inst);
  void CheckText(HWND hwnd);
  void CheckState(HWND frame);
  void CheckSelection(HWND hwnd);
  // Containers: a SELECT line for the record that became selected, or, when the record last
  // logged lost its selection, for the first record still selected (-1: none).
  void CheckRecordSelection(HWND hwnd, const NOTIFYRECORDEMPHASIS &ne);
  void CheckPage(HWND hwnd);  // notebooks: a PAGE line for the page on top

  Watch *Watched(HWND hwnd);
  void WatchWindow(HWND hwnd, Instance *inst, uint16_t id, bool frame, ClassKind kind);
  void Unwatch(HWND hwnd);

  void StartTimer(const Handler &h, Instance *inst);
  void TimerFired(ULONG id);

  static MRESULT EXPENTRY ClientProc(HWND, ULONG, MPARAM, MPARAM);
  static MRESULT EXPENTRY DialogProc(HWND, ULONG, MPARAM, MPARAM);
  static MRESULT EXPENTRY WatchProc(HWND, ULONG, MPARAM, MPARAM);
  static MRESULT EXPENTRY TimerProc(HWND, ULONG, MPARAM, MPARAM);

 private:
  bool RegisterClasses();
  void RegisterResources();
  void ShowPopup(Instance *inst, uint32_t menuId, int line);
  void ApplyItemStates(Instance *inst, HWND menu);
  void NoteClass(const std::string &cls);
  void NoteClasses(const std::vector<Control> &list);
  // build.cpp
  bool BuildFrame(Instance &inst);
  bool BuildDialog(Instance &inst, HWND parent);
  void FillControls(Instance &inst, const std::vector<Control> &list, HWND parent);
  void Fill(Instance &inst, const Control &c, HWND hwnd);
  void FillContainer(const Control &c, HWND hwnd);
  std::vector<ULONG> FillNotebook(const Control &c, HWND hwnd);
  Instance *OpenPage(uint32_t dialogId, HWND notebook);
  void ShowInstance(Instance &inst);
  bool CreateControls(Instance &inst, const std::vector<Control> &list, HWND parent, HWND owner);
  void MainClosed();
  bool DesktopAnswers();

  Template tpl_;
  std::string file_;
  EventLog &log_;
  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  HWND timerWindow_ = NULLHANDLE;
  std::vector<std::unique_ptr<Instance>> instances_;
  std::unordered_map<HWND, Watch> watched_;
  std::map<std::string, bool> classes_;  // class -> the desktop has it (false: ours)
  // A timed action. Instances live until the program ends (closed ones are marked), so the
  // pointer stays good after its window is gone.
  struct Pending {
    const Handler *h;
    Instance *inst;
  };
  std::map<ULONG, Pending> timers_;
  ULONG nextTimer_ = 1;
  bool quitting_ = false;
};

extern Host *g_host;

// The template id of an instance for the log's win= field; 0 for none (ON START).
inline uint32_t WinId(const Instance *inst) { return inst ? inst->w->templateId : 0; }

// Posted to the timer window: destroy the frame in mp1 (closing from inside a window's own
// procedure would pull the window away under the code that runs it).
inline constexpr ULONG WM_PMAPP_DESTROY = WM_USER + 1;
// The index of a container's first selected record (from its RecordData), -1 for none.
int FirstSelectedRecord(HWND cnr);

// The bytes pmapp keeps after each container record: the item's index in the template.
struct RecordData {
  int32_t index;
};

// The class name of pmapp's client windows and of its timer window.
inline constexpr const char *kClientClass = "pmapp";
inline constexpr const char *kTimerClass = "pmapp timer";

}  // namespace pmapp

#endif
