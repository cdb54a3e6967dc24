/*
 * pmctl.h: the desktop's standard controls and the dialog manager. Class names of the standard
 * controls; the styles, messages and notification codes of buttons, static texts, title and
 * scroll bars, entry fields, multi-line edits, list and combo boxes, spin buttons, containers,
 * notebooks and menus; the dialog template records with the small builder that makes them in
 * code, the dialog calls, and the shell's window list. The windowing basics (messages, window
 * and frame styles, frame creation flags, frame identifiers) are in pmwin.h.
 */
#ifndef PMCTL_H
#define PMCTL_H

#include "os2def.h"
#include "pmwin.h"

/* ---- Class names of the standard controls, as the system reports them ----------------------- */
#define WC_FRAME        "#1"
#define WC_COMBOBOX     "#2"
#define WC_BUTTON       "#3"
#define WC_MENU         "#4"
#define WC_STATIC       "#5"
#define WC_ENTRYFIELD   "#6"
#define WC_LISTBOX      "#7"
#define WC_SCROLLBAR    "#8"
#define WC_TITLEBAR     "#9"
#define WC_MLE          "#10"
#define WC_SPINBUTTON   "#32"
#define WC_CONTAINER    "#37"
#define WC_NOTEBOOK     "#40"

/* ---- Buttons ("#3") ------------------------------------------------------------------------- */
/* Kind of button: the low four bits of the style word. */
#define BS_PUSHBUTTON        0x0000L
#define BS_CHECKBOX          0x0001L
#define BS_AUTOCHECKBOX      0x0002L
#define BS_RADIOBUTTON       0x0003L
#define BS_AUTORADIOBUTTON   0x0004L
#define BS_3STATE            0x0005L
#define BS_AUTO3STATE        0x0006L
#define BS_USERBUTTON        0x0007L
#define BS_PRIMARYSTYLES     0x000FL
/* Further button styles. */
#define BS_TEXT              0x0010L
#define BS_MINIICON          0x0020L
#define BS_BITMAP            0x0040L
#define BS_ICON              0x0080L
#define BS_HELP              0x0100L  /* a push button that sends WM_HELP instead of WM_COMMAND */
#define BS_SYSCOMMAND        0x0200L  /* a push button that sends WM_SYSCOMMAND */
#define BS_DEFAULT           0x0400L  /* the default push button of its dialog */
#define BS_NOPOINTERFOCUS    0x0800L  /* a mouse click does not move the focus to the button */
#define BS_NOBORDER          0x1000L
#define BS_NOCURSORSELECT    0x2000L
#define BS_AUTOSIZE          0x4000L

/* Button messages. */
#define BM_CLICK             0x0120  /* mp1 TRUE: acts as a complete click by the user */
#define BM_QUERYCHECKINDEX   0x0121  /* radio button: index of the checked button of its group, or -1 */
#define BM_QUERYHILITE       0x0122  /* TRUE when the button is drawn pressed */
#define BM_SETHILITE         0x0123  /* mp1 TRUE/FALSE; returns the previous state */
#define BM_QUERYCHECK        0x0124  /* 0 unchecked, 1 checked, 2 indeterminate */
#define BM_SETCHECK          0x0125  /* mp1 the new state; returns the previous one */
#define BM_SETDEFAULT        0x0126  /* mp1 TRUE/FALSE: sets or clears BS_DEFAULT */
#define BM_AUTOSIZE          0x0128

/* Notification codes in the high half of WM_CONTROL's first parameter. */
#define BN_CLICKED           1
#define BN_DBLCLICKED        2
#define BN_PAINT             3

/* Control data of a button (optional creation data). */
typedef struct _BTNCDATA {
  USHORT cb;             /* sizeof(BTNCDATA) */
  USHORT fsCheckState;   /* initial check state */
  USHORT fsHiliteState;  /* initial highlight state */
  LHANDLE hImage;        /* icon or bitmap for BS_ICON / BS_BITMAP; not drawn yet */
} BTNCDATA, *PBTNCDATA;

