/*
 * search.h: the window search and the operations on its result that need the desktop: the
 * search itself (below a parent, by class, visibility, button style and optionally title), the
 * title test, pointing the mouse at a candidate, the count reply, the numbered control lookup
 * and the is-below test. The pure list work is in candidate.h.
 */
#ifndef KIRV_SEARCH_H
#define KIRV_SEARCH_H

#include "server.h"

/* Adds to list every window below parent whose class is cls ("*" for any), whose own
 * WS_VISIBLE bit is set and that passes filter, and, when title is not null, passes the title
 * test. Below the desktop only its children are looked at, and appended in stacking order;
 * below any other window the whole subtree is walked (not below a candidate, and of a notebook
 * only its top page) and candidates are kept in reading order. Uses sv->shared and leaves it
 * zeroed. */
void WindowSearch(Server *sv, const char *cls, const StyleFilter *filter, HWND parent,
                  const char *title, CandidateList *list, int wildcards);

/* The title test: hwnd's text without its trailing blanks, and pattern, both without leading
 * blanks, are equal, or (wildcards set) the pattern matches the text. */
int TitleTest(Server *sv, HWND hwnd, const char *pattern, int wildcards);

/* Moves the pointer onto the middle of the candidate's window and sends it WM_MOUSEMOVE. */
void PointAt(const Candidate *c);

/* Searches below parent (class, filter, no title) and replies code 0 and the count. */
void CountReply(Server *sv, const char *cls, const StyleFilter *filter, HWND parent);

/* Searches below the current window into sv->ws.cands (class, the command's filter, title or
 * null, no wildcards) and picks the n-th. Replies 4 and returns null when there is none. */
Candidate *NumberedControl(Server *sv, const char *cls, const char *title, uint16_t n);

/* True when a is b or a descendant of b. */
int IsBelow(HWND a, HWND b);

#endif
