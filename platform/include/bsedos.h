/*
 * bsedos.h: the control-program services other than shared memory and semaphores (those are in
 * bsemem.h): sleeping, threads, process exit and exit lists, the speaker, files, current drive and
 * directory, path search, starting programs in their own sessions, module handles, system values,
 * and the control program's error codes.
 *
 * File names may be given in drive terms ("D:\WORK\A.TXT", "\WORK", "A.TXT") or as ordinary Linux
 * paths ("/srv/work/a.txt"); drive letters go through the desktop's drive map (C: is "/" when no
 * map is known). Every call returns NO_ERROR (0) or one of the ERROR_ codes below.
 */
#ifndef BSEDOS_H
#define BSEDOS_H

#include "os2def.h"
#include "bseerr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes: bseerr.h. */

/* ---------------------------------------------------------------------------------------------
 * Sleeping, threads, process exit.
 */
APIRET APIENTRY DosSleep(ULONG msec); /* 0 gives up the rest of the time slice */

/* Thread arguments are pointer-sized, so a thread can be handed a pointer. */
#ifndef ULONG_PTR_DEFINED
#define ULONG_PTR_DEFINED
typedef uintptr_t ULONG_PTR;
#endif
typedef VOID(APIENTRY FNTHREAD)(ULONG_PTR arg);
typedef FNTHREAD *PFNTHREAD;

#define CREATE_READY     0x0000
#define CREATE_SUSPENDED 0x0001
#define STACK_SPARSE     0x0000
#define STACK_COMMITTED  0x0002

/* Starts a thread with at least cbStack bytes of stack. A size too small for the platform's own
 * calls is raised to the platform's minimum (see docs/dos.md). *ptid receives the thread id. */
APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag,
                                ULONG cbStack);
APIRET APIENTRY DosResumeThread(TID tid); /* starts a CREATE_SUSPENDED thread */

#define DCWW_WAIT   0
#define DCWW_NOWAIT 1
/* Waits for the end of thread *ptid (a thread started with DosCreateThread). */
APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option);

#define EXIT_THREAD  0
#define EXIT_PROCESS 1
/* EXIT_PROCESS runs the exit list, then ends every thread with result code `result`.
 * EXIT_THREAD ends the calling thread; called by the program's first thread it ends the process. */
VOID APIENTRY DosExit(ULONG action, ULONG result);

/* Exit list. The order code is EXLST_ADD with the invocation order (0..255, lowest first) in
 * bits 8 to 15. Routines receive a termination code TC_. A routine that ends with
 * DosExitList(EXLST_EXIT, 0) passes control to the next routine; returning does the same. */
typedef VOID(APIENTRY FNEXITLIST)(ULONG termcode);
typedef FNEXITLIST *PFNEXITLIST;
#define EXLST_ADD      1
#define EXLST_REMOVE   2
#define EXLST_EXIT     3
#define TC_EXIT        0
#define TC_HARDERROR   1
#define TC_TRAP        2
#define TC_KILLPROCESS 3
#define TC_EXCEPTION   4
APIRET APIENTRY DosExitList(ULONG ordercode, PFNEXITLIST pfn);

/* Sounds the speaker: there is no sound device, the desktop records "DosBeep <freq> <ms>" in its
 * event log and the call returns after `duration` ms. Frequencies 37 to 32767 Hz. */
APIRET APIENTRY DosBeep(ULONG frequency, ULONG duration);

/* Looks up an environment variable: *ppszValue points at its value. */
APIRET APIENTRY DosScanEnv(PCSZ pszName, PCSZ *ppszValue);

/* ---------------------------------------------------------------------------------------------
 * Files.
 */
/* Results in *pulAction. */
#define FILE_EXISTED   0x0001
#define FILE_CREATED   0x0002
#define FILE_TRUNCATED 0x0003

/* Attributes. */
#define FILE_NORMAL    0x0000
#define FILE_READONLY  0x0001
#define FILE_HIDDEN    0x0002
#define FILE_SYSTEM    0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED  0x0020

/* Open flags: what to do if the file exists (low nibble) and if it does not (high nibble). */
#define OPEN_ACTION_FAIL_IF_EXISTS    0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS    0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW       0x0000
#define OPEN_ACTION_CREATE_IF_NEW     0x0010

