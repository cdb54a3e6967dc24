/*
 * container_test.cpp: the container "#37" of another program, driven the way the server drives
 * it: every structure in arena memory of this process, every message sent across. The probe's
 * dialog procedure logs each notification with the record's text, which is what the owner
 * hears. Expected rectangles follow the documented geometry (docs/controls.md, "Containers").
 */
#include "desk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "arena.h"

namespace {

// Arena memory of this process: what another program can read and write through.
class Shared {
  public:
    Shared()
    {
        DosAllocSharedMem(reinterpret_cast<PPVOID>(&p_), nullptr, 8192,
                          PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE);
    }
    ~Shared()
    {
        DosFreeMem(p_);
    }
    char *p() const
    {
        return p_;
    }
    template <class T> T *at(size_t off) const
    {
        return reinterpret_cast<T *>(p_ + off);
    }
    ULONG addr(size_t off) const
    {
        return static_cast<ULONG>(reinterpret_cast<uintptr_t>(p_ + off));
    }

  private:
    char *p_ = nullptr;
};

MPARAM Mp(ULONG v)
{
    return MPFROMLONG(v);
}
ULONG Send(HWND h, ULONG msg, MPARAM a, MPARAM b)
{
    return LONGFROMMR(WinSendMsg(h, msg, a, b));
}

// Addresses no program can read: the null page, one that runs off the end of the arena, and
// one in kernel space.
const uintptr_t kBadPointers[] = {8, plat::kArenaBase + plat::kArenaBytes - 4,
                                  0xffff800000000000ull};

class Containers : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(probe_.Ready());
        dlg_ = desk::FindTop("Containers");
        ASSERT_NE(dlg_, NULLHANDLE);
        cnr_ = WinWindowFromID(dlg_, 201);
        ASSERT_NE(shm_.p(), nullptr);
        // The records of 201 by name, from a walk in item order (children after their parent).
        const char *top[] = {"Alpha", "Beta", "Gamma", "alpha two", "#hash", "Delta"};
        ULONG r = Query(cnr_, 0, CMA_FIRST);
        for (const char *name : top) {
            rec_[name] = r;
            r = Query(cnr_, r, CMA_NEXT);
        }
        EXPECT_EQ(r, 0u);
        rec_["Beta one"] = Query(cnr_, rec_["Beta"], CMA_FIRSTCHILD);
        rec_["Beta two"] = Query(cnr_, rec_["Beta"], CMA_LASTCHILD);
    }
    static ULONG Query(HWND cnr, ULONG from, USHORT cmd, USHORT order = CMA_ITEMORDER)
    {
        return Send(cnr, CM_QUERYRECORD, Mp(from), MPFROM2SHORT(cmd, order));
    }
    ULONG Rec(const std::string &name)
    {
        return rec_.at(name);
    }
    std::string Name(ULONG r)
    {
        if (!r)
            return "none";
        for (auto &kv : rec_)
            if (kv.second == r)
                return kv.first;
        return "?";
    }
    CNRINFO Info(HWND cnr)
    {
        auto *ci = shm_.at<CNRINFO>(0);
        std::memset(ci, 0, sizeof *ci);
        EXPECT_EQ(Send(cnr, CM_QUERYCNRINFO, MPFROMP(ci), Mp(92)), 92u);
        return *ci;
    }
    void SetView(HWND cnr, ULONG fl)
    {
        auto *ci = shm_.at<CNRINFO>(0);
        *ci = CNRINFO{};
        ci->cb = sizeof *ci;
        ci->flWindowAttr = fl;
        ASSERT_EQ(Send(cnr, CM_SETCNRINFO, MPFROMP(ci), Mp(CMA_FLWINDOWATTR)), 1u);
    }
    // The record the server's search finds, as CONTAINER_SELECTITEM fills SEARCHSTRING.
    ULONG Search(HWND cnr, const char *text, ULONG prefix, ULONG cased, ULONG view,
                 ULONG after = CMA_FIRST)
    {
        auto *ss = shm_.at<SEARCHSTRING>(92);
        std::strcpy(shm_.p() + 492, text);
        *ss = SEARCHSTRING{20, shm_.addr(492), prefix, cased, view};
        return Send(cnr, CM_SEARCHSTRING, MPFROMP(ss), Mp(after));
    }
    // CM_QUERYRECORDRECT; false when the container answers FALSE.
    bool Rect(HWND cnr, ULONG rec, ULONG extent, RECTL &r)
    {
        auto *q = shm_.at<QUERYRECORDRECT>(0);
        *q = QUERYRECORDRECT{16, rec, 0, extent};
        auto *out = shm_.at<RECTL>(16);
        *out = RECTL{-1, -1, -1, -1};
        bool ok = Send(cnr, CM_QUERYRECORDRECT, MPFROMP(out), MPFROMP(q)) != 0;
        r = *out;
        return ok;
    }
    void Emphasis(HWND cnr, ULONG rec, bool on, USHORT attrs = CRA_SELECTED | CRA_CURSORED)
    {
        Send(cnr, CM_SETRECORDEMPHASIS, Mp(rec), MPFROM2SHORT(on ? 1 : 0, attrs));
    }
    // The log after the first n lines, once a marker message has gone through the probe: the
    // probe has logged everything sent before it.
    std::vector<std::string> Since(size_t n)
    {
        auto l = probe_.Lines();
        return std::vector<std::string>(l.begin() + static_cast<long>(std::min(n, l.size())),
                                        l.end());
    }

    desk::Probe probe_{"container"};
    Shared shm_;
    HWND dlg_ = NULLHANDLE, cnr_ = NULLHANDLE;
    std::map<std::string, ULONG> rec_;
};

