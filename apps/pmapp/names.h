/*
 * names.h: the symbolic names a template may use (styles, frame flags, identifiers and class
 * names) and their values, taken from the desktop's headers.
 */
#ifndef PMAPP_NAMES_H
#define PMAPP_NAMES_H

#include <cstdint>
#include <string_view>

namespace pmapp {

// The value of a numeric name (WS_VISIBLE, FCF_MENU, DID_OK, ...). Returns false if unknown.
bool LookupNumber(std::string_view name, uint32_t &value);

// The class of a WC_ name ("#3" for WC_BUTTON), or nullptr.
const char *LookupClass(std::string_view name);

}  // namespace pmapp

#endif
