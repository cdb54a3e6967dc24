/*
 * menutemplate_test.cpp: menu template blocks and accelerator tables without a desktop. A block
 * that the builder made registers; blocks broken in each field are refused whole. Key messages
 * go through an accelerator table as the keyboard path will hand them to the frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ctlpriv.h"
#include "os2.h"

namespace {

std::vector<BYTE> Sample()
{
    std::vector<pm::MenuDef> bar;
    pm::MenuDef &file = bar.emplace_back(pm::MenuText("~File", 10));
    file.Add(pm::MenuText("~Open", 11));
    file.Add(pm::MenuSeparator());
    bar.push_back(pm::MenuText("~Help", 20, MIS_TEXT | MIS_HELP));
    return pm::BuildMenuTemplate(bar);
}

MENUTEMPLATE &Header(std::vector<BYTE> &b)
{
    return *reinterpret_cast<MENUTEMPLATE *>(b.data());
}
MTI &Item(std::vector<BYTE> &b, size_t i)
{
    return reinterpret_cast<MTI *>(b.data() + Header(b).offamti)[i];
}

bool Registers(const std::vector<BYTE> &b)
{
    return PlatRegisterMenuTemplate(NULLHANDLE, 9999,
                                    reinterpret_cast<const MENUTEMPLATE *>(b.data())) != FALSE;
}

TEST(MenuTemplate, BuiltBlockLayout)
{
    std::vector<BYTE> b = Sample();
    ASSERT_TRUE(Registers(b));
    EXPECT_EQ(Header(b).cbTemplate, b.size());
    EXPECT_EQ(Header(b).cItems, 2);
    EXPECT_EQ(Header(b).cmti, 4u);
    // Pre-order: ~File, its two items, ~Help; the builder marks sub-menus.
    EXPECT_EQ(Item(b, 0).afStyle, MIS_TEXT | MIS_SUBMENU);
    EXPECT_EQ(Item(b, 0).cChildren, 2);
    EXPECT_EQ(Item(b, 2).afStyle, MIS_SEPARATOR);
    EXPECT_EQ(Item(b, 3).id, 20);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.data()) + Item(b, 1).offText,
                          Item(b, 1).cchText),
              "~Open");
}

TEST(MenuTemplate, MalformedBlocksAreRefused)
{
    struct Case {
        const char *what;
        std::function<void(std::vector<BYTE> &)> spoil;
    };
    const Case cases[] = {
        {"size below the header", [](auto &b) { Header(b).cbTemplate = 4; }},
        {"items beyond the block", [](auto &b) { Header(b).cmti = 1000; }},
        {"first item inside the header", [](auto &b) { Header(b).offamti = 2; }},
        {"text beyond the block", [](auto &b) { Item(b, 1).cchText = 5000; }},
        {"text at offset 0", [](auto &b) { Item(b, 1).offText = 0; }},
        {"children without MIS_SUBMENU", [](auto &b) { Item(b, 0).afStyle = MIS_TEXT; }},
        {"more children than items", [](auto &b) { Item(b, 0).cChildren = 9; }},
        {"items left over", [](auto &b) { Header(b).cItems = 1; }},
        {"top level larger than the block", [](auto &b) { Header(b).cItems = 3; }},
    };
    for (const auto &c : cases) {
        std::vector<BYTE> b = Sample();
        c.spoil(b);
        EXPECT_FALSE(Registers(b)) << c.what;
    }
    EXPECT_FALSE(PlatRegisterMenuTemplate(NULLHANDLE, 1, nullptr));
}

TEST(MenuTemplate, DeepNestingIsRefused)
{
    pm::MenuDef root = pm::MenuText("0", 1);
    pm::MenuDef *cur = &root;
    for (int i = 0; i < 40; ++i)
        cur = &cur->Add(pm::MenuText("x", static_cast<USHORT>(i + 2)));
    EXPECT_FALSE(Registers(pm::BuildMenuTemplate({root})));
}

QMSG Key(USHORT fs, USHORT ch, USHORT vk = 0)
{
    QMSG q{};
    q.msg = WM_CHAR;
    q.mp1 = MPFROM2SHORT(fs, 0);
    q.mp2 = MPFROM2SHORT(ch, vk);
    return q;
}

TEST(AccelTable, TranslatesKeysOfTheTable)
{
    std::vector<BYTE> t = pm::BuildAccelTable({
        {AF_CHAR | AF_CONTROL, 'o', 101},
        {AF_VIRTUALKEY, VK_F5, 102},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F4, SC_CLOSE},
        {AF_CHAR | AF_HELP, '?', 103},
    });
    HACCEL h = WinCreateAccelTable(NULLHANDLE, reinterpret_cast<const ACCELTABLE *>(t.data()));
    ASSERT_NE(h, NULLHANDLE);
    struct {
        const char *what;
        QMSG in;
        bool hit;
        ULONG msg;
        USHORT cmd;
    } cases[] = {
        {"Ctrl+o", Key(KC_CHAR | KC_CTRL, 'o'), true, WM_COMMAND, 101},
        {"Ctrl+O", Key(KC_CHAR | KC_CTRL | KC_SHIFT, 'O'), true, WM_COMMAND, 101},
        {"o alone", Key(KC_CHAR, 'o'), false, WM_CHAR, 0},
        {"Alt+o", Key(KC_CHAR | KC_ALT, 'o'), false, WM_CHAR, 0},
        {"F5", Key(KC_VIRTUALKEY, 0, VK_F5), true, WM_COMMAND, 102},
        {"F5 released", Key(KC_VIRTUALKEY | KC_KEYUP, 0, VK_F5), false, WM_CHAR, 0},
        {"Alt+F4", Key(KC_VIRTUALKEY | KC_ALT, 0, VK_F4), true, WM_SYSCOMMAND, SC_CLOSE},
        {"F4", Key(KC_VIRTUALKEY, 0, VK_F4), false, WM_CHAR, 0},
        {"?", Key(KC_CHAR | KC_SHIFT, '?'), true, WM_HELP, 103},
    };
    constexpr HWND kKeyWindow = 0x51, kTo = 0x52; // the translated message goes to kTo
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        QMSG q = c.in;
        q.hwnd = kKeyWindow;
        EXPECT_EQ(ctl::TranslateAccel(h, kTo, q), c.hit);
        EXPECT_EQ(q.msg, c.msg);
        EXPECT_EQ(q.hwnd, c.hit ? kTo : kKeyWindow);
        if (c.hit) {
            EXPECT_EQ(SHORT1FROMMP(q.mp1), c.cmd);
            EXPECT_EQ(SHORT1FROMMP(q.mp2), CMDSRC_ACCELERATOR);
        }
    }
    // The table copies back whole; a destroyed table translates nothing.
    std::vector<BYTE> back(t.size());
    EXPECT_EQ(WinCopyAccelTable(h, reinterpret_cast<ACCELTABLE *>(back.data()),
                                static_cast<ULONG>(back.size())),
              t.size());
    EXPECT_EQ(back, t);
    EXPECT_TRUE(WinDestroyAccelTable(h));
    QMSG q = Key(KC_VIRTUALKEY, 0, VK_F5);
    EXPECT_FALSE(ctl::TranslateAccel(h, kTo, q));
    EXPECT_FALSE(WinDestroyAccelTable(h));
}

} // namespace
