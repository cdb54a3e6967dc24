// fake_da.cpp: the scripted communications library of the wrapper's unit tests (fake_da.h).
#include "fake_da.h"

#include <algorithm>
#include <cstring>

#include "comm.h"

namespace fake {

std::vector<Call> calls;
std::deque<std::string> messages;
std::deque<Read> reads;
std::deque<Result> opens;
std::deque<Result> closes;
std::deque<Result> writes;
uint32_t nextHandle = 7;
static size_t offset = 0; // bytes of messages.front() already delivered

void Reset()
{
    calls.clear();
    messages.clear();
    reads.clear();
    opens.clear();
    closes.clear();
    writes.clear();
    nextHandle = 7;
    offset = 0;
}

int Count(int op)
{
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [op](const Call &c) { return c.op == op; }));
}

static std::string Name(const char *n)
{
    return std::string(n, strnlen(n, DA_NAME_LEN));
}

static uint16_t Take(std::deque<Result> &q, DaFeedback *fb)
{
    Result r;
    if (!q.empty()) {
        r = q.front();
        q.pop_front();
    }
    *fb = r.fb;
    return r.rc;
}

static void SetCode(char *field, const char *code)
{
    if (code)
        memcpy(field, code, 4);
    else
        memset(field, 0, 4);
}

} // namespace fake

using namespace fake;

extern "C" uint16_t DAOpen(uint32_t *handle, const char *name, uint16_t options, DaFeedback *fb)
{
    calls.push_back({COMM_OP_OPEN, 0, Name(name), options, 0, {}});
    uint16_t rc = Take(opens, fb);
    *handle = fb->severity == 0 ? nextHandle : 0;
    return rc;
}

extern "C" uint16_t DAClose(uint32_t handle, DaFeedback *fb)
{
    calls.push_back({COMM_OP_CLOSE, handle, {}, 0, 0, {}});
    return Take(closes, fb);
}

extern "C" uint16_t DARead(uint32_t handle, void *buffer, uint32_t length, uint16_t options,
                           uint32_t *exchange, uint32_t *recvLen, char *what, char *status,
                           DaFeedback *fb)
{
    calls.push_back({COMM_OP_READ, handle, {}, options, length, {}});
    *fb = DaFeedback{};
    if (!reads.empty()) {
        Read r = reads.front();
        reads.pop_front();
        uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(r.data.size()));
        if (buffer)
            memcpy(buffer, r.data.data(), n);
        *recvLen = n;
        SetCode(what, r.what);
        SetCode(status, r.status);
        *exchange = r.exchange;
        *fb = r.fb;
        return r.rc;
    }
    *exchange = 0;
    SetCode(status, nullptr);
    if (messages.empty()) {
        // Nothing more will come: the partner has closed.
        *recvLen = 0;
        SetCode(what, nullptr);
        SetCode(status, DA_STATUS_CLOSED);
        fb->severity = DA_SEV_WARNING;
        fb->msgNo = DAM_PARTNER_CLOSED;
        return DA_SEV_WARNING;
    }
    const std::string &m = messages.front();
    uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(m.size() - offset));
    memcpy(buffer, m.data() + offset, n);
    offset += n;
    *recvLen = n;
    if (offset == m.size()) {
        SetCode(what, DA_WHAT_COMPLETE);
        messages.pop_front();
        offset = 0;
    } else {
        SetCode(what, DA_WHAT_INCOMPLETE);
    }
    return 0;
}

extern "C" uint16_t DAWrite(uint32_t handle, const void *buffer, uint32_t length, uint16_t options,
                            uint32_t *exchange, DaFeedback *fb)
{
    std::string data =
        buffer && length ? std::string(static_cast<const char *>(buffer), length) : std::string();
    calls.push_back({COMM_OP_WRITE, handle, {}, options, length, data});
    if (options & DA_OPT_EXCHANGE_BACK)
        *exchange = 0x55;
    return Take(writes, fb);
}

extern "C" uint16_t DAIdentifyResource(const char *name, DaFeedback *fb)
{
    calls.push_back({COMM_OP_IDENTIFY, 0, Name(name), 0, 0, {}});
    *fb = DaFeedback{};
    return 0;
}

extern "C" uint16_t DAWaitOnEvent(const char *name, uint32_t *handle, uint16_t options,
                                  uint16_t *eventWord, uint32_t *eventValue, uint32_t *exchange,
                                  DaFeedback *fb)
{
    calls.push_back({COMM_OP_WAIT, 0, Name(name), options, 0, {}});
    *handle = 0;
    *eventWord = 0;
    *eventValue = 0;
    *exchange = 0;
    *fb = DaFeedback{};
    fb->severity = DA_SEV_WARNING;
    return DA_SEV_WARNING;
}

extern "C" uint16_t DATerminateResource(const char *name, DaFeedback *fb)
{
    calls.push_back({COMM_OP_TERMINATE, 0, Name(name), 0, 0, {}});
    *fb = DaFeedback{};
    return 0;
}
