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

}  // namespace pmapp

#endif
