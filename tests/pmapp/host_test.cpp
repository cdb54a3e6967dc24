/*
 * host_test.cpp: pmapp on a private desktop, seen from another process (the probe's "app" set). Each test
 * starts a desktop, the probe and pmapp with a shipped template and its event log; it checks the
 * windows through the window table (classes, ids, texts, styles, positions, owners, states),
 * drives them with posted and sent messages as the server does, and reads the log as the
 * witness of what pmapp saw. The command-line cases need no desktop.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "os2.h"
#include "pmtesting.h"

namespace {

const std::string kTemplates = std::string(PMAPP_SOURCE_DIR) + "/apps/templates/";

// "key=value key="quoted \"text\"" ..." into a map; quoted values are unescaped.
std::map<std::string, std::string> Fields(const std::string &s, size_t pos)
{
    std::map<std::string, std::string> out;
    while (pos < s.size()) {
        while (pos < s.size() && s[pos] == ' ')
            ++pos;
        size_t eq = s.find('=', pos);
        if (eq == std::string::npos)
            break;
        std::string key = s.substr(pos, eq - pos);
        pos = eq + 1;
        std::string value;
        if (pos < s.size() && s[pos] == '"') {
            for (++pos; pos < s.size() && s[pos] != '"'; ++pos) {
                if (s[pos] != '\\' || pos + 1 >= s.size()) {
                    value += s[pos];
                    continue;
                }
                char e = s[++pos];
                if (e == 'n')
                    value += '\n';
                else if (e == 't')
                    value += '\t';
                else if (e == 'r')
                    value += '\r';
                else if (e == 'x' && pos + 2 < s.size()) {
                    value += static_cast<char>(std::stoi(s.substr(pos + 1, 2), nullptr, 16));
                    pos += 2;
                } else
                    value += e;
            }
            ++pos;
        } else {
            size_t end = s.find(' ', pos);
            if (end == std::string::npos)
                end = s.size();
            value = s.substr(pos, end - pos);
            pos = end;
        }
        out[key] = value;
    }
    return out;
}

struct Event {
    uint32_t time = 0;
    std::string name;
    std::map<std::string, std::string> f;
    std::string line;
};

struct Win {
    HWND hwnd = 0;
    unsigned pid = 0, id = 0, depth = 0;
    uint32_t style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string cls, text;
};

Win ParseWin(const std::string &line)
{
    auto f = Fields(line, 2);
    Win w;
    w.hwnd = std::stoul(f["hwnd"]);
    w.pid = std::stoul(f["pid"]);
    w.id = std::stoul(f["id"]);
    w.depth = std::stoul(f["depth"]);
    w.style = std::stoul(f["style"]);
    w.x = std::stoi(f["x"]);
    w.y = std::stoi(f["y"]);
    w.cx = std::stoi(f["cx"]);
    w.cy = std::stoi(f["cy"]);
    w.cls = f["class"];
    w.text = f["text"];
    return w;
}

class PmappDesk : public ::testing::Test {
  protected:
    // Starts the desktop, the probe and pmapp; main_ is the window of template mainId.
    // With shell, the desktop runs the shell and pmapp starts once its desktop folder is there
    // (so that the window list exists).
    void Start(const std::string &tpl, const std::string &mainId = "100", bool shell = false)
    {
        pmtest::Desktop::Options opt;
        opt.shell = shell;
        desk_ = std::make_unique<pmtest::Desktop>(opt);
        ASSERT_TRUE(desk_->ok()) << desk_->error();
        probe_ = desk_->SpawnPiped("probe", {"app"});
        std::string ready;
        ASSERT_TRUE(pmtest::ReadLine(probe_.out, ready, 5000));
        ASSERT_EQ(ready, "READY");
        if (shell) {
            ASSERT_TRUE(Eventually(
                [&] {
                    for (const std::string &l : AskList("top"))
                        if (ParseWin(l).cls == "wpFolder window")
                            return true;
                    return false;
                },
                5000))
                << "the shell did not show the desktop folder";
        }
        log_ = desk_->tempDir() + "/events.log";
        app_ = desk_->Spawn("pmapp", {kTemplates + tpl, "--log", log_});
        ASSERT_GT(app_, 0);
        Event shown = WaitFor("SHOW", {{"win", mainId}});
        ASSERT_FALSE(shown.f["hwnd"].empty());
        main_ = std::stoul(shown.f["hwnd"]);
    }

    void TearDown() override
    {
        if (desk_ && probe_.in >= 0)
            pmtest::WriteAll(probe_.in, "quit\n");
    }

    std::vector<std::string> AskList(const std::string &cmd)
    {
        std::vector<std::string> lines;
        EXPECT_TRUE(pmtest::WriteAll(probe_.in, cmd + "\n"));
        std::string line;
        while (pmtest::ReadLine(probe_.out, line, 5000) && line != "END")
            lines.push_back(line);
        return lines;
    }

    std::string Ask(const std::string &cmd)
    {
        EXPECT_TRUE(pmtest::WriteAll(probe_.in, cmd + "\n"));
        std::string line;
        EXPECT_TRUE(pmtest::ReadLine(probe_.out, line, 5000)) << cmd;
        return line;
    }

    std::vector<Win> Tree(HWND hwnd)
    {
        std::vector<Win> out;
        for (const std::string &l : AskList("tree " + std::to_string(hwnd)))
            out.push_back(ParseWin(l));
        return out;
    }

    // The window with that id in a tree (below its root), or an empty Win.
    static Win ById(const std::vector<Win> &tree, unsigned id)
    {
        for (size_t i = 1; i < tree.size(); ++i)
            if (tree[i].id == id)
                return tree[i];
        return Win{};
    }

    std::map<std::string, std::string> State(HWND hwnd)
    {
        return Fields(Ask("state " + std::to_string(hwnd)), 0);
    }

    void Click(HWND hwnd)
    {
        EXPECT_EQ(Ask("post " + std::to_string(hwnd) + " 0x120 1 0"), "OK");
    }
    void Post(HWND hwnd, ULONG msg, ULONG mp1, ULONG mp2)
    {
        EXPECT_EQ(Ask("post " + std::to_string(hwnd) + " " + std::to_string(msg) + " " +
                      std::to_string(mp1) + " " + std::to_string(mp2)),
                  "OK");
    }

    std::vector<Event> Events()
    {
        std::vector<Event> out;
        std::ifstream in(log_);
        std::string line;
        while (std::getline(in, line)) {
            Event e;
            e.line = line;
            size_t sp = line.find(' ');
            if (sp == std::string::npos)
                continue;
            e.time = std::stoul(line.substr(0, sp));
            size_t sp2 = line.find(' ', sp + 1);
            e.name =
                line.substr(sp + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp - 1);
            if (sp2 != std::string::npos)
                e.f = Fields(line, sp2 + 1);
            out.push_back(e);
        }
        return out;
    }

    static bool Matches(const Event &e, const std::string &name,
                        const std::map<std::string, std::string> &want)
    {
        if (e.name != name)
            return false;
        for (const auto &[k, v] : want) {
            auto it = e.f.find(k);
            if (it == e.f.end() || it->second != v)
                return false;
        }
        return true;
    }

    // The first event of that name with those fields, waiting up to timeoutMs for it.
    Event WaitFor(const std::string &name, const std::map<std::string, std::string> &want,
                  int timeoutMs = 5000)
    {
        Event found;
        if (pmtest::WaitUntil(
                [&] {
                    for (const Event &e : Events())
                        if (Matches(e, name, want)) {
                            found = e;
                            return true;
                        }
                    return false;
                },
                timeoutMs))
            return found;
        ADD_FAILURE() << "no " << name << " event with the fields asked for; the log:\n" << Dump();
        return Event{};
    }

    size_t Count(const std::string &name, const std::map<std::string, std::string> &want)
    {
        size_t n = 0;
        for (const Event &e : Events())
            n += Matches(e, name, want);
        return n;
    }

    std::string Dump()
    {
        std::string s;
        for (const Event &e : Events())
            s += e.line + "\n";
        return s;
    }

    // A state of a window that comes a little after the log line that announced it.
    bool Eventually(const std::function<bool()> &cond, int timeoutMs = 3000)
    {
        return pmtest::WaitUntil(cond, timeoutMs);
    }

    std::unique_ptr<pmtest::Desktop> desk_;
    pmtest::Desktop::Piped probe_;
    pid_t app_ = -1;
    std::string log_;
    HWND main_ = 0;
};

TEST_F(PmappDesk, ExampleTemplateBuildsEveryStatement)
{
    ASSERT_NO_FATAL_FAILURE(Start("example.tpl", "100", /*shell=*/true));
    Event start = Events().front();
    EXPECT_EQ(start.name, "START");
    EXPECT_EQ(start.f["pid"], std::to_string(app_));

    std::vector<Win> tree = Tree(main_);
    ASSERT_FALSE(tree.empty());
    const Win &frame = tree[0];
    EXPECT_EQ(frame.cls, "#1");
    EXPECT_EQ(frame.text, "Example Main");
    EXPECT_EQ(frame.id, 100u);
    EXPECT_EQ(frame.pid, static_cast<unsigned>(app_));
    EXPECT_EQ(std::make_tuple(frame.x, frame.y, frame.cx, frame.cy),
              std::make_tuple(40, 60, 520, 420));
    EXPECT_TRUE(frame.style & WS_VISIBLE);
    Win client = ById(tree, FID_CLIENT);
    EXPECT_EQ(client.cls, "pmapp");
    EXPECT_EQ(ById(tree, FID_MENU).cls, "#4"); // FCF_MENU
    EXPECT_EQ(ById(tree, FID_TITLEBAR).text, "Example Main");

    struct Expect {
        unsigned id;
        const char *cls;
        const char *text;
        uint32_t mask, style; // (style & mask) == style
        unsigned depth;       // 2: a child of the client; 3: nested in a WINDOW with a body
    };
    const uint32_t kind = BS_PRIMARYSTYLES | WS_VISIBLE | WS_DISABLED;
    const Expect want[] = {
        {110, "#3", "~Confirm...", kind | BS_DEFAULT, BS_PUSHBUTTON | WS_VISIBLE, 2},
        {111, "#3", "Apply", kind | BS_DEFAULT, BS_PUSHBUTTON | BS_DEFAULT | WS_VISIBLE, 2},
        {112, "#3", "Apply", kind | BS_DEFAULT, BS_PUSHBUTTON | WS_VISIBLE, 2},
        {113, "#3", "Locked", kind, BS_PUSHBUTTON | WS_VISIBLE | WS_DISABLED, 2},
        {115, "#3", "Hidden", kind, BS_PUSHBUTTON, 2},
        {120, "#3", "Plain check", kind, BS_CHECKBOX | WS_VISIBLE, 2},
        {121, "#3", "Auto check", kind, BS_AUTOCHECKBOX | WS_VISIBLE, 2},
        {122, "#3", "Three state", kind, BS_AUTO3STATE | WS_VISIBLE, 2},
        {130, "#3", "Plain radio", kind, BS_RADIOBUTTON | WS_VISIBLE, 2},
        {131, "#3", "Red", kind | WS_GROUP, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 2},
        {140, "#5", "Group", 0xFF, SS_GROUPBOX, 2},
        {150, "#5", "Left text", 0xFF | DT_CENTER | DT_RIGHT, SS_TEXT | DT_LEFT, 2},
        {151, "#5", "Centred text", 0xFF | DT_CENTER | DT_RIGHT, SS_TEXT | DT_CENTER, 2},
        {152, "#5", "Right text", 0xFF | DT_CENTER | DT_RIGHT, SS_TEXT | DT_RIGHT, 2},
        {65535, "#5", "A static without an id", WS_VISIBLE, WS_VISIBLE, 2},
        {160, "#6", "initial entry", WS_DISABLED, 0, 2},
        {161, "#6", "locked entry", WS_DISABLED, WS_DISABLED, 2},
        {170, "#10", "line one\nline two", WS_VISIBLE, WS_VISIBLE, 2},
        {180, "#7", "", WS_VISIBLE, WS_VISIBLE, 2},
        {181, "#2", "Beta", WS_VISIBLE, WS_VISIBLE, 2},
        {182, "#32", "5", SPBS_READONLY, 0, 2}, // a spin button shows its value (VALUE 5)
        {183, "#32", "Low", SPBS_READONLY, SPBS_READONLY, 2}, // and the item of SELECT 0
        {184, "#37", "", WS_VISIBLE, WS_VISIBLE, 2},
        {185, "#40", "", WS_VISIBLE, WS_VISIBLE, 2},
        {190, "WMSWCLISTC", "Window list", WS_VISIBLE, WS_VISIBLE, 2},
        {191, "Holder", "", 0xFFFFFFFF, 0, 2},
        {192, "#3", "Inner", kind, BS_PUSHBUTTON | WS_VISIBLE, 3},
    };
    for (const Expect &e : want) {
        SCOPED_TRACE(e.id);
        Win w = ById(tree, e.id);
        ASSERT_NE(w.hwnd, 0u);
        EXPECT_EQ(w.cls, e.cls);
        EXPECT_EQ(w.text, e.text);
        EXPECT_EQ(w.style & e.mask, e.style);
        EXPECT_EQ(w.depth, e.depth);
    }
    Win inner = ById(tree, 192);
    EXPECT_EQ(std::make_tuple(inner.x, inner.y, inner.cx, inner.cy), std::make_tuple(5, 5, 60, 20));
    Win confirm = ById(tree, 110);
    EXPECT_EQ(std::make_tuple(confirm.x, confirm.y, confirm.cx, confirm.cy),
              std::make_tuple(10, 10, 90, 24));

    // TASKLIST: the frame is in the shell's window list.
    std::vector<std::string> switchList = AskList("switchlist");
    EXPECT_NE(std::find(switchList.begin(), switchList.end(), "S " + std::to_string(main_)),
              switchList.end());

    // Initial check states (CHECK), read with the message the server uses.
    for (auto [id, state] :
         {std::pair{120u, "1"}, {121u, "0"}, {122u, "2"}, {130u, "0"}, {131u, "1"}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Ask("send " + std::to_string(ById(tree, id).hwnd) + " 0x124 0 0"), state);
    }

    // ON START, ON SHOW, FOCUS, activation.
    WaitFor("LOG", {{"win", "0"}, {"text", "started"}});
    WaitFor("LOG", {{"win", "100"}, {"text", "main shown"}});
    WaitFor("ACTIVATE", {{"win", "100"}, {"hwnd", std::to_string(main_)}});
    WaitFor("FOCUS", {{"win", "100"}, {"id", "160"}});

    // ITEM and SELECT of the list and combo boxes, read with the messages the server uses; no
    // ERROR line is left for them.
    for (USHORT id : {180, 181}) {
        SCOPED_TRACE(id);
        std::string hwnd = std::to_string(ById(tree, id).hwnd);
        EXPECT_EQ(Ask("send " + hwnd + " " + std::to_string(LM_QUERYITEMCOUNT) + " 0 0"),
                  id == 180 ? "3" : "2");
        EXPECT_EQ(Ask("send " + hwnd + " " + std::to_string(LM_QUERYSELECTION) + " 65535 0"), "1");
    }
    for (Event &e : Events()) {
        EXPECT_FALSE(e.name == "ERROR" && (e.f["text"].find("LISTBOX") != std::string::npos ||
                                           e.f["text"].find("COMBOBOX") != std::string::npos))
            << e.f["text"];
    }

    // Container records and notebook pages: two of each, the first page on top with its control.
    Win cnr = ById(tree, 184), book = ById(tree, 185);
    EXPECT_NE(Ask("send " + std::to_string(cnr.hwnd) + " 0x340 0 0x10020"), "0"); // CMA_LAST
    EXPECT_EQ(Ask("send " + std::to_string(book.hwnd) + " 0x358 0 0x200"), "2");  // BKA_END
    EXPECT_NE(ById(tree, 410).hwnd, 0u);

    // The window opened by ON START AFTER 1000: a minimized modeless dialog owned by the main window.
    Event late = WaitFor("SHOW", {{"win", "300"}}, 4000);
    EXPECT_GE(late.time - start.time, 1000u);
    EXPECT_LT(late.time - start.time, 2500u);
    EXPECT_EQ(late.f["mode"], "MODELESS");
    EXPECT_EQ(late.f["owner"], std::to_string(main_));
    HWND lateWin = std::stoul(late.f["hwnd"]);
    auto st = State(lateWin);
    EXPECT_EQ(st["owner"], std::to_string(main_));
    EXPECT_TRUE(std::stoul(st["fl"]) & SWP_MINIMIZE);
    std::vector<Win> lateTree = Tree(lateWin);
    EXPECT_EQ(lateTree[0].text, "Late Window");
    EXPECT_EQ(ById(lateTree, 304).text, "Close main dialog");
}

