/*
 * search.cpp: the window search below a parent, the title test, pointing at a candidate, the
 * count reply, the numbered control lookup and the is-below test.
 *
 * Class names are read into the shared text buffer and mapped through the alias table before
 * they are compared, so that the shell's folder window counts as a frame and the switch list's
 * list box and buttons as standard controls. The notebook rule reads the class as reported.
 */
#include "search.h"

#include <stdio.h>
#include <string.h>

#include "match.h"

/* Classes treated as standard ones. */
// clang-format off
static const struct { const char *reported; const char *treatedAs; } aClassAlias[] = {
    { "wpFolder window", "#1" },    /* the desktop folder */
    { "WMSWCLISTC",      "#7" },    /* the window list's list box */
    { "WMSWCBUTTON",     "#3" },    /* the window list's buttons */
};
// clang-format on

static void ApplyClassAlias(char *cls)
{
    for (size_t i = 0; i < sizeof aClassAlias / sizeof aClassAlias[0]; i++) {
        if (strcmp(cls, aClassAlias[i].reported) == 0) {
            strcpy(cls, aClassAlias[i].treatedAs);
            return;
        }
    }
}

/* Class test, visibility and style filter of hwnd; reads the class into sv->shared. */
static int IsCandidate(Server *sv, HWND hwnd, const char *cls, const StyleFilter *filter,
                       int aliases)
{
    sv->shared[0] = 0;
    WinQueryClassName(hwnd, NAME_LIMIT, sv->shared);
    if (aliases)
        ApplyClassAlias(sv->shared);
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    if (strcmp(cls, "*") != 0 && strcmp(cls, sv->shared) != 0)
        return 0;
    if ((style & WS_VISIBLE) == 0)
        return 0;
    return StylePasses(filter, style);
}

int TitleTest(Server *sv, HWND hwnd, const char *pattern, int wildcards)
{
    sv->shared[0] = 0;
    WinQueryWindowText(hwnd, NAME_LIMIT, sv->shared);
    sv->shared[NAME_LIMIT - 1] = 0;
    size_t n = strlen(sv->shared);
    while (n > 0 && sv->shared[n - 1] == ' ')
        sv->shared[--n] = 0;
    const char *text = sv->shared;
    while (*text == ' ')
        text++;
    while (*pattern == ' ')
        pattern++;
    if (strcmp(text, pattern) == 0)
        return 1;
    return wildcards && WildcardMatch(pattern, text);
}

/* One search: what it looks for, where it puts what it finds, and the desktop position of the
 * last parent whose candidates were placed (the children of one parent share it, so the walk up
 * the ancestors is made once per parent, not once per candidate). */
struct Search {
    Server *sv;
    const char *cls;
    const StyleFilter *filter;
    const char *title; /* null: no title test */
    CandidateList *list;
    int wildcards;
    int originKnown; /* originOf is set */
    HWND originOf;   /* the parent whose desktop position is in originX, originY */
    LONG originX;
    LONG originY;
};

/* The lower left corner of window w in desktop coordinates: its position and the positions of
 * every ancestor, the desktop's own included. */
static void DesktopOrigin(HWND w, LONG *x, LONG *y)
{
    *x = 0;
    *y = 0;
    for (; w != NULLHANDLE; w = WinQueryWindow(w, QW_PARENT)) {
        SWP swp;
        memset(&swp, 0, sizeof swp);
        WinQueryWindowPos(w, &swp);
        *x += swp.x;
        *y += swp.y;
    }
}

/* Makes the candidate record of hwnd: size, and lower left corner in desktop coordinates. */
static void MakeCandidate(Search *s, HWND hwnd, Candidate *c)
{
    SWP swp;
    memset(&swp, 0, sizeof swp);
    memset(c, 0, sizeof *c);
    WinQueryWindowPos(hwnd, &swp);
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    if (!s->originKnown || parent != s->originOf) {
        DesktopOrigin(parent, &s->originX, &s->originY);
        s->originOf = parent;
        s->originKnown = 1;
    }
    c->window = hwnd;
    c->width = swp.cx;
    c->height = swp.cy;
    c->left = swp.x + s->originX;
    c->bottom = swp.y + s->originY;
}

