/*
 * build.cpp: turns a Window of the template into real windows. A FRAME becomes a standard
 * window (WinCreateStdWindow, client class "pmapp") whose controls are created one by one in
 * the client; a DIALOG becomes a dialog template (the dialog template builder) run through
 * WinCreateDlg. Either way the controls are then found again by id, filled (check states, list
 * items, spin button values) and watched for the event log.
 *
 * MENU and ACCELTABLE statements are registered as the program's menu templates and accelerator
 * tables under their ids at start; a frame with FCF_MENU / FCF_ACCELTABLE loads those of its
 * template id, and POPUP loads its menu each time it shows it.
 *
 * Container records (ITEM) are allocated by the container in one chain, each with its item
 * index after the record (RecordData), and inserted at once; VIEW sets the container's view.
 * Notebook pages (PAGE) are dialogs built from their DLGTEMPLATE with the notebook as parent,
 * one page each, in template order.
 */
#include "host.h"

namespace pmapp {

namespace {

void AddItems(pm::DlgItem &parent, const std::vector<Control> &list, USHORT &index, USHORT &focus) {
  for (const Control &c : list) {
    ++index;
    if (c.focus && focus == DLGT_NOFOCUS) focus = index;
    pm::DlgItem &item =
        parent.Add(pm::DlgControl(c.cls, c.text, c.id, c.x, c.y, c.cx, c.cy, c.style));
    AddItems(item, c.children, index, focus);
  }
}

std::string At(const Control &c) { return " (line " + std::to_string(c.line) + ")"; }

pm::MenuDef Def(const MenuItem &mi) {
  if (mi.separator) return pm::MenuSeparator();
  pm::MenuDef d = pm::MenuText(mi.text, mi.id, mi.style, mi.attributes);
  for (const MenuItem &inner : mi.items) d.Add(Def(inner));
  return d;
}

}  // namespace

void Host::RegisterResources() {
  for (const Menu &m : tpl_.menus) {
    std::vector<pm::MenuDef> items;
    for (const MenuItem &mi : m.items) items.push_back(Def(mi));
    std::vector<BYTE> block = pm::BuildMenuTemplate(items);
    if (!PlatRegisterMenuTemplate(NULLHANDLE, m.id,
                                  reinterpret_cast<const MENUTEMPLATE *>(block.data())))
      Error("menu " + std::to_string(m.id) + " (line " + std::to_string(m.line) +
            ") cannot be registered");
  }
  for (const AccelTable &a : tpl_.accels) {
    std::vector<ACCEL> entries;
    for (const Accel &e : a.entries) entries.push_back(ACCEL{e.flags, e.key, e.cmd});
    std::vector<BYTE> block = pm::BuildAccelTable(entries);
    if (!PlatRegisterAccelTable(NULLHANDLE, a.id,
                                reinterpret_cast<const ACCELTABLE *>(block.data())))
      Error("accelerator table " + std::to_string(a.id) + " (line " + std::to_string(a.line) +
            ") cannot be registered");
  }
}

bool Host::BuildFrame(Instance &inst) {
  const Window &w = *inst.w;
  ULONG fcf = w.frameFlags;
  HWND client = NULLHANDLE;
  // The resources (menu bar, accelerator table) are the ones registered under the template id;
  // the frame's own id is set to the FRAME statement's below.
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, w.style & ~WS_VISIBLE, &fcf, kClientClass,
                                  w.title.c_str(), 0, NULLHANDLE, w.templateId, &client);
  if (!frame) return false;
  inst.frame = frame;
  inst.client = client ? client : frame;
  if (client) WinSetWindowPtr(client, QWL_USER, &inst);
  WinSetWindowUShort(frame, QWS_ID, w.id);
  if (!(fcf & FCF_SHELLPOSITION))
    WinSetWindowPos(frame, NULLHANDLE, w.x, w.y, w.cx, w.cy, SWP_MOVE | SWP_SIZE);
  if (inst.owner) WinSetOwner(frame, inst.owner);
  WatchWindow(frame, &inst, 0, true, ClassKind::Other);
  if (!CreateControls(inst, w.controls, inst.client, inst.client)) {
    inst.closed = true;
    WinDestroyWindow(frame);
    return false;
  }
  FillControls(inst, w.controls, inst.client);
  return true;
}

