/*
 * argnum.h: how a handler reads a number from an argument slot. The rule is the one of the C
 * library's decimal conversion without its range checks: leading white space is skipped, one
 * optional sign is taken, then decimal digits up to the first other character. The value is a
 * 32-bit signed integer that wraps around on overflow, so the unsigned decimal text of a window
 * handle reads back as the same 32-bit pattern.
 */
#ifndef KIRV_ARGNUM_H
#define KIRV_ARGNUM_H

#include <stdint.h>

/* The number in text, 0 when no digit follows the blanks and the sign. text may be null. */
int32_t ArgNumber(const char *text);

/* A count of attempts: the number if it is greater than 1, else 1. Values from 65536 up are
 * taken as 65535, the largest count the 16-bit field holds (never as 0). */
uint16_t ArgAttempts(const char *text);

#endif
