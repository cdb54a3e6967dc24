/*
 * menu_test.cpp: menus of another program, driven the way the server drives them: menu messages
 * sent across, texts and item records read back through shared memory given to the probe. The
 * probe's client logs what its owner hears (WM_COMMAND, WM_HELP, WM_INITMENU, WM_MENUSELECT,
 * WM_MENUEND), its frame WM_SYSCOMMAND.
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr ULONG WMP_POPUP = WM_USER + 2;

class Menus : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(probe_.Ready());
        frame_ = desk::FindTop("Menus");
        ASSERT_NE(frame_, NULLHANDLE);
        bar_ = WinWindowFromID(frame_, FID_MENU);
        ASSERT_NE(bar_, NULLHANDLE);
        PVOID p = nullptr;
        ASSERT_EQ(
            DosAllocSharedMem(&p, nullptr, 4096, PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE),
            0u);
        shared_ = static_cast<char *>(p);
        ASSERT_EQ(DosGiveSharedMem(shared_, probe_.Proc().Pid(), PAG_READ | PAG_WRITE), 0u);
    }
    void TearDown() override
    {
        if (shared_)
            DosFreeMem(shared_);
    }
    MRESULT Send(HWND menu, ULONG msg, MPARAM mp1, MPARAM mp2 = MPVOID)
    {
        return WinSendMsg(menu, msg, mp1, mp2);
    }
    // The texts of a menu level in position order, read as the server reads them.
    std::vector<std::string> Texts(HWND menu)
    {
        std::vector<std::string> out;
        SHORT n = static_cast<SHORT>(SHORT1FROMMR(Send(menu, MM_QUERYITEMCOUNT, MPVOID)));
        for (SHORT i = 0; i < n; ++i) {
            USHORT id = SHORT1FROMMR(Send(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i)));
            std::memset(shared_, 0, 1000);
            Send(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, 999), MPFROMP(shared_));
            out.push_back(shared_);
        }
        return out;
    }
    bool Query(HWND menu, USHORT id, bool deep, MENUITEM &mi)
    {
        std::memset(shared_, 0, sizeof mi);
        bool ok =
            LONGFROMMR(Send(menu, MM_QUERYITEM, MPFROM2SHORT(id, deep), MPFROMP(shared_))) != 0;
        std::memcpy(&mi, shared_, sizeof mi);
        return ok;
    }
    HWND SubOf(HWND menu, USHORT id)
    {
        MENUITEM mi{};
        return Query(menu, id, true, mi) ? mi.hwndSubMenu : NULLHANDLE;
    }
    USHORT Attr(HWND menu, USHORT id, USHORT mask, bool deep = true)
    {
        return SHORT1FROMMR(
            Send(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, deep), MPFROMSHORT(mask)));
    }
    bool Valid(HWND menu, USHORT id)
    {
        return LONGFROMMR(Send(menu, MM_ISITEMVALID, MPFROM2SHORT(id, TRUE))) != 0;
    }
    bool Logged(const std::string &line)
    {
        return probe_.WaitLog(line, 3000);
    }
    size_t Count(const std::string &line)
    {
        auto l = probe_.Lines();
        return static_cast<size_t>(std::count(l.begin(), l.end(), line));
    }
    bool IsOpenTopLevel(HWND menu)
    {
        return WinQueryWindow(menu, QW_PARENT) == WinQueryDesktopWindow(0, 0) &&
               WinIsWindowVisible(menu);
    }

    desk::Probe probe_{"menus"};
    HWND frame_ = NULLHANDLE, bar_ = NULLHANDLE;
    char *shared_ = nullptr;
};

// The menu bar from the registered template: levels, texts as set, sub-menus, positions.
TEST_F(Menus, BuiltFromTemplate)
{
    EXPECT_EQ(desk::ClassOf(bar_), "#4");
    EXPECT_TRUE(WinQueryWindowULong(bar_, QWL_STYLE) & MS_ACTIONBAR);
    EXPECT_EQ(Texts(bar_), (std::vector<std::string>{"~File", "~Off", "~Help"}));
    HWND file = SubOf(bar_, 10);
    ASSERT_NE(file, NULLHANDLE);
    EXPECT_EQ(desk::ClassOf(file), "#4");
    EXPECT_FALSE(WinIsWindowVisible(file));
    EXPECT_EQ(Texts(file),
              (std::vector<std::string>{"~Open\tCtrl+O", "", "~Checked", "~Disabled", "~More"}));
    EXPECT_EQ(Texts(SubOf(file, 14)), std::vector<std::string>{"~Inner"});
    // Only with "include sub-menus" does the bar find the items of its pull-downs.
    MENUITEM mi{};
    EXPECT_FALSE(Query(bar_, 11, false, mi));
    ASSERT_TRUE(Query(bar_, 11, true, mi));
    EXPECT_EQ(mi.iPosition, 0);
    EXPECT_EQ(mi.afStyle, MIS_TEXT);
    EXPECT_EQ(mi.hwndSubMenu, NULLHANDLE);
    ASSERT_TRUE(Query(bar_, 10, false, mi));
    EXPECT_EQ(mi.afStyle, MIS_TEXT | MIS_SUBMENU);
    EXPECT_EQ(mi.hwndSubMenu, file);
    struct {
        ULONG msg;
        MPARAM mp1;
        SHORT expect;
    } cases[] = {
        {MM_ITEMPOSITIONFROMID, MPFROM2SHORT(30, FALSE), 2},
        {MM_ITEMPOSITIONFROMID, MPFROM2SHORT(12, FALSE), MIT_NONE},
        {MM_ITEMPOSITIONFROMID, MPFROM2SHORT(12, TRUE), 2},
        {MM_ITEMIDFROMPOSITION, MPFROMSHORT(1), 20},
        {MM_ITEMIDFROMPOSITION, MPFROMSHORT(3), static_cast<SHORT>(MID_ERROR)},
        {MM_QUERYITEMTEXTLENGTH, MPFROMSHORT(11), 12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(Send(bar_, c.msg, c.mp1))), c.expect) << c.msg;
    // A text is cut to the buffer with its zero.
    std::memset(shared_, 'x', 16);
    EXPECT_EQ(SHORT1FROMMR(Send(bar_, MM_QUERYITEMTEXT, MPFROM2SHORT(11, 4), MPFROMP(shared_))), 3);
    EXPECT_STREQ(shared_, "~Op");
}

// Attributes: masks, include sub-menus, validity of disabled items and of items in a disabled
// pull-down.
TEST_F(Menus, AttributesAndValidity)
{
    struct {
        USHORT id;
        USHORT mask;
        USHORT expect;
        bool valid;
    } cases[] = {
        {12, MIA_CHECKED, MIA_CHECKED, true},
        {12, MIA_CHECKED | MIA_DISABLED, MIA_CHECKED, true},
        {13, MIA_DISABLED, MIA_DISABLED, false},
        {11, 0xFFFF, 0, true},
        {20, MIA_DISABLED, MIA_DISABLED, false},
        {21, MIA_DISABLED, 0, false}, // enabled itself, inside the disabled ~Off
        {0, MIA_DISABLED, 0, false},  // the separator
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Attr(bar_, c.id, c.mask), c.expect);
        EXPECT_EQ(Valid(bar_, c.id), c.valid);
    }
    EXPECT_EQ(Attr(bar_, 12, MIA_CHECKED, false), 0); // not an item of the bar itself
    // Set and clear through the masks.
    EXPECT_TRUE(LONGFROMMR(
        Send(bar_, MM_SETITEMATTR, MPFROM2SHORT(20, TRUE), MPFROM2SHORT(MIA_DISABLED, 0))));
    EXPECT_TRUE(Valid(bar_, 21));
    Send(bar_, MM_SETITEMATTR, MPFROM2SHORT(12, TRUE),
         MPFROM2SHORT(MIA_CHECKED | MIA_HILITED, MIA_HILITED));
    EXPECT_EQ(Attr(bar_, 12, 0xFFFF), MIA_HILITED);
    EXPECT_FALSE(LONGFROMMR(
        Send(bar_, MM_SETITEMATTR, MPFROM2SHORT(99, TRUE), MPFROM2SHORT(MIA_CHECKED, 0))));
}

// Insert, delete, remove and set from another program, through shared memory.
TEST_F(Menus, ChangeItems)
{
    HWND file = SubOf(bar_, 10);
    auto *mi = reinterpret_cast<MENUITEM *>(shared_);
    char *text = shared_ + 64;
    *mi = MENUITEM{1, MIS_TEXT, 0, 16, NULLHANDLE, 0};
    std::strcpy(text, "~New");
    EXPECT_EQ(SHORT1FROMMR(Send(file, MM_INSERTITEM, MPFROMP(mi), MPFROMP(text))), 1);
    EXPECT_EQ(Texts(file)[1], "~New");
    *mi = MENUITEM{MIT_END, MIS_TEXT, MIA_CHECKED, 17, NULLHANDLE, 0};
    EXPECT_EQ(SHORT1FROMMR(Send(file, MM_INSERTITEM, MPFROMP(mi), MPFROMP(text))), 6);
    std::strcpy(text, "Renamed");
    EXPECT_TRUE(LONGFROMMR(Send(bar_, MM_SETITEMTEXT, MPFROMSHORT(16), MPFROMP(text))));
    EXPECT_EQ(Texts(file)[1], "Renamed");
    EXPECT_EQ(SHORT1FROMMR(Send(bar_, MM_DELETEITEM, MPFROM2SHORT(16, TRUE))),
              3); // the bar's count
    EXPECT_EQ(SHORT1FROMMR(Send(file, MM_QUERYITEMCOUNT, MPVOID)), 6);
    HWND more = SubOf(file, 14);
    EXPECT_EQ(SHORT1FROMMR(Send(file, MM_REMOVEITEM, MPFROM2SHORT(14, FALSE))), 5);
    EXPECT_TRUE(WinIsWindow(NULLHANDLE, more)); // removed: the sub-menu stays
    EXPECT_EQ(SHORT1FROMMR(Send(file, MM_DELETEITEM, MPFROM2SHORT(17, FALSE))), 4);
    *mi = MENUITEM{0, MIS_TEXT, MIA_DISABLED, 11, NULLHANDLE, 0};
    EXPECT_TRUE(LONGFROMMR(Send(bar_, MM_SETITEM, MPFROM2SHORT(0, TRUE), MPFROMP(mi))));
    EXPECT_FALSE(Valid(bar_, 11));
}

// Selecting: an item posts WM_COMMAND (CMDSRC_MENU) after WM_MENUSELECT; MIS_HELP sends WM_HELP;
// a disabled item does nothing; an item with a sub-menu opens it as a top-level "#4" with
// WM_INITMENU, and choosing inside closes every open pull-down with WM_MENUEND.
TEST_F(Menus, SelectAndPullDowns)
{
    struct {
        HWND menu;
        USHORT id;
        bool deep;
        const char *line;
    } cases[] = {
        {bar_, 11, true, "COMMAND 11 2"},
        {bar_, 30, false, "HELP 30 2"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(LONGFROMMR(
            Send(c.menu, MM_SELECTITEM, MPFROM2SHORT(c.id, c.deep), MPFROM2SHORT(0, TRUE))));
        EXPECT_TRUE(Logged(c.line)) << c.line;
        EXPECT_TRUE(Logged("MENUSELECT " + std::to_string(c.id) + " 1"));
    }
    EXPECT_FALSE(
        LONGFROMMR(Send(bar_, MM_SELECTITEM, MPFROM2SHORT(13, TRUE), MPFROM2SHORT(0, TRUE))));
    HWND file = SubOf(bar_, 10), more = SubOf(file, 14);
    // Opening the inner pull-down opens ~File first.
    EXPECT_TRUE(
        LONGFROMMR(Send(bar_, MM_SELECTITEM, MPFROM2SHORT(14, TRUE), MPFROM2SHORT(0, FALSE))));
    EXPECT_TRUE(Logged("INITMENU 10"));
    EXPECT_TRUE(Logged("INITMENU 14"));
    EXPECT_TRUE(IsOpenTopLevel(file));
    EXPECT_TRUE(IsOpenTopLevel(more));
    EXPECT_EQ(SHORT1FROMMR(Send(bar_, MM_QUERYSELITEMID, MPFROM2SHORT(0, TRUE))), 14);
    SWP bar{}, pull{};
    WinQueryWindowPos(bar_, &bar);
    WinQueryWindowPos(file, &pull);
    EXPECT_GT(pull.cx, 0);
    EXPECT_GT(pull.cy, 0);
    Send(more, MM_SELECTITEM, MPFROM2SHORT(15, FALSE), MPFROM2SHORT(0, TRUE));
    EXPECT_TRUE(Logged("COMMAND 15 2"));
    EXPECT_TRUE(Logged("MENUEND 14"));
    EXPECT_TRUE(Logged("MENUEND 10"));
    EXPECT_FALSE(WinIsWindowVisible(file));
    EXPECT_FALSE(WinIsWindowVisible(more));
    EXPECT_NE(WinQueryWindow(file, QW_PARENT), WinQueryDesktopWindow(0, 0));
    // The choice ended the menu: nothing is selected in the bar any more.
    EXPECT_EQ(
        static_cast<SHORT>(SHORT1FROMMR(Send(bar_, MM_QUERYSELITEMID, MPFROM2SHORT(0, TRUE)))),
        MIT_NONE);
    EXPECT_EQ(
        static_cast<SHORT>(SHORT1FROMMR(Send(bar_, MM_QUERYSELITEMID, MPFROM2SHORT(0, FALSE)))),
        MIT_NONE);
}

// A pop-up: a top-level "#4" of the desktop at the point, owned by the client; gone when an
// item is chosen or the menu is dismissed, each time with WM_MENUEND.
TEST_F(Menus, PopupLifeCycle)
{
    HWND client = WinWindowFromID(frame_, FID_CLIENT);
    for (int round = 0; round < 2; ++round) {
        size_t shown = Count("INITMENU 600");
        WinPostMsg(client, WMP_POPUP, MPFROMLONG(200), MPFROMLONG(300));
        ASSERT_TRUE(desk::WaitUntil([&] { return Count("INITMENU 600") > shown; }));
        HWND popup = NULLHANDLE;
        for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            if (desk::ClassOf(h) == "#4" && WinIsWindowVisible(h)) {
                popup = h;
                break;
            }
        ASSERT_NE(popup, NULLHANDLE);
        EXPECT_EQ(WinQueryWindow(popup, QW_OWNER), client);
        SWP swp = desk::PosOf(popup);
        EXPECT_EQ(swp.x, 200);
        EXPECT_EQ(swp.y + swp.cy, 300); // the point is the upper left corner
        EXPECT_EQ(Texts(popup), (std::vector<std::string>{"~Copy", "~Paste"}));
        size_t ended = Count("MENUEND 600");
        if (round == 0) {
            Send(popup, MM_SELECTITEM, MPFROM2SHORT(62, FALSE), MPFROM2SHORT(0, TRUE));
            EXPECT_TRUE(Logged("COMMAND 62 2"));
        } else {
            Send(popup, MM_ENDMENUMODE, MPFROMSHORT(TRUE));
        }
        EXPECT_TRUE(desk::WaitUntil([&] { return Count("MENUEND 600") > ended; }));
        EXPECT_FALSE(WinIsWindowVisible(popup));
    }
    // At the corner of the screen the pop-up is kept inside it (PU_HCONSTRAIN | PU_VCONSTRAIN).
    LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    size_t shown = Count("INITMENU 600");
    WinPostMsg(client, WMP_POPUP, MPFROMLONG(sx - 5), MPFROMLONG(3));
    ASSERT_TRUE(desk::WaitUntil([&] { return Count("INITMENU 600") > shown; }));
    HWND popup = NULLHANDLE;
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h && !popup; h = WinQueryWindow(h, QW_NEXT))
        if (desk::ClassOf(h) == "#4" && WinIsWindowVisible(h))
            popup = h;
    ASSERT_NE(popup, NULLHANDLE);
    SWP swp = desk::PosOf(popup);
    EXPECT_EQ(swp.x + swp.cx, sx);
    EXPECT_EQ(swp.y, 0);
}

// The frame holds the accelerator table FCF_ACCELTABLE loaded and translates a key message
// handed to it (WM_TRANSLATEACCEL, as the keyboard path will) into the entry's command, which
// then goes to the frame, whichever window the key was for.
TEST_F(Menus, FrameTranslatesThroughItsAcceleratorTable)
{
    EXPECT_NE(LONGFROMMR(Send(frame_, WM_QUERYACCELTABLE, MPVOID)), 0u);
    struct {
        USHORT fs;
        USHORT ch;
        bool hit;
    } cases[] = {
        {KC_CHAR | KC_CTRL, 'o', true},
        {KC_CHAR, 'o', false},
        {KC_CHAR | KC_CTRL, 'p', false},
    };
    for (const auto &c : cases) {
        auto *q = reinterpret_cast<QMSG *>(shared_);
        *q = QMSG{};
        q->hwnd = WinWindowFromID(frame_, FID_CLIENT);
        q->msg = WM_CHAR;
        q->mp1 = MPFROM2SHORT(c.fs, 0);
        q->mp2 = MPFROM2SHORT(c.ch, 0);
        EXPECT_EQ(LONGFROMMR(Send(frame_, WM_TRANSLATEACCEL, MPFROMP(q))) != 0, c.hit) << c.ch;
        EXPECT_EQ(q->msg, c.hit ? WM_COMMAND : WM_CHAR) << c.ch;
        EXPECT_EQ(q->hwnd, c.hit ? frame_ : WinWindowFromID(frame_, FID_CLIENT)) << c.ch;
        if (c.hit) {
            EXPECT_EQ(SHORT1FROMMP(q->mp1), 11);
            EXPECT_EQ(SHORT1FROMMP(q->mp2), CMDSRC_ACCELERATOR);
        }
    }
}

// The system menu: one item whose pull-down holds the system commands, disabled by the frame's
// state; choosing one sends WM_SYSCOMMAND to the frame, which does it.
TEST_F(Menus, SystemMenuByFrameState)
{
    HWND sys = WinWindowFromID(frame_, FID_SYSMENU);
    ASSERT_NE(sys, NULLHANDLE);
    EXPECT_EQ(SHORT1FROMMR(Send(sys, MM_QUERYITEMCOUNT, MPVOID)), 1);
    USHORT top = SHORT1FROMMR(Send(sys, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0)));
    EXPECT_EQ(top, SC_SYSMENU);
    HWND pull = SubOf(sys, top);
    ASSERT_NE(pull, NULLHANDLE);
    const USHORT ids[] = {SC_RESTORE,  SC_MOVE, SC_SIZE,  SC_MINIMIZE,
                          SC_MAXIMIZE, SC_HIDE, SC_CLOSE, SC_TASKMANAGER};
    // Per state: which of ids are disabled (1).
    // clang-format off
  struct { const char *state; ULONG swp; int disabled[8]; } cases[] = {
      {"normal",    SWP_RESTORE,  {1, 0, 0, 0, 0, 1, 0, 0}},
      {"maximized", SWP_MAXIMIZE, {0, 1, 1, 0, 1, 1, 0, 0}},
      {"minimized", SWP_MINIMIZE, {0, 0, 1, 1, 0, 1, 0, 0}},
      {"restored",  SWP_RESTORE,  {1, 0, 0, 0, 0, 1, 0, 0}},
  };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 0, 0, c.swp);
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(Attr(pull, ids[i], MIA_DISABLED, false) != 0, c.disabled[i] != 0) << ids[i];
            EXPECT_EQ(Valid(pull, ids[i]), c.disabled[i] == 0) << ids[i];
        }
    }
    Send(pull, MM_SELECTITEM, MPFROM2SHORT(SC_MAXIMIZE, FALSE), MPFROM2SHORT(0, TRUE));
    EXPECT_TRUE(Logged("SYSCOMMAND " + std::to_string(SC_MAXIMIZE) + " 2"));
    EXPECT_TRUE(desk::WaitUntil([&] { return (desk::PosOf(frame_).fl & SWP_MAXIMIZE) != 0; }));
    Send(pull, MM_SELECTITEM, MPFROM2SHORT(SC_CLOSE, FALSE), MPFROM2SHORT(0, TRUE));
    EXPECT_TRUE(Logged("SYSCOMMAND " + std::to_string(SC_CLOSE) + " 2"));
    EXPECT_EQ(probe_.Proc().Wait(5000), 0); // WM_CLOSE reached the client: the program ended
}

// A menu bar given later to a frame made without FCF_MENU (WinLoadMenu onto the frame, as a
// program does for a dialog): the frame lays it out below the title bar, with the client under it.
TEST(MenuBar, LoadedOntoAFrameWithoutOne)
{
    pm::MenuDef file = pm::MenuText("~File", 10);
    file.Add(pm::MenuText("~Open", 11));
    std::vector<BYTE> t = pm::BuildMenuTemplate({file});
    ASSERT_TRUE(PlatRegisterMenuTemplate(NULLHANDLE, 7001,
                                         reinterpret_cast<const MENUTEMPLATE *>(t.data())));
    ASSERT_TRUE(WinRegisterClass(desk::Hab(), "LaterBarClient", WinDefWindowProc, 0, 0));
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "LaterBarClient", "Later bar", 0,
                                    NULLHANDLE, 0, &client);
    ASSERT_NE(frame, NULLHANDLE);
    WinSetWindowPos(frame, NULLHANDLE, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE);
    HWND bar = WinLoadMenu(frame, NULLHANDLE, 7001);
    ASSERT_NE(bar, NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(frame, FID_MENU), bar);
    SWP f = desk::PosOf(frame), b = desk::PosOf(bar), cl = desk::PosOf(client);
    SWP tb = desk::PosOf(WinWindowFromID(frame, FID_TITLEBAR));
    EXPECT_GT(b.cy, 0);
    EXPECT_EQ(b.x, cl.x);
    EXPECT_EQ(b.cx, cl.cx);
    EXPECT_EQ(b.y + b.cy, tb.y);
    EXPECT_EQ(cl.y + cl.cy, b.y);
    EXPECT_GT(cl.cy, 0);
    EXPECT_LT(cl.cy, f.cy);
    WinDestroyWindow(frame);
}

} // namespace
