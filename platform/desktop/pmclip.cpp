// pmclip.cpp: the clipboard's text from a shell, for tests and users: prints the text on the
// clipboard of the desktop named by PMDESK, or puts one there. `pmdesk --clipboard NAME [TEXT]`
// runs it for the desktop NAME.
//
//   pmclip          prints the clipboard's CF_TEXT as it is (no line end added)
//   pmclip TEXT     puts TEXT on the clipboard (an empty argument: an empty text)
// Exit codes: 0 done; 1 the clipboard has no text; 2 bad command line; 3 the desktop cannot
// be reached; 4 the clipboard could not be opened or written.

#include <getopt.h>

#include <cstdio>
#include <string>

#include "os2.h"
#include "plat.h"

namespace {

const char kHelp[] =
    "usage: pmclip [TEXT]\n"
    "\n"
    "Prints the text on the clipboard of the desktop named by PMDESK as it is (no line end\n"
    "added), or puts TEXT there (an empty argument: an empty text). pmdesk --clipboard NAME\n"
    "[TEXT] runs it for the desktop NAME. A TEXT that starts with '-' goes after '--'.\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "\n"
    "Exit codes: 0 done; 1 the clipboard has no text; 2 bad usage; 3 the desktop cannot be\n"
    "reached; 4 the clipboard could not be opened or written.\n";

int Usage(const std::string &what) {
  std::fprintf(stderr, "pmclip: %s\nusage: pmclip [TEXT]\nTry 'pmclip --help'.\n", what.c_str());
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {nullptr, 0, nullptr, 0}};
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, "+hV", kOptions, nullptr)) != -1) {
    if (c == 'h') {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (c == 'V') {
      std::printf("pmclip %s\n", KIRV_RELEASE);
      return 0;
    }
    return Usage(std::string("unknown option '") + argv[optind - 1] + "'");
  }
  if (argc - optind > 1) return Usage("at most one text");
  const char *text = optind < argc ? argv[optind] : nullptr;
  HAB hab = WinInitialize(0);
  if (!hab) {
    std::fprintf(stderr, "pmclip: cannot reach the desktop\n");
    return 3;
  }
  int rc = 0;
  if (text) {
    if (!plat::PutClipboardText(hab, text)) {
      std::fprintf(stderr, "pmclip: cannot write the clipboard\n");
      rc = 4;
    }
  } else if (!WinOpenClipbrd(hab)) {
    std::fprintf(stderr, "pmclip: cannot open the clipboard\n");
    rc = 4;
  } else {
    WinCloseClipbrd(hab);
    std::string text;
    if (plat::GetClipboardText(hab, text)) {
      std::fwrite(text.data(), 1, text.size(), stdout);
    } else {
      std::fprintf(stderr, "pmclip: no text on the clipboard\n");
      rc = 1;
    }
  }
  WinTerminate(hab);
  return rc;
}
