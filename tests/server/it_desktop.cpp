// it_desktop.cpp: the clipboard and lock commands against a private desktop with its shell. The
// clipboard is also read and set from outside the server with pmclip (pmdesk --clipboard), and
// held open by the probe; the desktop's event log (a file) witnesses lock and unlock, and the
// probe's list of top-level windows shows the lock window above everything.
#include <thread>

#include "commands.h"
#include "fixture.h"

namespace {

const char kApp[] = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Desk Test", 100, 40, 60, 300, 200
    BEGIN
        PUSHBUTTON "OK", 110, 10, 10, 60, 24
    END
END
)";

const std::string kZero(1, '\0'); // an empty value on the wire
const char kNoText[] = "No clipboard text data found.";
const char kNoOpen[] = "Could not open Clipboard.";
const char kUnlock[] = "Already unlocked, or failure to unlock.";

class DesktopTest : public ServerTest {
  protected:
    // The desktop with the lock password "open sesame" (or none), its event log in a file.
    void Start(bool password = true, bool shell = true)
    {
        events = tmp.File("events.log");
        std::vector<std::string> opts = {"--event-log", events};
        if (password) {
            ASSERT_TRUE(WriteFile(tmp.File("lock.pw"), "open sesame\n"));
            opts.insert(opts.end(), {"--lock-password-file", tmp.File("lock.pw")});
        }
        if (!shell)
            opts.push_back("--no-shell");
        StartDesktop(opts);
        ASSERT_FALSE(HasFatalFailure());
        StartApp(kApp);
        ASSERT_FALSE(HasFatalFailure());
        name = UniqueConnectionName();
        StartServer({name}, name);
    }
    // pmclip inside the desktop: its output, and its exit code in *rc.
    std::string Clip(const std::vector<std::string> &args, int *rc = nullptr)
    {
        static int n = 0;
        std::string out = tmp.File("clip" + std::to_string(n++));
        std::vector<std::string> argv = {BinDir() + "/pmdesk", "--clipboard", desktop.Name()};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_t p = SpawnProgram(argv, desktop.Name(), out);
        int code = WaitProgram(p, 10000);
        if (rc)
            *rc = code;
        return ReadFile(out);
    }
    // The probe holding the clipboard open for ms; returns once it holds it.
    pid_t HoldClipboard(int ms)
    {
        std::string out = tmp.File("hold" + std::to_string(holds++));
        pid_t p = SpawnProgram({BinDir() + "/probe", "srv", "holdclip", std::to_string(ms)},
                               desktop.Name(), out);
        others.push_back(p);
        EXPECT_TRUE(WaitForText(out, "held", 5000));
        return p;
    }
    bool LockWindowOnTop()
    {
        std::string top = Probe({"toplevel"});
        return top.find("PlatLockWindow") != std::string::npos &&
               top.find("PlatLockWindow") < top.find('\n');
    }
    bool HasLockWindow()
    {
        return Probe({"toplevel"}).find("PlatLockWindow") != std::string::npos;
    }
    std::vector<std::string> Lines()
    {
        Reply r = Call(CMD_QUERY_CLIPBOARD_TEXT, {}, 2);
        EXPECT_EQ(r.code, "0") << r.message;
        return r.values;
    }

    std::string events;
    int holds = 0;
};

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

// The line rule: a line ends at a line feed, a carriage return before it stays; a trailing line
// feed gives an empty last line; the empty text is one empty line. Texts set by the server are
// read back by it and by pmclip, byte for byte.
TEST_F(DesktopTest, ClipboardLines)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Reply none = Call(CMD_QUERY_CLIPBOARD_TEXT, {}, 2);
    EXPECT_EQ(none.code, "4");
    EXPECT_EQ(none.message, kNoText);

    std::string every;
    for (int b = 1; b <= 255; b++)
        every += (char)b;
    struct Case {
        std::string text;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"a\r\nb", {"2", "a\r", "b"}},
        {"one\n", {"2", "one", kZero}},
        {"", {"1", kZero}},
        {"\n\n", {"3", kZero, kZero, kZero}},
        {every, {"2", every.substr(0, 9), every.substr(10)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.values[0] + " lines");
        ASSERT_EQ(Call(CMD_SET_CLIPBOARD_TEXT, {c.text}).code, "0");
        EXPECT_EQ(Lines(), c.values);
        int rc = -1;
        EXPECT_EQ(Clip({}, &rc), c.text); // stored unchanged
        EXPECT_EQ(rc, 0);
    }
}

