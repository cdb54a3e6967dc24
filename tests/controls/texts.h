/*
 * texts.h: the fixture of the text-control tests (edit_test.cpp, list_test.cpp): probe ctl
 * "texts" in the test desktop, a block of the shared arena given to it (the pointers that
 * travel in the messages, as the server's shared text buffer does), and readers of the
 * probe's log of WM_CONTROL lines.
 */
#ifndef TESTS_CONTROLS_TEXTS_H
#define TESTS_CONTROLS_TEXTS_H

#include "desk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace texts {

constexpr uintptr_t kUnmapped = 0x10;                // the first page, never mapped
constexpr uintptr_t kKernel = 0xFFFF800000000000ull; // never reachable by a program

class Fixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(probe_.Ready());
        frame_ = desk::FindTop("Texts");
        ASSERT_NE(frame_, NULLHANDLE);
        client_ = WinWindowFromID(frame_, FID_CLIENT);
        shared_ = std::make_unique<desk::SharedBlock>(1 << 18, probe_.Proc().Pid());
        ASSERT_TRUE(shared_->ok());
    }
    HWND Item(USHORT id)
    {
        return WinWindowFromID(client_, id);
    }
    ULONG SendTo(HWND hwnd, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID)
    {
        return LONGFROMMR(WinSendMsg(hwnd, msg, mp1, mp2));
    }
    ULONG Send(USHORT id, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID)
    {
        return SendTo(Item(id), msg, mp1, mp2);
    }
    // The low 16 bits of a result, signed, as the messages' indexes are.
    static SHORT Short(ULONG r)
    {
        return static_cast<SHORT>(r & 0xFFFF);
    }
    char *Block()
    {
        return shared_->data();
    }
    // A text into the shared block, after the texts put there before; the pointer the probe
    // can read. The first KiB is left for the tests' own records.
    MPARAM Shared(const std::string &text)
    {
        char *p = shared_->data() + next_;
        memcpy(p, text.c_str(), text.size() + 1);
        next_ += text.size() + 1;
        return MPFROMP(p);
    }
    std::string TextOf(HWND hwnd, LONG cch = 1 << 17)
    {
        std::string s(static_cast<size_t>(cch), '\0');
        LONG n = WinQueryWindowText(hwnd, cch, s.data());
        s.resize(static_cast<size_t>(std::max<LONG>(n, 0)));
        return s;
    }
    std::string Text(USHORT id, LONG cch = 1 << 17)
    {
        return TextOf(Item(id), cch);
    }
    size_t Mark()
    {
        return probe_.Lines().size();
    }
    // The probe's log lines after the first n.
    std::vector<std::string> Since(size_t n)
    {
        auto l = probe_.Lines();
        return std::vector<std::string>(l.begin() + static_cast<long>(std::min(n, l.size())),
                                        l.end());
    }

    desk::Probe probe_{"texts"};
    std::unique_ptr<desk::SharedBlock> shared_;
    HWND frame_ = NULLHANDLE, client_ = NULLHANDLE;
    size_t next_ = 1024;
};

} // namespace texts

#endif
