/*
 * main.cpp: the pmapp command line. Reads the template, reports its first error with the line,
 * and (unless --check) runs it on the desktop.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "checks.h"
#include "eventlog.h"
#include "host.h"
#include "parser.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: pmapp [--template] TEMPLATE [--log FILE]\n       pmapp --check TEMPLATE\n");
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  const char *file = nullptr;
  const char *log = nullptr;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--log") == 0) {
      if (++i >= argc) return Usage();
      log = argv[i];
    } else if (std::strcmp(argv[i], "--template") == 0) {   // the file, named as an option
      if (++i >= argc || file) return Usage();
      file = argv[i];
    } else if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return Usage();
    } else if (!file) {
      file = argv[i];
    } else {
      return Usage();
    }
  }
  if (!file) return Usage();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pmapp: cannot read %s\n", file);
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  pmapp::Template tpl;
  pmapp::ParseError err;
  if (!pmapp::ParseTemplate(ss.str(), tpl, err) || !pmapp::CheckOpensAWindow(tpl, err)) {
    std::fprintf(stderr, "%s\n", pmapp::FormatError(file, err).c_str());
    return 2;
  }
  if (check) return 0;
  pmapp::EventLog events;
  if (!events.Open(log ? log : "")) {
    std::fprintf(stderr, "pmapp: cannot write the log %s\n", log);
    return 1;
  }
  pmapp::Host host(std::move(tpl), file, events);
  return host.Run();
}
