/*
 * list_test.cpp: list boxes and combo boxes of a window in another program (probe ctl
 * "texts"), driven with the LM_ and CBM_ messages and pointers into a block of the shared
 * arena given to the probe, as the server drives them. Results are checked exactly, the
 * owner's notifications in the probe's log; bad pointers are answered, never followed.
 */
#include "texts.h"

namespace {

using texts::kKernel;
using texts::kUnmapped;

class Lists : public texts::Fixture {
  protected:
    // Fills list id with the texts, each at the end.
    void Fill(USHORT id, const std::vector<std::string> &items)
    {
        SendTo(Item(id), LM_DELETEALL);
        for (const std::string &t : items)
            ASSERT_GE(Short(Send(id, LM_INSERTITEM, MPFROMSHORT(LIT_END), Shared(t))), 0);
    }
    // The texts of every item, read with LM_QUERYITEMTEXT into the shared block.
    std::vector<std::string> Items(HWND list)
    {
        std::vector<std::string> out;
        SHORT n = Short(SendTo(list, LM_QUERYITEMCOUNT));
        for (SHORT i = 0; i < n; ++i)
            out.push_back(ItemText(list, i));
        return out;
    }
    std::string ItemText(HWND list, SHORT i, SHORT cch = 999)
    {
        memset(Block(), 0, 1000);
        SendTo(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, cch), MPFROMP(Block()));
        return Block();
    }
};

TEST_F(Lists, InsertSortedAndAtIndex)
{
    Fill(220, {});
    struct Step {
        SHORT at;
        const char *text;
        SHORT result;
    };
    const Step steps[] = {
        {LIT_SORTASCENDING, "pear", 0},
        {LIT_SORTASCENDING, "Apple", 0},
        {LIT_SORTASCENDING, "banana", 1}, // between: case is not looked at
        {LIT_SORTASCENDING, "apple", 1},  // after the one equal to it
        {0, "first", 0},
        {5, "last", 5}, // the index equal to the count appends
        {7, "beyond", LIT_ERROR},
        {-9, "negative", LIT_ERROR},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(Short(Send(220, LM_INSERTITEM, MPFROMSHORT(s.at), Shared(s.text))), s.result);
    }
    EXPECT_EQ(Items(Item(220)),
              (std::vector<std::string>{"first", "Apple", "apple", "banana", "pear", "last"}));
    Fill(221, {"c", "b", "a"});
    EXPECT_EQ(Short(Send(221, LM_INSERTITEM, MPFROMSHORT(LIT_SORTDESCENDING), Shared("bb"))), 1);
    EXPECT_EQ(Items(Item(221)), (std::vector<std::string>{"c", "bb", "b", "a"}));
}

TEST_F(Lists, ItemTextResults)
{
    Fill(220, {"Alpha", "", std::string(1200, 'L')});
    struct Case {
        SHORT index, cch;
        SHORT copied;
        std::string text;
        SHORT length;
    };
    const Case cases[] = {
        {0, 999, 5, "Alpha", 5},
        {0, 3, 2, "Al", 5},                         // cut to the buffer, with its zero
        {1, 999, 0, "", 0},                         // an empty item copies nothing
        {2, 999, 998, std::string(998, 'L'), 1200}, // a long item, capped as the server caps
        {3, 999, 0, "", LIT_ERROR},                 // the index equal to the count
        {-1, 999, 0, "", LIT_ERROR},
        {0, 0, 0, "", 5}, // no room at all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + "/" + std::to_string(c.cch));
        memset(Block(), 0, 1000);
        EXPECT_EQ(
            Short(Send(220, LM_QUERYITEMTEXT, MPFROM2SHORT(c.index, c.cch), MPFROMP(Block()))),
            c.copied);
        EXPECT_EQ(std::string(Block()), c.text);
        EXPECT_EQ(Short(Send(220, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(c.index))), c.length);
    }
    EXPECT_EQ(Send(220, LM_SETITEMTEXT, MPFROMSHORT(1), Shared("Beta")), 1u);
    EXPECT_EQ(Send(220, LM_SETITEMTEXT, MPFROMSHORT(3), Shared("none")), 0u);
    EXPECT_EQ(ItemText(Item(220), 1), "Beta");
    EXPECT_EQ(Short(Send(220, LM_DELETEITEM, MPFROMSHORT(0))), 2); // the items left
    EXPECT_EQ(ItemText(Item(220), 0), "Beta");
    EXPECT_EQ(Send(220, LM_DELETEALL), 1u);
    EXPECT_EQ(Short(Send(220, LM_QUERYITEMCOUNT)), 0);
}

