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
#define WC_FRAME      "#1"
#define WC_COMBOBOX   "#2"
#define WC_BUTTON     "#3"
#define WC_MENU       "#4"
#define WC_STATIC     "#5"
#define WC_ENTRYFIELD "#6"
#define WC_LISTBOX    "#7"
#define WC_SCROLLBAR  "#8"
#define WC_TITLEBAR   "#9"
#define WC_MLE        "#10"
#define WC_SPINBUTTON "#32"
#define WC_CONTAINER  "#37"
#define WC_NOTEBOOK   "#40"

/* ---- Buttons ("#3") ------------------------------------------------------------------------- */
/* Kind of button: the low four bits of the style word. */
#define BS_PUSHBUTTON      0x0000L
#define BS_CHECKBOX        0x0001L
#define BS_AUTOCHECKBOX    0x0002L
#define BS_RADIOBUTTON     0x0003L
#define BS_AUTORADIOBUTTON 0x0004L
#define BS_3STATE          0x0005L
#define BS_AUTO3STATE      0x0006L
#define BS_USERBUTTON      0x0007L
#define BS_PRIMARYSTYLES   0x000FL
/* Further button styles. */
#define BS_TEXT           0x0010L
#define BS_MINIICON       0x0020L
#define BS_BITMAP         0x0040L
#define BS_ICON           0x0080L
#define BS_HELP           0x0100L /* a push button that sends WM_HELP instead of WM_COMMAND */
#define BS_SYSCOMMAND     0x0200L /* a push button that sends WM_SYSCOMMAND */
#define BS_DEFAULT        0x0400L /* the default push button of its dialog */
#define BS_NOPOINTERFOCUS 0x0800L /* a mouse click does not move the focus to the button */
#define BS_NOBORDER       0x1000L
#define BS_NOCURSORSELECT 0x2000L
#define BS_AUTOSIZE       0x4000L

/* Button messages. */
#define BM_CLICK 0x0120 /* mp1 TRUE: acts as a complete click by the user */
#define BM_QUERYCHECKINDEX \
  0x0121                      /* radio button: index of the checked button of its group, or -1 */
#define BM_QUERYHILITE 0x0122 /* TRUE when the button is drawn pressed */
#define BM_SETHILITE   0x0123 /* mp1 TRUE/FALSE; returns the previous state */
#define BM_QUERYCHECK  0x0124 /* 0 unchecked, 1 checked, 2 indeterminate */
#define BM_SETCHECK    0x0125 /* mp1 the new state; returns the previous one */
#define BM_SETDEFAULT  0x0126 /* mp1 TRUE/FALSE: sets or clears BS_DEFAULT */
#define BM_AUTOSIZE    0x0128

/* Notification codes in the high half of WM_CONTROL's first parameter. */
#define BN_CLICKED    1
#define BN_DBLCLICKED 2
#define BN_PAINT      3

/* Control data of a button (optional creation data). */
typedef struct _BTNCDATA {
  USHORT cb;            /* sizeof(BTNCDATA) */
  USHORT fsCheckState;  /* initial check state */
  USHORT fsHiliteState; /* initial highlight state */
  LHANDLE hImage;       /* icon or bitmap for BS_ICON / BS_BITMAP; not drawn yet */
} BTNCDATA, *PBTNCDATA;

/* ---- Static texts and boxes ("#5") ---------------------------------------------------------- */
#define SS_TEXT          0x0001L
#define SS_GROUPBOX      0x0002L
#define SS_ICON          0x0003L
#define SS_BITMAP        0x0004L
#define SS_FGNDRECT      0x0005L
#define SS_HALFTONERECT  0x0006L
#define SS_BKGNDRECT     0x0007L
#define SS_FGNDFRAME     0x0008L
#define SS_HALFTONEFRAME 0x0009L
#define SS_BKGNDFRAME    0x000AL
#define SS_SYSICON       0x000BL
#define SS_AUTOSIZE      0x0040L

#define SM_SETHANDLE   0x0100 /* icon or bitmap of SS_ICON / SS_BITMAP */
#define SM_QUERYHANDLE 0x0101

/* Text drawing flags; SS_TEXT statics take the alignment flags in their style word. */
#define DT_LEFT            0x00000000L
#define DT_QUERYEXTENT     0x00000002L
#define DT_UNDERSCORE      0x00000010L
#define DT_STRIKEOUT       0x00000020L
#define DT_TEXTATTRS       0x00000040L
#define DT_EXTERNALLEADING 0x00000080L
#define DT_CENTER          0x00000100L
#define DT_RIGHT           0x00000200L
#define DT_TOP             0x00000000L
#define DT_VCENTER         0x00000400L
#define DT_BOTTOM          0x00000800L
#define DT_HALFTONE        0x00001000L
#define DT_MNEMONIC        0x00002000L
#define DT_WORDBREAK       0x00004000L
#define DT_ERASERECT       0x00008000L

/* ---- Frames ("#1") ------------------------------------------------------------------------- */
/* Frame styles (FS_) are in pmwin.h, with the window styles. */

/* Title bar ("#9"): highlight follows the activation of its frame. */
#define TBM_SETHILITE   0x01E3
#define TBM_QUERYHILITE 0x01E4

/* Scroll bar ("#8"): position and range. */
#define SBS_HORZ         0x0000L
#define SBS_VERT         0x0001L
#define SBM_SETSCROLLBAR 0x01A0 /* mp1 position, mp2 MPFROM2SHORT(first, last) */
#define SBM_SETPOS       0x01A1
#define SBM_QUERYPOS     0x01A2
#define SBM_QUERYRANGE   0x01A3 /* MRFROM2SHORT(first, last) */

/* What a scroll bar tells its owner: WM_VSCROLL (SBS_VERT) or WM_HSCROLL (SBS_HORZ), mp1 its id,
 * mp2 MPFROM2SHORT(position, command); the position only with the two slider commands, else 0. */
#define SB_LINEUP         1
#define SB_LINELEFT       1
#define SB_LINEDOWN       2
#define SB_LINERIGHT      2
#define SB_PAGEUP         3
#define SB_PAGELEFT       3
#define SB_PAGEDOWN       4
#define SB_PAGERIGHT      4
#define SB_SLIDERTRACK    5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL      7

