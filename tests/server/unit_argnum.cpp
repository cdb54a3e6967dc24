// Argument numbers: the decimal reading rule and the attempt count built on it.
#include <gtest/gtest.h>

#include "argnum.h"

TEST(ArgNumber, ReadsLikeTheDecimalRule)
{
    // clang-format off
    struct { const char *text; int32_t value; } cases[] = {
        {"", 0},            {"abc", 0},          {"-", 0},             {"+", 0},
        {"42", 42},         {"  42", 42},        {"\t\n 7", 7},         {"+5", 5},
        {"-5", -5},         {"12abc", 12},       {"3 4", 3},            {"- 3", 0},
        {"+-3", 0},         {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},                 // wraps around
        {"4294967295", -1},                         // the unsigned text of a handle
        {"4294967296", 0},
        {"-2147483648", INT32_MIN},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(ArgNumber(c.text), c.value) << "text '" << c.text << "'";
    EXPECT_EQ(ArgNumber(nullptr), 0);
}

TEST(ArgNumber, HandleTextGivesBackTheSamePattern)
{
    for (uint32_t h : {0x80000001u, 0xFFFFFFFEu, 0x7FFFFFFFu, 1u}) {
        char text[16];
        snprintf(text, sizeof text, "%u", h);
        EXPECT_EQ((uint32_t)ArgNumber(text), h) << text;
    }
}

TEST(ArgAttempts, AtLeastOneAndNeverWrapsToZero)
{
    struct {
        const char *text;
        uint16_t n;
    } cases[] = {
        {"", 1},    {"0", 1},         {"-5", 1},        {"1", 1},          {"2", 2},
        {"20", 20}, {"65535", 65535}, {"65536", 65535}, {"131072", 65535}, {"x", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ArgAttempts(c.text), c.n) << "text '" << c.text << "'";
}
