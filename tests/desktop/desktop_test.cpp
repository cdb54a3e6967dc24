// desktop_test.cpp: the desktop core across processes. Each test starts a private desktop and
// one or more probe programs (probe.cpp) and drives them command by command.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pmtesting.h"

namespace {

// One probe program on the desktop, driven line by line.
struct Probe {
  pmtest::Desktop &desk;
  pmtest::Desktop::Piped p;
  std::string pid;
  explicit Probe(pmtest::Desktop &d) : desk(d) {
    p = d.SpawnPiped("desktop_probe");
    std::string line;
    if (pmtest::ReadLine(p.out, line, 10000) && line.rfind("ready ", 0) == 0) pid = line.substr(6);
  }
  bool ok() const { return !pid.empty(); }
  std::string operator()(const std::string &cmd, int timeoutMs = 10000) {
    if (!pmtest::WriteAll(p.in, cmd + "\n")) return "<write failed>";
    std::string line;
    if (!pmtest::ReadLine(p.out, line, timeoutMs)) return "<no answer>";
    return line;
  }
};

std::vector<std::string> Words(const std::string &s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  std::string x;
  while (in >> x) w.push_back(x);
  return w;
}

TEST(Desktop, ProbeStartsAndQueriesDesktop) {
  pmtest::Desktop desk;
  ASSERT_TRUE(desk.ok()) << desk.error();
  Probe a(desk);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a("desktop"), "80000001 80000002");
  EXPECT_EQ(a("sysval 20"), "1024");
}

}  // namespace
