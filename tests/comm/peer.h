// peer.h: helpers of the two-process tests. A private directory per test (runtime directory,
// names file, key files) so that parallel tests never meet; helper processes with a deadline
// that are killed when they overrun; and the test server, a small listener that speaks the
// protocol through comm/ the way the real server does.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "comm.h"

namespace peer {

// A private directory: <dir>/run is the runtime directory (0700), <dir>/names the names file.
// The constructor points DACOMM_RUNTIME_DIR and DACOMM_NAMES at them.
class TestDir {
  public:
    TestDir();
    ~TestDir();
    const std::string &path() const
    {
        return dir_;
    }
    std::string run() const
    {
        return dir_ + "/run";
    }
    std::string names() const
    {
        return dir_ + "/names";
    }
    // Writes a key file of n random bytes with the given mode; returns its path.
    std::string Key(const std::string &file, size_t n = 32, int mode = 0600) const;
    // Appends a names file line: name tcp:127.0.0.1:port key=keyPath.
    void AddTcp(const std::string &name, int port, const std::string &keyPath) const;
    void WriteNames(const std::string &text) const;

  private:
    std::string dir_;
};

// A TCP port that was free a moment ago.
int FreePort();

// Runs fn in a child process; its result is the exit code.
pid_t Spawn(const std::function<int()> &fn);

// The child's exit code, 128 + signal when it was killed by one, or -1 when it did not end
// within ms (it is then killed).
int WaitExit(pid_t pid, int ms);

// Kills a child if it still runs and reaps it.
void Kill(pid_t pid);

// Waits until the listener of name accepts connections (local: its socket exists; TCP: a
// connection succeeds, which the listener drops as a failed start). False on timeout.
bool WaitListening(const TestDir &d, const std::string &name, int tcpPort = 0, int ms = 5000);

// The test server: listens under name, sends the greeting and answers requests until the
// session ends. Commands:
//   1 echo: reply 0 and the first argument as a value
//   2 list: reply 0 and the arguments as a list
//   3 bulk: reply 0, then as many bytes as the first argument says, in 1001-byte messages,
//           then the end marker (byte i is i % 251)
//   4 not found: reply 4 without a text
//   other: reply 25
// Returns 0 when the session ended, 1 when the open failed.
int Serve(const std::string &name);

// Connects and runs the protocol's start on the calling side; retries while nobody listens.
uint16_t Open(CommSession **s, const std::string &name, int trace = 0, int ms = 5000);

// Raw helpers for hostile peers.
int ConnectLocal(const TestDir &d, const std::string &name); // -1 on failure
int ConnectTcp(int port);                                    // -1 on failure
bool SendBytes(int fd, const std::string &bytes);
// Reads up to n bytes within ms; returns what came (stops early at end of stream).
std::string RecvUpTo(int fd, size_t n, int ms);
// True when the peer closed the connection within ms (all data before the close is read).
bool ClosedWithin(int fd, int ms);
// One framed message as it travels on the stream.
std::string Frame(const std::string &payload);
std::string Le32(uint32_t v);

// A man in the middle for one TCP connection: listens on port(), and forwards the first caller
// to 127.0.0.1:toPort and back, in a thread. It records what the caller sent, and on request
// flips one byte of the next piece it forwards in one direction.
class Proxy {
  public:
    explicit Proxy(int toPort);
    ~Proxy(); // ends the connection and the thread
    int port() const
    {
        return port_;
    }
    void FlipNextFromCaller()
    {
        flip_ = 1;
    }
    void FlipNextFromListener()
    {
        flip_ = 2;
    }
    bool Flipped() const
    {
        return flip_ == 3;
    }
    std::string FromCaller(); // what the caller sent so far
  private:
    void Run();
    int toPort_, port_ = 0, listenFd_ = -1, stopFd_[2] = {-1, -1};
    std::atomic<int> flip_{0}; // 1 caller's next piece, 2 listener's, 3 done
    std::mutex lock_;
    std::string fromCaller_;
    std::thread thread_;
};

} // namespace peer
