// it_input.cpp: KEYBOARD and MOUSE through the hook library, end to end on a private desktop:
// a pmapp window that logs the WM_CHAR and button messages reaching it (LOGINPUT) is the
// witness. Typing a text with Shift where a person would press it, named keys, a dead-key
// character on de, Alt and F4, a click on a button after CLASS_SET_POINTER, a double click, ENTER
// pressing a dialog's default button, a double click on a list item, a playback the server had to release followed by a normal one, a server without its hook
// library, a drag on a title bar moving the window, and the target window destroyed during a
// KEYBOARD or MOUSE playback.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>
#include <sstream>

#include "commands.h"
#include "fixture.h"

namespace {

// Frame 100 "Input Test": an entry field with the focus, a push button that logs its click.
const char kTemplate[] = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Input Test", 100, 40, 200, 400, 300
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
        PUSHBUTTON "Press", 111, 10, 60, 90, 24
            ON CLICK LOG "pressed"
    END
END
)";

// Frame 100 "Input Test" with a list box, and dialog 200 "Confirm" opened beside it: its entry
// field has the focus, OK (1) is the default button.
const char kDialogTemplate[] = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Input Test", 100, 40, 200, 400, 300
    BEGIN
        LISTBOX 120, 10, 10, 150, 96
            ITEM "Apple"
            ITEM "Banana"
            ITEM "Cherry"
    END
END
DLGTEMPLATE 200
BEGIN
    DIALOG "Confirm", 200, 520, 200, 300, 150, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR
    BEGIN
        ENTRYFIELD "", 210, 10, 80, 200, 20
            FOCUS
        DEFPUSHBUTTON "OK", 1, 10, 10, 80, 24
        PUSHBUTTON "Cancel", 2, 100, 10, 80, 24
    END
END
ON START OPEN 200 MODELESS
)";

const unsigned kKeyUp = 0x0040, kDeadKey = 0x0200, kComposite = 0x0400, kChar = 0x0001,
               kShift = 0x0008, kCtrl = 0x0010, kAlt = 0x0020;

struct Line {
    std::string name;
    std::map<std::string, std::string> f;
    std::string Get(const std::string &k) const
    {
        auto it = f.find(k);
        return it == f.end() ? "" : it->second;
    }
    long Num(const std::string &k) const
    {
        auto it = f.find(k);
        return it == f.end() ? -1 : strtol(it->second.c_str(), nullptr, 0);
    }
};

std::vector<Line> Parse(const std::string &log)
{
    std::vector<Line> out;
    std::istringstream in(log);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream words(text);
        std::string stamp, w;
        Line l;
        words >> stamp >> l.name;
        while (words >> w) {
            size_t eq = w.find('=');
            if (eq != std::string::npos)
                l.f[w.substr(0, eq)] = w.substr(eq + 1);
        }
        out.push_back(l);
    }
    return out;
}

} // namespace

class InputTest : public ServerTest {
  protected:
    void Start(const std::vector<std::string> &deskOptions = {}, const char *tpl = kTemplate,
               int win = 100)
    {
        StartDesktop(deskOptions);
        if (HasFatalFailure())
            return;
        StartApp(tpl, win);
        if (HasFatalFailure())
            return;
        name = UniqueConnectionName();
        StartServer({name}, name);
        if (!HasFatalFailure())
            Select("Input Test");
    }
    // The CHAR lines of the entry field.
    std::vector<Line> Chars()
    {
        std::vector<Line> v;
        for (const Line &l : Parse(AppLog()))
            if (l.name == "CHAR" && l.Get("id") == "110")
                v.push_back(l);
        return v;
    }
    // What a person typing would see arrive: the character of every press that gave one.
    std::string Typed()
    {
        std::string s;
        for (const Line &l : Chars())
            if (!(l.Num("flags") & (kKeyUp | kDeadKey)) && (l.Num("flags") & kChar))
                s += (char)l.Num("char");
        return s;
    }
    bool WaitTyped(const std::string &want)
    {
        for (int i = 0; i < 150; i++) {
            if (Typed() == want)
                return true;
            usleep(20000);
        }
        return false;
    }
};

