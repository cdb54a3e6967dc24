/*
 * ctl.cpp: the probe's controls set (probe ctl, see probe.h), that the controls tests start in a
 * private desktop. It builds the windows of one scenario and writes what its windows are told (commands, control
 * notifications, dialog results) to a log file, one line each, so that a test in another
 * process can drive the windows and see the effect.
 *
 *   probe ctl LOGFILE frames   frames for several FCF_ combinations
 *   probe ctl LOGFILE buttons  a modeless dialog with a button of every style and a long static
 *   probe ctl LOGFILE modal    a main window (in the window list) that opens a modal dialog
 *                              (OK / Cancel) with WinDlgBox, again each time it ends
 *   probe ctl LOGFILE leave-queue | leave-exit
 *                              a frame in the window list and a modeless dialog, both left up
 *                              when WM_QUIT comes: the program then destroys its queue and
 *                              waits to be killed, or returns from main with the queue still
 *                              there; the client and the dialog log their WM_DESTROY
 *   probe ctl LOGFILE texts    a frame "Texts" whose client holds entry fields, multi-line
 *                              edits, list boxes and combo boxes of every kind; the client logs
 *                              "CONTROL id code" for every WM_CONTROL
 *   probe ctl LOGFILE menus    a frame "Menus" with a menu bar from a registered template, an
 *                              accelerator table (Ctrl+O: 11) and a system menu; its client logs WM_COMMAND, WM_HELP, WM_INITMENU,
 *                              WM_MENUSELECT and WM_MENUEND, the frame WM_SYSCOMMAND; the client
 *                              shows pop-up menu 600 at (mp1, mp2) on WMP_POPUP (WM_USER + 2)
 *   probe ctl LOGFILE container a dialog "Containers": a single-selection container (201) with
 *                              records and children, a multiple-selection one (202) and one of
 *                              10,000 records (203); the owner logs every notification with
 *                              the record's text
 *   probe ctl LOGFILE notebook a dialog "Notebooks": a notebook of 50 pages (301) whose page
 *                              windows are statics "page N", and an empty one (302)
 * Each scenario logs "READY" when its windows exist. For every frame of "frames" it logs first
 * "CLIENT title x y cx cy", where the client is when WinCreateStdWindow has returned.
 */
#include "os2.h"
#include "probe.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *g_log;
std::vector<HWND> g_windows; // top-level windows to destroy before the program ends