TEST_F(Lists, SelectionSingleAndMultiple)
{
    Fill(220, {"a", "b", "c"});
    Fill(221, {"a", "b", "c"});
    // Each step: list, LM_SELECTITEM index and state, its result, then every selected index
    // (LM_QUERYSELECTION from LIT_FIRST on), and what the owner hears.
    struct Step {
        USHORT id;
        SHORT index;
        BOOL on;
        ULONG result;
        std::vector<SHORT> selected;
        bool heard;
    };
    const Step steps[] = {
        {220, 1, TRUE, 1, {1}, true},
        {220, 2, TRUE, 1, {2}, true},  // single selection: the old one goes
        {220, 3, TRUE, 0, {2}, false}, // the index equal to the count
        {220, -5, TRUE, 0, {2}, false},
        {220, 2, FALSE, 1, {}, true},
        {221, 0, TRUE, 1, {0}, true},
        {221, 2, TRUE, 1, {0, 2}, true}, // multiple selection keeps both
        {221, 0, FALSE, 1, {2}, true},
        {221, 1, TRUE, 1, {1, 2}, true},
        {221, LIT_NONE, FALSE, 1, {}, true}, // deselects every item
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.id) + ": " + std::to_string(s.index) +
                     (s.on ? " on" : " off"));
        size_t mark = Mark();
        EXPECT_EQ(Send(s.id, LM_SELECTITEM, MPFROMSHORT(s.index), MPFROMSHORT(s.on)), s.result);
        std::vector<SHORT> got;
        for (SHORT i = Short(Send(s.id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST))); i != LIT_NONE;
             i = Short(Send(s.id, LM_QUERYSELECTION, MPFROMSHORT(i))))
            got.push_back(i);
        EXPECT_EQ(got, s.selected);
        std::vector<std::string> heard;
        if (s.heard)
            heard.push_back("CONTROL " + std::to_string(s.id) + " 1"); // LN_SELECT
        EXPECT_EQ(Since(mark), heard);
    }
}

TEST_F(Lists, SearchTopAndHandles)
{
    Fill(220, {"Apple pie", "apple", "Banana", "crab apple"});
    struct Case {
        USHORT how;
        SHORT start;
        const char *text;
        SHORT result;
    };
    const Case cases[] = {
        {0, LIT_FIRST, "APPLE", 1}, // whole text, any case
        {LSS_CASESENSITIVE, LIT_FIRST, "APPLE", LIT_NONE},
        {LSS_PREFIX, LIT_FIRST, "app", 0},
        {LSS_PREFIX, 0, "app", 1}, // after the start index
        {LSS_PREFIX, 1, "app", 0}, // round to the beginning
        {LSS_PREFIX | LSS_CASESENSITIVE, LIT_FIRST, "app", 1},
        {LSS_SUBSTRING, LIT_FIRST, "b a", 3},
        {LSS_SUBSTRING, LIT_FIRST, "", 0},
        {LSS_PREFIX, 4, "a", LIT_ERROR}, // start index out of range
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.how) + "/" +
                     std::to_string(c.start));
        EXPECT_EQ(Short(Send(220, LM_SEARCHSTRING, MPFROM2SHORT(c.how, c.start), Shared(c.text))),
                  c.result);
    }
    EXPECT_EQ(Short(Send(220, LM_QUERYTOPINDEX)), 0);
    EXPECT_EQ(Send(220, LM_SETTOPINDEX, MPFROMSHORT(2)), 1u);
    EXPECT_EQ(Send(220, LM_SETTOPINDEX, MPFROMSHORT(4)), 0u);
    EXPECT_EQ(Short(Send(220, LM_QUERYTOPINDEX)), 2);
    EXPECT_EQ(Send(220, LM_SETITEMHANDLE, MPFROMSHORT(3), MPFROMLONG(0xCAFEF00Du)), 1u);
    EXPECT_EQ(Send(220, LM_SETITEMHANDLE, MPFROMSHORT(4), MPFROMLONG(1)), 0u);
    EXPECT_EQ(Send(220, LM_QUERYITEMHANDLE, MPFROMSHORT(3)), 0xCAFEF00Du);
    EXPECT_EQ(Send(220, LM_QUERYITEMHANDLE, MPFROMSHORT(0)), 0u);
    Fill(220, {});
    EXPECT_EQ(Short(Send(220, LM_QUERYTOPINDEX)), LIT_NONE);
}

TEST_F(Lists, TenThousandItems)
{
    Fill(221, {});
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(Short(Send(221, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                             Shared("item " + std::to_string(i)))),
                  i);
    EXPECT_EQ(Short(Send(221, LM_QUERYITEMCOUNT)), 10000);
    EXPECT_EQ(ItemText(Item(221), 9999), "item 9999");
    EXPECT_EQ(Send(221, LM_SELECTITEM, MPFROMSHORT(9999), MPFROMSHORT(TRUE)), 1u);
    EXPECT_EQ(Short(Send(221, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), Shared("item 5000"))),
              5000);
}

