/*
 * plat_fallback.cpp: weak stand-ins for the desktop services of plat.h, so that the library links
 * before (or without) the desktop connection that implements them. The real definitions, where
 * they exist, win at link time. Both answer "not connected to a desktop".
 */
#include "plat.h"

namespace plat {

__attribute__((weak)) std::string DesktopSetting(std::string_view) { return std::string(); }

__attribute__((weak)) bool LogEvent(std::string_view) { return false; }

}  // namespace plat
