/*
 * dialog_test.cpp: a modal dialog of another program (WinDlgBox): its place in the window tree
 * (top-level, owned by the main window, same process), the owner disabled while it runs, and
 * each way of ending it with the result WinDlgBox returns.
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A dialog that shows up and is not yet dismissed: the top-level "Question" frame, visible.
HWND WaitDialog(HWND except) {
  HWND found = NULLHANDLE;
  desk::WaitUntil([&] {
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    found = NULLHANDLE;
    for (HWND h; !found && (h = WinGetNextWindow(e));)
      if (h != except && desk::TextOf(h) == "Question" && WinIsWindowVisible(h)) found = h;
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

TEST(Dialog, ModalOwnershipAndDismissal) {
  desk::Probe probe("modal");
  ASSERT_TRUE(probe.Ready());
  HWND main = desk::WaitTop("Main");
  ASSERT_NE(main, NULLHANDLE);
  PID mainPid = 0, pid = 0;
  TID tid = 0;
  WinQueryWindowProcess(main, &mainPid, &tid);

  const EndCase cases[] = {
      {"OK clicked", [](HWND d) { WinPostMsg(WinWindowFromID(d, DID_OK), BM_CLICK, MPFROMSHORT(TRUE), MPVOID); }, DID_OK},
      {"Cancel clicked", [](HWND d) { WinPostMsg(WinWindowFromID(d, DID_CANCEL), BM_CLICK, MPFROMSHORT(TRUE), MPVOID); }, DID_CANCEL},
      {"WM_CLOSE", [](HWND d) { WinPostMsg(d, WM_CLOSE, MPVOID, MPVOID); }, DID_CANCEL},
      {"SC_CLOSE", [](HWND d) { WinPostMsg(d, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPVOID); }, DID_CANCEL},
      {"WM_COMMAND 77", [](HWND d) { WinPostMsg(d, WM_COMMAND, MPFROMSHORT(77), MPFROM2SHORT(CMDSRC_OTHER, FALSE)); }, 77},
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

}  // namespace