// Texts the server cannot set itself, put there by pmclip: a line longer than a value goes out
// in 255-byte pieces, each an item of the list (nothing is lost); 10,000 lines are all read.
TEST_F(DesktopTest, LongLinesAndManyLines)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    std::string longLine = Repeat('x', 255) + Repeat('y', 255) + "end";
    int rc = -1;
    Clip({longLine + "\nshort"}, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"4", Repeat('x', 255), Repeat('y', 255), "end", "short"}));

    std::string many;
    for (int i = 1; i <= 10000; i++)
        many += "line " + std::to_string(i) + (i < 10000 ? "\n" : "");
    Clip({many}, &rc);
    ASSERT_EQ(rc, 0);
    std::vector<std::string> v = Lines();
    ASSERT_EQ(v.size(), 10001u);
    EXPECT_EQ(v[0], "10000");
    EXPECT_EQ(v[1], "line 1");
    EXPECT_EQ(v[10000], "line 10000");
    // The session is in step afterwards.
    EXPECT_EQ(Call(CMD_SET_CLIPBOARD_TEXT, {""}).code, "0");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1", kZero}));
}

// A text without its zero ends where its memory does: the server does not read on into the
// memory that follows it.
TEST_F(DesktopTest, TextWithoutZeroEndsWithItsMemory)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    std::string out = tmp.File("raw");
    pid_t setter = SpawnProgram({BinDir() + "/probe", "srv", "rawclip"}, desktop.Name(), out);
    others.push_back(setter);
    ASSERT_TRUE(WaitForText(out, "set", 10000));
    std::vector<std::string> v = Lines();
    ASSERT_FALSE(v.empty());
    std::string text;
    for (size_t i = 1; i < v.size(); i++)
        text += v[i];
    EXPECT_EQ(v[0], "17"); // 4096 bytes in 255-byte pieces
    EXPECT_EQ(text, Repeat('a', 4096));
    EndProgram(setter);
}

// A CF_TEXT that is a handle, not memory, is no text the server can read: reply 4, and the
// server goes on.
TEST_F(DesktopTest, TextThatIsNoMemory)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    pid_t setter = SpawnProgram({BinDir() + "/probe", "srv", "handleclip"}, desktop.Name(),
                                tmp.File("handle"));
    ASSERT_EQ(WaitProgram(setter, 10000), 0);
    Reply r = Call(CMD_QUERY_CLIPBOARD_TEXT, {}, 2);
    EXPECT_EQ(r.code, "4");
    EXPECT_EQ(r.message, kNoText);
    EXPECT_EQ(Call(CMD_SET_CLIPBOARD_TEXT, {"after"}).code, "0");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1", "after"}));
}

// The text the server put there belongs to the clipboard: it is still there after the server
// has ended, and a new text frees the old one.
TEST_F(DesktopTest, ClipboardKeepsTheTextAfterTheSetterEnds)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Call(CMD_SET_CLIPBOARD_TEXT, {"kept"}).code, "0");
    ASSERT_EQ(EndSession(), 0);
    server = -1;
    EXPECT_EQ(Clip({}), "kept");
    Clip({"newer"});
    EXPECT_EQ(Clip({}), "newer");
}

// One opener at a time: a command waits while another program holds the clipboard, gets it
// when that one closes it or dies, and answers 5 when it stays held beyond the wait. Every
// command closes it again: pmclip gets it at once afterwards.
TEST_F(DesktopTest, TwoOpeners)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Call(CMD_SET_CLIPBOARD_TEXT, {"shared"}).code, "0");
    HoldClipboard(2000);
    long long t0 = NowMs();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1", "shared"}));
    EXPECT_GE(NowMs() - t0, 300); // it waited for the holder

    pid_t holder = HoldClipboard(60000);
    EndProgram(holder); // a dead opener holds nothing
    t0 = NowMs();
    EXPECT_EQ(Call(CMD_SET_CLIPBOARD_TEXT, {"after"}).code, "0");
    EXPECT_LT(NowMs() - t0, 2000);

    holder = HoldClipboard(60000); // beyond both 5 s waits
    Reply r = Call(CMD_QUERY_CLIPBOARD_TEXT, {}, 2);
    EXPECT_EQ(r.code, "5");
    EXPECT_EQ(r.message, kNoOpen);
    r = Call(CMD_SET_CLIPBOARD_TEXT, {"x"});
    EXPECT_EQ(r.code, "5");
    EXPECT_EQ(r.message, kNoOpen);
    EndProgram(holder);
}

