/*
 * pmwp.cpp: the shell library, module name PMWP (libpmwp.so), that programs load for the
 * shell's services. WinUnlockSystem unlocks the desktop with the lock password; it is exported
 * by name and as ordinal 282, by which the server imports it.
 */
#include <cstring>

#include "os2.h"
#include "plat.h"

extern "C" BOOL APIENTRY WinUnlockSystem(HAB, PSZ pszPassword) {
  if (!pszPassword) return FALSE;
  return plat::UnlockDesktop(std::string_view(pszPassword, std::strlen(pszPassword))) ? TRUE
                                                                                      : FALSE;
}

PLAT_EXPORT_ORDINAL(282, WinUnlockSystem);
