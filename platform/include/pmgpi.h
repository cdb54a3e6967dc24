/*
 * pmgpi.h: the graphics interface of the desktop. Presentation spaces (micro and normal, in pels),
 * colours and mixes, logical colour tables, lines, boxes, pels, text, regions for clipping,
 * device contexts (the screen and memory devices), bitmaps with their 1.x and 2.x information
 * headers and the bit-block transfer, and the window painting calls that draw through a
 * presentation space (WinFillRect, WinDrawText, WinDrawBorder, WinDrawBitmap, WinDrawPointer,
 * presentation parameters, system colours).
 *
 * Conventions: coordinates are pels, origin at the lower left of the window (or bitmap), y up.
 * Rectangles of WinFillRect, WinDrawText and GpiBitBlt targets exclude their top and right edge;
 * GpiBox includes both corners, as lines include both end points. Colours are indices into the
 * logical colour table (CLR_*) unless the table is in RGB mode, where they are 0xRRGGBB values.
 */
#ifndef PMGPI_H
#define PMGPI_H

#include "os2def.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef LHANDLE HRGN, *PHRGN;
typedef LHANDLE HMF;
typedef CHAR *PCH;
typedef const CHAR *PCCH;

/* Errors (WinGetLastError) */
#define PMERR_INV_BITMAP_DIMENSION 0x2044
#define PMERR_INV_COLOR_INDEX      0x2057
#define PMERR_INV_HBITMAP          0x2064
#define PMERR_INV_HDC              0x207C
#define PMERR_INV_HPS              0x207F
#define PMERR_INV_HRGN             0x2080
#define PMERR_INV_COLOR_DATA       0x2054
#define PMERR_INV_INFO_TABLE       0x2078
#define PMERR_BITMAP_IS_SELECTED   0x2022
#define PMERR_INV_MIX_ATTR         0x2096
#define PMERR_INV_RECT             0x20A2

#define GPI_ERROR    0L
#define GPI_OK       1L
#define GPI_ALTERROR (-1L)
#define HBM_ERROR    ((HBITMAP)-1)
#define HRGN_ERROR   ((HRGN)-1)

/* ---- Colours ----------------------------------------------------------------------------- */
#define CLR_ERROR      (-255L)
#define CLR_FALSE      (-5L)
#define CLR_TRUE       (-4L)
#define CLR_DEFAULT    (-3L)
#define CLR_WHITE      (-2L)
#define CLR_BLACK      (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE       1L
#define CLR_RED        2L
#define CLR_PINK       3L
#define CLR_GREEN      4L
#define CLR_CYAN       5L
#define CLR_YELLOW     6L
#define CLR_NEUTRAL    7L
#define CLR_DARKGRAY   8L
#define CLR_DARKBLUE   9L
#define CLR_DARKRED    10L
#define CLR_DARKPINK   11L
#define CLR_DARKGREEN  12L
#define CLR_DARKCYAN   13L
#define CLR_BROWN      14L
#define CLR_PALEGRAY   15L