std::string Str(const RECTL &r)
{
    return std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + "," +
           std::to_string(r.xRight) + "," + std::to_string(r.yTop);
}

TEST_F(Containers, InfoAndRecordOrder)
{
    CNRINFO ci = Info(cnr_);
    EXPECT_EQ(ci.cb, 92u);
    EXPECT_EQ(ci.cRecords, 6u); // top-level records
    EXPECT_EQ(ci.flWindowAttr & 0x7F, static_cast<ULONG>(CV_ICON));
    // Records live in the arena, so their addresses fit the 32-bit fields.
    for (auto &kv : rec_) {
        EXPECT_GE(kv.second, plat::kArenaBase) << kv.first;
        EXPECT_LT(kv.second, plat::kArenaBase + plat::kArenaBytes) << kv.first;
    }
    struct Case {
        const char *from;
        USHORT cmd;
        USHORT order;
        const char *want;
    };
    const Case cases[] = {
        {nullptr, CMA_FIRST, CMA_ITEMORDER, "Alpha"},
        {nullptr, CMA_LAST, CMA_ITEMORDER, "Delta"},
        {"Gamma", CMA_NEXT, CMA_ITEMORDER, "alpha two"},
        {"Gamma", CMA_PREV, CMA_ITEMORDER, "Beta"},
        {"Alpha", CMA_PREV, CMA_ITEMORDER, "none"},
        {"Beta one", CMA_NEXT, CMA_ITEMORDER, "Beta two"},
        {"Beta two", CMA_PARENT, CMA_ITEMORDER, "Beta"},
        {"Alpha", CMA_FIRSTCHILD, CMA_ITEMORDER, "none"},
        {"Alpha", CMA_PARENT, CMA_ITEMORDER, "none"},
        // Every record went in with CMA_TOP: the last inserted is on top.
        {nullptr, CMA_FIRST, CMA_ZORDER, "Delta"},
        {nullptr, CMA_LAST, CMA_ZORDER, "Alpha"},
        {"Delta", CMA_NEXT, CMA_ZORDER, "#hash"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from ? c.from : "-") + " " + std::to_string(c.cmd) + " " +
                     std::to_string(c.order));
        EXPECT_EQ(Name(Query(cnr_, c.from ? Rec(c.from) : 0, c.cmd, c.order)), c.want);
    }
    // A record the container does not hold is not followed.
    EXPECT_EQ(Query(cnr_, shm_.addr(0), CMA_NEXT), 0u);
    EXPECT_EQ(Query(cnr_, 0x12345678, CMA_FIRSTCHILD), 0u);
}

