// screenshot.cpp: pmdesk --screenshot NAME FILE.png [--window HWND]: joins a running desktop as
// a program would (HELLO on a process connection, which hands over the window table and the
// arena), maps the screen read-only and writes it, or the part of the screen where one window
// is (clipped by its parents and the screen), as a PNG file.

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "arena.h"
#include "deskproto.h"
#include "desktop.h"
#include "os2def.h"
#include "pngfile.h"
#include "wintable.h"

namespace pmdesk {

namespace {

// Connects and says HELLO; returns the connection and the two descriptors, or -1.
int Join(const std::string &name, int &tableFd, int &arenaFd) {
  std::string a = plat::proto::DesktopAddress(name);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  memcpy(sa.sun_path, a.data(), a.size());
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, (sockaddr *)&sa, (socklen_t)(offsetof(sockaddr_un, sun_path) + a.size()))) {
    close(fd);
    return -1;
  }
  plat::proto::Hello h{};
  h.h = {plat::proto::HELLO, sizeof h};
  h.kind = plat::proto::kProcess;
  h.pid = h.tid = (uint32_t)getpid();
  char buf[256];
  alignas(cmsghdr) char cbuf[CMSG_SPACE(4 * sizeof(int))];
  iovec iov{buf, sizeof buf};
  msghdr mh{};
  mh.msg_iov = &iov;
  mh.msg_iovlen = 1;
  mh.msg_control = cbuf;
  mh.msg_controllen = sizeof cbuf;
  tableFd = arenaFd = -1;
  if (send(fd, &h, sizeof h, MSG_NOSIGNAL) != (ssize_t)sizeof h ||
      recvmsg(fd, &mh, MSG_CMSG_CLOEXEC) <= 0) {
    close(fd);
    return -1;
  }
  int got[4], n = 0;
  for (cmsghdr *cm = CMSG_FIRSTHDR(&mh); cm; cm = CMSG_NXTHDR(&mh, cm))
    if (cm->cmsg_type == SCM_RIGHTS)
      for (size_t k = 0; k < (cm->cmsg_len - CMSG_LEN(0)) / sizeof(int) && n < 4; k++)
        got[n++] = ((int *)CMSG_DATA(cm))[k];
  if (n >= 2) {
    tableFd = got[0];
    arenaFd = got[1];
  }
  for (int k = 2; k < n; k++) close(got[k]);
  return fd;
}

}  // namespace

int Screenshot(const std::string &name, const std::string &file, const char *window) {
  int tableFd, arenaFd;
  int fd = Join(name, tableFd, arenaFd);
  if (fd < 0 || tableFd < 0) {
    fprintf(stderr, "pmdesk: no desktop %s\n", name.c_str());
    if (fd >= 0) close(fd);
    return 1;
  }
  auto *t = static_cast<const plat::Table *>(
      mmap(nullptr, plat::kTableBytes, PROT_READ, MAP_SHARED, tableFd, 0));
  void *bits = MAP_FAILED;
  if (t != MAP_FAILED && t->hdr.screenBytes)
    bits = mmap(nullptr, t->hdr.screenBytes, PROT_READ, MAP_SHARED, arenaFd,
                (off_t)(t->hdr.screenAddr - plat::kArenaBase));
  int rc = 1;
  if (bits == MAP_FAILED) {
    fprintf(stderr, "pmdesk: cannot map the screen of %s\n", name.c_str());
  } else {
    const plat::TableHeader &hd = t->hdr;
    gpi::Surface s;
    s.Attach(static_cast<uint8_t *>(bits), hd.screenCx, hd.screenCy, hd.screenBits);
    RECTL r{0, 0, hd.screenCx, hd.screenCy};
    std::string err;
    if (window) {
      uint32_t h = (uint32_t)strtoul(window, nullptr, 0);
      // the window's place on the screen, cut by every parent; read under the table's lock
      bool ok = plat::SeqRead(t, [&] {
        const plat::WinRec *w = plat::RecOf(t, h);
        if (!w) return false;
        RECTL box{0, 0, w->cx, w->cy};
        for (const plat::WinRec *p = w; p; p = plat::RecOf(t, p->parent)) {
          box.xLeft += p->x;
          box.xRight += p->x;
          box.yBottom += p->y;
          box.yTop += p->y;
          const plat::WinRec *up = plat::RecOf(t, p->parent);
          if (!up) break;
          box.xLeft = std::max<LONG>(box.xLeft, 0);
          box.yBottom = std::max<LONG>(box.yBottom, 0);
          box.xRight = std::min<LONG>(box.xRight, up->cx);
          box.yTop = std::min<LONG>(box.yTop, up->cy);
        }
        r = box;
        return true;
      });
      if (!ok) err = std::string("no window ") + window;
      r.xLeft = std::max<LONG>(r.xLeft, 0);
      r.yBottom = std::max<LONG>(r.yBottom, 0);
      r.xRight = std::min<LONG>(r.xRight, hd.screenCx);
      r.yTop = std::min<LONG>(r.yTop, hd.screenCy);
    }
    if (err.empty())
      err = gpi::WritePng(s, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, file);
    if (!err.empty())
      fprintf(stderr, "pmdesk: %s\n", err.c_str());
    else
      rc = 0;
  }
  if (bits != MAP_FAILED) munmap(bits, t->hdr.screenBytes);
  if (t != MAP_FAILED) munmap(const_cast<plat::Table *>(t), plat::kTableBytes);
  close(tableFd);
  close(arenaFd);
  close(fd);
  return rc;
}

}  // namespace pmdesk
