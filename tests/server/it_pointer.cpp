// it_pointer.cpp: the pointer commands against a small pmapp window, with the pointer position
// the desktop reports as the witness: the keywords and grid cells of FRAME_SET_POINTER, the
// grid cells of CLASS_SET_POINTER, TITLEBAR_SET_POINTER, and the three commands that scripts
// cannot call (reached here over the protocol).
#include <stdio.h>

#include "commands.h"
#include "fixture.h"

namespace {

// Frame 100 "Pointer Test": a push button, a radio button and a check box that are all called
// "Go", a second push button "Go" that is a check box's neighbour, and a list box.
const char kTemplate[] = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Pointer Test", 100, 50, 80, 400, 300
    BEGIN
        PUSHBUTTON "Go", 110, 10, 10, 60, 24
        PUSHBUTTON "Stop", 111, 90, 10, 80, 30
        RADIOBUTTON "Go", 120, 10, 60, 100, 20
        CHECKBOX "Go", 130, 10, 100, 100, 20
        LISTBOX 140, 200, 60, 150, 120
    END
END
)";

struct Rect {
    long x, y, cx, cy;
};

} // namespace

class PointerTest : public ServerTest {
  protected:
    void SetUp() override
    {
        StartAll(kTemplate);
        if (!HasFatalFailure())
            Select("Pointer Test");
    }
    // A control's lower left corner in desktop coordinates and its size, by id below the frame.
    Rect Control(unsigned id)
    {
        Rect r = {0, 0, 0, 0};
        sscanf(Probe({"control", std::to_string(CurrentHandle()), std::to_string(id)}).c_str(),
               "%ld %ld %ld %ld", &r.x, &r.y, &r.cx, &r.cy);
        return r;
    }
    void ExpectPointer(long x, long y, const std::string &label)
    {
        long px = -1, py = -1;
        Pointer(px, py);
        EXPECT_EQ(px, x) << label;
        EXPECT_EQ(py, y) << label;
    }
};

// The window moved to (100, 200) and sized 300 x 150: keywords, grid cells, negative indexes
// outside the window, index 0 at the corner.
TEST_F(PointerTest, FrameSetPointer)
{
    ASSERT_EQ(Call(CMD_SET_WINDOW_POS, {"100", "200", "300", "150", "3"}).code, "0");
    struct {
        std::vector<std::string> args;
        long x, y;
    } cases[] = {
        {{"TR"}, 399, 349},
        {{"R"}, 399, 275},
        {{"B"}, 250, 200},
        {{"LT"}, 100, 349},
        {{"grid", "2", "4", "1", "3"}, 212, 225},
        {{"grid", "-1", "4", "-1", "3"}, 63, 175},
        {{"grid", "0", "4", "0", "3"}, 100, 200},
        {{"r"}, 100, 200},                  // no keyword, no grid: the corner
        {{"grid", "1", "", "1"}, 250, 275}, // counts below 2 are 1
    };
    for (const auto &c : cases) {
        Reply r = Call(CMD_FRAME_SET_POINTER, c.args);
        EXPECT_EQ(r.code, "0") << c.args[0];
        ExpectPointer(c.x, c.y, c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    }
}

TEST_F(PointerTest, ClassSetPointer)
{
    Rect stop = Control(111), list = Control(140);
    ASSERT_GT(stop.cx, 0);
    ASSERT_GT(list.cx, 0);
    // Reading order of the buttons: check box, radio button, then "Go" and "Stop" in their row.
    struct {
        std::vector<std::string> args;
        std::string code;
        long x, y;
    } cases[] = {
        {{"#3", "4"}, "0", stop.x + stop.cx / 2, stop.y + stop.cy / 2},
        {{"#3", "4", "2", "4", "1", "2"},
         "0",
         stop.x + (stop.cx / 4) * 3 / 2,
         stop.y + (stop.cy / 2) / 2},
        {{"#7", "1", "0", "3", "3", "3"},
         "0",
         list.x + list.cx / 2,
         list.y + (list.cy / 3) * 5 / 2},
        {{"#7", "1", "-1", "2"}, "0", list.x + (list.cx / 2) * -1 / 2, list.y + list.cy / 2},
        {{"#3", "5"}, "4", 0, 0},
        {{"#3", "0"}, "4", 0, 0},
        {{"#3"}, "4", 0, 0},
        {{"#99", "1"}, "4", 0, 0},
    };
    for (const auto &c : cases) {
        Reply r = Call(CMD_CLASS_SET_POINTER, c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
        if (c.code == "0")
            ExpectPointer(c.x, c.y, c.args[0]);
        else
            EXPECT_EQ(r.message, kNotFound);
    }
}

TEST_F(PointerTest, TitlebarSetPointer)
{
    Rect title = Control(0x8003);
    ASSERT_GT(title.cx, 0);
    EXPECT_EQ(Call(CMD_TITLEBAR_SET_POINTER).code, "0");
    ExpectPointer(title.x + title.cx / 2, title.y + title.cy / 2, "title bar");
}

// 39, 40, 41: the button of the command's kind with the text, n-th when slot 2 says so.
TEST_F(PointerTest, ButtonPointerCommands)
{
    Rect push = Control(110), radio = Control(120), check = Control(130);
    struct {
        uint32_t cmd;
        std::vector<std::string> args;
        std::string code;
        Rect at;
    } cases[] = {
        {CMD_MASKED_HBUTTON_SETPOINTER, {"Go"}, "0", push},
        {CMD_MASKED_IOBUTTON_SETPOINTER, {"Go"}, "0", radio},
        {CMD_MASKED_CKBOX_SETPOINTER, {"Go", "1"}, "0", check},
        {CMD_MASKED_HBUTTON_SETPOINTER, {"Go", "2"}, "4", {}},
        {CMD_MASKED_HBUTTON_SETPOINTER, {"G*"}, "4", {}}, // no wildcards
        {CMD_MASKED_CKBOX_SETPOINTER, {"Stop"}, "4", {}}, // a push button is no check box
    };
    for (const auto &c : cases) {
        Reply r = Call(c.cmd, c.args);
        std::string label = std::to_string(c.cmd) + " " + c.args[0];
        EXPECT_EQ(r.code, c.code) << label;
        if (c.code == "0")
            ExpectPointer(c.at.x + c.at.cx / 2, c.at.y + c.at.cy / 2, label);
    }
}