void Log(const std::string &line)
{
    if (FILE *f = std::fopen(g_log, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// ---- frames ----

struct FrameCase {
    const char *title;
    ULONG style;
    ULONG fcf;
};

const FrameCase kFrames[] = {
    {"server-like", 0,
     FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION},
    {"standard", WS_VISIBLE, FCF_STANDARD},
    {"scrolling", WS_VISIBLE,
     FCF_TITLEBAR | FCF_SYSMENU | FCF_BORDER | FCF_VERTSCROLL | FCF_HORZSCROLL},
    {"bare", WS_VISIBLE, FCF_TITLEBAR | FCF_DLGBORDER},
};

void Frames()
{
    for (const auto &c : kFrames) {
        ULONG fcf = c.fcf;
        HWND client = NULLHANDLE;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, c.style, &fcf, "ProbeClient", c.title, 0,
                                        NULLHANDLE, 1, &client);
        if (!frame)
            Log(std::string("FAILED ") + c.title);
        SWP swp{};
        WinQueryWindowPos(client, &swp);
        Log(std::string("CLIENT ") + c.title + " " + std::to_string(swp.x) + " " +
            std::to_string(swp.y) + " " + std::to_string(swp.cx) + " " + std::to_string(swp.cy));
        g_windows.push_back(frame);
    }
}

// ---- buttons ----

constexpr USHORT kDlgButtons = 200;

MRESULT EXPENTRY LoggingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    char line[64];
    switch (msg) {
    case WM_COMMAND:
        std::snprintf(line, sizeof line, "COMMAND %u %u", SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
        Log(line);
        return MRFROMLONG(0);
    case WM_CONTROL:
        std::snprintf(line, sizeof line, "CONTROL %u %u", SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        Log(line);
        return MRFROMLONG(0);
    case WM_HELP:
        std::snprintf(line, sizeof line, "HELP %u %u", SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
        Log(line);
        return MRFROMLONG(0);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void Buttons()
{
    using pm::DlgControl;
    pm::DlgItem d = pm::DlgFrame("Buttons", kDlgButtons, 100, 100, 400, 500, WS_VISIBLE,
                                 FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
    const ULONG vis = WS_VISIBLE | WS_TABSTOP;
    struct Row {
        USHORT id;
        ULONG style;
        const char *text;
    };
    const Row rows[] = {
        {101, BS_PUSHBUTTON, "Push"},
        {102, BS_CHECKBOX, "Check"},
        {103, BS_AUTOCHECKBOX, "AutoCheck"},
        {104, BS_RADIOBUTTON, "Radio"},
        {105, BS_AUTORADIOBUTTON | WS_GROUP, "A1"},
        {106, BS_AUTORADIOBUTTON, "A2"},
        {107, BS_AUTORADIOBUTTON, "A3"},
        {108, BS_AUTORADIOBUTTON | WS_GROUP, "B1"},
        {109, BS_AUTORADIOBUTTON, "B2"},
        {110, BS_3STATE | WS_GROUP, "Three"},
        {111, BS_AUTO3STATE, "AutoThree"},
        {112, BS_USERBUTTON, "User"},
        {113, BS_PUSHBUTTON | WS_DISABLED, "DisabledPush"},
        {114, BS_AUTOCHECKBOX | WS_DISABLED, "DisabledCheck"},
        {115, BS_PUSHBUTTON | BS_HELP, "Help"},
    };
    SHORT y = 460;
    for (const auto &r : rows) {
        d.Add(DlgControl(WC_BUTTON, r.text, r.id, 10, y, 120, 20, vis | r.style));
        y = static_cast<SHORT>(y - 25);
    }
    d.Add(DlgControl(WC_STATIC, std::string(1500, 'x') + "END", 120, 200, 10, 150, 20,
                     WS_VISIBLE | SS_TEXT | DT_LEFT));
    std::vector<BYTE> t = pm::BuildDlgTemplate(d);
    HWND dlg = WinCreateDlg(HWND_DESKTOP, NULLHANDLE, LoggingDlgProc,
                            reinterpret_cast<const DLGTEMPLATE *>(t.data()), nullptr);
    if (!dlg)
        Log("FAILED buttons");
    g_windows.push_back(dlg);
}

// ---- modal ----

constexpr USHORT kDlgQuestion = 300;
constexpr ULONG WMP_ASK = WM_USER + 1;

MRESULT EXPENTRY MainClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WMP_ASK) {
        HWND frame = WinQueryWindow(hwnd, QW_PARENT);
        ULONG r = WinDlgBox(HWND_DESKTOP, frame, WinDefDlgProc, NULLHANDLE, kDlgQuestion, nullptr);
        Log("RESULT " + std::to_string(r));
        Log(std::string("MAIN-ENABLED ") + (WinIsWindowEnabled(frame) ? "1" : "0"));
        WinPostMsg(hwnd, WMP_ASK, MPVOID, MPVOID); // the next round
        return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void Modal(HAB hab)
{
    pm::DlgItem d = pm::DlgFrame("Question", kDlgQuestion, 200, 200, 240, 120, WS_VISIBLE,
                                 FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
    d.Add(pm::DlgControl(WC_STATIC, "Really?", 10, 10, 70, 200, 20, WS_VISIBLE | SS_TEXT));
    d.Add(pm::DlgControl(WC_BUTTON, "OK", DID_OK, 10, 10, 80, 24,
                         WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT));
    d.Add(pm::DlgControl(WC_BUTTON, "Cancel", DID_CANCEL, 100, 10, 80, 24,
                         WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON));
    std::vector<BYTE> t = pm::BuildDlgTemplate(d);
    if (!PlatRegisterDlgTemplate(NULLHANDLE, kDlgQuestion,
                                 reinterpret_cast<const DLGTEMPLATE *>(t.data())))
        Log("FAILED register");
    WinRegisterClass(hab, "MainClient", MainClientProc, 0, 0);
    ULONG fcf =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST | FCF_SHELLPOSITION;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "MainClient", "Main", 0,
                                    NULLHANDLE, 1, &client);
    if (!frame)
        Log("FAILED main");
    g_windows.push_back(frame);
    WinPostMsg(client, WMP_ASK, MPVOID, MPVOID);
}

// ---- texts ----

MRESULT EXPENTRY TextsClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CONTROL) {
        Log("CONTROL " + std::to_string(SHORT1FROMMP(mp1)) + " " +
            std::to_string(SHORT2FROMMP(mp1)));
        return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void Texts(HAB hab)
{
    WinRegisterClass(hab, "TextsClient", TextsClientProc, 0, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "TextsClient", "Texts", 0,
                                    NULLHANDLE, 1, &client);
    if (!frame)
        Log("FAILED texts");
    g_windows.push_back(frame);
    struct Row {
        const char *cls;
        const char *text;
        USHORT id;
        ULONG style;
    };
    const Row rows[] = {
        {WC_ENTRYFIELD, "initial", 201, ES_LEFT | ES_MARGIN},
        {WC_ENTRYFIELD, "read only", 202, ES_READONLY},
        {WC_ENTRYFIELD, "", 203, ES_RIGHT}, // 40 characters, with a limit of 64 (ENTRYFDATA)
        {WC_ENTRYFIELD, "hidden", 204, ES_UNREADABLE},
        {WC_MLE, "line one\nline two", 210, MLS_BORDER},
        {WC_LISTBOX, "", 220, 0},
        {WC_LISTBOX, "", 221, LS_MULTIPLESEL},
        {WC_COMBOBOX, "Beta", 230, CBS_DROPDOWN},
        {WC_COMBOBOX, "", 231, CBS_SIMPLE},
        {WC_COMBOBOX, "", 232, CBS_DROPDOWNLIST},
    };
    LONG y = 400;
    for (const Row &r : rows) {
        ENTRYFDATA efd{sizeof efd, 64, 0, 0};
        bool big = r.id == 203;
        LONG cy = std::string(r.cls) == WC_COMBOBOX || std::string(r.cls) == WC_LISTBOX ? 60 : 20;
        if (!WinCreateWindow(client, r.cls, big ? std::string(40, 'c').c_str() : r.text,
                             WS_VISIBLE | r.style, 10, y, 200, cy, client, HWND_BOTTOM, r.id,
                             big ? &efd : nullptr, nullptr))
            Log("FAILED " + std::to_string(r.id));
        y -= cy + 5;
    }
}

// ---- menus ----

constexpr ULONG WMP_POPUP = WM_USER + 2;
PFNWP g_frameProc;

void LogMsg(const char *what, MPARAM mp1, MPARAM mp2)
{
    Log(std::string(what) + " " + std::to_string(SHORT1FROMMP(mp1)) + " " +
        std::to_string(SHORT1FROMMP(mp2)));
}

MRESULT EXPENTRY MenuClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_COMMAND:
        LogMsg("COMMAND", mp1, mp2);
        return MRFROMLONG(0);
    case WM_HELP:
        LogMsg("HELP", mp1, mp2);
        return MRFROMLONG(0);
    case WM_INITMENU:
        Log("INITMENU " + std::to_string(SHORT1FROMMP(mp1)));
        return MRFROMLONG(0);
    case WM_MENUEND:
        Log("MENUEND " + std::to_string(SHORT1FROMMP(mp1)));
        return MRFROMLONG(0);
    case WM_MENUSELECT:
        Log("MENUSELECT " + std::to_string(SHORT1FROMMP(mp1)) + " " +
            std::to_string(SHORT2FROMMP(mp1)));
        return MRFROMLONG(TRUE);
    case WMP_POPUP: {
        HWND menu = WinLoadMenu(HWND_OBJECT, NULLHANDLE, 600);
        BOOL ok = menu && WinPopupMenu(HWND_DESKTOP, hwnd, menu, LONGFROMMP(mp1), LONGFROMMP(mp2),
                                       0, PU_HCONSTRAIN | PU_VCONSTRAIN | PU_KEYBOARD);
        Log(std::string("POPUP ") + (ok ? std::to_string(menu) : "FAILED"));
        return MRFROMLONG(0);
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY MenuFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_SYSCOMMAND)
        LogMsg("SYSCOMMAND", mp1, mp2);
    return g_frameProc(hwnd, msg, mp1, mp2);
}

void Menus(HAB hab)
{
    using pm::MenuText;
    std::vector<pm::MenuDef> bar;
    pm::MenuDef &file = bar.emplace_back(MenuText("~File", 10));
    file.Add(MenuText("~Open\tCtrl+O", 11));
    file.Add(pm::MenuSeparator());
    file.Add(MenuText("~Checked", 12, MIS_TEXT, MIA_CHECKED));
    file.Add(MenuText("~Disabled", 13, MIS_TEXT, MIA_DISABLED));
    pm::MenuDef &more = file.Add(MenuText("~More", 14));
    more.Add(MenuText("~Inner", 15));
    pm::MenuDef &off = bar.emplace_back(MenuText("~Off", 20, MIS_TEXT, MIA_DISABLED));
    off.Add(MenuText("~Inside", 21));
    bar.push_back(MenuText("~Help", 30, MIS_TEXT | MIS_HELP));
    std::vector<BYTE> t = pm::BuildMenuTemplate(bar);
    std::vector<BYTE> p = pm::BuildMenuTemplate({MenuText("~Copy", 61), MenuText("~Paste", 62)});
    if (!PlatRegisterMenuTemplate(NULLHANDLE, 500,
                                  reinterpret_cast<const MENUTEMPLATE *>(t.data())) ||
        !PlatRegisterMenuTemplate(NULLHANDLE, 600,
                                  reinterpret_cast<const MENUTEMPLATE *>(p.data())))
        Log("FAILED register");
    std::vector<BYTE> a = pm::BuildAccelTable({{AF_CHAR | AF_CONTROL, 'o', 11}});
    if (!PlatRegisterAccelTable(NULLHANDLE, 500, reinterpret_cast<const ACCELTABLE *>(a.data())))
        Log("FAILED register accelerators");
    WinRegisterClass(hab, "MenuClient", MenuClientProc, 0, 0);
    ULONG fcf =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_MENU | FCF_ACCELTABLE;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "MenuClient", "Menus", 0,
                                    NULLHANDLE, 500, &client);
    if (!frame)
        Log("FAILED menus");
    g_frameProc = WinSubclassWindow(frame, MenuFrameProc);
    g_windows.push_back(frame);
}

// ---- container ----

constexpr USHORT kDlgContainers = 500;
constexpr USHORT kDlgNotebooks = 600;

struct RecordText {
    const char *text;
    const char *parent;   // nullptr: top level
    const char *textView; // pszText when it differs
};

const RecordText kRecords[] = {
    {"Alpha", nullptr, nullptr},   {"Beta", nullptr, nullptr},
    {"Beta one", "Beta", nullptr}, {"Beta two", "Beta", nullptr},
    {"Gamma", nullptr, nullptr},   {"alpha two", nullptr, nullptr},
    {"#hash", nullptr, nullptr},   {"Delta", nullptr, "Text only Delta and a long tail of forty"},
};

std::string TextOfRecord(const RECORDCORE *r)
{
    return r && r->pszIcon ? r->pszIcon : "-";
}

// Inserts the records of one container, each with its texts; children after their parent.
void FillContainer(HWND cnr, const std::vector<std::pair<std::string, std::string>> &recs,
                   const std::vector<std::string> &textView)
{
    static std::vector<std::unique_ptr<std::string>> keep; // the texts live as long as the program
    std::vector<RECORDCORE *> made;
    for (size_t i = 0; i < recs.size(); ++i) {
        auto *r = static_cast<RECORDCORE *>(
            PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(4), MPFROMLONG(1))));
        if (!r) {
            Log("FAILED alloc");
            return;
        }
        keep.push_back(std::make_unique<std::string>(recs[i].first));
        char *t = keep.back()->data();
        r->pszIcon = r->pszName = r->pszTree = t;
        r->pszText = t;
        if (!textView[i].empty()) {
            keep.push_back(std::make_unique<std::string>(textView[i]));
            r->pszText = keep.back()->data();
        }
        RECORDCORE *parent = nullptr;
        for (size_t j = 0; j < i; ++j)
            if (!recs[i].second.empty() && recs[j].first == recs[i].second)
                parent = made[j];
        RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), parent, TRUE, CMA_TOP,
                        1};
        if (!WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(r), MPFROMP(&ri)))
            Log("FAILED insert");
        made.push_back(r);
    }
}

