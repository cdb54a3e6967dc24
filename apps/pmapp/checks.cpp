/*
 * checks.cpp: the checks of a template that need the whole file, made once it is read: template,
 * menu, menu item and control ids are unique; what OWNER, OPEN, CLOSE, POPUP, PAGE and the
 * control actions name exists and fits; SELECT, VALUE and LIMITS agree with the items; a frame
 * with FCF_MENU has its MENU, one with FCF_ACCELTABLE its ACCELTABLE; the menu item actions name
 * an item of a menu; ON START does nothing that needs a window.
 */
#include "checks.h"

#include <map>
#include <set>
#include <string>

#include "os2.h"

namespace pmapp {

namespace {

class Checker {
 public:
  Checker(const Template &t, ParseError &err) : tpl_(t), err_(err) {}

  bool Run() {
    std::map<uint32_t, int> windowIds, menuIds;
    for (const Window &w : tpl_.windows) {
      auto [it, fresh] = windowIds.emplace(w.templateId, w.templateLine);
      if (!fresh)
        return Fail(w.templateLine, "template id " + std::to_string(w.templateId) +
                                        " is already used at line " + std::to_string(it->second));
    }
    for (const Menu &m : tpl_.menus) {
      auto [it, fresh] = menuIds.emplace(m.id, m.line);
      if (!fresh)
        return Fail(m.line, "menu id " + std::to_string(m.id) + " is already used at line " +
                                std::to_string(it->second));
      std::set<uint16_t> itemIds;
      if (!MenuIds(m.items, itemIds)) return false;
    }
    for (const Window &w : tpl_.windows) {
      std::map<uint16_t, int> ids;
      if (!ControlIds(w.controls, ids)) return false;
      if (w.owner) {
        const Window *o = tpl_.FindWindow(*w.owner);
        int line = w.ownerLine;
        if (!o)
          return Fail(
              line, "OWNER names template " + std::to_string(*w.owner) + ", which is not defined");
        if (o == &w) return Fail(line, "a window cannot own itself");
      }
      if ((w.frameFlags & FCF_MENU) && !tpl_.FindMenu(w.templateId))
        return Fail(w.line,
                    "FCF_MENU is given but there is no MENU " + std::to_string(w.templateId));
      if ((w.frameFlags & FCF_ACCELTABLE) && !tpl_.FindAccel(w.templateId))
        return Fail(w.line, "FCF_ACCELTABLE is given but there is no ACCELTABLE " +
                                std::to_string(w.templateId));
      for (const Handler &h : w.handlers)
        if (!CheckAction(h.action, &w)) return false;
      if (!CheckControls(w, w.controls)) return false;
    }
    for (const Menu &m : tpl_.menus) {
      const Window *bar = tpl_.FindWindow(m.id);
      if (bar && !(bar->frameFlags & FCF_MENU)) bar = nullptr;
      if (!CheckMenuActions(m.items, bar)) return false;
    }
    std::set<uint32_t> accelIds;
    for (const AccelTable &a : tpl_.accels)
      if (!accelIds.insert(a.id).second)
        return Fail(a.line, "accelerator table id " + std::to_string(a.id) + " is used twice");
    for (const Handler &h : tpl_.startHandlers)
      if (!CheckAction(h.action, nullptr)) return false;
    return true;
  }

  bool MenuIds(const std::vector<MenuItem> &items, std::set<uint16_t> &ids) {
    for (const MenuItem &mi : items) {
      if (!mi.separator && !ids.insert(mi.id).second)
        return Fail(mi.line,
                    "menu item id " + std::to_string(mi.id) + " is used twice in this menu");
      if (!MenuIds(mi.items, ids)) return false;
    }
    return true;
  }

  bool ControlIds(const std::vector<Control> &list, std::map<uint16_t, int> &ids) {
    for (const Control &c : list) {
      if (c.id != 0xFFFF) {
        auto [it, fresh] = ids.emplace(c.id, c.line);
        if (!fresh)
          return Fail(c.line, "control id " + std::to_string(c.id) + " is already used at line " +
                                  std::to_string(it->second) + " in this window");
      }
      if (!ControlIds(c.children, ids)) return false;
    }
    return true;
  }

  bool CheckControls(const Window &w, const std::vector<Control> &list) {
    for (const Control &c : list) {
      size_t count = c.items.size();
      if (c.select) {
        bool numericSpin = c.kind == ClassKind::SpinButton && count == 0;
        if (numericSpin)
          return Fail(c.selectLine, "SELECT needs ITEM values; a numeric spin button takes VALUE");
        if (static_cast<size_t>(*c.select) >= count)
          return Fail(c.selectLine, "SELECT " + std::to_string(*c.select) +
                                        " but the control has " + std::to_string(count) + " items");
      }
      if (c.value) {
        if (count > 0)
          return Fail(c.valueLine, "VALUE is for numeric spin buttons; this one has ITEM values");
        if (c.limits && (*c.value < c.limits->first || *c.value > c.limits->second))
          return Fail(c.valueLine, "VALUE " + std::to_string(*c.value) + " is outside the LIMITS");
      }
      if (c.limits && count > 0)
        return Fail(c.line, "a spin button has either LIMITS or ITEM values");
      for (const Page &p : c.pages) {
        const Window *d = tpl_.FindWindow(p.dialogId);
        if (!d)
          return Fail(p.line, "PAGE names template " + std::to_string(p.dialogId) +
                                  ", which is not defined");
        if (!d->dialog)
          return Fail(p.line, "PAGE needs a DLGTEMPLATE; " + std::to_string(p.dialogId) +
                                  " is a WINDOWTEMPLATE");
        if (d == &w) return Fail(p.line, "a page cannot show the window it is in");
      }
      for (const Handler &h : c.handlers)
        if (!CheckAction(h.action, &w)) return false;
      if (!CheckControls(w, c.children)) return false;
    }
    return true;
  }