bool Host::CreateControls(Instance &inst, const std::vector<Control> &list, HWND parent,
                          HWND owner) {
  for (const Control &c : list) {
    // HWND_BOTTOM keeps template order as stacking order, as the dialog manager does.
    HWND h = WinCreateWindow(parent, c.cls.c_str(), c.text.c_str(), c.style, c.x, c.y, c.cx, c.cy,
                             owner, HWND_BOTTOM, c.id, nullptr, nullptr);
    if (!h) {
      Error(c.statement + " " + std::to_string(c.id) + " of class \"" + c.cls + "\"" + At(c) +
            " cannot be created");
      return false;
    }
    if (!CreateControls(inst, c.children, h, owner)) return false;
  }
  return true;
}

bool Host::BuildDialog(Instance &inst, HWND parent) {
  const Window &w = *inst.w;
  pm::DlgItem d =
      pm::DlgFrame(w.title, w.id, w.x, w.y, w.cx, w.cy, w.style & ~WS_VISIBLE, w.frameFlags);
  USHORT index = 0, focus = DLGT_NOFOCUS;
  AddItems(d, w.controls, index, focus);
  std::vector<BYTE> block = pm::BuildDlgTemplate(d, focus);
  HWND dlg = WinCreateDlg(parent, inst.owner, DialogProc,
                          reinterpret_cast<const DLGTEMPLATE *>(block.data()), &inst);
  if (!dlg) return false;
  inst.frame = inst.client = dlg;
  if ((w.frameFlags & FCF_MENU) && !WinLoadMenu(dlg, NULLHANDLE, w.templateId))
    Error("the menu bar of dialog " + std::to_string(w.templateId) + " cannot be loaded");
  if (w.frameFlags & FCF_ACCELTABLE)
    WinSetAccelTable(hab_, WinLoadAccelTable(hab_, NULLHANDLE, w.templateId), dlg);
  return true;
}

void Host::FillControls(Instance &inst, const std::vector<Control> &list, HWND parent) {
  std::vector<HWND> kids;
  for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    kids.push_back(h);
  std::vector<bool> used(kids.size(), false);
  for (const Control &c : list) {
    HWND found = NULLHANDLE;
    for (size_t i = 0; i < kids.size() && !found; ++i) {
      if (used[i] || WinQueryWindowUShort(kids[i], QWS_ID) != c.id) continue;
      used[i] = true;
      found = kids[i];
    }
    if (!found) {
      Error(c.statement + " " + std::to_string(c.id) + At(c) + " is not among the windows built");
      continue;
    }
    inst.controls.emplace(c.id, found);
    inst.order.push_back(found);
    Fill(inst, c, found);
    FillControls(inst, c.children, found);
  }
}

void Host::Fill(Instance &inst, const Control &c, HWND hwnd) {
  std::vector<ULONG> pages;
  bool real = classes_.count(c.cls) ? classes_[c.cls] : true;
  auto unavailable = [&](const char *what) {
    Error(std::string(what) + " of " + c.statement + " " + std::to_string(c.id) + At(c) +
          " not filled: class \"" + c.cls + "\" is not available yet");
  };
  switch (c.kind) {
    case ClassKind::Button:
      if (c.check) WinSendMsg(hwnd, BM_SETCHECK, MPFROMSHORT(*c.check), MPVOID);
      break;
    case ClassKind::ListBox:
    case ClassKind::ComboBox:
      if (c.items.empty()) break;
      if (!real) {
        unavailable("ITEM");
        break;
      }
      for (const std::string &item : c.items)
        WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item.c_str()));
      if (c.select) WinSendMsg(hwnd, LM_SELECTITEM, MPFROMSHORT(*c.select), MPFROMSHORT(TRUE));
      break;
    case ClassKind::SpinButton:
      if (c.items.empty() && !c.limits && !c.value) break;
      if (!real) {
        unavailable("the values");
        break;
      }
      if (!c.items.empty()) {
        std::vector<const char *> values;
        for (const std::string &item : c.items) values.push_back(item.c_str());
        inst.arrays.push_back(std::move(values));
        WinSendMsg(hwnd, SPBM_SETARRAY, MPFROMP(inst.arrays.back().data()),
                   MPFROMLONG(c.items.size()));
        if (c.select) WinSendMsg(hwnd, SPBM_SETCURRENTVALUE, MPFROMLONG(*c.select), MPVOID);
      } else {
        if (c.limits)
          WinSendMsg(hwnd, SPBM_SETLIMITS, MPFROMLONG(c.limits->second),
                     MPFROMLONG(c.limits->first));
        if (c.value) WinSendMsg(hwnd, SPBM_SETCURRENTVALUE, MPFROMLONG(*c.value), MPVOID);
      }
      break;
    case ClassKind::Container:
      if (c.items.empty() && !c.view) break;
      if (!real) {
        unavailable("ITEM");
        break;
      }
      FillContainer(c, hwnd);
      break;
    case ClassKind::Notebook:
      if (c.pages.empty()) break;
      if (!real) {
        unavailable("PAGE");
        break;
      }
      pages = FillNotebook(c, hwnd);
      break;
    default: break;
  }
  WatchWindow(hwnd, &inst, c.id, false, c.kind);
  if (real && (c.kind == ClassKind::ListBox || c.kind == ClassKind::ComboBox)) {
    Watch *w = Watched(hwnd);
    w->select = static_cast<int16_t>(
        SHORT1FROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  }
  if (real && c.kind == ClassKind::Container) Watched(hwnd)->select = FirstSelectedRecord(hwnd);
  if (c.kind == ClassKind::Notebook) Watched(hwnd)->pages = std::move(pages);
}

