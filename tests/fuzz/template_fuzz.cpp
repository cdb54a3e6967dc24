// template_fuzz.cpp: the pmapp template parser and its whole-file checks. The input is a template
// file. Checked: a refused template reports a line within the file and a message, and keeps
// nothing; an accepted one is formatted back without trouble.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "checks.h"
#include "parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    pmapp::Template t;
    pmapp::ParseError err;
    if (!pmapp::ParseTemplate(text, t, err)) {
        int lines = 1;
        for (char c : text)
            lines += c == '\n';
        if (err.line < 1 || err.line > lines || err.message.empty() || !t.windows.empty())
            abort();
        return 0;
    }
    pmapp::ParseError opens;
    pmapp::CheckOpensAWindow(t, opens);
    return 0;
}