// The text arrives whole, in order, with Shift exactly on the characters that need it, and no
// modifier is left down: the next command's keys come without Shift, Ctrl or Alt.
TEST_F(InputTest, KeyboardTypesATextAsAPersonWould)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const std::string text = "Hello, World!";
    EXPECT_EQ(Call(CMD_KEYBOARD, {text}).code, "0");
    ASSERT_TRUE(WaitTyped(text)) << Typed() << "\n" << AppLog();
    for (const Line &l : Chars()) {
        if ((l.Num("flags") & kKeyUp) || !(l.Num("flags") & kChar))
            continue;
        char c = (char)l.Num("char");
        bool shifted = (c >= 'A' && c <= 'Z') || c == '!';
        EXPECT_EQ((l.Num("flags") & kShift) != 0, shifted) << c;
        EXPECT_EQ(l.Num("flags") & (kCtrl | kAlt), 0) << c;
    }
    EXPECT_EQ(Call(CMD_KEYBOARD, {"x"}).code, "0");
    ASSERT_TRUE(WaitTyped(text + "x")) << Typed();
    EXPECT_EQ(Chars().back().Num("flags") & (kShift | kCtrl | kAlt), 0);
}

// A named key, and the response-time start after "ENTER" (not after "Enter", which is typed).
TEST_F(InputTest, NamedKeysAndTheResponseTime)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    Select("Input Test");
    EXPECT_EQ(Call(CMD_KEYBOARD, {"Enter"}).code, "0");
    ASSERT_TRUE(WaitTyped("Enter")) << Typed();
    Reply before = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
    EXPECT_EQ(Call(CMD_KEYBOARD, {"ENTER"}).code, "0");
    Select("Input Test");
    Reply after = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
    ASSERT_EQ(after.code, "0");
    ASSERT_EQ(after.values.size(), 1u);
    long ms = atol(after.values[0].c_str());
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 2000); // since the ENTER, not since the server started
    ASSERT_EQ(before.values.size(), 1u);
    EXPECT_NE(before.values[0], after.values[0]);
    bool enter = false;
    for (const Line &l : Chars())
        if (l.Num("scan") == 90 && !(l.Num("flags") & kKeyUp))
            enter = true;
    EXPECT_TRUE(enter) << AppLog();
}

// On the German layout e acute takes the dead acute and e: the window gets the dead key, then
// the composed character (the desktop's code page 850: 0x82).
TEST_F(InputTest, DeadKeyCharacterOnGerman)
{
    Start({"--keyboard", "de"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Call(CMD_KEYBOARD, {"\x82t"}).code, "0");
    ASSERT_TRUE(WaitTyped("\x82t")) << Typed() << "\n" << AppLog();
    std::vector<unsigned> presses;
    for (const Line &l : Chars())
        if (!(l.Num("flags") & kKeyUp))
            presses.push_back((unsigned)l.Num("flags") & (kDeadKey | kComposite));
    EXPECT_EQ(presses, (std::vector<unsigned>{kDeadKey, kComposite, 0}));
}

// Alt+F3 as KEYBOARD 'F3' 'A' builds it: the F3 key with the Alt flag, and no Alt key pressed.
// (Alt+F4 would be the system accelerator that closes the window; see AltF4ClosesTheWindow.)
TEST_F(InputTest, AltF3)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Call(CMD_KEYBOARD, {"F3", "A"}).code, "0");
    ASSERT_TRUE(WaitForText(logFile, "scan=61", 3000)) << AppLog();
    usleep(200000);
    std::vector<Line> chars = Chars();
    ASSERT_EQ(chars.size(), 2u) << AppLog();
    for (const Line &l : chars) {
        EXPECT_EQ(l.Num("scan"), 61);
        EXPECT_EQ(l.Num("vk"), 34);
        EXPECT_NE(l.Num("flags") & kAlt, 0);
    }
    EXPECT_EQ(chars[0].Num("flags") & kKeyUp, 0);
    EXPECT_NE(chars[1].Num("flags") & kKeyUp, 0);
}

