/*
 * pmwin.h: the windowing interface of the desktop. Anchor blocks and message queues, window
 * classes, creation and destruction, the window tree and its queries, window words, positions,
 * activation and focus, messages (sent, posted, dispatched), timers, system values, the pointer,
 * hooks, the clipboard and the paint calls. Every desktop program includes this through os2.h.
 *
 * Conventions: window handles are 32-bit values with the high bit set; coordinates are relative
 * to the parent, origin at the lower left, y growing upwards. Message parameters are
 * pointer-sized. Functions return FALSE / NULLHANDLE / 0 on failure; WinGetLastError tells why.
 */
#ifndef PMWIN_H
#define PMWIN_H

#include "os2def.h"

/* ---- Pseudo window handles -------------------------------------------------------------- */
#define HWND_DESKTOP       ((HWND)1) /* the desktop window of the caller's desktop          */
#define HWND_OBJECT        ((HWND)2) /* parent of object windows (never shown)              */
#define HWND_TOP           ((HWND)3) /* WinSetWindowPos: top of the siblings' stacking order */
#define HWND_BOTTOM        ((HWND)4) /* WinSetWindowPos: bottom of the stacking order        */
#define HWND_THREADCAPTURE ((HWND)5) /* WinSetCapture: the calling thread's capture          */

/* ---- Window styles (QWL_STYLE) ----------------------------------------------------------- */
#define WS_VISIBLE      0x80000000UL
#define WS_DISABLED     0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP   0x08000000UL
#define WS_SAVEBITS     0x04000000UL
#define WS_SYNCPAINT    0x02000000UL
#define WS_MINIMIZED    0x01000000UL
#define WS_MAXIMIZED    0x00800000UL
#define WS_ANIMATE      0x00400000UL
#define WS_MULTISELECT  0x00040000UL /* dialog item styles */
#define WS_TABSTOP      0x00020000UL
#define WS_GROUP        0x00010000UL

/* ---- Class styles ------------------------------------------------------------------------ */
#define CS_MOVENOTIFY   0x00000001UL
#define CS_SIZEREDRAW   0x00000004UL
#define CS_HITTEST      0x00000008UL
#define CS_PUBLIC       0x00000010UL
#define CS_FRAME        0x00000020UL
#define CS_SYNCPAINT    0x02000000UL
#define CS_SAVEBITS     0x04000000UL
#define CS_PARENTCLIP   0x08000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_CLIPCHILDREN 0x20000000UL

/* ---- Frame styles (style of a "#1" window) ----------------------------------------------- */
#define FS_ICON            0x00000001UL
#define FS_ACCELTABLE      0x00000002UL
#define FS_SHELLPOSITION   0x00000004UL
#define FS_TASKLIST        0x00000008UL
#define FS_NOBYTEALIGN     0x00000010UL
#define FS_NOMOVEWITHOWNER 0x00000020UL
#define FS_SYSMODAL        0x00000040UL
#define FS_DLGBORDER       0x00000080UL
#define FS_BORDER          0x00000100UL
#define FS_SCREENALIGN     0x00000200UL
#define FS_MOUSEALIGN      0x00000400UL
#define FS_SIZEBORDER      0x00000800UL
#define FS_AUTOICON        0x00001000UL
#define FS_STANDARD        0x0000000FUL

/* ---- Frame creation flags (WinCreateStdWindow, FRAMECDATA) ------------------------------- */
#define FCF_TITLEBAR        0x00000001UL
#define FCF_SYSMENU         0x00000002UL
#define FCF_MENU            0x00000004UL
#define FCF_SIZEBORDER      0x00000008UL
#define FCF_MINBUTTON       0x00000010UL
#define FCF_MAXBUTTON       0x00000020UL
#define FCF_MINMAX          0x00000030UL
#define FCF_VERTSCROLL      0x00000040UL
#define FCF_HORZSCROLL      0x00000080UL
#define FCF_DLGBORDER       0x00000100UL
#define FCF_BORDER          0x00000200UL
#define FCF_SHELLPOSITION   0x00000400UL
#define FCF_TASKLIST        0x00000800UL
#define FCF_NOBYTEALIGN     0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON            0x00004000UL
#define FCF_ACCELTABLE      0x00008000UL
#define FCF_SYSMODAL        0x00010000UL
#define FCF_SCREENALIGN     0x00020000UL
#define FCF_MOUSEALIGN      0x00040000UL
#define FCF_HIDEBUTTON      0x01000000UL
#define FCF_HIDEMAX         0x01000020UL
#define FCF_AUTOICON        0x40000000UL
#define FCF_STANDARD        0x0000CC3FUL

