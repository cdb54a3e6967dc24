/*
 * commands.cpp: CommandTable, the rows of commands.def; the row number is the command number.
 * Compile-time checks make sure every row stands at its own number and takes no more arguments
 * than the server has slots, so a row put in the wrong place, a number left out or a bound too
 * high does not build.
 */
#include "commands.h"
#include "protocol.h"

#include <string.h>

const CommandEntry CommandTable[COMMAND_COUNT] = {
#define KIRV_COMMAND(number, id, name, min, max, kind, group, flags, buttons)                      \
    {number, name, min, max, kind, group, flags, buttons},
#include "commands.def"
#undef KIRV_COMMAND
};

static constexpr uint16_t aRowNumbers[] = {
#define KIRV_COMMAND(number, id, name, min, max, kind, group, flags, buttons) number,
#include "commands.def"
#undef KIRV_COMMAND
};

static constexpr uint16_t aRowMaxArgs[] = {
#define KIRV_COMMAND(number, id, name, min, max, kind, group, flags, buttons) max,
#include "commands.def"
#undef KIRV_COMMAND
};

static constexpr bool ArgsFitTheSlots(void)
{
    for (uint16_t max : aRowMaxArgs)
        if (max > PROTO_MAX_ARGS)
            return false;
    return true;
}

static constexpr bool RowsInOrder(void)
{
    for (unsigned i = 0; i < sizeof aRowNumbers / sizeof aRowNumbers[0]; i++)
        if (aRowNumbers[i] != i)
            return false;
    return true;
}

static_assert(RowsInOrder(), "commands.def: every row must stand at its own command number");
static_assert(ArgsFitTheSlots(), "commands.def: at most six arguments a command");
static_assert(sizeof aRowNumbers / sizeof aRowNumbers[0] == COMMAND_COUNT,
              "commands.def: one row per command number");

int CommandLookup(const char *name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < COMMAND_COUNT; i++)
        if (strcmp(CommandTable[i].name, name) == 0)
            return i;
    return -1;
}

const CommandEntry *CommandOf(uint32_t number)
{
    if (number >= COMMAND_COUNT)
        return nullptr;
    return &CommandTable[number];
}

int CommandWireArgs(const CommandEntry *cmd, uint32_t argc)
{
    if (argc < cmd->minArgs || argc > cmd->maxArgs)
        return -1;
    return cmd->kind != RESULT_NONE ? (int)argc - 1 : (int)argc;
}
