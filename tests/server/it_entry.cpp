// it_entry.cpp: entry fields and multi-line edits through the server, against a pmapp window
// with fields of both classes and a combo box (whose entry field is a "#6" of its own); the
// effects are checked in pmapp's event log (TEXT lines come from the fields' notifications).
#include "commands.h"
#include "fixture.h"

namespace {

// 30 lines of 40 characters with CR LF line ends: 1260 characters, more than 999.
std::string LongLines()
{
    std::string s;
    for (int i = 0; i < 30; i++) {
        char line[64];
        snprintf(line, sizeof line, "line %02d ..............................\r\n", i);
        s += line;
    }
    return s;
}

// The template writes CR LF as \r\n.
std::string Escaped(const std::string &s)
{
    std::string out;
    for (char ch : s)
        out += ch == '\r'   ? std::string("\\r")
               : ch == '\n' ? std::string("\\n")
                            : std::string(1, ch);
    return out;
}

std::string FieldsTemplate()
{
    return R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Fields", 100, 40, 60, 560, 440
    BEGIN
        ENTRYFIELD "first", 10, 10, 380, 150, 20
        ENTRYFIELD "", 11, 170, 380, 150, 20
        ENTRYFIELD "locked", 12, 330, 380, 150, 20, WS_DISABLED
        MLE "line one\r\nline two", 20, 10, 300, 200, 60
        MLE ")" +
           Escaped(LongLines()) + R"(", 21, 220, 300, 200, 60
        COMBOBOX "combo text", 30, 10, 150, 200, 100
            ITEM "one"
        LISTBOX 40, 250, 150, 100, 100
    END
END
)";
}

class EntryTest : public ServerTest {
  protected:
    void SetUp() override
    {
        StartAll(FieldsTemplate());
        if (!HasFatalFailure())
            Select("Fields");
    }
    bool Logged(const std::string &text)
    {
        return WaitForText(logFile, text, 3000);
    }
};

const std::string kNotEnabled = "The field is not enabled.";

} // namespace

// Counting and numbering: fields and MLEs apart, the combo box's entry field among the fields
// in reading order; an empty field is one zero byte; bad numbers are code 4.
TEST_F(EntryTest, CountAndRead)
{
    const std::string zero(1, '\0');
    struct {
        uint32_t cmd;
        std::string n;
        std::string code;
        std::string value;
    } cases[] = {
        {CMD_ENTRYFIELD_HOW_MANY, "", "0", "4"},
        {CMD_MLE_HOW_MANY, "", "0", "2"},
        {CMD_ENTRYFIELD_QUERY_TEXT, "1", "0", "first"},
        {CMD_ENTRYFIELD_QUERY_TEXT, "2", "0", zero},
        {CMD_ENTRYFIELD_QUERY_TEXT, "3", "0", "locked"},
        {CMD_ENTRYFIELD_QUERY_TEXT, "4", "0", "combo text"},
        {CMD_ENTRYFIELD_QUERY_TEXT, "5", "4", ""},
        {CMD_ENTRYFIELD_QUERY_TEXT, "0", "4", ""},
        {CMD_ENTRYFIELD_QUERY_TEXT, "x", "4", ""},
        {CMD_ENTRYFIELD_QUERY_TEXT, "65537", "0", "first"}, // cut to 16 bits: 1
        {CMD_ENTRYFIELD_QUERY_TEXT, "-1", "4", ""},         // 65535
        {CMD_MLE_QUERY_TEXT, "1", "0", "line one\r\nline two"},
        // The long MLE: read up to 999 characters, of which a value carries 255, line ends kept.
        {CMD_MLE_QUERY_TEXT, "2", "0", LongLines().substr(0, 255)},
        {CMD_MLE_QUERY_TEXT, "3", "4", ""},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args;
        if (!c.n.empty())
            args.push_back(c.n);
        Reply r = Call(c.cmd, args, 1);
        std::string label = std::to_string(c.cmd) + " " + c.n;
        EXPECT_EQ(r.code, c.code) << label;
        if (c.code == "0") {
            EXPECT_EQ(r.values, std::vector<std::string>{c.value}) << label;
        } else {
            EXPECT_EQ(r.message, kNotFound) << label;
        }
    }
}