/* ---- Static texts and boxes ("#5") ---------------------------------------------------------- */
#define SS_TEXT              0x0001L
#define SS_GROUPBOX          0x0002L
#define SS_ICON              0x0003L
#define SS_BITMAP            0x0004L
#define SS_FGNDRECT          0x0005L
#define SS_HALFTONERECT      0x0006L
#define SS_BKGNDRECT         0x0007L
#define SS_FGNDFRAME         0x0008L
#define SS_HALFTONEFRAME     0x0009L
#define SS_BKGNDFRAME        0x000AL
#define SS_SYSICON           0x000BL
#define SS_AUTOSIZE          0x0040L

#define SM_SETHANDLE         0x0100  /* icon or bitmap of SS_ICON / SS_BITMAP */
#define SM_QUERYHANDLE       0x0101

/* Text drawing flags; SS_TEXT statics take the alignment flags in their style word. */
#define DT_LEFT              0x00000000L
#define DT_QUERYEXTENT       0x00000002L
#define DT_UNDERSCORE        0x00000010L
#define DT_STRIKEOUT         0x00000020L
#define DT_TEXTATTRS         0x00000040L
#define DT_EXTERNALLEADING   0x00000080L
#define DT_CENTER            0x00000100L
#define DT_RIGHT             0x00000200L
#define DT_TOP               0x00000000L
#define DT_VCENTER           0x00000400L
#define DT_BOTTOM            0x00000800L
#define DT_HALFTONE          0x00001000L
#define DT_MNEMONIC          0x00002000L
#define DT_WORDBREAK         0x00004000L
#define DT_ERASERECT         0x00008000L

/* ---- Frames ("#1") ------------------------------------------------------------------------- */
/* Frame styles (FS_) are in pmwin.h, with the window styles. */

/* Title bar ("#9"): highlight follows the activation of its frame. */
#define TBM_SETHILITE        0x01E3
#define TBM_QUERYHILITE      0x01E4

/* Scroll bar ("#8"): position and range. */
#define SBS_HORZ             0x0000L
#define SBS_VERT             0x0001L
#define SBM_SETSCROLLBAR     0x01A0  /* mp1 position, mp2 MPFROM2SHORT(first, last) */
#define SBM_SETPOS           0x01A1
#define SBM_QUERYPOS         0x01A2
#define SBM_QUERYRANGE       0x01A3  /* MRFROM2SHORT(first, last) */

/* ---- Entry fields ("#6") ------------------------------------------------------------------- */
#define ES_LEFT              0x00000000L
#define ES_CENTER            0x00000001L
#define ES_RIGHT             0x00000002L
#define ES_AUTOSCROLL        0x00000004L
#define ES_MARGIN            0x00000008L
#define ES_AUTOTAB           0x00000010L
#define ES_READONLY          0x00000020L
#define ES_COMMAND           0x00000040L
#define ES_UNREADABLE        0x00000080L
#define ES_AUTOSIZE          0x00000200L
/* Notification codes (WM_CONTROL) */
#define EN_SETFOCUS          0x0001
#define EN_KILLFOCUS         0x0002
#define EN_CHANGE            0x0004

/* ---- Multi-line edits ("#10") -------------------------------------------------------------- */
#define MLS_WORDWRAP         0x00000001L
#define MLS_BORDER           0x00000002L
#define MLS_VSCROLL          0x00000004L
#define MLS_HSCROLL          0x00000008L
#define MLS_READONLY         0x00000010L
#define MLS_IGNORETAB        0x00000020L
#define MLS_DISABLEUNDO      0x00000040L
#define MLN_CHANGE           0x0007

/* ---- List boxes ("#7") --------------------------------------------------------------------- */
#define LS_MULTIPLESEL       0x00000001L
#define LS_OWNERDRAW         0x00000002L
#define LS_NOADJUSTPOS       0x00000004L
#define LS_HORZSCROLL        0x00000008L
#define LS_EXTENDEDSEL       0x00000010L
#define LM_QUERYITEMCOUNT    0x0160
#define LM_INSERTITEM        0x0161
#define LM_SELECTITEM        0x0164
#define LM_QUERYSELECTION    0x0165
/* Item indexes */
#define LIT_END              (-1)
#define LIT_FIRST            (-1)
#define LIT_NONE             (-1)
#define LN_SELECT            1
#define LN_ENTER             5

