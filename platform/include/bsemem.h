/*
 * bsemem.h: shared memory and event semaphores of the desktop.
 *
 * Shared memory comes from one arena that the desktop daemon creates and every program of the
 * desktop maps at the same address below 4 GiB, so a pointer into it means the same bytes in
 * every process and fits a 32-bit field. Objects are unnamed (giveable with OBJ_GIVEABLE,
 * gettable with OBJ_GETTABLE) or named "\SHAREMEM\...". An object lives until every process that
 * has it has freed it or ended.
 *
 * Event semaphores are private to a process (no name, no DC_SEM_SHARED), shared (DC_SEM_SHARED)
 * or named "\SEM32\..."; named and shared ones are known to every program of the desktop.
 */
#ifndef BSEMEM_H
#define BSEMEM_H

#include "os2def.h"
#include "bseerr.h"

/* Page attributes and allocation flags */
#define PAG_READ      0x00000001UL
#define PAG_WRITE     0x00000002UL
#define PAG_EXECUTE   0x00000004UL
#define PAG_GUARD     0x00000008UL
#define PAG_DEFAULT   0x00000400UL
#define PAG_COMMIT    0x00000010UL
#define PAG_DECOMMIT  0x00000020UL
#define OBJ_TILE      0x00000040UL
#define OBJ_PROTECTED 0x00000080UL
#define OBJ_GETTABLE  0x00000100UL
#define OBJ_GIVEABLE  0x00000200UL
#define PAG_SHARED    0x00002000UL /* DosQueryMem */
#define PAG_FREE      0x00004000UL
#define PAG_BASE      0x00010000UL
#define fPERM         (PAG_EXECUTE | PAG_READ | PAG_WRITE)
#define fSHARE        (OBJ_GETTABLE | OBJ_GIVEABLE)

/* Semaphores */
typedef ULONG HSEM;
#define DC_SEM_SHARED        0x01UL
#define SEM_INDEFINITE_WAIT  ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN 0UL

/* Return codes: bseerr.h. */

#ifdef __cplusplus
extern "C" {
#endif

/* Shared memory. cb is rounded up to whole pages. */
APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);
APIRET APIENTRY DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag);
APIRET APIENTRY DosGetSharedMem(PVOID pb, ULONG flag);
APIRET APIENTRY DosGiveSharedMem(PVOID pb, PID pid, ULONG flag);
APIRET APIENTRY DosFreeMem(PVOID pb);
/* Private memory (ordinary process memory, freed with DosFreeMem as well). */
APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET APIENTRY DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag);

/* Event semaphores */
APIRET APIENTRY DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL fState);
APIRET APIENTRY DosOpenEventSem(PCSZ pszName, PHEV phev);
APIRET APIENTRY DosCloseEventSem(HEV hev);
APIRET APIENTRY DosPostEventSem(HEV hev);
APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt);
APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout);
APIRET APIENTRY DosQueryEventSem(HEV hev, PULONG pulPostCt);

#ifdef __cplusplus
}
#endif

#endif /* BSEMEM_H */
