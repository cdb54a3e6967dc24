/*
 * candidate.cpp: candidate lists (add in stacking or reading order, pick, count, contains,
 * release) and the style filter test.
 */
#include "candidate.h"

#include <stdlib.h>

int CandBefore(const Candidate *a, const Candidate *b)
{
    int64_t atop = (int64_t)a->bottom + a->height;
    int64_t btop = (int64_t)b->bottom + b->height;
    if (atop > btop)
        return 1;
    return a->bottom >= b->bottom && a->left < b->left;
}

int CandAdd(CandidateList *list, const Candidate *c, int stacking)
{
    Candidate *n = (Candidate *)malloc(sizeof(Candidate));
    if (n == nullptr)
        return 1;
    *n = *c;
    n->next = nullptr;
    Candidate **at = &list->head;
    if (stacking) {
        while (*at != nullptr)
            at = &(*at)->next;
    } else {
        while (*at != nullptr && CandBefore(*at, n))
            at = &(*at)->next;
    }
    n->next = *at;
    *at = n;
    return 0;
}

Candidate *CandPick(const CandidateList *list, uint16_t n)
{
    if (n == 0)
        return nullptr;
    Candidate *c = list->head;
    for (uint16_t i = 1; c != nullptr && i < n; i++)
        c = c->next;
    return c;
}

uint16_t CandCount(const CandidateList *list)
{
    uint16_t n = 0;
    for (Candidate *c = list->head; c != nullptr; c = c->next)
        n++;
    return n;
}

int CandContains(const CandidateList *list, const Candidate *c)
{
    if (c == nullptr)
        return 0;
    for (Candidate *e = list->head; e != nullptr; e = e->next)
        if (e->window == c->window)
            return 1;
    return 0;
}

void CandRelease(CandidateList *list)
{
    Candidate *c = list->head;
    while (c != nullptr) {
        Candidate *next = c->next;
        free(c);
        c = next;
    }
    list->head = nullptr;
}

int StylePasses(const StyleFilter *f, uint32_t style)
{
    for (int i = 0; i < f->count && i < 3; i++) {
        if (f->styles[i] == -1 || f->styles[i] == (int32_t)(style & 0x7F))
            return 1;
    }
    return 0;
}
