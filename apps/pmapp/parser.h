/*
 * parser.h: reads the text of a template into the model of model.h, and checks what can be
 * checked before any window exists (ids, references, attributes that fit their control). The
 * first fault found is reported with its line; nothing of a bad template is used.
 */
#ifndef PMAPP_PARSER_H
#define PMAPP_PARSER_H

#include <string>
#include <string_view>

#include "model.h"

namespace pmapp {

struct ParseError {
  int line = 0;
  std::string message;
};

// Parses text into out. Returns false and fills err on the first fault.
bool ParseTemplate(std::string_view text, Template &out, ParseError &err);

// "FILE:LINE: error: MESSAGE", the form pmapp prints.
std::string FormatError(std::string_view file, const ParseError &err);

}  // namespace pmapp

#endif