/* ---- Entry fields ("#6") ------------------------------------------------------------------- */
#define ES_LEFT       0x00000000L
#define ES_CENTER     0x00000001L
#define ES_RIGHT      0x00000002L
#define ES_AUTOSCROLL 0x00000004L
#define ES_MARGIN     0x00000008L
#define ES_AUTOTAB    0x00000010L
#define ES_READONLY   0x00000020L
#define ES_COMMAND    0x00000040L
#define ES_UNREADABLE 0x00000080L
#define ES_AUTOSIZE   0x00000200L
/* Notification codes (WM_CONTROL) */
#define EN_SETFOCUS  0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE    0x0004
#define EN_SCROLL    0x0008
#define EN_MEMERROR  0x0010
#define EN_OVERFLOW  0x0020
/* Messages */
#define EM_QUERYCHANGED   0x0140 /* TRUE when the text changed since the last query */
#define EM_QUERYSEL       0x0141 /* MRFROM2SHORT(first, end) of the selection */
#define EM_SETSEL         0x0142 /* mp1 MPFROM2SHORT(first, end) */
#define EM_SETTEXTLIMIT   0x0143 /* mp1 the limit in characters (default 32) */
#define EM_CUT            0x0144
#define EM_COPY           0x0145
#define EM_CLEAR          0x0146 /* deletes the selected characters */
#define EM_PASTE          0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR   0x0149
#define EM_QUERYREADONLY  0x014A
#define EM_SETREADONLY    0x014B /* mp1 TRUE / FALSE; returns the previous state */
#define EM_SETINSERTMODE  0x014C
#define EM_QUERYTEXTLIMIT 0x014D /* the limit in characters */
#define EF_DEFAULTLIMIT   32
/* Control data of WinCreateWindow */
typedef struct _ENTRYFDATA {
  USHORT cb;
  USHORT cchEditLimit;
  USHORT ichMinSel;
  USHORT ichMaxSel;
} ENTRYFDATA, *PENTRYFDATA;

/* ---- Multi-line edits ("#10") -------------------------------------------------------------- */
#define MLS_WORDWRAP    0x00000001L
#define MLS_BORDER      0x00000002L
#define MLS_VSCROLL     0x00000004L
#define MLS_HSCROLL     0x00000008L
#define MLS_READONLY    0x00000010L
#define MLS_IGNORETAB   0x00000020L
#define MLS_DISABLEUNDO 0x00000040L
#define MLN_OVERFLOW    0x0001
#define MLN_CHANGE      0x0007
#define MLN_SETFOCUS    0x0008
#define MLN_KILLFOCUS   0x0009
/* Messages; text positions (IPT) count characters from 0 */
typedef LONG IPT, *PIPT;
#define MLM_SETTEXTLIMIT    0x01B0 /* mp1 the limit (-1: none, the default) */
#define MLM_QUERYTEXTLIMIT  0x01B1
#define MLM_SETREADONLY     0x01B8 /* mp1 TRUE / FALSE; returns the previous state */
#define MLM_QUERYREADONLY   0x01B9
#define MLM_QUERYCHANGED    0x01BA /* TRUE when the text changed since MLM_SETCHANGED FALSE */
#define MLM_SETCHANGED      0x01BB /* mp1 the new changed flag; returns the old one */
#define MLM_QUERYTEXTLENGTH 0x01C0
#define MLM_DELETE          0x01C6 /* mp1 first IPT, mp2 count; returns the count deleted */
#define MLM_INSERT          0x01C9 /* mp1 text; replaces the selection; returns the count inserted */
#define MLM_SETSEL          0x01CA /* mp1 anchor IPT, mp2 cursor IPT */
#define MLM_QUERYSEL        0x01CB /* mp1 one of the MLFQS_ below */
#define MLM_CUT             0x01D8 /* the selection to the clipboard and deleted; the count */
#define MLM_COPY            0x01D9 /* the selection to the clipboard; the count */
#define MLM_PASTE           0x01DA /* the clipboard's text replaces the selection; the count */
#define MLM_CLEAR           0x01DB /* the selection deleted; the count */
#define MLFQS_MINMAXSEL     0      /* MRFROM2SHORT(first, end) */
#define MLFQS_MINSEL        1
#define MLFQS_MAXSEL        2
#define MLFQS_ANCHORSEL     3
#define MLFQS_CURSORSEL     4

/* ---- List boxes ("#7") --------------------------------------------------------------------- */
#define LS_MULTIPLESEL         0x00000001L
#define LS_OWNERDRAW           0x00000002L
#define LS_NOADJUSTPOS         0x00000004L
#define LS_HORZSCROLL          0x00000008L
#define LS_EXTENDEDSEL         0x00000010L
#define LM_QUERYITEMCOUNT      0x0160
#define LM_INSERTITEM          0x0161 /* mp1 index or LIT_END / LIT_SORT*, mp2 text; the index */
#define LM_SETTOPINDEX         0x0162
#define LM_DELETEITEM          0x0163 /* returns the items left */
#define LM_SELECTITEM          0x0164 /* mp1 index (LIT_NONE: all), mp2 TRUE / FALSE */
#define LM_QUERYSELECTION      0x0165 /* mp1 LIT_FIRST or the index to search after */
#define LM_SETITEMTEXT         0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT       0x0168 /* mp1 MPFROM2SHORT(index, buffer size), mp2 buffer */
#define LM_SETITEMHANDLE       0x0169
#define LM_QUERYITEMHANDLE     0x016A
#define LM_SEARCHSTRING        0x016B /* mp1 MPFROM2SHORT(LSS_ bits, index or LIT_FIRST), mp2 text */
#define LM_SETITEMHEIGHT       0x016C
#define LM_QUERYTOPINDEX       0x016D
#define LM_DELETEALL           0x016E
/* Item indexes and results */
#define LIT_CURSOR         (-4)
#define LIT_ERROR          (-3)
#define LIT_MEMERROR       (-2)
#define LIT_NONE           (-1)
#define LIT_FIRST          (-1)
#define LIT_END            (-1)
#define LIT_SORTASCENDING  (-2)
#define LIT_SORTDESCENDING (-3)
/* LM_SEARCHSTRING kinds */
#define LSS_SUBSTRING     0x0001
#define LSS_PREFIX        0x0002
#define LSS_CASESENSITIVE 0x0004
/* Notification codes (WM_CONTROL) */
#define LN_SELECT    1
#define LN_SETFOCUS  2
#define LN_KILLFOCUS 3
#define LN_SCROLL    4
#define LN_ENTER     5

