/*
 * nbcnr_test.cpp: notebooks, containers and spin buttons answering keys and clicks, typed and
 * clicked through pminput on private desktops into pmapp: a notebook's arrows and Alt+Page
 * Down / Up (also from a control of a page), its minor tabs and page buttons, a notebook without
 * pages, the focus of a page window the program takes away; a container's arrows by the records'
 * places on the screen in the icon view and in a flowed text view, Page Up / Down, Home and End,
 * clicks with Ctrl and Shift in the three selection styles, Shift from a record the program
 * cursored, clicks on empty space and on the title line, double click and Enter, a container
 * without records, an owner that frees records while it hears of a key or click; a spin button held on an arrow repeating until the release or until the focus
 * goes, a held key repeating, and a spin button destroyed while its arrow is held. The witnesses are pmapp's event log (PAGE, CONTROL,
 * TEXT lines) and what the test asks the controls itself. A test that makes a message queue here
 * binds this process to its desktop: ctest runs each test in a process of its own.
 */
#include "keyfixture.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using keytest::Event;
using keytest::ReadLog;
using Steps = std::vector<std::string>;

Steps Join(std::initializer_list<Steps> parts)
{
    Steps out;
    for (const Steps &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Steps Key(const char *k)
{
    return {"key", k};
}

constexpr int kCtrl = 29, kShift = 42; // scan codes of the left Ctrl and Shift keys

class NbCnrTest : public keytest::InputFixture {
  protected:
    // pmapp on the template, and a message queue of this process on its desktop.
    void Start(const std::string &text, const char *win, const char *id,
               std::vector<std::string> opts = {})
    {
        InputFixture::Start(text, win, id, opts);
        OpenQueue();
    }

    HWND Control(USHORT id)
    {
        return WinWindowFromID(WinWindowFromID(frame_, FID_CLIENT), id);
    }

    // pminput steps: the pointer to (x, y) of window h, then a click (or "dclick", "press"),
    // with the key of scan code `hold` held around it.
    Steps At(HWND h, LONG x, LONG y, const char *how = "click", int hold = 0)
    {
        POINTL p{x, y};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        Steps k = {"move", std::to_string(p.x), std::to_string(p.y)};
        if (hold)
            k.insert(k.end(), {"down", std::to_string(hold)});
        k.push_back(how);
        if (hold)
            k.insert(k.end(), {"up", std::to_string(hold)});
        k.insert(k.end(), {"sleep", "50"});
        return k;
    }

    // The lines of pmapp's log after `from` for control id: PAGE lines as "PAGE n", CONTROL
    // lines as "CONTROL code".
    std::vector<Event> LinesOf(size_t from, const std::string &id)
    {
        std::vector<Event> all = ReadLog(log_), out;
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].Get("id") == id)
                out.push_back(all[i]);
        return out;
    }
    size_t Count(size_t from, const std::string &id, const char *name, const char *code = "")
    {
        size_t n = 0;
        for (const Event &e : LinesOf(from, id))
            if (e.name == name && (!*code || e.Get("code") == code))
                n++;
        return n;
    }
};

// ---- Notebooks -------------------------------------------------------------------------------

// Notebook 610 (tabs at the right, the default): major tab One with the minor tabs 1a and 1b in
// its section, major tabs Two and Three (whose page has a check box); notebook 620 has no pages;
// notebook 630 has its tabs at the top.
const char *kBookTemplate = R"(
WINDOWTEMPLATE 600
BEGIN
    FRAME "Book", 600, 20, 100, 980, 300
        LOGINPUT
    BEGIN
        NOTEBOOK 610, 10, 10, 300, 200
            PAGE "~One", 601
            PAGE "1a", 602, BKA_MINOR | BKA_AUTOPAGESIZE
            PAGE "1b", 603, BKA_MINOR | BKA_AUTOPAGESIZE
            PAGE "~Two", 604
            PAGE "T~hree", 605
            FOCUS
        NOTEBOOK 620, 330, 10, 300, 200
        NOTEBOOK 630, 650, 10, 300, 200, BKS_MAJORTABTOP
            PAGE "A", 602
            PAGE "B", 603
            PAGE "C", 604
    END
END
DLGTEMPLATE 601 BEGIN DIALOG "", 601, 0, 0, 100, 100, 0, 0 END
DLGTEMPLATE 602 BEGIN DIALOG "", 602, 0, 0, 100, 100, 0, 0 END
DLGTEMPLATE 603 BEGIN DIALOG "", 603, 0, 0, 100, 100, 0, 0 END
DLGTEMPLATE 604 BEGIN DIALOG "", 604, 0, 0, 100, 100, 0, 0 END
DLGTEMPLATE 605
BEGIN
    DIALOG "", 605, 0, 0, 100, 100, 0, 0
    BEGIN
        AUTOCHECKBOX "Check", 650, 10, 10, 80, 20
    END
END
)";