TEST_F(PmappDesk, ClicksFromAnotherProcessAreLoggedAndActedOn)
{
    ASSERT_NO_FATAL_FAILURE(Start("example.tpl"));
    std::vector<Win> tree = Tree(main_);
    auto hwnd = [&](unsigned id) { return ById(tree, id).hwnd; };
    const std::string w = "win";

    Click(hwnd(111)); // Apply: SETTEXT 150
    WaitFor("COMMAND", {{w, "100"}, {"id", "111"}, {"source", "PUSHBUTTON"}});
    WaitFor("TEXT", {{w, "100"}, {"id", "150"}, {"text", "applied"}});
    EXPECT_EQ(ById(Tree(main_), 150).text, "applied");

    Click(hwnd(112)); // the other Apply: DISABLE 111
    WaitFor("COMMAND", {{w, "100"}, {"id", "112"}});
    EXPECT_TRUE(Eventually([&] { return State(hwnd(111))["enabled"] == "0"; }));

    Click(hwnd(116)); // Show hidden: SHOW 115, ENABLE 111
    WaitFor("COMMAND", {{w, "100"}, {"id", "116"}});
    EXPECT_TRUE(Eventually(
        [&] { return State(hwnd(115))["visible"] == "1" && State(hwnd(111))["enabled"] == "1"; }));

    Click(hwnd(121)); // auto check box: toggles, and HIDE 115
    WaitFor("CONTROL", {{w, "100"}, {"id", "121"}, {"code", std::to_string(BN_CLICKED)}});
    WaitFor("CHECK", {{w, "100"}, {"id", "121"}, {"state", "1"}});
    EXPECT_TRUE(Eventually([&] { return State(hwnd(115))["visible"] == "0"; }));

    Click(hwnd(122)); // auto three-state, indeterminate at start: goes round to 0
    WaitFor("CHECK", {{w, "100"}, {"id", "122"}, {"state", "0"}});

    Click(hwnd(132)); // auto radio: Red clears, Green sets, and its handler clears check box 120
    WaitFor("CHECK", {{w, "100"}, {"id", "131"}, {"state", "0"}});
    WaitFor("CHECK", {{w, "100"}, {"id", "132"}, {"state", "1"}});
    WaitFor("CHECK", {{w, "100"}, {"id", "120"}, {"state", "0"}});

    Click(hwnd(113)); // disabled: ignored. Clicks are handled in order, so "Quiet" after it
    Click(hwnd(119)); // marks the point by which the disabled click would have shown.
    WaitFor("COMMAND", {{w, "100"}, {"id", "119"}});
    EXPECT_EQ(Count("COMMAND", {{"id", "113"}}), 0u);
    EXPECT_EQ(Count("LOG", {{"text", "the disabled button was pressed"}}), 0u);

    Click(hwnd(118)); // ON CLICK AFTER 500
    Event pressed = WaitFor("COMMAND", {{w, "100"}, {"id", "118"}});
    Event logged = WaitFor("LOG", {{w, "100"}, {"text", "half a second later"}});
    EXPECT_GE(logged.time - pressed.time, 500u);

    // The server sets texts with WinSetWindowText: seen as a text change.
    EXPECT_EQ(Ask("settext " + std::to_string(hwnd(160)) + " typed in"), "OK");
    WaitFor("TEXT", {{w, "100"}, {"id", "160"}, {"text", "typed in"}});

    // Menu commands reach the window's handlers; Exit ends the program.
    Post(ById(tree, FID_CLIENT).hwnd, WM_COMMAND, 21, CMDSRC_MENU);
    WaitFor("COMMAND", {{w, "100"}, {"id", "21"}, {"source", "MENU"}});
    WaitFor("CHECK", {{w, "100"}, {"id", "120"}, {"state", "1"}});
    Post(ById(tree, FID_CLIENT).hwnd, WM_COMMAND, 12, CMDSRC_MENU);
    WaitFor("LOG", {{w, "100"}, {"text", "exit chosen"}});
    WaitFor("QUIT", {{"code", "0"}});
    EXPECT_EQ(desk_->Wait(app_, 5000), 0);
}

