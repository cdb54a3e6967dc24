/*
 * spin_test.cpp: spin buttons of a pmapp window, driven from this process as the server drives
 * them: the messages are sent from another program, with answers written into shared memory of
 * the arena. pmapp's event log is the owner's view: the SPBN_ notifications it gets (CONTROL
 * lines) and the text they make it read (TEXT lines).
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

const char kTemplate[] = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Spins", 100, 20, 20, 400, 300
    BEGIN
        SPINBUTTON 10, 10, 10, 60, 20
            LIMITS 0, 100
            VALUE 5
        SPINBUTTON 11, 80, 10, 60, 20, SPBS_PADWITHZEROS
            LIMITS -50, 50
            VALUE 7
        SPINBUTTON 12, 150, 10, 60, 20, SPBS_READONLY | SPBS_JUSTRIGHT
            ITEM "Low"
            ITEM "Mid"
            ITEM "High"
            SELECT 0
        SPINBUTTON 13, 220, 10, 60, 20, WS_DISABLED
            LIMITS 0, 10
        SPINBUTTON 14, 290, 10, 60, 20, NOT SPBS_MASTER
            LIMITS 1, 12
            VALUE 12
        SPINBUTTON 15, 10, 40, 60, 20, NOT SPBS_NUMERICONLY
            ITEM "a"
    END
END
)";

HWND FindId(HWND parent, USHORT id)
{
    HENUM e = WinBeginEnumWindows(parent);
    HWND found = NULLHANDLE;
    for (HWND h; !found && (h = WinGetNextWindow(e)) != 0;)
        found =
            WinQueryWindowUShort(h, QWS_ID) == id && desk::ClassOf(h) == "#32" ? h : FindId(h, id);
    WinEndEnumWindows(e);
    return found;
}

class Spins : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(pmtest::WriteFile(tpl_, kTemplate));
        app_ =
            std::make_unique<desk::Program>("pmapp", std::vector<std::string>{tpl_, "--log", log_});
        ASSERT_TRUE(pmtest::WaitForText(log_, "SHOW win=100", 5000)) << pmtest::ReadFile(log_);
        frame_ = desk::WaitTop("Spins");
        ASSERT_NE(frame_, NULLHANDLE);
        ASSERT_EQ(DosAllocSharedMem(&mem_, nullptr, 4096,
                                    PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE),
                  0u);
    }
    void TearDown() override
    {
        if (mem_)
            DosFreeMem(mem_);
    }
    HWND Spin(USHORT id)
    {
        return FindId(frame_, id);
    }
    MRESULT Send(USHORT id, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID)
    {
        return WinSendMsg(Spin(id), msg, mp1, mp2);
    }
    // SPBM_QUERYVALUE into the shared buffer: the answer, and the text or number written.
    bool QueryText(USHORT id, USHORT flag, std::string &text)
    {
        char *buf = static_cast<char *>(mem_);
        std::memset(buf, 0x55, 200);
        bool ok = LONGFROMMR(Send(id, SPBM_QUERYVALUE, MPFROMP(buf), MPFROM2SHORT(200, flag))) != 0;
        text = buf;
        return ok;
    }
    bool QueryNumber(USHORT id, USHORT flag, LONG &v)
    {
        auto *p = static_cast<LONG *>(mem_);
        *p = 0x55555555;
        bool ok = LONGFROMMR(Send(id, SPBM_QUERYVALUE, MPFROMP(p), MPFROM2SHORT(0, flag))) != 0;
        v = *p;
        return ok;
    }
    std::string Text(USHORT id)
    {
        return desk::TextOf(Spin(id));
    }
    bool Logged(const std::string &line)
    {
        return pmtest::WaitForText(log_, line, 3000);
    }

    pmtest::TempDir dir_;
    std::string tpl_ = dir_.File("spin.tpl");
    std::string log_ = dir_.File("spin.log");
    std::unique_ptr<desk::Program> app_;
    HWND frame_ = NULLHANDLE;
    PVOID mem_ = nullptr;
};

// The texts pmapp filled in: the value's text, zero-padded to the widest limit's digits, the
// first array item.
TEST_F(Spins, StartTexts)
{
    const std::pair<USHORT, const char *> cases[] = {{10, "5"}, {11, "07"}, {12, "Low"},
                                                     {13, "0"}, {14, "12"}, {15, "a"}};
    for (const auto &[id, text] : cases)
        EXPECT_EQ(Text(id), text) << id;
}

// Spinning by n steps, one case after the other on the same spin buttons: the answer and the
// text after it. Spinning wraps at the limits; a disabled spin button refuses.
TEST_F(Spins, SpinWrapsAndRefuses)
{
    struct Case {
        USHORT id;
        ULONG msg;
        ULONG steps;
        bool ok;
        const char *text;
    };
    const Case cases[] = {
        {10, SPBM_SPINUP, 1, true, "6"},
        {10, SPBM_SPINUP, 95, true, "0"},    // 6 + 95 = 101: one past the upper limit is the lower
        {10, SPBM_SPINDOWN, 1, true, "100"}, // and one below the lower the upper
        {10, SPBM_SPINUP, 202, true, "100"}, // two whole rounds
        {10, SPBM_SPINUP, 0, true, "100"},
        {11, SPBM_SPINDOWN, 10, true, "-03"}, // a negative value keeps its sign before the zeros
        {11, SPBM_SPINUP, 54, true, "-50"},
        {12, SPBM_SPINUP, 1, true, "Mid"},
        {12, SPBM_SPINUP, 2, true, "Low"},
        {12, SPBM_SPINDOWN, 1, true, "High"},
        {13, SPBM_SPINUP, 1, false, "0"}, // disabled
        {13, SPBM_SPINDOWN, 1, false, "0"},
        {14, SPBM_SPINUP, 1, true, "1"},   // a servant spins when told to
        {15, SPBM_SPINDOWN, 3, true, "a"}, // one item: every step comes back to it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.msg == SPBM_SPINUP ? " up " : " down ") +
                     std::to_string(c.steps));
        EXPECT_EQ(LONGFROMMR(Send(c.id, c.msg, MPFROMLONG(c.steps))) != 0, c.ok);
        EXPECT_EQ(Text(c.id), c.text);
    }
    // The owner heard each change (525 = SPBN_CHANGE) and read the text it made.
    EXPECT_TRUE(Logged("CONTROL win=100 id=10 code=525"));
    EXPECT_TRUE(Logged("TEXT win=100 id=12 text=\"High\""));
    EXPECT_TRUE(Logged("TEXT win=100 id=11 text=\"-50\""));
    EXPECT_EQ(pmtest::ReadFile(log_).find("id=13 code=525"), std::string::npos);
}

// SPBM_QUERYLIMITS writes both words; the array form answers its first and last index. A pointer
// this program passes that is not in the arena, or none, gets FALSE and nothing is written.
TEST_F(Spins, Limits)
{
    auto *w = static_cast<LONG *>(mem_);
    struct Case {
        USHORT id;
        bool ok;
        LONG upper, lower;
    };
    const Case cases[] = {
        {10, true, 100, 0}, {11, true, 50, -50}, {12, true, 2, 0}, {13, true, 10, 0}};
    for (const Case &c : cases) {
        w[0] = w[4] = 0x55;
        EXPECT_EQ(LONGFROMMR(Send(c.id, SPBM_QUERYLIMITS, MPFROMP(&w[0]), MPFROMP(&w[4]))) != 0,
                  c.ok)
            << c.id;
        EXPECT_EQ(w[0], c.upper) << c.id;
        EXPECT_EQ(w[4], c.lower) << c.id;
    }
    LONG mine = 0x55;
    EXPECT_EQ(Send(10, SPBM_QUERYLIMITS, MPFROMP(&mine), MPFROMP(&w[4])), MRFROMLONG(FALSE));
    EXPECT_EQ(Send(10, SPBM_QUERYLIMITS, MPFROMP(&w[0]), MPVOID), MRFROMLONG(FALSE));
    EXPECT_EQ(Send(10, SPBM_QUERYLIMITS, MPFROMP(0x10), MPFROMP(&w[4])), MRFROMLONG(FALSE));
    EXPECT_EQ(mine, 0x55);
    // Posted rather than sent, the same pointers are refused too: pmapp goes on unharmed.
    ASSERT_TRUE(WinPostMsg(Spin(10), SPBM_QUERYLIMITS, MPFROMP(&mine), MPFROMP(&mine)));
    ASSERT_TRUE(WinPostMsg(Spin(10), SPBM_QUERYLIMITS, MPFROMP(0x10), MPFROMP(0x20)));
    w[0] = 0;
    EXPECT_EQ(Send(10, SPBM_QUERYLIMITS, MPFROMP(&w[0]), MPFROMP(&w[4])), MRFROMLONG(TRUE));
    EXPECT_EQ(w[0], 100);
    EXPECT_EQ(app_->Wait(0), -1); // still running
    // New limits: reversed ones are refused; the value moves to the nearer limit.
    EXPECT_EQ(Send(10, SPBM_SETLIMITS, MPFROMLONG(1), MPFROMLONG(2)), MRFROMLONG(FALSE));
    EXPECT_EQ(Send(10, SPBM_SETLIMITS, MPFROMLONG(30), MPFROMLONG(10)), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(10), "10");
    EXPECT_EQ(Send(10, SPBM_OVERRIDESETLIMITS, MPFROMLONG(90), MPFROMLONG(50)), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(10), "10"); // overriding leaves the value alone
    EXPECT_EQ(Send(10, SPBM_SETCURRENTVALUE, MPFROMLONG(91)), MRFROMLONG(FALSE));
    EXPECT_EQ(Send(10, SPBM_SETCURRENTVALUE, MPFROMLONG(90)), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(10), "90");
    EXPECT_EQ(Send(12, SPBM_SETCURRENTVALUE, MPFROMLONG(3)), MRFROMLONG(FALSE));
    EXPECT_EQ(Send(12, SPBM_SETCURRENTVALUE, MPFROMLONG(2)), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(12), "High");
}

// A text set into the field, and what the three query modes make of it.
TEST_F(Spins, QueryModes)
{
    std::string t;
    LONG v = 0;
    // A number within the limits: DONOTUPDATE reads it without taking it over.
    ASSERT_TRUE(WinSetWindowText(Spin(10), "42"));
    EXPECT_TRUE(QueryText(10, SPBQ_DONOTUPDATE, t));
    EXPECT_EQ(t, "42");
    EXPECT_TRUE(QueryNumber(10, SPBQ_DONOTUPDATE, v));
    EXPECT_EQ(v, 42);
    // Spinning goes on from the typed value.
    EXPECT_EQ(Send(10, SPBM_SPINUP, MPFROMLONG(1)), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(10), "43");
    // Out of the limits: refused by every mode; ALWAYSUPDATE puts the value back into the field.
    ASSERT_TRUE(WinSetWindowText(Spin(10), "500"));
    EXPECT_FALSE(QueryText(10, SPBQ_DONOTUPDATE, t));
    EXPECT_EQ(t, "500");
    EXPECT_FALSE(QueryNumber(10, SPBQ_UPDATEIFVALID, v));
    EXPECT_EQ(v, 43);
    EXPECT_EQ(Text(10), "500");
    EXPECT_FALSE(QueryText(10, SPBQ_ALWAYSUPDATE, t));
    EXPECT_EQ(t, "43");
    EXPECT_EQ(Text(10), "43");
    // UPDATEIFVALID takes a valid text over.
    ASSERT_TRUE(WinSetWindowText(Spin(10), "7"));
    EXPECT_TRUE(QueryNumber(10, SPBQ_UPDATEIFVALID, v));
    EXPECT_EQ(v, 7);
    EXPECT_EQ(Send(10, SPBM_SPINDOWN, MPFROMLONG(1)), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(10), "6");
    // A numeric-only spin button takes no letters; a read-only one only its own values.
    EXPECT_FALSE(WinSetWindowText(Spin(10), "abc"));
    EXPECT_EQ(Text(10), "6");
    EXPECT_FALSE(WinSetWindowText(Spin(12), "Nope"));
    EXPECT_TRUE(WinSetWindowText(Spin(12), "High"));
    EXPECT_TRUE(QueryNumber(12, SPBQ_DONOTUPDATE, v));
    EXPECT_EQ(v, 2);
    // The text limit cuts a longer text set into the field.
    EXPECT_EQ(Send(14, SPBM_SETTEXTLIMIT, MPFROMSHORT(0)), MRFROMLONG(FALSE));
    EXPECT_EQ(Send(14, SPBM_SETTEXTLIMIT, MPFROMSHORT(1)), MRFROMLONG(TRUE));
    EXPECT_TRUE(WinSetWindowText(Spin(14), "345"));
    EXPECT_EQ(Text(14), "3");
    // A query into memory the spin button cannot reach is refused.
    char mine[200] = "x";
    EXPECT_EQ(Send(10, SPBM_QUERYVALUE, MPFROMP(mine), MPFROM2SHORT(200, SPBQ_DONOTUPDATE)),
              MRFROMLONG(FALSE));
    EXPECT_STREQ(mine, "x");
    // The buffer size cuts the text and keeps the terminating zero.
    char *buf = static_cast<char *>(mem_);
    std::memset(buf, 0x55, 8);
    EXPECT_EQ(Send(12, SPBM_QUERYVALUE, MPFROMP(buf), MPFROM2SHORT(3, SPBQ_DONOTUPDATE)),
              MRFROMLONG(TRUE));
    EXPECT_STREQ(buf, "Hi");
}

// SPBM_SETARRAY from another program: the array and its texts in the arena are copied; a text
// outside it refuses the whole array. An empty array leaves nothing to spin, query or limit.
TEST_F(Spins, Arrays)
{
    char *base = static_cast<char *>(mem_);
    auto *array = reinterpret_cast<PSZ *>(base);
    std::strcpy(base + 256, "North");
    std::strcpy(base + 300, "South");
    array[0] = base + 256;
    array[1] = base + 300;
    EXPECT_EQ(Send(15, SPBM_SETARRAY, MPFROMP(array), MPFROMLONG(2)), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(15), "North");
    std::strcpy(base + 256, "Changed"); // copied: the spin button keeps its own
    EXPECT_EQ(Send(15, SPBM_SPINUP, MPFROMLONG(3)), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(15), "South");
    char mine[] = "Mine";
    array[1] = mine;
    EXPECT_EQ(Send(15, SPBM_SETARRAY, MPFROMP(array), MPFROMLONG(2)), MRFROMLONG(FALSE));
    EXPECT_EQ(Send(15, SPBM_SETARRAY, MPFROMP(array), MPFROMLONG(0x40000000)), MRFROMLONG(FALSE));
    EXPECT_EQ(Text(15), "South");
    EXPECT_EQ(Send(15, SPBM_SETARRAY, MPVOID, MPFROMLONG(0)), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(15), "");
    LONG *w = reinterpret_cast<LONG *>(base + 512);
    std::string t;
    EXPECT_EQ(Send(15, SPBM_SPINUP, MPFROMLONG(1)), MRFROMLONG(FALSE));
    EXPECT_EQ(Send(15, SPBM_QUERYLIMITS, MPFROMP(&w[0]), MPFROMP(&w[4])), MRFROMLONG(FALSE));
    EXPECT_FALSE(QueryText(15, SPBQ_DONOTUPDATE, t));
    // Limits make it numeric again.
    EXPECT_EQ(Send(15, SPBM_SETLIMITS, MPFROMLONG(3), MPFROMLONG(-3)), MRFROMLONG(TRUE));
    EXPECT_EQ(Text(15), "-3");
}

// SPBM_SETMASTER takes a spin button with SPBS_MASTER, or none; SPBN_SETFOCUS and SPBN_KILLFOCUS
// reach the owner as the focus comes and goes.
TEST_F(Spins, MasterAndFocus)
{
    EXPECT_EQ(Send(14, SPBM_SETMASTER, MPFROMHWND(Spin(10))), MRFROMLONG(TRUE));
    EXPECT_EQ(Send(14, SPBM_SETMASTER, MPFROMHWND(NULLHANDLE)), MRFROMLONG(TRUE));
    EXPECT_EQ(Send(10, SPBM_SETMASTER, MPFROMHWND(Spin(14))), MRFROMLONG(FALSE)); // not a master
    EXPECT_EQ(Send(10, SPBM_SETMASTER, MPFROMHWND(Spin(10))), MRFROMLONG(FALSE)); // itself
    EXPECT_EQ(Send(10, SPBM_SETMASTER, MPFROMHWND(frame_)), MRFROMLONG(FALSE));   // no spin button
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, Spin(10)));
    EXPECT_TRUE(Logged("CONTROL win=100 id=10 code=526"));
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, Spin(11)));
    EXPECT_TRUE(Logged("CONTROL win=100 id=10 code=527"));
    EXPECT_TRUE(Logged("CONTROL win=100 id=11 code=526"));
}

} // namespace