/* ---- Combo boxes ("#2") -------------------------------------------------------------------- */
#define CBS_SIMPLE       0x00000001L
#define CBS_DROPDOWN     0x00000002L
#define CBS_DROPDOWNLIST 0x00000004L
#define CBN_EFCHANGE     1
#define CBN_EFSCROLL     2
#define CBN_MEMERROR     3
#define CBN_LBSELECT     4
#define CBN_LBSCROLL     5
#define CBN_SHOWLIST     6
#define CBN_ENTER        7
/* Messages (and every LM_ message, for the list) */
#define CBM_SHOWLIST      0x0170 /* mp1 TRUE / FALSE */
#define CBM_HILITE        0x0171 /* mp1 TRUE / FALSE; returns the previous state */
#define CBM_ISLISTSHOWING 0x0172
/* Identifiers of its children */
#define CBID_LIST 0x029A
#define CBID_EDIT 0x029B

/* ---- Spin buttons ("#32") ------------------------------------------------------------------ */
#define SPBS_ALLCHARACTERS     0x00000000L
#define SPBS_NUMERICONLY       0x00000001L
#define SPBS_READONLY          0x00000002L
#define SPBS_JUSTDEFAULT       0x00000000L
#define SPBS_JUSTRIGHT         0x00000004L
#define SPBS_JUSTLEFT          0x00000008L
#define SPBS_JUSTCENTER        0x0000000CL
#define SPBS_SERVANT           0x00000000L
#define SPBS_MASTER            0x00000010L
#define SPBS_NOBORDER          0x00000020L
#define SPBS_PADWITHZEROS      0x00000080L
#define SPBS_FASTSPIN          0x00000100L
#define SPBM_OVERRIDESETLIMITS 0x0200 /* mp1 upper, mp2 lower; the value stays as it is */
#define SPBM_QUERYLIMITS       0x0201 /* mp1 PLONG upper, mp2 PLONG lower */
#define SPBM_SETTEXTLIMIT      0x0202 /* mp1 USHORT characters */
#define SPBM_SPINUP            0x0203 /* mp1 ULONG steps */
#define SPBM_SPINDOWN          0x0204 /* mp1 ULONG steps */
#define SPBM_QUERYVALUE        0x0205 /* mp1 buffer (or PLONG when the size is 0), mp2 (size, SPBQ_) */
#define SPBM_SETARRAY          0x0206 /* mp1 PSZ *, mp2 count */
#define SPBM_SETLIMITS         0x0207 /* mp1 upper, mp2 lower */
#define SPBM_SETCURRENTVALUE   0x0208 /* mp1 value (array form: the index) */
#define SPBM_SETMASTER         0x0209 /* mp1 the master's handle (0: none) */
/* SPBM_QUERYVALUE: what happens to a field text that differs from the current value */
#define SPBQ_UPDATEIFVALID 0
#define SPBQ_ALWAYSUPDATE  1
#define SPBQ_DONOTUPDATE   3
/* Notification codes (WM_CONTROL) */
#define SPBN_UPARROW   0x020A
#define SPBN_DOWNARROW 0x020B
#define SPBN_ENDSPIN   0x020C
#define SPBN_CHANGE    0x020D
#define SPBN_SETFOCUS  0x020E
#define SPBN_KILLFOCUS 0x020F
/* Control data of WinCreateWindow */
typedef struct _SPBCDATA {
  ULONG cbSize;      /* sizeof(SPBCDATA) */
  ULONG ulTextLimit; /* characters of the field, 0 for the default */
  LONG lLowerLimit;
  LONG lUpperLimit;
  ULONG idMasterSpb; /* id of a sibling master spin button, 0 for none */
  PVOID pHWXCtlData; /* not used */
} SPBCDATA, *PSPBCDATA;

/* ---- Containers ("#37") -------------------------------------------------------------------- */
#define CCS_EXTENDSEL      0x00000001L
#define CCS_MULTIPLESEL    0x00000002L
#define CCS_SINGLESEL      0x00000004L
#define CCS_AUTOPOSITION   0x00000008L
#define CCS_VERIFYPOINTERS 0x00000010L
#define CCS_READONLY       0x00000020L
#define CCS_MINIRECORDCORE 0x00000040L
/* Views */
#define CV_TEXT   0x00000001L
#define CV_NAME   0x00000002L
#define CV_ICON   0x00000004L
#define CV_DETAIL 0x00000008L
#define CV_FLOW   0x00000010L
#define CV_MINI   0x00000020L
#define CV_TREE   0x00000040L
/* Further window attributes in CNRINFO.flWindowAttr */
#define CA_CONTAINERTITLE    0x00000200L /* a title line above the records */
#define CA_DETAILSVIEWTITLES 0x00000800L /* column headings in the detail view */

/*
 * Container messages. Structures that travel to a container of another program (CNRINFO,
 * SEARCHSTRING, QUERYRECORDRECT, the RECTL of a record) keep their 32-bit layouts: an address
 * field holds an arena address (memory of DosAllocSharedMem, below 4 GiB) as a 32-bit value.
 * Records come from CM_ALLOCRECORD, in the arena, so a record's address fits those fields. A
 * pointer the container cannot read, or a record it does not hold, is answered FALSE / 0.
 */
#define CM_ALLOCDETAILFIELDINFO      0x0330 /* mp1 count; returns the first FIELDINFO (linked) */
#define CM_ALLOCRECORD               0x0331 /* mp1 extra bytes per record, mp2 count; returns the first */
#define CM_ARRANGE                   0x0332
#define CM_ERASERECORD               0x0333
#define CM_FILTER                    0x0334
#define CM_FREEDETAILFIELDINFO       0x0335 /* mp1 PFIELDINFO array, mp2 count */
#define CM_FREERECORD                0x0336 /* mp1 PRECORDCORE array, mp2 count */
#define CM_HORZSCROLLSPLITWINDOW     0x0337
#define CM_INSERTDETAILFIELDINFO     0x0338 /* mp1 first FIELDINFO, mp2 PFIELDINFOINSERT */
#define CM_INSERTRECORD              0x0339 /* mp1 first record, mp2 PRECORDINSERT; returns the count */
#define CM_INVALIDATEDETAILFIELDINFO 0x033A
#define CM_INVALIDATERECORD          0x033B /* mp1 PRECORDCORE array, mp2 MPFROM2SHORT(count, CMA_) */
#define CM_PAINTBACKGROUND           0x033C
#define CM_QUERYCNRINFO              0x033D /* mp1 PCNRINFO, mp2 bytes to fill; returns bytes filled */
#define CM_QUERYDETAILFIELDINFO      0x033E /* mp1 field, mp2 CMA_FIRST/LAST/NEXT/PREV */
#define CM_QUERYDRAGIMAGE            0x033F
#define CM_QUERYRECORD               0x0340 /* mp1 record, mp2 MPFROM2SHORT(CMA_ cmd, CMA_ITEMORDER/ZORDER) */
#define CM_QUERYRECORDEMPHASIS       0x0341 /* mp1 record after which to look or CMA_FIRST, mp2 CRA_ */
#define CM_QUERYRECORDFROMRECT       0x0342
#define CM_QUERYRECORDRECT           0x0343 /* mp1 PRECTL, mp2 PQUERYRECORDRECT */
#define CM_QUERYVIEWPORTRECT         0x0344 /* mp1 PRECTL, mp2 MPFROM2SHORT(CMA_WINDOW/WORKSPACE, right) */
#define CM_REMOVEDETAILFIELDINFO     0x0345
#define CM_REMOVERECORD \
  0x0346 /* mp1 PRECORDCORE array, mp2 MPFROM2SHORT(count, CMA_FREE|CMA_INVALIDATE) */