TEST_F(Containers, SearchString)
{
    struct Case {
        const char *text;
        ULONG prefix, cased, view;
        const char *after;
        const char *want;
    };
    const Case cases[] = {
        {"Al", 1, 1, CV_ICON, nullptr, "Alpha"},
        {"al", 1, 1, CV_ICON, nullptr, "alpha two"}, // case counts
        {"al", 1, 0, CV_ICON, nullptr, "Alpha"},     // case does not count
        {"Al", 1, 1, CV_ICON, "Alpha", "none"},      // after a record
        {"al", 1, 0, CV_ICON, "Alpha", "alpha two"},
        {"pha", 1, 1, CV_ICON, nullptr, "none"},        // prefix only
        {"pha", 0, 1, CV_ICON, nullptr, "Alpha"},       // anywhere
        {"Beta o", 1, 1, CV_NAME, nullptr, "Beta one"}, // children are searched too
        {"#h", 1, 1, CV_ICON, nullptr, "#hash"},
        {"Text only", 1, 1, CV_TEXT, nullptr, "Delta"}, // the text of the view named
        {"Text only", 1, 1, CV_ICON, nullptr, "none"},
        {"Delta", 1, 1, CV_TEXT, nullptr, "none"},
        {"Delta", 1, 1, CV_ICON | CV_TEXT, nullptr, "Delta"}, // several: icon first
        {"", 1, 1, CV_ICON, nullptr, "Alpha"},
        {"Omega", 1, 1, CV_ICON, nullptr, "none"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " view " + std::to_string(c.view));
        EXPECT_EQ(Name(Search(cnr_, c.text, c.prefix, c.cased, c.view,
                              c.after ? Rec(c.after) : CMA_FIRST)),
                  c.want);
    }
    // Bad addresses: the structure, or the text it names.
    for (uintptr_t bad : kBadPointers) {
        EXPECT_EQ(Send(cnr_, CM_SEARCHSTRING, reinterpret_cast<MPARAM>(bad), Mp(CMA_FIRST)), 0u);
    }
    for (ULONG bad : {8u, 0xFFFFF000u}) {
        *shm_.at<SEARCHSTRING>(92) = SEARCHSTRING{20, bad, 1, 1, CV_ICON};
        EXPECT_EQ(Send(cnr_, CM_SEARCHSTRING, MPFROMP(shm_.at<SEARCHSTRING>(92)), Mp(CMA_FIRST)),
                  0u);
    }
    EXPECT_EQ(Name(Search(cnr_, "Gam", 1, 1, CV_ICON)), "Gamma"); // still answering
}