MRESULT EXPENTRY ContainerDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_CONTROL)
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
    std::string what = std::to_string(id);
    switch (code) {
    case CN_EMPHASIS: {
        auto *ne = static_cast<NOTIFYRECORDEMPHASIS *>(PVOIDFROMMP(mp2));
        Log("EMPHASIS " + what + " " + TextOfRecord(ne->pRecord) + " " +
            std::to_string(ne->fEmphasisMask));
        // The owner asks the container back with its own memory, as PM owners do, whichever
        // program set the emphasis.
        CNRINFO info{};
        if (LONGFROMMR(WinSendMsg(ne->hwndCnr, CM_QUERYCNRINFO, MPFROMP(&info),
                                  MPFROMLONG(sizeof info))) != sizeof info)
            Log("FAILED owner's CM_QUERYCNRINFO " + what);
        break;
    }
    case CN_SCROLL: {
        auto *ns = static_cast<NOTIFYSCROLL *>(PVOIDFROMMP(mp2));
        Log("SCROLL " + what + " " + std::to_string(ns->lScrollInc) +
            (ns->fScroll == CMA_HORIZONTAL ? " H" : " V"));
        break;
    }
    case CN_ENTER: {
        auto *ne = static_cast<NOTIFYRECORDENTER *>(PVOIDFROMMP(mp2));
        Log("ENTER " + what + " " + TextOfRecord(ne->pRecord) + " " + std::to_string(ne->fKey));
        break;
    }
    case CN_CONTEXTMENU:
        Log("CONTEXT " + what + " " + TextOfRecord(static_cast<RECORDCORE *>(PVOIDFROMMP(mp2))));
        break;
    case CN_EXPANDTREE:
    case CN_COLLAPSETREE:
        Log((code == CN_EXPANDTREE ? "EXPAND " : "COLLAPSE ") + what + " " +
            TextOfRecord(static_cast<RECORDCORE *>(PVOIDFROMMP(mp2))));
        break;
    case BKN_PAGESELECTED: {
        auto *ps = static_cast<PAGESELECTNOTIFY *>(PVOIDFROMMP(mp2));
        Log("PAGE " + what + " " + std::to_string(ps->ulPageIdCur) + " " +
            std::to_string(ps->ulPageIdNew));
        break;
    }
    case BKN_PAGEDELETED: {
        auto *dn = static_cast<DELETENOTIFY *>(PVOIDFROMMP(mp2));
        Log("DELETED " + what + " " + std::to_string(dn->hwndPage));
        break;
    }
    default:
        Log("CONTROL " + what + " " + std::to_string(code));
    }
    return MRFROMLONG(0);
}