#define CM_SCROLLWINDOW      0x0347 /* mp1 CMA_HORIZONTAL/VERTICAL, mp2 distance */
#define CM_SEARCHSTRING      0x0348 /* mp1 PSEARCHSTRING, mp2 record after which to look or CMA_FIRST */
#define CM_SETCNRINFO        0x0349 /* mp1 PCNRINFO, mp2 CMA_ flags of the fields to take */
#define CM_SETRECORDEMPHASIS 0x034A /* mp1 record, mp2 MPFROM2SHORT(on, CRA_) */
#define CM_SORTRECORD        0x034B
#define CM_OPENEDIT          0x034C
#define CM_CLOSEEDIT         0x034D
#define CM_COLLAPSETREE      0x034E /* mp1 record */
#define CM_EXPANDTREE        0x034F /* mp1 record */
#define CM_QUERYRECORDINFO   0x0350

/* CM_QUERYRECORD, CM_SEARCHSTRING, CM_QUERYRECORDRECT, CM_SCROLLWINDOW, ... */
#define CMA_TOP        0x00000001L /* z-order: RECORDINSERT.zOrder */
#define CMA_BOTTOM     0x00000002L
#define CMA_LEFT       0x00000004L
#define CMA_RIGHT      0x00000008L
#define CMA_FIRST      0x00000010L
#define CMA_LAST       0x00000020L
#define CMA_END        0x00000040L
#define CMA_PREV       0x00000080L
#define CMA_NEXT       0x00000100L
#define CMA_HORIZONTAL 0x00000200L
#define CMA_VERTICAL   0x00000400L
#define CMA_ICON       0x00000800L
#define CMA_TEXT       0x00001000L
#define CMA_PARTIAL    0x00002000L
#define CMA_COMPLETE   0x00004000L
/* Commands of CM_QUERYRECORD beside CMA_FIRST ... CMA_NEXT (they share values with CMA_TOP ...). */
#define CMA_PARENT      0x00000001L
#define CMA_FIRSTCHILD  0x00000002L
#define CMA_LASTCHILD   0x00000004L
#define CMA_ITEMORDER   0x00000001L /* high half of CM_QUERYRECORD's mp2 */
#define CMA_WINDOW      0x00000002L
#define CMA_WORKSPACE   0x00000004L
#define CMA_ZORDER      0x00000008L
#define CMA_FREE        0x00000001L /* CM_REMOVERECORD */
#define CMA_REPOSITION  0x00000002L /* CM_INVALIDATERECORD */
#define CMA_INVALIDATE  0x00000004L
#define CMA_ERASE       0x00000010L
#define CMA_TEXTCHANGED 0x00008000L
/* CM_SETCNRINFO: which fields to take */
#define CMA_PSORTRECORD      0x00000001L
#define CMA_PFIELDINFOLAST   0x00000002L
#define CMA_PFIELDINFOOBJECT 0x00000004L
#define CMA_CNRTITLE         0x00000008L
#define CMA_FLWINDOWATTR     0x00000010L
#define CMA_PTLORIGIN        0x00000020L
#define CMA_DELTA            0x00000040L
#define CMA_SLBITMAPORICON   0x00000080L
#define CMA_LINESPACING      0x00000400L

/* Record attributes (RECORDCORE.flRecordAttr, emphasis) */
#define CRA_SELECTED       0x00000001L
#define CRA_TARGET         0x00000002L
#define CRA_CURSORED       0x00000004L
#define CRA_INUSE          0x00000008L
#define CRA_FILTERED       0x00000010L
#define CRA_DROPONABLE     0x00000020L
#define CRA_RECORDREADONLY 0x00000040L
#define CRA_EXPANDED       0x00000080L
#define CRA_COLLAPSED      0x00000100L
#define CRA_SOURCE         0x00004000L

/* Notification codes (WM_CONTROL, mp2 the record named below) */
#define CN_DRAGAFTER    101
#define CN_DRAGLEAVE    102
#define CN_DRAGOVER     103
#define CN_DROP         104
#define CN_DROPHELP     105
#define CN_ENTER        106 /* mp2 PNOTIFYRECORDENTER */
#define CN_INITDRAG     107
#define CN_EMPHASIS     108 /* mp2 PNOTIFYRECORDEMPHASIS */
#define CN_KILLFOCUS    109
#define CN_SETFOCUS     110
#define CN_SCROLL       111 /* mp2 PNOTIFYSCROLL */
#define CN_QUERYDELTA   112
#define CN_COLLAPSETREE 113
#define CN_EXPANDTREE   114
#define CN_HELP         115
#define CN_CONTEXTMENU  116 /* mp2 the record under the pointer or cursored, or 0 */

/* A record. The application's own bytes (CM_ALLOCRECORD's first parameter) follow it. The
   texts are the application's; the container reads them in the application's process. */
typedef struct _RECORDCORE {
  ULONG cb;                            /* sizeof(RECORDCORE) */
  ULONG flRecordAttr;                  /* CRA_ */
  POINTL ptlIcon;                      /* kept; the container arranges the icon view itself */
  struct _RECORDCORE *preccNextRecord; /* next record of a CM_ALLOCRECORD / CM_INSERTRECORD chain */
  PSZ pszIcon;                         /* text in the icon view */
  HPOINTER hptrIcon;
  HPOINTER hptrMiniIcon;
  HBITMAP hbmBitmap;
  HBITMAP hbmMiniBitmap;
  PVOID pTreeItemDesc;
  PSZ pszText; /* text in the text view */
  PSZ pszName; /* text in the name view */
  PSZ pszTree; /* text in the tree view */
} RECORDCORE, *PRECORDCORE;

