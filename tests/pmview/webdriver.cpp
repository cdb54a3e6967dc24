/*
 * webdriver.cpp: the WebDriver client of the browser test (webdriver.h).
 */
#include "webdriver.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace viewtest {

namespace {

using Json = nlohmann::json;

const char kElementKey[] = "element-6066-11e4-a52e-4f735466cecf";

// A program on PATH, "" when there is none.
std::string OnPath(const std::string &name)
{
    const char *path = getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= p.size()) {
        size_t end = p.find(':', at);
        if (end == std::string::npos)
            end = p.size();
        std::string f = p.substr(at, end - at) + "/" + name;
        if (access(f.c_str(), X_OK) == 0)
            return f;
        at = end + 1;
    }
    return "";
}

int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = -1;
    if (bind(fd, (sockaddr *)&a, sizeof a) == 0 && getsockname(fd, (sockaddr *)&a, &n) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

} // namespace

std::string WebDriver::Missing()
{
    std::string m;
    if (OnPath("chromium").empty())
        m += "chromium ";
    if (OnPath("chromedriver").empty())
        m += "chromedriver (Debian package chromium-driver) ";
    return m;
}

std::string WebDriver::Start(int width, int height)
{
    int port = FreePort();
    if (port <= 0)
        return "no free port";
    driver_ = pmtest::SpawnProgram({OnPath("chromedriver"), "--port=" + std::to_string(port)}, "",
                                   tmp_.File("chromedriver.log"));
    if (driver_ < 0)
        return "chromedriver did not start";
    http_ = std::make_unique<httplib::Client>("127.0.0.1", port);
    http_->set_read_timeout(30, 0);
    if (!pmtest::WaitUntil(
            [&] {
                auto r = http_->Get("/status");
                return r && r->status == 200 &&
                       Json::parse(r->body, nullptr, false)["value"]["ready"] == true;
            },
            10000))
        return "chromedriver is not ready: " + pmtest::ReadFile(tmp_.File("chromedriver.log"));
    Json caps = {
        {"capabilities",
         {{"alwaysMatch",
           {{"browserName", "chrome"},
            {"goog:chromeOptions",
             {{"binary", OnPath("chromium")},
              {"args",
               {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-extensions", "--force-device-scale-factor=1",
                "--user-data-dir=" + tmp_.File("profile"),
                "--window-size=" + std::to_string(width) + "," + std::to_string(height)}}}}}}}}};
    Json r = Call("POST", "/session", caps);
    if (!r.is_object() || !r.contains("sessionId"))
        return "no browser session: " + r.dump();
    session_ = r["sessionId"];
    return "";
}

WebDriver::~WebDriver()
{
    if (!session_.empty())
        http_->Delete(("/session/" + session_).c_str());
    if (driver_ > 0)
        pmtest::EndProgram(driver_);
}

Json WebDriver::Call(const std::string &method, const std::string &path, const Json &body)
{
    if (!http_)
        return Json();
    httplib::Result r = method == "GET"
                            ? http_->Get(path.c_str())
                            : http_->Post(path.c_str(), body.dump(), "application/json");
    if (!r)
        return Json();
    Json j = Json::parse(r->body, nullptr, false);
    if (j.is_discarded() || !j.contains("value"))
        return Json();
    return j["value"];
}

bool WebDriver::Navigate(const std::string &url)
{
    return Call("POST", "/session/" + session_ + "/url", {{"url", url}}).is_null();
}

Json WebDriver::Execute(const std::string &script, const Json &args)
{
    return Call("POST", "/session/" + session_ + "/execute/sync",
                {{"script", script}, {"args", args}});
}

std::string WebDriver::Find(const std::string &css)
{
    Json v = Call("POST", "/session/" + session_ + "/element",
                  {{"using", "css selector"}, {"value", css}});
    if (!v.is_object() || !v.contains(kElementKey) || !v[kElementKey].is_string())
        return "";
    return v[kElementKey].get<std::string>();
}

bool WebDriver::Click(const std::string &element)
{
    return Call("POST", "/session/" + session_ + "/element/" + element + "/click", Json::object())
        .is_null();
}

std::string WebDriver::Screenshot()
{
    Json v = Call("GET", "/session/" + session_ + "/screenshot", Json());
    if (!v.is_string())
        return "";
    static const std::string kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out, in = v.get<std::string>();
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        size_t d = kDigits.find(c);
        if (d == std::string::npos)
            continue; // '=' and line ends
        acc = acc << 6 | (uint32_t)d;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += (char)((acc >> bits) & 0xFF);
        }
    }
    return out;
}

} // namespace viewtest