/* ---- Combo boxes ("#2") -------------------------------------------------------------------- */
#define CBS_SIMPLE           0x00000001L
#define CBS_DROPDOWN         0x00000002L
#define CBS_DROPDOWNLIST     0x00000004L
#define CBN_EFCHANGE         1
#define CBN_LBSELECT         4

/* ---- Spin buttons ("#32") ------------------------------------------------------------------ */
#define SPBS_ALLCHARACTERS   0x00000000L
#define SPBS_NUMERICONLY     0x00000001L
#define SPBS_READONLY        0x00000002L
#define SPBS_JUSTDEFAULT     0x00000000L
#define SPBS_JUSTRIGHT       0x00000004L
#define SPBS_JUSTLEFT        0x00000008L
#define SPBS_JUSTCENTER      0x0000000CL
#define SPBS_SERVANT         0x00000000L
#define SPBS_MASTER          0x00000010L
#define SPBS_NOBORDER        0x00000020L
#define SPBS_PADWITHZEROS    0x00000080L
#define SPBS_FASTSPIN        0x00000100L
#define SPBM_SETARRAY        0x0206
#define SPBM_SETLIMITS       0x0207
#define SPBM_SETCURRENTVALUE 0x0208

/* ---- Containers ("#37") -------------------------------------------------------------------- */
#define CCS_EXTENDSEL        0x00000001L
#define CCS_MULTIPLESEL      0x00000002L
#define CCS_SINGLESEL        0x00000004L
#define CCS_AUTOPOSITION     0x00000008L
#define CCS_VERIFYPOINTERS   0x00000010L
#define CCS_READONLY         0x00000020L
#define CCS_MINIRECORDCORE   0x00000040L
/* Views */
#define CV_TEXT              0x00000001L
#define CV_NAME              0x00000002L
#define CV_ICON              0x00000004L
#define CV_DETAIL            0x00000008L
#define CV_FLOW              0x00000010L
#define CV_MINI              0x00000020L
#define CV_TREE              0x00000040L

/* ---- Notebooks ("#40") --------------------------------------------------------------------- */
#define BKS_BACKPAGESBR      0x00000001L
#define BKS_BACKPAGESBL      0x00000002L
#define BKS_BACKPAGESTR      0x00000004L
#define BKS_BACKPAGESTL      0x00000008L
#define BKS_MAJORTABRIGHT    0x00000010L
#define BKS_MAJORTABLEFT     0x00000020L
#define BKS_MAJORTABTOP      0x00000040L
#define BKS_MAJORTABBOTTOM   0x00000080L
#define BKS_SQUARETABS       0x00000000L
#define BKS_ROUNDEDTABS      0x00000100L
#define BKS_POLYGONTABS      0x00000200L
#define BKS_SOLIDBIND        0x00000000L
#define BKS_SPIRALBIND       0x00000400L
#define BKS_STATUSTEXTLEFT   0x00000000L
#define BKS_STATUSTEXTRIGHT  0x00001000L
#define BKS_STATUSTEXTCENTER 0x00002000L
#define BKS_TABTEXTLEFT      0x00000000L
#define BKS_TABTEXTRIGHT     0x00004000L
#define BKS_TABTEXTCENTER    0x00008000L

/* ---- Menus ("#4") -------------------------------------------------------------------------- */
/* Item styles */
#define MIS_TEXT             0x0001
#define MIS_BITMAP           0x0002
#define MIS_SEPARATOR        0x0004
#define MIS_OWNERDRAW        0x0008
#define MIS_SUBMENU          0x0010
#define MIS_MULTMENU         0x0020
#define MIS_SYSCOMMAND       0x0040
#define MIS_HELP             0x0080
#define MIS_STATIC           0x0100
#define MIS_BUTTONSEPARATOR  0x0200
#define MIS_BREAK            0x0400
#define MIS_BREAKSEPARATOR   0x0800
#define MIS_GROUP            0x1000
#define MIS_SINGLE           0x2000
/* Item attributes */
#define MIA_NODISMISS        0x0020
#define MIA_FRAMED           0x1000
#define MIA_CHECKED          0x2000
#define MIA_DISABLED         0x4000
#define MIA_HILITED          0x8000