class NotebookInput : public NbCnrTest {
  protected:
    void StartBook()
    {
        Start(kBookTemplate, "600", "610", {"--dblclk", "150"});
        book_ = Control(610);
        for (ULONG id = 0;;) {
            id = LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGEID, MPFROMLONG(id),
                                       MPFROM2SHORT(ids_.empty() ? BKA_FIRST : BKA_NEXT, 0)));
            if (!id || ids_.size() > 10)
                break;
            ids_.push_back(id);
        }
        ASSERT_EQ(ids_.size(), 5u);
    }
    int Top()
    {
        ULONG top =
            LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_TOP, 0)));
        auto it = std::find(ids_.begin(), ids_.end(), top);
        return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
    }
    // The page window on top: its place is the page area.
    SWP PageArea()
    {
        SWP swp{};
        HWND w = (HWND)LONGFROMMR(
            WinSendMsg(book_, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(ids_[0]), MPVOID));
        WinQueryWindowPos(w, &swp);
        return swp;
    }
    // Turns to page i from the program (BKN_PAGESELECTED only) and marks the log after it.
    size_t TurnTo(int i)
    {
        WinSendMsg(book_, BKM_TURNTOPAGE, MPFROMLONG(ids_[static_cast<size_t>(i)]), MPVOID);
        EXPECT_EQ(Top(), i);
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // no double click across cases
        return ReadLog(log_).size();
    }
    // After `mark`: the pages turned to (PAGE lines) and the BKN_PAGESELECTEDPENDING the owner
    // heard (CONTROL lines).
    std::vector<std::string> Turns(size_t mark, const std::string &id = "610")
    {
        std::vector<std::string> out;
        for (const Event &e : LinesOf(mark, id))
            if (e.name == "PAGE")
                out.push_back("PAGE " + e.Get("page"));
            else if (e.name == "CONTROL" &&
                     e.Get("code") == std::to_string(BKN_PAGESELECTEDPENDING))
                out.push_back("PENDING");
        return out;
    }

    HWND book_ = 0;
    std::vector<ULONG> ids_;
};

// The keys: each case starts on a page turned to by the program, with the focus on the notebook
// (the last case moves it into a page), and ends with the page on top and the turns it heard:
// every turn the user asks for is BKN_PAGESELECTEDPENDING, then BKN_PAGESELECTED.
TEST_F(NotebookInput, KeysTurnPages)
{
    StartBook();
    SWP page = PageArea();
    struct Case {
        const char *what;
        int start;
        Steps keys;
        int top;
        std::vector<std::string> turns;
    };
    const Case cases[] = {
        {"Down: the next major tab", 0, Key("Down"), 3, {"PENDING", "PAGE 3"}},
        {"Down from a minor tab's page", 1, Key("Down"), 3, {"PENDING", "PAGE 3"}},
        {"Up: the previous major tab",
         4,
         Join({Key("Up"), Key("Up")}),
         0,
         {"PENDING", "PAGE 3", "PENDING", "PAGE 0"}},
        {"Up at the first major tab", 0, Key("Up"), 0, {}},
        {"Down at the last major tab", 4, Key("Down"), 4, {}},
        {"Left and Right are not the arrows of tabs beside the pages",
         3,
         Join({Key("Left"), Key("Right")}),
         3,
         {}},
        {"Alt+Page Down: the next pages, minor ones too",
         0,
         Join({Key("alt+Page_Down"), Key("alt+Page_Down")}),
         2,
         {"PENDING", "PAGE 1", "PENDING", "PAGE 2"}},
        {"Alt+Page Up", 3, Key("alt+Page_Up"), 2, {"PENDING", "PAGE 2"}},
        {"Alt+Page Down at the last page", 4, Key("alt+Page_Down"), 4, {}},
        {"Alt+Page Up at the first page", 0, Key("alt+Page_Up"), 0, {}},
        {"Alt+Page Up from the check box on the page",
         4,
         Join({At(book_, page.x + 20, page.y + 20), Key("alt+Page_Up")}),
         3,
         {"PENDING", "PAGE 3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        size_t mark = TurnTo(c.start);
        Keys(c.keys, "600", "610");
        EXPECT_EQ(Top(), c.top);
        EXPECT_EQ(Turns(mark), c.turns);
    }
    // The check box got the click and the focus; the key it left reached the notebook, and
    // once its page was turned away the focus came to the notebook.
    EXPECT_EQ(Count(mark_, "650", "FOCUS"), 1u);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), book_);
    // Tabs above the pages take Right and Left, not Down and Up.
    size_t mark = ReadLog(log_).size();
    Keys(Join({At(Control(630), 2, 2), Key("Right"), Key("Right"), Key("Right"), Key("Down"),
               Key("Left")}),
         "600", "630");
    EXPECT_EQ(Turns(mark, "630"), (std::vector<std::string>{"PENDING", "PAGE 1", "PENDING",
                                                            "PAGE 2", "PENDING", "PAGE 1"}));
}

