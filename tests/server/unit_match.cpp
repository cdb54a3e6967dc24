// The wildcard match and the option compare, as tables of (pattern or option, texts, result).
#include <gtest/gtest.h>

#include <string>

#include "match.h"

struct WildCase {
    const char *pattern;
    const char *text;
    bool match;
};

TEST(WildcardMatch, Cases)
{
    // clang-format off
    const WildCase cases[] = {
        // a trailing star, letters through the upper-case table
        {"Note*", "Notepad", true},   {"Note*", "NOTEPAD", true},    {"Note*", "Note", true},
        {"Note*", "Not", false},
        // a star looks for the next literal with case counting
        {"*pad", "Notepad", true},    {"*pad", "NotePAD", false},    {"*PAD", "Notepad", false},
        // question-mark runs take 0..k characters
        {"a?c", "ac", true},          {"a?c", "abc", true},          {"a?c", "abbc", false},
        {"a??c", "ac", true},         {"a??c", "abc", true},         {"a??c", "abbc", true},
        {"a??c", "abbbc", false},
        {"?", "", true},              {"?", "x", true},              {"?", "xy", false},
        // a run followed by a star is one star
        {"?*x", "x", true},           {"?*x", "abx", true},          {"?*x", "abX", false},
        {"??*?x", "ax", true},
        {"*", "", true},              {"*", "anything at all", true},
        {"**?", "", true},
        // escapes
        {"\\*x", "*x", true},         {"\\*x", "ax", false},         {"a\\?", "a?", true},
        {"a\\?", "ab", false},        {"a\\\\", "a\\", true},        {"ab\\", "ab", true},
        {"*\\*", "a*", true},
        // backtracking into the star
        {"*a?b", "axxab", true},      {"*a?b", "axb", true},         {"*a?b", "axxb", false},        {"*a?b", "axxc", false},
        {"*ab", "aab", true},         {"*a", "bbb", false},
        {"x*y*z", "xaybz", true},     {"x*y*z", "xazby", false},
        // plain texts differ in case only
        {"notepad", "Notepad", true}, {"notepad", "Notepads", false},
        {"", "", true},               {"", "a", false},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.text) != 0, c.match)
            << "pattern '" << c.pattern << "' text '" << c.text << "'";
}

TEST(WildcardMatch, LongPatternsWork)
{
    // 255 literals (the longest argument) and 198 elements with runs and stars.
    std::string lit(255, 'q');
    EXPECT_TRUE(WildcardMatch(lit.c_str(), lit.c_str()));
    EXPECT_FALSE(WildcardMatch(lit.c_str(), std::string(254, 'q').c_str()));

    std::string pat, text;
    for (int i = 0; i < 98; i++) {
        pat += "a?";
        text += "ab";
    }
    EXPECT_TRUE(WildcardMatch(pat.c_str(), text.c_str()));
    EXPECT_TRUE(WildcardMatch((pat + "*").c_str(), (text + "tail").c_str()));
}

TEST(WildcardMatch, PatternBeyondTheStoreNeverMatches)
{
    std::string lit(300, 'q');
    EXPECT_FALSE(WildcardMatch(lit.c_str(), lit.c_str()));
}

struct OptCase {
    const char *script;
    const char *control;
    uint16_t options;
    bool match;
};

TEST(OptionCompare, Cases)
{
    // clang-format off
    const OptCase cases[] = {
        // menus: trimmed, "~" dropped, prefix unless the script had an odd number of "~"
        {"File", "~File", 0xC3, true},          {"File", "File Manager", 0xC3, true},
        {"~File", "~File", 0xC3, true},         {"~File", "File Manager", 0xC3, false},
        {"  File ", "~File\tCtrl+F", 0xC3, true},
        {"~~File", "File Manager", 0xC3, true},
        {"file", "~File", 0xC3, false},
        // notebook tabs: exact unless the script had an odd number of "~"
        {"Page 1", "Page ~1", 0x40, true},      {"Page 1", "Page 10", 0x40, false},
        {"~Page", "Page 10", 0x40, true},       {" Page 1", "Page 1", 0x40, false},
        // combo boxes: prefix only
        {"", "first item", 0x80, true},         {"fir", "first item", 0x80, true},
        {"first item!", "first item", 0x80, false},
        {"~fir", "~first", 0x80, true},         // "~" kept and not counted
        {"~fir", "first", 0x80, false},
        // trimming
        {"   ", "", 0x02, true},                {" a", "a", 0x01, true},
        {"a ", "a", 0x01, false},               {"a", "a", 0x00, true},
        {"a", "A", 0x00, false},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(OptionCompare(c.script, c.control, c.options) != 0, c.match)
            << "script '" << c.script << "' control '" << c.control << "' options " << c.options;
}

TEST(OptionCompare, LongControlTextsAreComparedInFull)
{
    // A combo-box item of 999 characters is compared whole, not cut at 255.
    std::string item(999, 'x');
    std::string other = item;
    other[600] = 'y';
    EXPECT_TRUE(OptionCompare(item.c_str(), item.c_str(), 0));
    EXPECT_FALSE(OptionCompare(item.c_str(), other.c_str(), 0));
    EXPECT_TRUE(OptionCompare(std::string(300, 'x').c_str(), item.c_str(), 0x80));
}
