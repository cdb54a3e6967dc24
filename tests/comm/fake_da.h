// fake_da.h: a scripted stand-in for the communications library, linked into the wrapper's unit
// tests instead of libdacomm. It records every call and answers from queues the test fills:
// incoming messages (delivered in chunks exactly as the real library does), scripted reads that
// bring a chosen status or feedback, and the results of opens and closes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "dacomm.h"

namespace fake {

struct Call {
    int op; // COMM_OP_* of the call
    uint32_t handle;
    std::string name; // open, wait, identify, terminate
    uint16_t options;
    uint32_t length;
    std::string data; // write: the bytes written
};

// A read that the test scripts instead of a queued message.
struct Read {
    std::string data;
    const char *what = DA_WHAT_COMPLETE; // nullptr: zero
    const char *status = nullptr;        // nullptr: zero
    uint16_t rc = 0;
    uint32_t exchange = 0;
    DaFeedback fb{};
};

struct Result {
    uint16_t rc = 0;
    DaFeedback fb{};
};

extern std::vector<Call> calls;
extern std::deque<std::string> messages; // incoming messages
extern std::deque<Read> reads;           // used before messages when not empty
extern std::deque<Result> opens;         // default: success
extern std::deque<Result> closes;        // default: success
extern std::deque<Result> writes;        // default: success
extern uint32_t nextHandle;

void Reset();
int Count(int op);

} // namespace fake