// No shared memory left for the text: reply 4, the clipboard keeps its text and is closed.
TEST_F(DesktopTest, NoMemoryForTheText)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Call(CMD_SET_CLIPBOARD_TEXT, {"before"}).code, "0");
    std::string out = tmp.File("fill");
    pid_t filler = SpawnProgram({BinDir() + "/probe", "srv", "fillarena"}, desktop.Name(), out);
    others.push_back(filler);
    ASSERT_TRUE(WaitForText(out, "full", 10000));
    Reply r = Call(CMD_SET_CLIPBOARD_TEXT, {"after"});
    EXPECT_EQ(r.code, "4");
    EXPECT_EQ(r.message, "Could not Write to Clipboard.");
    long long t0 = NowMs();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1", "before"}));
    EXPECT_LT(NowMs() - t0, 2000); // it was closed again
    EndProgram(filler);
    EXPECT_TRUE(
        WaitUntil([&] { return Call(CMD_SET_CLIPBOARD_TEXT, {"after"}).code == "0"; }, 5000));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1", "after"}));
}

// Lock and unlock: the lock window above every window while locked, the event log's LOCK and
// UNLOCK lines (never the password), the replies of the unlock.
TEST_F(DesktopTest, LockAndUnlock)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Reply r = Call(CMD_DESKTOP_UNLOCK, {"open sesame"});
    EXPECT_EQ(r.code, "4"); // not locked
    EXPECT_EQ(r.message, kUnlock);
    EXPECT_EQ(Call(CMD_DESKTOP_LOCK).code, "0");
    ASSERT_TRUE(WaitForText(events, " LOCK", 5000));
    ASSERT_TRUE(WaitUntil([&] { return LockWindowOnTop(); }, 5000)) << Probe({"toplevel"});
    // The application's window stays below it, even when it is activated.
    Select("Desk Test");
    EXPECT_EQ(Call(CMD_SET_FOCUS).code, "0");
    EXPECT_TRUE(LockWindowOnTop()) << Probe({"toplevel"});
    // Locking again changes nothing.
    EXPECT_EQ(Call(CMD_DESKTOP_LOCK).code, "0");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(CountText(events, " LOCK"), 1);
    struct Case {
        std::string password, code;
    };
    const Case cases[] = {{"wrong", "4"},          {"", "4"},
                          {"open sesame\n", "4"},  {"OPEN SESAME", "4"},
                          {Repeat('p', 255), "4"}, {"open sesame", "0"},
                          {"open sesame", "4"}};
    for (const Case &c : cases) {
        r = Call(CMD_DESKTOP_UNLOCK, {c.password});
        EXPECT_EQ(r.code, c.code) << c.password.size() << " bytes";
    }
    EXPECT_TRUE(WaitForText(events, " UNLOCK\n", 5000) || WaitForText(events, " UNLOCK", 5000));
    EXPECT_TRUE(WaitUntil([&] { return !HasLockWindow(); }, 5000)) << Probe({"toplevel"});
    EXPECT_EQ(ReadFile(events).find("sesame"), std::string::npos);
}

// After five wrong passwords in a row each further try waits longer: 1 s, then 2 s.
TEST_F(DesktopTest, RepeatedFailuresAreSlowedDown)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Call(CMD_DESKTOP_LOCK).code, "0");
    ASSERT_TRUE(WaitForText(events, " LOCK", 5000));
    long long t0 = NowMs();
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(Call(CMD_DESKTOP_UNLOCK, {"guess"}).code, "4");
    long long t1 = NowMs();
    EXPECT_LT(t1 - t0, 900); // five free tries
    EXPECT_EQ(Call(CMD_DESKTOP_UNLOCK, {"guess"}).code, "4");
    long long t2 = NowMs();
    EXPECT_GE(t2 - t1, 900);
    EXPECT_EQ(Call(CMD_DESKTOP_UNLOCK, {"open sesame"}).code, "0");
    EXPECT_GE(NowMs() - t2, 1900);
}

// Without a lock password the desktop does not lock (an empty password is no lock, and a lock
// nobody can lift is no help); the event log says why.
TEST_F(DesktopTest, NoPasswordNoLock)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    EXPECT_EQ(Call(CMD_DESKTOP_LOCK).code, "0");
    EXPECT_TRUE(WaitForText(events, "LOCK REFUSED", 5000));
    EXPECT_FALSE(HasLockWindow());
    EXPECT_EQ(Call(CMD_DESKTOP_UNLOCK, {""}).code, "4");
}

// Without the shell the lock command goes to whatever is bottom-most, here the application's
// frame, whose client hears it as a menu command; nothing is locked and the session goes on.
TEST_F(DesktopTest, NoShell)
{
    ASSERT_NO_FATAL_FAILURE(Start(true, false));
    EXPECT_EQ(Call(CMD_DESKTOP_LOCK).code, "0");
    EXPECT_TRUE(WaitForText(logFile, "COMMAND win=100 id=705 source=MENU", 5000)) << AppLog();
    EXPECT_EQ(Call(CMD_DESKTOP_UNLOCK, {"open sesame"}).code, "4");
    EXPECT_EQ(Call(CMD_SET_CLIPBOARD_TEXT, {"still here"}).code, "0");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1", "still here"}));
}

} // namespace
