/*
 * dialog_test.cpp: a modal dialog of another program (WinDlgBox): its place in the window tree
 * (top-level, owned by the main window, same process), the owner disabled while it runs, and
 * each way of ending it with the result WinDlgBox returns.
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// A dialog that shows up and is not yet dismissed: the top-level "Question" frame, visible.
HWND WaitDialog(HWND except)
{
    HWND found = NULLHANDLE;
    desk::WaitUntil([&] {
        HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
        found = NULLHANDLE;
        for (HWND h; !found && (h = WinGetNextWindow(e));)
            if (h != except && desk::TextOf(h) == "Question" && WinIsWindowVisible(h))
                found = h;
        WinEndEnumWindows(e);
        return found != NULLHANDLE;
    });
    return found;
}

struct EndCase {
    const char *how;
    std::function<void(HWND)> end;
    ULONG result;
};

TEST(Dialog, ModalOwnershipAndDismissal)
{
    desk::Probe probe("modal");
    ASSERT_TRUE(probe.Ready());
    HWND main = desk::WaitTop("Main");
    ASSERT_NE(main, NULLHANDLE);
    PID mainPid = 0, pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(main, &mainPid, &tid);

    const EndCase cases[] = {
        {"OK clicked",
         [](HWND d) {
             WinPostMsg(WinWindowFromID(d, DID_OK), BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
         },
         DID_OK},
        {"Cancel clicked",
         [](HWND d) {
             WinPostMsg(WinWindowFromID(d, DID_CANCEL), BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
         },
         DID_CANCEL},
        {"WM_CLOSE", [](HWND d) { WinPostMsg(d, WM_CLOSE, MPVOID, MPVOID); }, DID_CANCEL},
        {"SC_CLOSE", [](HWND d) { WinPostMsg(d, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPVOID); },
         DID_CANCEL},
        {"WM_COMMAND 77",
         [](HWND d) {
             WinPostMsg(d, WM_COMMAND, MPFROMSHORT(77), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
         },
         77},
        {"destroyed by another program", [](HWND d) { WinDestroyWindow(d); }, DID_ERROR},
    };
    HWND previous = NULLHANDLE;
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        HWND dlg = WaitDialog(previous);
        ASSERT_NE(dlg, NULLHANDLE);
        EXPECT_EQ(desk::ClassOf(dlg), "#1");
        EXPECT_EQ(WinQueryWindow(dlg, QW_PARENT), WinQueryDesktopWindow(desk::Hab(), NULLHANDLE));
        EXPECT_EQ(WinQueryWindow(dlg, QW_OWNER), main);
        ASSERT_TRUE(WinQueryWindowProcess(dlg, &pid, &tid));
        EXPECT_EQ(pid, mainPid);
        EXPECT_FALSE(WinIsWindowEnabled(main)) << "the owner is disabled while the dialog runs";
        EXPECT_TRUE(WinIsWindowEnabled(dlg));
        // The dialog's buttons are its children, owned by it.
        HWND ok = WinWindowFromID(dlg, DID_OK);
        ASSERT_NE(ok, NULLHANDLE);
        EXPECT_EQ(WinQueryWindow(ok, QW_PARENT), dlg);
        EXPECT_EQ(WinQueryWindow(ok, QW_OWNER), dlg);
        EXPECT_TRUE(WinQueryWindowULong(ok, QWL_STYLE) & BS_DEFAULT);
        EXPECT_TRUE(desk::WaitUntil([&] {
            return WinQueryActiveWindow(HWND_DESKTOP) == dlg && WinQueryFocus(HWND_DESKTOP) == ok;
        })) << "the dialog is active, its first tab stop has the focus";

        c.end(dlg);
        ++round;
        ASSERT_TRUE(desk::WaitUntil([&] {
            auto l = probe.Lines();
            return std::count(l.begin(), l.end(), "MAIN-ENABLED 1") == round;
        })) << "the owner is enabled again when the dialog ends";
        std::vector<std::string> lines = probe.Lines();
        auto it = std::find(lines.rbegin(), lines.rend(), "MAIN-ENABLED 1");
        ASSERT_NE(it + 1, lines.rend());
        EXPECT_EQ(*(it + 1), "RESULT " + std::to_string(c.result));
        EXPECT_FALSE(WinIsWindow(desk::Hab(), dlg)) << "WinDlgBox destroys the dialog";
        previous = dlg;
    }
}

} // namespace

namespace {

TEST(Dialog, QuitDuringModalLoopEndsTheProgram)
{
    desk::Probe probe("modal");
    ASSERT_TRUE(probe.Ready());
    HWND main = desk::WaitTop("Main");
    ASSERT_NE(WaitDialog(NULLHANDLE), NULLHANDLE);
    // WM_QUIT reaches the thread's queue while WinDlgBox runs its loop: the dialog ends with
    // DID_ERROR and the quit goes on to the program's own loop.
    WinPostMsg(main, WM_QUIT, MPVOID, MPVOID);
    EXPECT_EQ(probe.Proc().Wait(5000), 0);
    std::vector<std::string> lines = probe.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "RESULT " + std::to_string(DID_ERROR)),
              lines.end());
    EXPECT_EQ(lines.back(), "QUIT");
}

// The dialog manager inside this process: a modeless dialog of the test itself.
struct InitSeen {
    int initdlg = 0;
    HWND focusOffered = NULLHANDLE;
    PVOID params = nullptr;
};
InitSeen g_seen;

MRESULT EXPENTRY RecordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_INITDLG) {
        ++g_seen.initdlg;
        g_seen.focusOffered = HWNDFROMMP(mp1);
        g_seen.params = PVOIDFROMMP(mp2);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

std::vector<BYTE> GroupsTemplate(const std::string &extraClass = "")
{
    pm::DlgItem d = pm::DlgFrame("Local", 50, 10, 10, 200, 200, 0, FCF_TITLEBAR);
    const ULONG tab = WS_VISIBLE | WS_TABSTOP;
    d.Add(pm::DlgControl(WC_STATIC, "label", 1, 0, 180, 100, 10, WS_VISIBLE | SS_TEXT));
    d.Add(pm::DlgControl(WC_BUTTON, "r1", 2, 0, 160, 100, 10, tab | WS_GROUP | BS_AUTORADIOBUTTON));
    d.Add(pm::DlgControl(WC_BUTTON, "r2", 3, 0, 150, 100, 10, WS_VISIBLE | BS_AUTORADIOBUTTON));
    d.Add(pm::DlgControl(WC_BUTTON, "off", 4, 0, 140, 100, 10, tab | WS_DISABLED | BS_PUSHBUTTON));
    d.Add(pm::DlgControl(WC_BUTTON, "ok", 5, 0, 130, 100, 10, tab | WS_GROUP | BS_PUSHBUTTON));
    d.Add(pm::DlgControl(WC_STATIC, "-12", 6, 0, 120, 100, 10, SS_TEXT));
    // Creation data reaches the control: an indeterminate three-state box from the start.
    pm::DlgItem &box =
        d.Add(pm::DlgControl(WC_BUTTON, "box", 8, 0, 110, 100, 10, WS_VISIBLE | BS_AUTO3STATE));
    BTNCDATA bd{sizeof(BTNCDATA), 2, 1, 0};
    box.ctlData.assign(reinterpret_cast<BYTE *>(&bd), reinterpret_cast<BYTE *>(&bd) + sizeof bd);
    if (!extraClass.empty())
        d.Add(pm::DlgControl(extraClass, "", 7, 0, 0, 10, 10, WS_VISIBLE));
    return pm::BuildDlgTemplate(d);
}

TEST(Dialog, ManagerInThisProcess)
{
    g_seen = {};
    int params = 42;
    std::vector<BYTE> t = GroupsTemplate();
    HWND dlg = WinCreateDlg(HWND_DESKTOP, NULLHANDLE, RecordingDlgProc,
                            reinterpret_cast<const DLGTEMPLATE *>(t.data()), &params);
    ASSERT_NE(dlg, NULLHANDLE);
    auto item = [&](ULONG id) { return WinWindowFromID(dlg, id); };
    EXPECT_EQ(g_seen.initdlg, 1);
    EXPECT_EQ(g_seen.params, &params);
    EXPECT_EQ(g_seen.focusOffered, item(2)) << "the first tab stop";
    EXPECT_FALSE(WinIsWindowVisible(dlg)) << "the template has no WS_VISIBLE";

    // Tab stops skip disabled windows and wrap; groups run up to the next WS_GROUP.
    struct Enum {
        ULONG code;
        ULONG from;
        ULONG want;
    };
    // clang-format off
  const Enum en[] = {
      {EDI_FIRSTTABITEM, 0, 2}, {EDI_LASTTABITEM, 0, 5}, {EDI_NEXTTABITEM, 2, 5},
      {EDI_NEXTTABITEM, 5, 2},  {EDI_PREVTABITEM, 2, 5}, {EDI_FIRSTGROUPITEM, 3, 2},
      {EDI_LASTGROUPITEM, 2, 4}, {EDI_NEXTGROUPITEM, 4, 2}, {EDI_PREVGROUPITEM, 2, 4},
      {EDI_FIRSTGROUPITEM, 1, 1}, {EDI_LASTGROUPITEM, 6, 8},
  };
    // clang-format on
    for (const auto &e : en)
        EXPECT_EQ(WinEnumDlgItem(dlg, e.from ? item(e.from) : NULLHANDLE, e.code), item(e.want))
            << "code " << e.code << " from " << e.from;

    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dlg, 8, BM_QUERYCHECK, MPVOID, MPVOID)), 2u);
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dlg, 8, BM_QUERYHILITE, MPVOID, MPVOID)), 1u);

    SHORT v = 0;
    EXPECT_TRUE(WinQueryDlgItemShort(dlg, 6, &v, TRUE));
    EXPECT_EQ(v, -12);
    EXPECT_FALSE(WinQueryDlgItemShort(dlg, 6, &v, FALSE)) << "negative, unsigned asked";
    EXPECT_FALSE(WinQueryDlgItemShort(dlg, 1, &v, TRUE)) << "not a number";
    EXPECT_TRUE(WinSetDlgItemShort(dlg, 6, 65535, FALSE));
    char buf[16];
    WinQueryDlgItemText(dlg, 6, sizeof buf, buf);
    EXPECT_STREQ(buf, "65535");
    EXPECT_FALSE(WinSetDlgItemText(dlg, 99, "x"));

    // Another thread of this program may not end the dialog: its record is this thread's.
    BOOL fromThread = TRUE;
    std::thread([&] { fromThread = WinDismissDlg(dlg, 3); }).join();
    EXPECT_FALSE(fromThread);

    // Modeless: dismissal hides, the window stays until it is destroyed.
    EXPECT_TRUE(WinDismissDlg(dlg, 7));
    EXPECT_TRUE(WinIsWindow(desk::Hab(), dlg));
    EXPECT_EQ(WinProcessDlg(dlg), 7u) << "an already dismissed dialog returns its result";
    EXPECT_TRUE(WinDestroyWindow(dlg));
    EXPECT_FALSE(WinDismissDlg(dlg, 1));
}

TEST(Dialog, RefusedTemplatesAndWindows)
{
    // A control of a class nobody registered: no dialog, and nothing left behind.
    std::vector<BYTE> bad = GroupsTemplate("NoSuchClass");
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    int before = 0;
    while (WinGetNextWindow(e))
        ++before;
    WinEndEnumWindows(e);
    EXPECT_EQ(WinCreateDlg(HWND_DESKTOP, NULLHANDLE, WinDefDlgProc,
                           reinterpret_cast<const DLGTEMPLATE *>(bad.data()), nullptr),
              NULLHANDLE);
    e = WinBeginEnumWindows(HWND_DESKTOP);
    int after = 0;
    while (WinGetNextWindow(e))
        ++after;
    WinEndEnumWindows(e);
    EXPECT_EQ(after, before);

    // A template whose top item is not a frame, a damaged one, an unregistered resource.
    std::vector<BYTE> notFrame =
        pm::BuildDlgTemplate(pm::DlgControl(WC_BUTTON, "b", 1, 0, 0, 9, 9, 0));
    EXPECT_EQ(WinCreateDlg(HWND_DESKTOP, NULLHANDLE, WinDefDlgProc,
                           reinterpret_cast<const DLGTEMPLATE *>(notFrame.data()), nullptr),
              NULLHANDLE);
    std::vector<BYTE> cut = GroupsTemplate();
    reinterpret_cast<DLGTEMPLATE *>(cut.data())->cbTemplate -= 8;
    EXPECT_FALSE(
        PlatRegisterDlgTemplate(NULLHANDLE, 77, reinterpret_cast<const DLGTEMPLATE *>(cut.data())));
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, NULLHANDLE, WinDefDlgProc, NULLHANDLE, 77, nullptr),
              NULLHANDLE);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, NULLHANDLE, WinDefDlgProc, NULLHANDLE, 77, nullptr),
              static_cast<ULONG>(DID_ERROR));

    // Another program's frame is not this program's dialog: refused, and left alone.
    desk::Probe probe("frames");
    ASSERT_TRUE(probe.Ready());
    HWND foreign = desk::FindTop("standard");
    ASSERT_NE(foreign, NULLHANDLE);
    EXPECT_FALSE(WinDismissDlg(foreign, 1));
    EXPECT_EQ(WinProcessDlg(foreign), static_cast<ULONG>(DID_ERROR));
    EXPECT_TRUE(WinIsWindowVisible(foreign));
}

} // namespace
