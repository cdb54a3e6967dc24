/*
 * edit_test.cpp: entry fields and multi-line edits of a window in another program (probe ctl
 * "texts"), driven as the server drives them: texts set with WinSetWindowText and read with
 * WinQueryWindowText, messages sent with pointers into a block of the shared arena given to
 * the probe. The probe's client logs every WM_CONTROL, which is what the owner hears. Bad
 * pointers are answered FALSE or 0 and the probe goes on.
 */
#include "texts.h"

#include "plat.h"

namespace {

using texts::kKernel;
using texts::kUnmapped;

class Edits : public texts::Fixture {};

TEST_F(Edits, EntryTextAndLimit)
{
    // Each step: a limit to set first (0: none), the text set by WinSetWindowText, the text the
    // field then holds.
    struct Step {
        USHORT id;
        USHORT limit;
        std::string set, now;
    };
    const std::string forty(40, 'x'), seventy(70, 'y');
    const Step steps[] = {
        {201, 0, forty, forty.substr(0, 32)},     // the default limit of 32 cuts a longer text
        {201, 100, forty, forty},                 // a higher limit takes it whole
        {201, 10, "", ""},                        // the empty text
        {201, 0, forty, forty.substr(0, 10)},     // the lowered limit holds for the next text
        {203, 0, seventy, seventy.substr(0, 64)}, // the limit of the control data
        {202, 0, "set by the program", "set by the program"}, // read-only: the program may set it
        {204, 0, "secret", "secret"}, // ES_UNREADABLE: the window text is the real text
    };
    EXPECT_EQ(Text(203), std::string(40, 'c')); // a creation text within the limit stays whole
    EXPECT_EQ(Send(203, EM_QUERYTEXTLIMIT), 64u);
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.id) + " <- " + s.set);
        if (s.limit) {
            EXPECT_EQ(Send(s.id, EM_SETTEXTLIMIT, MPFROMSHORT(s.limit)), 1u);
        }
        size_t mark = Mark();
        EXPECT_TRUE(WinSetWindowText(Item(s.id), s.set.c_str()));
        EXPECT_EQ(Text(s.id), s.now);
        EXPECT_EQ(Since(mark),
                  std::vector<std::string>{"CONTROL " + std::to_string(s.id) + " 4"}); // EN_CHANGE
        EXPECT_EQ(Send(s.id, EM_QUERYCHANGED), 1u);
        EXPECT_EQ(Send(s.id, EM_QUERYCHANGED), 0u); // the query clears the flag
    }
}

