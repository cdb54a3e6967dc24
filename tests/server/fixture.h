// fixture.h: the integration test fixture of the server. Each test gets a private desktop, a
// private runtime directory for its sessions, a pmapp running the test's template with its
// event log, the server kirv under a connection name of its own, and a test client connected
// to it. The test process never joins the desktop (a desktop's programs end with it); it looks
// at windows and the pointer through the probe program (its "srv" set).
#ifndef KIRV_SERVER_FIXTURE_H
#define KIRV_SERVER_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "testclient.h"

typedef unsigned long HandleValue;

class ServerTest : public ::testing::Test {
  protected:
    void TearDown() override;

    // Starts the desktop (extra daemon options allowed).
    void StartDesktop(const std::vector<std::string> &options = {});
    // Writes the template text to the temp dir and starts pmapp on it; waits for the SHOW line
    // of window `win` in its event log.
    void StartApp(const std::string &templateText, int win = 100);
    // Starts kirv with the given arguments (none: the default name) and connects the client
    // under connectName.
    void StartServer(const std::vector<std::string> &args, const std::string &connectName);
    // Everything: desktop, app, server under a fresh name.
    void StartAll(const std::string &templateText, int win = 100);

    Reply Call(uint32_t command, const std::vector<std::string> &args = {}, int kind = 0)
    {
        return client.Call(command, args, kind);
    }
    // Selects a top-level window by title and expects success.
    void Select(const std::string &title);
    // The handle of the current window, through QUERY_WINDOW_HANDLE.
    HandleValue CurrentHandle();
    // Runs the probe's srv set with the arguments inside the desktop and returns its output line.
    std::string Probe(const std::vector<std::string> &args);
    // The pointer position through the probe.
    void Pointer(long &x, long &y);
    // The app's event log so far.
    std::string AppLog() const
    {
        return ReadFile(logFile);
    }
    // Closes the session and returns the server's exit code (-1: still running after 5 s).
    int EndSession();

    TempDir tmp;
    PrivateDesktop desktop;
    TestClient client;
    std::string logFile;
    std::string name;
    pid_t app = -1;
    pid_t server = -1;
    std::vector<pid_t> others; // further programs a test started; ended by TearDown
};

// Milliseconds of the steady clock, for timing replies.
long long NowMs();

// The default texts of the reply codes, byte for byte.
extern const std::string kNotFound; // code 4
extern const std::string kNoWindow; // code 8
extern const std::string kVersion;  // code 25

#endif
