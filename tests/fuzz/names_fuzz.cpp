// names_fuzz.cpp: the names-file parser. The input is the text of a names file; it is looked up
// under a fixed name and under its first word. Checked: a lookup either fails with
// DAM_INVALID_FILE, or yields a local route or a TCP route with a host, a port of 1 to 65535, a
// key path and a listen address.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "config.h"
#include "dacomm.h"

static void Check(const std::string &text, const std::string &name)
{
    dacomm::Route r;
    dacomm::Failure f;
    if (!dacomm::ParseNames(text, "/fuzz/dacomm/names", name, r, f)) {
        if (f.msgNo != DAM_INVALID_FILE)
            abort();
        return;
    }
    if (!r.tcp)
        return;
    long port = strtol(r.port.c_str(), nullptr, 10);
    if (r.host.empty() || port < 1 || port > 65535 || r.keyPath.empty() || r.listenAddr.empty())
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    Check(text, "KIRV");
    std::istringstream in(text);
    std::string first;
    if (in >> first)
        Check(text, first);
    return 0;
}
