// transport_test.cpp: libdacomm and the layer above it between two real processes: a whole
// session locally and over keyed TCP, message boundaries and chunked reads, the partner going
// away, one session per listener, stale sockets, refused configurations, and the golden trace of
// a traced client session.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "peer.h"
#include "proto.h"

using namespace peer;

namespace {

int64_t Ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Kills the helper when a test ends early.
struct Child {
    pid_t pid;
    explicit Child(pid_t p) : pid(p) {}
    ~Child()
    {
        Kill(pid);
    }
    int Wait(int ms = 5000)
    {
        int rc = WaitExit(pid, ms);
        pid = -1;
        return rc;
    }
};

std::string Str(const char *buf, uint32_t len)
{
    return std::string(buf, len);
}

// One session through comm/: greeting, value, not-found text, list, bulk data, close.
void Exercise(const std::string &name)
{
    CommSession *s = nullptr;
    ASSERT_EQ(Open(&s, name), COMM_OK);
    char buf[PROTO_READ_SIZE + 1];
    uint32_t len;
    ASSERT_EQ(ProtoReadGreeting(s, buf, &len), COMM_OK);
    EXPECT_EQ(Str(buf, len), "3.5");

    const char *echo[] = {"hello"};
    ASSERT_EQ(ProtoSendRequest(s, 1, 1, echo), COMM_OK);
    ASSERT_EQ(ProtoReadReplyCode(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    EXPECT_EQ(Str(buf, len), "0");
    ASSERT_EQ(ProtoReadValue(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    EXPECT_EQ(Str(buf, len), "hello");

    ASSERT_EQ(ProtoSendRequest(s, 4, 0, nullptr), COMM_OK);
    ASSERT_EQ(ProtoReadReplyCode(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    EXPECT_EQ(Str(buf, len), "4");
    ASSERT_EQ(ProtoReadMessage(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    EXPECT_EQ(Str(buf, len), TEXT_NOT_FOUND);

    std::string longArg(300, 'x'); // the server keeps 255 bytes and drops the rest
    const char *items[] = {"a", "", longArg.c_str()};
    ASSERT_EQ(ProtoSendRequest(s, 2, 3, items), COMM_OK);
    ASSERT_EQ(ProtoReadReplyCode(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    std::vector<std::string> got;
    uint32_t count = 0;
    ProtoReadList(
        s, &count,
        [](void *ctx, uint32_t, const char *t, uint32_t l) {
            static_cast<std::vector<std::string> *>(ctx)->emplace_back(t, l);
        },
        &got);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "", std::string(255, 'x')}));

    const char *size[] = {"250000"};
    ASSERT_EQ(ProtoSendRequest(s, 3, 1, size), COMM_OK);
    ASSERT_EQ(ProtoReadReplyCode(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    struct Check {
        long at = 0;
        bool good = true;
    } check;
    ASSERT_EQ(ProtoReceiveData(
                  s,
                  [](void *ctx, const char *d, uint32_t l) {
                      auto *c = static_cast<Check *>(ctx);
                      for (uint32_t i = 0; i < l; i++, c->at++)
                          c->good = c->good && d[i] == static_cast<char>(c->at % 251);
                      return 0;
                  },
                  &check, nullptr),
              COMM_OK);
    EXPECT_EQ(check.at, 250000);
    EXPECT_TRUE(check.good);

    // The session is still in step after all of it.
    ASSERT_EQ(ProtoSendRequest(s, 1, 1, echo), COMM_OK);
    ASSERT_EQ(ProtoReadReplyCode(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    ASSERT_EQ(ProtoReadValue(s, buf, PROTO_READ_SIZE, &len), COMM_OK);
    EXPECT_EQ(Str(buf, len), "hello");
    EXPECT_EQ(CommClose(&s), 0);
}

TEST(Transport, LocalSession)
{
    TestDir d;
    Child server(Spawn([] { return Serve("LOCAL1"); }));
    Exercise("LOCAL1");
    EXPECT_EQ(server.Wait(), 0);
    // The listener's socket is gone and the runtime directory stays private.
    struct stat st;
    EXPECT_NE(stat((d.run() + "/LOCAL1.sock").c_str(), &st), 0);
    ASSERT_EQ(stat(d.run().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Transport, TcpSessionWithKey)
{
    TestDir d;
    int port = FreePort();
    d.Key("net1.key");
    // A relative key path is taken from the names file's directory.
    d.WriteNames("# name  address  key  [listen address]\n"
                 "NET1 tcp:127.0.0.1:" +
                 std::to_string(port) + " key=net1.key listen=127.0.0.1   # loopback\n");
    Child server(Spawn([] { return Serve("NET1"); }));
    ASSERT_TRUE(WaitListening(d, "NET1", port));
    Exercise("NET1");
    EXPECT_EQ(server.Wait(), 0);
}

TEST(Transport, SocketIsPrivateWhileListening)
{
    TestDir d;
    Child server(Spawn([] { return Serve("PRIV"); }));
    ASSERT_TRUE(WaitListening(d, "PRIV"));
    struct stat st;
    ASSERT_EQ(stat((d.run() + "/PRIV.sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    CommSession *s = nullptr;
    ASSERT_EQ(Open(&s, "PRIV"), COMM_OK);
    CommClose(&s);
    EXPECT_EQ(server.Wait(), 0);
}

// Raw library calls: boundaries, chunks, the limit, and what follows the partner's close.
TEST(Transport, MessagesChunksAndPartnerClose)
{
    TestDir d;
    signal(SIGPIPE, SIG_DFL); // a write to a closed partner must not kill us
    std::string twenty = "abcdefghijklmnopqrst";
    std::string big(DA_MAX_MESSAGE, 'm');
    big.back() = 'Z';
    Child writer(Spawn([&] {
        uint32_t h;
        DaFeedback fb;
        if (DAOpen(&h, "RAW", 0, &fb) != 0)
            return 1;
        uint32_t ex = 0;
        std::string thousand(1001, 'k');
        const std::string *msgs[] = {&twenty, &thousand, &big};
        DAWrite(h, "a", 1, 0, &ex, &fb);
        for (const std::string *m : msgs)
            if (DAWrite(h, m->data(), static_cast<uint32_t>(m->size()), 0, &ex, &fb) != 0)
                return 2;
        // Wait for the partner's one-byte go-ahead, then close.
        char go;
        uint32_t got;
        char what[4], status[4];
        DARead(h, &go, 1, DA_OPT_READ_WAIT, &ex, &got, what, status, &fb);
        DAClose(h, &fb);
        return 0;
    }));
    ASSERT_TRUE(WaitListening(d, "RAW"));
    uint32_t h;
    DaFeedback fb;
    ASSERT_EQ(DAOpen(&h, "RAW", DA_OPT_CALL, &fb), 0);

    struct Step {
        uint32_t room;
        uint32_t expect;
        const char *what;
    } steps[] = {
        {8, 1, DA_WHAT_COMPLETE},                                   // "a" alone
        {8, 8, DA_WHAT_INCOMPLETE},     {16, 12, DA_WHAT_COMPLETE}, // 20 as 8 then 12
        {256, 256, DA_WHAT_INCOMPLETE}, {256, 256, DA_WHAT_INCOMPLETE},
        {256, 256, DA_WHAT_INCOMPLETE}, {256, 233, DA_WHAT_COMPLETE}, // 1001 bytes
    };
    std::vector<char> buf(DA_MAX_MESSAGE);
    uint32_t ex = 0, got = 0;
    char what[4], status[4];
    std::string joined;
    for (const Step &st : steps) {
        ASSERT_EQ(DARead(h, buf.data(), st.room, DA_OPT_READ_WAIT, &ex, &got, what, status, &fb),
                  0);
        EXPECT_EQ(got, st.expect);
        EXPECT_EQ(std::string(what, 4), st.what);
        EXPECT_EQ(std::string(status, 4), std::string(4, '\0'));
        joined.append(buf.data(), got);
    }
    EXPECT_EQ(joined, "a" + twenty + std::string(1001, 'k'));
    // The largest message in one read.
    ASSERT_EQ(DARead(h, buf.data(), DA_MAX_MESSAGE, 0, &ex, &got, what, status, &fb), 0);
    EXPECT_EQ(got, DA_MAX_MESSAGE);
    EXPECT_EQ(std::string(what, 4), DA_WHAT_COMPLETE);
    EXPECT_EQ(buf[DA_MAX_MESSAGE - 1], 'Z');

    // Writes the library refuses without touching the connection.
    EXPECT_EQ(DAWrite(h, buf.data(), DA_MAX_MESSAGE + 1, 0, &ex, &fb), DA_SEV_ERROR_OK);
    EXPECT_EQ(fb.msgNo, DAM_DATA_WRITE_ERROR);
    EXPECT_EQ(DAWrite(h, buf.data(), 0, 0, &ex, &fb), DA_SEV_ERROR);
    EXPECT_EQ(fb.msgNo, DAM_BUFFER_LENGTH_ZERO);

    ASSERT_EQ(DAWrite(h, "g", 1, 0, &ex, &fb), 0);
    // The partner closes: every later read says "WCCL", writes fail, nothing hangs.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(DARead(h, buf.data(), 16, 0, &ex, &got, what, status, &fb), DA_SEV_WARNING);
        EXPECT_EQ(std::string(status, 4), DA_STATUS_CLOSED);
        EXPECT_EQ(std::string(what, 4), std::string(4, '\0'));
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(fb.msgNo, DAM_PARTNER_CLOSED);
    }
    for (int i = 0; i < 3; i++)
        EXPECT_NE(DAWrite(h, "late", 4, 0, &ex, &fb), 0);
    EXPECT_EQ(DAClose(h, &fb), 0);
    EXPECT_EQ(DAClose(h, &fb), DA_SEV_ERROR); // the handle is gone
    EXPECT_EQ(fb.msgNo, DAM_INVALID_COMM_HANDLE);
    EXPECT_EQ(writer.Wait(), 0);
}

// Through comm/: the server's close makes the client's next read fail and close the session.
TEST(Transport, PartnerCloseClosesTheSession)
{
    TestDir d;
    Child server(Spawn([] {
        CommSession *s = nullptr;
        if (CommOpen(&s, "GONE", COMM_MODE_LISTEN, 0) != COMM_OK)
            return 1;
        ProtoSendGreeting(s);
        CommClose(&s);
        return 0;
    }));
    CommSession *s = nullptr;
    ASSERT_EQ(Open(&s, "GONE"), COMM_OK);
    char buf[PROTO_READ_SIZE + 1];
    uint32_t len;
    ASSERT_EQ(ProtoReadGreeting(s, buf, &len), COMM_OK); // sent before the close
    EXPECT_EQ(server.Wait(), 0);
    // A request to a partner that has gone waits in the batch; the read that sends it meets the
    // send's error and the partner's close.
    const char *echo[] = {"x"};
    EXPECT_EQ(ProtoSendRequest(s, 1, 1, echo), COMM_OK);
    len = sizeof buf;
    EXPECT_EQ(CommRead(s, buf, &len, 0, nullptr), COMM_FAILED);
    EXPECT_EQ(s->state, COMM_STATE_CLOSED);
    EXPECT_EQ(CommWrite(s, "x", 1, 0, nullptr), COMM_NO_SESSION);
    EXPECT_EQ(CommClose(&s), 0);
}

// DACOMM_REPLY_TIMEOUT_MS bounds how long a caller's read waits for its partner: a listener that
// stops answering ends the caller's session (severity 1, "WCCL", DAM_DATA_READ_ERROR with cause
// ETIMEDOUT) after the deadline instead of never. The listener's reads are not bound by it: it
// waits longer than the deadline for the request. Locally and over TCP.
TEST(Transport, ReplyDeadlineOfTheCaller)
{
    TestDir d;
    int port = FreePort();
    d.AddTcp("SILENTT", port, d.Key("silent.key"));
    setenv("DACOMM_REPLY_TIMEOUT_MS", "300", 1);
    for (const char *name : {"SILENTL", "SILENTT"}) {
        SCOPED_TRACE(name);
        std::string n = name;
        Child server(Spawn([n] {
            uint32_t h;
            DaFeedback fb;
            if (DAOpen(&h, n.c_str(), 0, &fb) != DA_SEV_OK)
                return 1;
            char buf[16];
            uint32_t exch, got = 0;
            char what[4], status[4];
            if (DARead(h, buf, sizeof buf, 0, &exch, &got, what, status, &fb) != DA_SEV_OK ||
                got != 4)
                return 2;        // the request came after 800 ms of silence: no deadline here
            usleep(1500 * 1000); // stopped: no answer
            return 0;
        }));
        if (n == "SILENTT") {
            ASSERT_TRUE(WaitListening(d, n, port));
        }
        uint32_t h = 0;
        DaFeedback fb;
        for (int i = 0; i < 500 && DAOpen(&h, name, DA_OPT_CALL, &fb) != DA_SEV_OK; i++)
            usleep(5000);
        ASSERT_NE(h, 0u);
        usleep(800 * 1000);
        uint32_t exch, got = 0;
        ASSERT_EQ(DAWrite(h, "ping", 4, 0, &exch, &fb), DA_SEV_OK);
        char buf[16], what[4], status[4];
        int64_t t0 = Ms();
        EXPECT_EQ(DARead(h, buf, sizeof buf, 0, &exch, &got, what, status, &fb), DA_SEV_WARNING);
        int64_t waited = Ms() - t0;
        EXPECT_GE(waited, 280);
        EXPECT_LT(waited, 1200);
        EXPECT_EQ(std::string(status, 4), "WCCL");
        EXPECT_EQ(fb.msgNo, DAM_DATA_READ_ERROR);
        EXPECT_EQ(fb.cause2, static_cast<uint32_t>(ETIMEDOUT));
        DAClose(h, &fb);
        EXPECT_EQ(server.Wait(), 0);
    }
    unsetenv("DACOMM_REPLY_TIMEOUT_MS");
}

// A partner that has gone is found by the send's error: writes gather in the batch, and the one
// that makes it go out (more than the buffer holds) fails, before any read; so does every later
// write, and the read says "WCCL". Locally and over TCP, where a send after the close may still
// succeed once.
TEST(Transport, WriteToAGonePartnerFailsFromTheSend)
{
    TestDir d;
    signal(SIGPIPE, SIG_DFL); // a write to a closed partner must not kill us
    int port = FreePort();
    d.Key("gone.key");
    d.WriteNames("GONET tcp:127.0.0.1:" + std::to_string(port) +
                 " key=gone.key listen=127.0.0.1\n");
    struct Case {
        const char *name;
        int port;
    } cases[] = {{"GONEL", 0}, {"GONET", port}};
    for (const Case &c : cases) {
        std::string name = c.name;
        Child server(Spawn([name] {
            uint32_t h;
            DaFeedback fb;
            if (DAOpen(&h, name.c_str(), 0, &fb) != 0)
                return 1;
            DAClose(h, &fb);
            return 0;
        }));
        ASSERT_TRUE(WaitListening(d, c.name, c.port));
        uint32_t h, ex = 0;
        DaFeedback fb;
        ASSERT_EQ(DAOpen(&h, c.name, DA_OPT_CALL, &fb), 0) << c.name;
        EXPECT_EQ(server.Wait(), 0);
        std::string k(1000, 'k');
        int taken = 0;
        while (taken < 1000 && DAWrite(h, k.data(), 1000, 0, &ex, &fb) == 0)
            taken++;
        EXPECT_GE(taken, 60) << c.name; // the first 64 KiB wait in the batch
        EXPECT_LT(taken, 1000) << c.name;
        EXPECT_EQ(fb.msgNo, DAM_DATA_WRITE_ERROR) << c.name;
        EXPECT_NE(DAWrite(h, "x", 1, 0, &ex, &fb), 0) << c.name;
        char buf[16], what[4], status[4];
        uint32_t got = 0;
        EXPECT_EQ(DARead(h, buf, sizeof buf, 0, &ex, &got, what, status, &fb), DA_SEV_WARNING);
        EXPECT_EQ(std::string(status, 4), DA_STATUS_CLOSED) << c.name;
        EXPECT_EQ(DAClose(h, &fb), 0);
    }
}

// Output still queued when a process exits goes out; a forked child that exits sends nothing of
// its parent's queue.
TEST(Transport, QueuedOutputAtExit)
{
    TestDir d;
    Child server(Spawn([] {
        uint32_t h;
        DaFeedback fb;
        uint32_t ex = 0;
        if (DAOpen(&h, "EXIT", 0, &fb) != 0)
            return 1;
        DAWrite(h, "bye", 3, 0, &ex, &fb);
        pid_t child = fork();
        if (child == 0)
            exit(0); // runs the exit handlers of a copy of this process
        int status;
        waitpid(child, &status, 0);
        exit(0); // without DAClose
    }));
    uint32_t h;
    DaFeedback fb;
    ASSERT_TRUE(WaitListening(d, "EXIT"));
    ASSERT_EQ(DAOpen(&h, "EXIT", DA_OPT_CALL, &fb), 0);
    char buf[16], what[4], status[4];
    uint32_t ex, got;
    ASSERT_EQ(DARead(h, buf, sizeof buf, 0, &ex, &got, what, status, &fb), 0);
    EXPECT_EQ(std::string(buf, got), "bye");
    EXPECT_EQ(DARead(h, buf, sizeof buf, 0, &ex, &got, what, status, &fb), DA_SEV_WARNING);
    EXPECT_EQ(std::string(status, 4), DA_STATUS_CLOSED);
    DAClose(h, &fb);
    EXPECT_EQ(server.Wait(), 0);
}

TEST(Transport, OneSessionPerListener)
{
    TestDir d;
    int port = FreePort();
    d.AddTcp("NETBUSY", port, d.Key("busy.key"));
    for (const char *name : {"BUSY", "NETBUSY"}) {
        SCOPED_TRACE(name);
        std::string n = name;
        Child server(Spawn([n] { return Serve(n); }));
        CommSession *first = nullptr;
        ASSERT_EQ(Open(&first, n), COMM_OK);
        char buf[PROTO_READ_SIZE + 1];
        uint32_t len;
        ASSERT_EQ(ProtoReadGreeting(first, buf, &len), COMM_OK);

        // A second caller is refused at once.
        uint32_t h;
        DaFeedback fb;
        int64_t t0 = Ms();
        EXPECT_EQ(DAOpen(&h, n.c_str(), DA_OPT_CALL, &fb), DA_SEV_ERROR);
        EXPECT_EQ(fb.msgNo, DAM_ERROR_STARTING_PARTNER);
        EXPECT_LT(Ms() - t0, 1000);

        // The first session goes on.
        const char *echo[] = {"still"};
        ASSERT_EQ(ProtoSendRequest(first, 1, 1, echo), COMM_OK);
        ASSERT_EQ(ProtoReadReplyCode(first, buf, PROTO_READ_SIZE, &len), COMM_OK);
        ASSERT_EQ(ProtoReadValue(first, buf, PROTO_READ_SIZE, &len), COMM_OK);
        EXPECT_EQ(Str(buf, len), "still");
        CommClose(&first);
        EXPECT_EQ(server.Wait(), 0);
    }
}

TEST(Transport, StaleSocketOfADeadListener)
{
    TestDir d;
    // What a listener that died leaves behind: a bound socket file nobody listens on.
    std::string path = d.run() + "/STALE.sock";
    struct sockaddr_un sa = {};
    sa.sun_family = AF_UNIX;
    snprintf(sa.sun_path, sizeof sa.sun_path, "%s", path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
    close(fd);

    uint32_t h;
    DaFeedback fb;
    int64_t t0 = Ms();
    EXPECT_EQ(DAOpen(&h, "STALE", DA_OPT_CALL, &fb), DA_SEV_ERROR);
    EXPECT_EQ(fb.msgNo, DAM_ERROR_STARTING_PARTNER);
    EXPECT_LT(Ms() - t0, 1000);
    EXPECT_EQ(CommTerminateResource("STALE"), 0);
    EXPECT_NE(access(path.c_str(), F_OK), 0);

    // A new listener takes the name over even when the stale socket is still there.
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
    close(fd);
    Child server(Spawn([] { return Serve("STALE"); }));
    CommSession *s = nullptr;
    ASSERT_EQ(Open(&s, "STALE"), COMM_OK);
    // While it serves, the name belongs to it: a second listener and a terminate are refused.
    EXPECT_EQ(DAOpen(&h, "STALE", 0, &fb), DA_SEV_ERROR);
    EXPECT_EQ(fb.msgNo, DAM_ALREADY_IDENTIFIED);
    EXPECT_EQ(CommTerminateResource("STALE"), DA_SEV_WARNING);
    CommClose(&s);
    EXPECT_EQ(server.Wait(), 0);
}

TEST(Transport, RefusedOpens)
{
    TestDir d;
    std::string good = d.Key("good.key");
    std::string loose = d.Key("loose.key", 32, 0644);
    std::string shortKey = d.Key("short.key", 15);
    struct Case {
        const char *what;
        const char *names; // names file text; %G %L %S stand for the key paths
        const char *name;
        uint16_t options;
        uint16_t msgNo;
    } cases[] = {
        {"nobody listens", "", "NOONE", DA_OPT_CALL, DAM_ERROR_STARTING_PARTNER},
        {"empty name", "", "", DA_OPT_CALL, DAM_BAD_SYMBOLIC_NAME},
        {"slash in name", "", "a/b", DA_OPT_CALL, DAM_BAD_SYMBOLIC_NAME},
        {"dot name", "", "..", 0, DAM_BAD_SYMBOLIC_NAME},
        {"key readable by others", "K tcp:127.0.0.1:1 key=%L\n", "K", DA_OPT_CALL,
         DAM_FAIL_SECURITY},
        {"key too short", "K tcp:127.0.0.1:1 key=%S\n", "K", 0, DAM_FAIL_SECURITY},
        {"no key file", "K tcp:127.0.0.1:1 key=/nonexistent/key\n", "K", 0, DAM_FAIL_SECURITY},
        {"names line without key", "K tcp:127.0.0.1:1\n", "K", DA_OPT_CALL, DAM_INVALID_FILE},
        {"bad address", "K udp:127.0.0.1:1 key=%G\n", "OTHER", DA_OPT_CALL, DAM_INVALID_FILE},
        {"bad port", "K tcp:127.0.0.1:99999 key=%G\n", "K", DA_OPT_CALL, DAM_INVALID_FILE},
        {"malformed line after the entry", "K tcp:127.0.0.1:%P key=%G\nbroken\n", "K", DA_OPT_CALL,
         DAM_INVALID_FILE},
        {"tcp nobody listens", "K tcp:127.0.0.1:%P key=%G\n", "K", DA_OPT_CALL,
         DAM_ERROR_STARTING_PARTNER},
        {"bad option", "", "OPT", 0x0001, DAM_INVALID_OPTION_PARM},
    };
    std::string port = std::to_string(FreePort());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.names;
        for (auto [tag, value] : {std::pair<std::string, std::string>{"%G", good},
                                  {"%L", loose},
                                  {"%S", shortKey},
                                  {"%P", port}})
            for (size_t at; (at = text.find(tag)) != std::string::npos;)
                text.replace(at, 2, value);
        d.WriteNames(text);
        uint32_t h = 99;
        DaFeedback fb;
        int64_t t0 = Ms();
        EXPECT_EQ(DAOpen(&h, c.name, c.options, &fb), DA_SEV_ERROR);
        EXPECT_EQ(fb.msgNo, c.msgNo);
        EXPECT_EQ(h, 0u);
        EXPECT_LT(Ms() - t0, 1000); // refusals are immediate
    }

    // A names file that others may change is not trusted.
    d.WriteNames("");
    chmod(d.names().c_str(), 0666);
    uint32_t h;
    DaFeedback fb;
    EXPECT_EQ(DAOpen(&h, "X", DA_OPT_CALL, &fb), DA_SEV_ERROR);
    EXPECT_EQ(fb.msgNo, DAM_INVALID_FILE);

    // Nor a runtime directory that others may enter.
    d.WriteNames("");
    chmod(d.run().c_str(), 0755);
    EXPECT_EQ(DAOpen(&h, "X", 0, &fb), DA_SEV_ERROR);
    EXPECT_EQ(fb.msgNo, DAM_SYSTEM_RESOURCE_ERROR);
    chmod(d.run().c_str(), 0700);

    // The resource calls.
    EXPECT_EQ(DAIdentifyResource("LOCALX", &fb), 0);
    EXPECT_EQ(fb.cause0, 1u);
    d.AddTcp("NETX", 1, good);
    EXPECT_EQ(DAIdentifyResource("NETX", &fb), 0);
    EXPECT_EQ(fb.cause0, 2u);
    d.WriteNames("V6 tcp:[::1]:7000 key=" + good + "\n");
    EXPECT_EQ(DAIdentifyResource("V6", &fb), 0);
    EXPECT_EQ(fb.cause0, 2u);
    d.WriteNames("V6 tcp:[::1:7000 key=" + good + "\n");
    EXPECT_EQ(DAIdentifyResource("V6", &fb), DA_SEV_ERROR);
    EXPECT_EQ(fb.msgNo, DAM_INVALID_FILE);
    d.WriteNames("");
    EXPECT_EQ(CommIdentifyResource("bad/name"), DA_SEV_ERROR);
    EXPECT_EQ(CommWaitEvent("KIRV"), DA_SEV_WARNING);
}

// A names file or key file that is a FIFO, a device or a directory is refused at once with
// cause value kNotRegular (EINVAL); opening a FIFO must not wait for a writer. Each open runs in
// a child with a deadline, so a blocking open fails the test instead of hanging it.
TEST(Transport, FilesThatAreNotRegularAreRefusedAtOnce)
{
    TestDir d;
    std::string fifo = d.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string good = d.Key("good.key");
    struct Case {
        const char *what;
        std::string namesFile; // DACOMM_NAMES
        std::string namesText; // written when namesFile is the test's names file
        uint16_t options;
        uint16_t msgNo;
    } cases[] = {
        {"names file is a FIFO", fifo, "", DA_OPT_CALL, DAM_INVALID_FILE},
        {"names file is a device", "/dev/zero", "", DA_OPT_CALL, DAM_INVALID_FILE},
        {"names file is a directory", d.path(), "", DA_OPT_CALL, DAM_INVALID_FILE},
        {"key file is a FIFO (caller)", d.names(), "K tcp:127.0.0.1:1 key=" + fifo + "\n",
         DA_OPT_CALL, DAM_FAIL_SECURITY},
        {"key file is a FIFO (listener)", d.names(), "K tcp:127.0.0.1:1 key=" + fifo + "\n", 0,
         DAM_FAIL_SECURITY},
        {"key file is a device", d.names(), "K tcp:127.0.0.1:1 key=/dev/zero\n", DA_OPT_CALL,
         DAM_FAIL_SECURITY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        d.WriteNames(c.namesText);
        Case copy = c;
        pid_t pid = Spawn([copy] {
            setenv("DACOMM_NAMES", copy.namesFile.c_str(), 1);
            uint32_t h;
            DaFeedback fb;
            if (DAOpen(&h, "K", copy.options, &fb) != DA_SEV_ERROR)
                return 10;
            if (fb.msgNo != copy.msgNo)
                return 11;
            return fb.cause2 == EINVAL ? 0 : 12;
        });
        EXPECT_EQ(WaitExit(pid, 2000), 0) << "-1: the open blocked";
    }
}

// Peers that connect and send nothing do not lock a proper caller out: the listener runs the
// start of several peers at once, so with 10 silent connections open (and, past its bound of
// pending peers, 30) a caller with the key is served within a second, well inside its own
// deadline of 5 s.
TEST(Transport, SilentPeersDoNotLockOutACaller)
{
    unsetenv("DACOMM_HANDSHAKE_MS");
    TestDir d;
    int port = FreePort();
    d.AddTcp("BUSY", port, d.Key("busy.key"));
    for (int silent : {10, 30}) {
        SCOPED_TRACE(silent);
        Child server(Spawn([] { return Serve("BUSY"); }));
        ASSERT_TRUE(WaitListening(d, "BUSY", port));
        std::vector<int> fds;
        for (int i = 0; i < silent; i++) {
            int fd = ConnectTcp(port);
            ASSERT_GE(fd, 0);
            fds.push_back(fd);
        }
        usleep(100000); // the listener has accepted them all
        int64_t t0 = Ms();
        CommSession *s = nullptr;
        ASSERT_EQ(CommOpen(&s, "BUSY", COMM_MODE_CALL, 0), COMM_OK);
        EXPECT_LT(Ms() - t0, 1000);
        char buf[PROTO_READ_SIZE + 1];
        uint32_t len;
        ASSERT_EQ(ProtoReadGreeting(s, buf, &len), COMM_OK);
        EXPECT_EQ(Str(buf, len), "3.5");
        CommClose(&s);
        for (int fd : fds)
            close(fd);
        EXPECT_EQ(server.Wait(), 0);
    }
}

TEST(Transport, WrongKeyIsRefusedAndTheListenerWaitsOn)
{
    TestDir d;
    int port = FreePort();
    std::string serverKey = d.Key("server.key");
    std::string otherKey = d.Key("other.key");
    d.AddTcp("KEYED", port, serverKey);
    Child server(Spawn([] { return Serve("KEYED"); }));
    ASSERT_TRUE(WaitListening(d, "KEYED", port));

    d.WriteNames("");
    d.AddTcp("KEYED", port, otherKey);
    uint32_t h;
    DaFeedback fb;
    EXPECT_EQ(DAOpen(&h, "KEYED", DA_OPT_CALL, &fb), DA_SEV_ERROR);
    EXPECT_EQ(fb.msgNo, DAM_FAIL_SECURITY);

    d.WriteNames("");
    d.AddTcp("KEYED", port, serverKey);
    CommSession *s = nullptr;
    ASSERT_EQ(Open(&s, "KEYED"), COMM_OK);
    char buf[PROTO_READ_SIZE + 1];
    uint32_t len;
    ASSERT_EQ(ProtoReadGreeting(s, buf, &len), COMM_OK);
    EXPECT_EQ(Str(buf, len), "3.5");
    CommClose(&s);
    EXPECT_EQ(server.Wait(), 0);
}

// The trace of: open, read greeting, write header and one argument, read code and value, close.
std::string GoldenSession(const std::string &name)
{
    auto block = [&](const char *call, const char *op) {
        return std::string("Calling ") + call + " from CLIENT\n" + "DABB return code on " + op +
               " : " + name + "\n" + " Severity=0, MsgNo=0\n" + " Severity is RETURN_CODE_OK\n" +
               " Message No is **UNKNOWN**                      \n" + " Cause value 0 is 0\n" +
               " Cause value 1 is 0\n" + " Cause value 2 is 0\n";
    };
    std::string open = block("DAOpen", "DAOpen");
    open.insert(open.find('\n') + 1, " connection name: " + name + "\n");
    return open + block("DARead", "DARead") + block("DAWrite", "DAWrite") +
           block("DAWrite", "DAWrite") + block("DARead", "DARead") + block("DARead", "DARead") +
           block("DAClose", "DAClose");
}

// The trace of a whole client session, as exact text, locally and over keyed TCP.
TEST(Transport, GoldenTraceOfAClientSession)
{
    TestDir d;
    int port = FreePort();
    d.AddTcp("KIRVNET", port, d.Key("trace.key"));
    for (const char *name : {"KIRV", "KIRVNET"}) {
        SCOPED_TRACE(name);
        std::string n = name;
        Child server(Spawn([n] { return Serve(n); }));
        ASSERT_TRUE(WaitListening(d, n, n == "KIRV" ? 0 : port));
        CommSession *s = nullptr;
        char buf[PROTO_READ_SIZE + 1];
        uint32_t len;
        const char *echo[] = {"OK"};
        testing::internal::CaptureStdout();
        uint16_t rc = CommOpen(&s, name, COMM_MODE_CALL, 1);
        if (rc == COMM_OK) {
            ProtoReadGreeting(s, buf, &len);
            ProtoSendRequest(s, 1, 1, echo);
            ProtoReadReplyCode(s, buf, PROTO_READ_SIZE, &len);
            ProtoReadValue(s, buf, PROTO_READ_SIZE, &len);
            CommClose(&s);
        }
        std::string out = testing::internal::GetCapturedStdout();
        CommTraceFlag = 0;
        ASSERT_EQ(rc, COMM_OK);
        EXPECT_EQ(server.Wait(), 0);
        EXPECT_EQ(out, GoldenSession(name));
    }
}

} // namespace