TEST_F(Containers, EmphasisBySelectionStyle)
{
    size_t mark = probe_.Lines().size();
    Emphasis(cnr_, Rec("Alpha"), true);
    Emphasis(cnr_, Rec("Gamma"), true); // single selection: Alpha loses it first
    Emphasis(cnr_, Rec("Beta"), false); // not selected: nothing changes
    Emphasis(cnr_, Rec("Gamma"), false);
    Send(cnr_, CM_SETRECORDEMPHASIS, Mp(Rec("Beta")), MPFROM2SHORT(1, CRA_INUSE));
    HWND multi = WinWindowFromID(dlg_, 202);
    ULONG m1 = Query(multi, Query(multi, 0, CMA_FIRST), CMA_NEXT);
    ULONG m3 = Query(multi, Query(multi, m1, CMA_NEXT), CMA_NEXT);
    Emphasis(multi, m1, true, CRA_SELECTED);
    Emphasis(multi, m3, true, CRA_SELECTED); // multiple selection: both stay
    ASSERT_TRUE(probe_.WaitLog("EMPHASIS 202 M3 1"));
    // On every notification the owner reads the container's information into its own memory
    // (the probe logs a FAILED line when the container refuses it): the owner's own pointers
    // count as its own, although another program's message set the emphasis.
    const std::vector<std::string> want = {
        "EMPHASIS 201 Alpha 5",
        "EMPHASIS 201 Gamma 5", // first the record asked for, then Alpha, which lost both
        "EMPHASIS 201 Alpha 5", "EMPHASIS 201 Gamma 5", "EMPHASIS 201 Beta 8",
        "EMPHASIS 202 M1 1",    "EMPHASIS 202 M3 1",
    };
    EXPECT_EQ(Since(mark), want);
    EXPECT_EQ(Send(multi, CM_QUERYRECORDEMPHASIS, Mp(CMA_FIRST), Mp(CRA_SELECTED)), m1);
    EXPECT_EQ(Send(multi, CM_QUERYRECORDEMPHASIS, Mp(m1), Mp(CRA_SELECTED)), m3);
    EXPECT_EQ(Send(multi, CM_QUERYRECORDEMPHASIS, Mp(m3), Mp(CRA_SELECTED)), 0u);
    EXPECT_EQ(Send(cnr_, CM_QUERYRECORDEMPHASIS, Mp(CMA_FIRST), Mp(CRA_SELECTED)), 0u);
    EXPECT_EQ(Send(cnr_, CM_QUERYRECORDEMPHASIS, Mp(CMA_FIRST), Mp(CRA_INUSE)), Rec("Beta"));
    // The attribute is in the record itself, which is arena memory this process can read.
    EXPECT_TRUE(reinterpret_cast<RECORDCORE *>(static_cast<uintptr_t>(Rec("Beta")))->flRecordAttr &
                CRA_INUSE);
    // Emphasis of a record the container does not hold: FALSE.
    EXPECT_EQ(Send(cnr_, CM_SETRECORDEMPHASIS, Mp(m1), MPFROM2SHORT(1, CRA_SELECTED)), 0u);
    EXPECT_EQ(Send(cnr_, CM_SETRECORDEMPHASIS, Mp(0x40001000), MPFROM2SHORT(1, CRA_SELECTED)), 0u);
}