typedef struct _RECORDINSERT {
  ULONG cb;                  /* sizeof(RECORDINSERT) */
  PRECORDCORE pRecordOrder;  /* CMA_FIRST, CMA_END, or the record to insert after */
  PRECORDCORE pRecordParent; /* 0 for top-level records, else the parent (tree view) */
  ULONG fInvalidateRecord;   /* TRUE: redraw now */
  ULONG zOrder;              /* CMA_TOP or CMA_BOTTOM */
  ULONG cRecordsInsert;      /* records of the preccNextRecord chain to insert */
} RECORDINSERT, *PRECORDINSERT;

/* Container information, 92 bytes in its 32-bit layout (address fields: arena addresses). */
typedef struct _CNRINFO {
  ULONG cb; /* sizeof(CNRINFO), 92 */
  ULONG pSortRecord;
  ULONG pFieldInfoLast;
  ULONG pFieldInfoObject;
  ULONG pszCnrTitle;  /* CM_SETCNRINFO with CMA_CNRTITLE: the title is copied */
  ULONG flWindowAttr; /* CV_ view bits, CA_ attributes */
  POINTL ptlOrigin;
  ULONG cDelta;
  ULONG cRecords; /* records in the container (CM_QUERYCNRINFO) */
  SIZEL slBitmapOrIcon;
  SIZEL slTreeBitmapOrIcon;
  HBITMAP hbmExpanded;
  HBITMAP hbmCollapsed;
  HPOINTER hptrExpanded;
  HPOINTER hptrCollapsed;
  LONG cyLineSpacing;
  LONG cxTreeIndent;
  LONG cxTreeLine;
  ULONG cFields; /* detail view columns */
  LONG xVertSplitbar;
} CNRINFO, *PCNRINFO;

/* CM_SEARCHSTRING, 20 bytes in its 32-bit layout. */
typedef struct _SEARCHSTRING {
  ULONG cb;        /* 20 */
  ULONG pszSearch; /* arena address of the text looked for */
  ULONG fsPrefix;  /* TRUE: the record's text begins with it; FALSE: contains it */
  ULONG fsCaseSensitive;
  ULONG usView; /* CV_ICON, CV_NAME, CV_TEXT or CV_DETAIL: which text */
} SEARCHSTRING, *PSEARCHSTRING;

/* CM_QUERYRECORDRECT, 16 bytes in its 32-bit layout. */
typedef struct _QUERYRECORDRECT {
  ULONG cb;      /* 16 */
  ULONG pRecord; /* the record (records live in the arena) */
  ULONG fRightSplitWindow;
  ULONG fsExtent; /* CMA_ICON, CMA_TEXT or both */
} QUERYRECORDRECT, *PQUERYRECORDRECT;

/* Detail view columns. */
#define CFA_STRING     0x00000002L /* the column shows a PSZ at offData in the record */
#define CFA_ULONG      0x00000008L
#define CFA_FIREADONLY 0x00000040L
#define CFA_LEFT       0x00000100L

typedef struct _FIELDINFO {
  ULONG cb;     /* sizeof(FIELDINFO) */
  ULONG flData; /* CFA_STRING, CFA_ULONG */
  ULONG flTitle;
  PVOID pTitleData; /* the column heading (PSZ) */
  ULONG offStruct;  /* offset of the data in the record */
  PVOID pUserData;
  struct _FIELDINFO *pNextFieldInfo;
  ULONG cxWidth; /* 0: the default width */
} FIELDINFO, *PFIELDINFO;

typedef struct _FIELDINFOINSERT {
  ULONG cb;                   /* sizeof(FIELDINFOINSERT) */
  PFIELDINFO pFieldInfoOrder; /* CMA_FIRST, CMA_END, or the column to insert after */
  ULONG fInvalidateFieldInfo;
  ULONG cFieldInfoInsert;
} FIELDINFOINSERT, *PFIELDINFOINSERT;

/* What the owner gets with the notifications. */
typedef struct _NOTIFYRECORDEMPHASIS {
  HWND hwndCnr;
  PRECORDCORE pRecord;
  ULONG fEmphasisMask; /* the CRA_ bits that changed */
} NOTIFYRECORDEMPHASIS, *PNOTIFYRECORDEMPHASIS;

typedef struct _NOTIFYRECORDENTER {
  HWND hwndCnr;
  ULONG fKey; /* TRUE: from the keyboard, FALSE: a double click */
  PRECORDCORE pRecord;
} NOTIFYRECORDENTER, *PNOTIFYRECORDENTER;

typedef struct _NOTIFYSCROLL {
  HWND hwndCnr;
  LONG lScrollInc;
  ULONG fScroll; /* CMA_HORIZONTAL or CMA_VERTICAL */
} NOTIFYSCROLL, *PNOTIFYSCROLL;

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

/* Notebook messages. BOOKTEXT keeps its 32-bit layout (pString an arena address). */
#define BKM_CALCPAGERECT        0x0353 /* mp1 PRECTL, mp2 TRUE: page from window, FALSE: back */
#define BKM_DELETEPAGE          0x0354 /* mp1 page id, mp2 BKA_SINGLE / BKA_ALL */
#define BKM_INSERTPAGE          0x0355 /* mp1 page id, mp2 MPFROM2SHORT(BKA_ style, BKA_ order) */
#define BKM_INVALIDATETABS      0x0356
#define BKM_TURNTOPAGE          0x0357 /* mp1 page id */
#define BKM_QUERYPAGECOUNT      0x0358 /* mp1 page id or 0, mp2 BKA_MAJOR / BKA_MINOR / BKA_END */
#define BKM_QUERYPAGEID         0x0359 /* mp1 page id, mp2 MPFROM2SHORT(BKA_ order, BKA_ style) */
#define BKM_QUERYPAGEDATA       0x035A
#define BKM_QUERYPAGEWINDOWHWND 0x035B /* mp1 page id; returns the page window */
#define BKM_QUERYTABBITMAP      0x035C
#define BKM_QUERYTABTEXT        0x035D /* mp1 page id, mp2 PBOOKTEXT; returns the text length */
#define BKM_SETDIMENSIONS       0x035E
#define BKM_SETPAGEDATA         0x035F
#define BKM_SETPAGEWINDOWHWND   0x0360 /* mp1 page id, mp2 the page window */
#define BKM_SETSTATUSLINETEXT   0x0361 /* mp1 page id, mp2 PSZ */
#define BKM_SETTABBITMAP        0x0362
#define BKM_SETTABTEXT          0x0363 /* mp1 page id, mp2 PSZ */
#define BKM_SETNOTEBOOKCOLORS   0x0364
#define BKM_QUERYPAGESTYLE      0x0365 /* mp1 page id; returns the page's BKA_ style */
#define BKM_QUERYSTATUSLINETEXT 0x0366 /* mp1 page id, mp2 PBOOKTEXT */

