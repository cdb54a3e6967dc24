// screen.h: the live view's source. ScreenWatch copies the desktop's framebuffer (mapped in
// this process by the desktop connection) every few milliseconds, compares the copy tile by
// tile with the one before and stamps every tile that changed with the number of the frame in
// which it changed. A client that has seen frame N asks for everything newer than N and gets
// only the tiles stamped after N, as top-down RGBA, in one binary body.
#ifndef PMVIEW_SCREEN_H
#define PMVIEW_SCREEN_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pmview {

constexpr int kTile = 64; // tiles are 64 x 64 pels (smaller at the right and top edges)

class ScreenWatch {
  public:
    // Starts the sampling thread; period is the time between two looks at the framebuffer.
    bool Start(int periodMs);
    void Stop();
    ~ScreenWatch()
    {
        Stop();
    }

    int width() const
    {
        return w_;
    }
    int height() const
    {
        return h_;
    }
    uint32_t frame() const;

    // Waits up to waitMs for a frame newer than since, then appends to out the update body:
    //   u32 frame, u32 width, u32 height, u32 tiles, then per tile u32 x, y (top-down, from the
    //   upper left corner), w, h and w*h*4 bytes of RGBA, all numbers little-endian.
    // since 0 (or a frame older than the watch) gives the whole screen.
    void Update(uint32_t since, int waitMs, std::string &out);

    // Frames in which something changed, and looks taken, since the start.
    uint64_t changedFrames() const
    {
        return changed_;
    }
    uint64_t looks() const
    {
        return looks_;
    }

  private:
    void Run(int periodMs);
    bool Sample(); // one look; true when a tile changed

    int w_ = 0, h_ = 0, bits_ = 0, stride_ = 0, tilesX_ = 0, tilesY_ = 0;
    const uint8_t *fb_ = nullptr;
    std::vector<uint8_t> copy_;   // the framebuffer as last seen (device format)
    std::vector<uint8_t> rgba_;   // the same, top-down RGBA
    std::vector<uint32_t> stamp_; // frame in which each tile last changed
    uint32_t frame_ = 1;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> changed_{0}, looks_{0};
    std::thread th_;
};

} // namespace pmview

#endif
