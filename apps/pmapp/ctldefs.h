/*
 * ctldefs.h: styles and messages of the controls that templates name but whose headers the
 * desktop may not have yet (entry fields, list and combo boxes, spin buttons, containers,
 * notebooks, menus). Include it after os2.h: a name the desktop's headers already define keeps
 * the desktop's value, the others get the values PM programmers know (each name on its own, so
 * headers that bring some names of a group and not others still fit).
 */
#ifndef PMAPP_CTLDEFS_H
#define PMAPP_CTLDEFS_H

#include "os2.h"

/* Entry fields ("#6") */
#ifndef ES_LEFT
#define ES_LEFT            0x00000000L
#endif
#ifndef ES_CENTER
#define ES_CENTER          0x00000001L
#endif
#ifndef ES_RIGHT
#define ES_RIGHT           0x00000002L
#endif
#ifndef ES_AUTOSCROLL
#define ES_AUTOSCROLL      0x00000004L
#endif
#ifndef ES_MARGIN
#define ES_MARGIN          0x00000008L
#endif
#ifndef ES_AUTOTAB
#define ES_AUTOTAB         0x00000010L
#endif
#ifndef ES_READONLY
#define ES_READONLY        0x00000020L
#endif
#ifndef ES_COMMAND
#define ES_COMMAND         0x00000040L
#endif
#ifndef ES_UNREADABLE
#define ES_UNREADABLE      0x00000080L
#endif
#ifndef ES_AUTOSIZE
#define ES_AUTOSIZE        0x00000200L
#endif
#ifndef EN_SETFOCUS
#define EN_SETFOCUS        0x0001
#endif
#ifndef EN_KILLFOCUS
#define EN_KILLFOCUS       0x0002
#endif
#ifndef EN_CHANGE
#define EN_CHANGE          0x0004
#endif

/* Multi-line edits ("#10") */
#ifndef MLS_WORDWRAP
#define MLS_WORDWRAP       0x00000001L
#endif
#ifndef MLS_BORDER
#define MLS_BORDER         0x00000002L
#endif
#ifndef MLS_VSCROLL
#define MLS_VSCROLL        0x00000004L
#endif
#ifndef MLS_HSCROLL
#define MLS_HSCROLL        0x00000008L
#endif
#ifndef MLS_READONLY
#define MLS_READONLY       0x00000010L
#endif
#ifndef MLS_IGNORETAB
#define MLS_IGNORETAB      0x00000020L
#endif
#ifndef MLS_DISABLEUNDO
#define MLS_DISABLEUNDO    0x00000040L
#endif
#ifndef MLN_CHANGE
#define MLN_CHANGE         0x0007
#endif

/* List boxes ("#7") and combo boxes ("#2") */
#ifndef LS_MULTIPLESEL
#define LS_MULTIPLESEL     0x00000001L
#endif
#ifndef LS_OWNERDRAW
#define LS_OWNERDRAW       0x00000002L
#endif
#ifndef LS_NOADJUSTPOS
#define LS_NOADJUSTPOS     0x00000004L
#endif
#ifndef LS_HORZSCROLL
#define LS_HORZSCROLL      0x00000008L
#endif
#ifndef LS_EXTENDEDSEL
#define LS_EXTENDEDSEL     0x00000010L
#endif
#ifndef LM_QUERYITEMCOUNT
#define LM_QUERYITEMCOUNT  0x0160
#endif
#ifndef LM_INSERTITEM
#define LM_INSERTITEM      0x0161
#endif
#ifndef LM_SELECTITEM
#define LM_SELECTITEM      0x0164
#endif
#ifndef LM_QUERYSELECTION
#define LM_QUERYSELECTION  0x0165
#endif
#ifndef LIT_END
#define LIT_END            (-1)
#endif
#ifndef LIT_FIRST
#define LIT_FIRST          (-1)
#endif
#ifndef LIT_NONE
#define LIT_NONE           (-1)
#endif
#ifndef LN_SELECT
#define LN_SELECT          1
#endif
#ifndef LN_ENTER
#define LN_ENTER           5
#endif
#ifndef CBS_SIMPLE
#define CBS_SIMPLE         0x00000001L
#endif
#ifndef CBS_DROPDOWN
#define CBS_DROPDOWN       0x00000002L
#endif
#ifndef CBS_DROPDOWNLIST
#define CBS_DROPDOWNLIST   0x00000004L
#endif
#ifndef CBN_EFCHANGE
#define CBN_EFCHANGE       1
#endif
#ifndef CBN_LBSELECT
#define CBN_LBSELECT       4
#endif