/* Tests hwnd (class already known to match the kind of search) and adds it when it passes. */
static void TestAndAdd(Search *s, HWND hwnd, int stacking)
{
    if (s->title != nullptr && !TitleTest(s->sv, hwnd, s->title, s->wildcards))
        return;
    Candidate c;
    MakeCandidate(s, hwnd, &c);
    CandAdd(s->list, &c, stacking);
}

static void SearchBelow(Search *s, HWND parent, int isDesktop);

/* The notebook rule: only the page on top is looked at, and the page window itself is tested
 * with its class as reported. */
static void SearchNotebook(Search *s, HWND notebook)
{
    ULONG page =
        LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_TOP, 0)));
    if (page == 0)
        return;
    HWND pageWindow =
        HWNDFROMMP(WinSendMsg(notebook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(page), MPVOID));
    if (pageWindow == NULLHANDLE)
        return;
    if (IsCandidate(s->sv, pageWindow, s->cls, s->filter, 0))
        TestAndAdd(s, pageWindow, 0);
    SearchBelow(s, pageWindow, 0);
}

static void SearchBelow(Search *s, HWND parent, int isDesktop)
{
    HENUM henum = WinBeginEnumWindows(parent);
    HWND child;
    while ((child = WinGetNextWindow(henum)) != NULLHANDLE) {
        if (IsCandidate(s->sv, child, s->cls, s->filter, 1)) {
            TestAndAdd(s, child, isDesktop);
            continue;
        }
        if (isDesktop || WinQueryWindow(child, QW_TOP) == NULLHANDLE)
            continue;
        s->sv->shared[0] = 0;
        WinQueryClassName(child, NAME_LIMIT, s->sv->shared);
        if (strcmp(s->sv->shared, "#40") == 0)
            SearchNotebook(s, child);
        else
            SearchBelow(s, child, 0);
    }
    WinEndEnumWindows(henum);
}

void WindowSearch(Server *sv, const char *cls, const StyleFilter *filter, HWND parent,
                  const char *title, CandidateList *list, int wildcards)
{
    Search s = {sv, cls, filter, title, list, wildcards, 0, NULLHANDLE, 0, 0};
    int isDesktop =
        (parent == HWND_DESKTOP || parent == WinQueryDesktopWindow(sv->hab, NULLHANDLE));
    SearchBelow(&s, parent, isDesktop);
    memset(sv->shared, 0, SHARED_TEXT_SIZE);
}

void PointAt(const Candidate *c)
{
    WinSetPointerPos(HWND_DESKTOP, c->left + c->width / 2, c->bottom + c->height / 2);
    WinSendMsg(c->window, WM_MOUSEMOVE, MPVOID, MPVOID);
}

void CountReply(Server *sv, const char *cls, const StyleFilter *filter, HWND parent)
{
    CandidateList list = {nullptr};
    WindowSearch(sv, cls, filter, parent, nullptr, &list, 0);
    char text[8];
    snprintf(text, sizeof text, "%u", (unsigned)CandCount(&list));
    ProtoSendReply(sv->session, RC_OK, nullptr);
    ProtoSendValue(sv->session, text);
    CandRelease(&list);
}

Candidate *NumberedControl(Server *sv, const char *cls, const char *title, uint16_t n)
{
    WindowSearch(sv, cls, &sv->ws.filter, sv->ws.current, title, &sv->ws.cands, 0);
    Candidate *c = CandPick(&sv->ws.cands, n);
    if (c == nullptr)
        ProtoSendReply(sv->session, RC_NOT_FOUND, nullptr);
    return c;
}

int IsBelow(HWND a, HWND b)
{
    for (HWND w = a; w != NULLHANDLE; w = WinQueryWindow(w, QW_PARENT))
        if (w == b)
            return 1;
    return 0;
}