/* ---- Dialogs ------------------------------------------------------------------------------- */
#define DID_OK               1
#define DID_CANCEL           2
#define DID_ERROR            0xFFFF

/* WM_QUERYDLGCODE: what kind of control a window is, for the dialog manager's keyboard. */
/* (WM_QUERYDLGCODE itself is in pmwin.h, with the other messages.) */
#define DLGC_ENTRYFIELD      0x0001
#define DLGC_BUTTON          0x0002
#define DLGC_RADIOBUTTON     0x0004
#define DLGC_STATIC          0x0008
#define DLGC_DEFAULT         0x0010
#define DLGC_PUSHBUTTON      0x0020
#define DLGC_CHECKBOX        0x0040
#define DLGC_SCROLLBAR       0x0080
#define DLGC_MENU            0x0100
#define DLGC_TABONCLICK      0x0200
#define DLGC_MLE             0x0400

/* Codes of WinEnumDlgItem. */
#define EDI_FIRSTTABITEM     0
#define EDI_LASTTABITEM      1
#define EDI_NEXTTABITEM      2
#define EDI_PREVTABITEM      3
#define EDI_FIRSTGROUPITEM   4
#define EDI_LASTGROUPITEM    5
#define EDI_NEXTGROUPITEM    6
#define EDI_PREVGROUPITEM    7

/*
 * A dialog template is one block of memory: the header, then the items in pre-order (the
 * dialog's frame first, each item followed by its children), then the strings and control data
 * the items point at by offsets from the start of the block. Strings are not terminated; their
 * lengths are in the items. An offset of 0 means "none".
 */
typedef struct _DLGTITEM {
  USHORT fsItemStatus;   /* reserved, 0 */
  USHORT cChildren;      /* number of direct children that follow (each with its subtree) */
  ULONG  cchClassName;   /* class name: "#3", an application class, ... */
  ULONG  offClassName;
  ULONG  cchText;        /* window text */
  ULONG  offText;
  ULONG  flStyle;        /* WS_ and class styles */
  SHORT  x, y;           /* lower left corner relative to the parent, pixels */
  SHORT  cx, cy;
  USHORT id;
  USHORT reserved;
  ULONG  offPresParams;  /* presentation parameters: not used yet */
  ULONG  cbCtlData;      /* control data: FRAMECDATA of the dialog frame, BTNCDATA, ... */
  ULONG  offCtlData;
} DLGTITEM, *PDLGTITEM;

typedef struct _DLGTEMPLATE {
  ULONG  cbTemplate;     /* bytes of the whole block */
  USHORT type;           /* 0 */
  USHORT codepage;       /* code page of the texts */
  ULONG  offadlgti;      /* offset of the first item */
  USHORT fsTemplateStatus;
  USHORT iItemFocus;     /* item that gets the focus first, 0xFFFF: the first tab stop */
  ULONG  citems;         /* number of items, the frame included */
  ULONG  coffPresParams;
} DLGTEMPLATE, *PDLGTEMPLATE;

#define DLGT_NOFOCUS         0xFFFF

OS2_EXTERN_C HWND    WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                                  const DLGTEMPLATE *pdlgt, PVOID pCreateParams);
OS2_EXTERN_C HWND    WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                                ULONG idDlg, PVOID pCreateParams);
OS2_EXTERN_C ULONG   WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                               ULONG idDlg, PVOID pCreateParams);
OS2_EXTERN_C ULONG   WinProcessDlg(HWND hwndDlg);
OS2_EXTERN_C BOOL    WinDismissDlg(HWND hwndDlg, ULONG usResult);
OS2_EXTERN_C MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
OS2_EXTERN_C ULONG   WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PCHAR pchBuffer);
OS2_EXTERN_C LONG    WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem);
OS2_EXTERN_C BOOL    WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
OS2_EXTERN_C BOOL    WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned);
OS2_EXTERN_C BOOL    WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
OS2_EXTERN_C MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
OS2_EXTERN_C HWND    WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code);

