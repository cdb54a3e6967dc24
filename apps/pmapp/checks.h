/*
 * checks.h: the whole-file checks of a parsed template (checks.cpp).
 */
#ifndef PMAPP_CHECKS_H
#define PMAPP_CHECKS_H

#include "model.h"
#include "parser.h"

namespace pmapp {

// Returns false and fills err (with the line) on the first fault.
bool CheckTemplate(const Template &t, ParseError &err);

// A template that would run opens a window at start: one WINDOWTEMPLATE, or ON START OPEN.
// Without one the program would idle with nothing to show; this is an error at line 1. Kept
// apart from CheckTemplate so that the reader's tests may parse a lone dialog.
bool CheckOpensAWindow(const Template &t, ParseError &err);

}  // namespace pmapp

#endif