void Host::FillContainer(const Control &c, HWND hwnd) {
  if (c.view) {
    CNRINFO info{};
    info.cb = sizeof info;
    info.flWindowAttr = *c.view;
    WinSendMsg(hwnd, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR));
  }
  if (c.items.empty()) return;
  auto *first = static_cast<RECORDCORE *>(PVOIDFROMMR(WinSendMsg(
      hwnd, CM_ALLOCRECORD, MPFROMLONG(sizeof(RecordData)), MPFROMLONG(c.items.size()))));
  if (!first) {
    Error("ITEM of CONTAINER " + std::to_string(c.id) + At(c) +
          ": the records cannot be allocated");
    return;
  }
  // The texts are the template's, which lives as long as the program.
  RECORDCORE *selected = nullptr;
  int32_t i = 0;
  for (RECORDCORE *r = first; r; r = r->preccNextRecord, ++i) {
    PSZ text = const_cast<PSZ>(c.items[static_cast<size_t>(i)].c_str());
    r->pszIcon = r->pszName = r->pszText = r->pszTree = text;
    reinterpret_cast<RecordData *>(r + 1)->index = i;
    if (c.select && *c.select == i) selected = r;
  }
  RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE,
                  CMA_TOP,   static_cast<ULONG>(c.items.size())};
  if (!WinSendMsg(hwnd, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri)))
    Error("ITEM of CONTAINER " + std::to_string(c.id) + At(c) + ": the records cannot be inserted");
  if (selected)
    WinSendMsg(hwnd, CM_SETRECORDEMPHASIS, MPFROMP(selected),
               MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
}

std::vector<ULONG> Host::FillNotebook(const Control &c, HWND hwnd) {
  std::vector<ULONG> ids;
  for (const Page &p : c.pages) {
    ULONG id = LONGFROMMR(
        WinSendMsg(hwnd, BKM_INSERTPAGE, MPFROMLONG(0),
                   MPFROM2SHORT(p.style.value_or(BKA_MAJOR | BKA_AUTOPAGESIZE), BKA_LAST)));
    Instance *page = id ? OpenPage(p.dialogId, hwnd) : nullptr;
    if (!id || !page) {
      Error("PAGE of NOTEBOOK " + std::to_string(c.id) + " (line " + std::to_string(p.line) +
            ") cannot be built");
      continue;
    }
    ids.push_back(id);
    WinSendMsg(hwnd, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(p.tab.c_str()));
    WinSendMsg(hwnd, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page->frame));
  }
  return ids;
}

Instance *Host::OpenPage(uint32_t dialogId, HWND notebook) {
  const Window *w = tpl_.FindWindow(dialogId);
  if (!w || !w->dialog) return nullptr;
  auto owned = std::make_unique<Instance>();
  Instance *inst = owned.get();
  instances_.push_back(std::move(owned));
  inst->w = w;
  inst->mode = Mode::Modeless;
  inst->page = true;
  inst->owner = notebook;
  if (!BuildDialog(*inst, notebook)) {
    inst->closed = true;
    return nullptr;
  }
  return inst;
}

}  // namespace pmapp