// Clicks at the places of the layout (docs/controls.md, "Notebooks"), found from the page area:
// the minor tab strip lies below the back pages (8) with tabs 80 wide from the left; the page
// buttons are the two 20 x 20 squares at the right end of the status line's row, 4 above the
// bottom edge; the major tabs are 24 high from the top of the page area at the right.
TEST_F(NotebookInput, MinorTabsAndPageButtons)
{
    StartBook();
    SWP nb{}, page = PageArea();
    WinQueryWindowPos(book_, &nb);
    // With minor tabs the page area leaves 24 more at the bottom: 4 + 20 + 24 + 8.
    EXPECT_EQ(page.y, 56);
    EXPECT_EQ(page.x + page.cx, nb.cx - 4 - 80 - 8);
    auto minor = [&](int n) { return At(book_, page.x + 80 * n + 40, page.y - 8 - 12); };
    auto major = [&](int n, const char *how = "click") {
        return At(book_, nb.cx - 44, page.y + page.cy - 24 * n - 12, how);
    };
    Steps previous = At(book_, page.x + page.cx - 30, 14),
          next = At(book_, page.x + page.cx - 10, 14);
    struct Case {
        const char *what;
        int start;
        Steps clicks;
        int top;
        size_t turns; // BKN_PAGESELECTEDPENDING and BKN_PAGESELECTED each
    };
    const Case cases[] = {
        {"the second minor tab of section One", 0, minor(1), 2, 1},
        {"the first minor tab", 2, minor(0), 1, 1},
        {"no minor tabs in section Two", 3, Join({minor(0), minor(1)}), 3, 0},
        {"the third major tab", 1, major(2), 4, 1},
        {"a double click on a tab turns once", 0, major(1, "dclick"), 3, 1},
        {"the tab of the page on top turns nothing", 3, major(1), 3, 0},
        {"the minor tab of the page on top", 2, minor(1), 2, 0},
        {"the next-page button", 0, next, 1, 1},
        {"a double click on the next-page button turns twice", 1,
         At(book_, page.x + page.cx - 10, 14, "dclick"), 3, 2},
        {"the previous-page button", 3, previous, 2, 1},
        {"the next-page button at the last page", 4, next, 4, 0},
        {"the previous-page button at the first page", 0, previous, 0, 0},
        {"beside the buttons", 2, At(book_, page.x + page.cx - 60, 14), 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        size_t mark = TurnTo(c.start);
        Keys(c.clicks, "600", "610");
        EXPECT_EQ(Top(), c.top);
        EXPECT_EQ(Count(mark, "610", "PAGE"), c.turns);
        EXPECT_EQ(Count(mark, "610", "CONTROL", std::to_string(BKN_PAGESELECTEDPENDING).c_str()),
                  c.turns);
    }
}

// The program takes the window of the page on top away while the focus is on a control of it:
// the focus comes to the notebook, as when the page is turned away, so that a key typed next
// reaches no control of the hidden window. Each case clicks the check box of page Three first.
TEST_F(NotebookInput, TopPageWindowGoesWithTheFocusInside)
{
    StartBook();
    SWP page = PageArea();
    TurnTo(4);
    HWND three =
        (HWND)LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(ids_[4]), MPVOID));
    struct Case {
        const char *what;
        ULONG msg;
        MPARAM mp2;
        int top;
    };
    const Case cases[] = {
        {"its page window set to none", BKM_SETPAGEWINDOWHWND, MPFROMHWND(NULLHANDLE), 4},
        {"the page deleted", BKM_DELETEPAGE, MPFROMSHORT(BKA_SINGLE), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WinSendMsg(book_, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids_[4]), MPFROMHWND(three));
        size_t checks = Count(mark_, "650", "CHECK");
        ASSERT_EQ(Input(At(book_, page.x + 20, page.y + 20)), 0);
        ASSERT_TRUE(WaitFor([&](const Event &) { return Count(mark_, "650", "CHECK") > checks; }));
        ASSERT_TRUE(WinSendMsg(book_, c.msg, MPFROMLONG(ids_[4]), c.mp2));
        EXPECT_EQ(Top(), c.top);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), book_);
        Keys(Key("space"), "600", "610");
        EXPECT_EQ(Count(mark_, "650", "CHECK"), checks + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // no double click across cases
    }
}

// A notebook without pages takes keys and clicks everywhere and turns nothing.
TEST_F(NotebookInput, NoPages)
{
    StartBook();
    HWND empty = Control(620);
    SWP nb{};
    WinQueryWindowPos(empty, &nb);
    Steps steps = At(empty, 2, 2); // the border: the focus, nothing else
    for (LONG x = 10; x < nb.cx; x += 40)
        for (LONG y = 10; y < nb.cy; y += 40)
            steps = Join({steps, At(empty, x, y)});
    steps = Join({steps, Key("Down"), Key("Up"), Key("Left"), Key("Right"), Key("alt+Page_Down"),
                  Key("alt+Page_Up")});
    Keys(steps, "600", "620");
    EXPECT_EQ(Count(mark_, "620", "PAGE"), 0u);
    EXPECT_EQ(Count(mark_, "620", "CONTROL"), 0u);
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(empty, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_TOP, 0))), 0);
}

// ---- Containers ------------------------------------------------------------------------------

// Icon views 300 x 200 hold three cells of 80 x 60 to a row: records 0 1 2 / 3 4 5 / 6 7.
// 710 single selection, 730 extended, 740 multiple; 720 a flowed text view three lines high
// (0 1 2 / 3 4 5 / 6 in columns); 750 a text view without flow, ten lines of 16 in a viewport of
// 100; 760 no records; 770 a text view of ten lines below a title line of 20.
const char *kRecordTemplate = R"(
WINDOWTEMPLATE 700
BEGIN
    FRAME "Records", 700, 20, 20, 980, 700
        LOGINPUT
    BEGIN
        CONTAINER 710, 10, 10, 300, 200
            ITEM "R0" ITEM "R1" ITEM "R2" ITEM "R3" ITEM "R4" ITEM "R5" ITEM "R6" ITEM "R7"
            FOCUS
        CONTAINER 730, 330, 10, 300, 200, CCS_EXTENDSEL
            ITEM "R0" ITEM "R1" ITEM "R2" ITEM "R3" ITEM "R4" ITEM "R5" ITEM "R6" ITEM "R7"
        CONTAINER 740, 650, 10, 300, 200, CCS_MULTIPLESEL
            ITEM "R0" ITEM "R1" ITEM "R2" ITEM "R3" ITEM "R4" ITEM "R5" ITEM "R6" ITEM "R7"
        CONTAINER 720, 10, 300, 300, 48
            VIEW CV_TEXT | CV_FLOW
            ITEM "r0" ITEM "r1" ITEM "r2" ITEM "r3" ITEM "r4" ITEM "r5" ITEM "r6"
        CONTAINER 750, 330, 300, 300, 100
            VIEW CV_TEXT
            ITEM "t0" ITEM "t1" ITEM "t2" ITEM "t3" ITEM "t4" ITEM "t5" ITEM "t6" ITEM "t7"
            ITEM "t8" ITEM "t9"
        CONTAINER 760, 650, 300, 300, 100
        CONTAINER 770, 10, 420, 300, 100
            VIEW CV_TEXT | CA_CONTAINERTITLE
            ITEM "u0" ITEM "u1" ITEM "u2" ITEM "u3" ITEM "u4" ITEM "u5" ITEM "u6" ITEM "u7"
            ITEM "u8" ITEM "u9"
    END
END
)";

