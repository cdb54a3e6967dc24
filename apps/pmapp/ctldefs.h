/*
 * ctldefs.h: styles and messages of the controls that templates name but whose headers the
 * desktop may not have yet (entry fields, list and combo boxes, spin buttons, containers,
 * notebooks, menus). Include it after os2.h: a name the desktop's headers already define keeps
 * the desktop's value, the others get the values PM programmers know.
 */
#ifndef PMAPP_CTLDEFS_H
#define PMAPP_CTLDEFS_H

#include "os2.h"

/* Entry fields ("#6") */
#ifndef ES_LEFT
#define ES_LEFT            0x00000000L
#define ES_CENTER          0x00000001L
#define ES_RIGHT           0x00000002L
#define ES_AUTOSCROLL      0x00000004L
#define ES_MARGIN          0x00000008L
#define ES_AUTOTAB         0x00000010L
#define ES_READONLY        0x00000020L
#define ES_COMMAND         0x00000040L
#define ES_UNREADABLE      0x00000080L
#define ES_AUTOSIZE        0x00000200L
#endif
#ifndef EN_CHANGE
#define EN_SETFOCUS        0x0001
#define EN_KILLFOCUS       0x0002
#define EN_CHANGE          0x0004
#endif

/* Multi-line edits ("#10") */
#ifndef MLS_WORDWRAP
#define MLS_WORDWRAP       0x00000001L
#define MLS_BORDER         0x00000002L
#define MLS_VSCROLL        0x00000004L
#define MLS_HSCROLL        0x00000008L
#define MLS_READONLY       0x00000010L
#define MLS_IGNORETAB      0x00000020L
#define MLS_DISABLEUNDO    0x00000040L
#endif
#ifndef MLN_CHANGE
#define MLN_CHANGE         0x0007
#endif

/* List boxes ("#7") and combo boxes ("#2") */
#ifndef LS_MULTIPLESEL
#define LS_MULTIPLESEL     0x00000001L
#define LS_OWNERDRAW       0x00000002L
#define LS_NOADJUSTPOS     0x00000004L
#define LS_HORZSCROLL      0x00000008L
#define LS_EXTENDEDSEL     0x00000010L
#endif
#ifndef LM_INSERTITEM
#define LM_QUERYITEMCOUNT  0x0160
#define LM_INSERTITEM      0x0161
#define LM_SELECTITEM      0x0164
#define LM_QUERYSELECTION  0x0165
#endif
#ifndef LIT_END
#define LIT_END            (-1)
#define LIT_FIRST          (-1)
#define LIT_NONE           (-1)
#endif
#ifndef LN_SELECT
#define LN_SELECT          1
#define LN_ENTER           5
#endif
#ifndef CBS_SIMPLE
#define CBS_SIMPLE         0x00000001L
#define CBS_DROPDOWN       0x00000002L
#define CBS_DROPDOWNLIST   0x00000004L
#endif
#ifndef CBN_EFCHANGE
#define CBN_EFCHANGE       1
#define CBN_LBSELECT       4
#endif

/* Spin buttons ("#32") */
#ifndef SPBS_MASTER
#define SPBS_ALLCHARACTERS 0x00000000L
#define SPBS_NUMERICONLY   0x00000001L
#define SPBS_READONLY      0x00000002L
#define SPBS_JUSTDEFAULT   0x00000000L
#define SPBS_JUSTRIGHT     0x00000004L
#define SPBS_JUSTLEFT      0x00000008L
#define SPBS_JUSTCENTER    0x0000000CL
#define SPBS_SERVANT       0x00000000L
#define SPBS_MASTER        0x00000010L
#define SPBS_NOBORDER      0x00000020L
#define SPBS_PADWITHZEROS  0x00000080L
#define SPBS_FASTSPIN      0x00000100L
#endif
#ifndef SPBM_SETARRAY
#define SPBM_SETARRAY        0x0206
#define SPBM_SETLIMITS       0x0207
#define SPBM_SETCURRENTVALUE 0x0208
#endif

/* Containers ("#37") */
#ifndef CCS_SINGLESEL
#define CCS_EXTENDSEL      0x00000001L
#define CCS_MULTIPLESEL    0x00000002L
#define CCS_SINGLESEL      0x00000004L
#define CCS_AUTOPOSITION   0x00000008L
#define CCS_VERIFYPOINTERS 0x00000010L
#define CCS_READONLY       0x00000020L
#define CCS_MINIRECORDCORE 0x00000040L
#endif
#ifndef CV_TEXT
#define CV_TEXT            0x00000001L
#define CV_NAME            0x00000002L
#define CV_ICON            0x00000004L
#define CV_DETAIL          0x00000008L
#define CV_FLOW            0x00000010L
#define CV_MINI            0x00000020L
#define CV_TREE            0x00000040L
#endif

/* Notebooks ("#40") */
#ifndef BKS_BACKPAGESBR
#define BKS_BACKPAGESBR    0x00000001L
#define BKS_BACKPAGESBL    0x00000002L
#define BKS_BACKPAGESTR    0x00000004L
#define BKS_BACKPAGESTL    0x00000008L
#define BKS_MAJORTABRIGHT  0x00000010L
#define BKS_MAJORTABLEFT   0x00000020L
#define BKS_MAJORTABTOP    0x00000040L
#define BKS_MAJORTABBOTTOM 0x00000080L
#define BKS_SQUARETABS     0x00000000L
#define BKS_ROUNDEDTABS    0x00000100L
#define BKS_POLYGONTABS    0x00000200L
#define BKS_SOLIDBIND      0x00000000L
#define BKS_SPIRALBIND     0x00000400L
#define BKS_STATUSTEXTLEFT   0x00000000L
#define BKS_STATUSTEXTRIGHT  0x00001000L
#define BKS_STATUSTEXTCENTER 0x00002000L
#define BKS_TABTEXTLEFT    0x00000000L
#define BKS_TABTEXTRIGHT   0x00004000L
#define BKS_TABTEXTCENTER  0x00008000L
#endif

/* Menus ("#4") */
#ifndef MIS_TEXT
#define MIS_TEXT           0x0001
#define MIS_BITMAP         0x0002
#define MIS_SEPARATOR      0x0004
#define MIS_OWNERDRAW      0x0008
#define MIS_SUBMENU        0x0010
#define MIS_MULTMENU       0x0020
#define MIS_SYSCOMMAND     0x0040
#define MIS_HELP           0x0080
#define MIS_STATIC         0x0100
#define MIS_BUTTONSEPARATOR 0x0200
#define MIS_BREAK          0x0400
#define MIS_BREAKSEPARATOR 0x0800
#define MIS_GROUP          0x1000
#define MIS_SINGLE         0x2000
#endif
#ifndef MIA_CHECKED
#define MIA_NODISMISS      0x0020
#define MIA_FRAMED         0x1000
#define MIA_CHECKED        0x2000
#define MIA_DISABLED       0x4000
#define MIA_HILITED        0x8000
#endif

#endif