/* System colours (WinQuerySysColor; accepted wherever a colour is) */
#define SYSCLR_HELPHILITE            (-10L)
#define SYSCLR_HELPTEXT              (-11L)
#define SYSCLR_HELPBACKGROUND        (-12L)
#define SYSCLR_APPWORKSPACE          (-13L)
#define SYSCLR_INACTIVEBORDER        (-14L)
#define SYSCLR_ACTIVEBORDER          (-15L)
#define SYSCLR_TITLETEXT             (-16L)
#define SYSCLR_WINDOWTEXT            (-17L)
#define SYSCLR_MENUTEXT              (-18L)
#define SYSCLR_WINDOWFRAME           (-19L)
#define SYSCLR_WINDOW                (-20L)
#define SYSCLR_MENU                  (-21L)
#define SYSCLR_INACTIVETITLE         (-22L)
#define SYSCLR_ACTIVETITLE           (-23L)
#define SYSCLR_BACKGROUND            (-24L)
#define SYSCLR_SCROLLBAR             (-25L)
#define SYSCLR_WINDOWSTATICTEXT      (-26L)
#define SYSCLR_OUTPUTTEXT            (-27L)
#define SYSCLR_ACTIVETITLETEXT       (-28L)
#define SYSCLR_INACTIVETITLETEXT     (-29L)
#define SYSCLR_ACTIVETITLETEXTBGND   (-30L)
#define SYSCLR_INACTIVETITLETEXTBGND (-31L)
#define SYSCLR_HILITEBACKGROUND      (-32L)
#define SYSCLR_HILITEFOREGROUND      (-33L)
#define SYSCLR_DIALOGBACKGROUND      (-34L)
#define SYSCLR_ICONTEXT              (-35L)
#define SYSCLR_SHADOW                (-36L)
#define SYSCLR_TITLEBOTTOM           (-37L)
#define SYSCLR_BUTTONDEFAULT         (-38L)
#define SYSCLR_BUTTONDARK            (-39L)
#define SYSCLR_BUTTONMIDDLE          (-40L)
#define SYSCLR_BUTTONLIGHT           (-41L)
#define SYSCLR_FIELDBACKGROUND       (-42L)
#define SYSCLR_PAGEBACKGROUND        (-43L)
#define SYSCLR_MENUHILITEBGND        (-44L)
#define SYSCLR_MENUHILITE            (-45L)
#define SYSCLR_MENUDISABLEDTEXT      (-46L)
#define SYSCLR_ENTRYFIELD            (-47L)
#define SYSCLR_SHADOWTEXT            (-48L)
#define SYSCLR_SHADOWHILITEFGND      (-49L)
#define SYSCLR_SHADOWHILITEBGND      (-50L)
#define SYSCLR_CSYSCOLORS            41L

/* Logical colour tables */
#define LCOL_RESET       0x0001L
#define LCOL_REALIZABLE  0x0002L
#define LCOL_PURECOLOR   0x0004L
#define LCOLF_DEFAULT    0L
#define LCOLF_INDRGB     1L
#define LCOLF_CONSECRGB  2L
#define LCOLF_RGB        3L
#define LCOLF_PALETTE    4L
#define LCOLOPT_REALIZED 0x0001L
#define LCOLOPT_INDEX    0x0002L

/* Mixes */
#define FM_ERROR       (-1L)
#define FM_DEFAULT     0L
#define FM_OR          1L
#define FM_OVERPAINT   2L
#define FM_XOR         4L
#define FM_LEAVEALONE  5L
#define FM_AND         6L
#define FM_SUBTRACT    7L
#define FM_MASKSRCNOT  8L
#define FM_ZERO        9L
#define FM_NOTMERGESRC 10L
#define FM_NOTXORSRC   11L
#define FM_INVERT      12L
#define FM_MERGESRCNOT 13L
#define FM_NOTCOPYSRC  14L
#define FM_MERGENOTSRC 15L
#define FM_NOTMASKSRC  16L
#define FM_ONE         17L
#define BM_DEFAULT     0L
#define BM_OR          1L
#define BM_OVERPAINT   2L
#define BM_LEAVEALONE  5L

/* ---- Device contexts ---------------------------------------------------------------------- */
#define OD_QUEUED   2L
#define OD_DIRECT   5L
#define OD_INFO     6L
#define OD_METAFILE 7L
#define OD_MEMORY   8L
typedef PSZ *PDEVOPENDATA;
#define DEV_ERROR 0L
#define DEV_OK    1L

#define CAPS_FAMILY                0L
#define CAPS_IO_CAPS               1L
#define CAPS_TECHNOLOGY            2L
#define CAPS_DRIVER_VERSION        3L
#define CAPS_HEIGHT                4L
#define CAPS_WIDTH                 5L
#define CAPS_HEIGHT_IN_CHARS       6L
#define CAPS_WIDTH_IN_CHARS        7L
#define CAPS_VERTICAL_RESOLUTION   8L
#define CAPS_HORIZONTAL_RESOLUTION 9L
#define CAPS_CHAR_HEIGHT           10L
#define CAPS_CHAR_WIDTH            11L
#define CAPS_SMALL_CHAR_HEIGHT     12L
#define CAPS_SMALL_CHAR_WIDTH      13L
#define CAPS_COLORS                14L
#define CAPS_COLOR_PLANES          15L
#define CAPS_COLOR_BITCOUNT        16L
#define CAPS_COLOR_TABLE_SUPPORT   17L
#define CAPS_MOUSE_BUTTONS         18L
#define CAPS_COUNT                 19L

