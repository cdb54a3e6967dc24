/*
 * dosint.h: what the control-program services keep inside the library: the drive map and the
 * translation of drive-terms paths to Linux paths, the command-line splitter of DosStartSession,
 * and the file handle check. The pure pieces are exported for the unit tests.
 */
#ifndef DOS_INTERNAL_H
#define DOS_INTERNAL_H

#include "os2def.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#define DOS_EXPORT __attribute__((visibility("default")))

namespace dos {

// Drive letter -> Linux directory; an empty entry is an unmapped drive. Index 0 is A:.
struct DriveMap {
  std::array<std::string, 26> root;
  bool Mapped(int drive) const { return drive >= 1 && drive <= 26 && !root[drive - 1].empty(); }
  const std::string &Root(int drive) const { return root[drive - 1]; }
};

// Parses "C=/;D=/srv/work" (letters in either case, trailing slashes dropped, entries that are
// not a letter '=' absolute directory ignored). An empty text gives C: = "/".
DOS_EXPORT DriveMap ParseDriveMap(std::string_view text);

// The map in force: the desktop's "drives" setting; outside a desktop the PMDRIVES environment
// variable; else C: = "/". Roots are made canonical (symbolic links resolved) where they exist.
DOS_EXPORT DriveMap CurrentDriveMap();

// Everything a path translation depends on besides the file system.
struct PathContext {
  DriveMap map;
  int curDrive = 0;                      // drive holding the current directory, 0 = none
  std::string cwd;                       // Linux current directory
  std::array<std::string, 26> driveDir;  // other drives' current directories, "WORK/SUB"
};

// The drive whose root holds `cwd`: `preferred` if it does, else the one with the longest root,
// else 0.
DOS_EXPORT int DriveOfDirectory(const DriveMap &map, std::string_view cwd, int preferred);

// Translates a path to a Linux path without looking at the file system.
//   Linux paths (starting with '/', or relative with no '\' and no drive) come back unchanged.
//   Drive-terms paths ("D:\WORK\A.TXT", "D:A.TXT", "\WORK", "WORK\A.TXT") are resolved against
//   the drive's root and current directory; ".." stops at the drive's root.
// *drive receives the drive the path lies on (0 for a Linux path). Errors: ERROR_INVALID_DRIVE for
// an unmapped drive, ERROR_PATH_NOT_FOUND for an empty path, a network path, or a rooted path
// when the current directory lies on no drive.
DOS_EXPORT APIRET TranslatePath(std::string_view path, const PathContext &ctx, std::string &out,
                                int *drive);

// Where a component of `path` (from `from` on, a byte offset just after a '/') does not exist as
// written, looks for one that matches it regardless of case in its directory and takes it.
// Components after the first that matches nothing stay as written.
DOS_EXPORT std::string MatchCase(const std::string &path, size_t from);

// Translation and case matching for the calling process (its drive map, current drive and
// directories): what every call that takes a file name uses.
DOS_EXPORT APIRET ResolvePath(std::string_view path, std::string &out, int *drive = nullptr);

// Splits a directory list: ';' between entries; an entry that is not a drive path ("C:\APPS") is
// split again at ':' as in a Linux PATH. Empty entries are dropped.
DOS_EXPORT std::vector<std::string> SplitPathList(std::string_view text);

// Looks for `name` in each directory in turn (through ResolvePath), skipping directories and,
// when `executable`, files the caller may not run. `found` gets an absolute Linux path.
DOS_EXPORT bool FindInDirs(const std::vector<std::string> &dirs, std::string_view name,
                           bool executable, std::string &found);

// Splits a parameter string into arguments as a C runtime splits a command line: blanks and
// tabs separate, double quotes group and are removed, 2n backslashes before a quote give n
// backslashes and the quote groups, 2n+1 give n backslashes and a literal quote, other
// backslashes are literal, and "" inside quotes is a literal quote.
DOS_EXPORT std::vector<std::string> SplitCommandLine(std::string_view text);

// Devices (devices.cpp): "KBD$". OpenDevice answers DosOpen of a device name; CloseDevice is
// true when h was a device handle (it is closed then).
bool IsDeviceName(const char *name);
APIRET OpenDevice(const char *name, HFILE *phf, ULONG *pulAction, ULONG fsOpenFlags);
bool CloseDevice(HFILE h);

// The stack size a thread of DosCreateThread really gets for a requested size.
DOS_EXPORT size_t ThreadStackSize(ULONG requested);

}  // namespace dos

#endif
