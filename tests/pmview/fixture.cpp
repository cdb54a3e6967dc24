/*
 * fixture.cpp: the private desktop with pmapp and pmview of the pmview tests (fixture.h).
 */
#include "fixture.h"

#include <unistd.h>

#include <cstdio>

namespace viewtest {

namespace {

const char kTemplate[] = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Viewer Test", 100, 100, 120, 420, 300, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU
    BEGIN
        PUSHBUTTON "Apply",   111,  10, 10, 90, 26
            ON CLICK SETTEXT 141, "Status: applied"
        PUSHBUTTON "Apply",   112, 110, 10, 90, 26
        PUSHBUTTON "Open...", 113, 210, 10, 90, 26
            ON CLICK OPEN 200 MODELESS
        LTEXT      "Status: ready", 141, 10, 60, 300, 18
    END
END

DLGTEMPLATE 200
BEGIN
    DIALOG "Second Look", 200, 560, 400, 240, 120, WS_VISIBLE | FS_DLGBORDER,
           FCF_TITLEBAR | FCF_SYSMENU
    BEGIN
        PUSHBUTTON "Close", DID_CANCEL, 10, 10, 80, 26
    END
END
)";

} // namespace

ViewDesktop::ViewDesktop(const std::vector<std::string> &deskArgs)
    : desk_(pmtest::Desktop::Options{deskArgs})
{
    if (!desk_.ok()) {
        error_ = "no desktop: " + desk_.error();
        return;
    }
    std::string tpl = tmp_.File("viewer.tpl");
    appLog_ = tmp_.File("app.log");
    pmtest::WriteFile(tpl, kTemplate);
    if (desk_.Spawn("pmapp", {"--template", tpl, "--log", appLog_}) < 0 ||
        !pmtest::WaitForText(appLog_, "SHOW win=100", 10000)) {
        error_ = "pmapp did not show its window: " + pmtest::ReadFile(appLog_);
        return;
    }
    auto view = desk_.SpawnPiped("pmview");
    viewPid_ = view.pid;
    std::string line;
    if (view.pid < 0 || !pmtest::ReadLine(view.out, line, 10000)) {
        error_ = "pmview did not print its address";
        return;
    }
    char tok[80] = "";
    if (sscanf(line.c_str(), "pmview: http://127.0.0.1:%d/?token=%79s", &port_, tok) != 2) {
        error_ = "pmview printed: " + line;
        return;
    }
    token_ = tok;
    http_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    http_->set_read_timeout(10, 0);
}

std::string ViewDesktop::Url() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

httplib::Result ViewDesktop::Get(const std::string &pathAndQuery, bool withToken)
{
    std::string p = pathAndQuery;
    if (withToken)
        p += (p.find('?') == std::string::npos ? "?token=" : "&token=") + token_;
    return http_->Get(p.c_str());
}

Json ViewDesktop::GetJson(const std::string &pathAndQuery)
{
    auto r = Get(pathAndQuery);
    if (!r || r->status != 200)
        return Json();
    return Json::parse(r->body, nullptr, false);
}

Json ViewDesktop::Tree()
{
    return GetJson("/api/tree");
}

Json ViewDesktop::Find(const Json &tree, const std::string &cls, const std::string &text, int nth)
{
    if (!tree.is_object() || !tree.contains("windows"))
        return Json();
    for (const Json &w : tree["windows"])
        if (w["class"] == cls && w["text"] == text && --nth == 0)
            return w;
    return Json();
}

bool ViewDesktop::Click(unsigned long frame, int id)
{
    auto p = desk_.SpawnPiped("probe", {"srv", "send", std::to_string(frame), std::to_string(id),
                                        "288" /* BM_CLICK */, "1", "0"});
    std::string result; // what the button's procedure answered
    return p.pid > 0 && pmtest::ReadLine(p.out, result, 10000) && desk_.Wait(p.pid, 10000) == 0;
}

bool ViewDesktop::LogEvent(const std::string &text)
{
    auto probe = desk_.SpawnPiped("probe", {"desk"});
    std::string ready, answer; // the probe says "ready PID" first
    return probe.pid > 0 && pmtest::ReadLine(probe.out, ready, 10000) &&
           pmtest::WriteAll(probe.in, "logevent " + text + "\n") &&
           pmtest::ReadLine(probe.out, answer, 10000) && answer == "1";
}

} // namespace viewtest
