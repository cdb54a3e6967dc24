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
static const struct { const char *reported; const char *treatedAs; } aClassAlias[] = {
    { "wpFolder window", "#1" },    /* the desktop folder */
    { "WMSWCLISTC",      "#7" },    /* the window list's list box */
    { "WMSWCBUTTON",     "#3" },    /* the window list's buttons */
};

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

/* Makes the candidate record of hwnd: size, and lower left corner in desktop coordinates. */
static void MakeCandidate(HWND hwnd, Candidate *c)
{
    SWP swp;
    memset(&swp, 0, sizeof swp);
    memset(c, 0, sizeof *c);
    WinQueryWindowPos(hwnd, &swp);
    c->window = hwnd;
    c->width = swp.cx;
    c->height = swp.cy;
    c->left = swp.x;
    c->bottom = swp.y;
    for (HWND p = WinQueryWindow(hwnd, QW_PARENT); p != NULLHANDLE;
         p = WinQueryWindow(p, QW_PARENT)) {
        SWP ps;
        memset(&ps, 0, sizeof ps);
        WinQueryWindowPos(p, &ps);
        c->left += ps.x;
        c->bottom += ps.y;
    }
}

/* Tests hwnd (class already known to match the kind of search) and adds it when it passes. */
static void TestAndAdd(Server *sv, HWND hwnd, const char *title, int wildcards,
                       CandidateList *list, int stacking)
{
    if (title != nullptr && !TitleTest(sv, hwnd, title, wildcards))
        return;
    Candidate c;
    MakeCandidate(hwnd, &c);
    CandAdd(list, &c, stacking);
}

static void SearchBelow(Server *sv, const char *cls, const StyleFilter *filter, HWND parent,
                        const char *title, CandidateList *list, int wildcards, int isDesktop);

/* The notebook rule: only the page on top is looked at, and the page window itself is tested
 * with its class as reported. */
static void SearchNotebook(Server *sv, HWND notebook, const char *cls, const StyleFilter *filter,
                           const char *title, CandidateList *list, int wildcards)
{
#if defined(BKM_QUERYPAGEID) && defined(BKM_QUERYPAGEWINDOWHWND) && defined(BKA_TOP)
    ULONG page = LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, MPFROMLONG(0),
                                       MPFROM2SHORT(BKA_TOP, 0)));
    if (page == 0)
        return;
    HWND pageWindow = HWNDFROMMP(WinSendMsg(notebook, BKM_QUERYPAGEWINDOWHWND,
                                            MPFROMLONG(page), MPVOID));
    if (pageWindow == NULLHANDLE)
        return;
    if (IsCandidate(sv, pageWindow, cls, filter, 0))
        TestAndAdd(sv, pageWindow, title, wildcards, list, 0);
    SearchBelow(sv, cls, filter, pageWindow, title, list, wildcards, 0);
#else
    /* The notebook control's messages are not part of this platform build yet: search it as
     * any other window. */
    SearchBelow(sv, cls, filter, notebook, title, list, wildcards, 0);
#endif
}

static void SearchBelow(Server *sv, const char *cls, const StyleFilter *filter, HWND parent,
                        const char *title, CandidateList *list, int wildcards, int isDesktop)
{
    HENUM henum = WinBeginEnumWindows(parent);
    HWND child;
    while ((child = WinGetNextWindow(henum)) != NULLHANDLE) {
        if (IsCandidate(sv, child, cls, filter, 1)) {
            TestAndAdd(sv, child, title, wildcards, list, isDesktop);
            continue;
        }
        if (isDesktop || WinQueryWindow(child, QW_TOP) == NULLHANDLE)
            continue;
        sv->shared[0] = 0;
        WinQueryClassName(child, NAME_LIMIT, sv->shared);
        if (strcmp(sv->shared, "#40") == 0)
            SearchNotebook(sv, child, cls, filter, title, list, wildcards);
        else
            SearchBelow(sv, cls, filter, child, title, list, wildcards, 0);
    }
    WinEndEnumWindows(henum);
}

void WindowSearch(Server *sv, const char *cls, const StyleFilter *filter, HWND parent,
                  const char *title, CandidateList *list, int wildcards)
{
    int isDesktop = (parent == HWND_DESKTOP ||
                     parent == WinQueryDesktopWindow(sv->hab, NULLHANDLE));
    SearchBelow(sv, cls, filter, parent, title, list, wildcards, isDesktop);
    memset(sv->shared, 0, SHARED_TEXT_SIZE);
}

void PointAt(const Candidate *c)
{
    WinSetPointerPos(HWND_DESKTOP, c->left + c->width / 2, c->bottom + c->height / 2);
    WinSendMsg(c->window, WM_MOUSEMOVE, MPVOID, MPVOID);
}

void CountReply(Server *sv, const char *cls, const StyleFilter *filter, HWND parent)
{
    CandidateList list = { nullptr };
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