void Containers()
{
    pm::DlgItem d = pm::DlgFrame("Containers", kDlgContainers, 50, 50, 700, 500, WS_VISIBLE,
                                 FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
    d.Add(pm::DlgControl(WC_CONTAINER, "", 201, 10, 300, 200, 120, WS_VISIBLE | CCS_SINGLESEL));
    d.Add(pm::DlgControl(WC_CONTAINER, "", 202, 250, 300, 200, 120, WS_VISIBLE | CCS_MULTIPLESEL));
    d.Add(pm::DlgControl(WC_CONTAINER, "", 203, 10, 10, 300, 200, WS_VISIBLE | CCS_EXTENDSEL));
    std::vector<BYTE> t = pm::BuildDlgTemplate(d);
    HWND dlg = WinCreateDlg(HWND_DESKTOP, NULLHANDLE, ContainerDlgProc,
                            reinterpret_cast<const DLGTEMPLATE *>(t.data()), nullptr);
    if (!dlg) {
        Log("FAILED containers");
        return;
    }
    g_windows.push_back(dlg);
    std::vector<std::pair<std::string, std::string>> recs;
    std::vector<std::string> textView;
    for (const auto &r : kRecords) {
        recs.emplace_back(r.text, r.parent ? r.parent : "");
        textView.emplace_back(r.textView ? r.textView : "");
    }
    FillContainer(WinWindowFromID(dlg, 201), recs, textView);
    recs.clear();
    textView.clear();
    for (int i = 0; i < 10; ++i) {
        recs.emplace_back("M" + std::to_string(i), "");
        textView.emplace_back("");
    }
    FillContainer(WinWindowFromID(dlg, 202), recs, textView);
    // 10,000 records in one chain, one insert.
    HWND big = WinWindowFromID(dlg, 203);
    auto *first = static_cast<RECORDCORE *>(
        PVOIDFROMMR(WinSendMsg(big, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMLONG(10000))));
    static std::vector<std::string> bigTexts;
    bigTexts.reserve(10000);
    int i = 0;
    for (RECORDCORE *r = first; r; r = r->preccNextRecord) {
        char name[32];
        std::snprintf(name, sizeof name, "Record %05d", ++i);
        bigTexts.emplace_back(name);
        r->pszIcon = r->pszName = r->pszText = r->pszTree = bigTexts.back().data();
    }
    RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP,
                    10000};
    if (!first || !WinSendMsg(big, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri)))
        Log("FAILED big");
}