TEST_F(Edits, EntrySelectionClearReadOnly)
{
    ASSERT_TRUE(WinSetWindowText(Item(201), "abcdef"));
    struct Step {
        ULONG msg;
        MPARAM mp1;
        ULONG result;
        const char *text;
        USHORT first, end;
    };
    const Step steps[] = {
        {EM_SETSEL, MPFROM2SHORT(3, 1), 1, "abcdef", 1, 3}, // given either way round
        {EM_CLEAR, MPVOID, 1, "adef", 1, 1},
        {EM_SETSEL, MPFROM2SHORT(2, 900), 1, "adef", 2, 4},   // kept within the text
        {EM_SETREADONLY, MPFROMSHORT(TRUE), 0, "adef", 2, 4}, // answers the old state
        {EM_QUERYREADONLY, MPVOID, 1, "adef", 2, 4},
        {EM_CLEAR, MPVOID, 0, "adef", 2, 4}, // refused while read-only
        {EM_SETREADONLY, MPFROMSHORT(FALSE), 1, "adef", 2, 4},
        {EM_CLEAR, MPVOID, 1, "ad", 2, 2},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.msg) + " -> " + s.text);
        EXPECT_EQ(Send(201, s.msg, s.mp1), s.result);
        EXPECT_EQ(Text(201), s.text);
        ULONG sel = Send(201, EM_QUERYSEL);
        EXPECT_EQ(SHORT1FROMMR(sel), s.first);
        EXPECT_EQ(SHORT2FROMMR(sel), s.end);
    }
    EXPECT_EQ(Send(202, EM_QUERYREADONLY), 1u); // ES_READONLY
    EXPECT_TRUE(WinQueryWindowULong(Item(201), QWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(WinQueryWindowULong(Item(201), QWL_STYLE) & ES_READONLY);
}

TEST_F(Edits, EntryClearUnderLoweredLimit)
{
    // A limit lowered below the text leaves the text; deleting the selection then takes the
    // selection and nothing more.
    ASSERT_TRUE(WinSetWindowText(Item(201), "abcdefgh"));
    EXPECT_EQ(Send(201, EM_SETTEXTLIMIT, MPFROMSHORT(4)), 1u);
    EXPECT_EQ(Send(201, EM_SETSEL, MPFROM2SHORT(0, 1)), 1u);
    EXPECT_EQ(Send(201, EM_CLEAR), 1u);
    EXPECT_EQ(Text(201), "bcdefgh");
}

// The clipboard's text now, "(none)" when it holds none.
std::string ClipText()
{
    std::string text;
    return plat::GetClipboardText(desk::Hab(), text) ? text : "(none)";
}

// Empties the clipboard.
void EmptyClipboard()
{
    HAB hab = desk::Hab();
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_TRUE(WinCloseClipbrd(hab));
}

TEST_F(Edits, EntryClipboard)
{
    ASSERT_TRUE(WinSetWindowText(Item(201), "hello world"));
    ASSERT_TRUE(plat::PutClipboardText(desk::Hab(), "before"));
    // Each step: the field, the selection set first, the message, its result, the field's text and
    // the clipboard's text afterwards. The owner hears EN_CHANGE when the text changed.
    struct Step {
        USHORT id;
        USHORT first, end;
        ULONG msg;
        ULONG result;
        std::string text, clip;
    };
    const Step steps[] = {
        {201, 0, 5, EM_COPY, 1, "hello world", "hello"},
        {201, 3, 3, EM_COPY, 0, "hello world",
         "hello"}, // nothing selected: the clipboard keeps its text
        {201, 6, 11, EM_CUT, 1, "hello ", "world"},
        {201, 0, 0, EM_PASTE, 1, "worldhello ", "world"},
        {201, 0, 5, EM_PASTE, 1, "worldhello ", "world"}, // replaces the selection
        {202, 0, 4, EM_COPY, 1, "read only", "read"},     // a read-only field copies,
        {202, 0, 4, EM_CUT, 0, "read only", "read"},      // but neither cuts
        {202, 0, 0, EM_PASTE, 0, "read only", "read"},    // nor pastes
        {204, 0, 6, EM_COPY, 0, "hidden", "read"},        // an unreadable field gives nothing away
        {204, 0, 6, EM_CUT, 0, "hidden", "read"},
        {204, 0, 6, EM_PASTE, 1, "read", "read"}, // but takes a text
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.id) + " " + std::to_string(s.msg) + " -> " + s.text);
        std::string before = Text(s.id);
        EXPECT_EQ(Send(s.id, EM_SETSEL, MPFROM2SHORT(s.first, s.end)), 1u);
        size_t mark = Mark();
        EXPECT_EQ(Send(s.id, s.msg), s.result);
        EXPECT_EQ(Text(s.id), s.text);
        EXPECT_EQ(ClipText(), s.clip);
        std::vector<std::string> heard;
        if (s.text != before)
            heard.push_back("CONTROL " + std::to_string(s.id) + " 4");
        EXPECT_EQ(Since(mark), heard);
    }
    // A paste takes what the limit (32) leaves room for, and the cursor goes after it.
    ASSERT_TRUE(plat::PutClipboardText(desk::Hab(), std::string(40, 'x')));
    EXPECT_EQ(Send(201, EM_SETSEL, MPFROM2SHORT(0, 5)), 1u);
    EXPECT_EQ(Send(201, EM_PASTE), 1u);
    EXPECT_EQ(Text(201), std::string(26, 'x') + "hello ");
    EXPECT_EQ(Send(201, EM_QUERYSEL), 26u | (26u << 16));
    // Nothing on the clipboard: nothing pasted.
    EmptyClipboard();
    EXPECT_EQ(Send(201, EM_PASTE), 0u);
    EXPECT_EQ(Text(201), std::string(26, 'x') + "hello ");
}

