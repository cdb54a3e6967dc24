// testclient.h: a small client of the server for the integration tests, built on comm/. It
// opens the calling side of a session (retrying while the server is not listening yet), reads
// the greeting, sends requests and reads replies message by message, so that tests can check
// the bytes on the wire exactly.
#ifndef KIRV_TESTCLIENT_H
#define KIRV_TESTCLIENT_H

#include <cstdint>
#include <string>
#include <vector>

#include "comm.h"

struct Reply {
    std::string code;                // the reply code message as sent
    std::string message;             // the message text (codes other than 0)
    std::vector<std::string> values; // kind 1: one value; kind 2: count, then the items
};

class TestClient {
  public:
    ~TestClient()
    {
        Close();
    }

    // Opens the session to the server named name, for at most timeoutMs; reads the greeting.
    bool Open(const std::string &name, int timeoutMs = 10000);
    void Close();
    bool IsOpen() const
    {
        return session_ != nullptr;
    }
    const std::string &Greeting() const
    {
        return greeting_;
    }

    // Sends a request with the given arguments (the argument count is args.size()).
    void Send(uint32_t command, const std::vector<std::string> &args);
    // Sends a header announcing argCount arguments, then exactly the given argument messages.
    void SendRaw(uint32_t command, uint32_t argCount, const std::vector<std::string> &args);
    // Sends one message of exactly these bytes.
    void SendMessage(const std::string &bytes);
    // Reads one message whole (up to 64 KiB); false when the read failed.
    bool ReadMessage(std::string &out);
    // Sends a request and reads its reply: the code, then the message (code not 0) or the
    // results of the result kind (0 none, 1 value, 2 list).
    Reply Call(uint32_t command, const std::vector<std::string> &args, int kind = 0);

  private:
    CommSession *session_ = nullptr;
    std::string greeting_;
};

// A connection name of at most 8 characters, different for every call in every process.
std::string UniqueConnectionName();

#endif
