/*
 * button_test.cpp: buttons and statics of a dialog in another program, driven the way the
 * server drives them: BM_CLICK posted, states read with BM_QUERYCHECK sent. The probe's dialog
 * procedure logs every WM_COMMAND, WM_CONTROL and WM_HELP it gets, which is what the owner
 * hears.
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Buttons : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(probe_.Ready());
        dlg_ = desk::FindTop("Buttons");
        ASSERT_NE(dlg_, NULLHANDLE);
    }
    HWND Item(USHORT id)
    {
        return WinWindowFromID(dlg_, id);
    }
    ULONG Check(USHORT id)
    {
        return LONGFROMMR(WinSendMsg(Item(id), BM_QUERYCHECK, MPVOID, MPVOID));
    }
    void Click(USHORT id)
    {
        if (id == 101)
            ++pushes_;
        WinPostMsg(Item(id), BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
    }
    // Clicks the push button 101 and waits for its command: everything posted before it to the
    // probe has been handled by then. It waits for the commands of every click of 101 so far, not
    // for one more than the log shows: a click of 101 just before may not be logged yet. Callers
    // wrap it in ASSERT_NO_FATAL_FAILURE: the log lines they read after it are there only when it
    // succeeded.
    void Settle()
    {
        Click(101);
        ASSERT_TRUE(desk::WaitUntil([&] {
            auto l = Lines();
            return std::count(l.begin(), l.end(), "COMMAND 101 1") >= pushes_;
        }));
    }
    std::vector<std::string> Lines()
    {
        return probe_.Lines();
    }
    // The log lines after the first n.
    std::vector<std::string> Since(size_t n)
    {
        auto l = Lines();
        return std::vector<std::string>(l.begin() + static_cast<long>(std::min(n, l.size())),
                                        l.end());
    }

    desk::Probe probe_{"buttons"};
    HWND dlg_ = NULLHANDLE;
    long pushes_ = 0; // clicks of 101 posted
};

// One button, clicked three times: its check state after each click and the line its owner
// gets for each click ("" for none).
struct ClickCase {
    USHORT id;
    const char *kind;
    ULONG states[3];
    const char *notice;
};

// clang-format off
const ClickCase kClicks[] = {
    {101, "BS_PUSHBUTTON",             {0, 0, 0}, "COMMAND 101 1"},
    {102, "BS_CHECKBOX",               {0, 0, 0}, "CONTROL 102 1"},
    {103, "BS_AUTOCHECKBOX",           {1, 0, 1}, "CONTROL 103 1"},
    {104, "BS_RADIOBUTTON",            {0, 0, 0}, "CONTROL 104 1"},
    {110, "BS_3STATE",                 {0, 0, 0}, "CONTROL 110 1"},
    {111, "BS_AUTO3STATE",             {1, 2, 0}, "CONTROL 111 1"},
    {112, "BS_USERBUTTON",             {0, 0, 0}, "COMMAND 112 1"},
    {115, "BS_PUSHBUTTON | BS_HELP",   {0, 0, 0}, "HELP 115 1"},
    {113, "disabled BS_PUSHBUTTON",    {0, 0, 0}, ""},
    {114, "disabled BS_AUTOCHECKBOX",  {0, 0, 0}, ""},
};
// clang-format on

TEST_F(Buttons, ClickByStyle)
{
    for (const auto &c : kClicks) {
        SCOPED_TRACE(c.kind);
        ASSERT_NE(Item(c.id), NULLHANDLE);
        for (ULONG expect : c.states) {
            size_t mark = Lines().size();
            Click(c.id);
            ASSERT_NO_FATAL_FAILURE(Settle());
            std::vector<std::string> got = Since(mark);
            got.pop_back(); // Settle's own command
            std::vector<std::string> want;
            if (*c.notice)
                want.push_back(c.notice);
            EXPECT_EQ(got, want);
            EXPECT_EQ(Check(c.id), expect);
        }
    }
}

TEST_F(Buttons, RadioGroups)
{
    // Group A: 105 106 107 (105 has WS_GROUP); group B: 108 109.
    WinSendMsg(Item(105), BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    WinSendMsg(Item(108), BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    struct Step {
        USHORT click;
        ULONG a1, a2, a3, b1, b2;
        LONG indexA;
    };
    const Step steps[] = {
        {106, 0, 1, 0, 1, 0, 1}, {107, 0, 0, 1, 1, 0, 2},
        {107, 0, 0, 1, 1, 0, 2}, // clicking the checked one keeps it checked
        {109, 0, 0, 1, 0, 1, 2}, {105, 1, 0, 0, 0, 1, 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.click);
        size_t mark = Lines().size();
        Click(s.click);
        ASSERT_NO_FATAL_FAILURE(Settle());
        EXPECT_EQ(Since(mark).front(), "CONTROL " + std::to_string(s.click) + " 1");
        EXPECT_EQ(Check(105), s.a1);
        EXPECT_EQ(Check(106), s.a2);
        EXPECT_EQ(Check(107), s.a3);
        EXPECT_EQ(Check(108), s.b1);
        EXPECT_EQ(Check(109), s.b2);
        EXPECT_EQ(static_cast<LONG>(
                      LONGFROMMR(WinSendMsg(Item(106), BM_QUERYCHECKINDEX, MPVOID, MPVOID))),
                  s.indexA);
    }
    // A manual radio button (104) is not part of any auto group's clearing.
    WinSendMsg(Item(104), BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    Click(106);
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(Check(104), 1u);
}

TEST_F(Buttons, SetCheckHiliteDefault)
{
    // BM_SETCHECK returns the old state and keeps the value within the kind's states.
    struct SetCase {
        USHORT id;
        USHORT set;
        ULONG old;
        ULONG now;
    };
    const SetCase sets[] = {
        {102, 1, 0, 1}, {102, 2, 1, 1}, {102, 0, 1, 0}, // two states
        {110, 2, 0, 2}, {110, 7, 2, 2}, {110, 1, 2, 1}, // three states
        {101, 1, 0, 0},                                 // a push button has none
    };
    for (const auto &s : sets) {
        SCOPED_TRACE(std::to_string(s.id) + " <- " + std::to_string(s.set));
        EXPECT_EQ(LONGFROMMR(WinSendMsg(Item(s.id), BM_SETCHECK, MPFROMSHORT(s.set), MPVOID)),
                  s.old);
        EXPECT_EQ(Check(s.id), s.now);
    }
    HWND push = Item(101);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(push, BM_QUERYHILITE, MPVOID, MPVOID)), 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(push, BM_SETHILITE, MPFROMSHORT(TRUE), MPVOID)), 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(push, BM_QUERYHILITE, MPVOID, MPVOID)), 1u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(push, BM_SETHILITE, MPFROMSHORT(FALSE), MPVOID)), 1u);

    EXPECT_FALSE(WinQueryWindowULong(push, QWL_STYLE) & BS_DEFAULT);
    WinSendMsg(push, BM_SETDEFAULT, MPFROMSHORT(TRUE), MPVOID);
    EXPECT_TRUE(WinQueryWindowULong(push, QWL_STYLE) & BS_DEFAULT);
    EXPECT_EQ(WinQueryWindowULong(push, QWL_STYLE) & 0x7F, static_cast<ULONG>(BS_PUSHBUTTON));
    WinSendMsg(push, BM_SETDEFAULT, MPFROMSHORT(FALSE), MPVOID);
    EXPECT_FALSE(WinQueryWindowULong(push, QWL_STYLE) & BS_DEFAULT);

    // Enabling a disabled button makes its clicks count.
    WinEnableWindow(Item(114), TRUE);
    Click(114);
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(Check(114), 1u);
}

TEST_F(Buttons, DialogAndStaticText)
{
    EXPECT_EQ(desk::ClassOf(dlg_), "#1");
    EXPECT_EQ(WinQueryWindow(dlg_, QW_PARENT), WinQueryDesktopWindow(desk::Hab(), NULLHANDLE));
    PID pid = 0;
    TID tid = 0;
    ASSERT_TRUE(WinQueryWindowProcess(dlg_, &pid, &tid));
    EXPECT_EQ(pid, static_cast<PID>(probe_.Proc().Pid()));
    // The controls are the frame's children, in template order after the frame's own chrome.
    std::vector<std::string> kids = desk::Children(dlg_);
    ASSERT_GE(kids.size(), 18u);
    EXPECT_EQ(kids[0], "#4 8002 ");
    EXPECT_EQ(kids[1], "#9 8003 Buttons");
    EXPECT_EQ(kids[2], "#3 0065 Push");
    EXPECT_EQ(kids[3], "#3 0066 Check");
    EXPECT_EQ(kids[16], "#3 0073 Help");
    EXPECT_EQ(desk::ClassOf(WinWindowFromID(dlg_, 120)), "#5");

    // A static holds its whole text; a query cuts it to the buffer as the server reads it.
    HWND text = Item(120);
    EXPECT_EQ(WinQueryWindowTextLength(text), 1503);
    std::vector<char> buf(1000);
    EXPECT_EQ(WinQueryWindowText(text, 1000, buf.data()), 999);
    EXPECT_EQ(std::string(buf.data()), std::string(999, 'x'));
    EXPECT_EQ(desk::TextOf(text).substr(1500), "END");
    char item[8];
    EXPECT_EQ(WinQueryDlgItemText(dlg_, 101, sizeof item, item), 4u);
    EXPECT_STREQ(item, "Push");
    EXPECT_EQ(WinQueryDlgItemText(dlg_, 999, sizeof item, item), 0u);
    EXPECT_STREQ(item, "");
    // Button styles as the server filters them: the low seven bits are the kind.
    EXPECT_EQ(WinQueryWindowULong(Item(111), QWL_STYLE) & 0x7F, static_cast<ULONG>(BS_AUTO3STATE));
    EXPECT_EQ(WinQueryWindowULong(Item(105), QWL_STYLE) & 0x7F,
              static_cast<ULONG>(BS_AUTORADIOBUTTON));
}

} // namespace