TEST_F(PmappDesk, ModalDialogDisablesItsOwnerAndEndsWithItsResult)
{
    ASSERT_NO_FATAL_FAILURE(Start("example.tpl"));
    HWND confirmButton = ById(Tree(main_), 110).hwnd;
    struct Case {
        unsigned button;
        const char *result;
    };
    // OK and Cancel have no handler: the dialog ends with their id; "Close it" runs CLOSE; a
    // WM_CLOSE (button 0 here) is Cancel.
    const Case cases[] = {{DID_OK, "1"}, {DID_CANCEL, "2"}, {203, "203"}, {0, "2"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].button);
        Click(confirmButton);
        Event shown;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Count("SHOW", {{"win", "200"}}) <= i && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const Event &e : Events())
            if (Matches(e, "SHOW", {{"win", "200"}}))
                shown = e; // the latest
        ASSERT_EQ(shown.f["mode"], "MODAL") << Dump();
        EXPECT_EQ(shown.f["owner"], std::to_string(main_));
        HWND dlg = std::stoul(shown.f["hwnd"]);
        std::vector<Win> t = Tree(dlg);
        EXPECT_EQ(t[0].cls, "#1");
        EXPECT_EQ(t[0].text, "Confirm");
        EXPECT_EQ(State(dlg)["owner"], std::to_string(main_));
        EXPECT_EQ(ById(t, DID_OK).text, "OK");
        EXPECT_EQ(ById(t, DID_CANCEL).text, "Cancel");
        EXPECT_TRUE(Eventually([&] { return State(main_)["enabled"] == "0"; }));
        if (cases[i].button)
            Click(ById(t, cases[i].button).hwnd);
        else
            Post(dlg, WM_CLOSE, 0, 0);
        WaitFor("CLOSE",
                {{"win", "200"}, {"hwnd", std::to_string(dlg)}, {"result", cases[i].result}});
        EXPECT_TRUE(Eventually([&] { return State(main_)["enabled"] == "1"; }));
    }
    // CLOSE 200 from a button of the late window ends the modal dialog as Cancel.
    HWND late = std::stoul(WaitFor("SHOW", {{"win", "300"}}).f["hwnd"]);
    Click(confirmButton);
    ASSERT_TRUE(Eventually([&] {
        return Count("SHOW", {{"win", "200"}}) == std::size(cases) + 1;
    }));
    Click(ById(Tree(late), 304).hwnd);
    WaitFor("COMMAND", {{"win", "300"}, {"id", "304"}});
    EXPECT_EQ(Count("CLOSE", {{"win", "200"}, {"result", "2"}}), 3u);
    EXPECT_TRUE(Eventually([&] { return State(main_)["enabled"] == "1"; }));
}