// Container 201 is 200 x 120; see docs/controls.md for the geometry.
TEST_F(Containers, RecordRectanglesByView)
{
    struct Case {
        ULONG view;
        const char *rec;
        ULONG extent;
        bool ok;
        const char *rect;
    };
    const Case cases[] = {
        // Icon view: cells of 80 x 60, two to a row; a 32 x 32 icon, the text below it.
        {CV_ICON, "Alpha", CMA_ICON, true, "24,84,56,116"},
        {CV_ICON, "Alpha", CMA_TEXT, true, "20,64,60,80"},
        {CV_ICON, "Alpha", CMA_ICON | CMA_TEXT, true, "20,64,60,116"},
        {CV_ICON, "Beta", CMA_ICON, true, "104,84,136,116"},
        {CV_ICON, "Gamma", CMA_ICON, true, "24,24,56,56"},
        {CV_ICON, "Beta one", CMA_ICON, false, ""}, // children only in the tree view
        {CV_ICON | CV_MINI, "Gamma", CMA_ICON, true, "32,60,48,76"},
        // Name view: lines of 20, a 16 x 16 icon, the text 8 per byte after it.
        {CV_NAME, "Alpha", CMA_ICON, true, "2,102,18,118"},
        {CV_NAME, "Beta", CMA_TEXT, true, "22,82,54,98"},
        // Text view: lines of 16, no icon (zero width).
        {CV_TEXT, "Alpha", CMA_ICON, true, "2,104,2,120"},
        {CV_TEXT, "Alpha", CMA_TEXT, true, "2,104,42,120"},
        {CV_TEXT, "Gamma", CMA_TEXT, true, "2,72,42,88"},
        // Detail view without columns: one of 100.
        {CV_DETAIL, "Beta", CMA_ICON, true, "0,88,0,104"},
        {CV_DETAIL, "Beta", CMA_TEXT, true, "0,88,100,104"},
        // Tree view: Beta's children are not shown until it is expanded.
        {CV_TREE | CV_ICON, "Beta one", CMA_ICON, false, ""},
        {CV_TREE | CV_ICON, "Gamma", CMA_ICON, true, "2,62,18,78"},
        {CV_TREE | CV_TEXT, "Gamma", CMA_ICON, true, "2,60,2,80"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rec) + " view " + std::to_string(c.view) + " extent " +
                     std::to_string(c.extent));
        ASSERT_NO_FATAL_FAILURE(SetView(cnr_, c.view));
        RECTL r;
        EXPECT_EQ(Rect(cnr_, Rec(c.rec), c.extent, r), c.ok);
        if (c.ok) {
            EXPECT_EQ(Str(r), c.rect);
        }
    }
    // Expanded, the children come right after their parent, indented 16.
    ASSERT_NO_FATAL_FAILURE(SetView(cnr_, CV_TREE | CV_ICON));
    size_t mark = probe_.Lines().size();
    EXPECT_EQ(Send(cnr_, CM_EXPANDTREE, Mp(Rec("Beta")), MPVOID), 1u);
    ASSERT_TRUE(probe_.WaitLog("EXPAND 201 Beta"));
    EXPECT_EQ(Since(mark).size(), 1u);
    RECTL r;
    ASSERT_TRUE(Rect(cnr_, Rec("Beta two"), CMA_ICON, r));
    EXPECT_EQ(Str(r), "18,42,34,58");
    ASSERT_TRUE(Rect(cnr_, Rec("Gamma"), CMA_ICON, r));
    EXPECT_EQ(Str(r), "2,22,18,38");
    // Bad structures and records.
    for (uintptr_t bad : kBadPointers) {
        EXPECT_EQ(Send(cnr_, CM_QUERYRECORDRECT, MPFROMP(shm_.at<RECTL>(16)),
                       reinterpret_cast<MPARAM>(bad)),
                  0u);
        *shm_.at<QUERYRECORDRECT>(0) = QUERYRECORDRECT{16, Rec("Alpha"), 0, CMA_ICON};
        EXPECT_EQ(Send(cnr_, CM_QUERYRECORDRECT, reinterpret_cast<MPARAM>(bad),
                       MPFROMP(shm_.at<QUERYRECORDRECT>(0))),
                  0u);
    }
    EXPECT_FALSE(Rect(cnr_, shm_.addr(64), CMA_ICON, r));
    EXPECT_FALSE(Rect(cnr_, Rec("Alpha"), 0, r));
}

TEST_F(Containers, FlowedColumnsAndInvalidatedRecords)
{
    // 202 holds M0 ... M9; flowed text view of 120: 7 lines of 16 to a column, each column as
    // wide as its widest line (2 + 16) plus 8.
    HWND multi = WinWindowFromID(dlg_, 202);
    ASSERT_NO_FATAL_FAILURE(SetView(multi, CV_TEXT | CV_FLOW));
    ULONG m = Query(multi, 0, CMA_FIRST);
    for (int i = 0; i < 7; ++i)
        m = Query(multi, m, CMA_NEXT);
    RECTL r;
    ASSERT_TRUE(Rect(multi, m, CMA_TEXT, r));
    EXPECT_EQ(Str(r), "28,104,44,120"); // M7 heads the second column
    // A record the application filters (its attribute written in place, then the container
    // told) is no longer shown, and the records after it move up.
    ASSERT_NO_FATAL_FAILURE(SetView(cnr_, CV_TEXT));
    reinterpret_cast<RECORDCORE *>(static_cast<uintptr_t>(Rec("Alpha")))->flRecordAttr |=
        CRA_FILTERED;
    EXPECT_EQ(Send(cnr_, CM_INVALIDATERECORD, MPVOID, MPFROM2SHORT(0, CMA_REPOSITION)), 1u);
    EXPECT_FALSE(Rect(cnr_, Rec("Alpha"), CMA_TEXT, r));
    ASSERT_TRUE(Rect(cnr_, Rec("Beta"), CMA_TEXT, r));
    EXPECT_EQ(Str(r), "2,104,34,120");
    EXPECT_EQ(Send(cnr_, CM_ARRANGE, MPVOID, MPVOID), 1u);
}

