/*
 * match.h: the two text comparisons of the server. The wildcard match decides whether a window
 * text fits a title pattern with "*" and "?"; the option compare compares a script's text with a
 * text read from a control after optional clean-ups (blanks, "~" mnemonic markers), exactly or
 * as a prefix. Both are pure functions on zero-terminated texts and never allocate.
 */
#ifndef KIRV_MATCH_H
#define KIRV_MATCH_H

#include <stdint.h>

/* Element store of a compiled pattern. An argument holds at most 255 characters, so 255
 * elements plus the start marker and the end element always fit. */
#define MATCH_MAX_ELEMENTS 257

/* True when text fits pattern. The caller has already skipped leading blanks of both and
 * removed the text's trailing blanks (the title test does this). Pattern syntax:
 *   "*"          any sequence, also none; "*" and "?" directly after it add nothing
 *   "?" x k      from 0 to k characters, as few as possible first; a run followed by "*" is "*"
 *   "\" c        c as a literal, even "*", "?" or "\"; a trailing "\" adds nothing
 *   other        itself, compared through the upper-case table (a-z only)
 * A star looks for the literal after it with case counting. A pattern that does not fit the
 * element store never matches. */
int WildcardMatch(const char *pattern, const char *text);

/* Option bits of OptionCompare. */
#define CMP_TRIM_LEADING  0x01
#define CMP_TRIM_TRAILING 0x02
#define CMP_DROP_MNEMONIC 0x40
#define CMP_PREFIX        0x80

/* Working buffer of the option compare: texts up to 1000 characters are compared in full
 * (controls give texts of up to 999 characters); longer ones are cut there. */
#define CMP_BUFFER 1001

/* True when the script's text a matches the control's text b under the options: blanks trimmed
 * at the ends asked for, "~" dropped from both (every "~" dropped from a flips the prefix bit),
 * then b starts with a (prefix bit set) or equals it. Comparisons are exact: case counts. */
int OptionCompare(const char *a, const char *b, uint16_t options);

#endif
