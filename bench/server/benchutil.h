/*
 * benchutil.h: what the server's benchmarks share: the clock and its conversions, the median of
 * a set of timings, and an in-process session pair (a listener and a caller of one connection
 * name) whose caller side is drained, for serving commands inside the benchmark's own process.
 */
#ifndef KIRV_BENCH_BENCHUTIL_H
#define KIRV_BENCH_BENCHUTIL_H

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "comm.h"

using Clock = std::chrono::steady_clock;

inline double Us(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

inline double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

/* Reads and drops everything the partner sends until the session ends. */
inline void Drain(CommSession *s)
{
    char buf[4096];
    for (;;) {
        uint32_t len = sizeof buf;
        uint16_t rc = CommRead(s, buf, &len, 0, nullptr);
        if (rc != COMM_OK && rc != COMM_MORE)
            return;
    }
}

/* Opens both sides of a session under name in this process; true when both are open. */
inline bool OpenPair(const std::string &name, CommSession **server, CommSession **client)
{
    std::thread listener([&] { CommOpen(server, name.c_str(), COMM_MODE_LISTEN, 0); });
    bool ok = false;
    for (int i = 0; i < 500 && !ok; i++) {
        ok = CommOpen(client, name.c_str(), COMM_MODE_CALL, 0) == COMM_OK;
        if (!ok) {
            *client = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    listener.join();
    return ok && *server != nullptr;
}

#endif
