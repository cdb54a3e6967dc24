/*
 * main.cpp: the pmapp command line. Reads the template, reports its first error with the line,
 * and (unless --check) runs it on the desktop.
 */
#include <getopt.h>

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

const char kUsage[] =
    "usage: pmapp [--template] TEMPLATE [--log FILE]\n"
    "       pmapp --check TEMPLATE\n";

const char kHelp[] =
    "usage: pmapp [--template] TEMPLATE [--log FILE]\n"
    "       pmapp --check TEMPLATE\n"
    "\n"
    "The template-driven application host: builds the windows of TEMPLATE on the desktop named\n"
    "by PMDESK, gives them the template's behaviour and writes an event log (docs/pmapp.md has\n"
    "the template format and the log lines).\n"
    "\n"
    "Options:\n"
    "  --template TEMPLATE  the template file (may also be given without the option)\n"
    "  --log FILE           write the event log to FILE [standard output]\n"
    "  --check              only read the template: exit 0 when it is good\n"
    "  -h, --help           this text\n"
    "  -V, --version        the version\n"
    "\n"
    "Exit codes: 0 the program ended normally (all main windows closed, or QUIT), or --check\n"
    "found the template good; 1 the template file cannot be read or the log cannot be written;\n"
    "2 bad usage, or the template has an error (one line on standard error,\n"
    "FILE:LINE: error: TEXT); 3 the desktop cannot be reached, goes away while pmapp runs, or a\n"
    "window that opens at start cannot be built.\n";

int Usage(const std::string &what) {
  std::fprintf(stderr, "pmapp: %s\n%sTry 'pmapp --help'.\n", what.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  const char *file = nullptr;
  const char *log = nullptr;
  bool check = false;
  // clang-format off
  static const option kOptions[] = {
      {"template", required_argument, nullptr, 't'}, {"log", required_argument, nullptr, 'l'},
      {"check", no_argument, nullptr, 'c'},          {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},        {nullptr, 0, nullptr, 0},
  };
  // clang-format on
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":hV", kOptions, nullptr)) != -1) {
    switch (c) {
      case 'h': std::fputs(kHelp, stdout); return 0;
      case 'V': std::printf("pmapp %s\n", KIRV_RELEASE); return 0;
      case 'l': log = optarg; break;
      case 'c': check = true; break;
      case 't':
        if (file) return Usage("only one template");
        file = optarg;
        break;
      case ':': return Usage(std::string(argv[optind - 1]) + " needs a value");
      default: return Usage(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  for (int i = optind; i < argc; i++) {
    if (file) return Usage(std::string("only one template ('") + argv[i] + "' is one too many)");
    file = argv[i];
  }
  if (!file) return Usage("no template given");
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
