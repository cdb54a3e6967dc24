/*
 * model.h: what a pmapp template says, as plain data. The parser fills a Template from the text
 * of a file; the builder turns it into windows. Every element keeps the line it came from, so
 * that checks made after parsing and errors met at run time can name their line.
 */
#ifndef PMAPP_MODEL_H
#define PMAPP_MODEL_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pmapp {

enum class ActionKind {
  Open,
  Close,
  Quit,
  Enable,
  Disable,
  Show,
  Hide,
  SetText,
  SetCheck,
  Minimize,
  Maximize,
  Restore,
  WaitPointer,
  Popup,
  Log,
  Nothing,
  CheckItem,
  EnableItem,
  DisableItem,  // a menu item's state, in every menu of the window
  Dismiss,      // the window's pop-up menus go, as when the user leaves them
};

enum class OpenMode { Default, Modal, Modeless };

struct Action {
  ActionKind kind = ActionKind::Nothing;
  int line = 0;
  bool hasTarget = false;  // OPEN, CLOSE id, ENABLE ..., POPUP: the id below is given
  uint32_t target = 0;     // template, control or menu id
  OpenMode mode = OpenMode::Default;
  std::string text;   // SETTEXT, LOG
  int32_t value = 0;  // SETCHECK and CHECKITEM state, WAITPOINTER milliseconds
};

enum class EventKind { Start, Show, Close, Command, Click };

struct Handler {
  EventKind event = EventKind::Start;
  uint32_t id = 0;       // EventKind::Command: the command id
  uint32_t afterMs = 0;  // 0: at once
  Action action;
  int line = 0;
};

// What a control is, by its class: decides which attributes fit.
enum class ClassKind {
  Button,
  Static,
  EntryField,
  Mle,
  ListBox,
  ComboBox,
  SpinButton,
  Container,
  Notebook,
  Other
};

struct Page {
  std::string tab;
  uint32_t dialogId = 0;
  std::optional<uint16_t> style;  // BKM_INSERTPAGE's page style when the template gives one
  int line = 0;
};

struct Control {
  std::string statement;  // "PUSHBUTTON", "CONTROL", ... as written
  std::string cls;        // class name as the desktop reports it ("#3", "WMSWCLISTC")
  ClassKind kind = ClassKind::Other;
  std::string text;
  uint16_t id = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t style = 0;
  int line = 0;

  std::vector<std::string> items;
  std::optional<int32_t> select;
  std::optional<int32_t> check;
  std::optional<std::pair<int32_t, int32_t>> limits;  // low, high
  std::optional<int32_t> value;
  std::optional<uint32_t> view;       // container: CNRINFO.flWindowAttr (CV_ and CA_ bits)
  int selectLine = 0, valueLine = 0;  // lines of SELECT and VALUE, for later checks
  std::vector<Page> pages;
  bool focus = false;
  std::vector<Handler> handlers;  // ON CLICK
  std::vector<Control> children;  // CONTROL/WINDOW with a body of its own
};

struct Window {
  bool dialog = false;  // DLGTEMPLATE/DIALOG, else WINDOWTEMPLATE/FRAME
  uint32_t templateId = 0;
  std::string title;
  uint16_t id = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t style = 0;
  uint32_t frameFlags = 0;
  std::optional<uint32_t> owner;  // template id
  int ownerLine = 0;
  bool minimized = false, maximized = false;
  bool logInput = false;          // LOGINPUT: CHAR and BUTTON lines for its windows
  std::vector<Handler> handlers;  // ON COMMAND, ON CLOSE, ON SHOW
  std::vector<Control> controls;
  int templateLine = 0;  // the WINDOWTEMPLATE/DLGTEMPLATE statement
  int line = 0;          // the FRAME/DIALOG statement
};

struct MenuItem {
  bool separator = false;
  bool submenu = false;
  std::string text;
  uint16_t id = 0;
  uint16_t style = 0;
  uint16_t attributes = 0;
  std::vector<MenuItem> items;    // SUBMENU contents
  std::vector<Handler> handlers;  // ON CLICK
  int line = 0;
};

struct Menu {
  uint32_t id = 0;
  std::vector<MenuItem> items;
  int line = 0;
};

// One entry of an ACCELTABLE: the key (a character, or a VK_ / scan code number), the command
// and the AF_ flags.
struct Accel {
  uint16_t key = 0;
  uint16_t cmd = 0;
  uint16_t flags = 0;
  int line = 0;
};

struct AccelTable {
  uint32_t id = 0;
  std::vector<Accel> entries;
  int line = 0;
};

struct Template {
  std::vector<Window> windows;  // in file order
  std::vector<Menu> menus;
  std::vector<AccelTable> accels;
  std::vector<Handler> startHandlers;

  const Window *FindWindow(uint32_t templateId) const;
  const Menu *FindMenu(uint32_t id) const;
  const AccelTable *FindAccel(uint32_t id) const;
};

// A control of a window (searched depth-first through nested bodies), or nullptr.
const Control *FindControl(const Window &w, uint16_t id);
const Control *FindControl(const std::vector<Control> &controls, uint16_t id);
// A menu item (searched through sub-menus), or nullptr.
const MenuItem *FindMenuItem(const std::vector<MenuItem> &items, uint16_t id);

}  // namespace pmapp

#endif