TEST_F(PmappDesk, SampleHasTheWindowsTheServerLooksFor)
{
    ASSERT_NO_FATAL_FAILURE(Start("sample.tpl"));
    std::vector<Win> tree = Tree(main_);
    EXPECT_EQ(tree[0].text, "Sample Application");
    std::vector<std::string> pushTitles, disabled;
    for (const Win &w : tree) {
        if (w.cls != "#3" || (w.style & 0x7F) != BS_PUSHBUTTON)
            continue;
        pushTitles.push_back(w.text);
        if (w.style & WS_DISABLED)
            disabled.push_back(w.text);
    }
    EXPECT_EQ(std::count(pushTitles.begin(), pushTitles.end(), "Apply"), 2);
    EXPECT_EQ(disabled, std::vector<std::string>{"Disabled"});
    EXPECT_EQ(ById(tree, 123).style & 0x7F, static_cast<uint32_t>(BS_AUTO3STATE));
    EXPECT_EQ(ById(tree, 142).text.size(), 1100u); // held whole; the server reads 999 of it

    // "Busy" keeps the wait pointer up for two seconds, then the arrow is back.
    Click(ById(tree, 114).hwnd);
    Event wait = WaitFor("WAITPOINTER", {{"win", "100"}, {"ms", "2000"}});
    EXPECT_EQ(Ask("pointer"), "WAIT");
    Event arrow = WaitFor("ARROWPOINTER", {{"win", "100"}}, 4000);
    EXPECT_GE(arrow.time - wait.time, 2000u);
    EXPECT_TRUE(Eventually([&] { return Ask("pointer") == "ARROW"; }));

    Event late = WaitFor("SHOW", {{"win", "300"}}, 4000);
    EXPECT_EQ(late.f["title"], "Late Window");
    EXPECT_GE(late.time - Events().front().time, 1000u);

    // Close from the system menu: the main window closes, the program ends, and the window still
    // open closes with it; QUIT is the last line.
    Post(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(desk_->Wait(app_, 5000), 0);
    std::vector<Event> events = Events();
    EXPECT_EQ(Count("CLOSE", {{"win", "100"}, {"hwnd", std::to_string(main_)}}), 1u);
    EXPECT_EQ(Count("CLOSE", {{"win", "300"}, {"hwnd", late.f["hwnd"]}}), 1u);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().line.substr(events.back().line.find(' ') + 1), "QUIT code=0");
}