/* Page orders (BKM_INSERTPAGE, BKM_QUERYPAGEID) */
#define BKA_PREV  0x0001
#define BKA_LAST  0x0002
#define BKA_FIRST 0x0004
#define BKA_NEXT  0x0008
#define BKA_TOP   0x0010
/* Page styles */
#define BKA_STATUSTEXTON 0x0001
#define BKA_MAJOR        0x0040
#define BKA_MINOR        0x0080
#define BKA_AUTOPAGESIZE 0x0100
#define BKA_END          0x0200
/* BKM_DELETEPAGE */
#define BKA_ALL    0x0001
#define BKA_SINGLE 0x0002
#define BKA_TAB    0x0004

/* Notification codes (WM_CONTROL) */
#define BKN_PAGESELECTED        130 /* mp2 PPAGESELECTNOTIFY */
#define BKN_NEWPAGESIZE         131
#define BKN_HELP                132
#define BKN_PAGEDELETED         133 /* mp2 PDELETENOTIFY */
#define BKN_PAGESELECTEDPENDING 134 /* mp2 PPAGESELECTNOTIFY; ulPageIdNew set to 0 keeps the page */

typedef struct _BOOKTEXT {
  ULONG pString; /* arena address of the text buffer */
  ULONG textLen; /* its size; the text is cut to textLen - 1 and terminated */
} BOOKTEXT, *PBOOKTEXT;

typedef struct _PAGESELECTNOTIFY {
  HWND hwndBook;
  ULONG ulPageIdCur; /* the page on top before (0: none) */
  ULONG ulPageIdNew;
} PAGESELECTNOTIFY, *PPAGESELECTNOTIFY;

typedef struct _DELETENOTIFY {
  HWND hwndBook;
  HWND hwndPage;
  ULONG ulAppPageData;
  ULONG hbmTab;
} DELETENOTIFY, *PDELETENOTIFY;

/* ---- Menus ("#4") -------------------------------------------------------------------------- */
/* Item styles */
#define MIS_TEXT            0x0001
#define MIS_BITMAP          0x0002
#define MIS_SEPARATOR       0x0004
#define MIS_OWNERDRAW       0x0008
#define MIS_SUBMENU         0x0010
#define MIS_MULTMENU        0x0020
#define MIS_SYSCOMMAND      0x0040
#define MIS_HELP            0x0080
#define MIS_STATIC          0x0100
#define MIS_BUTTONSEPARATOR 0x0200
#define MIS_BREAK           0x0400
#define MIS_BREAKSEPARATOR  0x0800
#define MIS_GROUP           0x1000
#define MIS_SINGLE          0x2000
/* Item attributes */
#define MIA_NODISMISS 0x0020
#define MIA_FRAMED    0x1000
#define MIA_CHECKED   0x2000
#define MIA_DISABLED  0x4000
#define MIA_HILITED   0x8000
/* Menu window styles */
#define MS_ACTIONBAR          0x00000001L /* a menu bar: items side by side */
#define MS_TITLEBUTTON        0x00000002L
#define MS_VERTICALFLIP       0x00000004L
#define MS_CONDITIONALCASCADE 0x00000040L
/* Messages */
#define MM_INSERTITEM          0x0180 /* mp1 PMENUITEM, mp2 text: position inserted at, MIT_ERROR */
#define MM_DELETEITEM          0x0181 /* mp1 (id, include sub-menus): items left; the sub-menu destroyed */
#define MM_QUERYITEM           0x0182 /* mp1 (id, include sub-menus), mp2 PMENUITEM: TRUE when found */
#define MM_SETITEM             0x0183 /* mp1 (0, include sub-menus), mp2 PMENUITEM (by its id): TRUE */
#define MM_QUERYITEMCOUNT      0x0184 /* items of this menu level */
#define MM_STARTMENUMODE       0x0185 /* mp1 (show sub-menu, resume) */
#define MM_ENDMENUMODE         0x0186 /* mp1 (dismiss): closes the open pull-downs / pop-up */
#define MM_REMOVEITEM          0x0188 /* as MM_DELETEITEM, the sub-menu window is kept */
#define MM_SELECTITEM          0x0189 /* mp1 (id, include sub-menus), mp2 (0, dismissed) */
#define MM_QUERYSELITEMID      0x018A /* mp1 (0, include sub-menus): the selected item, MIT_NONE */
#define MM_QUERYITEMTEXT       0x018B /* mp1 (id, buffer size with the zero), mp2 buffer: length */
#define MM_QUERYITEMTEXTLENGTH 0x018C
#define MM_SETITEMHANDLE       0x018D
#define MM_SETITEMTEXT         0x018E /* mp1 id, mp2 text: TRUE */
#define MM_ITEMPOSITIONFROMID  0x018F /* mp1 (id, include sub-menus): position, MIT_NONE */
#define MM_ITEMIDFROMPOSITION  0x0190 /* mp1 position: id, MIT_ERROR */
#define MM_QUERYITEMATTR       0x0191 /* mp1 (id, include sub-menus), mp2 mask: the masked bits */
#define MM_SETITEMATTR         0x0192 /* mp1 (id, include sub-menus), mp2 (mask, data): TRUE */
#define MM_ISITEMVALID         0x0193 /* mp1 (id, include sub-menus): TRUE when it can be chosen */
#define MM_QUERYITEMRECT       0x0194
/* Positions and results */
#define MIT_END      ((SHORT)-1)
#define MIT_NONE     ((SHORT)-1)
#define MIT_MEMERROR ((SHORT)-1)
#define MIT_ERROR    ((SHORT)-1)
#define MIT_FIRST    ((SHORT)-2)
#define MIT_LAST     ((SHORT)-3)
#define MID_NONE     ((USHORT)0xFFFF)
#define MID_ERROR    ((USHORT)0xFFFF)