TEST_F(Edits, MleClipboard)
{
    ASSERT_TRUE(WinSetWindowText(Item(210), "one\r\ntwo"));
    ASSERT_TRUE(plat::PutClipboardText(desk::Hab(), "before"));
    // Each step: the selection (anchor, cursor) set first, the message, its result (the count),
    // the MLE's text and the clipboard's text afterwards.
    struct Step {
        IPT anchor, cursor;
        ULONG msg;
        ULONG result;
        std::string text, clip;
    };
    const Step steps[] = {
        {0, 5, MLM_COPY, 5, "one\r\ntwo", "one\r\n"}, // line ends as they are
        {4, 4, MLM_COPY, 0, "one\r\ntwo", "one\r\n"}, // nothing selected
        {8, 3, MLM_CUT, 5, "one", "\r\ntwo"},         // either way round
        {0, 0, MLM_PASTE, 5, "\r\ntwoone", "\r\ntwo"},
        {0, 2, MLM_CLEAR, 2, "twoone", "\r\ntwo"},
        {1, 2, MLM_PASTE, 5, "t\r\ntwooone", "\r\ntwo"}, // replaces the selection
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.msg) + " -> " + s.text);
        std::string before = Text(210);
        EXPECT_EQ(Send(210, MLM_SETSEL, MPFROMLONG(s.anchor), MPFROMLONG(s.cursor)), 1u);
        size_t mark = Mark();
        EXPECT_EQ(Send(210, s.msg), s.result);
        EXPECT_EQ(Text(210), s.text);
        EXPECT_EQ(ClipText(), s.clip);
        std::vector<std::string> heard;
        if (s.text != before)
            heard.push_back("CONTROL 210 7"); // MLN_CHANGE
        EXPECT_EQ(Since(mark), heard);
    }
    // Under a limit a paste inserts what fits; a read-only MLE only copies.
    EXPECT_EQ(Send(210, MLM_SETTEXTLIMIT, MPFROMLONG(12)), 0u);
    EXPECT_EQ(Send(210, MLM_SETSEL, MPFROMLONG(10), MPFROMLONG(10)), 1u);
    EXPECT_EQ(Send(210, MLM_PASTE), 2u);
    EXPECT_EQ(Text(210), "t\r\ntwooone\r\n");
    EXPECT_EQ(Send(210, MLM_SETREADONLY, MPFROMSHORT(TRUE)), 0u);
    EXPECT_EQ(Send(210, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(1)), 1u);
    for (ULONG msg : {MLM_CUT, MLM_CLEAR, MLM_PASTE})
        EXPECT_EQ(Send(210, msg), 0u) << msg;
    EXPECT_EQ(Send(210, MLM_COPY), 1u);
    EXPECT_EQ(ClipText(), "t");
    EXPECT_EQ(Text(210), "t\r\ntwooone\r\n");
    EmptyClipboard();
    EXPECT_EQ(Send(210, MLM_SETREADONLY, MPFROMSHORT(FALSE)), 1u);
    EXPECT_EQ(Send(210, MLM_PASTE), 0u);
    EXPECT_EQ(Text(210), "t\r\ntwooone\r\n");
}

TEST_F(Edits, FocusNotifications)
{
    struct Step {
        USHORT focus;
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        {201, {"CONTROL 201 1"}},                  // EN_SETFOCUS
        {210, {"CONTROL 201 2", "CONTROL 210 8"}}, // EN_KILLFOCUS, MLN_SETFOCUS
        {220, {"CONTROL 210 9", "CONTROL 220 2"}}, // MLN_KILLFOCUS, LN_SETFOCUS
        {201, {"CONTROL 220 3", "CONTROL 201 1"}}, // LN_KILLFOCUS
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.focus);
        size_t mark = Mark();
        ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, Item(s.focus)));
        EXPECT_EQ(Since(mark), s.heard);
    }
}

TEST_F(Edits, MleLongTextKeepsLineEnds)
{
    // 100 KB of lines with both kinds of line end, set from this program in one message.
    std::string big;
    for (int i = 0; big.size() < 100 * 1024; ++i)
        big += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    big.resize(100 * 1024);
    size_t mark = Mark();
    ASSERT_TRUE(WinSetWindowText(Item(210), big.c_str()));
    EXPECT_EQ(Since(mark), std::vector<std::string>{"CONTROL 210 7"}); // MLN_CHANGE
    EXPECT_EQ(Send(210, MLM_QUERYTEXTLENGTH), big.size());
    EXPECT_EQ(Text(210), big);
    EXPECT_EQ(Text(210, 1000), big.substr(0, 999)); // a limit gives the first limit - 1
    EXPECT_EQ(Send(210, MLM_QUERYCHANGED), 1u);
    EXPECT_EQ(Send(210, MLM_SETCHANGED, MPFROMSHORT(FALSE)), 1u);
    EXPECT_EQ(Send(210, MLM_QUERYCHANGED), 0u);
}