// KEYBOARD 'F4' 'A' is Alt+F4 as a user's: the system accelerator table makes the press
// WM_SYSCOMMAND SC_CLOSE, and the window closes.
TEST_F(InputTest, AltF4ClosesTheWindow)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Call(CMD_KEYBOARD, {"F4", "A"}).code, "0");
    EXPECT_TRUE(WaitForText(logFile, "SYSCOMMAND win=100 id=32772 source=ACCELERATOR", 3000))
        << AppLog();
    EXPECT_TRUE(WaitForText(logFile, "CLOSE win=100", 3000)) << AppLog();
}

// CLASS_SET_POINTER onto the button, then MOUSE CLICK: the button gets its press and release
// at its middle and clicks; Ctrl held for a click is let go after it.
TEST_F(InputTest, MouseClickOnAButton)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Call(CMD_CLASS_SET_POINTER, {"#3", "1"}).code, "0");
    EXPECT_EQ(Call(CMD_MOUSE, {"CLICK", "1"}).code, "0");
    ASSERT_TRUE(WaitForText(logFile, "text=\"pressed\"", 3000)) << AppLog();
    std::vector<std::string> msgs;
    for (const Line &l : Parse(AppLog()))
        if (l.name == "BUTTON" && l.Get("id") == "111") {
            msgs.push_back(l.Get("msg"));
            EXPECT_EQ(l.Get("x"), "45");
            EXPECT_EQ(l.Get("y"), "12");
        }
    EXPECT_EQ(msgs, (std::vector<std::string>{"WM_BUTTON1DOWN", "WM_BUTTON1UP"}));
    // With Ctrl: afterwards a typed key carries no Ctrl.
    EXPECT_EQ(Call(CMD_MOUSE, {"CLICK", "1C"}).code, "0");
    EXPECT_EQ(Call(CMD_MOUSE, {"click", "1"}).code, "5");
    EXPECT_EQ(Call(CMD_MOUSE, {"DOWN", "x"}).code, "5");
    EXPECT_EQ(Call(CMD_MOUSE, {"UP", ""}).code, "0");
    EXPECT_EQ(Call(CMD_ENTRYFIELD_SET_FOCUS, {"1"}).code, "0");
    EXPECT_EQ(Call(CMD_KEYBOARD, {"q"}).code, "0");
    ASSERT_TRUE(WaitTyped("q")) << AppLog();
    EXPECT_EQ(Chars().back().Num("flags") & (kCtrl | kAlt), 0) << AppLog();
}

// A double click so slow that the playback outlasts the server's wait: the server releases the
// hook after about 8 s; the next playback starts from its own first record at once.
TEST_F(InputTest, AReleasedPlaybackDoesNotSpoilTheNext)
{
    Start({"--dblclk", "20000"}); // d = 9090 ms
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Call(CMD_CLASS_SET_POINTER, {"#3", "1"}).code, "0");
    long long t0 = NowMs();
    EXPECT_EQ(Call(CMD_MOUSE, {"DCLICK", "1"}).code, "0");
    long long t1 = NowMs();
    EXPECT_GE(t1 - t0, 8000);
    EXPECT_LT(t1 - t0, 9000);
    EXPECT_EQ(Call(CMD_ENTRYFIELD_SET_FOCUS, {"1"}).code, "0");
    EXPECT_EQ(Call(CMD_KEYBOARD, {"ok"}).code, "0");
    EXPECT_LT(NowMs() - t1, 2000);
    EXPECT_TRUE(WaitTyped("ok")) << Typed() << "\n" << AppLog();
}

