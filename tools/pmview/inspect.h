// inspect.h: what the inspector shows of the desktop, read through the windowing library as
// any desktop program reads it. Every query runs on one worker thread that has its own message
// queue (some answers are messages sent to the windows' programs), one query at a time.
//   TreeJson      the window tree, one record per window in pre-order
//   WindowAtJson  the deepest visible window under a point of the screen
//   ScriptJson    the script lines that find a window (scriptline.cpp)
//   EventsJson    the desktop's event log
#ifndef PMVIEW_INSPECT_H
#define PMVIEW_INSPECT_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace pmview {

class Inspector {
  public:
    // Starts the worker; false when it cannot make its queue.
    bool Start();
    void Stop();
    ~Inspector()
    {
        Stop();
    }
    // Runs fn on the worker and returns its result.
    std::string Run(const std::function<std::string()> &fn);

  private:
    void Loop();
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    bool started_ = false;
    std::thread th_;
};

// These run on the inspector's worker.
std::string TreeJson();
std::string WindowAtJson(long x, long y); // PM coordinates: origin at the lower left
std::string ScriptJson(uint32_t hwnd);
std::string EventsJson();

// The style word decoded: the window style bits and the class's own, by name.
std::string StyleNames(const char *cls, uint32_t style);

// A text as a JSON string, quotes included.
std::string JsonText(const std::string &s);

} // namespace pmview

#endif