/* Spin buttons ("#32") */
#ifndef SPBS_ALLCHARACTERS
#define SPBS_ALLCHARACTERS 0x00000000L
#endif
#ifndef SPBS_NUMERICONLY
#define SPBS_NUMERICONLY   0x00000001L
#endif
#ifndef SPBS_READONLY
#define SPBS_READONLY      0x00000002L
#endif
#ifndef SPBS_JUSTDEFAULT
#define SPBS_JUSTDEFAULT   0x00000000L
#endif
#ifndef SPBS_JUSTRIGHT
#define SPBS_JUSTRIGHT     0x00000004L
#endif
#ifndef SPBS_JUSTLEFT
#define SPBS_JUSTLEFT      0x00000008L
#endif
#ifndef SPBS_JUSTCENTER
#define SPBS_JUSTCENTER    0x0000000CL
#endif
#ifndef SPBS_SERVANT
#define SPBS_SERVANT       0x00000000L
#endif
#ifndef SPBS_MASTER
#define SPBS_MASTER        0x00000010L
#endif
#ifndef SPBS_NOBORDER
#define SPBS_NOBORDER      0x00000020L
#endif
#ifndef SPBS_PADWITHZEROS
#define SPBS_PADWITHZEROS  0x00000080L
#endif
#ifndef SPBS_FASTSPIN
#define SPBS_FASTSPIN      0x00000100L
#endif
#ifndef SPBM_SETARRAY
#define SPBM_SETARRAY        0x0206
#endif
#ifndef SPBM_SETLIMITS
#define SPBM_SETLIMITS       0x0207
#endif
#ifndef SPBM_SETCURRENTVALUE
#define SPBM_SETCURRENTVALUE 0x0208
#endif

/* Containers ("#37") */
#ifndef CCS_EXTENDSEL
#define CCS_EXTENDSEL      0x00000001L
#endif
#ifndef CCS_MULTIPLESEL
#define CCS_MULTIPLESEL    0x00000002L
#endif
#ifndef CCS_SINGLESEL
#define CCS_SINGLESEL      0x00000004L
#endif
#ifndef CCS_AUTOPOSITION
#define CCS_AUTOPOSITION   0x00000008L
#endif
#ifndef CCS_VERIFYPOINTERS
#define CCS_VERIFYPOINTERS 0x00000010L
#endif
#ifndef CCS_READONLY
#define CCS_READONLY       0x00000020L
#endif
#ifndef CCS_MINIRECORDCORE
#define CCS_MINIRECORDCORE 0x00000040L
#endif
#ifndef CV_TEXT
#define CV_TEXT            0x00000001L
#endif
#ifndef CV_NAME
#define CV_NAME            0x00000002L
#endif
#ifndef CV_ICON
#define CV_ICON            0x00000004L
#endif
#ifndef CV_DETAIL
#define CV_DETAIL          0x00000008L
#endif
#ifndef CV_FLOW
#define CV_FLOW            0x00000010L
#endif
#ifndef CV_MINI
#define CV_MINI            0x00000020L
#endif
#ifndef CV_TREE
#define CV_TREE            0x00000040L
#endif