/* One menu item. hwndSubMenu is the sub-menu window of a MIS_SUBMENU item, else 0. */
typedef struct _MENUITEM {
  SHORT iPosition;
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  HWND hwndSubMenu;
  ULONG hItem;
} MENUITEM, *PMENUITEM;

/*
 * A menu template is one block, laid out as a dialog template: the header, the items in
 * pre-order (each MIS_SUBMENU item followed by the items of its sub-menu, cChildren counting
 * them), then the texts, all addressed by offsets from the start of the block.
 */
typedef struct _MTI {
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  USHORT cChildren; /* items of its sub-menu that follow it */
  ULONG cchText;    /* text, not terminated */
  ULONG offText;
} MTI, *PMTI;

typedef struct _MENUTEMPLATE {
  ULONG cbTemplate; /* bytes of the whole block */
  USHORT type;      /* 0 */
  USHORT codepage;
  ULONG offamti; /* offset of the first item */
  ULONG cmti;    /* items of every level */
  USHORT cItems; /* items of the top level */
  USHORT reserved;
} MENUTEMPLATE, *PMENUTEMPLATE;

/* WinPopupMenu flags */
#define PU_POSITIONONITEM   0x0001 /* the item idItem lies under the point */
#define PU_HCONSTRAIN       0x0002 /* kept inside the desktop horizontally */
#define PU_VCONSTRAIN       0x0004 /* and vertically */
#define PU_NONE             0x0000
#define PU_MOUSEBUTTON1DOWN 0x0008
#define PU_MOUSEBUTTON2DOWN 0x0010
#define PU_MOUSEBUTTON3DOWN 0x0018
#define PU_SELECTITEM       0x0020 /* idItem is selected when the menu shows */
#define PU_MOUSEBUTTON1     0x0040
#define PU_MOUSEBUTTON2     0x0080
#define PU_MOUSEBUTTON3     0x0100
#define PU_KEYBOARD         0x0200

/* Creates a menu window from a template: a child of hwndParent (HWND_OBJECT for a pop-up menu)
   owned by it; a frame gets it as its menu bar (MS_ACTIONBAR, FID_MENU, replacing the one it
   had). Returns 0 for a malformed template. */
OS2_EXTERN_C HWND WinCreateMenu(HWND hwndParent, const MENUTEMPLATE *pmt);
/* The same from the template registered under (hmod, idMenu). */
OS2_EXTERN_C HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
/* Shows hwndMenu as a pop-up at (x, y) of hwndParent: a top-level "#4" window of the desktop,
   owned by hwndOwner, which gets its WM_COMMAND. The menu hides again when an item is chosen
   or the menu is dismissed (MM_ENDMENUMODE). */
OS2_EXTERN_C BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y,
                               LONG idItem, ULONG fs);
/* Registers a menu template under (module, id), as PlatRegisterDlgTemplate does for dialogs;
   frames with FCF_MENU and WinLoadMenu find it there. Copied; FALSE when malformed. */
OS2_EXTERN_C BOOL PlatRegisterMenuTemplate(HMODULE hmod, ULONG idMenu, const MENUTEMPLATE *pmt);

/* ---- Accelerator tables ---------------------------------------------------------------------- */
typedef LHANDLE HACCEL;

#define AF_CHAR       0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE   0x0004
#define AF_SHIFT      0x0008
#define AF_CONTROL    0x0010
#define AF_ALT        0x0020
#define AF_LONEKEY    0x0040
#define AF_SYSCOMMAND 0x0100 /* sends WM_SYSCOMMAND instead of WM_COMMAND */
#define AF_HELP       0x0200 /* sends WM_HELP */

typedef struct _ACCEL {
  USHORT fs;  /* AF_ flags */
  USHORT key; /* character, virtual key or scan code */
  USHORT cmd; /* the command it gives */
} ACCEL, *PACCEL;

typedef struct _ACCELTABLE {
  USHORT cAccel;
  USHORT codepage;
  ACCEL aaccel[1]; /* cAccel entries */
} ACCELTABLE, *PACCELTABLE;

/* Accelerator tables belong to the program that makes them (the handle means nothing in
   another program). A frame holds one (FCF_ACCELTABLE loads (hmod, idResources) on creation). */
OS2_EXTERN_C HACCEL WinCreateAccelTable(HAB hab, const ACCELTABLE *pAccelTable);
OS2_EXTERN_C HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
OS2_EXTERN_C BOOL WinDestroyAccelTable(HACCEL haccel);
/* Copies the table into pAccelTable (cbCopyMax bytes at most); returns the bytes the whole
   table takes. */
OS2_EXTERN_C ULONG WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax);
/* Gives the frame hwndFrame the table (0: none); the frame answers WM_QUERYACCELTABLE with it. */
OS2_EXTERN_C BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
OS2_EXTERN_C HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame);
OS2_EXTERN_C BOOL PlatRegisterAccelTable(HMODULE hmod, ULONG idAccelTable, const ACCELTABLE *pat);

/* ---- Dialogs ------------------------------------------------------------------------------- */
#define DID_OK     1
#define DID_CANCEL 2
#define DID_ERROR  0xFFFF

/* WM_QUERYDLGCODE: what kind of control a window is, for the dialog manager's keyboard. */
/* (WM_QUERYDLGCODE itself is in pmwin.h, with the other messages.) */
#define DLGC_ENTRYFIELD  0x0001
#define DLGC_BUTTON      0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC      0x0008
#define DLGC_DEFAULT     0x0010
#define DLGC_PUSHBUTTON  0x0020
#define DLGC_CHECKBOX    0x0040
#define DLGC_SCROLLBAR   0x0080
#define DLGC_MENU        0x0100
#define DLGC_TABONCLICK  0x0200
#define DLGC_MLE         0x0400

/* Codes of WinEnumDlgItem. */
#define EDI_FIRSTTABITEM   0
#define EDI_LASTTABITEM    1
#define EDI_NEXTTABITEM    2
#define EDI_PREVTABITEM    3
#define EDI_FIRSTGROUPITEM 4
#define EDI_LASTGROUPITEM  5
#define EDI_NEXTGROUPITEM  6
#define EDI_PREVGROUPITEM  7

/*
 * A dialog template is one block of memory: the header, then the items in pre-order (the
 * dialog's frame first, each item followed by its children), then the strings and control data
 * the items point at by offsets from the start of the block. Strings are not terminated; their
 * lengths are in the items. An offset of 0 means "none".
 */