HDC APIENTRY DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData,
                       HDC hdcComp);
HMF APIENTRY DevCloseDC(HDC hdc);
BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);

/* ---- Presentation spaces ------------------------------------------------------------------ */
#define PU_ARBITRARY 0x0004L
#define PU_PELS      0x0008L
#define GPIT_NORMAL  0x0000L
#define GPIT_MICRO   0x1000L
#define GPIA_NOASSOC 0x0000L
#define GPIA_ASSOC   0x4000L
#define GPIF_DEFAULT 0L

HPS APIENTRY GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);
BOOL APIENTRY GpiDestroyPS(HPS hps);
BOOL APIENTRY GpiAssociate(HPS hps, HDC hdc);
HDC APIENTRY GpiQueryDevice(HPS hps);
BOOL APIENTRY GpiErase(HPS hps);

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryColor(HPS hps);
BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryBackColor(HPS hps);
BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode);
LONG APIENTRY GpiQueryMix(HPS hps);
BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode);
LONG APIENTRY GpiQueryBackMix(HPS hps);

BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart,
                                     LONG lCount, PLONG alTable);
LONG APIENTRY GpiQueryRealColors(HPS hps, ULONG flOptions, LONG lStart, LONG lCount,
                                 PLONG alColors);
LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);
LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);

/* ---- Lines, boxes, pels ------------------------------------------------------------------- */
#define DRO_FILL        1L
#define DRO_OUTLINE     2L
#define DRO_OUTLINEFILL 3L

BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint);
BOOL APIENTRY GpiSetCurrentPosition(HPS hps, PPOINTL pptlPoint);
BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint);
LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints);
LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound);
LONG APIENTRY GpiSetPel(HPS hps, PPOINTL pptlPoint);
LONG APIENTRY GpiQueryPel(HPS hps, PPOINTL pptlPoint);

/* ---- Text ---------------------------------------------------------------------------------- */
#define TXTBOX_TOPLEFT     0L
#define TXTBOX_BOTTOMLEFT  1L
#define TXTBOX_TOPRIGHT    2L
#define TXTBOX_BOTTOMRIGHT 3L
#define TXTBOX_CONCAT      4L
#define TXTBOX_COUNT       5L

#define FACESIZE 32
typedef struct _FONTMETRICS {
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  LONG lMaxBaselineExt;
  SHORT sCharSlope;
  SHORT sInlineDir;
  SHORT sCharRot;
  USHORT usWeightClass;
  USHORT usWidthClass;
  SHORT sXDeviceRes;
  SHORT sYDeviceRes;
  SHORT sFirstChar;
  SHORT sLastChar;
  SHORT sDefaultChar;
  SHORT sBreakChar;
  SHORT sNominalPointSize;
  SHORT sMinimumPointSize;
  SHORT sMaximumPointSize;
  USHORT fsType;
  USHORT fsDefn;
  USHORT fsSelection;
  USHORT fsCapabilities;
} FONTMETRICS, *PFONTMETRICS;

LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCCH pchString);
LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCCH pchString);
BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2,
                              PPOINTL aptlPoints);
BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);

/* ---- Regions ------------------------------------------------------------------------------- */
#define CRGN_OR      1L
#define CRGN_COPY    2L
#define CRGN_XOR     4L
#define CRGN_AND     6L
#define CRGN_DIFF    7L
#define RGN_ERROR    0L
#define RGN_NULL     1L
#define RGN_RECT     2L
#define RGN_COMPLEX  3L
#define PRGN_ERROR   0L
#define PRGN_OUTSIDE 1L
#define PRGN_INSIDE  2L