class ContainerInput : public NbCnrTest {
  protected:
    void StartRecords()
    {
        Start(kRecordTemplate, "700", "710", {"--dblclk", "150"});
        area_ = nullptr;
        ASSERT_EQ(DosAllocSharedMem(reinterpret_cast<PVOID *>(&area_), nullptr, 4096,
                                    PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE),
                  0u);
    }
    std::vector<PRECORDCORE> Records(HWND h)
    {
        std::vector<PRECORDCORE> out;
        for (PRECORDCORE r = nullptr;;) {
            r = static_cast<PRECORDCORE>(
                PVOIDFROMMR(WinSendMsg(h, CM_QUERYRECORD, MPFROMP(r),
                                       MPFROM2SHORT(r ? CMA_NEXT : CMA_FIRST, CMA_ITEMORDER))));
            if (!r || out.size() > 20)
                break;
            out.push_back(r);
        }
        return out;
    }
    int IndexOf(HWND h, PRECORDCORE r)
    {
        std::vector<PRECORDCORE> all = Records(h);
        auto it = std::find(all.begin(), all.end(), r);
        return it == all.end() ? -1 : static_cast<int>(it - all.begin());
    }
    // The records with all the attributes, in item order.
    std::vector<int> With(HWND h, ULONG attrs)
    {
        std::vector<int> out;
        for (PRECORDCORE r = reinterpret_cast<PRECORDCORE>(CMA_FIRST);;) {
            r = static_cast<PRECORDCORE>(
                PVOIDFROMMR(WinSendMsg(h, CM_QUERYRECORDEMPHASIS, MPFROMP(r), MPFROMSHORT(attrs))));
            if (!r || out.size() > 20)
                break;
            out.push_back(IndexOf(h, r));
        }
        return out;
    }
    int Cursored(HWND h)
    {
        std::vector<int> c = With(h, CRA_CURSORED);
        return c.empty() ? -1 : c.front();
    }
    // Every record deselected and none cursored, as the program would set them.
    void Reset(HWND h)
    {
        for (PRECORDCORE r : Records(h))
            WinSendMsg(h, CM_SETRECORDEMPHASIS, MPFROMP(r),
                       MPFROM2SHORT(FALSE, CRA_SELECTED | CRA_CURSORED));
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // no double click across cases
    }
    // The centre of record i's icon, from the container (CM_QUERYRECORDRECT), in its window.
    POINTL Centre(HWND h, int i)
    {
        auto *rect = reinterpret_cast<RECTL *>(area_);
        auto *q = reinterpret_cast<QUERYRECORDRECT *>(area_ + 64);
        q->cb = sizeof *q;
        q->pRecord =
            static_cast<ULONG>(reinterpret_cast<uintptr_t>(Records(h)[static_cast<size_t>(i)]));
        q->fRightSplitWindow = 0;
        q->fsExtent = CMA_ICON | CMA_TEXT;
        EXPECT_TRUE(WinSendMsg(h, CM_QUERYRECORDRECT, MPFROMP(rect), MPFROMP(q)));
        return POINTL{(rect->xLeft + rect->xRight) / 2, (rect->yBottom + rect->yTop) / 2};
    }
    Steps On(HWND h, int i, const char *how = "click", int hold = 0)
    {
        POINTL p = Centre(h, i);
        return At(h, p.x, p.y, how, hold);
    }

    char *area_ = nullptr;
};

