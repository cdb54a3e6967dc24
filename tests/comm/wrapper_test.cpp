// wrapper_test.cpp: the session wrapper and the trace against the scripted library of
// fake_da.h: open and close rules, chunked reads, the reaction to each read status, the
// turn-taking role, exchange values, and the trace output as exact text.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "comm.h"
#include "fake_da.h"

namespace {

class Wrapper : public ::testing::Test {
  protected:
    void SetUp() override
    {
        fake::Reset();
    }
    void TearDown() override
    {
        if (s) {
            s->state = COMM_STATE_CLOSED; // release without further calls
            CommClose(&s);
        }
        CommTraceFlag = 0;
    }
    CommSession *Open(int mode = COMM_MODE_CALL, const char *name = "KIRV")
    {
        EXPECT_EQ(CommOpen(&s, name, mode, 0), COMM_OK);
        fake::calls.clear();
        return s;
    }
    CommSession *s = nullptr;
};

// ---- Open and close ----

TEST_F(Wrapper, OpenSetsNameSideOptionsAndState)
{
    struct Case {
        int mode;
        uint16_t options;
        uint8_t side, role, state;
    } cases[] = {
        {COMM_MODE_CALL, 0x8000, COMM_SIDE_CLIENT, COMM_ROLE_NORMAL, COMM_STATE_OPEN},
        {COMM_MODE_CALL_TURNS, 0x8000, COMM_SIDE_CLIENT, COMM_ROLE_TURNS, COMM_STATE_SEND},
        {COMM_MODE_LISTEN, 0, COMM_SIDE_SERVER, COMM_ROLE_NORMAL, COMM_STATE_OPEN},
        {COMM_MODE_LISTEN_TURNS, 0, COMM_SIDE_SERVER, COMM_ROLE_TURNS, COMM_STATE_RECEIVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        fake::Reset();
        CommSession *t = nullptr;
        ASSERT_EQ(CommOpen(&t, "LONGNAME123", c.mode, 0), COMM_OK);
        ASSERT_EQ(fake::calls.size(), 1u);
        EXPECT_EQ(fake::calls[0].name, "LONGNAME"); // first 8 characters
        EXPECT_EQ(fake::calls[0].options, c.options);
        EXPECT_STREQ(t->name, "LONGNAME");
        EXPECT_EQ(t->side, c.side);
        EXPECT_EQ(t->role, c.role);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->handle, fake::nextHandle);
        EXPECT_EQ(CommClose(&t), 0);
        EXPECT_EQ(t, nullptr);
    }
}

TEST_F(Wrapper, OpenRefusals)
{
    // An occupied slot is left untouched and no call is made.
    Open();
    CommSession *before = s;
    EXPECT_EQ(CommOpen(&s, "OTHER", COMM_MODE_CALL, 0), COMM_NO_SESSION);
    EXPECT_EQ(s, before);
    EXPECT_STREQ(s->name, "KIRV");
    EXPECT_TRUE(fake::calls.empty());

    // Unknown mode: slot stays empty, nothing called.
    CommSession *t = nullptr;
    EXPECT_EQ(CommOpen(&t, "KIRV", 4, 0), COMM_BAD_MODE);
    EXPECT_EQ(t, nullptr);
    EXPECT_TRUE(fake::calls.empty());

    // Any non-zero severity, a warning included, fails the open.
    fake::Result warn;
    warn.fb.severity = DA_SEV_WARNING;
    fake::opens.push_back(warn);
    EXPECT_EQ(CommOpen(&t, "KIRV", COMM_MODE_CALL, 0), COMM_FAILED);
    EXPECT_EQ(t, nullptr);
}

TEST_F(Wrapper, CloseRules)
{
    CommSession *t = nullptr;
    EXPECT_EQ(CommClose(&t), COMM_NO_SESSION); // empty slot

    // Severity 2 keeps the session open and in the slot.
    Open();
    fake::closes.push_back({2, {2, 0, {}, 0, 0, 0}});
    EXPECT_EQ(CommClose(&s), COMM_NO_SESSION);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->state, COMM_STATE_CLOSED);
    // A later close that takes returns its result and empties the slot.
    fake::closes.push_back({1, {1, 0, {}, 0, 0, 0}});
    EXPECT_EQ(CommClose(&s), 1);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(fake::Count(COMM_OP_CLOSE), 2);
}