void Notebooks()
{
    pm::DlgItem d = pm::DlgFrame("Notebooks", kDlgNotebooks, 50, 50, 700, 500, WS_VISIBLE,
                                 FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
    d.Add(pm::DlgControl(WC_NOTEBOOK, "", 301, 10, 10, 300, 200,
                         WS_VISIBLE | BKS_BACKPAGESBR | BKS_MAJORTABRIGHT | BKS_ROUNDEDTABS |
                             BKS_SPIRALBIND));
    d.Add(pm::DlgControl(WC_NOTEBOOK, "", 302, 350, 10, 300, 200,
                         WS_VISIBLE | BKS_BACKPAGESTL | BKS_MAJORTABTOP | BKS_TABTEXTCENTER));
    std::vector<BYTE> t = pm::BuildDlgTemplate(d);
    HWND dlg = WinCreateDlg(HWND_DESKTOP, NULLHANDLE, ContainerDlgProc,
                            reinterpret_cast<const DLGTEMPLATE *>(t.data()), nullptr);
    if (!dlg) {
        Log("FAILED notebooks");
        return;
    }
    g_windows.push_back(dlg);
    HWND book = WinWindowFromID(dlg, 301);
    for (int i = 1; i <= 50; ++i) {
        ULONG id = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, MPFROMLONG(0),
                                         MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
        std::string tab = "Page ~" + std::to_string(i), text = "page " + std::to_string(i);
        if (i != 7)
            WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(tab.c_str()));
        HWND page =
            WinCreateWindow(book, WC_STATIC, text.c_str(), WS_VISIBLE | SS_TEXT, 0, 0, 10, 10, book,
                            HWND_TOP, static_cast<USHORT>(1000 + i), nullptr, nullptr);
        if (!id || !page ||
            !WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page)))
            Log("FAILED page " + std::to_string(i));
    }
}

