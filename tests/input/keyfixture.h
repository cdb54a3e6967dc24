/*
 * keyfixture.h: what the input tests share: pmapp's event log read back as events, and a fixture
 * that starts a private desktop with pmapp on a template, types and clicks through pminput, and
 * waits for the lines the input causes. A test that makes a message queue binds its process to
 * its desktop: ctest runs each test in a process of its own.
 */
#pragma once

#include "pmtesting.h"

#include "os2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace keytest {

struct Event {
    std::string name;
    std::map<std::string, std::string> f;
    std::string Get(const std::string &k) const
    {
        return f.count(k) ? f.at(k) : "";
    }
};

std::vector<Event> ReadLog(const std::string &path)
{
    std::vector<Event> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        long time;
        Event e;
        ss >> time >> e.name;
        std::string kv;
        while (ss >> kv) {
            size_t eq = kv.find('=');
            if (eq != std::string::npos)
                e.f[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        out.push_back(e);
    }
    return out;
}

class InputFixture : public ::testing::Test {
  protected:
    // pmapp on the template; ready once control `id` of window `win` has the focus. With
    // shell, the desktop runs its shell (the window list).
    void Start(const std::string &text, const char *win, const char *id,
               std::vector<std::string> opts = {}, bool shell = false)
    {
        desk_ = std::make_unique<pmtest::Desktop>(pmtest::Desktop::Options{opts, shell});
        ASSERT_TRUE(desk_->ok()) << desk_->error();
        std::string tpl = desk_->tempDir() + "/keys.tpl";
        log_ = desk_->tempDir() + "/keys.log";
        std::ofstream(tpl) << text;
        setenv("PMDESK", desk_->name().c_str(), 1);
        app_ = desk_->Spawn("pmapp", {tpl, "--log", log_});
        ASSERT_TRUE(WaitFor([&](const Event &e) {
            return e.name == "FOCUS" && e.Get("win") == win && e.Get("id") == id;
        }));
        for (const Event &e : ReadLog(log_))
            if (e.name == "SHOW")
                (e.Get("win") == "200" ? dialog_ : frame_) = std::stoul(e.Get("hwnd"), nullptr, 0);
        mark_ = ReadLog(log_).size();
    }

    // A message queue of this process on the desktop, for a test that reads or sends to the
    // program's windows; gone at the end of the test.
    void OpenQueue()
    {
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        ASSERT_TRUE(hmq_);
    }
    void TearDown() override
    {
        if (hmq_)
            WinDestroyMsgQueue(hmq_);
        if (hab_)
            WinTerminate(hab_);
    }

    template <class P> bool WaitFor(P pred, int timeoutMs = 5000)
    {
        for (int waited = 0;; waited += 10) {
            for (const Event &e : ReadLog(log_))
                if (pred(e))
                    return true;
            if (waited >= timeoutMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    int Input(std::vector<std::string> args)
    {
        return desk_->Wait(desk_->Spawn("pminput", args), 10000);
    }

    // Types the keys, then F12 as a marker, and waits until the window of `win` with control id
    // `id` has seen the marker: every key before it has been handled.
    void Keys(std::vector<std::string> keys, const char *win, const char *id)
    {
        size_t before = Markers(win, id);
        keys.insert(keys.end(), {"key", "F12"});
        ASSERT_EQ(Input(keys), 0);
        for (int i = 0; i < 500 && Markers(win, id) == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GT(Markers(win, id), before) << "the keys did not arrive";
    }
    // The key-up messages of F12 that reached the control (LOGINPUT's CHAR lines).
    size_t Markers(const char *win, const char *id)
    {
        size_t n = 0;
        for (const Event &e : ReadLog(log_))
            if (e.name == "CHAR" && e.Get("win") == win && e.Get("id") == id &&
                e.Get("vk") == std::to_string(VK_F12) &&
                (std::stoul(e.Get("flags"), nullptr, 0) & KC_KEYUP))
                n++;
        return n;
    }

    // The dialog's FOCUS, CHECK, COMMAND and CLOSE lines after the start, as "FOCUS id",
    // "CHECK id=state", "COMMAND id" (" pointer" after it when the mouse gave it), "CLOSE 200=result".
    std::vector<std::string> DialogLines()
    {
        std::vector<std::string> out;
        std::vector<Event> all = ReadLog(log_);
        for (size_t i = mark_; i < all.size(); ++i) {
            const Event &e = all[i];
            if (e.Get("win") != "200")
                continue;
            if (e.name == "FOCUS")
                out.push_back("FOCUS " + e.Get("id"));
            if (e.name == "COMMAND") // " pointer": the command says the mouse gave it
                out.push_back("COMMAND " + e.Get("id") +
                              (e.Get("pointer") == "1" ? " pointer" : ""));
            if (e.name == "CHECK")
                out.push_back("CHECK " + e.Get("id") + "=" + e.Get("state"));
            if (e.name == "CLOSE")
                out.push_back("CLOSE 200=" + e.Get("result"));
        }
        return out;
    }

    // The text of the last TEXT line of control id ("" for none).
    std::string LastText(const char *id)
    {
        std::string text;
        std::ifstream in(log_);
        std::string line, key = std::string(" id=") + id + " text=\"";
        while (std::getline(in, line))
            if (line.find(" TEXT ") != std::string::npos && line.find(key) != std::string::npos)
                text = line.substr(line.find(key) + key.size(),
                                   line.size() - line.find(key) - key.size() - 1);
        return text;
    }

    std::string Text(HWND h)
    {
        char buf[512] = {};
        WinQueryWindowText(h, sizeof buf, buf);
        return buf;
    }

    std::unique_ptr<pmtest::Desktop> desk_;
    std::string log_;
    pid_t app_ = -1;
    HWND frame_ = 0, dialog_ = 0;
    size_t mark_ = 0;
    HAB hab_ = 0;
    HMQ hmq_ = 0;
};

} // namespace keytest