TEST_F(Wrapper, CloseRetriesOnlyInTurnTakingRole)
{
    for (int mode : {COMM_MODE_CALL, COMM_MODE_CALL_TURNS}) {
        SCOPED_TRACE(mode);
        fake::Reset();
        ASSERT_EQ(CommOpen(&s, "KIRV", mode, 0), COMM_OK);
        fake::closes.push_back({0, {0, DAM_CLOSED_MAY_REUSE, {}, 0, 0, 0}});
        fake::closes.push_back({3, {3, 0, {}, 0, 0, 0}});
        uint16_t rc = CommClose(&s);
        bool turns = mode == COMM_MODE_CALL_TURNS;
        EXPECT_EQ(fake::Count(COMM_OP_CLOSE), turns ? 2 : 1);
        EXPECT_EQ(rc, turns ? 3 : 0); // the second call's result when it was made
        EXPECT_EQ(s, nullptr);        // the state follows the first result
    }
}

// ---- Reads ----

TEST_F(Wrapper, LongMessageFillsBufferThenRestFollows)
{
    Open();
    fake::messages.push_back("abcdefghijklmnopqrst"); // 20 bytes
    char buf[32] = {};
    uint32_t len = 8;
    EXPECT_EQ(CommRead(s, buf, &len, 0, nullptr), COMM_MORE);
    EXPECT_EQ(len, 8u);
    EXPECT_EQ(std::string(buf, 8), "abcdefgh");
    len = 16;
    EXPECT_EQ(CommRead(s, buf, &len, 0, nullptr), COMM_OK);
    EXPECT_EQ(len, 12u);
    EXPECT_EQ(std::string(buf, 12), "ijklmnopqrst");
    for (const fake::Call &c : fake::calls)
        EXPECT_EQ(c.options, 0x8000);
}

TEST_F(Wrapper, ChunksThatFitAreAssembled)
{
    Open();
    fake::Read a, b;
    a.data = "hello ";
    a.what = DA_WHAT_INCOMPLETE;
    b.data = "world";
    fake::reads = {a, b};
    char buf[64] = {};
    uint32_t len = sizeof buf;
    EXPECT_EQ(CommRead(s, buf, &len, 0, nullptr), COMM_OK);
    EXPECT_EQ(std::string(buf, len), "hello world");
    ASSERT_EQ(fake::Count(COMM_OP_READ), 2);
    EXPECT_EQ(fake::calls[1].length, sizeof buf - 6); // room left for the second chunk
}