// The arrows, Page Up / Down, Home and End by the records' places: each case starts with a
// cursored record (or none) in container id, takes the keys with the focus there (a click on
// the start record puts it there and chooses it) and ends with the cursored record; in single
// selection the selection follows the cursor.
TEST_F(ContainerInput, ArrowsByPlace)
{
    StartRecords();
    struct Case {
        const char *what;
        USHORT id;
        int start;
        Steps keys;
        int cursor;
    };
    const Case cases[] = {
        {"icon: Right", 710, 0, Key("Right"), 1},
        {"icon: Right stops at the end of the row", 710, 1, Join({Key("Right"), Key("Right")}), 2},
        {"icon: Down keeps the column", 710, 2, Key("Down"), 5},
        {"icon: Down to a shorter row takes the nearest", 710, 5, Key("Down"), 7},
        {"icon: Down at the last row", 710, 6, Key("Down"), 6},
        {"icon: Up", 710, 7, Join({Key("Up"), Key("Up")}), 1},
        {"icon: Left", 710, 4, Key("Left"), 3},
        {"icon: Left at the start of the row", 710, 3, Key("Left"), 3},
        {"icon: Up at the first row", 710, 1, Key("Up"), 1},
        {"icon: Page Down goes as far as the viewport reaches", 710, 1, Key("Page_Down"), 7},
        {"icon: Page Up", 710, 7, Key("Page_Up"), 1},
        {"icon: Home and End", 710, 4, Join({Key("End"), Key("Home"), Key("End")}), 7},
        {"flowed text: Right to the next column", 720, 1, Key("Right"), 4},
        {"flowed text: Right to a shorter column takes the nearest", 720, 5, Key("Right"), 6},
        {"flowed text: Left", 720, 4, Key("Left"), 1},
        {"flowed text: Down at the end of a column", 720, 2, Key("Down"), 2},
        {"flowed text: Down in a column", 720, 3, Key("Down"), 4},
        {"text: Down and Up", 750, 0, Join({Key("Down"), Key("Down"), Key("Up")}), 1},
        {"text: Left and Right have no column to go to", 750, 1, Join({Key("Left"), Key("Right")}),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HWND h = Control(c.id);
        Reset(h);
        Keys(Join({On(h, c.start), c.keys}), "700", std::to_string(c.id).c_str());
        EXPECT_EQ(Cursored(h), c.cursor);
        EXPECT_EQ(With(h, CRA_SELECTED), std::vector<int>{c.cursor});
    }
}

// Clicks, Ctrl and Shift, in the three selection styles: each case clears the container, then
// clicks (and types); the selected records and the cursored one are read back.
TEST_F(ContainerInput, ClicksAndSelectionStyles)
{
    StartRecords();
    HWND single = Control(710), ext = Control(730), mult = Control(740);
    struct Case {
        const char *what;
        HWND h;
        Steps steps;
        std::vector<int> selected;
        int cursor;
    };
    const Case cases[] = {
        {"single: a click selects", single, Join({On(single, 1), On(single, 4)}), {4}, 4},
        {"single: Ctrl+click selects too",
         single,
         Join({On(single, 1), On(single, 2, "click", kCtrl)}),
         {2},
         2},
        {"single: a click on empty space keeps the record",
         single,
         Join({On(single, 3), At(single, 290, 5)}),
         {3},
         3},
        {"extended: a click selects alone", ext, Join({On(ext, 1), On(ext, 2)}), {2}, 2},
        {"extended: Ctrl+click adds",
         ext,
         Join({On(ext, 1), On(ext, 3, "click", kCtrl)}),
         {1, 3},
         3},
        {"extended: Ctrl+click takes away",
         ext,
         Join({On(ext, 1), On(ext, 3, "click", kCtrl), On(ext, 1, "click", kCtrl)}),
         {3},
         1},
        {"extended: Shift+click selects the run",
         ext,
         Join({On(ext, 1), On(ext, 4, "click", kShift)}),
         {1, 2, 3, 4},
         4},
        {"extended: Shift+click before the anchor",
         ext,
         Join({On(ext, 5), On(ext, 2, "click", kShift)}),
         {2, 3, 4, 5},
         2},
        {"extended: a second Shift+click keeps the anchor",
         ext,
         Join({On(ext, 3), On(ext, 6, "click", kShift), On(ext, 4, "click", kShift)}),
         {3, 4},
         4},
        {"extended: Shift+Down extends in item order",
         ext,
         Join({On(ext, 1), Key("shift+Down")}),
         {1, 2, 3, 4},
         4},
        {"extended: Ctrl+Right moves the cursor only, space selects",
         ext,
         Join({On(ext, 1), Key("ctrl+Right"), Key("space")}),
         {1, 2},
         2},
        {"extended: a click on empty space deselects",
         ext,
         Join({On(ext, 1), On(ext, 2, "click", kCtrl), At(ext, 290, 5)}),
         {},
         2},
        {"multiple: clicks add", mult, Join({On(mult, 1), On(mult, 3)}), {1, 3}, 3},
        {"multiple: a second click takes away",
         mult,
         Join({On(mult, 1), On(mult, 3), On(mult, 1)}),
         {3},
         1},
        {"multiple: arrows move the cursor only, space toggles",
         mult,
         Join({On(mult, 0), Key("Right"), Key("Down"), Key("space")}),
         {0, 4},
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.h);
        std::string id = std::to_string(WinQueryWindowUShort(c.h, QWS_ID));
        Keys(c.steps, "700", id.c_str());
        EXPECT_EQ(With(c.h, CRA_SELECTED), c.selected);
        EXPECT_EQ(Cursored(c.h), c.cursor);
    }
}

// The program cursors and selects a record (as the server's CONTAINER_SELECTITEM does) before
// the user has chosen any: Shift and an arrow extend the selection from that record.
TEST_F(ContainerInput, ShiftExtendsFromTheProgramsCursor)
{
    StartRecords();
    HWND ext = Control(730);
    Keys(At(ext, 290, 5), "700", "730"); // the focus, on empty space: nothing chosen
    WinSendMsg(ext, CM_SETRECORDEMPHASIS, MPFROMP(Records(ext)[1]),
               MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    Keys(Key("shift+Right"), "700", "730");
    EXPECT_EQ(Cursored(ext), 2);
    EXPECT_EQ(With(ext, CRA_SELECTED), (std::vector<int>{1, 2}));
    Keys(Key("shift+Down"), "700", "730");
    EXPECT_EQ(With(ext, CRA_SELECTED), (std::vector<int>{1, 2, 3, 4, 5}));
}

// A double click on a record and Enter on the cursored one give CN_ENTER (pmapp's CONTROL
// lines).
TEST_F(ContainerInput, DoubleClickAndEnter)
{
    StartRecords();
    HWND h = Control(710);
    const std::string enter = std::to_string(CN_ENTER);
    struct Case {
        const char *what;
        Steps steps;
        size_t enters;
        int cursor;
    };
    const Case cases[] = {
        {"a double click", On(h, 3, "dclick"), 1, 3},
        {"Enter", Join({On(h, 5), Key("Return")}), 1, 5},
        {"an arrow, then Enter", Join({On(h, 0), Key("Right"), Key("KP_Enter")}), 1, 1},
        {"two single clicks are no double click", Join({On(h, 2), {"sleep", "300"}, On(h, 2)}), 0,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Reset(h);
        size_t mark = ReadLog(log_).size();
        Keys(c.steps, "700", "710");
        EXPECT_EQ(Count(mark, "710", "CONTROL", enter.c_str()), c.enters);
        EXPECT_EQ(Cursored(h), c.cursor);
    }
}

// Keys and clicks on a container without records; a record that a key reaches outside the
// viewport is scrolled into it.
TEST_F(ContainerInput, NoRecordsAndScrolling)
{
    StartRecords();
    HWND none = Control(760);
    Keys(Join({At(none, 20, 20), Key("Down"), Key("Up"), Key("Left"), Key("Right"), Key("Home"),
               Key("End"), Key("Page_Down"), Key("Page_Up"), Key("space"), Key("Return"),
               At(none, 50, 50, "dclick")}),
         "700", "760");
    EXPECT_EQ(Cursored(none), -1);
    EXPECT_EQ(Count(mark_, "760", "SELECT"), 0u);
    // 750 shows six of its ten lines: End reaches t9 at 144 to 160 below the top and scrolls the
    // contents up by 60, so that its line ends at the viewport's lower edge; Home scrolls back.
    HWND text = Control(750);
    auto *rect = reinterpret_cast<RECTL *>(area_);
    auto lineOf = [&](int i) {
        auto *q = reinterpret_cast<QUERYRECORDRECT *>(area_ + 64);
        *q = QUERYRECORDRECT{sizeof *q,
                             static_cast<ULONG>(reinterpret_cast<uintptr_t>(Records(text)[i])), 0,
                             CMA_TEXT};
        EXPECT_TRUE(WinSendMsg(text, CM_QUERYRECORDRECT, MPFROMP(rect), MPFROMP(q)));
        return std::to_string(rect->yBottom) + ".." + std::to_string(rect->yTop);
    };
    EXPECT_EQ(lineOf(9), "-60..-44");
    size_t mark = ReadLog(log_).size();
    Keys(Join({On(text, 0), Key("End")}), "700", "750");
    EXPECT_EQ(Cursored(text), 9);
    EXPECT_EQ(lineOf(9), "0..16");
    Keys(Key("Home"), "700", "750");
    EXPECT_EQ(Cursored(text), 0);
    EXPECT_EQ(lineOf(0), "84..100");
    EXPECT_EQ(Count(mark, "750", "CONTROL", std::to_string(CN_SCROLL).c_str()), 2u);
}

// A record scrolled up under the title line is not shown there: a click or a double click on
// the title reaches no record.
TEST_F(ContainerInput, TitleLineHidesTheRecordsScrolledUnderIt)
{
    StartRecords();
    HWND h = Control(770);
    // Scrolled by 32: u1's line lies from 80 to 96, wholly in the title line (80 to 100), and u2
    // is the first record of the viewport.
    WinSendMsg(h, CM_SCROLLWINDOW, MPFROMLONG(CMA_VERTICAL), MPFROMLONG(32));
    size_t mark = ReadLog(log_).size();
    Keys(Join({At(h, 8, 88), At(h, 8, 88, "dclick")}), "700", "770");
    EXPECT_EQ(Cursored(h), -1);
    EXPECT_EQ(With(h, CRA_SELECTED), std::vector<int>{});
    EXPECT_EQ(Count(mark, "770", "CONTROL", std::to_string(CN_EMPHASIS).c_str()), 0u);
    // A click in the viewport still chooses the record shown there.
    Keys(At(h, 8, 70), "700", "770");
    EXPECT_EQ(Cursored(h), 2);
}

// An owner that takes a record away while it is told of one: on the first notification with
// code g_freeOn it removes and frees (CMA_FREE) g_victim, or the record the notification names,
// and with g_replace inserts a new record "E" at the end (the container hands it the memory
// just freed). Every CN_EMPHASIS and CN_ENTER it hears is kept as "code name bits", the name
// read then.
USHORT g_freeOn = 0;
PRECORDCORE g_victim = nullptr;
bool g_replace = false;
PRECORDCORE g_new = nullptr; // the record "E"
std::vector<std::string> g_heard;

MRESULT EXPENTRY FreeingOwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    USHORT code = SHORT2FROMMP(mp1);
    if (msg != WM_CONTROL || (code != CN_EMPHASIS && code != CN_ENTER))
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    PRECORDCORE rec = nullptr;
    ULONG bits = 0;
    if (code == CN_EMPHASIS) {
        auto *ne = static_cast<PNOTIFYRECORDEMPHASIS>(PVOIDFROMMP(mp2));
        rec = ne->pRecord;
        bits = ne->fEmphasisMask;
    } else {
        rec = static_cast<PNOTIFYRECORDENTER>(PVOIDFROMMP(mp2))->pRecord;
    }
    g_heard.push_back(std::string(code == CN_EMPHASIS ? "EMPHASIS " : "ENTER ") +
                      (rec ? rec->pszName : "none") + " " + std::to_string(bits));
    if (code == g_freeOn) {
        g_freeOn = 0;
        PRECORDCORE victim = g_victim ? g_victim : rec;
        HWND cnr = WinWindowFromID(hwnd, 1);
        WinSendMsg(cnr, CM_REMOVERECORD, MPFROMP(&victim),
                   MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
        auto *e = g_replace ? static_cast<PRECORDCORE>(PVOIDFROMMR(
                                  WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMLONG(1))))
                            : nullptr;
        g_new = e;
        if (e) {
            e->pszIcon = e->pszName = e->pszText = e->pszTree = const_cast<PSZ>("E");
            RECORDINSERT ri{
                sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 1};
            WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(e), MPFROMP(&ri));
        }
    }
    return MRFROMLONG(0);
}

// A key or a click whose notification makes the owner free a record (the one it names, or
// another the handler still holds): the handler goes on without the freed record, the owner
// hears the rest as it would have, and the container is left as the removal made it. Each case
// has a fresh container (text view, records A to D) of this process under the owner above; a
// key or click reaches it as WM_CHAR or WM_BUTTON1DOWN. Run under the address sanitizer, a
// handler that touched the freed record fails here at once.
TEST_F(ContainerInput, OwnerFreesTheRecordItIsToldOf)
{
    StartRecords();
    ASSERT_TRUE(WinRegisterClass(hab_, "FreeingOwner", FreeingOwnerProc, 0, 0));
    const char *kNames[] = {"A", "B", "C", "D"};
    const ULONG kSel = CRA_SELECTED, kCur = CRA_CURSORED;
    auto heard = [](const char *code, const char *name, ULONG bits) {
        return std::string(code) + " " + name + " " + std::to_string(bits);
    };
    enum class Act { Press, PressEmpty, Down, Enter };
    struct Case {
        const char *what;
        ULONG style;
        std::vector<int> selected; // selected by the program first; the first also cursored
        Act act;
        int on;        // the record pressed
        USHORT freeOn; // the notification that makes the owner free
        int victim;    // the record it frees; -1: the one named
        bool replace;  // a new record goes in at once
        std::vector<std::string> heard;
        std::string left;   // the records left, by name
        std::string chosen; // the cursored record after, "" for none
    };
    const std::string bCur = heard("EMPHASIS", "B", kCur), aCur = heard("EMPHASIS", "A", kCur);
    // clang-format off
    const Case cases[] = {
        {"a click on B, B freed on its cursor's notification",
         0, {0}, Act::Press, 1, CN_EMPHASIS, -1, false, {bCur, aCur}, "ACD", ""},
        {"a click on B, A (losing the cursor) freed on B's notification",
         0, {0}, Act::Press, 1, CN_EMPHASIS, 0, false,
         {bCur, heard("EMPHASIS", "B", kSel)}, "BCD", "B"},
        {"a click on B, B freed and a new record put in its memory",
         0, {0}, Act::Press, 1, CN_EMPHASIS, -1, true, {bCur, aCur}, "ACDE", ""},
        {"Down from A, B freed on its cursor's notification",
         0, {0}, Act::Down, 0, CN_EMPHASIS, -1, false, {bCur, aCur}, "ACD", ""},
        {"a click on empty space clears an extended selection, A freed on its notification",
         CCS_EXTENDSEL, {0, 1, 2}, Act::PressEmpty, 0, CN_EMPHASIS, -1, false,
         {heard("EMPHASIS", "A", kSel), heard("EMPHASIS", "B", kSel), heard("EMPHASIS", "C", kSel)},
         "BCD", ""},
        {"Enter on B, B freed on CN_ENTER",
         0, {1}, Act::Enter, 0, CN_ENTER, -1, false, {heard("ENTER", "B", 0)}, "ACD", ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HWND owner = WinCreateWindow(HWND_DESKTOP, "FreeingOwner", "", 0, 0, 0, 400, 300,
                                     NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
        HWND cnr = WinCreateWindow(owner, WC_CONTAINER, "", WS_VISIBLE | c.style, 0, 0, 300, 200,
                                   owner, HWND_TOP, 1, nullptr, nullptr);
        ASSERT_TRUE(owner && cnr);
        CNRINFO ci{};
        ci.cb = sizeof ci;
        ci.flWindowAttr = CV_TEXT;
        ASSERT_TRUE(WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_FLWINDOWATTR)));
        auto *first = static_cast<PRECORDCORE>(
            PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMLONG(4))));
        ASSERT_TRUE(first);
        std::vector<PRECORDCORE> recs;
        for (PRECORDCORE r = first; r; r = r->preccNextRecord) {
            const char *name = kNames[recs.size()];
            r->pszIcon = r->pszName = r->pszText = r->pszTree = const_cast<PSZ>(name);
            recs.push_back(r);
        }
        RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP,
                        4};
        ASSERT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri))), 4);
        for (size_t i = 0; i < c.selected.size(); ++i)
            WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(recs[(size_t)c.selected[i]]),
                       MPFROM2SHORT(TRUE, i == 0 ? kSel | kCur : kSel));
        g_heard.clear();
        g_freeOn = c.freeOn;
        g_victim = c.victim < 0 ? nullptr : recs[(size_t)c.victim];
        g_replace = c.replace;
        g_new = nullptr;

        POINTL p{150, 10}; // below the four lines of the text view: empty space
        if (c.act == Act::Press) {
            RECTL rect{};
            QUERYRECORDRECT q{sizeof q,
                              static_cast<ULONG>(reinterpret_cast<uintptr_t>(recs[(size_t)c.on])),
                              0, CMA_TEXT};
            ASSERT_TRUE(WinSendMsg(cnr, CM_QUERYRECORDRECT, MPFROMP(&rect), MPFROMP(&q)));
            p = POINTL{(rect.xLeft + rect.xRight) / 2, (rect.yBottom + rect.yTop) / 2};
        }
        if (c.act == Act::Press || c.act == Act::PressEmpty)
            WinSendMsg(cnr, WM_BUTTON1DOWN, MPFROM2SHORT(p.x, p.y), MPFROM2SHORT(HT_NORMAL, 0));
        else
            WinSendMsg(cnr, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1),
                       MPFROM2SHORT(0, c.act == Act::Down ? VK_DOWN : VK_ENTER));

        EXPECT_EQ(g_heard, c.heard);
        if (c.replace) {
            EXPECT_EQ(g_new, recs[(size_t)c.on]) << "the new record has the freed one's memory";
        }
        std::string left;
        for (PRECORDCORE r = nullptr;;) {
            r = static_cast<PRECORDCORE>(
                PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(r),
                                       MPFROM2SHORT(r ? CMA_NEXT : CMA_FIRST, CMA_ITEMORDER))));
            if (!r || left.size() > 5)
                break;
            left += r->pszName;
        }
        EXPECT_EQ(left, c.left);
        auto *cur = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(
            cnr, CM_QUERYRECORDEMPHASIS, MPFROMP(CMA_FIRST), MPFROMSHORT(CRA_CURSORED))));
        EXPECT_EQ(cur ? std::string(cur->pszName) : std::string(), c.chosen);
        WinDestroyWindow(owner);
    }
}

