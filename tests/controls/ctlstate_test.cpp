/*
 * ctlstate_test.cpp: the controls' state records (no desktop: the table is the process's own).
 * A record is made on WM_CREATE and freed only once the WM_DESTROY handling is over; it is
 * never read as another type, and a record that is replaced or destroyed is freed exactly once.
 */
#include "ctlpriv.h"

#include <gtest/gtest.h>

namespace {

int g_alive = 0;

struct A {
    int value = 7;
    A()
    {
        ++g_alive;
    }
    ~A()
    {
        --g_alive;
    }
};
struct B {
    int other = 0;
};

TEST(ControlState, RecordLivesFromCreateUntilDestroyIsHandled)
{
    const HWND h = 0x7001;
    ASSERT_FALSE(ctl::Record<A>(h, WM_PAINT)); // before WM_CREATE: none
    {
        auto a = ctl::Record<A>(h, WM_CREATE);
        ASSERT_TRUE(a);
        a->value = 42;
    }
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(ctl::Record<A>(h, WM_PAINT)->value, 42);
    {
        auto a = ctl::Record<A>(h, WM_DESTROY);
        ASSERT_TRUE(a); // the WM_DESTROY case still sees it
        EXPECT_EQ(a->value, 42);
        EXPECT_EQ(g_alive, 1);
    }
    EXPECT_EQ(g_alive, 0);
    EXPECT_FALSE(ctl::Record<A>(h, WM_PAINT)); // after WM_DESTROY: none
    EXPECT_EQ(ctl::StateOf<A>(h), nullptr);
}

TEST(ControlState, RecordIsReadOnlyAsItsOwnTypeAndFreedOnce)
{
    const HWND h = 0x7002;
    A &first = ctl::CreateState<A>(h);
    EXPECT_EQ(ctl::StateOf<A>(h), &first);
    EXPECT_EQ(ctl::StateOf<B>(h), nullptr);
    ctl::DestroyState<B>(h); // not a B: left alone
    EXPECT_EQ(ctl::StateOf<A>(h), &first);

    ctl::CreateState<A>(h); // a second WM_CREATE replaces and frees the first
    EXPECT_EQ(g_alive, 1);
    ctl::CreateState<B>(h).other = 3; // a handle reused by another class
    EXPECT_EQ(g_alive, 0);
    EXPECT_EQ(ctl::StateOf<A>(h), nullptr);
    EXPECT_EQ(ctl::StateOf<B>(h)->other, 3);
    ctl::DestroyState<B>(h);
    ctl::DestroyState<B>(h); // twice: nothing left to free
    EXPECT_EQ(ctl::StateOf<B>(h), nullptr);
}

} // namespace
