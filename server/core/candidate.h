/*
 * candidate.h: the result of a window search. A Candidate is one found window with its size and
 * its lower left corner in desktop coordinates; a CandidateList is a singly linked list of them,
 * kept either in the order found (top-level windows, topmost first) or in reading order (top to
 * bottom, then left to right; of two windows at the same place the later one first). The
 * StyleFilter says which button styles a search accepts. Everything here is pure list and
 * number work; the search that fills a list is in search.h.
 */
#ifndef KIRV_CANDIDATE_H
#define KIRV_CANDIDATE_H

#include <stdint.h>

struct Candidate {
    uint32_t window; /* the found window's handle */
    int32_t height;  /* cy of its position record */
    int32_t width;   /* cx */
    int32_t bottom;  /* y of its lower left corner, desktop coordinates */
    int32_t left;    /* x of its lower left corner, desktop coordinates */
    Candidate *next;
};

struct CandidateList {
    Candidate *head;
};

/* Adds a copy of c (its next field is ignored) to list: at the end when stacking is set (the
 * search was below the desktop), else in reading order. Returns 0, or 1 when no memory. */
int CandAdd(CandidateList *list, const Candidate *c, int stacking);

/* True when a comes before b in reading order: a's top edge is higher, or, failing that, a's
 * bottom is not lower and a's left edge is further left. */
int CandBefore(const Candidate *a, const Candidate *b);

/* The n-th entry counted from 1, or null when n is 0 or beyond the list. */
Candidate *CandPick(const CandidateList *list, uint16_t n);

/* Number of entries (a 16-bit count, as the replies carry it). */
uint16_t CandCount(const CandidateList *list);

/* True when an entry has c's window handle; false for a null c. */
int CandContains(const CandidateList *list, const Candidate *c);

/* Frees every entry and leaves the list empty. */
void CandRelease(CandidateList *list);

/* Accepted button styles: one to three values, or the single value -1 for any style. */
struct StyleFilter {
    int count;
    int32_t styles[3];
};

/* True when the low 7 bits of a window's style word are accepted by f. */
int StylePasses(const StyleFilter *f, uint32_t style);

#endif