// ---- leave ----

// WM_DESTROY of a window still in the window table: "DESTROY what 1".
void LogDestroy(HWND hwnd, const char *what)
{
    Log(std::string("DESTROY ") + what + (WinIsWindow(NULLHANDLE, hwnd) ? " 1" : " 0"));
}

MRESULT EXPENTRY LeavingClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_DESTROY)
        LogDestroy(hwnd, "client");
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY LeavingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_DESTROY)
        LogDestroy(hwnd, "dialog");
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void Leave(HAB hab)
{
    WinRegisterClass(hab, "LeavingClient", LeavingClientProc, 0, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_TASKLIST;
    HWND client = NULLHANDLE;
    if (!WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "LeavingClient", "Leaving", 0,
                            NULLHANDLE, 1, &client))
        Log("FAILED leaving");
    pm::DlgItem d =
        pm::DlgFrame("LeavingDlg", 400, 50, 50, 200, 100, WS_VISIBLE, FCF_TITLEBAR | FCF_DLGBORDER);
    d.Add(pm::DlgControl(WC_BUTTON, "OK", DID_OK, 10, 10, 80, 24,
                         WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON));
    std::vector<BYTE> t = pm::BuildDlgTemplate(d);
    if (!WinCreateDlg(HWND_DESKTOP, NULLHANDLE, LeavingDlgProc,
                      reinterpret_cast<const DLGTEMPLATE *>(t.data()), nullptr))
        Log("FAILED leaving dialog");
}

} // namespace