TEST_F(PmappDesk, WindowStateChangesAreLogged)
{
    ASSERT_NO_FATAL_FAILURE(Start("example.tpl"));
    Event late = WaitFor("SHOW", {{"win", "300"}}, 4000);
    HWND lateWin = std::stoul(late.f["hwnd"]);
    std::vector<Win> t = Tree(lateWin);
    struct Case {
        unsigned button;
        const char *event;
        ULONG fl;
    };
    const Case cases[] = {
        {301, "MAXIMIZE", SWP_MAXIMIZE}, {302, "RESTORE", 0}, {303, "MINIMIZE", SWP_MINIMIZE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event);
        Click(ById(t, c.button).hwnd);
        WaitFor(c.event, {{"win", "300"}, {"hwnd", std::to_string(lateWin)}});
        EXPECT_EQ(std::stoul(State(lateWin)["fl"]) & (SWP_MINIMIZE | SWP_MAXIMIZE), c.fl) << Dump();
    }
    // Closing the main window: its ON CLOSE quits.
    Post(main_, WM_CLOSE, 0, 0);
    WaitFor("QUIT", {{"code", "0"}});
    EXPECT_EQ(desk_->Wait(app_, 5000), 0);
}

TEST_F(PmappDesk, SeveralTopLevelWindowsWithTheLayoutsTheSearchNeeds)
{
    ASSERT_NO_FATAL_FAILURE(Start("windows.tpl", "1"));
    WaitFor("SHOW", {{"win", "9"}});
    std::map<std::string, std::vector<Win>> frames; // top-level windows of pmapp by title
    for (const std::string &l : AskList("top")) {
        Win w = ParseWin(l);
        if (w.pid == static_cast<unsigned>(app_) && w.cls == "#1")
            frames[w.text].push_back(w);
    }
    for (const char *title : {"Editor  ", "  Editor", "Editor", "Host of a frame", "Small one",
                              "Big one", "Owned dialog"}) {
        SCOPED_TRACE(title);
        ASSERT_EQ(frames[title].size(), 1u);
    }
    EXPECT_TRUE(frames["Editor  "][0].style & WS_VISIBLE);
    EXPECT_TRUE(frames["  Editor"][0].style & WS_VISIBLE);
    EXPECT_FALSE(frames["Editor"][0].style & WS_VISIBLE);
    ASSERT_EQ(frames["Twin"].size(), 2u);
    EXPECT_EQ(std::make_tuple(frames["Twin"][0].x, frames["Twin"][0].y),
              std::make_tuple(frames["Twin"][1].x, frames["Twin"][1].y));
    EXPECT_EQ(std::stoul(State(frames["Small one"][0].hwnd)["fl"]) & (SWP_MINIMIZE | SWP_MAXIMIZE),
              static_cast<ULONG>(SWP_MINIMIZE));
    EXPECT_EQ(std::stoul(State(frames["Big one"][0].hwnd)["fl"]) & (SWP_MINIMIZE | SWP_MAXIMIZE),
              static_cast<ULONG>(SWP_MAXIMIZE));
    EXPECT_EQ(State(frames["Owned dialog"][0].hwnd)["owner"],
              std::to_string(frames["Editor  "][0].hwnd));

    // A frame inside another window is not top-level.
    std::vector<Win> host = Tree(frames["Host of a frame"][0].hwnd);
    Win inner = ById(host, 41);
    EXPECT_EQ(inner.cls, "#1");
    EXPECT_EQ(inner.text, "Editor");
    EXPECT_EQ(inner.depth, 2u);

    // Controls are stacked in template order (the first on top), at the positions given.
    std::vector<Win> editor = Tree(frames["Editor  "][0].hwnd);
    std::vector<unsigned> order;
    for (const Win &w : editor)
        if (w.depth == 2)
            order.push_back(w.id);
    EXPECT_EQ(order, (std::vector<unsigned>{11, 12, 13, 14, 15, 16, 17, 20, 21}));
    EXPECT_EQ(std::make_tuple(ById(editor, 15).x, ById(editor, 15).y),
              std::make_tuple(ById(editor, 16).x, ById(editor, 16).y));
    Win holder = ById(editor, 17);
    EXPECT_FALSE(holder.style & WS_VISIBLE);
    EXPECT_TRUE(ById(editor, 18).style & WS_VISIBLE);
    EXPECT_EQ(ById(editor, 18).depth, 3u);
    EXPECT_EQ(ById(editor, 20).cls, "WMSWCLISTC");
    EXPECT_EQ(ById(editor, 21).cls, "WMSWCBUTTON");
}

