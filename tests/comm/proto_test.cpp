// proto_test.cpp: the protocol operations against the scripted library of fake_da.h: the exact
// messages each server operation writes, the client's reads of codes, values, lists and bulk
// data, over-long texts, and the tables of commands and replies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "fake_da.h"
#include "proto.h"

namespace {

class Proto : public ::testing::Test {
  protected:
    void SetUp() override
    {
        fake::Reset();
        ASSERT_EQ(CommOpen(&s, "KIRV", COMM_MODE_LISTEN, 0), COMM_OK);
        fake::calls.clear();
    }
    void TearDown() override
    {
        s->state = COMM_STATE_CLOSED;
        CommClose(&s);
    }
    // The messages written since the last call.
    std::vector<std::string> Written()
    {
        std::vector<std::string> out;
        for (const fake::Call &c : fake::calls)
            if (c.op == COMM_OP_WRITE)
                out.push_back(c.data);
        fake::calls.clear();
        return out;
    }
    CommSession *s = nullptr;
};

using Msgs = std::vector<std::string>;

TEST_F(Proto, SendReplyTexts)
{
    struct Case {
        uint16_t code;
        const char *given;
        Msgs wire;
    } cases[] = {
        {0, nullptr, {"0"}},
        {0, "ignored", {"0"}},
        {4, nullptr, {"4", "Specified window, menuitem, or control not found. "}},
        {4, "No new window showed up on desktop.", {"4", "No new window showed up on desktop."}},
        {6,
         "Error trying to open specified file for reading.",
         {"6", "Error trying to open specified file for reading."}},
        {8, "something else", {"8", "No valid window is currently selected. "}},
        {25, nullptr, {"25", "Make sure KIRV client and server versions match"}},
        {3, nullptr, {"3", "Unknown error. Please report to author."}},
        {65535, "x", {"65535", "Unknown error. Please report to author."}},
        {5, "", {"5", std::string(1, '\0')}}, // an empty text still keeps the shape
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ProtoSendReply(s, c.code, c.given);
        EXPECT_EQ(Written(), c.wire);
    }
    EXPECT_EQ(strlen(TEXT_NOT_FOUND), 50u);
    EXPECT_EQ(strlen(TEXT_NO_WINDOW), 39u);
    EXPECT_EQ(strlen(TEXT_VERSION_MISMATCH), 47u);
    EXPECT_EQ(strlen(TEXT_UNKNOWN_ERROR), 39u);
}

TEST_F(Proto, ValuesListsGreetingAndMarker)
{
    ProtoSendValue(s, "");
    ProtoSendValue(s, nullptr);
    ProtoSendValue(s, "A");
    ProtoSendValue(s, std::string(999, 'w').c_str()); // cut to 255
    EXPECT_EQ(Written(),
              (Msgs{std::string(1, '\0'), std::string(1, '\0'), "A", std::string(255, 'w')}));

    ProtoSendList(s, 0, nullptr);
    EXPECT_EQ(Written(), Msgs{"0"});
    const char *items[] = {"CHECKED", "", "ENABLED"};
    ProtoSendList(s, 3, items);
    EXPECT_EQ(Written(), (Msgs{"3", "CHECKED", std::string(1, '\0'), "ENABLED"}));

    ProtoSendGreeting(s);
    ProtoSendEndMarker(s);
    EXPECT_EQ(Written(), (Msgs{"3.5", "#!K|I$_R((V###"}));
}

TEST_F(Proto, DataNeverStartsAReadWithTheMarker)
{
    // Plain data goes out as given; an empty buffer sends nothing.
    ProtoSendData(s, "", 0);
    std::string plain(1001, 'd');
    ProtoSendData(s, plain.data(), 1001);
    EXPECT_EQ(Written(), Msgs{plain});

    // Marker bytes where a 256-byte read would begin: at 0, and at 257, which begins a read
    // once the message has been split after the first byte.
    std::string data(1001, 'x');
    memcpy(&data[0], PROTO_END_MARKER, 14);
    memcpy(&data[257], PROTO_END_MARKER, 14);
    memcpy(&data[100], PROTO_END_MARKER, 14); // inside a read: harmless, not split
    ProtoSendData(s, data.data(), 1001);
    Msgs w = Written();
    std::string joined;
    for (const std::string &m : w) {
        joined += m;
        for (size_t k = 0; k < m.size(); k += 256)
            EXPECT_NE(m.compare(k, 14, PROTO_END_MARKER), 0) << "message of " << m.size();
    }
    EXPECT_EQ(joined, data);
    EXPECT_EQ(w.size(), 3u);
}

TEST_F(Proto, ReadRequestFillsAndClearsSlots)
{
    char slots[PROTO_MAX_ARGS][PROTO_ARG_SLOT_SIZE];
    memset(slots, 'z', sizeof slots);
    RequestHeader h;
    std::string hdr("\x06\x00\x00\x00\x03\x00\x00\x00", 8);
    fake::messages = {hdr, "OK", std::string(1, '\0'), std::string(300, 'L'),
                      std::string("\x05\x00\x00\x00\x00\x00\x00\x00", 8)};
    ASSERT_EQ(ProtoReadRequest(s, slots, &h), PROTO_REQUEST_OK);
    EXPECT_EQ(h.command, 6u);
    EXPECT_EQ(h.argCount, 3u);
    EXPECT_STREQ(slots[0], "OK");
    EXPECT_STREQ(slots[1], "");                              // the empty argument
    EXPECT_EQ(std::string(slots[2]), std::string(255, 'L')); // first 255 bytes kept
    for (int i = 3; i < PROTO_MAX_ARGS; i++)
        EXPECT_STREQ(slots[i], "") << i;
    // The rest of the long argument was not taken for the next request.
    ASSERT_EQ(ProtoReadRequest(s, slots, &h), PROTO_REQUEST_OK);
    EXPECT_EQ(h.command, 5u);
    EXPECT_EQ(h.argCount, 0u);
    EXPECT_STREQ(slots[0], "");
}

TEST_F(Proto, MalformedHeadersEndTheSession)
{
    const std::string cases[] = {
        std::string("\x01\x00\x00\x00", 4),                     // short
        std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00", 9), // long
        std::string("\x01\x00\x00\x00\x07\x00\x00\x00", 8),     // 7 arguments
    };
    char slots[PROTO_MAX_ARGS][PROTO_ARG_SLOT_SIZE];
    RequestHeader h;
    for (const std::string &c : cases) {
        fake::messages = {c};
        EXPECT_EQ(ProtoReadRequest(s, slots, &h), PROTO_REQUEST_END) << c.size();
    }
    // No data at all (the partner closed).
    fake::messages.clear();
    EXPECT_EQ(ProtoReadRequest(s, slots, &h), PROTO_REQUEST_END);
}

TEST_F(Proto, ClientReads)
{
    char buf[PROTO_READ_SIZE + 1];
    uint32_t len;
    fake::messages = {"3.5", "0", std::string(1, '\0'), "Z", std::string(999, 'v'), "next"};
    ASSERT_EQ(ProtoReadGreeting(s, buf, &len), COMM_OK);
    EXPECT_EQ(len, 3u);
    EXPECT_STREQ(buf, "3.5");
    ASSERT_EQ(ProtoReadReplyCode(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    EXPECT_EQ(ProtoNumber(buf, len), 0u);
    EXPECT_EQ(len, 1u);
    ASSERT_EQ(ProtoReadValue(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    EXPECT_EQ(len, 0u); // the one byte 0x00 is an empty value
    ASSERT_EQ(ProtoReadValue(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    EXPECT_EQ(std::string(buf, len), "Z");
    // A 999-byte value: the start is kept, the rest dropped, the next message is intact.
    ASSERT_EQ(ProtoReadValue(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    EXPECT_EQ(std::string(buf, len), std::string(256, 'v'));
    ASSERT_EQ(ProtoReadMessage(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    EXPECT_EQ(std::string(buf, len), "next");
    // Nothing more: the read fails with a cleared buffer.
    memset(buf, 'q', sizeof buf);
    EXPECT_NE(ProtoReadValue(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(buf[0], '\0');
}

TEST_F(Proto, ClientReadsLists)
{
    std::vector<std::string> got;
    auto item = [](void *ctx, uint32_t index, const char *text, uint32_t len) {
        auto *v = static_cast<std::vector<std::string> *>(ctx);
        EXPECT_EQ(index, v->size() + 1);
        v->emplace_back(text, len);
    };
    uint32_t count = 99;
    fake::messages = {"0", "after"};
    EXPECT_EQ(ProtoReadList(s, &count, item, &got), COMM_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(fake::messages.front(), "after"); // a count of 0 is the whole list

    fake::messages = {"002", "a", std::string(1, '\0')};
    EXPECT_EQ(ProtoReadList(s, &count, item, &got), COMM_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(got, (std::vector<std::string>{"a", ""}));

    // A count larger than what arrives stops at the first failed item.
    got.clear();
    fake::messages = {"4000000000", "only"};
    EXPECT_EQ(ProtoReadList(s, &count, item, &got), COMM_OK);
    EXPECT_EQ(count, 4000000000u);
    EXPECT_EQ(got, (std::vector<std::string>{"only", ""}));
}

TEST_F(Proto, ClientReceivesBulkData)
{
    struct Sink {
        std::vector<uint32_t> sizes;
        std::string bytes;
        bool fail = false;
    };
    auto data = [](void *ctx, const char *d, uint32_t len) {
        auto *k = static_cast<Sink *>(ctx);
        k->sizes.push_back(len);
        k->bytes.append(d, len);
        return k->fail ? 1 : 0;
    };
    std::string big(1001, 'b');
    big[1000] = 'E';
    fake::messages = {big, "tail", PROTO_END_MARKER, "0"};
    Sink k;
    int failed = -1;
    EXPECT_EQ(ProtoReceiveData(s, data, &k, &failed), COMM_OK);
    EXPECT_EQ(k.sizes, (std::vector<uint32_t>{256, 256, 256, 233, 4}));
    EXPECT_EQ(k.bytes, big + "tail");
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(fake::messages.front(), "0");

    // Empty transfer; a sink failure still reads to the marker.
    Sink none;
    fake::messages = {PROTO_END_MARKER};
    EXPECT_EQ(ProtoReceiveData(s, data, &none, &failed), COMM_OK);
    EXPECT_TRUE(none.sizes.empty());
    Sink broken;
    broken.fail = true;
    fake::messages = {"x", "y", PROTO_END_MARKER, "after"};
    EXPECT_EQ(ProtoReceiveData(s, data, &broken, &failed), COMM_OK);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(fake::messages.front(), "after");

    // A transfer cut short by the partner ends with the read's failure.
    fake::messages = {"partial"};
    EXPECT_EQ(ProtoReceiveData(s, data, &k, &failed), COMM_FAILED);
}

TEST_F(Proto, SendRequestWritesHeaderThenArguments)
{
    const char *args[] = {"OK", "", nullptr, "abc"};
    EXPECT_EQ(ProtoSendRequest(s, 6, 4, args), COMM_OK);
    EXPECT_EQ(Written(), (Msgs{std::string("\x06\0\0\0\x04\0\0\0", 8), "OK", std::string(1, '\0'),
                               std::string(1, '\0'), "abc"}));
    s->state = COMM_STATE_CLOSED;
    EXPECT_EQ(ProtoSendRequest(s, 6, 0, nullptr), COMM_NO_SESSION);
    EXPECT_TRUE(Written().empty());
}

TEST(Tables, CommandsAndReplies)
{
    for (int i = 0; i < COMMAND_COUNT; i++) {
        const CommandEntry &e = CommandTable[i];
        EXPECT_LE(e.minArgs, e.maxArgs) << i;
        EXPECT_LE(e.maxArgs, 6) << i;
        EXPECT_LE(e.kind, static_cast<uint32_t>(RESULT_BULK)) << i;
        EXPECT_EQ(CommandLookup(e.name), i) << e.name; // names are unique
        if (e.kind != RESULT_NONE) {
            EXPECT_GE(e.minArgs, 1) << i; // the result name is always there
        }
    }
    struct Row {
        int number;
        const char *name;
    } rows[] = {
        {CMD_START_PROGRAM, "START_PROGRAM"},
        {CMD_PUSHBUTTON_CLICK, "PUSHBUTTON_CLICK"},
        {CMD_QUERY_TITLE, "QUERY_TITLE"},
        {CMD_SET_TIMEOUT, "SET_TIMEOUT"},
        {CMD_SAVE_IMAGE, "SAVE_IMAGE"},
        {CMD_GET_FILE, "GET_FILE"},
        {CMD_SELECT_NEW_WINDOW, "SELECT_NEW_WINDOW"},
        {CMD_QUERY_WINDOW_POS, "QUERY_WINDOW_POS"},
    };
    for (const Row &r : rows)
        EXPECT_STREQ(CommandTable[r.number].name, r.name);
    EXPECT_EQ(CMD_QUERY_WINDOW_POS, 76);
    EXPECT_EQ(CommandTable[CMD_MASKED_SE_BUTTON1_DCLICK].name[0], '\x9A');
    EXPECT_EQ(CommandLookup("NO_SUCH_COMMAND"), -1);
    EXPECT_EQ(CommandTable[CMD_GET_FILE].kind, static_cast<uint32_t>(RESULT_BULK));
    EXPECT_EQ(CommandTable[CMD_CHECKBOX_QUERY_STATE].kind, static_cast<uint32_t>(RESULT_LIST));

    RequestHeader h = {6, 1}, back;
    unsigned char raw[8];
    ProtoEncodeHeader(&h, raw);
    EXPECT_EQ(memcmp(raw, "\x06\0\0\0\x01\0\0\0", 8), 0);
    ProtoDecodeHeader(raw, &back);
    EXPECT_EQ(back.command, 6u);
    EXPECT_EQ(back.argCount, 1u);
    EXPECT_EQ(ProtoNumber("007", 3), 7u);
    EXPECT_EQ(ProtoNumber("12ab", 4), 12u);
    EXPECT_EQ(ProtoNumber("", 0), 0u);
}

} // namespace