TEST_F(Lists, ComboBoxParts)
{
    // Each kind: its children (class, id, text), the list shown or not.
    struct Case {
        USHORT id;
        const char *text;
        bool listShown;
    };
    const Case cases[] = {{230, "Beta", false}, {231, "", true}, {232, "", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        HWND combo = Item(c.id);
        HWND entry = WinWindowFromID(combo, CBID_EDIT), list = WinWindowFromID(combo, CBID_LIST);
        EXPECT_EQ(desk::ClassOf(entry), WC_ENTRYFIELD);
        EXPECT_EQ(desk::ClassOf(list), WC_LISTBOX);
        EXPECT_EQ(WinQueryWindow(entry, QW_OWNER), combo);
        EXPECT_EQ(TextOf(entry), c.text);
        EXPECT_EQ(TextOf(combo), c.text);
        EXPECT_EQ((WinQueryWindowULong(list, QWL_STYLE) & WS_VISIBLE) != 0, c.listShown);
        EXPECT_EQ(Send(c.id, CBM_ISLISTSHOWING), c.listShown ? 1u : 0u);
    }
    EXPECT_TRUE(WinQueryWindowULong(WinWindowFromID(Item(232), CBID_EDIT), QWL_STYLE) &
                ES_READONLY);
    // Showing the list of a drop-down tells the owner; a simple one's is always shown.
    size_t mark = Mark();
    EXPECT_EQ(Send(230, CBM_SHOWLIST, MPFROMSHORT(TRUE)), 1u);
    EXPECT_EQ(Send(230, CBM_ISLISTSHOWING), 1u);
    EXPECT_EQ(Send(231, CBM_SHOWLIST, MPFROMSHORT(FALSE)), 1u);
    EXPECT_EQ(Send(231, CBM_ISLISTSHOWING), 1u);
    EXPECT_EQ(Since(mark), std::vector<std::string>{"CONTROL 230 6"}); // CBN_SHOWLIST
    EXPECT_EQ(Send(230, CBM_SHOWLIST, MPFROMSHORT(FALSE)), 1u);
    EXPECT_EQ(Send(230, CBM_ISLISTSHOWING), 0u);
    EXPECT_EQ(Send(230, CBM_HILITE, MPFROMSHORT(TRUE)), 0u);
    EXPECT_EQ(Send(230, CBM_HILITE, MPFROMSHORT(FALSE)), 1u);
}

TEST_F(Lists, ComboBoxSelectionSetsText)
{
    const std::string longItem(150, 'Z');
    Fill(230, {"Alpha", "Beta", longItem});
    HWND combo = Item(230), entry = WinWindowFromID(combo, CBID_EDIT);
    EXPECT_EQ(Items(combo),
              (std::vector<std::string>{"Alpha", "Beta", longItem})); // LM_ to the combo box
    struct Step {
        SHORT select;
        std::string text;
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        {0, "Alpha", {"CONTROL 230 1", "CONTROL 230 4"}},  // CBN_EFCHANGE, then CBN_LBSELECT
        {2, longItem, {"CONTROL 230 1", "CONTROL 230 4"}}, // whole, beyond the field's limit
        {3, longItem, {}},                                 // out of range: nothing
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.select);
        size_t mark = Mark();
        EXPECT_EQ(Send(230, LM_SELECTITEM, MPFROMSHORT(s.select), MPFROMSHORT(TRUE)),
                  s.select < 3 ? 1u : 0u);
        EXPECT_EQ(TextOf(combo), s.text);
        EXPECT_EQ(TextOf(entry), s.text);
        EXPECT_EQ(Since(mark), s.heard);
    }
    // The program's text goes to the entry field too.
    size_t mark = Mark();
    ASSERT_TRUE(WinSetWindowText(combo, "typed"));
    EXPECT_EQ(TextOf(entry), "typed");
    EXPECT_EQ(TextOf(combo), "typed");
    EXPECT_EQ(Since(mark), std::vector<std::string>{"CONTROL 230 1"});
    EXPECT_EQ(Short(Send(230, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST))), 2); // the list keeps it
}

TEST_F(Lists, BadPointersAnsweredNotFollowed)
{
    Fill(220, {"kept"});
    struct Case {
        USHORT id;
        ULONG msg;
        MPARAM mp1, mp2;
        SHORT result;
    };
    const Case cases[] = {
        {220, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(kUnmapped), LIT_ERROR},
        {220, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(kKernel), LIT_ERROR},
        {220, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPVOID, LIT_ERROR},
        {220, LM_QUERYITEMTEXT, MPFROM2SHORT(0, 999), MPFROMP(kUnmapped), 0},
        {220, LM_QUERYITEMTEXT, MPFROM2SHORT(0, 999), MPFROMP(kKernel), 0},
        {220, LM_SETITEMTEXT, MPFROMSHORT(0), MPFROMP(kKernel), 0},
        {220, LM_SEARCHSTRING, MPFROM2SHORT(LSS_PREFIX, LIT_FIRST), MPFROMP(kUnmapped), LIT_ERROR},
        {230, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(kKernel),
         LIT_ERROR}, // through the combo box
        {230, WM_QUERYWINDOWPARAMS, MPFROMP(kUnmapped), MPVOID, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.msg));
        EXPECT_EQ(Short(Send(c.id, c.msg, c.mp1, c.mp2)), c.result);
    }
    EXPECT_EQ(Items(Item(220)), std::vector<std::string>{"kept"});
    EXPECT_EQ(probe_.Proc().Wait(0), -1); // still running
}

} // namespace
