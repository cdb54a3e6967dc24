// hostile_test.cpp: malformed and hostile input against a listener (the test server of peer.h),
// one table per phase. Every row checks what the listener does (it hangs up, or ends the
// session) and that it neither crashes nor hangs: the listener process must end with code 0
// within its deadline, and where the row leaves it listening, a proper caller must still be
// served afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <openssl/rand.h>

#include "peer.h"
#include "proto.h"

using namespace peer;

namespace {

constexpr int kHandshakeMs = 400; // the listener's start deadline in these tests

std::string Header(uint32_t command, uint32_t args)
{
    return Le32(command) + Le32(args);
}

std::string Random(size_t n)
{
    std::string s(n, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(&s[0]), static_cast<int>(n));
    return s;
}

class Hostile : public ::testing::Test {
  protected:
    void SetUp() override
    {
        setenv("DACOMM_HANDSHAKE_MS", std::to_string(kHandshakeMs).c_str(), 1);
    }
    void TearDown() override
    {
        Kill(server);
        unsetenv("DACOMM_HANDSHAKE_MS");
    }

    // Starts the test server under a local name and connects to it raw, past the start and the
    // greeting. Returns the socket.
    int StartLocal(const std::string &name)
    {
        server = Spawn([name] { return Serve(name); });
        if (!WaitListening(d, name))
            return -1;
        int fd = ConnectLocal(d, name);
        if (fd < 0)
            return -1;
        std::string start = RecvUpTo(fd, 4 + 4 + 3, 2000);
        EXPECT_EQ(start, "DAL1" + Frame("3.5"));
        return fd;
    }

    int ServerExit()
    {
        int rc = WaitExit(server, 3000);
        server = -1;
        return rc;
    }

