/*
 * parser_test.cpp: the template reader. Good templates and what the model holds for them (style
 * defaults and expressions, attributes, handlers, menus, nesting); bad templates as a table of
 * text, expected line and a piece of the message; the shipped templates and the copy of the
 * example in the documentation.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "eventlog.h"
#include "os2.h"
#include "parser.h"

using namespace pmapp;

namespace {

Template Parse(const std::string &text)
{
    Template t;
    ParseError err;
    EXPECT_TRUE(ParseTemplate(text, t, err)) << "line " << err.line << ": " << err.message;
    return t;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::string kDialogHead =
    "DLGTEMPLATE 10\nBEGIN\n  DIALOG \"D\", 10, 0, 0, 200, 100\n  BEGIN\n";
const std::string kDialogTail = "  END\nEND\n";

// One dialog around the given body lines.
std::string InDialog(const std::string &body)
{
    return kDialogHead + body + kDialogTail;
}

} // namespace

TEST(PmappParser, ControlStatementsGetTheirClassAndDefaultStyle)
{
    Template t = Parse(InDialog(R"(
    PUSHBUTTON "P", 1, 1, 2, 3, 4
    DEFPUSHBUTTON "D", 2, 0, 0, 1, 1
    CHECKBOX "C", 3, 0, 0, 1, 1
    AUTORADIOBUTTON "R", 4, 0, 0, 1, 1
    CTEXT "T", -1, 0, 0, 1, 1
    LISTBOX 5, 0, 0, 1, 1
    CONTROL "X", 6, 0, 0, 1, 1, "WMSWCLISTC"
    CONTROL "Y", 7, 0, 0, 1, 1, WC_BUTTON, BS_AUTO3STATE | WS_VISIBLE
    PUSHBUTTON "H", 8, 0, 0, 1, 1, WS_DISABLED | NOT WS_VISIBLE | NOT WS_TABSTOP
    WINDOW "", 9, 0, 0, 1, 1, "Holder", 0
  )"));
    ASSERT_EQ(t.windows.size(), 1u);
    const auto &c = t.windows[0].controls;
    ASSERT_EQ(c.size(), 10u);
    struct Expect {
        const char *cls;
        uint16_t id;
        uint32_t style;
    };
    const Expect want[] = {
        {"#3", 1, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
        {"#3", 2, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE},
        {"#3", 3, BS_CHECKBOX | WS_TABSTOP | WS_VISIBLE},
        {"#3", 4, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_VISIBLE},
        {"#5", 0xFFFF, SS_TEXT | DT_CENTER | WS_GROUP | WS_VISIBLE},
        {"#7", 5, WS_TABSTOP | WS_VISIBLE},
        {"WMSWCLISTC", 6, WS_VISIBLE},          // CONTROL without a style: visible
        {"#3", 7, BS_AUTO3STATE | WS_VISIBLE},  // CONTROL with a style: exactly that style
        {"#3", 8, BS_PUSHBUTTON | WS_DISABLED}, // or-ed into the default, NOT removes
        {"Holder", 9, 0},
    };
    for (size_t i = 0; i < c.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c[i].cls, want[i].cls);
        EXPECT_EQ(c[i].id, want[i].id);
        EXPECT_EQ(c[i].style, want[i].style);
    }
    EXPECT_EQ(c[0].x, 1);
    EXPECT_EQ(c[0].y, 2);
    EXPECT_EQ(c[0].cx, 3);
    EXPECT_EQ(c[0].cy, 4);
}

TEST(PmappParser, WindowsDefaultsAttributesAndHandlers)
{
    Template t = Parse(R"(
    #define MAIN 100
    #define BTN  0x10 | 1        // 17
    MENU MAIN
    BEGIN
      MENUITEM "~Quit", 5
    END
    WINDOWTEMPLATE MAIN LOADONCALL MOVEABLE
    {
      FRAME "Main  window", MAIN, 10, 20, 300, 200, WS_VISIBLE, FCF_TITLEBAR | FCF_MENU
        TASKLIST
        ON CLOSE QUIT
      {
        PUSHBUTTON "Open", BTN, 0, 0, 10, 10
          ON CLICK OPEN 200
          ON CLICK AFTER 250 SETTEXT 0, "opened"
        ON COMMAND 5 LOG "quit ""now"""
      }
    }
    DLGTEMPLATE 200
    BEGIN
      DIALOG "Dlg", 200, 0, 0, 50, 50
        OWNER MAIN
        MINIMIZED
    END
    ON START AFTER 1000 OPEN 200 MODELESS
  )");
    ASSERT_EQ(t.windows.size(), 2u);
    const Window &m = t.windows[0];
    EXPECT_FALSE(m.dialog);
    EXPECT_EQ(m.title, "Main  window");
    EXPECT_EQ(m.style, WS_VISIBLE);
    EXPECT_EQ(m.frameFlags, FCF_TITLEBAR | FCF_MENU | FCF_TASKLIST);
    ASSERT_EQ(m.handlers.size(), 2u);
    EXPECT_EQ(m.handlers[0].event, EventKind::Close);
    EXPECT_EQ(m.handlers[0].action.kind, ActionKind::Quit);
    EXPECT_EQ(m.handlers[1].event, EventKind::Command);
    EXPECT_EQ(m.handlers[1].id, 5u);
    EXPECT_EQ(m.handlers[1].action.text, "quit \"now\"");
    ASSERT_EQ(m.controls.size(), 1u);
    const Control &b = m.controls[0];
    EXPECT_EQ(b.id, 17);
    ASSERT_EQ(b.handlers.size(), 2u);
    EXPECT_EQ(b.handlers[0].action.kind, ActionKind::Open);
    EXPECT_EQ(b.handlers[0].action.target, 200u);
    EXPECT_EQ(b.handlers[0].afterMs, 0u);
    EXPECT_EQ(b.handlers[1].afterMs, 250u);
    EXPECT_EQ(b.handlers[1].action.kind, ActionKind::SetText);
    EXPECT_EQ(b.handlers[1].action.target, 0u);

    const Window &d = t.windows[1];
    EXPECT_TRUE(d.dialog);
    EXPECT_EQ(d.style, WS_VISIBLE | FS_DLGBORDER);
    EXPECT_EQ(d.frameFlags, FCF_TITLEBAR | FCF_SYSMENU);
    ASSERT_TRUE(d.owner.has_value());
    EXPECT_EQ(*d.owner, 100u);
    EXPECT_TRUE(d.minimized);
    ASSERT_EQ(t.startHandlers.size(), 1u);
    EXPECT_EQ(t.startHandlers[0].afterMs, 1000u);
    EXPECT_EQ(t.startHandlers[0].action.mode, OpenMode::Modeless);
}

TEST(PmappParser, ListAttributesNestingAndLongTexts)
{
    Template t = Parse(InDialog(R"(
    LISTBOX 1, 0, 0, 10, 10
      ITEM "a" ITEM "b"
      SELECT 1
    SPINBUTTON 2, 0, 0, 10, 10
      LIMITS -5, 5
      VALUE -2
    NOTEBOOK 3, 0, 0, 10, 10
      PAGE "~One", 11
    LTEXT "first half, "
          "second half", 4, 0, 0, 10, 10
    CONTROL "", 5, 0, 0, 100, 100, WC_STATIC, SS_TEXT
    BEGIN
      PUSHBUTTON "Inside", 6, 1, 1, 5, 5
      CHECKBOX "Deeper", 7, 1, 1, 5, 5
        CHECK 2
    END
    ENTRYFIELD "D:\WORK\n", 8, 0, 0, 10, 10
      FOCUS
    CONTAINER 9, 0, 0, 10, 10
      VIEW CV_TEXT | CV_FLOW
      ITEM "r"
  )") + "DLGTEMPLATE 11 BEGIN DIALOG \"\", 11, 0, 0, 9, 9 END\n");
    const auto &c = t.windows[0].controls;
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].items, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(c[0].select, 1);
    ASSERT_TRUE(c[1].limits.has_value());
    EXPECT_EQ(c[1].limits->first, -5);
    EXPECT_EQ(c[1].value, -2);
    ASSERT_EQ(c[2].pages.size(), 1u);
    EXPECT_EQ(c[2].pages[0].tab, "~One");
    EXPECT_EQ(c[3].text, "first half, second half");
    ASSERT_EQ(c[4].children.size(), 2u);
    EXPECT_EQ(c[4].children[1].check, 2);
    EXPECT_EQ(FindControl(t.windows[0], 7), &c[4].children[1]);
    EXPECT_EQ(c[5].text, "D:\\WORK\n"); // unknown escapes keep their backslash
    EXPECT_TRUE(c[5].focus);
    EXPECT_EQ(c[6].view, static_cast<uint32_t>(CV_TEXT | CV_FLOW));
    EXPECT_EQ(c[6].items, std::vector<std::string>{"r"});
}

TEST(PmappParser, AcceleratorTablesAndMenuItemActions)
{
    Template t = Parse(R"(
    ACCELTABLE 1
    BEGIN
      "^O", 11
      "x", 12, ALT, SHIFT
      VK_F4, SC_CLOSE, VIRTUALKEY, ALT, SYSCOMMAND
      0x3B, 13, SCANCODE, HELP
    END
    MENU 1
    BEGIN
      SUBMENU "~File", 10
      BEGIN
        MENUITEM "~Open", 11
          ON CLICK CHECKITEM 12, 1
        MENUITEM "~Save", 12
          ON CLICK AFTER 100 DISABLEITEM 10
        MENUITEM "~Close", 13
          ON CLICK ENABLEITEM 10
      END
    END
    WINDOWTEMPLATE 1
    BEGIN
      FRAME "Main", 1, 0, 0, 100, 100, WS_VISIBLE, FCF_TITLEBAR | FCF_MENU | FCF_ACCELTABLE
      BEGIN
        PUSHBUTTON "Pop", 5, 0, 0, 10, 10
          ON CLICK DISMISS
      END
    END
  )");
    const AccelTable *a = t.FindAccel(1);
    ASSERT_NE(a, nullptr);
    struct {
        uint16_t key, cmd, flags;
    } want[] = {
        {'O', 11, AF_CHAR | AF_CONTROL},
        {'x', 12, AF_CHAR | AF_ALT | AF_SHIFT},
        {VK_F4, SC_CLOSE, AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND},
        {0x3B, 13, AF_SCANCODE | AF_HELP},
    };
    ASSERT_EQ(a->entries.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(a->entries[i].key, want[i].key) << i;
        EXPECT_EQ(a->entries[i].cmd, want[i].cmd) << i;
        EXPECT_EQ(a->entries[i].flags, want[i].flags) << i;
    }
    const MenuItem *open = FindMenuItem(t.FindMenu(1)->items, 11);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->handlers[0].action.kind, ActionKind::CheckItem);
    EXPECT_EQ(open->handlers[0].action.target, 12u);
    EXPECT_EQ(open->handlers[0].action.value, 1);
    EXPECT_EQ(FindMenuItem(t.FindMenu(1)->items, 12)->handlers[0].action.kind,
              ActionKind::DisableItem);
    EXPECT_EQ(FindMenuItem(t.FindMenu(1)->items, 13)->handlers[0].action.kind,
              ActionKind::EnableItem);
    EXPECT_EQ(t.windows[0].controls[0].handlers[0].action.kind, ActionKind::Dismiss);
}

// Nested SUBMENUs and CONTROL children: 100 levels of BEGIN read, one more is an error at the
// line of the BEGIN that goes too deep, and a very deep file is refused the same way (the
// reader recurses once per level; 50,000 levels overflowed its stack).
TEST(PmappParser, NestingIsLimited)
{
    auto menu = [](int n) { // levels: the menu's own block plus n submenus
        std::string s = "MENU 1\nBEGIN\n";
        for (int i = 1; i <= n; ++i)
            s += "SUBMENU \"s\", " + std::to_string(i) + "\nBEGIN\n";
        for (int i = 0; i <= n; ++i)
            s += "END\n";
        return s;
    };
    auto controls = [](int n) { // levels: the dialog's block plus n CONTROL blocks
        std::string s = kDialogHead;
        for (int i = 1; i <= n; ++i)
            s += "CONTROL \"\", " + std::to_string(i) + ", 0, 0, 1, 1, WC_STATIC\nBEGIN\n";
        for (int i = 0; i < n; ++i)
            s += "END\n";
        return s + kDialogTail;
    };
    struct Case {
        std::function<std::string(int)> make;
        int firstBeginLine;
        const char *what;
    };
    const Case cases[] = {{menu, 2, "SUBMENU"}, {controls, 4, "CONTROL"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Template t;
        ParseError err;
        EXPECT_TRUE(ParseTemplate(c.make(99), t, err)) << err.line << ": " << err.message;
        for (int n : {100, 50000}) {
            SCOPED_TRACE(n);
            ASSERT_FALSE(ParseTemplate(c.make(n), t, err));
            EXPECT_EQ(err.line, c.firstBeginLine + 2 * 100); // the BEGIN of level 101
            EXPECT_NE(err.message.find("nested deeper than 100 levels"), std::string::npos)
                << err.message;
        }
    }
}

TEST(PmappParser, BadTemplatesReportTheirLine)
{
    struct Case {
        std::string text;
        int line;
        const char *message;
    };
    // clang-format off
  const Case cases[] = {
      // lexical
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x, 1, 0, 0, 1, 1\nEND\n", 3, "string is not closed"},
      {"/* one\n two\n", 1, "comment is not closed"},
      {"\n#include \"x.h\"\n", 2, "#include is not supported"},
      {"DLGTEMPLATE 12abc\n", 1, "bad number"},
      {"\n\nDLGTEMPLATE 1 @\n", 3, "unexpected character '@'"},
      // structure
      {"\nWINDOW 1\n", 2, "unknown statement 'WINDOW'"},
      {"DLGTEMPLATE 1\nBEGIN\n FRAME \"x\", 1, 0, 0, 1, 1\nEND\n", 3, "must hold a DIALOG"},
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 0, 0, 1, 1\n BEGIN\n PUSHBUTTON \"a\", 2, 0, 0, 1, 1\n", 6,
       "BEGIN at line 4 is not closed"},
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\" 1, 0, 0, 1, 1\nEND\n", 3, "expected ',' after the title"},
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 0, 0, 1\nEND\n", 4, "expected ',' after cx"},
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 0, 0, 1, 1, WS_VISBLE\nEND\n", 3, "unknown name 'WS_VISBLE'"},
      {"DLGTEMPLATE 70000\n", 1, "out of range"},
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 40000, 0, 1, 1\nEND\n", 3, "x 40000 is out of range"},
      {"#define A\n", 1, "needs a value"},
      {"#define OPEN 3\n", 1, "cannot redefine the keyword OPEN"},
      // attributes and events in the wrong place
      {InDialog("  PUSHBUTTON \"a\", 1, 0, 0, 1, 1\n  ITEM \"x\"\n"), 6, "ITEM is not an attribute of PUSHBUTTON"},
      {InDialog("  ITEM \"x\"\n"), 5, "must follow the control"},
      {InDialog("  LISTBOX 1, 0, 0, 1, 1\n  VIEW CV_TEXT\n"), 6, "VIEW is not an attribute of LISTBOX"},
      {InDialog("  LTEXT \"a\", 1, 0, 0, 1, 1\n  ON CLICK QUIT\n"), 6, "ON CLICK is not an event of LTEXT"},
      {InDialog("  ON START QUIT\n"), 5, "ON START is not an event here"},
      {InDialog("  CHECKBOX \"a\", 1, 0, 0, 1, 1\n  CHECK 3\n"), 6, "check state 3 is out of range"},
      {InDialog("  LISTBOX 1, 0, 0, 1, 1\n  ITEM \"a\"\n  SELECT 1\n"), 7, "SELECT 1 but the control has 1 items"},
      {InDialog("  SPINBUTTON 1, 0, 0, 1, 1\n  LIMITS 0, 10\n  VALUE 11\n"), 7, "outside the LIMITS"},
      {InDialog("  PUSHBUTTON \"a\", 1, 0, 0, 1, 1\n  BEGIN\n  END\n"), 6, "belongs to no CONTROL"},
      {InDialog("  PUSHBUTTON \"a\", 1, 0, 0, 1, 1\n  ON CLICK FLY\n"), 6, "unknown action 'FLY'"},
      // whole-file checks
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 0, 0, 1, 1\nEND\nWINDOWTEMPLATE 1\nBEGIN\n FRAME \"y\", 1, 0, 0, 1, 1\nEND\n",
       5, "template id 1 is already used at line 1"},
      {InDialog("  PUSHBUTTON \"a\", 7, 0, 0, 1, 1\n  PUSHBUTTON \"b\", 7, 0, 0, 1, 1\n"), 6,
       "control id 7 is already used at line 5"},
      {InDialog("  PUSHBUTTON \"a\", 1, 0, 0, 1, 1\n  ON CLICK OPEN 99\n"), 6, "OPEN names template 99"},
      {InDialog("  PUSHBUTTON \"a\", 1, 0, 0, 1, 1\n  ON CLICK DISABLE 2\n"), 6, "window 10 has no control 2"},
      {InDialog("  PUSHBUTTON \"a\", 1, 0, 0, 1, 1\n  LTEXT \"t\", 2, 0, 0, 1, 1\n  ON COMMAND 1 SETCHECK 2, 1\n"), 7,
       "SETCHECK needs a button"},
      {InDialog("  PUSHBUTTON \"a\", 1, 0, 0, 1, 1\n  ON CLICK POPUP 5\n"), 6, "POPUP names menu 5"},
      {InDialog("  NOTEBOOK 1, 0, 0, 1, 1\n  PAGE \"t\", 11\n"), 6, "PAGE names template 11"},
      {"ON START CLOSE\n", 1, "CLOSE without an id needs a window"},
      {"ON START ENABLE 3\n", 1, "ON START has none"},
      {"WINDOWTEMPLATE 1\nBEGIN\n FRAME \"y\", 1, 0, 0, 1, 1, WS_VISIBLE, FCF_MENU\nEND\n", 3, "no MENU 1"},
      {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 0, 0, 1, 1\n  OWNER 4\nEND\n", 4, "OWNER names template 4"},
      {"MENU 1\nBEGIN\n MENUITEM \"a\", 2\n MENUITEM \"b\", 2\nEND\n", 4, "menu item id 2 is used twice"},
      {"WINDOWTEMPLATE 1\nBEGIN\n FRAME \"y\", 1, 0, 0, 1, 1, WS_VISIBLE, FCF_ACCELTABLE\nEND\n", 3, "no ACCELTABLE 1"},
      {"ACCELTABLE 1\nBEGIN\n \"ab\", 2\nEND\n", 3, "one character"},
      {"ACCELTABLE 1\nBEGIN\n \"a\", 2, CTRL\nEND\n", 3, "expected an accelerator option"},
      {"ACCELTABLE 1\nBEGIN\n \"a\", 2\n", 4, "BEGIN at line 1 is not closed"},
      {"ACCELTABLE 1\nBEGIN\nEND\nACCELTABLE 1\nBEGIN\nEND\n", 4, "accelerator table id 1 is used twice"},
      {InDialog("  PUSHBUTTON \"a\", 1, 0, 0, 1, 1\n  ON CLICK CHECKITEM 9, 1\n"), 6, "no menu has an item 9"},
      {InDialog("  PUSHBUTTON \"a\", 1, 0, 0, 1, 1\n  ON CLICK CHECKITEM 9, 2\n"), 6, "check state 2 is out of range"},
      {"ON START ENABLEITEM 3\n", 1, "ON START has none"},
      {"WINDOWTEMPLATE 1\nBEGIN\n FRAME \"y\", 1, 0, 0, 1, 1\nEND\nON START OPEN 1 MODAL\n", 5, "only dialogs run modal"},
  };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Template t;
        ParseError err;
        ASSERT_FALSE(ParseTemplate(c.text, t, err));
        EXPECT_EQ(err.line, c.line);
        EXPECT_NE(err.message.find(c.message), std::string::npos) << err.message;
        EXPECT_TRUE(t.windows.empty()); // nothing of a bad template is kept
    }
}

TEST(PmappParser, ErrorFormatNamesFileAndLine)
{
    EXPECT_EQ(FormatError("a/b.tpl", ParseError{12, "bad"}), "a/b.tpl:12: error: bad");
}

TEST(PmappParser, ShippedTemplatesParseAndTheDocumentedExampleIsTheFile)
{
    const std::string dir = PMAPP_SOURCE_DIR;
    for (const char *name : {"example.tpl", "sample.tpl", "windows.tpl"}) {
        SCOPED_TRACE(name);
        std::string text = ReadFile(dir + "/apps/templates/" + name);
        ASSERT_FALSE(text.empty());
        Template t = Parse(text);
        if (std::string(name) == "sample.tpl") { // the static text the server reads 999 bytes of
            ASSERT_NE(t.FindWindow(100), nullptr);
            const Control *longText = FindControl(*t.FindWindow(100), 142);
            ASSERT_NE(longText, nullptr);
            EXPECT_EQ(longText->text.size(), 1100u);
        }
    }
    std::string doc = ReadFile(dir + "/docs/pmapp.md");
    std::string example = ReadFile(dir + "/apps/templates/example.tpl");
    size_t head = doc.find("## 5. Example template");
    ASSERT_NE(head, std::string::npos);
    size_t open = doc.find("```\n", head);
    ASSERT_NE(open, std::string::npos);
    size_t close = doc.find("```\n", open + 4);
    ASSERT_NE(close, std::string::npos);
    EXPECT_EQ(doc.substr(open + 4, close - open - 4), example);
}

TEST(PmappLog, LinesAndQuotedTexts)
{
    EXPECT_EQ(
        LogLine(4294967295u, "TEXT").Field("win", 100).Field("id", -1).Text("text", "a b").str(),
        "4294967295 TEXT win=100 id=-1 text=\"a b\"");
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\WORK", "\"C:\\\\WORK\""},
        {"one\ntwo\r\tend", "\"one\\ntwo\\r\\tend\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\x01\\x1F\\x7F\""},
        {"caf\x82 ~File", "\"caf\x82 ~File\""}, // code-page bytes pass unchanged
    };
    for (const Case &c : cases)
        EXPECT_EQ(Quote(c.in), c.out) << c.in;
}
