/*
 * fixture.h: what the pmview tests share: a private desktop running pmapp with the viewer's
 * test window (frame "Viewer Test" with two buttons "Apply", a button that opens the modeless
 * dialog "Second Look", and a static text), and pmview serving it. Get() asks pmview with the
 * token; Click() posts a button click into the application through the probe, as the server's
 * PUSHBUTTON_CLICK does.
 */
#ifndef TESTS_PMVIEW_FIXTURE_H
#define TESTS_PMVIEW_FIXTURE_H

#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "pmtesting.h"

namespace viewtest {

using Json = nlohmann::json;

// Places of the test window, in PM coordinates on a 1024 x 768 screen.
constexpr int kFrameX = 100, kFrameY = 120, kFrameCx = 420, kFrameCy = 300;

class ViewDesktop {
  public:
    // Starts everything, with further pmdesk options; ok() tells whether it worked, error() why
    // not.
    explicit ViewDesktop(const std::vector<std::string> &deskArgs = {});
    bool ok() const
    {
        return error_.empty();
    }
    const std::string &error() const
    {
        return error_;
    }

    int port() const
    {
        return port_;
    }
    pid_t viewPid() const
    {
        return viewPid_;
    }
    const std::string &token() const
    {
        return token_;
    }
    std::string Url() const; // the page's address, token included

    // GET path with the token added; status 0 when pmview does not answer.
    httplib::Result Get(const std::string &pathAndQuery, bool withToken = true);
    Json GetJson(const std::string &pathAndQuery);

    // The window tree, and the first window in it of the class and text (null JSON when none).
    Json Tree();
    static Json Find(const Json &tree, const std::string &cls, const std::string &text,
                     int nth = 1);

    // Posts BM_CLICK to control id of the frame's client, through the probe.
    bool Click(unsigned long frame, int id);
    // Appends a line to the desktop's event log, through the probe.
    bool LogEvent(const std::string &text);

    pmtest::Desktop &desk()
    {
        return desk_;
    }
    const std::string &appLog() const
    {
        return appLog_;
    }

  private:
    pmtest::Desktop desk_;
    pmtest::TempDir tmp_;
    std::string error_, token_, appLog_;
    int port_ = 0;
    pid_t viewPid_ = -1;
    std::unique_ptr<httplib::Client> http_;
};

} // namespace viewtest

#endif