TEST_F(PmappDesk, AWindowThatCannotBeBuiltEndsTheProgramWithCode3)
{
    desk_ = std::make_unique<pmtest::Desktop>();
    ASSERT_TRUE(desk_->ok()) << desk_->error();
    // A class name longer than the desktop keeps cannot be registered or created.
    std::string tpl = desk_->tempDir() + "/unbuildable.tpl";
    std::ofstream(tpl) << "WINDOWTEMPLATE 1 BEGIN FRAME \"F\", 1, 0, 0, 100, 100 BEGIN\n"
                          "  CONTROL \"x\", 2, 0, 0, 10, 10, \""
                       << std::string(100, 'C') << "\"\nEND END\n";
    log_ = desk_->tempDir() + "/events.log";
    app_ = desk_->Spawn("pmapp", {tpl, "--log", log_});
    EXPECT_EQ(desk_->Wait(app_, 5000), 3);
    EXPECT_EQ(Count("SHOW", {}), 0u);
    EXPECT_EQ(Count("QUIT", {{"code", "3"}}), 1u) << Dump();
    bool named = false;
    for (Event &e : Events())
        named |= e.name == "ERROR" &&
                 e.f["text"].find("(line 2) cannot be created") != std::string::npos;
    EXPECT_TRUE(named) << Dump();
}

