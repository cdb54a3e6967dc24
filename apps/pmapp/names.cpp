/*
 * names.cpp: the tables of symbolic names. One row per name; the values come from the desktop's
 * headers (os2.h).
 */
#include "names.h"

#include "os2.h"

namespace pmapp {

namespace {

struct NumberName {
  const char *name;
  uint32_t value;
};

#define N(x) \
  { #x, static_cast < uint32_t>(x) }

const NumberName kNumbers[] = {
    // Window styles
    N(WS_VISIBLE),
    N(WS_DISABLED),
    N(WS_CLIPCHILDREN),
    N(WS_CLIPSIBLINGS),
    N(WS_PARENTCLIP),
    N(WS_SAVEBITS),
    N(WS_SYNCPAINT),
    N(WS_MINIMIZED),
    N(WS_MAXIMIZED),
    N(WS_ANIMATE),
    N(WS_MULTISELECT),
    N(WS_TABSTOP),
    N(WS_GROUP),
    // Frame styles
    N(FS_ICON),
    N(FS_ACCELTABLE),
    N(FS_SHELLPOSITION),
    N(FS_TASKLIST),
    N(FS_NOBYTEALIGN),
    N(FS_NOMOVEWITHOWNER),
    N(FS_SYSMODAL),
    N(FS_DLGBORDER),
    N(FS_BORDER),
    N(FS_SCREENALIGN),
    N(FS_MOUSEALIGN),
    N(FS_SIZEBORDER),
    N(FS_AUTOICON),
    N(FS_STANDARD),
    // Frame creation flags
    N(FCF_TITLEBAR),
    N(FCF_SYSMENU),
    N(FCF_MENU),
    N(FCF_SIZEBORDER),
    N(FCF_MINBUTTON),
    N(FCF_MAXBUTTON),
    N(FCF_MINMAX),
    N(FCF_VERTSCROLL),
    N(FCF_HORZSCROLL),
    N(FCF_DLGBORDER),
    N(FCF_BORDER),
    N(FCF_SHELLPOSITION),
    N(FCF_TASKLIST),
    N(FCF_NOBYTEALIGN),
    N(FCF_NOMOVEWITHOWNER),
    N(FCF_ICON),
    N(FCF_ACCELTABLE),
    N(FCF_SYSMODAL),
    N(FCF_SCREENALIGN),
    N(FCF_MOUSEALIGN),
    N(FCF_HIDEBUTTON),
    N(FCF_HIDEMAX),
    N(FCF_AUTOICON),
    N(FCF_STANDARD),
    // Frame control identifiers and dialog results
    N(FID_SYSMENU),
    N(FID_TITLEBAR),
    N(FID_MINMAX),
    N(FID_MENU),
    N(FID_VERTSCROLL),
    N(FID_HORZSCROLL),
    N(FID_CLIENT),
    N(DID_OK),
    N(DID_CANCEL),
    // Buttons
    N(BS_PUSHBUTTON),
    N(BS_CHECKBOX),
    N(BS_AUTOCHECKBOX),
    N(BS_RADIOBUTTON),
    N(BS_AUTORADIOBUTTON),
    N(BS_3STATE),
    N(BS_AUTO3STATE),
    N(BS_USERBUTTON),
    N(BS_TEXT),
    N(BS_MINIICON),
    N(BS_BITMAP),
    N(BS_ICON),
    N(BS_HELP),
    N(BS_SYSCOMMAND),
    N(BS_DEFAULT),
    N(BS_NOPOINTERFOCUS),
    N(BS_NOBORDER),
    N(BS_NOCURSORSELECT),
    N(BS_AUTOSIZE),
    // Statics and text alignment
    N(SS_TEXT),
    N(SS_GROUPBOX),
    N(SS_ICON),
    N(SS_BITMAP),
    N(SS_FGNDRECT),
    N(SS_HALFTONERECT),
    N(SS_BKGNDRECT),
    N(SS_FGNDFRAME),
    N(SS_HALFTONEFRAME),
    N(SS_BKGNDFRAME),
    N(SS_SYSICON),
    N(SS_AUTOSIZE),
    N(DT_LEFT),
    N(DT_CENTER),
    N(DT_RIGHT),
    N(DT_TOP),
    N(DT_VCENTER),
    N(DT_BOTTOM),
    N(DT_HALFTONE),
    N(DT_MNEMONIC),
    N(DT_WORDBREAK),
    N(DT_ERASERECT),
    N(DT_UNDERSCORE),
    N(DT_STRIKEOUT),
    // Entry fields, multi-line edits
    N(ES_LEFT),
    N(ES_CENTER),
    N(ES_RIGHT),
    N(ES_AUTOSCROLL),
    N(ES_MARGIN),
    N(ES_AUTOTAB),
    N(ES_READONLY),
    N(ES_COMMAND),
    N(ES_UNREADABLE),
    N(ES_AUTOSIZE),
    N(MLS_WORDWRAP),
    N(MLS_BORDER),
    N(MLS_VSCROLL),
    N(MLS_HSCROLL),
    N(MLS_READONLY),
    N(MLS_IGNORETAB),
    N(MLS_DISABLEUNDO),
    // List and combo boxes
    N(LS_MULTIPLESEL),
    N(LS_OWNERDRAW),
    N(LS_NOADJUSTPOS),
    N(LS_HORZSCROLL),
    N(LS_EXTENDEDSEL),
    N(CBS_SIMPLE),
    N(CBS_DROPDOWN),
    N(CBS_DROPDOWNLIST),
    // Spin buttons
    N(SPBS_ALLCHARACTERS),
    N(SPBS_NUMERICONLY),
    N(SPBS_READONLY),
    N(SPBS_JUSTDEFAULT),
    N(SPBS_JUSTRIGHT),
    N(SPBS_JUSTLEFT),
    N(SPBS_JUSTCENTER),
    N(SPBS_SERVANT),
    N(SPBS_MASTER),
    N(SPBS_NOBORDER),
    N(SPBS_PADWITHZEROS),
    N(SPBS_FASTSPIN),
    // Containers
    N(CCS_EXTENDSEL),
    N(CCS_MULTIPLESEL),
    N(CCS_SINGLESEL),
    N(CCS_AUTOPOSITION),
    N(CCS_VERIFYPOINTERS),
    N(CCS_READONLY),
    N(CCS_MINIRECORDCORE),
    N(CV_TEXT),
    N(CV_NAME),
    N(CV_ICON),
    N(CV_DETAIL),
    N(CV_FLOW),
    N(CV_MINI),
    N(CV_TREE),
    N(CA_CONTAINERTITLE),
    N(CA_DETAILSVIEWTITLES),
    // Notebooks
    N(BKA_MAJOR),
    N(BKA_MINOR),
    N(BKA_STATUSTEXTON),
    N(BKA_AUTOPAGESIZE),
    N(BKS_BACKPAGESBR),
    N(BKS_BACKPAGESBL),
    N(BKS_BACKPAGESTR),
    N(BKS_BACKPAGESTL),
    N(BKS_MAJORTABRIGHT),
    N(BKS_MAJORTABLEFT),
    N(BKS_MAJORTABTOP),
    N(BKS_MAJORTABBOTTOM),
    N(BKS_SQUARETABS),
    N(BKS_ROUNDEDTABS),
    N(BKS_POLYGONTABS),
    N(BKS_SOLIDBIND),
    N(BKS_SPIRALBIND),
    N(BKS_STATUSTEXTLEFT),
    N(BKS_STATUSTEXTRIGHT),
    N(BKS_STATUSTEXTCENTER),
    N(BKS_TABTEXTLEFT),
    N(BKS_TABTEXTRIGHT),
    N(BKS_TABTEXTCENTER),
    // Menu items
    N(MIS_TEXT),
    N(MIS_BITMAP),
    N(MIS_SEPARATOR),
    N(MIS_OWNERDRAW),
    N(MIS_SUBMENU),
    N(MIS_MULTMENU),
    N(MIS_SYSCOMMAND),
    N(MIS_HELP),
    N(MIS_STATIC),
    N(MIS_BUTTONSEPARATOR),
    N(MIS_BREAK),
    N(MIS_BREAKSEPARATOR),
    N(MIS_GROUP),
    N(MIS_SINGLE),
    N(MIA_NODISMISS),
    N(MIA_FRAMED),
    N(MIA_CHECKED),
    N(MIA_DISABLED),
    N(MIA_HILITED),
    // System commands (menu items with MIS_SYSCOMMAND) and virtual keys (ACCELTABLE)
    N(SC_SIZE),
    N(SC_MOVE),
    N(SC_MINIMIZE),
    N(SC_MAXIMIZE),
    N(SC_CLOSE),
    N(SC_RESTORE),
    N(SC_HIDE),
    N(SC_TASKMANAGER),
    N(VK_BACKSPACE),
    N(VK_TAB),
    N(VK_NEWLINE),
    N(VK_ESC),
    N(VK_SPACE),
    N(VK_PAGEUP),
    N(VK_PAGEDOWN),
    N(VK_END),
    N(VK_HOME),
    N(VK_LEFT),
    N(VK_UP),
    N(VK_RIGHT),
    N(VK_DOWN),
    N(VK_INSERT),
    N(VK_DELETE),
    N(VK_ENTER),
    N(VK_F1),
    N(VK_F2),
    N(VK_F3),
    N(VK_F4),
    N(VK_F5),
    N(VK_F6),
    N(VK_F7),
    N(VK_F8),
    N(VK_F9),
    N(VK_F10),
    N(VK_F11),
    N(VK_F12),
};

#undef N

struct ClassName {
  const char *name;
  const char *cls;
};

// clang-format off
const ClassName kClasses[] = {
    {"WC_FRAME", WC_FRAME},         {"WC_COMBOBOX", WC_COMBOBOX},
    {"WC_BUTTON", WC_BUTTON},       {"WC_MENU", WC_MENU},
    {"WC_STATIC", WC_STATIC},       {"WC_ENTRYFIELD", WC_ENTRYFIELD},
    {"WC_LISTBOX", WC_LISTBOX},     {"WC_SCROLLBAR", WC_SCROLLBAR},
    {"WC_TITLEBAR", WC_TITLEBAR},   {"WC_MLE", WC_MLE},
    {"WC_SPINBUTTON", WC_SPINBUTTON}, {"WC_CONTAINER", WC_CONTAINER},
    {"WC_NOTEBOOK", WC_NOTEBOOK},
};
// clang-format on

}  // namespace

bool LookupNumber(std::string_view name, uint32_t &value) {
  for (const NumberName &n : kNumbers) {
    if (name == n.name) {
      value = n.value;
      return true;
    }
  }
  return false;
}

const char *LookupClass(std::string_view name) {
  for (const ClassName &c : kClasses)
    if (name == c.name) return c.cls;
  return nullptr;
}

}  // namespace pmapp
