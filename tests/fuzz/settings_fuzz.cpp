// settings_fuzz.cpp: the desktop's settings parser. The input is the text of a settings file,
// applied to the defaults. Checked: an accepted file leaves the numeric settings inside their
// ranges.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desktop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    pmdesk::Settings s;
    std::string err =
        pmdesk::ApplySettingsText(s, std::string(reinterpret_cast<const char *>(data), size));
    if (!err.empty())
        return 0;
    if (s.screenX < 64 || s.screenX > 16384 || s.screenY < 64 || s.screenY > 16384 ||
        s.dblclk < 1 || s.dblclk > 60000 || s.codepage < 1 || s.codepage > 65535)
        abort();
    return 0;
}
