/*
 * probe.h: the probe, the one helper program that the desktop, controls, pmapp and server tests
 * start inside a private desktop to look at and drive windows from another process. Its first
 * argument names a command set (the table in probe.cpp); each set keeps the protocol its tests
 * speak:
 *
 *   probe desk [--idle]          desktop core: one command per stdin line, one answer line
 *   probe ctl LOGFILE SCENARIO   controls: builds a scenario's windows, logs what they are told
 *   probe app                    pmapp: one command per stdin line, lists end with "END"
 *   probe srv COMMAND ARGS...    server: one command per run, the answer on stdout
 *
 * The sets share the pieces below: joining the desktop and reading windows.
 */
#ifndef TESTS_PROBE_PROBE_H
#define TESTS_PROBE_PROBE_H

#include <string>
#include <vector>

#include "os2.h"

namespace probe {

// The entry points of the command sets: argc and argv start at the set's own arguments.
int DeskMain(int argc, char **argv);
int CtlMain(int argc, char **argv);
int AppMain(int argc, char **argv);
int SrvMain(int argc, char **argv);

// Joins the desktop named by PMDESK: an anchor block and a message queue; false when either
// fails (the set reports that in its own words).
bool JoinDesktop(HAB &hab, HMQ &hmq);
// Leaves it again.
void LeaveDesktop(HAB hab, HMQ hmq);

// The window's text and class name.
std::string TextOf(HWND hwnd);
std::string ClassOf(HWND hwnd);

// The frames of the window list, in its order.
std::vector<HWND> SwitchList(HAB hab);

} // namespace probe

#endif