// Without its hook library the server does not start: a message and exit code 1.
TEST_F(InputTest, NoStartWithoutTheHookLibrary)
{
    StartDesktop();
    ASSERT_FALSE(HasFatalFailure());
    std::string dir = tmp.File("nolib");
    mkdir(dir.c_str(), 0700);
    // The server and its libraries in a directory of their own; their run path (the build's
    // bin directory, which holds the hook library) is overwritten with a directory that does
    // not exist, so that nothing leads back there.
    std::string bin = BinDir();
    for (const char *f : {"kirv", "libpm.so.1", "libdacomm.so.1"}) {
        std::string bytes = ReadFile(bin + "/" + f);
        ASSERT_FALSE(bytes.empty()) << f;
        std::string nowhere = "/" + std::string(bin.size() - 1, 'x');
        for (size_t at = bytes.find(bin); at != std::string::npos; at = bytes.find(bin, at))
            bytes.replace(at, bin.size(), nowhere);
        std::string copy = dir + "/" + f;
        ASSERT_TRUE(WriteFile(copy, bytes));
        chmod(copy.c_str(), 0700);
    }
    setenv("LD_LIBRARY_PATH", dir.c_str(), 1);
    pid_t p = SpawnProgram({dir + "/kirv", UniqueConnectionName()}, desktop.Name(),
                           tmp.File("nolib.out"));
    unsetenv("LD_LIBRARY_PATH");
    ASSERT_GT(p, 0);
    EXPECT_EQ(WaitProgram(p, 5000), 1);
    std::string out = ReadFile(tmp.File("nolib.out"));
    EXPECT_NE(out.find("kirv: the hook library KIRVDLL (libkirvdll.so) could not be loaded"),
              std::string::npos)
        << out;
}

// Bad input: a text of every byte value 1-255 (255 bytes) with a modifier argument of 255
// bytes, typed in its 80 messages; the session goes on and the next text arrives whole and
// without modifiers.
TEST_F(InputTest, EveryByteValueAndLongModifiers)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    std::string bytes;
    for (int c = 1; c < 256; c++)
        bytes += (char)c;
    std::string mods(255, 'x');
    mods[100] = 'S';
    mods[200] = 'c';
    EXPECT_EQ(Call(CMD_KEYBOARD, {bytes, mods}).code, "0");
    EXPECT_EQ(Call(CMD_KEYBOARD, {bytes}).code, "0");
    EXPECT_EQ(Call(CMD_QUERY_TITLE, {}, 1).code, "0");
    size_t before = Chars().size();
    EXPECT_EQ(Call(CMD_KEYBOARD, {"end"}).code, "0");
    for (int i = 0; i < 150 && Chars().size() < before + 6; i++)
        usleep(20000);
    std::vector<Line> chars = Chars();
    ASSERT_EQ(chars.size(), before + 6) << AppLog();
    std::string last;
    for (size_t i = before; i < chars.size(); i++) {
        EXPECT_EQ(chars[i].Num("flags") & (kShift | kCtrl | kAlt), 0) << i;
        if (!(chars[i].Num("flags") & kKeyUp))
            last += (char)chars[i].Num("char");
    }
    EXPECT_EQ(last, "end");
}