TEST_F(Containers, ScrollingClampsAndMovesRectangles)
{
    // Text view: Delta's text is 40 bytes, 2 + 320 = 322 wide, so the contents scroll by 122.
    ASSERT_NO_FATAL_FAILURE(SetView(cnr_, CV_TEXT));
    RECTL r;
    ASSERT_TRUE(Rect(cnr_, Rec("Delta"), CMA_TEXT, r));
    EXPECT_EQ(Str(r), "2,24,322,40");
    size_t mark = probe_.Lines().size();
    struct Step {
        ULONG dir;
        LONG by;
        const char *delta;
        const char *log;
    };
    const Step steps[] = {
        {CMA_HORIZONTAL, 10, "-8,24,312,40", "SCROLL 201 10 H"},
        {CMA_HORIZONTAL, 1000, "-120,24,200,40", "SCROLL 201 112 H"}, // stops at the edge
        {CMA_HORIZONTAL, 10, "-120,24,200,40", nullptr},              // past it: nothing
        {CMA_HORIZONTAL, -30, "-90,24,230,40", "SCROLL 201 -30 H"},
        {CMA_HORIZONTAL, -500, "2,24,322,40", "SCROLL 201 -92 H"},
        {CMA_VERTICAL, 10, "2,24,322,40", nullptr}, // the lines fit: no scroll
    };
    std::vector<std::string> want;
    for (const auto &s : steps) {
        SCOPED_TRACE(std::to_string(s.by));
        EXPECT_EQ(Send(cnr_, CM_SCROLLWINDOW, Mp(s.dir), MPFROMLONG(s.by)), 1u);
        ASSERT_TRUE(Rect(cnr_, Rec("Delta"), CMA_TEXT, r));
        EXPECT_EQ(Str(r), s.delta);
        if (s.log)
            want.push_back(s.log);
    }
    ASSERT_TRUE(probe_.WaitLog("SCROLL 201 -92 H"));
    EXPECT_EQ(Since(mark), want);
    auto *vp = shm_.at<RECTL>(0);
    EXPECT_EQ(Send(cnr_, CM_QUERYVIEWPORTRECT, MPFROMP(vp), MPFROM2SHORT(CMA_WINDOW, FALSE)), 1u);
    EXPECT_EQ(Str(*vp), "0,0,200,120");
    // The big container scrolls vertically: 10,000 lines of 16.
    HWND big = WinWindowFromID(dlg_, 203);
    ASSERT_NO_FATAL_FAILURE(SetView(big, CV_TEXT));
    EXPECT_EQ(Send(big, CM_SCROLLWINDOW, Mp(CMA_VERTICAL), MPFROMLONG(1000000)), 1u);
    EXPECT_EQ(Send(big, CM_QUERYVIEWPORTRECT, MPFROMP(vp), MPFROM2SHORT(CMA_WORKSPACE, FALSE)), 1u);
    EXPECT_EQ(Str(*vp), "0,0,300,200"); // at the bottom of the contents
    ULONG last = Query(big, 0, CMA_LAST);
    ASSERT_TRUE(Rect(big, last, CMA_TEXT, r));
    EXPECT_EQ(Str(r), "2,0,98,16");
    EXPECT_EQ(Send(big, CM_SCROLLWINDOW, Mp(0x7777), MPFROMLONG(10)), 0u);
}