  static bool FindSubmenu(const std::vector<MenuItem> &items, uint16_t id) {
    for (const MenuItem &mi : items)
      if ((mi.submenu && mi.id == id) || FindSubmenu(mi.items, id)) return true;
    return false;
  }

  bool CheckMenuActions(const std::vector<MenuItem> &items, const Window *w) {
    for (const MenuItem &mi : items) {
      for (const Handler &h : mi.handlers)
        if (!CheckAction(h.action, w, /*windowKnown=*/w != nullptr, /*inMenu=*/true)) return false;
      if (!CheckMenuActions(mi.items, w)) return false;
    }
    return true;
  }

  // w: the window the action belongs to (nullptr for ON START). In a pop-up menu the window is
  // known only at run time: then control ids are not checked here.
  bool CheckAction(const Action &a, const Window *w, bool windowKnown = true, bool inMenu = false) {
    bool noWindow = w == nullptr && !inMenu;
    switch (a.kind) {
      case ActionKind::Open: {
        if (!tpl_.FindWindow(a.target))
          return Fail(a.line,
                      "OPEN names template " + std::to_string(a.target) + ", which is not defined");
        const Window *t = tpl_.FindWindow(a.target);
        if (!t->dialog && a.mode == OpenMode::Modal)
          return Fail(a.line,
                      "OPEN " + std::to_string(a.target) + " MODAL: only dialogs run modal");
        return true;
      }
      case ActionKind::Close:
        if (a.hasTarget && !tpl_.FindWindow(a.target))
          return Fail(a.line, "CLOSE names template " + std::to_string(a.target) +
                                  ", which is not defined");
        if (!a.hasTarget && noWindow)
          return Fail(a.line, "CLOSE without an id needs a window; ON START has none");
        return true;
      case ActionKind::Popup:
        if (!tpl_.FindMenu(a.target))
          return Fail(a.line,
                      "POPUP names menu " + std::to_string(a.target) + ", which is not defined");
        if (noWindow) return Fail(a.line, "POPUP needs a window; ON START has none");
        return true;
      case ActionKind::Enable:
      case ActionKind::Disable:
      case ActionKind::Show:
      case ActionKind::Hide:
      case ActionKind::SetText:
      case ActionKind::SetCheck: {
        if (noWindow)
          return Fail(a.line, "this action works on a control of its window; ON START has none");
        if (!windowKnown || w == nullptr) return true;
        if (a.kind == ActionKind::SetText && a.target == 0) return true;
        const Control *c = FindControl(*w, static_cast<uint16_t>(a.target));
        if (!c)
          return Fail(a.line, "window " + std::to_string(w->templateId) + " has no control " +
                                  std::to_string(a.target));
        if (a.kind == ActionKind::SetCheck && c->kind != ClassKind::Button)
          return Fail(a.line, "SETCHECK needs a button; control " + std::to_string(a.target) +
                                  " is not one");
        return true;
      }
      case ActionKind::CheckItem:
      case ActionKind::EnableItem:
      case ActionKind::DisableItem: {
        if (noWindow)
          return Fail(a.line, "this action works on the menus of its window; ON START has none");
        bool known = false;
        for (const Menu &m : tpl_.menus)
          if (FindMenuItem(m.items, static_cast<uint16_t>(a.target)) ||
              FindSubmenu(m.items, static_cast<uint16_t>(a.target)))
            known = true;
        if (!known) return Fail(a.line, "no menu has an item " + std::to_string(a.target));
        return true;
      }
      case ActionKind::Dismiss:
      case ActionKind::Minimize:
      case ActionKind::Maximize:
      case ActionKind::Restore:
        if (noWindow) return Fail(a.line, "this action works on its window; ON START has none");
        return true;
      default: return true;
    }
  }

 private:
  bool Fail(int line, std::string msg) {
    err_.line = line;
    err_.message = std::move(msg);
    return false;
  }

  const Template &tpl_;
  ParseError &err_;
};

}  // namespace

bool CheckTemplate(const Template &t, ParseError &err) { return Checker(t, err).Run(); }

bool CheckOpensAWindow(const Template &t, ParseError &err) {
  for (const Window &w : t.windows)
    if (!w.dialog) return true;
  for (const Handler &h : t.startHandlers)
    if (h.action.kind == ActionKind::Open) return true;
  err.line = 1;
  err.message = "no window to open: the template has no WINDOWTEMPLATE and no ON START OPEN";
  return false;
}

}  // namespace pmapp