TEST_F(Wrapper, ReadFailures)
{
    Open();
    char buf[16];

    // What-received zero is a failure even when the call succeeded.
    fake::Read none;
    none.what = nullptr;
    fake::reads.push_back(none);
    uint32_t len = sizeof buf;
    EXPECT_EQ(CommRead(s, buf, &len, 0, nullptr), COMM_FAILED);

    // A failing call gives 12 and leaves the session usable.
    fake::Read bad;
    bad.rc = 3;
    fake::reads.push_back(bad);
    len = sizeof buf;
    EXPECT_EQ(CommRead(s, buf, &len, 0, nullptr), COMM_FAILED);
    EXPECT_NE(s->state, COMM_STATE_CLOSED);

    // "WCCL" with no data: 12, the session closes, later writes give 8.
    len = sizeof buf;
    EXPECT_EQ(CommRead(s, buf, &len, 0, nullptr), COMM_FAILED);
    EXPECT_EQ(s->state, COMM_STATE_CLOSED);
    EXPECT_EQ(fake::Count(COMM_OP_CLOSE), 1);
    EXPECT_EQ(CommWrite(s, "x", 1, 0, nullptr), COMM_NO_SESSION);

    // A read on a closed session does not touch the length and makes no call.
    size_t before = fake::calls.size();
    len = 5;
    EXPECT_EQ(CommRead(s, buf, &len, 0, nullptr), COMM_NO_SESSION);
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(fake::calls.size(), before);

    // Closing the closed session releases it without another library call.
    EXPECT_EQ(CommClose(&s), 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(fake::Count(COMM_OP_CLOSE), 1);
}

TEST_F(Wrapper, ReadStatusReactions)
{
    struct Case {
        const char *status;
        uint8_t state;
        int confirmWrites;
        int closes;
    } cases[] = {
        {nullptr, COMM_STATE_RECEIVE, 0, 0},
        {DA_STATUS_ERROR, COMM_STATE_RECEIVE, 0, 0},
        {DA_STATUS_WAIT_RECEIVE, COMM_STATE_SEND, 0, 0},
        {DA_STATUS_CONFIRM_WAIT, COMM_STATE_SEND, 1, 0},
        {DA_STATUS_CONFIRM_CLOSE, COMM_STATE_CLOSED, 1, 1},
        {DA_STATUS_CLOSED, COMM_STATE_CLOSED, 0, 1},
        {"WCXX", COMM_STATE_OPEN, 0, 0}, // unknown status: nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status ? c.status : "zero");
        fake::Reset();
        ASSERT_EQ(CommOpen(&s, "KIRV", COMM_MODE_CALL, 0), COMM_OK);
        fake::Read r;
        r.data = "abc";
        r.status = c.status;
        fake::reads.push_back(r);
        char buf[8];
        uint32_t len = sizeof buf;
        EXPECT_EQ(CommRead(s, buf, &len, 0, nullptr), COMM_OK);
        EXPECT_EQ(len, 3u);
        EXPECT_EQ(s->state, c.state);
        int confirms = 0;
        for (const fake::Call &k : fake::calls)
            if (k.op == COMM_OP_WRITE && k.options == COMM_OPT_WRITE_CONFIRM)
                confirms++;
        EXPECT_EQ(confirms, c.confirmWrites);
        EXPECT_EQ(fake::Count(COMM_OP_WRITE), c.confirmWrites);
        EXPECT_EQ(fake::Count(COMM_OP_CLOSE), c.closes);
        s->state = COMM_STATE_CLOSED;
        CommClose(&s);
    }
}

TEST_F(Wrapper, ExchangeValues)
{
    Open();
    char buf[8];
    // Without flag 0x10 a returned exchange value is answered with an empty write.
    fake::Read r;
    r.data = "a";
    r.exchange = 9;
    fake::reads.push_back(r);
    uint32_t len = sizeof buf, ex = 0;
    EXPECT_EQ(CommRead(s, buf, &len, 0, &ex), COMM_OK);
    ASSERT_EQ(fake::Count(COMM_OP_WRITE), 1);
    EXPECT_EQ(fake::calls.back().length, 0u);
    EXPECT_EQ(fake::calls.back().options, 0);
    EXPECT_EQ(ex, 0u);

    // With flag 0x10 it is handed back instead.
    fake::reads.push_back(r);
    len = sizeof buf;
    EXPECT_EQ(CommRead(s, buf, &len, COMM_READ_RETURN_EXCHANGE, &ex), COMM_OK);
    EXPECT_EQ(ex, 9u);
    EXPECT_EQ(fake::Count(COMM_OP_WRITE), 1);

    // Write flag 0x100 sets option 0x2000 and hands the value back; 0x1000 passes it in.
    fake::calls.clear();
    ex = 3;
    EXPECT_EQ(CommWrite(s, "xy", 2, COMM_WRITE_RETURN_EXCHANGE, &ex), COMM_OK);
    ASSERT_EQ(fake::calls.size(), 1u);
    EXPECT_EQ(fake::calls[0].options, COMM_OPT_WRITE_EXCHANGE);
    EXPECT_EQ(fake::calls[0].data, "xy");
    EXPECT_EQ(ex, 0x55u); // what the fake library returned
}

// ---- Writes ----

TEST_F(Wrapper, WriteResults)
{
    Open();
    EXPECT_EQ(CommWrite(s, "abc", 3, 0, nullptr), COMM_OK);
    ASSERT_EQ(fake::calls.size(), 1u);
    EXPECT_EQ(fake::calls[0].data, "abc");
    EXPECT_EQ(fake::calls[0].options, 0);
    fake::writes.push_back({3, {3, DAM_DATA_WRITE_ERROR, {}, 0, 0, 0}});
    EXPECT_EQ(CommWrite(s, "abc", 3, 0, nullptr), COMM_FAILED);
    EXPECT_EQ(CommWrite(nullptr, "abc", 3, 0, nullptr), COMM_NO_SESSION);
}

TEST_F(Wrapper, TurnTakingWriteGetsTheTurnFirst)
{
    // The listening side starts in the receive turn: a write first reads with options 0.
    ASSERT_EQ(CommOpen(&s, "KIRV", COMM_MODE_LISTEN_TURNS, 0), COMM_OK);
    fake::calls.clear();
    fake::Read turn;
    turn.status = DA_STATUS_WAIT_RECEIVE;
    fake::reads.push_back(turn);
    EXPECT_EQ(CommWrite(s, "go", 2, 0, nullptr), COMM_OK);
    ASSERT_EQ(fake::calls.size(), 2u);
    EXPECT_EQ(fake::calls[0].op, COMM_OP_READ);
    EXPECT_EQ(fake::calls[0].options, COMM_OPT_READ_TURN);
    EXPECT_EQ(fake::calls[1].op, COMM_OP_WRITE);
    EXPECT_EQ(s->state, COMM_STATE_SEND);

    // A read that does not hand over the turn gives 20 and writes nothing.
    s->state = COMM_STATE_RECEIVE;
    fake::calls.clear();
    fake::reads.push_back(fake::Read{});
    EXPECT_EQ(CommWrite(s, "go", 2, 0, nullptr), COMM_NO_MEMORY);
    EXPECT_EQ(fake::Count(COMM_OP_WRITE), 0);
}

TEST_F(Wrapper, ResourceCallsUseAScratchRecord)
{
    EXPECT_EQ(CommWaitEvent("KIRV"), DA_SEV_WARNING);
    EXPECT_EQ(CommIdentifyResource("VERYLONGNAME"), 0);
    EXPECT_EQ(CommTerminateResource("KIRV"), 0);
    ASSERT_EQ(fake::calls.size(), 3u);
    EXPECT_EQ(fake::calls[0].op, COMM_OP_WAIT);
    EXPECT_EQ(fake::calls[0].options, 0x8000);
    EXPECT_EQ(fake::calls[1].name, "VERYLONG");
    EXPECT_EQ(fake::calls[2].op, COMM_OP_TERMINATE);
}

// ---- Trace ----

std::string Pad(const std::string &s, size_t width)
{
    return s + std::string(s.size() < width ? width - s.size() : 0, ' ');
}

std::string Block(const std::string &label, int sev, int msg, const char *sevName,
                  const char *msgName, const char *causes = "0\n", const char *c1 = "0\n",
                  const char *c2 = "0\n")
{
    return "DABB return code on " + label + "\n" + " Severity=" + std::to_string(sev) +
           ", MsgNo=" + std::to_string(msg) + "\n" + " Severity is " + sevName + "\n" +
           " Message No is " + Pad(msgName, 33) + "\n" + " Cause value 0 is " + causes +
           " Cause value 1 is " + c1 + " Cause value 2 is " + c2;
}

TEST_F(Wrapper, TraceOfASuccessfulClientRead)
{
    ASSERT_EQ(CommOpen(&s, "KIRV", COMM_MODE_CALL, 1), COMM_OK); // traced open
    fake::messages.push_back("3.5");
    char buf[16];
    uint32_t len = sizeof buf;
    testing::internal::CaptureStdout();
    EXPECT_EQ(CommRead(s, buf, &len, 0, nullptr), COMM_OK);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Calling DARead from CLIENT\n" +
                       Block("DARead : KIRV", 0, 0, "RETURN_CODE_OK", "**UNKNOWN**"));
}