/* ---- Frame control identifiers ----------------------------------------------------------- */
#define FID_SYSMENU    0x8002
#define FID_TITLEBAR   0x8003
#define FID_MINMAX     0x8004
#define FID_MENU       0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT     0x8008

/* ---- System commands (WM_SYSCOMMAND) ----------------------------------------------------- */
#define SC_SIZE        0x8000
#define SC_MOVE        0x8001
#define SC_MINIMIZE    0x8002
#define SC_MAXIMIZE    0x8003
#define SC_CLOSE       0x8004
#define SC_NEXT        0x8005
#define SC_APPMENU     0x8006
#define SC_SYSMENU     0x8007
#define SC_RESTORE     0x8008
#define SC_NEXTFRAME   0x8009
#define SC_NEXTWINDOW  0x8010
#define SC_TASKMANAGER 0x8011
#define SC_HIDE        0x8017

/* ---- Command sources (WM_COMMAND, WM_SYSCOMMAND: low word of mp2) ------------------------ */
#define CMDSRC_OTHER       0
#define CMDSRC_PUSHBUTTON  1
#define CMDSRC_MENU        2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_FONTDLG     4
#define CMDSRC_FILEDLG     5
#define CMDSRC_PRINTDLG    6
#define CMDSRC_COLORDLG    7

/* ---- WinQueryWindow relations ------------------------------------------------------------ */
#define QW_NEXT       0 /* next sibling below in the stacking order  */
#define QW_PREV       1 /* previous sibling (above)                  */
#define QW_TOP        2 /* topmost child                             */
#define QW_BOTTOM     3 /* bottom-most child                         */
#define QW_OWNER      4
#define QW_PARENT     5 /* the desktop window for top-level windows; 0 above the desktop */
#define QW_NEXTTOP    6 /* next top-level window in the stacking order */
#define QW_PREVTOP    7
#define QW_FRAMEOWNER 8

/* ---- Window word indexes (WinQueryWindowULong/UShort/Ptr) -------------------------------- */
#define QWL_USER          0 /* first bytes of the class's window words        */
#define QWS_USER          0
#define QWS_ID            (-1) /* USHORT: the window identifier                  */
#define QWL_STYLE         (-2) /* ULONG: the style word                          */
#define QWP_PFNWP         (-3) /* PFNWP: the window procedure (owner process)    */
#define QWL_HMQ           (-4) /* ULONG: the owning queue                        */
#define QWL_HWNDFOCUSSAVE (-5) /* ULONG: last focus window inside a frame   */

/* ---- WinSetWindowPos flags and the SWP record --------------------------------------------- */
#define SWP_SIZE            0x0001
#define SWP_MOVE            0x0002
#define SWP_ZORDER          0x0004
#define SWP_SHOW            0x0008
#define SWP_HIDE            0x0010
#define SWP_NOREDRAW        0x0020
#define SWP_NOADJUST        0x0040
#define SWP_ACTIVATE        0x0080
#define SWP_DEACTIVATE      0x0100
#define SWP_EXTSTATECHANGE  0x0200
#define SWP_MINIMIZE        0x0400
#define SWP_MAXIMIZE        0x0800
#define SWP_RESTORE         0x1000
#define SWP_FOCUSACTIVATE   0x2000
#define SWP_FOCUSDEACTIVATE 0x4000
#define SWP_NOAUTOCLOSE     0x8000

