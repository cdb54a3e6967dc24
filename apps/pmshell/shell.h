/*
 * shell.h: the pieces of the shell: the desktop folder window.
 */
#ifndef PMSHELL_SHELL_H
#define PMSHELL_SHELL_H

#include "os2.h"

namespace shell {

// Class of the desktop folder, as the system reports it.
constexpr const char *kFolderClass = "wpFolder window";
// Command of the desktop folder that locks the desktop.
constexpr USHORT kCmdLock = 705;

// Registers the folder class and creates the desktop folder: visible, screen-sized, titled
// "Desktop", at the bottom of the stacking order, with the window list as its hidden child.
// Returns the folder, or NULLHANDLE.
HWND CreateDesktopFolder(HAB hab);

// Class of the lock window that covers the screen while the desktop is locked.
constexpr const char *kLockClass = "PlatLockWindow";

// Locks the desktop (the folder's command 705): the lock window goes up above every window and
// the desktop is locked, unless it is locked already or no lock password is set (the desktop
// then refuses, and says so in its event log).
void LockDesktop(HAB hab);

}  // namespace shell

#endif
