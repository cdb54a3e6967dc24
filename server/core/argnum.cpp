/*
 * argnum.cpp: reading numbers from argument slots (see argnum.h for the rule).
 */
#include "argnum.h"

int32_t ArgNumber(const char *text)
{
    if (text == nullptr)
        return 0;
    const unsigned char *p = (const unsigned char *)text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    int negative = 0;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        p++;
    }
    uint32_t value = 0; /* unsigned arithmetic: wraps instead of overflowing */
    while (*p >= '0' && *p <= '9') {
        value = value * 10u + (uint32_t)(*p - '0');
        p++;
    }
    if (negative)
        value = 0u - value;
    return (int32_t)value;
}

uint16_t ArgAttempts(const char *text)
{
    int32_t n = ArgNumber(text);
    if (n <= 1)
        return 1;
    if (n > 65535)
        return 65535;
    return (uint16_t)n;
}