TEST_F(Containers, RemoveFreeAndBadArrays)
{
    ULONG *arr = shm_.at<ULONG>(1024);
    std::memset(arr, 0, 64);
    uintptr_t gamma = Rec("Gamma");
    std::memcpy(shm_.p() + 1024, &gamma, sizeof gamma);
    // Removed (not freed): out of the order, no rectangle, can be freed afterwards.
    EXPECT_EQ(Send(cnr_, CM_REMOVERECORD, MPFROMP(shm_.p() + 1024), MPFROM2SHORT(1, 0)), 5u);
    EXPECT_EQ(Info(cnr_).cRecords, 5u);
    EXPECT_EQ(Name(Query(cnr_, Rec("Beta"), CMA_NEXT)), "alpha two");
    RECTL r;
    EXPECT_FALSE(Rect(cnr_, Rec("Gamma"), CMA_ICON, r));
    EXPECT_EQ(Search(cnr_, "Gam", 1, 1, CV_ICON), 0u);
    // A walk that stands on a removed record ends there; its emphasis cannot be set.
    EXPECT_EQ(Query(cnr_, Rec("Gamma"), CMA_NEXT), 0u);
    EXPECT_EQ(Send(cnr_, CM_SETRECORDEMPHASIS, Mp(Rec("Gamma")), MPFROM2SHORT(1, CRA_SELECTED)),
              0u);
    EXPECT_EQ(Send(cnr_, CM_REMOVERECORD, MPFROMP(shm_.p() + 1024), MPFROM2SHORT(1, 0)),
              0xFFFFFFFFu);
    EXPECT_EQ(Send(cnr_, CM_FREERECORD, MPFROMP(shm_.p() + 1024), Mp(1)), 1u);
    EXPECT_EQ(Send(cnr_, CM_FREERECORD, MPFROMP(shm_.p() + 1024), Mp(1)), 0u); // freed once
    // An inserted record cannot be freed; a removed parent takes its children along.
    uintptr_t beta = Rec("Beta");
    std::memcpy(shm_.p() + 1024, &beta, sizeof beta);
    EXPECT_EQ(Send(cnr_, CM_FREERECORD, MPFROMP(shm_.p() + 1024), Mp(1)), 0u);
    EXPECT_EQ(Send(cnr_, CM_REMOVERECORD, MPFROMP(shm_.p() + 1024), MPFROM2SHORT(1, CMA_FREE)), 4u);
    EXPECT_EQ(Query(cnr_, Rec("Beta one"), CMA_PARENT), 0u);
    EXPECT_EQ(Search(cnr_, "Beta", 1, 1, CV_NAME), 0u);
    for (uintptr_t bad : kBadPointers) {
        EXPECT_EQ(Send(cnr_, CM_REMOVERECORD, reinterpret_cast<MPARAM>(bad), MPFROM2SHORT(1, 0)),
                  0xFFFFFFFFu);
        EXPECT_EQ(Send(cnr_, CM_FREERECORD, reinterpret_cast<MPARAM>(bad), Mp(1)), 0u);
        EXPECT_EQ(Send(cnr_, CM_QUERYCNRINFO, reinterpret_cast<MPARAM>(bad), Mp(92)), 0u);
        EXPECT_EQ(Send(cnr_, CM_SETCNRINFO, reinterpret_cast<MPARAM>(bad), Mp(CMA_FLWINDOWATTR)),
                  0u);
        EXPECT_EQ(Send(cnr_, CM_INSERTRECORD, MPFROMP(shm_.p()), reinterpret_cast<MPARAM>(bad)),
                  0u);
        EXPECT_EQ(
            Send(cnr_, CM_INVALIDATERECORD, reinterpret_cast<MPARAM>(bad), MPFROM2SHORT(1, 0)), 0u);
    }
    // A record inserted again is refused; everything removed leaves an empty container.
    EXPECT_EQ(Send(cnr_, CM_REMOVERECORD, MPVOID, MPFROM2SHORT(0, CMA_FREE)), 0u);
    EXPECT_EQ(Info(cnr_).cRecords, 0u);
    EXPECT_EQ(Query(cnr_, 0, CMA_FIRST), 0u);
}