// DCLICK: the desktop sees the second press within its double-click time (the second press is
// due 227 ms after the first release at the default 500 ms), so the button gets a double click.
TEST_F(InputTest, DoubleClick)
{
    Start({"--dblclk", "500"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Call(CMD_CLASS_SET_POINTER, {"#3", "1"}).code, "0");
    long long t0 = NowMs();
    EXPECT_EQ(Call(CMD_MOUSE, {"DCLICK", "1"}).code, "0");
    EXPECT_GE(NowMs() - t0, 227);
    std::vector<std::string> msgs;
    for (int i = 0; i < 100 && msgs.size() < 4; i++) {
        msgs.clear();
        for (const Line &l : Parse(AppLog()))
            if (l.name == "BUTTON" && l.Get("id") == "111")
                msgs.push_back(l.Get("msg"));
        usleep(20000);
    }
    EXPECT_EQ(msgs, (std::vector<std::string>{"WM_BUTTON1DOWN", "WM_BUTTON1UP", "WM_BUTTON1DBLCLK",
                                              "WM_BUTTON1UP"}))
        << AppLog();
}

// KEYBOARD 'ENTER' in a dialog whose entry field has the focus: the field does not take the key,
// the dialog manager presses the default button, the dialog gets its WM_COMMAND and, having no
// handler, is dismissed. The response time then runs from the ENTER to the selection after it.
TEST_F(InputTest, EnterPressesTheDefaultButton)
{
    Start({}, kDialogTemplate, 200);
    ASSERT_FALSE(HasFatalFailure());
    Select("Confirm");
    long long t0 = NowMs();
    EXPECT_EQ(Call(CMD_KEYBOARD, {"ENTER"}).code, "0");
    ASSERT_TRUE(WaitForText(logFile, "COMMAND win=200 id=1 source=PUSHBUTTON", 3000)) << AppLog();
    EXPECT_TRUE(WaitForText(logFile, "CLOSE win=200", 3000)) << AppLog();
    Select("Input Test");
    long long t1 = NowMs();
    Reply r = Call(CMD_QUERY_PREV_RESPONSETIME, {}, 1);
    ASSERT_EQ(r.code, "0") << r.message;
    ASSERT_EQ(r.values.size(), 1u);
    long ms = atol(r.values[0].c_str());
    EXPECT_GT(ms, 0);
    EXPECT_LE(ms, t1 - t0 + 20) << "not since the ENTER";
    EXPECT_EQ(AppLog().find("COMMAND win=200 id=2"), std::string::npos) << AppLog();
}

// CLASS_SET_POINTER onto the second item of the list box (items are 16
// pels high from the top; the box is 96 high, so the fifth of six rows from the bottom is 24 pels
// below its top), then MOUSE DCLICK: the item is selected and the owner gets LN_ENTER.
TEST_F(InputTest, DoubleClickOnAListItem)
{
    Start({"--dblclk", "500"}, kDialogTemplate, 200);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Call(CMD_CLASS_SET_POINTER, {"#7", "1", "0", "3", "5", "6"}).code, "0");
    EXPECT_EQ(Call(CMD_MOUSE, {"DCLICK", "1"}).code, "0");
    ASSERT_TRUE(WaitForText(logFile, "CONTROL win=100 id=120 code=5", 3000)) << AppLog();
    std::string log = AppLog();
    EXPECT_NE(log.find("SELECT win=100 id=120 item=1"), std::string::npos) << log;
}

// Two servers on one desktop share the hook library's area, and the system has one playback
// hook. While the first server plays, the second server's KEYBOARD replies 0 at once and plays
// nothing: its records do not replace the running ones and no key of it arrives. A double click
// with a long double-click time holds the first playback for 8 s, so the overlap is certain; a
// long text of the first with the second typing meanwhile arrives whole and unbroken. After the
// first has finished, the second plays normally.
TEST_F(InputTest, TwoServersOnePlaybackAtATime)
{
    Start({"--dblclk", "20000"}); // d = 9090 ms: the double click outlasts the server's wait
    ASSERT_FALSE(HasFatalFailure());
    std::string name2 = UniqueConnectionName();
    pid_t second = SpawnProgram({BinDir() + "/kirv", name2}, desktop.Name(), tmp.File("kirv2.out"));
    ASSERT_GT(second, 0);
    others.push_back(second);
    TestClient client2;
    ASSERT_TRUE(client2.Open(name2)) << ReadFile(tmp.File("kirv2.out"));
    ASSERT_EQ(client2.Call(CMD_SELECT_WINDOW, {"Input Test", "20"}).code, "0");
    auto allChars = [&] {
        int n = 0;
        for (const Line &l : Parse(AppLog()))
            n += l.name == "CHAR";
        return n;
    };

    // The first server's playback runs for 8 s; the second's KEYBOARD meanwhile plays nothing.
    EXPECT_EQ(Call(CMD_CLASS_SET_POINTER, {"#3", "1"}).code, "0");
    std::string code1;
    long long t0 = NowMs();
    std::thread first([&] { code1 = Call(CMD_MOUSE, {"DCLICK", "1"}).code; });
    usleep(1000000);
    long long t1 = NowMs();
    EXPECT_EQ(client2.Call(CMD_KEYBOARD, {"zz"}).code, "0");
    EXPECT_LT(NowMs() - t1, 500); // no wait for a playback that cannot start
    first.join();
    EXPECT_EQ(code1, "0");
    EXPECT_GE(NowMs() - t0, 8000);
    usleep(300000);
    EXPECT_EQ(allChars(), 0) << AppLog();

    // A long text of the first while the second keeps typing digits from the first key of the
    // text on: the text arrives whole, and none of the second's keys lands inside it (they may
    // follow it, once the first playback has ended).
    EXPECT_EQ(Call(CMD_ENTRYFIELD_SET_FOCUS, {"1"}).code, "0");
    const std::string text = "abcdefghijklmnopqrstuvwxyzabcdefghijklm";
    std::atomic<bool> done{false};
    std::thread typer([&] {
        code1 = Call(CMD_KEYBOARD, {text}).code;
        done = true;
    });
    for (int i = 0; i < 500 && !done && Typed().empty(); i++)
        usleep(2000); // the first holds the area once its keys arrive
    int tries = 0;
    while (!done && tries < 200) {
        EXPECT_EQ(client2.Call(CMD_KEYBOARD, {"0"}).code, "0");
        tries++;
    }
    typer.join();
    EXPECT_EQ(code1, "0");
    EXPECT_LT(tries, 200); // neither server hangs
    usleep(300000);
    std::string typed = Typed();
    size_t at = typed.find(text);
    EXPECT_NE(at, std::string::npos) << typed;
    EXPECT_EQ(typed.find_first_not_of('0', at + text.size()), std::string::npos) << typed;
    EXPECT_EQ(typed.find_first_not_of('0'), at) << typed;

    // The first has finished: the second plays.
    std::string before = Typed();
    EXPECT_EQ(client2.Call(CMD_KEYBOARD, {"yes"}).code, "0");
    EXPECT_TRUE(WaitTyped(before + "yes")) << Typed();
    client2.Close();
}