TEST_F(PmappDesk, ALostDesktopEndsTheProgramWithCode3)
{
    ASSERT_NO_FATAL_FAILURE(Start("sample.tpl"));
    WaitFor("SHOW", {{"win", "300"}}, 4000); // a modeless dialog is open too
    desk_->Stop();
    EXPECT_EQ(desk_->Wait(app_, 5000), 3);
    EXPECT_EQ(Count("CLOSE", {{"win", "100"}}), 1u);
    EXPECT_EQ(Count("CLOSE", {{"win", "300"}}), 1u);
    std::vector<Event> events = Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().line.substr(events.back().line.find(' ') + 1), "QUIT code=3");
}

// ---- the command line, no desktop -------------------------------------------------------------

int RunPmapp(const std::string &args, std::string &err)
{
    char tmpl[] = "/tmp/pmapp-test-XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0)
        return -1;
    close(fd);
    std::string cmd = "PMDESK=pmapp-test-no-such-desktop-" + std::to_string(getpid()) + " " +
                      pmtest::BinDir() + "/pmapp " + args + " 2>" + tmpl + " >/dev/null";
    int status = std::system(cmd.c_str());
    std::ifstream in(tmpl);
    std::stringstream ss;
    ss << in.rdbuf();
    err = ss.str();
    unlink(tmpl);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PmappCommandLine, ExitCodesAndTheErrorLine)
{
    char dir[] = "/tmp/pmapp-bad-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string bad = std::string(dir) + "/bad.tpl";
    std::ofstream(bad) << "DLGTEMPLATE 1\nBEGIN\n  DIALOG \"x\", 1, 0, 0, 10\nEND\n";
    std::string err;
    EXPECT_EQ(RunPmapp(bad, err), 2);
    EXPECT_EQ(err, bad + ":4: error: expected ',' after cx, found 'END'\n");
    EXPECT_EQ(RunPmapp("--check " + bad, err), 2);
    EXPECT_EQ(RunPmapp("--check " + kTemplates + "example.tpl", err), 0) << err;
    EXPECT_EQ(RunPmapp("--check --template " + bad, err), 2);
    { // 50,000 nested SUBMENUs: refused with the line of the first BEGIN too deep, no crash
        std::ofstream deep(bad);
        deep << "MENU 1\nBEGIN\n";
        for (int i = 1; i <= 50000; ++i)
            deep << "SUBMENU \"s\", " << i << "\nBEGIN\n";
        for (int i = 0; i <= 50000; ++i)
            deep << "END\n";
    }
    EXPECT_EQ(RunPmapp("--check " + bad, err), 2);
    EXPECT_EQ(err, bad + ":202: error: BEGIN blocks are nested deeper than 100 levels\n");
    std::ofstream(bad) << "DLGTEMPLATE 1\nBEGIN\n  DIALOG \"x\", 1, 0, 0, 10\nEND\n";
    // No window to open: an empty file, comments only, a dialog that nothing opens at start.
    for (const char *text :
         {"", "/* nothing */\n", "DLGTEMPLATE 1\nBEGIN\n  DIALOG \"x\", 1, 0, 0, 10, 10\nEND\n"}) {
        SCOPED_TRACE(text);
        std::ofstream(bad) << text;
        EXPECT_EQ(RunPmapp("--check " + bad, err), 2);
        EXPECT_EQ(err, bad + ":1: error: no window to open: the template has no WINDOWTEMPLATE and "
                             "no ON START OPEN\n");
        EXPECT_EQ(RunPmapp(bad, err), 2);
    }
    std::ofstream(bad)
        << "DLGTEMPLATE 1\nBEGIN\n  DIALOG \"x\", 1, 0, 0, 10, 10\nEND\nON START OPEN 1 MODELESS\n";
    EXPECT_EQ(RunPmapp("--check " + bad, err), 0) << err;
    std::ofstream(bad) << "DLGTEMPLATE 1\nBEGIN\n  DIALOG \"x\", 1, 0, 0, 10\nEND\n";
    EXPECT_EQ(RunPmapp("--template " + bad + " " + bad, err), 2); // two templates: usage
    EXPECT_NE(err.find("usage: pmapp"), std::string::npos) << err;
    EXPECT_EQ(RunPmapp("--colour " + bad, err), 2);
    EXPECT_NE(err.find("unknown option '--colour'"), std::string::npos) << err;
    EXPECT_EQ(RunPmapp(kTemplates + "example.tpl", err), 3); // no desktop of that name
    EXPECT_NE(err.find("cannot connect to the desktop"), std::string::npos) << err;
    EXPECT_EQ(RunPmapp(std::string(dir) + "/missing.tpl", err), 1);
    EXPECT_EQ(RunPmapp("", err), 2); // no template: usage
    unlink(bad.c_str());
    rmdir(dir);
}

} // namespace