// ---- Spin buttons ----------------------------------------------------------------------------

// Spin button 510 in the main window; the dialog 200 holds spin button 210 and a button that
// closes the dialog 400 ms after its click.
const char *kSpinTemplate = R"(
WINDOWTEMPLATE 500
BEGIN
    FRAME "Spin", 500, 40, 300, 300, 200
        LOGINPUT
    BEGIN
        SPINBUTTON 510, 10, 10, 100, 24
            LIMITS 0, 1000
            VALUE 500
            FOCUS
    END
END
DLGTEMPLATE 200
BEGIN
    DIALOG "Going", 200, 400, 300, 200, 120
        LOGINPUT
    BEGIN
        SPINBUTTON 210, 10, 60, 100, 24
            LIMITS 0, 1000
            VALUE 500
            FOCUS
        PUSHBUTTON "Close", 220, 10, 10, 80, 24
            ON CLICK AFTER 400 CLOSE
    END
END
)";

class SpinInput : public NbCnrTest {
  protected:
    // pminput steps to the up (or down) arrow button of spin button h.
    Steps Arrow(HWND h, bool up, const char *how)
    {
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        return At(h, swp.cx - 4, up ? swp.cy * 3 / 4 : swp.cy / 4, how);
    }
    long Value(HWND h)
    {
        return std::stol(Text(h));
    }
};

