/*
 * sysclass.h: the table of the desktop's own window classes ("#1" frame, "#3" button, "#5"
 * static, ...). Each control file adds its class with PLAT_SYSTEM_CLASS at load time; the
 * windowing code registers every entry for a program when the program initialises, so the
 * classes exist in every desktop program without a WinRegisterClass of its own.
 */
#ifndef PLAT_SYSCLASS_H
#define PLAT_SYSCLASS_H

#include "os2def.h"

namespace plat {

struct SystemClass {
  const char *name;     // as PM reports it: "#1", "#3", ...
  PFNWP proc;           // window procedure, runs in the program that owns the window
  ULONG style;          // CS_ class style bits
  USHORT cbWindowData;  // bytes of window words beyond the standard ones
};

// Adds a class to the table. Called from static initialisers only; returns true so that the
// macro below can keep the result in a static.
bool AddSystemClass(const SystemClass &cls);

// The class of that name, or nullptr.
const SystemClass *FindSystemClass(const char *name);

}  // namespace plat

#define PLAT_SYSTEM_CLASS(ident, ...) \
  static const bool ident##_added = ::plat::AddSystemClass(::plat::SystemClass{__VA_ARGS__})

#endif