TEST_F(Wrapper, TraceOfOpenAndOfAppcErrors)
{
    fake::Result appc;
    appc.fb.severity = 3;
    appc.fb.msgNo = DAM_APPC_ERROR;
    appc.fb.cause0 = 0x0300;     // AP_ALLOCATION_ERROR
    appc.fb.cause1 = 0x05000000; // AP_ALLOCATION_FAILURE_RETRY
    appc.fb.cause2 = 1;          // ALLOCATE
    fake::Result unknown = appc;
    unknown.fb.cause0 = 0x7777;
    unknown.fb.cause1 = 0x12345;
    unknown.fb.cause2 = 999;
    fake::opens = {appc, unknown};

    testing::internal::CaptureStdout();
    EXPECT_EQ(CommOpen(&s, "KIRV", COMM_MODE_LISTEN, 1), COMM_FAILED);
    EXPECT_EQ(CommOpen(&s, "KIRV", COMM_MODE_LISTEN, 1), COMM_FAILED);
    std::string out = testing::internal::GetCapturedStdout();

    std::string head = "Calling DAOpen from SERVER\n connection name: KIRV\n";
    std::string known = head +
                        Block("DAOpen : KIRV", 3, 2100, "RETURN_CODE_ERROR", "DAM_APPC_ERROR",
                              "300\n", "5000000\n", "1\n") +
                        " Primary RC is AP_ALLOCATION_ERROR\n" +
                        " Secondary RC is AP_ALLOCATION_FAILURE_RETRY\n" + " Verb is " +
                        Pad("ALLOCATE", 31) + "\n";
    std::string unknownText = head +
                              Block("DAOpen : KIRV", 3, 2100, "RETURN_CODE_ERROR", "DAM_APPC_ERROR",
                                    "7777\n", "12345\n", "3e7\n") +
                              " Primary RC is **UNKNOWN**\n" + " Secondary RC is **UNKNOWN**\n" +
                              " Verb is " + Pad("**UNKNOWN**", 31) + "\n";
    EXPECT_EQ(out, known + unknownText);
}