typedef struct _SWP {
  ULONG fl; /* SWP_ flags; a query reports SWP_MINIMIZE / SWP_MAXIMIZE state */
  LONG cy;
  LONG cx;
  LONG y; /* lower left corner, relative to the parent */
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

/* ---- Tracking a frame's rectangle (WM_TRACKFRAME, WM_QUERYTRACKINFO) --------------------- */
#define TF_LEFT              0x0001 /* the edges that follow the pointer or the arrow keys */
#define TF_TOP               0x0002
#define TF_RIGHT             0x0004
#define TF_BOTTOM            0x0008
#define TF_MOVE              0x000F /* all four: the rectangle moves */
#define TF_SETPOINTERPOS     0x0010
#define TF_GRID              0x0020
#define TF_STANDARD          0x0040
#define TF_ALLINBOUNDARY     0x0080
#define TF_VALIDATETRACKRECT 0x0100
#define TF_PARTINBOUNDARY    0x0200

typedef struct _TRACKINFO {
  LONG cxBorder;
  LONG cyBorder;
  LONG cxGrid;
  LONG cyGrid;
  LONG cxKeyboard; /* step of one arrow key */
  LONG cyKeyboard;
  RECTL rclTrack; /* the rectangle, in the parent's coordinates; the result on return */
  RECTL rclBoundary;
  POINTL ptlMinTrackSize;
  POINTL ptlMaxTrackSize;
  ULONG fs; /* TF_ flags */
} TRACKINFO, *PTRACKINFO;

/* ---- Queue messages ---------------------------------------------------------------------- */
/* The platform's natural (64-bit) form. Records with a fixed 32-byte layout (journal playback)
   are the hook library's own and carry parameters as 32-bit values. */
typedef struct _QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

/* WinPeekMsg options */
#define PM_REMOVE   0x0001
#define PM_NOREMOVE 0x0000

/* WinQueryQueueStatus / WinQueryQueueInfo */
#define QS_KEY         0x0001
#define QS_MOUSEBUTTON 0x0002
#define QS_MOUSEMOVE   0x0004
#define QS_MOUSE       0x0006
#define QS_TIMER       0x0008
#define QS_PAINT       0x0010
#define QS_POSTMSG     0x0020
#define QS_SEM1        0x0040
#define QS_SENDMSG     0x0400

typedef struct _MQINFO {
  ULONG cb;
  PID pid;
  TID tid;
  ULONG cmsgs; /* posted messages waiting */
  PVOID pReserved;
} MQINFO, *PMQINFO;

/* ---- Creation records -------------------------------------------------------------------- */
typedef struct _CREATESTRUCT { /* mp2 of WM_CREATE */
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PSZ pszText;
  PSZ pszClass;
  HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

typedef struct _FRAMECDATA { /* creation data of a "#1" window */
  USHORT cb;                 /* sizeof(FRAMECDATA) */
  ULONG flCreateFlags;       /* FCF_ flags */
  HMODULE hmodResources;
  USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;

/* ---- Window parameters (WM_QUERYWINDOWPARAMS / WM_SETWINDOWPARAMS) ----------------------- */
#define WPM_TEXT         0x0001
#define WPM_CTLDATA      0x0002
#define WPM_PRESPARAMS   0x0004
#define WPM_CCHTEXT      0x0008
#define WPM_CBCTLDATA    0x0010
#define WPM_CBPRESPARAMS 0x0020

typedef struct _WNDPARAMS {
  ULONG fsStatus; /* WPM_ flags: which fields are asked for / given */
  ULONG cchText;
  PSZ pszText;
  ULONG cbPresParams;
  PVOID pPresParams;
  ULONG cbCtlData;
  PVOID pCtlData;
} WNDPARAMS, *PWNDPARAMS;

/* ---- Messages ---------------------------------------------------------------------------- */
#define WM_NULL               0x0000
#define WM_CREATE             0x0001 /* mp1 control data, mp2 PCREATESTRUCT; TRUE result aborts */
#define WM_DESTROY            0x0002
#define WM_ENABLE             0x0004 /* mp1 TRUE when enabled */
#define WM_SHOW               0x0005 /* mp1 TRUE when shown   */
#define WM_MOVE               0x0006
#define WM_SIZE               0x0007 /* mp1 old (cx,cy), mp2 new (cx,cy) as two SHORTs */
#define WM_ADJUSTWINDOWPOS    0x0008 /* mp1 PSWP */
#define WM_CALCVALIDRECTS     0x0009
#define WM_SETWINDOWPARAMS    0x000A /* mp1 PWNDPARAMS */
#define WM_QUERYWINDOWPARAMS  0x000B /* mp1 PWNDPARAMS */
#define WM_HITTEST            0x000C
#define WM_ACTIVATE           0x000D /* mp1 TRUE when activated, mp2 the window */
#define WM_SETFOCUS           0x000F /* mp1 the other window, mp2 TRUE when receiving */
#define WM_SETSELECTION       0x0010
#define WM_PPAINT             0x0011
#define WM_PSETFOCUS          0x0012
#define WM_PSYSCOLORCHANGE    0x0013
#define WM_PSIZE              0x0014
#define WM_PACTIVATE          0x0015
#define WM_PCONTROL           0x0016
#define WM_COMMAND            0x0020 /* mp1 command id, mp2 (source, pointer flag) */
#define WM_SYSCOMMAND         0x0021
#define WM_HELP               0x0022
#define WM_PAINT              0x0023
#define WM_TIMER              0x0024 /* mp1 timer id */
#define WM_SEM1               0x0025
#define WM_SEM2               0x0026
#define WM_SEM3               0x0027
#define WM_SEM4               0x0028
#define WM_CLOSE              0x0029
#define WM_QUIT               0x002A
#define WM_SYSCOLORCHANGE     0x002B
#define WM_SYSVALUECHANGED    0x002D
#define WM_APPTERMINATENOTIFY 0x002E
#define WM_PRESPARAMCHANGED   0x002F
#define WM_CONTROL            0x0030 /* mp1 (id, notify code), mp2 control-specific */
#define WM_VSCROLL            0x0031
#define WM_HSCROLL            0x0032
#define WM_INITMENU           0x0033
#define WM_MENUSELECT         0x0034
#define WM_MENUEND            0x0035
#define WM_DRAWITEM           0x0036
#define WM_MEASUREITEM        0x0037
#define WM_CONTROLPOINTER     0x0038
#define WM_QUERYDLGCODE       0x003A
#define WM_INITDLG            0x003B
#define WM_SUBSTITUTESTRING   0x003C
#define WM_MATCHMNEMONIC      0x003D
#define WM_SAVEAPPLICATION    0x003E
#define WM_FLASHWINDOW        0x0040
#define WM_FORMATFRAME        0x0041
#define WM_UPDATEFRAME        0x0042
#define WM_FOCUSCHANGE        0x0043
#define WM_SETBORDERSIZE      0x0044
#define WM_TRACKFRAME         0x0045
#define WM_MINMAXFRAME        0x0046
#define WM_SETICON            0x0047
#define WM_QUERYICON          0x0048
#define WM_SETACCELTABLE      0x0049
#define WM_QUERYACCELTABLE    0x004A
#define WM_TRANSLATEACCEL     0x004B
#define WM_QUERYTRACKINFO     0x004C
#define WM_QUERYBORDERSIZE    0x004D
#define WM_NEXTMENU           0x004E
#define WM_ERASEBACKGROUND    0x004F
#define WM_QUERYFRAMEINFO     0x0050
#define WM_QUERYFOCUSCHAIN    0x0051
#define WM_OWNERPOSCHANGE     0x0052
#define WM_CALCFRAMERECT      0x0053
#define WM_WINDOWPOSCHANGED   0x0055
#define WM_ADJUSTFRAMEPOS     0x0056
#define WM_QUERYFRAMECTLCOUNT 0x0059
#define WM_QUERYHELPINFO      0x005B
#define WM_SETHELPINFO        0x005C
#define WM_ERROR              0x005D
#define WM_REALIZEPALETTE     0x005E

#define WM_MOUSEFIRST         0x0070
#define WM_MOUSEMOVE          0x0070 /* mp1 pointer (x,y) in window coordinates */
#define WM_BUTTON1DOWN        0x0071
#define WM_BUTTON1UP          0x0072
#define WM_BUTTON1DBLCLK      0x0073
#define WM_BUTTON2DOWN        0x0074
#define WM_BUTTON2UP          0x0075
#define WM_BUTTON2DBLCLK      0x0076
#define WM_BUTTON3DOWN        0x0077
#define WM_BUTTON3UP          0x0078
#define WM_BUTTON3DBLCLK      0x0079
#define WM_MOUSELAST          0x0079
#define WM_CHAR               0x007A /* mp1 (flags, repeat, scan), mp2 (char, virtual key) */
#define WM_VIOCHAR            0x007B
#define WM_JOURNALNOTIFY      0x007C
#define WM_MOUSEMAP           0x007D
#define WM_BUTTON1MOTIONSTART 0x0411
#define WM_BUTTON1MOTIONEND   0x0412
#define WM_BUTTON1CLICK       0x0413
#define WM_BUTTON2MOTIONSTART 0x0414
#define WM_BUTTON2MOTIONEND   0x0415
#define WM_BUTTON2CLICK       0x0416
#define WM_BUTTON3MOTIONSTART 0x0417
#define WM_BUTTON3MOTIONEND   0x0418
#define WM_BUTTON3CLICK       0x0419
#define WM_CONTEXTMENU        0x0420
#define WM_USER               0x1000

/* Hit-test results */
#define HT_NORMAL      0
#define HT_TRANSPARENT (-1)
#define HT_DISCARD     (-2)
#define HT_ERROR       (-3)

/* ---- Keyboard (WM_CHAR) ------------------------------------------------------------------ */
#define KC_NONE        0x0000
#define KC_CHAR        0x0001
#define KC_VIRTUALKEY  0x0002
#define KC_SCANCODE    0x0004
#define KC_SHIFT       0x0008
#define KC_CTRL        0x0010
#define KC_ALT         0x0020
#define KC_KEYUP       0x0040
#define KC_PREVDOWN    0x0080
#define KC_LONEKEY     0x0100
#define KC_DEADKEY     0x0200
#define KC_COMPOSITE   0x0400
#define KC_INVALIDCOMP 0x0800
#define KC_TOGGLE      0x1000
#define KC_INVALIDCHAR 0x2000

#define VK_BUTTON1   0x01
#define VK_BUTTON2   0x02
#define VK_BUTTON3   0x03
#define VK_BREAK     0x04
#define VK_BACKSPACE 0x05
#define VK_TAB       0x06
#define VK_BACKTAB   0x07
#define VK_NEWLINE   0x08
#define VK_SHIFT     0x09
#define VK_CTRL      0x0A
#define VK_ALT       0x0B
#define VK_ALTGRAF   0x0C
#define VK_PAUSE     0x0D
#define VK_CAPSLOCK  0x0E
#define VK_ESC       0x0F
#define VK_SPACE     0x10
#define VK_PAGEUP    0x11
#define VK_PAGEDOWN  0x12
#define VK_END       0x13
#define VK_HOME      0x14
#define VK_LEFT      0x15
#define VK_UP        0x16
#define VK_RIGHT     0x17
#define VK_DOWN      0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT    0x1A
#define VK_DELETE    0x1B
#define VK_SCRLLOCK  0x1C
#define VK_NUMLOCK   0x1D
#define VK_ENTER     0x1E
#define VK_SYSRQ     0x1F
#define VK_F1        0x20
#define VK_F2        0x21
#define VK_F3        0x22
#define VK_F4        0x23
#define VK_F5        0x24
#define VK_F6        0x25
#define VK_F7        0x26
#define VK_F8        0x27
#define VK_F9        0x28
#define VK_F10       0x29
#define VK_F11       0x2A
#define VK_F12       0x2B

/* ---- System values (WinQuerySysValue) ---------------------------------------------------- */
#define SV_SWAPBUTTON      0
#define SV_DBLCLKTIME      1
#define SV_CXDBLCLK        2
#define SV_CYDBLCLK        3
#define SV_CXSIZEBORDER    4
#define SV_CYSIZEBORDER    5
#define SV_ALARM           6
#define SV_CURSORRATE      9
#define SV_FIRSTSCROLLRATE 10
#define SV_SCROLLRATE      11
#define SV_CXSCREEN        20
#define SV_CYSCREEN        21
#define SV_CXVSCROLL       22
#define SV_CYHSCROLL       23
#define SV_CYVSCROLLARROW  24
#define SV_CXHSCROLLARROW  25
#define SV_CXBORDER        26
#define SV_CYBORDER        27
#define SV_CXDLGFRAME      28
#define SV_CYDLGFRAME      29
#define SV_CYTITLEBAR      30
#define SV_CYVSLIDER       31
#define SV_CXHSLIDER       32
#define SV_CXMINMAXBUTTON  33
#define SV_CYMINMAXBUTTON  34
#define SV_CYMENU          35
#define SV_CXFULLSCREEN    36
#define SV_CYFULLSCREEN    37
#define SV_CXICON          38
#define SV_CYICON          39
#define SV_CXPOINTER       40
#define SV_CYPOINTER       41
#define SV_CMOUSEBUTTONS   43
#define SV_CTIMERS         47
#define SV_MOUSEPRESENT    48
#define SV_CODEPAGE        80 /* the desktop's code page (850 by default) */
#define SV_CSYSVALUES      81

/* ---- System pointers (WinQuerySysPointer) ------------------------------------------------ */
#define SPTR_ARROW           1
#define SPTR_TEXT            2
#define SPTR_WAIT            3
#define SPTR_SIZE            4
#define SPTR_MOVE            5
#define SPTR_SIZENWSE        6
#define SPTR_SIZENESW        7
#define SPTR_SIZEWE          8
#define SPTR_SIZENS          9
#define SPTR_APPICON         10
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION    12
#define SPTR_ICONERROR       13
#define SPTR_ICONWARNING     14
#define SPTR_ILLEGAL         18
#define SPTR_FILE            19
#define SPTR_FOLDER          20
#define SPTR_MULTFILE        21
#define SPTR_PROGRAM         22
#define SPTR_CPTR            22

/* ---- Hooks ------------------------------------------------------------------------------- */
#define HK_SENDMSG         0
#define HK_INPUT           1
#define HK_MSGFILTER       2
#define HK_JOURNALRECORD   3
#define HK_JOURNALPLAYBACK 4
#define HK_HELP            5

#define HMQ_CURRENT ((HMQ)1)

/* The 32-byte queue message that journal hooks exchange with the system: parameters and the
   window as 32-bit values (addresses are arena addresses, which fit). */
typedef struct _QMSG32 {
  ULONG hwnd;
  ULONG msg;
  ULONG mp1;
  ULONG mp2;
  ULONG time;
  LONG x, y; /* pointer position, desktop coordinates */
  ULONG reserved;
} QMSG32, *PQMSG32;

/* Hook procedures.
   HK_JOURNALPLAYBACK (system-wide, in a module): the system asks for the next message with
     fSkip FALSE and *pqmsg holding the current time and pointer; the procedure fills in msg, mp1,
     mp2 (and time) and returns how many ms the system waits before it takes the message. After
     the system took it, it calls with fSkip TRUE (result ignored). While the hook is installed the
     system input queue takes its events from it, not from the devices.
   HK_JOURNALRECORD (system-wide, in a module): every input message as the devices gave it.
   HK_INPUT (the calling queue): each message WinGetMsg or WinPeekMsg(PM_REMOVE) takes; TRUE
     discards it.
   HK_MSGFILTER (the calling queue): what dialog and menu loops pass to WinCallMsgFilter; TRUE
     means the message was handled.
   HK_SENDMSG (the calling queue): every message sent with WinSendMsg from this queue. */
typedef ULONG(APIENTRY *PFNJOURNALPLAYBACK)(HAB hab, BOOL fSkip, PQMSG32 pqmsg);
typedef VOID(APIENTRY *PFNJOURNALRECORD)(HAB hab, PQMSG32 pqmsg);
typedef BOOL(APIENTRY *PFNINPUTHOOK)(HAB hab, PQMSG pqmsg, ULONG fs);
typedef BOOL(APIENTRY *PFNMSGFILTER)(HAB hab, PQMSG pqmsg, ULONG msgf);
typedef struct _SMHSTRUCT {
  MPARAM mp2;
  MPARAM mp1;
  ULONG msg;
  HWND hwnd;
  ULONG model;
} SMHSTRUCT, *PSMHSTRUCT;
typedef VOID(APIENTRY *PFNSENDMSGHOOK)(HAB hab, PSMHSTRUCT psmh, BOOL fInterTask);
#define MSGF_DIALOGBOX 1
#define MSGF_MENU      2
#define MSGF_TRACK     8

/* ---- Clipboard --------------------------------------------------------------------------- */
#define CF_TEXT        1
#define CF_BITMAP      2
#define CF_DSPTEXT     3
#define CF_DSPBITMAP   4
#define CF_METAFILE    5
#define CF_DSPMETAFILE 6
#define CF_PALETTE     9

#define CFI_OWNERFREE    0x0001
#define CFI_OWNERDISPLAY 0x0002
#define CFI_POINTER      0x0400
#define CFI_HANDLE       0x0200

/* ---- Errors (WinGetLastError) ------------------------------------------------------------ */
#define PMERR_INVALID_HWND           0x1001
#define PMERR_INVALID_HMQ            0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_WINDOW_LOCK_UNDERFLOW  0x1004
#define PMERR_INVALID_FLAG           0x1019
#define PMERR_NO_MSG_QUEUE           0x1036
#define PMERR_INVALID_PARAMETERS     0x1208
#define PMERR_RESOURCE_NOT_FOUND     0x100A
#define PMERR_INVALID_INTEGER_ATOM   0x1016
#define PMERR_NOT_IN_A_PM_SESSION    0x1210
#define PMERR_INVALID_WINDOW         0x1206
#define PMERR_NOT_IMPLEMENTED        0x1211
#define PMERR_NO_DESKTOP             0x1212 /* the desktop is not running or was lost */
#define PMERR_CLIPBOARD_BUSY         0x1213 /* another thread has the clipboard open */
#define PMERR_CLIPBOARD_NOT_OPEN     0x1214 /* the calling thread has not opened the clipboard */
#define PMERR_UNLOCK_WAIT            0x1215 /* too many wrong passwords: the next try must wait */
#define PMERR_HOOK_BUSY              0x1216 /* another process's journal playback hook is installed */

/* ---- Enumeration --------------------------------------------------------------------------*/
/* HENUM is declared in os2def.h. */

typedef struct _CLASSINFO {
  ULONG flClassStyle;
  PFNWP pfnWindowProc;
  ULONG cbWindowData;
} CLASSINFO, *PCLASSINFO;

#ifdef __cplusplus
extern "C" {
#endif

/* Anchor blocks and queues */
HAB APIENTRY WinInitialize(ULONG flOptions);
BOOL APIENTRY WinTerminate(HAB hab);
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
BOOL APIENTRY WinCancelShutdown(HMQ hmq, BOOL fCancelAlways);
BOOL APIENTRY WinQueryQueueInfo(HMQ hmq, PMQINFO pmqi, ULONG cbCopy);
HMQ APIENTRY WinQueueFromID(HAB hab, PID pid, TID tid);
ULONG APIENTRY WinQueryQueueStatus(HWND hwndDesktop);
ERRORID APIENTRY WinGetLastError(HAB hab);
HAB APIENTRY WinQueryAnchorBlock(HWND hwnd);

/* Classes */
BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                               ULONG cbWindowData);
BOOL APIENTRY WinQueryClassInfo(HAB hab, PCSZ pszClassName, PCLASSINFO pClassInfo);
LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch);

/* Creation and destruction */
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x,
                              LONG y, LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind,
                              ULONG id, PVOID pCtlData, PVOID pPresParams);
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                 PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle,
                                 HMODULE hmod, ULONG idResources, PHWND phwndClient);