HRGN APIENTRY GpiCreateRegion(HPS hps, LONG lCount, PRECTL arclRectangles);
BOOL APIENTRY GpiDestroyRegion(HPS hps, HRGN hrgn);
BOOL APIENTRY GpiSetRegion(HPS hps, HRGN hrgn, LONG lCount, PRECTL arclRectangles);
LONG APIENTRY GpiCombineRegion(HPS hps, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode);
LONG APIENTRY GpiQueryRegionBox(HPS hps, HRGN hrgn, PRECTL prclBound);
LONG APIENTRY GpiPtInRegion(HPS hps, HRGN hrgn, PPOINTL pptlPoint);
BOOL APIENTRY GpiOffsetRegion(HPS hps, HRGN hrgn, PPOINTL pptlOffset);
LONG APIENTRY GpiPaintRegion(HPS hps, HRGN hrgn);
LONG APIENTRY GpiSetClipRegion(HPS hps, HRGN hrgn, PHRGN phrgnOld);
LONG APIENTRY GpiIntersectClipRectangle(HPS hps, PRECTL prclRectangle);
LONG APIENTRY GpiExcludeClipRectangle(HPS hps, PRECTL prclRectangle);

/* ---- Bitmaps ------------------------------------------------------------------------------- */
#pragma pack(push, 1)
typedef struct _RGB {
  BYTE bBlue;
  BYTE bGreen;
  BYTE bRed;
} RGB, *PRGB;
#pragma pack(pop)
typedef struct _RGB2 {
  BYTE bBlue;
  BYTE bGreen;
  BYTE bRed;
  BYTE fcOptions;
} RGB2, *PRGB2;

/* 1.x header: 12 bytes */
typedef struct _BITMAPINFOHEADER {
  ULONG cbFix;
  USHORT cx;
  USHORT cy;
  USHORT cPlanes;
  USHORT cBitCount;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER;

typedef struct _BITMAPINFO {
  ULONG cbFix;
  USHORT cx;
  USHORT cy;
  USHORT cPlanes;
  USHORT cBitCount;
  RGB argbColor[1];
} BITMAPINFO, *PBITMAPINFO;

/* 2.x header: 64 bytes; cbFix may be 16 or more, the fields beyond cbFix keep their defaults */
typedef struct _BITMAPINFOHEADER2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;
  ULONG cbImage;
  ULONG cxResolution;
  ULONG cyResolution;
  ULONG cclrUsed;
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
} BITMAPINFOHEADER2, *PBITMAPINFOHEADER2;

typedef struct _BITMAPINFO2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;
  ULONG cbImage;
  ULONG cxResolution;
  ULONG cyResolution;
  ULONG cclrUsed;
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
  RGB2 argbColor[1];
} BITMAPINFO2, *PBITMAPINFO2;

#define CBM_INIT   0x0004L
#define BCA_UNCOMP 0L

HBITMAP APIENTRY GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions,
                                 PBYTE pbInitData, PBITMAPINFO2 pbmiInfoTable);
HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm);
BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm);
LONG APIENTRY GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer,
                                 PBITMAPINFO2 pbmiInfoTable);
LONG APIENTRY GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer,
                               PBITMAPINFO2 pbmiInfoTable);
BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData);

/* Bit-block transfer: raster operations (pattern = the PS colour), options for shrinking */
#define ROP_SRCCOPY     0x00CCL
#define ROP_SRCPAINT    0x00EEL
#define ROP_SRCAND      0x0088L
#define ROP_SRCINVERT   0x0066L
#define ROP_SRCERASE    0x0044L
#define ROP_NOTSRCCOPY  0x0033L
#define ROP_NOTSRCERASE 0x0011L
#define ROP_MERGECOPY   0x00C0L
#define ROP_MERGEPAINT  0x00BBL
#define ROP_PATCOPY     0x00F0L
#define ROP_PATPAINT    0x00FBL
#define ROP_PATINVERT   0x005AL
#define ROP_DSTINVERT   0x0055L
#define ROP_ZERO        0x0000L
#define ROP_ONE         0x00FFL
#define BBO_OR          0L
#define BBO_AND         1L
#define BBO_IGNORE      2L