/* Notebooks ("#40") */
#ifndef BKS_BACKPAGESBR
#define BKS_BACKPAGESBR    0x00000001L
#endif
#ifndef BKS_BACKPAGESBL
#define BKS_BACKPAGESBL    0x00000002L
#endif
#ifndef BKS_BACKPAGESTR
#define BKS_BACKPAGESTR    0x00000004L
#endif
#ifndef BKS_BACKPAGESTL
#define BKS_BACKPAGESTL    0x00000008L
#endif
#ifndef BKS_MAJORTABRIGHT
#define BKS_MAJORTABRIGHT  0x00000010L
#endif
#ifndef BKS_MAJORTABLEFT
#define BKS_MAJORTABLEFT   0x00000020L
#endif
#ifndef BKS_MAJORTABTOP
#define BKS_MAJORTABTOP    0x00000040L
#endif
#ifndef BKS_MAJORTABBOTTOM
#define BKS_MAJORTABBOTTOM 0x00000080L
#endif
#ifndef BKS_SQUARETABS
#define BKS_SQUARETABS     0x00000000L
#endif
#ifndef BKS_ROUNDEDTABS
#define BKS_ROUNDEDTABS    0x00000100L
#endif
#ifndef BKS_POLYGONTABS
#define BKS_POLYGONTABS    0x00000200L
#endif
#ifndef BKS_SOLIDBIND
#define BKS_SOLIDBIND      0x00000000L
#endif
#ifndef BKS_SPIRALBIND
#define BKS_SPIRALBIND     0x00000400L
#endif
#ifndef BKS_STATUSTEXTLEFT
#define BKS_STATUSTEXTLEFT   0x00000000L
#endif
#ifndef BKS_STATUSTEXTRIGHT
#define BKS_STATUSTEXTRIGHT  0x00001000L
#endif
#ifndef BKS_STATUSTEXTCENTER
#define BKS_STATUSTEXTCENTER 0x00002000L
#endif
#ifndef BKS_TABTEXTLEFT
#define BKS_TABTEXTLEFT    0x00000000L
#endif
#ifndef BKS_TABTEXTRIGHT
#define BKS_TABTEXTRIGHT   0x00004000L
#endif
#ifndef BKS_TABTEXTCENTER
#define BKS_TABTEXTCENTER  0x00008000L
#endif

/* Menus ("#4") */
#ifndef MIS_TEXT
#define MIS_TEXT           0x0001
#endif
#ifndef MIS_BITMAP
#define MIS_BITMAP         0x0002
#endif
#ifndef MIS_SEPARATOR
#define MIS_SEPARATOR      0x0004
#endif
#ifndef MIS_OWNERDRAW
#define MIS_OWNERDRAW      0x0008
#endif
#ifndef MIS_SUBMENU
#define MIS_SUBMENU        0x0010
#endif
#ifndef MIS_MULTMENU
#define MIS_MULTMENU       0x0020
#endif
#ifndef MIS_SYSCOMMAND
#define MIS_SYSCOMMAND     0x0040
#endif
#ifndef MIS_HELP
#define MIS_HELP           0x0080
#endif
#ifndef MIS_STATIC
#define MIS_STATIC         0x0100
#endif
#ifndef MIS_BUTTONSEPARATOR
#define MIS_BUTTONSEPARATOR 0x0200
#endif
#ifndef MIS_BREAK
#define MIS_BREAK          0x0400
#endif
#ifndef MIS_BREAKSEPARATOR
#define MIS_BREAKSEPARATOR 0x0800
#endif
#ifndef MIS_GROUP
#define MIS_GROUP          0x1000
#endif
#ifndef MIS_SINGLE
#define MIS_SINGLE         0x2000
#endif
#ifndef MIA_NODISMISS
#define MIA_NODISMISS      0x0020
#endif
#ifndef MIA_FRAMED
#define MIA_FRAMED         0x1000
#endif
#ifndef MIA_CHECKED
#define MIA_CHECKED        0x2000
#endif
#ifndef MIA_DISABLED
#define MIA_DISABLED       0x4000
#endif
#ifndef MIA_HILITED
#define MIA_HILITED        0x8000
#endif

#endif