BOOL APIENTRY WinDestroyWindow(HWND hwnd);
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp);

/* The tree and its queries (local reads of the window table) */
HWND APIENTRY WinQueryDesktopWindow(HAB hab, HDC hdc);
HWND APIENTRY WinQueryObjectWindow(HWND hwndDesktop);
HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
BOOL APIENTRY WinIsWindowVisible(HWND hwnd); /* the window and all its parents visible */
BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent);
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid);
LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prcl);
ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
HENUM APIENTRY WinBeginEnumWindows(HWND hwnd);
HWND APIENTRY WinGetNextWindow(HENUM henum);
BOOL APIENTRY WinEndEnumWindows(HENUM henum);
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);

/* Changes (requests to the desktop) */
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                              ULONG fl);
BOOL APIENTRY WinSetMultWindowPos(HAB hab, PSWP pswp, ULONG cswp);
BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);
BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND APIENTRY WinQueryFocus(HWND hwndDesktop);

/* Messages */
BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                        ULONG msgFilterLast);
BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                         ULONG msgFilterLast, ULONG fl);
MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinInSendMsg(HAB hab);
BOOL APIENTRY WinBroadcastMsg(HWND hwndParent, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG rgf);
BOOL APIENTRY WinWaitMsg(HAB hab, ULONG msgFirst, ULONG msgLast);
BOOL APIENTRY WinQueryMsgPos(HAB hab, PPOINTL pptl);
ULONG APIENTRY WinQueryMsgTime(HAB hab);