typedef struct _DLGTITEM {
  USHORT fsItemStatus; /* reserved, 0 */
  USHORT cChildren;    /* number of direct children that follow (each with its subtree) */
  ULONG cchClassName;  /* class name: "#3", an application class, ... */
  ULONG offClassName;
  ULONG cchText; /* window text */
  ULONG offText;
  ULONG flStyle; /* WS_ and class styles */
  SHORT x, y;    /* lower left corner relative to the parent, pixels */
  SHORT cx, cy;
  USHORT id;
  USHORT reserved;
  ULONG offPresParams; /* presentation parameters: not used yet */
  ULONG cbCtlData;     /* control data: FRAMECDATA of the dialog frame, BTNCDATA, ... */
  ULONG offCtlData;
} DLGTITEM, *PDLGTITEM;

typedef struct _DLGTEMPLATE {
  ULONG cbTemplate; /* bytes of the whole block */
  USHORT type;      /* 0 */
  USHORT codepage;  /* code page of the texts */
  ULONG offadlgti;  /* offset of the first item */
  USHORT fsTemplateStatus;
  USHORT iItemFocus; /* item that gets the focus first, 0xFFFF: the first tab stop */
  ULONG citems;      /* number of items, the frame included */
  ULONG coffPresParams;
} DLGTEMPLATE, *PDLGTEMPLATE;

#define DLGT_NOFOCUS 0xFFFF

OS2_EXTERN_C HWND WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                               const DLGTEMPLATE *pdlgt, PVOID pCreateParams);
OS2_EXTERN_C HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                             ULONG idDlg, PVOID pCreateParams);
OS2_EXTERN_C ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                             ULONG idDlg, PVOID pCreateParams);
OS2_EXTERN_C ULONG WinProcessDlg(HWND hwndDlg);
OS2_EXTERN_C BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
OS2_EXTERN_C MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
OS2_EXTERN_C ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax,
                                       PCHAR pchBuffer);
OS2_EXTERN_C LONG WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem);
OS2_EXTERN_C BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
OS2_EXTERN_C BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned);
OS2_EXTERN_C BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
OS2_EXTERN_C MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1,
                                       MPARAM mp2);
OS2_EXTERN_C HWND WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code);

/*
 * Dialog resources. Programs here carry no compiled resources; a program registers its dialog
 * templates under (module, id) at start-up and WinLoadDlg / WinDlgBox find them there. The
 * template is copied. Returns FALSE for a malformed template.
 */
OS2_EXTERN_C BOOL PlatRegisterDlgTemplate(HMODULE hmod, ULONG idDlg, const DLGTEMPLATE *pdlgt);

/* ---- The shell's window list ---------------------------------------------------------------- */
typedef LHANDLE HSWITCH, *PHSWITCH;

#define MAXNAMEL 60

typedef struct _SWCNTRL {
  HWND hwnd; /* the frame */
  HWND hwndIcon;
  ULONG hprog;
  PID idProcess;
  ULONG idSession;
  ULONG uchVisibility;
  ULONG fbJump;
  CHAR szSwtitle[MAXNAMEL + 4]; /* the frame's title, cut to fit */
  ULONG bProgType;
} SWCNTRL, *PSWCNTRL;

typedef struct _SWENTRY {
  HSWITCH hswitch;
  SWCNTRL swctl;
} SWENTRY, *PSWENTRY;

typedef struct _SWBLOCK {
  ULONG cswentry;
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
#define WC_WINDOWLIST "PlatWindowList"
#define ID_WINDOWLIST 0x7F01

OS2_EXTERN_C HSWITCH WinAddSwitchEntry(const SWCNTRL *pswctl);
OS2_EXTERN_C ULONG WinRemoveSwitchEntry(HSWITCH hsw);
OS2_EXTERN_C HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid);
OS2_EXTERN_C ULONG WinQuerySwitchList(HAB hab, PSWBLOCK pswblk, ULONG usDataLength);

/* ---- Building dialog templates in code -------------------------------------------------------- */
#ifdef __cplusplus
#include <string>
#include <vector>

namespace pm {

// One window of a dialog template: the dialog's frame or a control, with its children.
struct DlgItem {
  std::string cls;  // class name ("#3", WC_BUTTON, an application class)
  std::string text;
  USHORT id = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  ULONG style = 0;
  std::vector<BYTE> ctlData;  // creation data, copied as it is
  std::vector<DlgItem> children;

  // Adds a child and returns it, so that nested items can be filled in place.
  DlgItem &Add(DlgItem child) {
    children.push_back(std::move(child));
    return children.back();
  }
};

// The dialog's frame: class "#1", the given frame creation flags as its control data.
DlgItem DlgFrame(std::string title, USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy, ULONG style,
                 ULONG flCreateFlags);
// Any control.
DlgItem DlgControl(std::string cls, std::string text, USHORT id, SHORT x, SHORT y, SHORT cx,
                   SHORT cy, ULONG style);

// One item of a menu template: a text item, a separator, or a sub-menu with its items.
struct MenuDef {
  std::string text;
  USHORT id = 0;
  USHORT style = MIS_TEXT;
  USHORT attr = 0;
  std::vector<MenuDef> items;  // the sub-menu (MIS_SUBMENU is set by the builder)

  MenuDef &Add(MenuDef item) {
    items.push_back(std::move(item));
    return items.back();
  }
};
inline MenuDef MenuText(std::string text, USHORT id, USHORT style = MIS_TEXT, USHORT attr = 0) {
  MenuDef d;
  d.text = std::move(text);
  d.id = id;
  d.style = style;
  d.attr = attr;
  return d;
}
inline MenuDef MenuSeparator() {
  MenuDef d;
  d.style = MIS_SEPARATOR;
  d.id = 0;
  return d;
}

// Lays the top-level items out as one menu template block (MENUTEMPLATE at its start).
std::vector<BYTE> BuildMenuTemplate(const std::vector<MenuDef> &items);
// An accelerator table block (ACCELTABLE with its entries).
std::vector<BYTE> BuildAccelTable(const std::vector<ACCEL> &entries);

// Lays the tree out as one template block (DLGTEMPLATE at its start). iItemFocus is the
// pre-order index of the item that gets the focus first, or DLGT_NOFOCUS.
std::vector<BYTE> BuildDlgTemplate(const DlgItem &dialog, USHORT iItemFocus = DLGT_NOFOCUS);

}  // namespace pm
#endif

#endif /* PMCTL_H */