/* Open mode: access, sharing and flags. */
#define OPEN_ACCESS_READONLY        0x0000
#define OPEN_ACCESS_WRITEONLY       0x0001
#define OPEN_ACCESS_READWRITE       0x0002
#define OPEN_SHARE_DENYREADWRITE    0x0010
#define OPEN_SHARE_DENYWRITE        0x0020
#define OPEN_SHARE_DENYREAD         0x0030
#define OPEN_SHARE_DENYNONE         0x0040
#define OPEN_FLAGS_NOINHERIT        0x0080
#define OPEN_FLAGS_NO_LOCALITY      0x0000
#define OPEN_FLAGS_SEQUENTIAL       0x0100
#define OPEN_FLAGS_RANDOM           0x0200
#define OPEN_FLAGS_RANDOMSEQUENTIAL 0x0300
#define OPEN_FLAGS_NO_CACHE         0x1000
#define OPEN_FLAGS_FAIL_ON_ERROR    0x2000
#define OPEN_FLAGS_WRITE_THROUGH    0x4000
#define OPEN_FLAGS_DASD             0x8000

/* Opens or creates a file. cbFile is the initial size of a created or replaced file. The
 * sharing mode is checked against every other open of the same file, in this and in other
 * processes: ERROR_SHARING_VIOLATION when either side denies what the other asks for.
 * Extended attributes are not kept: peaop2 is ignored. */
APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile,
                        ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PVOID peaop2);
APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET APIENTRY DosWrite(HFILE hFile, const void *pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET APIENTRY DosClose(HFILE hFile);

#define FILE_BEGIN   0
#define FILE_CURRENT 1
#define FILE_END     2
APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET APIENTRY DosSetFileSize(HFILE hFile, ULONG cbSize);
APIRET APIENTRY DosDelete(PCSZ pszFile);

typedef struct _FDATE {
  USHORT day : 5;
  USHORT month : 4;
  USHORT year : 7;
} FDATE, *PFDATE;
typedef struct _FTIME {
  USHORT twosecs : 5;
  USHORT minutes : 6;
  USHORT hours : 5;
} FTIME, *PFTIME;
typedef struct _FILESTATUS3 {
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;      /* size */
  ULONG cbFileAlloc; /* allocated size */
  ULONG attrFile;    /* FILE_ attributes */
} FILESTATUS3, *PFILESTATUS3;
#define FIL_STANDARD 1
APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);
APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);

/* ---------------------------------------------------------------------------------------------
 * Devices. DosOpen("KBD$") (open existing only) gives the keyboard device, backed by the
 * desktop's keyboard layout and code page; DosClose closes it.
 */
#define IOCTL_KEYBOARD    4
#define KBD_XLATESCAN     0x79 /* data: KBDTRANS; parameter: the code page (0: the desktop's) */
#define KBD_GETCODEPAGEID 0x7B /* data: 14 bytes, the code page in its second USHORT */
#pragma pack(push, 1)
typedef struct _KBDTRANS {
  UCHAR chChar; /* out: the character, 0 for none */
  UCHAR chScan; /* in: the scan code; 0 drops a pending dead key */
  UCHAR fbStatus;
  UCHAR bNlsShift;
  USHORT fsState; /* in: the shift-state word (0x0001 right Shift, 0x0002 left Shift,
                         0x0004 Ctrl, 0x0008 Alt, 0x0020 Num Lock, 0x0040 Caps Lock, 0x0100 left
                         Ctrl, 0x0200 left Alt, 0x0400 right Ctrl, 0x0800 right Alt) */
  ULONG time;
  USHORT fsDD;
  USHORT fsXlate; /* out: non-zero when the key completed a character, 0 for a dead key
                         that waits for the next one (the handle keeps it) */
  USHORT fsShift;
  USHORT sZero;
} KBDTRANS, *PKBDTRANS;
#pragma pack(pop)
APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                            ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax,
                            PULONG pcbDataLen);

/* ---------------------------------------------------------------------------------------------
 * Current drive and directory. Drives are numbered 1 = A:, 2 = B:, 3 = C: ...
 */
APIRET APIENTRY DosSetDefaultDisk(ULONG disknum);
/* *pdisknum: the current drive, 0 when the current directory lies outside every mapped drive;
 * *plogical: bit 0 = A: ... bit 25 = Z: for every mapped drive. */
APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
/* The drive's current directory without drive and leading backslash ("WORK\SUB", "" at the root).
 * disknum 0 is the current drive. *pcbBuf is the buffer size; on ERROR_BUFFER_OVERFLOW it is set
 * to the size needed, terminating zero included. */
APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);
/* Sets the current directory of the drive the path names (of the current drive when it names
 * none). Setting another drive's directory does not make that drive current. */
APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir);

/* Path search. */
#define SEARCH_PATH          0x0000 /* pszPathOrName is the list of directories */
#define SEARCH_CUR_DIRECTORY 0x0001 /* look in the current directory first */
#define SEARCH_ENVIRONMENT   0x0002 /* pszPathOrName names an environment variable */
#define SEARCH_IGNORENETERRS 0x0004 /* go on past directories that cannot be read */
/* Looks for pszFilename in the directories of a list separated by ';' (or ':' as in Linux PATH).
 * The full Linux path of the first match goes to pBuf. */
APIRET APIENTRY DosSearchPath(ULONG flag, PCSZ pszPathOrName, PCSZ pszFilename, PBYTE pBuf,
                              ULONG cbBuf);

/* ---------------------------------------------------------------------------------------------
 * Sessions: starting programs.
 */
typedef struct _STARTDATA {
  USHORT Length;      /* bytes of the record in use, counted as the classic 32-bit layout:
                             24, 30, 32, 50 or 60; larger values mean every field */
  USHORT Related;     /* SSF_RELATED_ */
  USHORT FgBg;        /* SSF_FGBG_ */
  USHORT TraceOpt;    /* SSF_TRACEOPT_ */
  PSZ PgmTitle;       /* title; the program finds it in the environment variable PMTITLE */
  PSZ PgmName;        /* program: a name looked up on PATH, a drive path or a Linux path */
  PBYTE PgmInputs;    /* parameter string, split into arguments like a C runtime does */
  PBYTE TermQ;        /* termination queue name: not supported, must be NULL */
  PBYTE Environment;  /* "NAME=value\0...\0\0" added to (and overriding) the inherited one */
  USHORT InheritOpt;  /* SSF_INHERTOPT_ */
  USHORT SessionType; /* SSF_TYPE_ */
  PSZ IconFile;
  ULONG PgmHandle;
  USHORT PgmControl; /* SSF_CONTROL_ */
  USHORT InitXPos;
  USHORT InitYPos;
  USHORT InitXSize;
  USHORT InitYSize;
  USHORT Reserved;
  PSZ ObjectBuffer; /* on failure receives the name of the program that failed */
  ULONG ObjectBuffLen;
} STARTDATA, *PSTARTDATA;

#define SSF_RELATED_INDEPENDENT 0
#define SSF_RELATED_CHILD       1
#define SSF_FGBG_FORE           0
#define SSF_FGBG_BACK           1
#define SSF_TRACEOPT_NONE       0
#define SSF_TRACEOPT_TRACE      1
#define SSF_TRACEOPT_TRACEALL   2
#define SSF_INHERTOPT_SHELL     0
#define SSF_INHERTOPT_PARENT    1
#define SSF_TYPE_DEFAULT        0
#define SSF_TYPE_FULLSCREEN     1
#define SSF_TYPE_WINDOWABLEVIO  2
#define SSF_TYPE_PM             3
#define SSF_TYPE_VDM            4
#define SSF_TYPE_GROUP          5
#define SSF_TYPE_DLL            6
#define SSF_TYPE_WINDOWEDVDM    7
#define SSF_CONTROL_VISIBLE     0x0000
#define SSF_CONTROL_INVISIBLE   0x0001
#define SSF_CONTROL_MAXIMIZE    0x0002
#define SSF_CONTROL_MINIMIZE    0x0004
#define SSF_CONTROL_NOAUTOCLOSE 0x0008
#define SSF_CONTROL_SETPOS      0x8000

/* Starts the program in a session of its own: it does not end with the caller. The program
 * inherits the caller's environment and current directory. Fails at once, with nothing started,
 * when the program cannot be found or run. *pidSession and *ppid (either may be NULL) receive the
 * session id and the program's process id. */
APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid);

/* ---------------------------------------------------------------------------------------------
 * Modules (shared libraries).
 */
/* PFN, the type of a procedure address, is declared in os2def.h. */
/* A module name matches a loaded library case-insensitively as <name>, lib<name>.so or
 * <name>.so ("KIRVDLL" finds libkirvdll.so); a name with a '/' is a path. */
APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod);
APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch); /* full path */
APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod);
APIRET APIENTRY DosFreeModule(HMODULE hmod);
/* By name (ordinal 0), or by ordinal (then the name is not looked at): a row of the module's
 * definition (below), else a PLAT_EXPORT_ORDINAL. An ordinal of a data item gives the item's
 * address in the module's shared data object. */
APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN *ppfn);
/* A library exports a function under an ordinal with this line at file scope (our stand-in for
   a module definition file's EXPORTS name @n): PLAT_EXPORT_ORDINAL(282, WinUnlockSystem) */
#define PLAT_EXPORT_ORDINAL(n, fn)                                                        \
  extern "C" __attribute__((visibility("default"))) void (*const PlatOrdinal_##n)(void) = \
      reinterpret_cast<void (*)(void)>(&fn)

/* A module definition: what a library exports by ordinal, and the one data object that every
 * process of the desktop that loads it shares (with initial values), as a module definition file
 * declares them. A library declares it once:
 *
 *     static PLAYAREA *pArea;                       // the shared object, in every process
 *     static const PLAYAREA kInit = {...};
 *     static const ULONG kRelocs[] = {0};           // field 0 holds an offset: make it an address
 // clang-format off
 *     static const MODEXPORT kExports[] = {
 *         {1, MODEXP_PROC, "PLAYHOOK", 0},          // a procedure, exported under that name
 *         {2, MODEXP_DATA, "AREAPTR", 0},           // a data item at offset 0 of the object
 *     };
 // clang-format on
 *     static const MODDATA kData = {sizeof(PLAYAREA), &kInit, sizeof kInit, kRelocs, 1,
 *                                   (PVOID *)&pArea};
 *     MODULE_DEFINITION = {"PLAYMOD", "Playback", kExports, 2, &kData};
 *
 * The object is a named shared memory object of the desktop; the first process that loads the
 * module creates it with the initial values (relocated fields get the object's address added),
 * later ones open it; it lives until the last process that has it frees the module or ends. The
 * platform sets *ppv when the module is loaded (DosLoadModule) or first named
 * (DosQueryModuleHandle, DosQueryProcAddr); code of the module that runs before either asks
 * DosQueryModuleHandle for its own name first. */
#define MODEXP_PROC 1
#define MODEXP_DATA 2
typedef struct _MODEXPORT {
  ULONG ordinal;
  ULONG kind; /* MODEXP_PROC: name is the exported procedure; MODEXP_DATA: offset */
  PCSZ name;
  ULONG offset; /* MODEXP_DATA: where the item lies in the shared object */
} MODEXPORT;
typedef struct _MODDATA {
  ULONG cb;         /* bytes of the object */
  const void *init; /* initial values of its first cbInit bytes; the rest starts zero */
  ULONG cbInit;
  const ULONG *relocs; /* offsets of 32-bit fields holding an offset into the object */
  ULONG cRelocs;
  PVOID *ppv; /* receives the object's address */
} MODDATA;
typedef struct _MODDEF {
  PCSZ name; /* module name, as DosQueryModuleHandle knows it */
  PCSZ description;
  const MODEXPORT *exports;
  ULONG cExports;
  const MODDATA *data; /* NULL: no shared data object */
} MODDEF;
#define MODDEF_SYMBOL "OS2MODDEF"
#ifdef __cplusplus
#define MODULE_DEFINITION extern "C" __attribute__((visibility("default"))) const MODDEF OS2MODDEF
#else
#define MODULE_DEFINITION __attribute__((visibility("default"))) const MODDEF OS2MODDEF
#endif

/* ---------------------------------------------------------------------------------------------
 * System values.
 */
#define QSV_MAX_PATH_LENGTH   1
#define QSV_MAX_TEXT_SESSIONS 2
#define QSV_MAX_PM_SESSIONS   3
#define QSV_MAX_VDM_SESSIONS  4
#define QSV_BOOT_DRIVE        5
#define QSV_DYN_PRI_VARIATION 6
#define QSV_MAX_WAIT          7
#define QSV_MIN_SLICE         8
#define QSV_MAX_SLICE         9
#define QSV_PAGE_SIZE         10
#define QSV_VERSION_MAJOR     11
#define QSV_VERSION_MINOR     12
#define QSV_VERSION_REVISION  13
#define QSV_MS_COUNT          14
#define QSV_TIME_LOW          15
#define QSV_TIME_HIGH         16
#define QSV_TOTPHYSMEM        17
#define QSV_TOTRESMEM         18
#define QSV_TOTAVAILMEM       19
#define QSV_MAXPRMEM          20
#define QSV_MAXSHMEM          21
#define QSV_TIMER_INTERVAL    22
#define QSV_MAX_COMP_LENGTH   23
#define QSV_LAST              23
/* Fills pBuf with the ULONG values iStart..iLast. */
APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

#ifdef __cplusplus
}
#endif

#endif /* BSEDOS_H */
