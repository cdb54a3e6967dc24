/*
 * os2def.h: the basic types, handles, records and parameter macros shared by every part of the
 * platform interface (windowing, graphics, control program). Written for a 64-bit platform:
 * integers keep their PM widths (ULONG is 32 bits), window handles are 32-bit values, and message
 * parameters and results are pointer-sized so that a program can pass its own pointers.
 */
#ifndef OS2DEF_H
#define OS2DEF_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define OS2_EXTERN_C extern "C"
#else
#define OS2_EXTERN_C
#endif

#define APIENTRY
#define EXPENTRY
#define VOID void

typedef uint8_t BYTE;
typedef uint8_t UCHAR;
typedef char CHAR;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t BOOL;
typedef uint32_t APIRET;
typedef ULONG ERRORID;

typedef BYTE *PBYTE;
typedef UCHAR *PUCHAR;
typedef CHAR *PCHAR;
typedef CHAR *PSZ;
typedef const CHAR *PCSZ;
typedef SHORT *PSHORT;
typedef USHORT *PUSHORT;
typedef LONG *PLONG;
typedef ULONG *PULONG;
typedef BOOL *PBOOL;
typedef void *PVOID;
typedef PVOID *PPVOID;

/* Any procedure (hooks, module entry points), called after a cast to its real type. */
typedef int(APIENTRY *PFN)(void);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULLHANDLE
#define NULLHANDLE 0
#endif

/* Handles. Window handles are 32-bit; PM's have the high bit set. */
typedef ULONG LHANDLE;
typedef LHANDLE HWND, *PHWND;
typedef LHANDLE HAB, *PHAB;
typedef LHANDLE HMQ, *PHMQ;
typedef LHANDLE HENUM;
typedef LHANDLE HPOINTER;
typedef LHANDLE HPS, *PHPS;
typedef LHANDLE HDC;
typedef LHANDLE HBITMAP;
typedef LHANDLE HMODULE, *PHMODULE;
typedef LHANDLE HEV, *PHEV;
typedef LHANDLE HFILE, *PHFILE;
typedef ULONG PID, *PPID;
typedef ULONG TID, *PTID;

/* Message parameters and results: pointer-sized. */
typedef void *MPARAM, **PMPARAM;
typedef void *MRESULT, **PMRESULT;

#define MPVOID         ((MPARAM)0)
#define MPFROMP(p)     ((MPARAM)(void *)(p))
#define MPFROMHWND(h)  ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMCHAR(c)  ((MPARAM)(uintptr_t)(USHORT)(c))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MPFROMSH2CH(s, c1, c2)                                               \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | (((ULONG)(UCHAR)(c1)) << 16) | \
                       (((ULONG)(UCHAR)(c2)) << 24)))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp)  ((void *)(mp))
#define HWNDFROMMP(mp)   ((HWND)(ULONG)(uintptr_t)(mp))
#define CHAR1FROMMP(mp)  ((UCHAR)((uintptr_t)(mp)))
#define CHAR2FROMMP(mp)  ((UCHAR)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp)  ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp)  ((UCHAR)((uintptr_t)(mp) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
#define LONGFROMMP(mp)   ((ULONG)(uintptr_t)(mp))

#define MRFROMP(p)     ((MRESULT)(void *)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) \
  ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MRFROMLONG(l)    ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr)  ((void *)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr)   ((ULONG)(uintptr_t)(mr))

#define MAKEULONG(l, h)  ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h)   ((LONG)MAKEULONG(l, h))
#define MAKEUSHORT(l, h) ((USHORT)(((UCHAR)(l)) | ((USHORT)((UCHAR)(h))) << 8))
#define LOUCHAR(w)       ((UCHAR)(w))
#define HIUCHAR(w)       ((UCHAR)((USHORT)(w) >> 8))
#define LOUSHORT(l)      ((USHORT)(ULONG)(l))
#define HIUSHORT(l)      ((USHORT)((ULONG)(l) >> 16))

/* Geometry: PM's convention, origin at the lower left, y growing upwards. */
typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;
typedef struct _POINTS {
  SHORT x;
  SHORT y;
} POINTS, *PPOINTS;
typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;
typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

/* Window procedure. */
typedef MRESULT(EXPENTRY FNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
typedef FNWP *PFNWP;

#endif /* OS2DEF_H */