// A server that ends during its playback leaves the area's playing flag up (the desktop releases
// its hook). The other server treats the flag as held while a record of that playback is still
// due or was handed over less than 10 s ago, and takes it over after that: typing works again.
TEST_F(InputTest, AServerLostDuringItsPlaybackDoesNotBlockTheOther)
{
    Start({"--dblclk", "20000"}); // d = 9090 ms: the second click is due 9 s after the first
    ASSERT_FALSE(HasFatalFailure());
    std::string name2 = UniqueConnectionName();
    pid_t second = SpawnProgram({BinDir() + "/kirv", name2}, desktop.Name(), tmp.File("kirv2.out"));
    ASSERT_GT(second, 0);
    others.push_back(second);
    TestClient client2;
    ASSERT_TRUE(client2.Open(name2)) << ReadFile(tmp.File("kirv2.out"));
    ASSERT_EQ(client2.Call(CMD_SELECT_WINDOW, {"Input Test", "20"}).code, "0");

    EXPECT_EQ(Call(CMD_CLASS_SET_POINTER, {"#3", "1"}).code, "0");
    long long t0 = NowMs();
    std::thread first([&] { Call(CMD_MOUSE, {"DCLICK", "1"}); });
    usleep(1000000);
    kill(server, SIGKILL);
    first.join();
    EXPECT_EQ(client2.Call(CMD_ENTRYFIELD_SET_FOCUS, {"1"}).code, "0");
    long long typedAt = -1;
    while (NowMs() - t0 < 30000) {
        EXPECT_EQ(client2.Call(CMD_KEYBOARD, {"a"}).code, "0");
        if (WaitTyped("a")) {
            typedAt = NowMs();
            break;
        }
    }
    ASSERT_GT(typedAt, 0) << "the lost server's flag blocks typing for good";
    EXPECT_GE(typedAt - t0, 18000); // not while the lost playback's second click was due
    EXPECT_EQ(Typed(), "a");
    client2.Close();
}

