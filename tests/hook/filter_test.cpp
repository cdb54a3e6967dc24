// The hook library loaded into a program on a private desktop: its shared area with the
// initial values through ordinal 2, and the message filter procedure (ordinal 3) installed as
// the program's HK_MSGFILTER hook: false for other messages, true with a beep of 420 Hz for
// 1,000 ms (in the desktop's event log) and a post of the event semaphore for WM_CHAR; without
// the semaphore it still beeps and answers true.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pmtesting.h"

namespace {

std::string Slurp(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

} // namespace

TEST(FilterHook, BeepsAndPostsForWmChar)
{
    struct {
        const char *sem;
        const char *want;
    } cases[] = {
        {"sem", "area=OK unopened=1 move=0 char=1 char2=1 ms=1000 posts=2 unopenedAfter=0"},
        {"", "area=OK unopened=1 move=0 char=1 char2=1 ms=1000 posts=0 unopenedAfter=0"},
    };
    for (const auto &c : cases) {
        pmtest::Desktop desk;
        ASSERT_TRUE(desk.ok()) << desk.error();
        std::string out = desk.tempDir() + "/filter.out";
        pid_t p = desk.Spawn("filterdrv", {out, c.sem});
        ASSERT_EQ(desk.Wait(p, 10000), 0) << c.sem;
        std::string line = Slurp(out);
        // The beep takes its second; the clock's granularity allows a little more.
        size_t ms = line.find("ms=");
        ASSERT_NE(ms, std::string::npos) << line;
        long took = atol(line.c_str() + ms + 3);
        EXPECT_GE(took, 1000) << line;
        EXPECT_LT(took, 1500) << line;
        line.replace(ms + 3, line.find(' ', ms) - ms - 3, "1000");
        EXPECT_EQ(line, std::string(c.want) + "\n") << c.sem;
        EXPECT_EQ(Count(desk.EventLog(), "DosBeep 420 1000"), 2u) << desk.EventLog();
    }
}