#define BMSG_POST        0x0000
#define BMSG_SEND        0x0001
#define BMSG_POSTQUEUE   0x0002
#define BMSG_DESCENDANTS 0x0004
#define BMSG_FRAMEONLY   0x0008

/* Timers and time */
ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
ULONG APIENTRY WinGetCurrentTime(HAB hab); /* ms, one clock for the whole desktop */
#define TID_USERMAX 0x7FFF

/* System values and pointers */
LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fLoad);
BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop);
BOOL APIENTRY WinSetPointerPos(HWND hwndDesktop, LONG x, LONG y);
BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryCapture(HWND hwndDesktop);

/* Hooks. hmq NULLHANDLE with a module handle: system-wide (HK_JOURNALPLAYBACK,
   HK_JOURNALRECORD; the procedure must lie in that module). HMQ_CURRENT or the calling thread's
   queue: that queue only (HK_INPUT, HK_MSGFILTER, HK_SENDMSG; hmod ignored). */
BOOL APIENTRY WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
BOOL APIENTRY WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
BOOL APIENTRY WinCallMsgFilter(HAB hab, PQMSG pqmsg, ULONG msgf);

/* Keyboard state. WinGetKeyState: VK_ state as the calling queue's messages have shown it
   (0x8000 down, 0x0001 toggled); WinGetPhysKeyState: a scan code's state now. */