TEST_F(Edits, MleEditing)
{
    ASSERT_TRUE(WinSetWindowText(Item(210), "one\r\ntwo"));
    struct Step {
        ULONG msg;
        MPARAM mp1, mp2;
        ULONG result;
        const char *text;
    };
    const Step steps[] = {
        {MLM_SETSEL, MPFROMLONG(3), MPFROMLONG(5), 1, "one\r\ntwo"},
        {MLM_QUERYSEL, MPFROMLONG(MLFQS_MINMAXSEL), MPVOID, 3u | (5u << 16), "one\r\ntwo"},
        {MLM_INSERT, Shared(" and "), MPVOID, 5, "one and two"}, // replaces the selection
        {MLM_QUERYSEL, MPFROMLONG(MLFQS_CURSORSEL), MPVOID, 8, "one and two"},
        {MLM_DELETE, MPFROMLONG(3), MPFROMLONG(100), 8, "one"}, // up to the end only
        {MLM_DELETE, MPFROMLONG(3), MPFROMLONG(1), 0, "one"},   // nothing after the end
        {MLM_SETTEXTLIMIT, MPFROMLONG(2), MPVOID, 1, "one"},    // refused: text is longer
        {MLM_SETTEXTLIMIT, MPFROMLONG(5), MPVOID, 0, "one"},
        {MLM_QUERYTEXTLIMIT, MPVOID, MPVOID, 5, "one"},
        {MLM_INSERT, Shared("XYZ"), MPVOID, 2, "oneXY"}, // what fits under the limit
        {MLM_SETREADONLY, MPFROMSHORT(TRUE), MPVOID, 0, "oneXY"},
        {MLM_DELETE, MPFROMLONG(0), MPFROMLONG(1), 0, "oneXY"}, // read-only
        {MLM_SETTEXTLIMIT, MPFROMLONG(-1), MPVOID, 0, "oneXY"},
        {MLM_INSERT, Shared("Q"), MPVOID, 0, "oneXY"},
        {MLM_QUERYREADONLY, MPVOID, MPVOID, 1, "oneXY"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.msg) + " -> " + s.text);
        EXPECT_EQ(Send(210, s.msg, s.mp1, s.mp2), s.result);
        EXPECT_EQ(Text(210), s.text);
    }
}

TEST_F(Edits, BadPointersAnsweredNotFollowed)
{
    WNDPARAMS *wp = reinterpret_cast<WNDPARAMS *>(Block());
    WNDPARAMS *huge = wp + 1;
    *huge = WNDPARAMS{};
    huge->fsStatus = WPM_TEXT | WPM_CCHTEXT;
    huge->cchText = 0xFFFFFFF0u;
    huge->pszText = Block() + 512;
    struct Case {
        USHORT id;
        ULONG msg;
        MPARAM mp1, mp2;
    };
    const Case cases[] = {
        {210, MLM_INSERT, MPFROMP(kUnmapped), MPVOID},
        {210, MLM_INSERT, MPFROMP(kKernel), MPVOID},
        {201, WM_QUERYWINDOWPARAMS, MPFROMP(kUnmapped), MPVOID},
        {201, WM_SETWINDOWPARAMS, MPFROMP(kKernel), MPVOID},
        {210, WM_QUERYWINDOWPARAMS, MPFROMP(wp), MPVOID}, // good block, bad text pointer in it
        {210, WM_SETWINDOWPARAMS, MPFROMP(wp), MPVOID},
        {201, WM_SETWINDOWPARAMS, MPFROMP(huge), MPVOID}, // a length no text has
    };
    *wp = WNDPARAMS{};
    wp->fsStatus = WPM_TEXT;
    wp->cchText = 100;
    wp->pszText = reinterpret_cast<PSZ>(kKernel);
    ASSERT_TRUE(WinSetWindowText(Item(210), "unchanged"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msg);
        EXPECT_EQ(Send(c.id, c.msg, c.mp1, c.mp2), 0u);
    }
    EXPECT_EQ(Text(210), "unchanged");
    // The probe is still there and answers with its arena pointers.
    wp->fsStatus = WPM_TEXT | WPM_CCHTEXT;
    wp->pszText = Block() + 512;
    wp->cchText = 100;
    EXPECT_EQ(Send(210, WM_QUERYWINDOWPARAMS, MPFROMP(wp)), 1u);
    EXPECT_STREQ(Block() + 512, "unchanged");
    EXPECT_EQ(wp->cchText, 9u);
}

} // namespace
