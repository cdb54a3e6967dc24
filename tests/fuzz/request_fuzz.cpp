// request_fuzz.cpp: the server's request reader. The input is what a client sends (see
// fuzz_session.h); ProtoReadRequest reads requests from it, over the real framing, until it
// reports the end of the session. Checked for every request read: at most six arguments, every
// slot a terminated text of at most 255 bytes, and the slots past the count empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_session.h"
#include "proto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int peer = -1;
    CommSession *s = FuzzSession(FuzzStream(data, size), COMM_SIDE_SERVER, &peer);
    if (s == nullptr)
        return 0;
    static char slots[PROTO_MAX_ARGS][PROTO_ARG_SLOT_SIZE];
    RequestHeader h;
    for (int n = 0; ProtoReadRequest(s, slots, &h) == PROTO_REQUEST_OK; n++) {
        if (h.argCount > PROTO_MAX_ARGS || n > 100000)
            abort();
        for (int i = 0; i < PROTO_MAX_ARGS; i++) {
            if (memchr(slots[i], 0, PROTO_ARG_SLOT_SIZE) == nullptr)
                abort();
            if (static_cast<uint32_t>(i) >= h.argCount && slots[i][0] != 0)
                abort();
        }
    }
    CommClose(&s);
    if (s != nullptr) { // the close did not reach the closed state: release by hand
        free(s);
    }
    close(peer);
    return 0;
}