TEST_F(Wrapper, TraceFollowsTheLastOpenAndCoversNestedCalls)
{
    CommSession *traced = nullptr;
    ASSERT_EQ(CommOpen(&traced, "A", COMM_MODE_CALL, 1), COMM_OK);
    ASSERT_EQ(CommOpen(&s, "B", COMM_MODE_CALL, 0), COMM_OK); // switches it off for all

    char buf[8];
    uint32_t len = sizeof buf;
    fake::messages.push_back("x");
    testing::internal::CaptureStdout();
    CommRead(traced, buf, &len, 0, nullptr);
    len = sizeof buf;
    CommRead(traced, buf, &len, 0, nullptr); // fails: nothing printed on failures either
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Back on with the next open: a read bringing "WCCL" prints its block, then the close's
    // line and block.
    CommSession *other = nullptr;
    ASSERT_EQ(CommOpen(&other, "C", COMM_MODE_CALL, 1), COMM_OK);
    testing::internal::CaptureStdout();
    len = sizeof buf;
    EXPECT_EQ(CommRead(other, buf, &len, 0, nullptr), COMM_FAILED);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Calling DARead from CLIENT\n" +
                       Block("DARead : C", 1, 2027, "RETURN_CODE_WARNING", "DAM_PARTNER_CLOSED") +
                       "Calling DAClose from CLIENT\n" +
                       Block("DAClose : C", 0, 0, "RETURN_CODE_OK", "**UNKNOWN**"));
    CommTraceFlag = 0;
    CommClose(&other);
    traced->state = COMM_STATE_CLOSED;
    CommClose(&traced);
}

TEST_F(Wrapper, TraceOfUnknownOperation)
{
    Open();
    CommTraceFlag = 1;
    testing::internal::CaptureStdout();
    CommTrace(s, 9);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "DABB return code on * UNKNOWN *         \n");
}

// The name tables: sizes, no value twice, and lookups at both ends.
TEST(TraceNames, Tables)
{
    struct Probe {
        const char *(*lookup)(uint32_t);
        uint32_t first, last;
        const char *firstName, *lastName;
    } probes[] = {
        {[](uint32_t v) { return CommSeverityName(static_cast<uint16_t>(v)); }, 0, 3,
         "RETURN_CODE_OK", "RETURN_CODE_ERROR"},
        {[](uint32_t v) { return CommMessageName(static_cast<uint16_t>(v)); }, 9020, 3007,
         "DAM_INVALID_COMM_HANDLE", "DAM_BAD_SYMBOLIC_NAME"},
        {CommPrimaryName, 0, 0xFFFF, "AP_OK", "AP_INVALID_VERB"},
        {CommSecondaryName, 0x00004C08, 0xF4000000, "AP_TRANS_PGM_NOT_AVAIL_NO_RETRY",
         "AP_SEND_DATA_INVALID_TYPE"},
        {CommVerbName, 1, 89, "ALLOCATE", "DELETE_USERID_PASSWORD"},
    };
    for (const Probe &p : probes) {
        EXPECT_STREQ(p.lookup(p.first), p.firstName);
        EXPECT_STREQ(p.lookup(p.last), p.lastName);
        EXPECT_STREQ(p.lookup(0xFFFFFFF0), "**UNKNOWN**");
    }
    EXPECT_STREQ(CommMessageName(0), "**UNKNOWN**");
    EXPECT_STREQ(CommMessageName(DAM_CLOSED_MAY_REUSE), "DAM_CLOSED_MAY_REUSE");

    // Scanning the value ranges finds every name of the dense tables exactly once.
    std::set<std::string> msgs;
    for (uint32_t v = 0; v < 10000; v++)
        msgs.insert(CommMessageName(static_cast<uint16_t>(v)));
    EXPECT_EQ(msgs.size(), 41u + 1);
    std::set<std::string> verbs;
    for (uint32_t v = 0; v < 200; v++)
        verbs.insert(CommVerbName(v));
    EXPECT_EQ(verbs.size(), 57u + 1);
    std::set<std::string> primaries;
    for (uint32_t v = 0; v <= 0xFFFF; v++)
        primaries.insert(CommPrimaryName(v));
    EXPECT_EQ(primaries.size(), 31u + 1);
    EXPECT_STREQ(CommSecondaryName(0x31604B08), "AP_TRANS_PGM_NOT_AVAIL_RETRY");
    EXPECT_STREQ(CommSecondaryName(0xD7000000), "AP_BAD_RETURN_STATUS_WITH_DATA");
}

} // namespace
