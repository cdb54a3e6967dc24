/*
 * notebook_test.cpp: the notebook "#40" of another program, driven the way the server drives
 * it: the BOOKTEXT and its text buffer in arena memory of this process, every message sent
 * across. The probe logs BKN_PAGESELECTED ("PAGE id before now") and BKN_PAGEDELETED.
 * Page geometry follows docs/controls.md, "Notebooks".
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

ULONG Send(HWND h, ULONG msg, MPARAM a, MPARAM b)
{
    return LONGFROMMR(WinSendMsg(h, msg, a, b));
}

class Notebooks : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(probe_.Ready());
        dlg_ = desk::FindTop("Notebooks");
        ASSERT_NE(dlg_, NULLHANDLE);
        book_ = WinWindowFromID(dlg_, 301);
        empty_ = WinWindowFromID(dlg_, 302);
        DosAllocSharedMem(reinterpret_cast<PPVOID>(&shm_), nullptr, 4096,
                          PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE);
        ASSERT_NE(shm_, nullptr);
    }
    void TearDown() override
    {
        DosFreeMem(shm_);
    }
    std::vector<ULONG> Pages(HWND book)
    {
        std::vector<ULONG> ids;
        for (ULONG id = Send(book, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_FIRST, 0)); id;
             id = Send(book, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, 0)))
            ids.push_back(id);
        return ids;
    }
    // BKM_QUERYTABTEXT as the server sends it: BOOKTEXT at the start, the text 8 bytes in. The
    // text buffer is filled with 'x' first, so a query that writes nothing shows.
    std::string Tab(HWND book, ULONG id, ULONG len = 200, ULONG *ret = nullptr)
    {
        std::memset(shm_ + 8, 'x', 300);
        auto *bt = reinterpret_cast<BOOKTEXT *>(shm_);
        *bt = BOOKTEXT{static_cast<ULONG>(reinterpret_cast<uintptr_t>(shm_ + 8)), len};
        ULONG r = Send(book, BKM_QUERYTABTEXT, MPFROMLONG(id), MPFROMP(bt));
        if (ret)
            *ret = r;
        return std::string(shm_ + 8, strnlen(shm_ + 8, 300));
    }
    ULONG Top(HWND book)
    {
        return Send(book, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_TOP, 0));
    }
    HWND Window(HWND book, ULONG id)
    {
        return Send(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), MPVOID);
    }
    bool Visible(HWND h)
    {
        return (WinQueryWindowULong(h, QWL_STYLE) & WS_VISIBLE) != 0;
    }

    desk::Probe probe_{"notebook"};
    HWND dlg_ = NULLHANDLE, book_ = NULLHANDLE, empty_ = NULLHANDLE;
    char *shm_ = nullptr;
};

TEST_F(Notebooks, FiftyPagesTabsAndWindows)
{
    std::vector<ULONG> ids = Pages(book_);
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(Send(book_, BKM_QUERYPAGECOUNT, MPFROMLONG(0), MPFROM2SHORT(BKA_END, 0)), 50u);
    EXPECT_EQ(Send(book_, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_LAST, 0)), ids.back());
    EXPECT_EQ(Send(book_, BKM_QUERYPAGEID, MPFROMLONG(ids[1]), MPFROM2SHORT(BKA_PREV, 0)), ids[0]);
    EXPECT_EQ(Send(book_, BKM_QUERYPAGEID, MPFROMLONG(ids.back()), MPFROM2SHORT(BKA_NEXT, 0)), 0u);
    EXPECT_EQ(Send(book_, BKM_QUERYPAGESTYLE, MPFROMLONG(ids[0]), MPVOID),
              static_cast<ULONG>(BKA_MAJOR | BKA_AUTOPAGESIZE));
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ULONG ret = 0;
        std::string want = i == 6 ? "" : "Page ~" + std::to_string(i + 1); // page 7 has none
        EXPECT_EQ(Tab(book_, ids[i], 200, &ret), want);                    // kept with its tilde
        EXPECT_EQ(ret, want.size());
        HWND w = Window(book_, ids[i]);
        EXPECT_EQ(desk::TextOf(w), "page " + std::to_string(i + 1));
        EXPECT_EQ(Visible(w), i == 0); // only the first page, on top, is shown
    }
    // The page window fills the page area: a border of 4, the tabs (80) and back pages (8) on
    // the right, the back pages and the status line (20) at the bottom.
    SWP swp = desk::PosOf(Window(book_, ids[0]));
    EXPECT_EQ(std::to_string(swp.x) + "," + std::to_string(swp.y) + " " + std::to_string(swp.cx) +
                  "x" + std::to_string(swp.cy),
              "4,32 204x164");
    auto *r = reinterpret_cast<RECTL *>(shm_);
    *r = RECTL{0, 0, 300, 200};
    EXPECT_EQ(Send(empty_, BKM_CALCPAGERECT, MPFROMP(r), MPFROMLONG(TRUE)), 1u);
    // 302: tabs on top (24), back pages top and left.
    EXPECT_EQ(std::to_string(r->xLeft) + "," + std::to_string(r->yBottom) + "," +
                  std::to_string(r->xRight) + "," + std::to_string(r->yTop),
              "12,24,296,164");
    // A text cut to the buffer: textLen 5 holds four bytes and the terminator.
    ULONG ret = 0;
    EXPECT_EQ(Tab(book_, ids[9], 5, &ret), "Page");
    EXPECT_EQ(ret, 4u);
}

TEST_F(Notebooks, TurningPages)
{
    std::vector<ULONG> ids = Pages(book_);
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(Top(book_), ids[0]);
    size_t mark = probe_.Lines().size();
    EXPECT_EQ(Send(book_, BKM_TURNTOPAGE, MPFROMLONG(ids[9]), MPVOID), 1u);
    EXPECT_EQ(Send(book_, BKM_TURNTOPAGE, MPFROMLONG(ids[9]), MPVOID), 1u); // the same page again
    EXPECT_EQ(Send(book_, BKM_TURNTOPAGE, MPFROMLONG(0x5555), MPVOID), 0u); // no such page
    std::string last = "PAGE 301 " + std::to_string(ids[9]) + " " + std::to_string(ids[9]);
    ASSERT_TRUE(probe_.WaitLog(last));
    auto lines = probe_.Lines();
    std::vector<std::string> got(lines.begin() + static_cast<long>(mark), lines.end());
    EXPECT_EQ(got, (std::vector<std::string>{
                       "PAGE 301 " + std::to_string(ids[0]) + " " + std::to_string(ids[9]), last}));
    EXPECT_EQ(Top(book_), ids[9]);
    EXPECT_TRUE(Visible(Window(book_, ids[9])));
    EXPECT_FALSE(Visible(Window(book_, ids[0])));
    // Deleting the page on top puts the next one there.
    HWND gone = Window(book_, ids[9]);
    EXPECT_EQ(Send(book_, BKM_DELETEPAGE, MPFROMLONG(ids[9]), MPFROMSHORT(BKA_SINGLE)), 1u);
    ASSERT_TRUE(probe_.WaitLog("DELETED 301 " + std::to_string(gone)));
    EXPECT_EQ(Top(book_), ids[10]);
    EXPECT_TRUE(Visible(Window(book_, ids[10])));
    EXPECT_FALSE(Visible(gone));
    EXPECT_EQ(Pages(book_).size(), 49u);
    EXPECT_EQ(Send(book_, BKM_DELETEPAGE, MPFROMLONG(ids[9]), MPFROMSHORT(BKA_SINGLE)), 0u);
    EXPECT_EQ(Send(book_, BKM_DELETEPAGE, MPVOID, MPFROMSHORT(BKA_ALL)), 1u);
    EXPECT_EQ(Pages(book_).size(), 0u);
    EXPECT_EQ(Top(book_), 0u);
}

// BKA_TAB deletes the section of a page's tab: a major tab's up to the next major tab, a minor
// tab's (or a page's without a tab) up to the next major or minor tab. A minor section never
// runs on into the next major one.
TEST_F(Notebooks, DeletingTabSections)
{
    auto insert = [&](USHORT style, ULONG rel = 0, USHORT order = BKA_LAST) {
        return Send(empty_, BKM_INSERTPAGE, MPFROMLONG(rel), MPFROM2SHORT(style, order));
    };
    auto remove = [&](ULONG id) {
        return Send(empty_, BKM_DELETEPAGE, MPFROMLONG(id), MPFROMSHORT(BKA_TAB));
    };
    ULONG a = insert(BKA_MAJOR), a1 = insert(BKA_MINOR), a2 = insert(BKA_MINOR), x = insert(0);
    ULONG b = insert(BKA_MAJOR), b1 = insert(BKA_MINOR), c = insert(BKA_MAJOR);
    ASSERT_EQ(Pages(empty_), (std::vector<ULONG>{a, a1, a2, x, b, b1, c}));
    EXPECT_EQ(remove(a2), 1u); // a2 and x, the page without a tab after it
    EXPECT_EQ(Pages(empty_), (std::vector<ULONG>{a, a1, b, b1, c}));
    ULONG t = insert(0, b, BKA_NEXT);
    EXPECT_EQ(remove(t), 1u); // a page without a tab: up to b1's minor tab
    EXPECT_EQ(Pages(empty_), (std::vector<ULONG>{a, a1, b, b1, c}));
    EXPECT_EQ(remove(a), 1u); // a major tab: its minor pages go along
    EXPECT_EQ(Pages(empty_), (std::vector<ULONG>{b, b1, c}));
}

TEST_F(Notebooks, InsertOrdersAndTexts)
{
    EXPECT_EQ(Pages(empty_).size(), 0u);
    EXPECT_EQ(Top(empty_), 0u);
    auto insert = [&](ULONG rel, USHORT order, USHORT style = BKA_MAJOR) {
        return Send(empty_, BKM_INSERTPAGE, MPFROMLONG(rel), MPFROM2SHORT(style, order));
    };
    ULONG a = insert(0, BKA_LAST);
    ULONG b = insert(0, BKA_FIRST);
    ULONG c = insert(a, BKA_PREV, BKA_MINOR);
    ULONG d = insert(b, BKA_NEXT, BKA_MINOR);
    EXPECT_EQ(insert(0x4444, BKA_NEXT), 0u); // after a page that does not exist
    EXPECT_EQ(insert(0, 0x7000), 0u);        // no order
    EXPECT_EQ(Pages(empty_), (std::vector<ULONG>{b, d, c, a}));
    EXPECT_EQ(Top(empty_), a); // the first page inserted went on top
    EXPECT_EQ(Send(empty_, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_FIRST, BKA_MINOR)), d);
    EXPECT_EQ(Send(empty_, BKM_QUERYPAGEID, MPFROMLONG(d), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR)), a);
    EXPECT_EQ(Send(empty_, BKM_QUERYPAGECOUNT, MPFROMLONG(b), MPFROM2SHORT(BKA_MAJOR, 0)), 3u);
    // Texts are kept byte for byte, every byte value but the terminator.
    std::string all;
    for (int ch = 1; ch < 256; ++ch)
        all += static_cast<char>(ch);
    std::strcpy(shm_ + 1024, all.c_str());
    EXPECT_EQ(Send(empty_, BKM_SETTABTEXT, MPFROMLONG(c), MPFROMP(shm_ + 1024)), 1u);
    EXPECT_EQ(Tab(empty_, c, 400), all);
    EXPECT_EQ(Send(empty_, BKM_SETSTATUSLINETEXT, MPFROMLONG(c), MPFROMP(shm_ + 1024)), 1u);
    // Bad addresses and pages: 0 / FALSE, and the notebook goes on answering.
    const uintptr_t bad[] = {8, 0xffff800000000000ull};
    for (uintptr_t p : bad) {
        EXPECT_EQ(Send(empty_, BKM_SETTABTEXT, MPFROMLONG(c), reinterpret_cast<MPARAM>(p)), 0u);
        EXPECT_EQ(Send(empty_, BKM_QUERYTABTEXT, MPFROMLONG(c), reinterpret_cast<MPARAM>(p)), 0u);
        EXPECT_EQ(Send(empty_, BKM_CALCPAGERECT, reinterpret_cast<MPARAM>(p), MPFROMLONG(TRUE)),
                  0u);
    }
    auto *bt = reinterpret_cast<BOOKTEXT *>(shm_);
    *bt = BOOKTEXT{8, 200};
    EXPECT_EQ(Send(empty_, BKM_QUERYTABTEXT, MPFROMLONG(c), MPFROMP(bt)), 0u);
    EXPECT_EQ(Tab(empty_, 0x4444), std::string(300, 'x')); // no such page: nothing written
    EXPECT_EQ(Send(empty_, BKM_SETPAGEWINDOWHWND, MPFROMLONG(c), MPFROMLONG(0x7777)), 0u);
    EXPECT_EQ(Tab(empty_, c, 400), all);
}

} // namespace