TEST_F(Containers, BigContainerAndDetailColumns)
{
    HWND big = WinWindowFromID(dlg_, 203);
    EXPECT_EQ(Info(big).cRecords, 10000u);
    ULONG last = Search(big, "Record 10000", 1, 1, CV_ICON);
    EXPECT_EQ(last, Query(big, 0, CMA_LAST));
    ULONG r5 = Query(big, 0, CMA_FIRST);
    for (int i = 1; i < 5; ++i)
        r5 = Query(big, r5, CMA_NEXT);
    EXPECT_EQ(Search(big, "Record 00005", 1, 1, CV_ICON), r5);
    // Extended selection keeps several records selected.
    Emphasis(big, r5, true, CRA_SELECTED);
    Emphasis(big, last, true, CRA_SELECTED);
    EXPECT_EQ(Send(big, CM_QUERYRECORDEMPHASIS, Mp(CMA_FIRST), Mp(CRA_SELECTED)), r5);
    EXPECT_EQ(Send(big, CM_QUERYRECORDEMPHASIS, Mp(r5), Mp(CRA_SELECTED)), last);

    // Two text columns of 60 and 80: the detail view's text rectangle spans both.
    ULONG f = Send(cnr_, CM_ALLOCDETAILFIELDINFO, Mp(2), MPVOID);
    ASSERT_NE(f, 0u);
    auto *f1 = reinterpret_cast<FIELDINFO *>(static_cast<uintptr_t>(f)); // arena memory
    f1->flData = CFA_STRING;
    f1->offStruct = offsetof(RECORDCORE, pszName);
    f1->cxWidth = 60;
    f1->pNextFieldInfo->flData = CFA_STRING;
    f1->pNextFieldInfo->offStruct = offsetof(RECORDCORE, pszText);
    f1->pNextFieldInfo->cxWidth = 80;
    auto *fi = shm_.at<FIELDINFOINSERT>(2048);
    *fi = FIELDINFOINSERT{sizeof *fi, reinterpret_cast<PFIELDINFO>(CMA_END), TRUE, 2};
    EXPECT_EQ(Send(cnr_, CM_INSERTDETAILFIELDINFO, Mp(f), MPFROMP(fi)), 2u);
    EXPECT_EQ(Send(cnr_, CM_INSERTDETAILFIELDINFO, Mp(f), MPFROMP(fi)), 0u); // already in
    EXPECT_EQ(Info(cnr_).cFields, 2u);
    EXPECT_EQ(Send(cnr_, CM_QUERYDETAILFIELDINFO, MPVOID, Mp(CMA_FIRST)), f);
    ASSERT_NO_FATAL_FAILURE(SetView(cnr_, CV_DETAIL | CA_DETAILSVIEWTITLES));
    RECTL r;
    ASSERT_TRUE(Rect(cnr_, Rec("Beta"), CMA_TEXT, r));
    EXPECT_EQ(Str(r), "0,72,140,88"); // below the 16 of the headings
    // The detail view's search reads the first string column (here the name).
    EXPECT_EQ(Name(Search(cnr_, "Delta", 1, 1, CV_DETAIL)), "Delta");
}

TEST_F(Containers, EnterAndContextMenuNotifications)
{
    Emphasis(cnr_, Rec("Gamma"), true);
    size_t mark = probe_.Lines().size();
    WinSendMsg(cnr_, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 0), MPFROM2SHORT(0, VK_ENTER));
    WinSendMsg(cnr_, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY | KC_KEYUP, 0), MPFROM2SHORT(0, VK_ENTER));
    WinSendMsg(cnr_, WM_BUTTON1DBLCLK, MPFROM2SHORT(30, 100), MPVOID); // on Alpha's icon
    WinSendMsg(cnr_, WM_CONTEXTMENU, MPFROM2SHORT(110, 100), MPFROM2SHORT(0, FALSE)); // Beta's icon
    WinSendMsg(cnr_, WM_CONTEXTMENU, MPFROM2SHORT(190, 5), MPFROM2SHORT(0, FALSE)); // nothing there
    WinSendMsg(cnr_, WM_CONTEXTMENU, MPVOID, MPFROM2SHORT(0, TRUE));                // keyboard
    ASSERT_TRUE(probe_.WaitLog("CONTEXT 201 Gamma"));
    const std::vector<std::string> want = {"ENTER 201 Gamma 1", "ENTER 201 Alpha 0",
                                           "CONTEXT 201 Beta", "CONTEXT 201 -",
                                           "CONTEXT 201 Gamma"};
    EXPECT_EQ(Since(mark), want);
}

} // namespace
