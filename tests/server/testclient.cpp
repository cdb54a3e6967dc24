// testclient.cpp: the integration tests' client of the server (see testclient.h).
#include "testclient.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "proto.h"

bool TestClient::Open(const std::string &name, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (CommOpen(&session_, name.c_str(), COMM_MODE_CALL, 0) != COMM_OK) {
        session_ = nullptr;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ReadMessage(greeting_);
}

void TestClient::Close()
{
    if (session_ != nullptr)
        CommClose(&session_);
    session_ = nullptr;
}

void TestClient::SendRaw(uint32_t command, uint32_t argCount, const std::vector<std::string> &args)
{
    RequestHeader h{command, argCount};
    unsigned char raw[PROTO_HEADER_SIZE];
    ProtoEncodeHeader(&h, raw);
    CommWrite(session_, raw, sizeof raw, 0, nullptr);
    for (const auto &a : args) {
        static const char zero = 0;
        if (a.empty())
            CommWrite(session_, &zero, 1, 0, nullptr);
        else
            CommWrite(session_, a.data(), (uint32_t)a.size(), 0, nullptr);
    }
}

void TestClient::SendMessage(const std::string &bytes)
{
    CommWrite(session_, bytes.data(), (uint32_t)bytes.size(), 0, nullptr);
}

void TestClient::Send(uint32_t command, const std::vector<std::string> &args)
{
    SendRaw(command, (uint32_t)args.size(), args);
}

bool TestClient::ReadMessage(std::string &out)
{
    out.clear();
    if (session_ == nullptr)
        return false;
    for (;;) {
        char buf[4096];
        uint32_t len = sizeof buf;
        uint16_t rc = CommRead(session_, buf, &len, 0, nullptr);
        if (rc != COMM_OK && rc != COMM_MORE)
            return false;
        out.append(buf, len);
        if (rc == COMM_OK)
            return true;
        if (out.size() > 65536)
            return false;
    }
}

Reply TestClient::Call(uint32_t command, const std::vector<std::string> &args, int kind)
{
    Reply r;
    Send(command, args);
    if (!ReadMessage(r.code))
        return r;
    if (r.code != "0") {
        ReadMessage(r.message);
        return r;
    }
    if (kind == 1) {
        std::string v;
        ReadMessage(v);
        r.values.push_back(v);
    } else if (kind == 2) {
        std::string count;
        ReadMessage(count);
        r.values.push_back(count);
        unsigned long n = strtoul(count.c_str(), nullptr, 10);
        for (unsigned long i = 0; i < n && i < 10000; i++) {
            std::string v;
            ReadMessage(v);
            r.values.push_back(v);
        }
    }
    return r;
}

std::string UniqueConnectionName()
{
    static int counter = 0;
    char name[16];
    // 'K', 5 digits of the pid, 2 of a counter: unique among the tests that run at one time.
    snprintf(name, sizeof name, "K%05d%02d", (int)(getpid() % 100000), counter++ % 100);
    return name;
}
