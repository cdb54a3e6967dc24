// pmclip.cpp: the clipboard's text from a shell, for tests and users: prints the text on the
// clipboard of the desktop named by PMDESK, or puts one there. `pmdesk --clipboard NAME [TEXT]`
// runs it for the desktop NAME.
//
//   pmclip          prints the clipboard's CF_TEXT as it is (no line end added)
//   pmclip TEXT     puts TEXT on the clipboard (an empty argument: an empty text)
// Exit codes: 0 done; 1 the clipboard has no text; 2 it could not be opened or written;
// 3 the desktop cannot be reached; 4 bad command line.

#include <cstdio>
#include <string>

#include "os2.h"
#include "plat.h"

int main(int argc, char **argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: pmclip [TEXT]\n");
    return 4;
  }
  HAB hab = WinInitialize(0);
  if (!hab) {
    std::fprintf(stderr, "pmclip: cannot reach the desktop\n");
    return 3;
  }
  int rc = 0;
  if (argc == 2) {
    if (!plat::PutClipboardText(hab, argv[1])) {
      std::fprintf(stderr, "pmclip: cannot write the clipboard\n");
      rc = 2;
    }
  } else if (!WinOpenClipbrd(hab)) {
    std::fprintf(stderr, "pmclip: cannot open the clipboard\n");
    rc = 2;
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