LONG APIENTRY GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop,
                        ULONG flOptions);

/* ---- Window painting through a presentation space ------------------------------------------ */
/* (the same as in pmctl.h) */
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

#define DB_PATCOPY     0x0000UL
#define DB_PATINVERT   0x0001UL
#define DB_DESTINVERT  0x0002UL
#define DB_AREAMIXMODE 0x0003UL
#define DB_ROP         0x0007UL
#define DB_INTERIOR    0x0008UL
#define DB_AREAATTRS   0x0010UL
#define DB_STANDARD    0x0100UL
#define DB_DLGBORDER   0x0200UL
#define DB_DEPRESSED   0x0400UL /* 3-D: dark upper left, light lower right */
#define DB_RAISED      0x0800UL /* 3-D: light upper left, dark lower right */

#define DBM_NORMAL     0x0000UL
#define DBM_INVERT     0x0001UL
#define DBM_HALFTONE   0x0002UL
#define DBM_STRETCH    0x0004UL
#define DBM_IMAGEATTRS 0x0008UL

#define DP_NORMAL    0x0000UL
#define DP_HALFTONED 0x0001UL
#define DP_INVERTED  0x0002UL

LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore,
                          LONG clrBack, ULONG flCmd);
BOOL APIENTRY WinDrawBorder(HPS hps, PRECTL prclWnd, LONG cx, LONG cy, LONG clrFore, LONG clrBack,
                            ULONG flCmd);
BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore,
                            LONG clrBack, ULONG fl);
BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs);
BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
LONG APIENTRY WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);

/* Presentation parameters: colours as 4-byte RGB values, the font as "points.Face name" */
#define PP_FOREGROUNDCOLOR              1L
#define PP_FOREGROUNDCOLORINDEX         2L
#define PP_BACKGROUNDCOLOR              3L
#define PP_BACKGROUNDCOLORINDEX         4L
#define PP_HILITEFOREGROUNDCOLOR        5L
#define PP_HILITEFOREGROUNDCOLORINDEX   6L
#define PP_HILITEBACKGROUNDCOLOR        7L
#define PP_HILITEBACKGROUNDCOLORINDEX   8L
#define PP_DISABLEDFOREGROUNDCOLOR      9L
#define PP_DISABLEDFOREGROUNDCOLORINDEX 10L
#define PP_DISABLEDBACKGROUNDCOLOR      11L
#define PP_DISABLEDBACKGROUNDCOLORINDEX 12L
#define PP_BORDERCOLOR                  13L
#define PP_BORDERCOLORINDEX             14L
#define PP_FONTNAMESIZE                 15L
#define PP_ACTIVECOLOR                  19L
#define PP_INACTIVECOLOR                21L
#define PP_ACTIVETEXTFGNDCOLOR          23L
#define PP_INACTIVETEXTFGNDCOLOR        27L
#define QPF_NOINHERIT                   0x0001UL
#define QPF_ID1COLORINDEX               0x0002UL
#define QPF_ID2COLORINDEX               0x0004UL
#define QPF_PURERGBCOLOR                0x0008UL
#define QPF_VALIDFLAGS                  0x000FUL

/* Update regions and clipped presentation spaces (WinBeginPaint, WinGetPS and the others are in
   pmwin.h) */
#define PSF_LOCKWINDOWUPDATE 0x0001UL
#define PSF_CLIPUPWARDS      0x0002UL
#define PSF_CLIPDOWNWARDS    0x0004UL
#define PSF_CLIPSIBLINGS     0x0008UL
#define PSF_CLIPCHILDREN     0x0010UL
#define PSF_PARENTCLIP       0x0020UL
HPS APIENTRY WinGetClipPS(HWND hwnd, HWND hwndClip, ULONG fl);
BOOL APIENTRY WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren);
BOOL APIENTRY WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl);

ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf,
                                 PVOID pbBuf, ULONG fs);
BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id);

#ifdef __cplusplus
}
#endif

#endif /* PMGPI_H */
