// screen.cpp: the framebuffer watch of the live view (see screen.h). The copy is compared line
// by line within each tile; a changed tile is converted to RGBA once, when it is seen, so that
// answering a client is a copy of bytes.
#include "screen.h"

#include <chrono>
#include <cstring>

#include "gpi.h"

namespace pmview {

namespace {

void Put32(std::string &out, uint32_t v)
{
    char b[4] = {(char)(v & 0xFF), (char)((v >> 8) & 0xFF), (char)((v >> 16) & 0xFF),
                 (char)(v >> 24)};
    out.append(b, 4);
}

} // namespace

bool ScreenWatch::Start(int periodMs)
{
    gpi::Surface *s = gpi::Screen();
    if (s == nullptr || s->data == nullptr || s->w <= 0 || s->h <= 0)
        return false;
    w_ = s->w;
    h_ = s->h;
    bits_ = s->bits;
    stride_ = s->stride;
    fb_ = s->data;
    tilesX_ = (w_ + kTile - 1) / kTile;
    tilesY_ = (h_ + kTile - 1) / kTile;
    copy_.assign((size_t)stride_ * h_, 0);
    rgba_.assign((size_t)w_ * h_ * 4, 0);
    stamp_.assign((size_t)tilesX_ * tilesY_, 1);
    memcpy(copy_.data(), fb_, copy_.size());
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++) {
            uint32_t rgb = s->Get(x, y);
            uint8_t *p = &rgba_[((size_t)(h_ - 1 - y) * w_ + x) * 4];
            p[0] = (uint8_t)(rgb >> 16);
            p[1] = (uint8_t)(rgb >> 8);
            p[2] = (uint8_t)rgb;
            p[3] = 255;
        }
    th_ = std::thread([this, periodMs] { Run(periodMs); });
    return true;
}

void ScreenWatch::Stop()
{
    stop_ = true;
    cv_.notify_all();
    if (th_.joinable())
        th_.join();
}

uint32_t ScreenWatch::frame() const
{
    std::lock_guard<std::mutex> l(mu_);
    return frame_;
}

void ScreenWatch::Run(int periodMs)
{
    while (!stop_) {
        auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs);
        if (Sample()) {
            changed_++;
            cv_.notify_all();
        }
        looks_++;
        std::this_thread::sleep_until(next);
    }
}

bool ScreenWatch::Sample()
{
    gpi::Surface *s = gpi::Screen();
    const int bpp = bits_ / 8;
    std::vector<int> dirty;
    for (int ty = 0; ty < tilesY_; ty++)
        for (int tx = 0; tx < tilesX_; tx++) {
            int x0 = tx * kTile, y0 = ty * kTile;
            int cx = std::min(kTile, w_ - x0), cy = std::min(kTile, h_ - y0);
            size_t off = (size_t)x0 * bpp, n = (size_t)cx * bpp;
            for (int y = y0; y < y0 + cy; y++) {
                size_t at = (size_t)y * stride_ + off;
                if (memcmp(copy_.data() + at, fb_ + at, n) != 0) {
                    dirty.push_back(ty * tilesX_ + tx);
                    break;
                }
            }
        }
    if (dirty.empty())
        return false;
    std::lock_guard<std::mutex> l(mu_);
    frame_++;
    for (int t : dirty) {
        int x0 = (t % tilesX_) * kTile, y0 = (t / tilesX_) * kTile;
        int cx = std::min(kTile, w_ - x0), cy = std::min(kTile, h_ - y0);
        size_t off = (size_t)x0 * bpp, n = (size_t)cx * bpp;
        for (int y = y0; y < y0 + cy; y++) {
            size_t at = (size_t)y * stride_ + off;
            memcpy(copy_.data() + at, fb_ + at, n);
            const uint8_t *src = copy_.data() + at;
            uint8_t *p = &rgba_[((size_t)(h_ - 1 - y) * w_ + x0) * 4];
            for (int x = 0; x < cx; x++, p += 4) {
                uint32_t rgb;
                if (bits_ == 24) {
                    rgb =
                        (uint32_t)src[x * 3 + 2] << 16 | (uint32_t)src[x * 3 + 1] << 8 | src[x * 3];
                } else {
                    uint32_t raw =
                        bits_ == 16 ? (uint32_t)(src[x * 2] | src[x * 2 + 1] << 8) : src[x];
                    rgb = s->Decode(raw);
                }
                p[0] = (uint8_t)(rgb >> 16);
                p[1] = (uint8_t)(rgb >> 8);
                p[2] = (uint8_t)rgb;
                p[3] = 255;
            }
        }
        stamp_[t] = frame_;
    }
    return true;
}

void ScreenWatch::Update(uint32_t since, int waitMs, std::string &out)
{
    std::unique_lock<std::mutex> l(mu_);
    // a frame number this watch has not given (a page left open over a restart): everything
    cv_.wait_for(l, std::chrono::milliseconds(waitMs), [&] { return frame_ != since || stop_; });
    if (since > frame_)
        since = 0;
    std::vector<int> tiles;
    for (int t = 0; t < tilesX_ * tilesY_; t++)
        if (stamp_[t] > since)
            tiles.push_back(t);
    out.clear();
    Put32(out, frame_);
    Put32(out, (uint32_t)w_);
    Put32(out, (uint32_t)h_);
    Put32(out, (uint32_t)tiles.size());
    for (int t : tiles) {
        int x0 = (t % tilesX_) * kTile, y0 = (t / tilesX_) * kTile;
        int cx = std::min(kTile, w_ - x0), cy = std::min(kTile, h_ - y0);
        int top = h_ - y0 - cy; // the tile's upper edge, counted from the screen's top
        Put32(out, (uint32_t)x0);
        Put32(out, (uint32_t)top);
        Put32(out, (uint32_t)cx);
        Put32(out, (uint32_t)cy);
        for (int y = top; y < top + cy; y++)
            out.append(reinterpret_cast<const char *>(&rgba_[((size_t)y * w_ + x0) * 4]),
                       (size_t)cx * 4);
    }
}

} // namespace pmview
