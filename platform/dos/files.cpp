/*
 * files.cpp: file handles. DosOpen with its open actions (fail, open, replace if the file exists;
 * fail or create if it does not), access modes, sharing modes and initial size; DosRead, DosWrite,
 * DosClose, DosSetFilePtr, DosSetFileSize, DosDelete, DosQueryFileInfo, DosQueryPathInfo.
 *
 * A file handle is the Linux descriptor. Only descriptors that DosOpen returned and the three
 * standard ones are accepted, so a stray handle cannot reach the library's own descriptors.
 *
 * Sharing modes work across processes with open-file-description locks on four marker bytes far
 * beyond any real data: every open holds a shared lock on "I read", "I write", "I deny reading",
 * "I deny writing" as it applies, and then looks for a conflicting marker of another open. Since
 * each side sets its markers before it looks, two racing opens cannot both miss each other.
 * Shared locks need a readable descriptor: a write-only open takes its markers on a second,
 * read-only descriptor, and where even that cannot be opened it takes none (it still honours the
 * markers of others).
 */
#include "dosint.h"

#include "bsedos.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace {

constexpr off_t kMarkerBase = 0x7fffffff00000000LL;
enum Marker { kReads = 0, kWrites = 1, kDeniesRead = 2, kDeniesWrite = 3 };

struct OpenFile {
  ULONG access;          // OPEN_ACCESS_
  int lockFd;            // descriptor holding the sharing markers (the file's own, another, or -1)
  bool regular = false;  // a regular file: reads are filled until the end of the file
};

std::mutex g_lock;
// Never destroyed: exit routines may still use handles while the process ends.
std::map<int, OpenFile> &g_files = *new std::map<int, OpenFile>;

bool SetMarker(int fd, Marker m) {
  struct flock fl = {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kMarkerBase + m;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when an open other than the one of `fd` holds marker m.
bool OtherHolds(int fd, Marker m) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kMarkerBase + m;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;  // no locks on this file system
  return fl.l_type != F_UNLCK;
}

// Sets this open's markers on lockFd and checks them against the others' (seen through fd).
bool SharingAllows(int fd, int lockFd, ULONG access, ULONG share) {
  bool reads = access != OPEN_ACCESS_WRITEONLY;
  bool writes = access != OPEN_ACCESS_READONLY;
  bool denyRead = share == OPEN_SHARE_DENYREAD || share == OPEN_SHARE_DENYREADWRITE;
  bool denyWrite = share == OPEN_SHARE_DENYWRITE || share == OPEN_SHARE_DENYREADWRITE;
  if (lockFd >= 0) {
    if (reads) SetMarker(lockFd, kReads);
    if (writes) SetMarker(lockFd, kWrites);
    if (denyRead) SetMarker(lockFd, kDeniesRead);
    if (denyWrite) SetMarker(lockFd, kDeniesWrite);
  }
  int probe = lockFd >= 0 ? lockFd : fd;
  if (reads && OtherHolds(probe, kDeniesRead)) return false;
  if (writes && OtherHolds(probe, kDeniesWrite)) return false;
  if (denyRead && OtherHolds(probe, kReads)) return false;
  if (denyWrite && OtherHolds(probe, kWrites)) return false;
  return true;
}

bool ParentExists(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

APIRET OpenErrno(int e, const std::string &path) {
  switch (e) {
    case ENOENT: return ParentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    default: return ERROR_OPEN_FAILED;
  }
}

APIRET IoErrno(int e, APIRET other) {
  switch (e) {
    case EBADF: return ERROR_ACCESS_DENIED;  // the handle is valid, so it lacks the access
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case EINTR: return ERROR_INTERRUPT;
    default: return other;
  }
}

// Looks up a handle; the standard handles are always known (access unchecked).
bool Known(HFILE h, OpenFile *of) {
  if (h <= 2) {
    struct stat st;
    if (of) *of = {OPEN_ACCESS_READWRITE, -1, fstat((int)h, &st) == 0 && S_ISREG(st.st_mode)};
    return true;
  }
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_files.find(static_cast<int>(h));
  if (it == g_files.end()) return false;
  if (of) *of = it->second;
  return true;
}

void ToFileStatus(const struct stat &st, FILESTATUS3 *fs) {
  auto conv = [](time_t t, FDATE &d, FTIME &tm) {
    struct tm lt;
    localtime_r(&t, &lt);
    int y = lt.tm_year + 1900 - 1980;
    d.year = static_cast<USHORT>(y < 0 ? 0 : (y > 127 ? 127 : y));
    d.month = static_cast<USHORT>(lt.tm_mon + 1);
    d.day = static_cast<USHORT>(lt.tm_mday);
    tm.hours = static_cast<USHORT>(lt.tm_hour);
    tm.minutes = static_cast<USHORT>(lt.tm_min);
    tm.twosecs = static_cast<USHORT>(lt.tm_sec / 2);
  };
  conv(st.st_ctime, fs->fdateCreation, fs->ftimeCreation);
  conv(st.st_atime, fs->fdateLastAccess, fs->ftimeLastAccess);
  conv(st.st_mtime, fs->fdateLastWrite, fs->ftimeLastWrite);
  auto cap = [](long long v) { return static_cast<ULONG>(v > 0xffffffffLL ? 0xffffffffLL : v); };
  fs->cbFile = cap(st.st_size);
  fs->cbFileAlloc = cap(static_cast<long long>(st.st_blocks) * 512);
  fs->attrFile = FILE_NORMAL;
  if (S_ISDIR(st.st_mode)) fs->attrFile |= FILE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) fs->attrFile |= FILE_READONLY;
}

}  // namespace

APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile,
                        ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PVOID) {
  if (!pszFileName || !phf || !pulAction) return ERROR_INVALID_PARAMETER;
  ULONG access = fsOpenMode & 0x7;
  ULONG share = fsOpenMode & 0x70;
  ULONG ifExists = fsOpenFlags & 0x0f;
  ULONG ifNew = (fsOpenFlags >> 4) & 0x0f;
  if (access > OPEN_ACCESS_READWRITE) return ERROR_INVALID_ACCESS;
  if (share < OPEN_SHARE_DENYREADWRITE || share > OPEN_SHARE_DENYNONE) return ERROR_INVALID_ACCESS;
  if (ifExists > OPEN_ACTION_REPLACE_IF_EXISTS || ifNew > 1 || (fsOpenFlags & ~0xffu) ||
      (ifExists == 0 && ifNew == 0))
    return ERROR_INVALID_PARAMETER;
  if (fsOpenMode & OPEN_FLAGS_DASD) return ERROR_NOT_SUPPORTED;
  if (dos::IsDeviceName(pszFileName))
    return dos::OpenDevice(pszFileName, phf, pulAction, fsOpenFlags);

  std::string path;
  APIRET rc = dos::ResolvePath(pszFileName, path);
  if (rc != NO_ERROR) return rc;

  int flags = O_CLOEXEC | O_NOCTTY;
  flags |= access == OPEN_ACCESS_READONLY    ? O_RDONLY
           : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY
                                             : O_RDWR;
  if (fsOpenMode & OPEN_FLAGS_WRITE_THROUGH) flags |= O_DSYNC;
  mode_t mode = (ulAttribute & FILE_READONLY) ? 0444 : 0666;

  int fd = -1;
  ULONG action = 0;
  for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
      if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
      // a pipe opens at once, with or without a writer, and then reads as usual
      bool fifo = S_ISFIFO(st.st_mode);
      fd = open(path.c_str(), flags | (fifo ? O_NONBLOCK : 0));
      if (fd < 0 && errno != ENOENT) return OpenErrno(errno, path);
      if (fd >= 0 && fifo) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      action = ifExists == OPEN_ACTION_OPEN_IF_EXISTS ? FILE_EXISTED : FILE_TRUNCATED;
    } else {
      if (errno != ENOENT) return OpenErrno(errno, path);
      if (!ParentExists(path)) return ERROR_PATH_NOT_FOUND;
      if (ifNew != 1) return ERROR_OPEN_FAILED;
      fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
      if (fd < 0 && errno != EEXIST) return OpenErrno(errno, path);
      action = FILE_CREATED;
    }
  }
  if (fd < 0) return ERROR_OPEN_FAILED;  // the file kept appearing and vanishing

  int lockFd = fd;
  if (access == OPEN_ACCESS_WRITEONLY) lockFd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (!SharingAllows(fd, lockFd, access, share)) {
    if (lockFd >= 0 && lockFd != fd) close(lockFd);
    close(fd);
    if (action == FILE_CREATED) unlink(path.c_str());
    return ERROR_SHARING_VIOLATION;
  }
  if (action == FILE_TRUNCATED || (action == FILE_CREATED && cbFile > 0)) {
    if ((action == FILE_TRUNCATED && ftruncate(fd, 0) != 0) ||
        ftruncate(fd, static_cast<off_t>(cbFile)) != 0) {
      int e = errno;
      if (lockFd >= 0 && lockFd != fd) close(lockFd);
      close(fd);
      if (action == FILE_CREATED) unlink(path.c_str());
      return e == ENOSPC || e == EFBIG ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    }
  }
  {
    std::lock_guard<std::mutex> g(g_lock);
    struct stat st;
    g_files[fd] = OpenFile{access, lockFd, fstat(fd, &st) == 0 && S_ISREG(st.st_mode)};
  }
  *phf = static_cast<HFILE>(fd);
  *pulAction = action;
  return NO_ERROR;
}

APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
  OpenFile of;
  if (!Known(hFile, &of)) return ERROR_INVALID_HANDLE;
  if (!pcbActual || (!pBuffer && cbRead)) return ERROR_INVALID_PARAMETER;
  *pcbActual = 0;
  if (of.access == OPEN_ACCESS_WRITEONLY) return ERROR_ACCESS_DENIED;
  int fd = static_cast<int>(hFile);
  bool regular = of.regular;
  char *p = static_cast<char *>(pBuffer);
  ULONG done = 0;
  while (done < cbRead) {
    ssize_t n = read(fd, p + done, cbRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (done > 0) break;
      return IoErrno(errno, ERROR_READ_FAULT);
    }
    done += static_cast<ULONG>(n);
    if (n == 0 || !regular) break;  // end of file, or whatever a pipe or device had
  }
  *pcbActual = done;
  return NO_ERROR;
}

APIRET APIENTRY DosWrite(HFILE hFile, const void *pBuffer, ULONG cbWrite, PULONG pcbActual) {
  OpenFile of;
  if (!Known(hFile, &of)) return ERROR_INVALID_HANDLE;
  if (!pcbActual || (!pBuffer && cbWrite)) return ERROR_INVALID_PARAMETER;
  *pcbActual = 0;
  if (of.access == OPEN_ACCESS_READONLY && hFile > 2) return ERROR_ACCESS_DENIED;
  const char *p = static_cast<const char *>(pBuffer);
  ULONG done = 0;
  while (done < cbWrite) {
    ssize_t n = write(static_cast<int>(hFile), p + done, cbWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *pcbActual = done;
      return IoErrno(errno, ERROR_WRITE_FAULT);
    }
    done += static_cast<ULONG>(n);
  }
  *pcbActual = done;
  return NO_ERROR;
}

APIRET APIENTRY DosClose(HFILE hFile) {
  if (dos::CloseDevice(hFile)) return NO_ERROR;
  int fd = static_cast<int>(hFile);
  if (hFile > 2) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_files.find(fd);
    if (it == g_files.end()) return ERROR_INVALID_HANDLE;
    if (it->second.lockFd >= 0 && it->second.lockFd != fd) close(it->second.lockFd);
    g_files.erase(it);
  }
  close(fd);  // the entry is gone, so even an interrupted close leaves no handle behind
  return NO_ERROR;
}

APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
  if (!Known(hFile, nullptr)) return ERROR_INVALID_HANDLE;
  int whence = method == FILE_BEGIN     ? SEEK_SET
               : method == FILE_CURRENT ? SEEK_CUR
               : method == FILE_END     ? SEEK_END
                                        : -1;
  if (whence < 0) return ERROR_INVALID_FUNCTION;
  int fd = static_cast<int>(hFile);
  off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0) return errno == ESPIPE ? ERROR_SEEK_ON_DEVICE : ERROR_INVALID_HANDLE;
  off_t base = here;
  if (whence == SEEK_SET) {
    base = 0;
  } else if (whence == SEEK_END) {
    struct stat st;
    if (fstat(fd, &st) != 0) return ERROR_SEEK;
    base = st.st_size;
  }
  off_t target = base + ib;
  if (target < 0) return ERROR_NEGATIVE_SEEK;
  if (target > static_cast<off_t>(0xffffffffLL)) return ERROR_SEEK;
  if (lseek(fd, target, SEEK_SET) < 0) return ERROR_SEEK;
  if (ibActual) *ibActual = static_cast<ULONG>(target);
  return NO_ERROR;
}

APIRET APIENTRY DosSetFileSize(HFILE hFile, ULONG cbSize) {
  OpenFile of;
  if (!Known(hFile, &of)) return ERROR_INVALID_HANDLE;
  if (of.access == OPEN_ACCESS_READONLY) return ERROR_ACCESS_DENIED;
  if (ftruncate(static_cast<int>(hFile), static_cast<off_t>(cbSize)) != 0)
    return errno == ENOSPC || errno == EFBIG ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
  return NO_ERROR;
}

APIRET APIENTRY DosDelete(PCSZ pszFile) {
  if (!pszFile) return ERROR_INVALID_PARAMETER;
  std::string path;
  APIRET rc = dos::ResolvePath(pszFile, path);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return OpenErrno(errno, path);
  if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  if (unlink(path.c_str()) != 0) return OpenErrno(errno, path);
  return NO_ERROR;
}

APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf) {
  if (!Known(hf, nullptr)) return ERROR_INVALID_HANDLE;
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (!pInfo || cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
  struct stat st;
  if (fstat(static_cast<int>(hf), &st) != 0) return ERROR_INVALID_HANDLE;
  ToFileStatus(st, static_cast<FILESTATUS3 *>(pInfo));
  return NO_ERROR;
}

APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfo,
                                 ULONG cbInfoBuf) {
  if (!pszPathName) return ERROR_INVALID_PARAMETER;
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (!pInfo || cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
  std::string path;
  APIRET rc = dos::ResolvePath(pszPathName, path);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return OpenErrno(errno, path);
  ToFileStatus(st, static_cast<FILESTATUS3 *>(pInfo));
  return NO_ERROR;
}