/*
 * Dialog resources. Programs here carry no compiled resources; a program registers its dialog
 * templates under (module, id) at start-up and WinLoadDlg / WinDlgBox find them there. The
 * template is copied. Returns FALSE for a malformed template.
 */
OS2_EXTERN_C BOOL    PlatRegisterDlgTemplate(HMODULE hmod, ULONG idDlg, const DLGTEMPLATE *pdlgt);

/* ---- The shell's window list ---------------------------------------------------------------- */
typedef LHANDLE HSWITCH, *PHSWITCH;

#define MAXNAMEL             60

typedef struct _SWCNTRL {
  HWND  hwnd;                     /* the frame */
  HWND  hwndIcon;
  ULONG hprog;
  PID   idProcess;
  ULONG idSession;
  ULONG uchVisibility;
  ULONG fbJump;
  CHAR  szSwtitle[MAXNAMEL + 4];  /* the frame's title, cut to fit */
  ULONG bProgType;
} SWCNTRL, *PSWCNTRL;

typedef struct _SWENTRY {
  HSWITCH hswitch;
  SWCNTRL swctl;
} SWENTRY, *PSWENTRY;

typedef struct _SWBLOCK {
  ULONG   cswentry;
  SWENTRY aswentry[1];
} SWBLOCK, *PSWBLOCK;

/*
 * The window list lives in the shell. Frames made with FCF_TASKLIST add themselves and leave
 * when they are destroyed. Without a running shell there is no list: adding fails (0) and
 * the list is empty. WinQuerySwitchList with a null block or a size of 0 returns the number of
 * entries; otherwise it fills as many entries as fit and returns that number.
 */
/* The shell keeps the list in a hidden window of this class and identifier, a child of its
   desktop folder (class "wpFolder window", the bottom-most child of the desktop). */
#define WC_WINDOWLIST        "PlatWindowList"
#define ID_WINDOWLIST        0x7F01

OS2_EXTERN_C HSWITCH WinAddSwitchEntry(const SWCNTRL *pswctl);
OS2_EXTERN_C ULONG   WinRemoveSwitchEntry(HSWITCH hsw);
OS2_EXTERN_C HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid);
OS2_EXTERN_C ULONG   WinQuerySwitchList(HAB hab, PSWBLOCK pswblk, ULONG usDataLength);

/* ---- Building dialog templates in code -------------------------------------------------------- */
#ifdef __cplusplus
#include <string>
#include <vector>

namespace pm {

// One window of a dialog template: the dialog's frame or a control, with its children.
struct DlgItem {
  std::string cls;               // class name ("#3", WC_BUTTON, an application class)
  std::string text;
  USHORT id = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  ULONG style = 0;
  std::vector<BYTE> ctlData;     // creation data, copied as it is
  std::vector<DlgItem> children;

  // Adds a child and returns it, so that nested items can be filled in place.
  DlgItem &Add(DlgItem child) { children.push_back(std::move(child)); return children.back(); }
};

// The dialog's frame: class "#1", the given frame creation flags as its control data.
DlgItem DlgFrame(std::string title, USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy, ULONG style,
                 ULONG flCreateFlags);
// Any control.
DlgItem DlgControl(std::string cls, std::string text, USHORT id, SHORT x, SHORT y, SHORT cx,
                   SHORT cy, ULONG style);

// Lays the tree out as one template block (DLGTEMPLATE at its start). iItemFocus is the
// pre-order index of the item that gets the focus first, or DLGT_NOFOCUS.
std::vector<BYTE> BuildDlgTemplate(const DlgItem &dialog, USHORT iItemFocus = DLGT_NOFOCUS);

}  // namespace pm
#endif

#endif /* PMCTL_H */