// Setting texts: the whole text replaced, the field's own limit (32) applied to a longer text,
// the empty text, every byte value, a disabled field refused with its text kept.
TEST_F(EntryTest, SetText)
{
    std::string bytes;
    for (int b = 1; b <= 255; b++)
        bytes += (char)b;
    struct {
        uint32_t cmd;
        std::string n, text;
        std::string code, read, logged;
    } cases[] = {
        {CMD_ENTRYFIELD_SET_TEXT, "2", "new text", "0", "new text",
         "TEXT win=100 id=11 text=\"new text\""},
        {CMD_ENTRYFIELD_SET_TEXT, "1", "", "0", std::string(1, '\0'),
         "TEXT win=100 id=10 text=\"\""},
        {CMD_ENTRYFIELD_SET_TEXT, "2", std::string(40, 'k'), "0", std::string(32, 'k'),
         "TEXT win=100 id=11 text=\"" + std::string(32, 'k') + "\""},
        {CMD_ENTRYFIELD_SET_TEXT, "4", "through the combo", "0", "through the combo",
         "TEXT win=100 id=30 text=\"through the combo\""},
        {CMD_MLE_SET_TEXT, "1", "a\r\nb\nc", "0", "a\r\nb\nc",
         "TEXT win=100 id=20 text=\"a\\r\\nb\\nc\""},
        {CMD_MLE_SET_TEXT, "2", bytes, "0", bytes, ""},
        {CMD_ENTRYFIELD_SET_TEXT, "9", "nowhere", "4", "", ""},
    };
    for (const auto &c : cases) {
        std::string label = std::to_string(c.cmd) + " " + c.n;
        Reply r = Call(c.cmd, {c.n, c.text});
        EXPECT_EQ(r.code, c.code) << label;
        if (c.code != "0")
            continue;
        uint32_t query = c.cmd == CMD_MLE_SET_TEXT ? CMD_MLE_QUERY_TEXT : CMD_ENTRYFIELD_QUERY_TEXT;
        EXPECT_EQ(Call(query, {c.n}, 1).values, std::vector<std::string>{c.read}) << label;
        if (!c.logged.empty()) {
            EXPECT_TRUE(Logged(c.logged)) << label << "\n" << AppLog();
        }
    }
    // A disabled field: code 6, its text unchanged, and no TEXT line.
    Reply r = Call(CMD_ENTRYFIELD_SET_TEXT, {"3", "changed"});
    EXPECT_EQ(r.code, "6");
    EXPECT_EQ(r.message, kNotEnabled);
    EXPECT_EQ(Call(CMD_ENTRYFIELD_QUERY_TEXT, {"3"}, 1).values, std::vector<std::string>{"locked"});
    EXPECT_EQ(AppLog().find("id=12 text="), std::string::npos);
}

// The focus goes to the n-th field, a disabled one too.
TEST_F(EntryTest, SetFocus)
{
    for (const char *n : {"2", "3", "1"}) {
        ASSERT_EQ(Call(CMD_ENTRYFIELD_SET_FOCUS, {n}).code, "0") << n;
        std::string id = std::to_string(9 + atoi(n));
        EXPECT_TRUE(Logged("FOCUS win=100 id=" + id + " ")) << n << "\n" << AppLog();
    }
    Reply r = Call(CMD_ENTRYFIELD_SET_FOCUS, {"5"});
    EXPECT_EQ(r.code, "4");
    EXPECT_EQ(r.message, kNotFound);
}

// The clipboard and the fields: a text a script put on the clipboard, pasted into a field of
// pmapp (the probe sends EM_PASTE, as the keys will), is what ENTRYFIELD_QUERY_TEXT reads; it
// replaces the selection and is cut to the field's limit; a field's copy is what the script
// reads back.
TEST_F(EntryTest, PasteAScriptsClipboardText)
{
    const std::string frame = std::to_string(CurrentHandle());
    const unsigned kSetSel = 0x0142, kCopy = 0x0145,
                   kPaste = 0x0147; // EM_SETSEL, EM_COPY, EM_PASTE
    auto send = [&](const char *id, unsigned msg, unsigned long mp1 = 0) {
        return Probe({"send", frame, id, std::to_string(msg), std::to_string(mp1), "0"});
    };
    auto sel = [](unsigned long first, unsigned long end) { return first | end << 16; };
    // Each step: the clipboard text set by the script, the field's number and id, the selection
    // set first, the text the field then holds.
    struct {
        std::string clip;
        const char *n, *id;
        unsigned long first, end;
        std::string text;
    } steps[] = {
        {"pasted", "2", "11", 0, 0, "pasted"},                         // an empty field
        {"ASTE", "2", "11", 1, 5, "pASTEd"},                           // the selection replaced
        {std::string(40, 'p'), "2", "11", 0, 6, std::string(32, 'p')}, // the field's limit of 32
        {"", "1", "10", 0, 5, std::string(1, '\0')}, // an empty text: the selection goes
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.clip);
        ASSERT_EQ(Call(CMD_SET_CLIPBOARD_TEXT, {s.clip}).code, "0");
        ASSERT_EQ(send(s.id, kSetSel, sel(s.first, s.end)), "1");
        EXPECT_EQ(send(s.id, kPaste), "1");
        EXPECT_EQ(Call(CMD_ENTRYFIELD_QUERY_TEXT, {s.n}, 1).values,
                  std::vector<std::string>{s.text});
    }
    EXPECT_TRUE(Logged("TEXT win=100 id=11 text=\"pASTEd\"")) << AppLog();
    // The other way round: the field's selection copied, read by the script.
    ASSERT_EQ(send("11", kSetSel, sel(3, 8)), "1");
    EXPECT_EQ(send("11", kCopy), "1");
    Reply r = Call(CMD_QUERY_CLIPBOARD_TEXT, {}, 2);
    EXPECT_EQ(r.code, "0");
    EXPECT_EQ(r.values, (std::vector<std::string>{"1", "ppppp"}));
}
