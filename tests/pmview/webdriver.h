/*
 * webdriver.h: a small WebDriver client for the browser test: it starts chromedriver on a free
 * port of 127.0.0.1, opens one session of Debian's chromium, headless, and speaks the W3C
 * WebDriver protocol over HTTP (cpp-httplib): go to a page, run a script, find and click an
 * element, take a screenshot. Missing() names what is not installed, for the test's skip.
 */
#ifndef TESTS_PMVIEW_WEBDRIVER_H
#define TESTS_PMVIEW_WEBDRIVER_H

#include <httplib.h>
#include <sys/types.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "pmtesting.h"

namespace viewtest {

class WebDriver {
  public:
    // "" when chromium and chromedriver are installed, else what is missing.
    static std::string Missing();
    // Starts chromedriver and a browser of width x height pels; "" or the reason it failed.
    std::string Start(int width, int height);
    ~WebDriver();

    bool Navigate(const std::string &url);
    // Runs a script (a function body; `arguments` holds args) and returns its value.
    nlohmann::json Execute(const std::string &script,
                           const nlohmann::json &args = nlohmann::json::array());
    // The element id of the first match of a CSS selector, "" when none.
    std::string Find(const std::string &css);
    bool Click(const std::string &element);
    // A screenshot of the browser's viewport as PNG bytes ("" on failure).
    std::string Screenshot();

  private:
    nlohmann::json Call(const std::string &method, const std::string &path,
                        const nlohmann::json &body);
    pmtest::TempDir tmp_;
    pid_t driver_ = -1;
    std::unique_ptr<httplib::Client> http_;
    std::string session_;
};

} // namespace viewtest

#endif