int probe::CtlMain(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(
            stderr, "usage: probe ctl LOGFILE "
                    "frames|buttons|modal|texts|menus|container|notebook|leave-queue|leave-exit\n");
        return 2;
    }
    g_log = argv[1];
    HAB hab;
    HMQ hmq;
    if (!probe::JoinDesktop(hab, hmq)) {
        std::fprintf(stderr, "probe ctl: no desktop\n");
        return 1;
    }
    WinRegisterClass(hab, "ProbeClient", ClientProc, 0, 0);
    std::string scenario = argv[2];
    if (scenario == "frames")
        Frames();
    else if (scenario == "buttons")
        Buttons();
    else if (scenario == "modal")
        Modal(hab);
    else if (scenario == "texts")
        Texts(hab);
    else if (scenario == "menus")
        Menus(hab);
    else if (scenario == "container")
        Containers();
    else if (scenario == "notebook")
        Notebooks();
    else if (scenario == "leave-queue" || scenario == "leave-exit")
        Leave(hab);
    else
        return 2;
    Log("READY");
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    Log("QUIT");
    if (scenario == "leave-exit")
        return 0; // the queue and its windows go with the program
    if (scenario == "leave-queue") {
        WinDestroyMsgQueue(hmq);
        Log("QUEUE-DESTROYED");
        for (;;)
            pause(); // until the test ends the program
    }
    for (HWND h : g_windows)
        if (WinIsWindow(hab, h))
            WinDestroyWindow(h);
    probe::LeaveDesktop(hab, hmq);
    return 0;
}