// An arrow held for a second spins at the press, then after half a second again and again
// (about every 0.1 s: five more steps, bounds left loose for a loaded machine), and stops at the
// release; a pointer that leaves the arrow stops it too; a key held down repeats as the keyboard
// repeats its presses.
TEST_F(SpinInput, HeldArrowsRepeat)
{
    Start(kSpinTemplate, "500", "510");
    HWND spin = Control(510);
    const std::string ends = std::to_string(SPBN_ENDSPIN);
    struct Case {
        const char *what;
        Steps steps;
        long lo, hi; // the change of the value
        size_t endSpins;
    };
    SWP swp{};
    WinQueryWindowPos(spin, &swp);
    Steps offArrow = {"move", "0", "0"};
    {
        POINTL p{10, swp.cy / 2}; // the field
        WinMapWindowPoints(spin, HWND_DESKTOP, &p, 1);
        offArrow = {"move", std::to_string(p.x), std::to_string(p.y)};
    }
    const Case cases[] = {
        {"the up arrow held for a second",
         Join({Arrow(spin, true, "press"), {"sleep", "1000", "release"}}), 3, 12, 1},
        {"the down arrow held for a second",
         Join({Arrow(spin, false, "press"), {"sleep", "1000", "release"}}), -12, -3, 1},
        {"a click does not repeat", Join({Arrow(spin, true, "click"), {"sleep", "800"}}), 1, 1, 1},
        {"the pointer leaves the arrow at once",
         Join({Arrow(spin, true, "press"), offArrow, {"sleep", "1000", "release"}}), 1, 1, 1},
        {"Up held: the keyboard repeats the press",
         {"down", "97", "down", "97", "down", "97", "down", "97", "up", "97"},
         4,
         4,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        long before = Value(spin);
        size_t mark = ReadLog(log_).size();
        Keys(c.steps, "500", "510");
        long after = Value(spin);
        EXPECT_GE(after - before, c.lo);
        EXPECT_LE(after - before, c.hi);
        EXPECT_EQ(Count(mark, "510", "CONTROL", ends.c_str()), c.endSpins);
        // Nothing spins after the release.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_EQ(Value(spin), after);
    }
}

// An arrow button or the Up key held while the focus goes on (Tab to the dialog's push button):
// the spin ends there, with one SPBN_ENDSPIN, and nothing more spins while the button stays held
// or when the key comes up; a click brings the focus back for the next case.
TEST_F(SpinInput, FocusLeavesWhileHeld)
{
    Start(std::string(kSpinTemplate) + "ON START OPEN 200 MODELESS\n", "200", "210");
    HWND spin = WinWindowFromID(dialog_, 210), button = WinWindowFromID(dialog_, 220);
    ASSERT_TRUE(spin && button);
    const std::string ends = std::to_string(SPBN_ENDSPIN);
    struct Case {
        const char *what;
        Steps steps;
    };
    const Case cases[] = {
        {"the up arrow button",
         Join({Arrow(spin, true, "press"), Key("Tab"), {"sleep", "1000", "release"}})},
        {"the Up key", {"down", "97", "key", "Tab", "sleep", "300", "up", "97"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        size_t mark = ReadLog(log_).size();
        long before = Value(spin);
        Keys(c.steps, "200", "220");
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), button);
        EXPECT_EQ(Value(spin), before + 1);
        EXPECT_EQ(Count(mark, "210", "CONTROL", ends.c_str()), 1u);
        mark = ReadLog(log_).size();
        Keys(Arrow(spin, true, "click"), "200", "210");
        EXPECT_EQ(Value(spin), before + 2);
        EXPECT_EQ(Count(mark, "210", "CONTROL", ends.c_str()), 1u);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // no double click across cases
    }
}

// A spin button destroyed (its dialog closed) while its arrow is held: the program goes on, and
// the next press elsewhere is an ordinary one.
TEST_F(SpinInput, DestroyedWhileHeld)
{
    Start(std::string(kSpinTemplate) + "ON START OPEN 200 MODELESS\n", "200", "210");
    HWND going = WinWindowFromID(dialog_, 210), button = WinWindowFromID(dialog_, 220);
    ASSERT_TRUE(going && button);
    SWP swp{};
    WinQueryWindowPos(going, &swp);
    POINTL arrow{swp.cx - 4, swp.cy * 3 / 4};
    WinMapWindowPoints(going, HWND_DESKTOP, &arrow, 1);
    POINTL b{20, 12};
    WinMapWindowPoints(button, HWND_DESKTOP, &b, 1);
    ASSERT_EQ(Input({"move", std::to_string(b.x), std::to_string(b.y), "click", "move",
                     std::to_string(arrow.x), std::to_string(arrow.y), "press", "sleep", "1200",
                     "release"}),
              0);
    ASSERT_TRUE(WaitFor([](const Event &e) { return e.name == "CLOSE" && e.Get("win") == "200"; }));
    EXPECT_FALSE(WinIsWindow(hab_, going));
    // The main window's spin button still spins for a click and a key.
    HWND spin = Control(510);
    long before = Value(spin);
    Keys(Join({Arrow(spin, true, "click"), Key("Up")}), "500", "510");
    EXPECT_EQ(Value(spin), before + 2);
}

} // namespace