    // A proper caller is served: greeting, one echo, close.
    void ProperCallerIsServed(const std::string &name)
    {
        CommSession *s = nullptr;
        ASSERT_EQ(Open(&s, name), COMM_OK);
        char buf[PROTO_READ_SIZE + 1];
        uint32_t len;
        ASSERT_EQ(ProtoReadGreeting(s, buf, &len), COMM_OK);
        EXPECT_EQ(std::string(buf, len), "3.5");
        const char *echo[] = {"alive"};
        ASSERT_EQ(ProtoSendRequest(s, 1, 1, echo), COMM_OK);
        ASSERT_EQ(ProtoReadReplyCode(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
        ASSERT_EQ(ProtoReadValue(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
        EXPECT_EQ(std::string(buf, len), "alive");
        CommClose(&s);
    }

    TestDir d;
    pid_t server = -1;
};

// Input inside a session: the listener must drop the peer and end the session cleanly.
TEST_F(Hostile, SessionFrames)
{
    struct Row {
        std::string what;
        std::string bytes;
        bool hangUp; // we close after sending; otherwise the listener must disconnect us
    };
    const std::string request = Frame(Header(1, 1)) + Frame("hi");
    std::vector<Row> rows = {
        {"length 0", Le32(0), false},
        {"length limit + 1", Le32(DA_MAX_MESSAGE + 1), false},
        {"length 0xFFFFFFFF", Le32(0xFFFFFFFF), false},
        {"length at the limit as a header", Frame(std::string(DA_MAX_MESSAGE, 'h')), false},
        {"short header", Frame("abc"), false},
        {"header announcing 7 arguments", Frame(Header(1, 7)), false},
        {"argument cut inside its payload", Frame(Header(1, 1)) + Le32(10) + "abc", true},
        {"garbage instead of a frame", "GET / HTTP/1.0\r\n\r\n", false},
    };
    // A peer that disconnects after every byte of a request: truncated frames at every offset.
    for (size_t k = 0; k < request.size(); k++)
        rows.push_back({"request cut after byte " + std::to_string(k), request.substr(0, k), true});

    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        int fd = StartLocal("FRAMES");
        ASSERT_GE(fd, 0);
        SendBytes(fd, r.bytes); // may fail when the listener hangs up first
        if (!r.hangUp) {
            EXPECT_TRUE(ClosedWithin(fd, 2000)) << "the listener kept the peer";
        }
        close(fd);
        EXPECT_EQ(ServerExit(), 0);
    }
}

TEST_F(Hostile, GarbageAfterAnAnsweredRequestAndASecondCaller)
{
    int fd = StartLocal("AFTER");
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendBytes(fd, Frame(Header(1, 1)) + Frame("hi")));
    EXPECT_EQ(RecvUpTo(fd, 5 + 6, 2000), Frame("0") + Frame("hi"));

    // A second caller while the first is connected is refused at once; the session goes on.
    EXPECT_LT(ConnectLocal(d, "AFTER"), 0);
    ASSERT_TRUE(SendBytes(fd, Frame(Header(1, 1)) + Frame("yo")));
    EXPECT_EQ(RecvUpTo(fd, 5 + 6, 2000), Frame("0") + Frame("yo"));

    SendBytes(fd, Le32(0xFFFFFFFF));
    EXPECT_TRUE(ClosedWithin(fd, 2000));
    close(fd);
    EXPECT_EQ(ServerExit(), 0);
}

// A whole session start through a proxy (names VIA -> the proxy -> name), using key: the caller's bytes (its ClientHello, its Finished, one
// request). The test server under name serves that session and ends.
std::string RecordedStart(const TestDir &d, const std::string &name, int port,
                          const std::string &key)
{
    pid_t server = Spawn([name] { return Serve(name); });
    if (!WaitListening(d, name, port))
        return "";
    std::string bytes;
    {
        Proxy proxy(port);
        d.AddTcp("VIA", proxy.port(), key);
        CommSession *s = nullptr;
        char buf[PROTO_READ_SIZE + 1];
        uint32_t len;
        const char *echo[] = {"recorded"};
        if (Open(&s, "VIA") == COMM_OK && ProtoReadGreeting(s, buf, &len) == COMM_OK &&
            ProtoSendRequest(s, 1, 1, echo) == COMM_OK)
            ProtoReadReplyCode(s, buf, PROTO_READ_SIZE, &len);
        CommClose(&s);
        WaitExit(server, 3000);
        bytes = proxy.FromCaller();
    }
    return bytes;
}

// The extensions of a ClientHello record: type -> data. Empty when the record does not parse.
std::map<int, std::string> HelloExtensions(const std::string &rec)
{
    std::map<int, std::string> ext;
    auto u8 = [&](size_t at) { return at < rec.size() ? static_cast<unsigned char>(rec[at]) : 0u; };
    auto u16 = [&](size_t at) { return u8(at) << 8 | u8(at + 1); };
    size_t p = 5 + 4 + 2 + 32; // record and handshake headers, version, random
    p += 1 + u8(p);            // session id
    p += 2 + u16(p);           // cipher suites
    p += 1 + u8(p);            // compression methods
    size_t end = p + 2 + u16(p);
    for (p += 2; p + 4 <= end && end <= rec.size(); p += 4 + u16(p + 2))
        ext[static_cast<int>(u16(p))] = rec.substr(p + 4, u16(p + 2));
    return ext;
}

// Input during the TLS start: the listener hangs up on every peer that does not complete the
// handshake with the key (garbage, silence, a ClientHello cut short, a replayed start, the wrong
// key) and goes on listening; a proper caller is served afterwards by the same listener.
TEST_F(Hostile, KeyedStart)
{
    int port = FreePort();
    std::string key = d.Key("start.key");
    std::string wrong = d.Key("wrong.key");
    d.AddTcp("START", port, key);
    d.AddTcp("WRONG", port, wrong);
    std::string recorded = RecordedStart(d, "START", port, key);
    ASSERT_GT(recorded.size(), 5u);
    ASSERT_EQ(recorded[0], '\x16'); // a TLS handshake record
    size_t helloLen = 5 + (static_cast<unsigned char>(recorded[3]) << 8 |
                           static_cast<unsigned char>(recorded[4]));
    ASSERT_LT(helloLen, recorded.size());
    std::string hello = recorded.substr(0, helloLen);
    // The caller offers its PSK with the (EC)DHE mode only, and a key share for it: a recorded
    // session cannot be decrypted with the key alone.
    std::map<int, std::string> ext = HelloExtensions(hello);
    EXPECT_EQ(ext[0x2b], std::string("\x02\x03\x04", 3)); // supported_versions: TLS 1.3
    EXPECT_EQ(ext[0x2d], std::string("\x01\x01", 2));     // psk_key_exchange_modes: psk_dhe_ke
    EXPECT_GT(ext[0x33].size(), 32u);                     // key_share
    EXPECT_EQ(ext.count(0x29), 1u);                       // pre_shared_key

    server = Spawn([] { return Serve("START"); });
    ASSERT_TRUE(WaitListening(d, "START", port));
    struct Row {
        std::string what;
        std::string bytes;
        bool hangUpAfter; // we close at once after sending; otherwise the listener must
    };
    std::vector<Row> rows = {
        {"garbage before the start", std::string("GET / HTTP/1.0\r\n\r\n") + Random(100), false},
        {"a TLS record header, then garbage", std::string("\x16\x03\x01\x00\x40", 5) + Random(64),
         false},
        {"silence", "", false},
        {"half a ClientHello, then silence", hello.substr(0, helloLen / 2), false},
        {"a replayed start (ClientHello, Finished, a request)", recorded, false},
    };
    for (size_t k = 0; k < helloLen; k += 9)
        rows.push_back(
            {"ClientHello cut after byte " + std::to_string(k), hello.substr(0, k), true});

    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        int fd = ConnectTcp(port);
        ASSERT_GE(fd, 0);
        SendBytes(fd, r.bytes);
        if (!r.hangUpAfter) {
            EXPECT_TRUE(ClosedWithin(fd, kHandshakeMs + 1500)) << "the listener kept the peer";
        }
        close(fd);
    }
    // A caller with another key is refused by the handshake.
    uint32_t h;
    DaFeedback fb;
    EXPECT_EQ(DAOpen(&h, "WRONG", DA_OPT_CALL, &fb), DA_SEV_ERROR);
    EXPECT_EQ(fb.msgNo, DAM_FAIL_SECURITY);
    ProperCallerIsServed("START");
    EXPECT_EQ(ServerExit(), 0);
}

// A man in the middle flips one byte of a frame on the wire, in either direction: the record
// fails its integrity check, the session ends on both sides and the changed request is not
// answered. The recorded bytes never hold the plain text of a request.
TEST_F(Hostile, AChangedByteOnTheWireEndsTheSession)
{
    int port = FreePort();
    std::string key = d.Key("mitm.key");
    d.AddTcp("MITM", port, key);
    for (int fromCaller = 1; fromCaller >= 0; fromCaller--) {
        SCOPED_TRACE(fromCaller ? "a byte from the caller" : "a byte from the listener");
        server = Spawn([] { return Serve("MITM"); });
        ASSERT_TRUE(WaitListening(d, "MITM", port));
        Proxy proxy(port);
        d.WriteNames("");
        d.AddTcp("MITM", port, key);
        d.AddTcp("VIA", proxy.port(), key);
        CommSession *s = nullptr;
        ASSERT_EQ(Open(&s, "VIA"), COMM_OK);
        char buf[PROTO_READ_SIZE + 1];
        uint32_t len;
        ASSERT_EQ(ProtoReadGreeting(s, buf, &len), COMM_OK);
        EXPECT_EQ(std::string(buf, len), "3.5");
        const char *first[] = {"plain-text-marker"};
        ASSERT_EQ(ProtoSendRequest(s, 1, 1, first), COMM_OK);
        ASSERT_EQ(ProtoReadReplyCode(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
        ASSERT_EQ(ProtoReadValue(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
        EXPECT_EQ(std::string(buf, len), "plain-text-marker");
        EXPECT_EQ(proxy.FromCaller().find("plain-text-marker"), std::string::npos);

        if (fromCaller)
            proxy.FlipNextFromCaller();
        else
            proxy.FlipNextFromListener();
        const char *second[] = {"changed"};
        ASSERT_EQ(ProtoSendRequest(s, 1, 1, second), COMM_OK);
        EXPECT_NE(ProtoReadReplyCode(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
        EXPECT_TRUE(proxy.Flipped());
        EXPECT_EQ(s->state, COMM_STATE_CLOSED);
        CommClose(&s);
        EXPECT_EQ(ServerExit(), 0); // the listener's session ended too
    }
}

// A listener that misbehaves towards a caller: the caller fails cleanly within its deadline.
TEST_F(Hostile, CallerFacingABadListener)
{
    int port = FreePort();
    d.AddTcp("FAKE", port, d.Key("fake.key"));
    struct Row {
        std::string what;
        std::string send; // what the fake listener sends after accepting
        uint16_t msgNo;
    } rows[] = {
        {"not this library", "SSH-2.0-OpenSSH\r\n" + Random(40), DAM_NON_DA_PARTNER},
        {"hangs up at once", "", DAM_PARTNER_CLOSED},
        {"an old keyed start", "DAK1" + Random(32), DAM_NON_DA_PARTNER},
        // A fatal handshake_failure alert: the listener refused our key.
        {"refuses the key", std::string("\x15\x03\x03\x00\x02\x02\x28", 7), DAM_FAIL_SECURITY},
        {"half a record, then silence", std::string("\x16\x03\x03\x00\x40", 5) + Random(10),
         DAM_OPEN_TIMED_OUT},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        std::string send = r.send;
        bool linger = r.msgNo == DAM_OPEN_TIMED_OUT || r.msgNo == DAM_FAIL_SECURITY;
        pid_t fake = Spawn([port, send, linger] {
            int ls = socket(AF_INET, SOCK_STREAM, 0);
            int one = 1;
            setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            struct sockaddr_in sa = {};
            sa.sin_family = AF_INET;
            sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            sa.sin_port = htons(static_cast<uint16_t>(port));
            if (bind(ls, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || listen(ls, 1) != 0)
                return 1;
            int fd = accept(ls, nullptr, nullptr);
            SendBytes(fd, send);
            if (linger)
                RecvUpTo(fd, 1000, kHandshakeMs + 1000);
            close(fd);
            return 0;
        });
        uint32_t h;
        DaFeedback fb;
        uint16_t sev = DA_SEV_OK;
        for (int tries = 0; tries < 200; tries++) {
            sev = DAOpen(&h, "FAKE", DA_OPT_CALL, &fb);
            if (fb.msgNo != DAM_ERROR_STARTING_PARTNER)
                break;
            usleep(5000); // the fake listener is not up yet
        }
        EXPECT_EQ(sev, DA_SEV_ERROR);
        EXPECT_EQ(fb.msgNo, r.msgNo);
        EXPECT_EQ(WaitExit(fake, 3000), 0);
    }
}

// A listener that sends broken frames once the session runs: the caller's read fails, its
// session closes, and nothing of the broken frame reaches it.
TEST_F(Hostile, CallerFacingBrokenFrames)
{
    struct Row {
        std::string what;
        std::string bytes;
        bool hangUp; // the listener closes after sending; otherwise the caller must hang up
    } rows[] = {
        {"length 0", Le32(0), false},
        {"length limit + 1", Le32(DA_MAX_MESSAGE + 1), false},
        {"length 0xFFFFFFFF", Le32(0xFFFFFFFF), false},
        {"half a length, then close", std::string("\x03\x00", 2), true},
        {"payload cut short, then close", Le32(100) + "short", true},
    };
    std::string path = d.run() + "/BADSRV.sock";
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        std::string bytes = r.bytes;
        bool hangUp = r.hangUp;
        pid_t fake = Spawn([path, bytes, hangUp] {
            struct sockaddr_un sa = {};
            sa.sun_family = AF_UNIX;
            snprintf(sa.sun_path, sizeof sa.sun_path, "%s", path.c_str());
            std::string tmp = path + ".tmp";
            struct sockaddr_un ta = sa;
            snprintf(ta.sun_path, sizeof ta.sun_path, "%s", tmp.c_str());
            int ls = socket(AF_UNIX, SOCK_STREAM, 0);
            unlink(tmp.c_str());
            if (bind(ls, reinterpret_cast<sockaddr *>(&ta), sizeof ta) != 0 || listen(ls, 1) != 0 ||
                rename(tmp.c_str(), path.c_str()) != 0)
                return 1;
            int fd = accept(ls, nullptr, nullptr);
            unlink(path.c_str());
            SendBytes(fd, "DAL1" + Frame("3.5") + bytes);
            bool callerHungUp = hangUp || ClosedWithin(fd, 3000);
            close(fd);
            return callerHungUp ? 0 : 2;
        });
        CommSession *s = nullptr;
        ASSERT_EQ(Open(&s, "BADSRV"), COMM_OK);
        char buf[PROTO_READ_SIZE + 1];
        uint32_t len;
        ASSERT_EQ(ProtoReadGreeting(s, buf, &len), COMM_OK);
        len = sizeof buf;
        uint16_t rc = CommRead(s, buf, &len, 0, nullptr);
        if (rc == COMM_OK || rc == COMM_MORE) // the bytes of a cut payload, then the failure
            rc = CommRead(s, buf, &len, 0, nullptr);
        EXPECT_EQ(rc, COMM_FAILED);
        EXPECT_EQ(s->state, COMM_STATE_CLOSED);
        CommClose(&s);
        EXPECT_EQ(WaitExit(fake, 3000), 0);
    }
}

} // namespace
