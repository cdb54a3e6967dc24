// reply_fuzz.cpp: the package's reply reader. ControlFn, the routine of every command function,
// is called as the interpreter would call it (the interpreter's variable pool and allocator are
// stand-ins here) on a session whose server is scripted by the input: byte 0 picks the command
// row, byte 1 the result name ("V", a stem "S.", the empty name), the rest is the server's
// byte stream (fuzz_session.h). Checked: the call is valid and gives a result text; no variable
// with an empty name is ever set; the stem's count is never more than the items stored.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "fuzz_session.h"
#include "kirvext.h"

namespace {

std::map<std::string, std::string> g_vars;

} // namespace

extern "C" APIRET APIENTRY RexxVariablePool(PSHVBLOCK block)
{
    for (; block != nullptr; block = block->shvnext) {
        if (block->shvname.strlength == 0 || block->shvname.strptr == nullptr)
            abort(); // a variable with an empty name: the package must not try
        std::string name(block->shvname.strptr, block->shvname.strlength);
        for (char &c : name)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        g_vars[name] = std::string(block->shvvalue.strptr, block->shvvalue.strlength);
        block->shvret = RXSHV_OK;
    }
    return RXSHV_OK;
}

extern "C" PVOID APIENTRY RexxAllocateMemory(ULONG size)
{
    return malloc(size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const CommandEntry *cmd = &CommandTable[data[0] % COMMAND_COUNT];
    static const char *const kNames[] = {"V", "S.", ""};
    const char *target = cmd->kind == RESULT_BULK ? "/dev/null" : kNames[data[1] % 3];
    int peer = -1;
    CurrentSession = FuzzSession(FuzzStream(data + 2, size - 2), COMM_SIDE_CLIENT, &peer);
    if (CurrentSession == nullptr)
        return 0;
    g_vars.clear();
    RXSTRING argv[8];
    ULONG argc = cmd->maxArgs;
    for (ULONG i = 0; i < argc; i++)
        MAKERXSTRING(argv[i], const_cast<char *>("a"), 1);
    if (cmd->kind != RESULT_NONE && argc > 0)
        MAKERXSTRING(argv[argc - 1], const_cast<char *>(target), strlen(target));
    char buf[256];
    RXSTRING result;
    MAKERXSTRING(result, buf, sizeof buf);
    if (ControlFn(cmd->name, argc, argv, "SESSION", &result) != 0)
        abort(); // the argument count is inside the row's bounds
    if (result.strlength == 0)
        abort();
    if (result.strptr != buf)
        free(result.strptr);
    auto count = g_vars.find("S.0");
    if (count != g_vars.end() && !count->second.empty()) {
        unsigned long n = strtoul(count->second.c_str(), nullptr, 10);
        unsigned long stored = 0;
        for (auto &v : g_vars)
            stored += v.first.rfind("S.", 0) == 0 && v.first != "S.0";
        if (n > stored)
            abort(); // a loop over S.0 would run past what is there
    }
    CommClose(&CurrentSession);
    if (CurrentSession != nullptr) {
        free(CurrentSession);
        CurrentSession = nullptr;
    }
    close(peer);
    return 0;
}