// A drag on the title bar played by the server: TITLEBAR_SET_POINTER, MOUSE DOWN, the pointer
// moved by FRAME_SET_POINTER, MOUSE UP. The frame moves by what the pointer moved, its size
// stays.
TEST_F(InputTest, MouseDragOnTheTitleBarMovesTheWindow)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    Reply before = Call(CMD_QUERY_WINDOW_POS, {}, 2);
    ASSERT_EQ(before.values.size(), 6u);
    ASSERT_EQ(Call(CMD_TITLEBAR_SET_POINTER).code, "0");
    long x0, y0, x1, y1;
    Pointer(x0, y0);
    ASSERT_EQ(Call(CMD_MOUSE, {"DOWN", "1"}).code, "0");
    ASSERT_EQ(Call(CMD_FRAME_SET_POINTER, {"R"}).code, "0");
    Pointer(x1, y1);
    ASSERT_EQ(Call(CMD_MOUSE, {"UP", ""}).code, "0");
    ASSERT_TRUE(x1 != x0 && y1 != y0);
    std::vector<std::string> want = {std::to_string(std::stol(before.values[1]) + x1 - x0),
                                     std::to_string(std::stol(before.values[2]) + y1 - y0),
                                     before.values[3], before.values[4]};
    std::vector<std::string> got;
    for (int i = 0; i < 150 && got != want; i++) {
        Reply pos = Call(CMD_QUERY_WINDOW_POS, {}, 2);
        ASSERT_EQ(pos.values.size(), 6u);
        got.assign(pos.values.begin() + 1, pos.values.begin() + 5);
        if (got != want)
            usleep(20000);
    }
    EXPECT_EQ(got, want) << AppLog();
    // The drag is over: a typed key reaches the entry field again.
    EXPECT_EQ(Call(CMD_KEYBOARD, {"q"}).code, "0");
    EXPECT_TRUE(WaitTyped("q")) << AppLog();
}

// Frame 100 "Input Test" with a button that closes it; frame 150 "Other" stays.
const char kClosingTemplate[] = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Input Test", 100, 40, 200, 400, 300
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 110, 10, 10, 200, 20
            FOCUS
        PUSHBUTTON "Close", 111, 10, 60, 90, 24
            ON CLICK CLOSE
    END
END
WINDOWTEMPLATE 150
BEGIN
    FRAME "Other", 150, 500, 200, 300, 200
        LOGINPUT
    BEGIN
        ENTRYFIELD "", 160, 10, 10, 200, 20
            FOCUS
    END
END
)";

// Bad input: the target window goes in the middle of a playback. The server answers 0, as the
// command does once its playback is over; a command on the window that is gone gets code 8; the
// desktop goes on: the other window takes typed keys, without a modifier left down.
class DestroyedTargetTest : public InputTest {
  protected:
    // The playback: command with args, after CLASS_SET_POINTER with pointer when it has any.
    void Play(const std::vector<std::string> &pointer, uint32_t command,
              const std::vector<std::string> &args)
    {
        Start({"--dblclk", "2200"}, kClosingTemplate); // d = 1000 ms between two clicks
        ASSERT_FALSE(HasFatalFailure());
        if (!pointer.empty()) {
            ASSERT_EQ(Call(CMD_CLASS_SET_POINTER, pointer).code, "0");
        }
        long long t0 = NowMs();
        EXPECT_EQ(Call(command, args).code, "0");
        EXPECT_LT(NowMs() - t0, 5000);
        ASSERT_TRUE(WaitForText(logFile, "CLOSE win=100", 3000)) << AppLog();
        Reply gone = Call(CMD_QUERY_WINDOW_POS, {}, 2);
        EXPECT_EQ(gone.code, "8");
        EXPECT_EQ(gone.message, kNoWindow);
        Select("Other");
        EXPECT_EQ(Call(CMD_KEYBOARD, {"ok"}).code, "0");
        std::string typed;
        unsigned mods = 0;
        for (int i = 0; i < 150 && typed != "ok"; i++) {
            usleep(20000);
            typed.clear();
            mods = 0;
            for (const Line &l : Parse(AppLog()))
                if (l.name == "CHAR" && l.Get("id") == "160" && !(l.Num("flags") & kKeyUp) &&
                    (l.Num("flags") & kChar)) {
                    typed += (char)l.Num("char");
                    mods |= l.Num("flags") & (kCtrl | kAlt | kShift);
                }
        }
        EXPECT_EQ(typed, "ok") << AppLog();
        EXPECT_EQ(mods, 0u) << AppLog();
    }
};

// Alt+F4 closes the window between the press and the releases of the playback.
TEST_F(DestroyedTargetTest, ByKeyboard)
{
    Play({}, CMD_KEYBOARD, {"F4", "A"});
}

// The first click of a slow double click (with Ctrl) closes the window before the second.
TEST_F(DestroyedTargetTest, ByMouse)
{
    Play({"#3", "1"}, CMD_MOUSE, {"DCLICK", "1C"});
}
