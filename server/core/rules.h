/*
 * rules.h: what the server's command loop reads of each command's row in the one command table
 * (commands.def): which handler group serves it, whether it runs without a current window,
 * whether it leaves the window snapshot alone, whether it skips the wait-pointer wait, and which
 * button styles its searches accept. Numbers outside the table have no row and get the loop's
 * defaults (window check, snapshot rebuild, wait, any style).
 */
#ifndef KIRV_RULES_H
#define KIRV_RULES_H

#include <stdint.h>

#include "candidate.h"
#include "commands.h"

/* The server reads the rows of CommandTable as they are. */
typedef CommandEntry CmdRule;

#define CMD_COUNT COMMAND_COUNT

/* The row of a command number, or null for numbers without one (CMD_COUNT and up). */
const CmdRule *CmdRuleOf(uint32_t number);

/* Flags of a command number; 0 for numbers without a row. */
uint8_t CmdFlags(uint32_t number);

/* Handler group of a command number; GRP_NONE for numbers without a row. */
uint8_t CmdGroupOf(uint32_t number);

/* The style filter of a command number (any style for numbers without a row). */
void CmdStyleFilter(uint32_t number, StyleFilter *f);

/* The filter that accepts every style. */
void StyleFilterAny(StyleFilter *f);

#endif
