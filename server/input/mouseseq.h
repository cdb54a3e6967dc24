/*
 * mouseseq.h: the pure pieces of the mouse and pointer commands. The record sequences of
 * MOUSE (button records at the pointer position, the modifier key records before them, the
 * release of those keys as a sequence of its own), the button state it keeps between commands,
 * and the arithmetic of the pointer commands (the position keywords and grid cells of
 * FRAME_SET_POINTER and CLASS_SET_POINTER). Nothing here calls the platform.
 */
#ifndef KIRV_MOUSESEQ_H
#define KIRV_MOUSESEQ_H

#include <stdint.h>

#include "keyseq.h"

#define MOUSE_INVALID 5 /* reply code of an action or button set MOUSE cannot play */

/* The records of MOUSE with action (exact: "UP", "DOWN", "CLICK", "DCLICK") and buttons and
 * modifier letters arg2, at desktop point (x, y), into recs; dblclkTime is the system's
 * double-click time in ms. down[3] is the button state kept between commands. The result is the
 * reply code: 0 with *count records written (the end record counted), ready to play; or
 * MOUSE_INVALID, nothing to play. */
int MouseSequence(const char *action, const char *arg2, int32_t x, int32_t y, uint32_t dblclkTime,
                  int down[3], PlayRecord *recs, int *count, KeyClockFn clock);

/* The records that release the modifier keys MouseSequence pressed for the letters of arg2
 * (Alt, then Ctrl), the end record included; 0 when it pressed none. Played after the button
 * sequence, so that no Ctrl or Alt stays down after any action. */
int MouseReleaseSequence(const char *arg2, PlayRecord *recs, KeyClockFn clock);

/* The offset of grid cell k (cut to 16 bits) of count n along a side of length s: the middle
 * of the k-th of n parts (k > 0), outside the window before it (k < 0); k = 0 gives the middle
 * when zeroMiddle is 1, else 0. A count below 2 is 1. */
int32_t GridOffset(int32_t k, int32_t n, int32_t s, int zeroMiddle);

/* The offset of a FRAME_SET_POINTER position keyword on a window of size cx, cy; 0 when kw is
 * no keyword (then the grid cells give the position). */
int FrameKeywordOffset(const char *kw, int32_t cx, int32_t cy, int32_t *dx, int32_t *dy);

#endif