LONG APIENTRY WinGetKeyState(HWND hwndDesktop, LONG vkey);
LONG APIENTRY WinGetPhysKeyState(HWND hwndDesktop, LONG sc);
BOOL APIENTRY WinSetKeyboardStateTable(HWND hwndDesktop, PBYTE pKeyStateTable, BOOL fSet);

/* Clipboard: one opener at a time; WinOpenClipbrd waits up to 5 s for it */
BOOL APIENTRY WinOpenClipbrd(HAB hab);
BOOL APIENTRY WinCloseClipbrd(HAB hab);
BOOL APIENTRY WinEmptyClipbrd(HAB hab);
BOOL APIENTRY WinSetClipbrdData(HAB hab, ULONG ulData, ULONG fmt, ULONG rgfFmtInfo);
ULONG APIENTRY WinQueryClipbrdData(HAB hab, ULONG fmt);
BOOL APIENTRY WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo);
ULONG APIENTRY WinEnumClipbrdFmts(HAB hab, ULONG fmt);
BOOL APIENTRY WinSetClipbrdOwner(HAB hab, HWND hwnd);
HWND APIENTRY WinQueryClipbrdOwner(HAB hab);
#define WM_DESTROYCLIPBOARD 0x0062 /* to the clipboard owner when its data is emptied */

/* Painting: update regions and presentation spaces of windows (the drawing calls, regions and
   WinGetClipPS are in pmgpi.h) */
HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL APIENTRY WinEndPaint(HPS hps);
HPS APIENTRY WinGetPS(HWND hwnd);
BOOL APIENTRY WinReleasePS(HPS hps);
BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL APIENTRY WinUpdateWindow(HWND hwnd);

/* Shell: in the shell library libpmwp.so (module PMWP), also as ordinal 282 */
BOOL APIENTRY WinUnlockSystem(HAB hab, PSZ pszPassword);

/* Alarms */
#define WA_WARNING 0
#define WA_NOTE    1
#define WA_ERROR   2
BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType);

#ifdef __cplusplus
}
#endif

#endif /* PMWIN_H */
