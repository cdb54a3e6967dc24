/*
 * test_files.cpp: DosOpen's open actions, access and sharing modes (in one process and across
 * two), initial size, and reading, writing, seeking and closing through file handles.
 */
#include "os2.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace dostest;

namespace {

class Files : public ::testing::Test {
  protected:
    TempDir tmp;
    std::string file = tmp / "f.dat";
};

constexpr ULONG kFailIfNew = OPEN_ACTION_FAIL_IF_NEW;
constexpr ULONG kCreate = OPEN_ACTION_CREATE_IF_NEW;
constexpr ULONG kOpen = OPEN_ACTION_OPEN_IF_EXISTS;
constexpr ULONG kReplace = OPEN_ACTION_REPLACE_IF_EXISTS;
constexpr ULONG kRW = OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE;

TEST_F(Files, OpenActions)
{
    struct Case {
        const char *what;
        bool exists; // the file exists beforehand with "old!" in it
        ULONG flags;
        ULONG size; // initial size asked for
        APIRET rc;
        ULONG action;
        const char *after; // the file's contents afterwards, nullptr: no file
    } cases[] = {
        {"missing, fail if new", false, kFailIfNew | kOpen, 0, ERROR_OPEN_FAILED, 0, nullptr},
        {"missing, create", false, kCreate | OPEN_ACTION_FAIL_IF_EXISTS, 0, NO_ERROR, FILE_CREATED,
         ""},
        {"missing, create with size", false, kCreate | kReplace, 5, NO_ERROR, FILE_CREATED,
         "\0\0\0\0\0"},
        {"exists, fail if exists", true, kCreate | OPEN_ACTION_FAIL_IF_EXISTS, 0, ERROR_OPEN_FAILED,
         0, "old!"},
        {"exists, open", true, kFailIfNew | kOpen, 9, NO_ERROR, FILE_EXISTED,
         "old!"}, // size ignored
        {"exists, replace", true, kCreate | kReplace, 0, NO_ERROR, FILE_TRUNCATED, ""},
        {"exists, replace with size", true, kReplace, 3, NO_ERROR, FILE_TRUNCATED, "\0\0\0"},
        {"no action at all", true, 0, 0, ERROR_INVALID_PARAMETER, 0, "old!"},
        {"unknown action", true, 0x03, 0, ERROR_INVALID_PARAMETER, 0, "old!"},
    };
    for (const auto &c : cases) {
        std::remove(file.c_str());
        if (c.exists)
            WriteFile(file, "old!");
        HFILE h = 0;
        ULONG action = 0;
        APIRET rc = DosOpen(file.c_str(), &h, &action, c.size, FILE_NORMAL, c.flags, kRW, nullptr);
        EXPECT_EQ(rc, c.rc) << c.what;
        if (rc == NO_ERROR) {
            EXPECT_EQ(action, c.action) << c.what;
            EXPECT_EQ(DosClose(h), NO_ERROR);
        }
        if (c.after) {
            size_t n = c.after[0] ? strlen(c.after) : (c.size ? c.size : 0);
            EXPECT_EQ(ReadFile(file), std::string(c.after, n)) << c.what;
        } else {
            EXPECT_FALSE(fs::exists(file)) << c.what;
        }
    }
}

TEST_F(Files, OpenErrors)
{
    HFILE h;
    ULONG action;
    auto open = [&](const std::string &path, ULONG flags, ULONG mode) {
        return DosOpen(path.c_str(), &h, &action, 0, FILE_NORMAL, flags, mode, nullptr);
    };
    EXPECT_EQ(open(tmp / "no/such/dir/f", kCreate, kRW), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(open(tmp.path, kOpen, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(open(file, kCreate, 3 | OPEN_SHARE_DENYNONE), ERROR_INVALID_ACCESS);
    EXPECT_EQ(open(file, kCreate, OPEN_ACCESS_READONLY), ERROR_INVALID_ACCESS); // no sharing mode
    EXPECT_FALSE(fs::exists(file));
    // A read-only attribute makes a file that others cannot write.
    ASSERT_EQ(DosOpen(file.c_str(), &h, &action, 0, FILE_READONLY, kCreate, kRW, nullptr),
              NO_ERROR);
    DosClose(h);
    if (geteuid() != 0) {
        EXPECT_EQ(open(file, kOpen, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE),
                  ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(Files, ReadWriteSeekClose)
{
    HFILE h;
    ULONG action, n, pos;
    ASSERT_EQ(DosOpen(file.c_str(), &h, &action, 0, FILE_NORMAL, kCreate | kReplace, kRW, nullptr),
              NO_ERROR);
    ASSERT_EQ(DosWrite(h, "0123456789", 10, &n), NO_ERROR);
    EXPECT_EQ(n, 10u);
    ASSERT_EQ(DosSetFilePtr(h, -4, FILE_END, &pos), NO_ERROR);
    EXPECT_EQ(pos, 6u);
    char buf[32] = {};
    ASSERT_EQ(DosRead(h, buf, sizeof buf, &n), NO_ERROR);
    EXPECT_EQ(std::string(buf, n), "6789");
    ASSERT_EQ(DosRead(h, buf, sizeof buf, &n), NO_ERROR); // at the end: 0 bytes, no error
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(DosSetFilePtr(h, -1, FILE_BEGIN, &pos), ERROR_NEGATIVE_SEEK);
    ASSERT_EQ(DosSetFilePtr(h, 2, FILE_BEGIN, &pos), NO_ERROR);
    ASSERT_EQ(DosSetFilePtr(h, 3, FILE_CURRENT, &pos), NO_ERROR);
    EXPECT_EQ(pos, 5u);
    ASSERT_EQ(DosSetFileSize(h, 7), NO_ERROR);
    FILESTATUS3 st;
    ASSERT_EQ(DosQueryFileInfo(h, FIL_STANDARD, &st, sizeof st), NO_ERROR);
    EXPECT_EQ(st.cbFile, 7u);
    EXPECT_EQ(st.attrFile & FILE_DIRECTORY, 0u);
    EXPECT_EQ(DosClose(h), NO_ERROR);
    EXPECT_EQ(ReadFile(file), "0123456");
    // A closed handle, a handle DosOpen never gave, and a descriptor of the program itself.
    EXPECT_EQ(DosClose(h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosRead(h, buf, 1, &n), ERROR_INVALID_HANDLE);
    int own = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(own, 3);
    EXPECT_EQ(DosRead(static_cast<HFILE>(own), buf, 1, &n), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosClose(static_cast<HFILE>(own)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(fcntl(own, F_GETFD), FD_CLOEXEC); // still open
    close(own);
}

TEST_F(Files, AccessModeIsEnforced)
{
    WriteFile(file, "abc");
    HFILE ro, wo;
    ULONG action, n;
    char buf[4];
    ASSERT_EQ(DosOpen(file.c_str(), &ro, &action, 0, FILE_NORMAL, kOpen,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    ASSERT_EQ(DosOpen(file.c_str(), &wo, &action, 0, FILE_NORMAL, kOpen,
                      OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    EXPECT_EQ(DosWrite(ro, "x", 1, &n), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosRead(wo, buf, 1, &n), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosSetFileSize(ro, 0), ERROR_ACCESS_DENIED);
    DosClose(ro);
    DosClose(wo);
    EXPECT_EQ(ReadFile(file), "abc");
}

TEST_F(Files, SharingModes)
{
    constexpr ULONG RO = OPEN_ACCESS_READONLY, WO = OPEN_ACCESS_WRITEONLY,
                    RW = OPEN_ACCESS_READWRITE;
    constexpr ULONG DRW = OPEN_SHARE_DENYREADWRITE, DW = OPEN_SHARE_DENYWRITE,
                    DR = OPEN_SHARE_DENYREAD, DN = OPEN_SHARE_DENYNONE;
    struct Case {
        ULONG first, second;
        bool allowed;
    } cases[] = {
        {RO | DW, RO | DW, true},  // two readers that keep writers out (the file transfer's open)
        {RO | DW, RW | DN, false}, // ... a writer is kept out
        {RO | DW, WO | DN, false},
        {RW | DW, RO | DN, true},  // a writer denying writers lets readers in
        {RW | DW, RO | DW, false}, // ... but not one that denies the writer already there
        {RW | DW, RW | DW, false},
        {RO | DRW, RO | DN, false},
        {RO | DN, RO | DRW, false},
        {RO | DR, WO | DN, true},
        {RO | DN, RO | DR, false},
        {WO | DN, RO | DW, false}, // a write-only open is seen too
        {WO | DN, WO | DN, true},
        {RW | DN, RW | DN, true},
    };
    WriteFile(file, "data");
    for (const auto &c : cases) {
        HFILE a, b;
        ULONG action;
        ASSERT_EQ(DosOpen(file.c_str(), &a, &action, 0, FILE_NORMAL, kOpen, c.first, nullptr),
                  NO_ERROR);
        APIRET rc = DosOpen(file.c_str(), &b, &action, 0, FILE_NORMAL, kOpen, c.second, nullptr);
        EXPECT_EQ(rc, c.allowed ? NO_ERROR : ERROR_SHARING_VIOLATION)
            << std::hex << "first 0x" << c.first << " second 0x" << c.second;
        if (rc == NO_ERROR)
            DosClose(b);
        DosClose(a);
        // Once the first is closed, the second always opens.
        ASSERT_EQ(DosOpen(file.c_str(), &b, &action, 0, FILE_NORMAL, kOpen, c.second, nullptr),
                  NO_ERROR);
        DosClose(b);
    }
}

TEST_F(Files, RefusedReplaceKeepsTheData)
{
    WriteFile(file, "precious");
    HFILE a, b;
    ULONG action;
    ASSERT_EQ(DosOpen(file.c_str(), &a, &action, 0, FILE_NORMAL, kOpen,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr),
              NO_ERROR);
    EXPECT_EQ(DosOpen(file.c_str(), &b, &action, 0, FILE_NORMAL, kCreate | kReplace, kRW, nullptr),
              ERROR_SHARING_VIOLATION);
    DosClose(a);
    EXPECT_EQ(ReadFile(file), "precious");
}

TEST_F(Files, SharingAcrossProcesses)
{
    WriteFile(file, "data");
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        close(release[1]);
        HFILE h;
        ULONG action;
        char c = DosOpen(file.c_str(), &h, &action, 0, FILE_NORMAL, kOpen,
                         OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr) == NO_ERROR
                     ? 'y'
                     : 'n';
        if (write(ready[1], &c, 1) != 1)
            _exit(1);
        if (read(release[0], &c, 1) < 0)
            _exit(1); // until the parent closes its end
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    HFILE h;
    ULONG action;
    EXPECT_EQ(DosOpen(file.c_str(), &h, &action, 0, FILE_NORMAL, kOpen, kRW, nullptr),
              ERROR_SHARING_VIOLATION);
    ASSERT_EQ(DosOpen(file.c_str(), &h, &action, 0, FILE_NORMAL, kOpen,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr),
              NO_ERROR);
    DosClose(h);
    close(release[1]);
    int status;
    waitpid(child, &status, 0);
    close(ready[0]);
    EXPECT_EQ(DosOpen(file.c_str(), &h, &action, 0, FILE_NORMAL, kOpen, kRW, nullptr), NO_ERROR);
    DosClose(h);
}

TEST_F(Files, DeleteAndPathInfo)
{
    WriteFile(file, "12345");
    FILESTATUS3 st;
    ASSERT_EQ(DosQueryPathInfo(file.c_str(), FIL_STANDARD, &st, sizeof st), NO_ERROR);
    EXPECT_EQ(st.cbFile, 5u);
    EXPECT_EQ(DosQueryPathInfo(file.c_str(), 2, &st, sizeof st), ERROR_INVALID_LEVEL);
    ASSERT_EQ(DosQueryPathInfo(tmp.path.c_str(), FIL_STANDARD, &st, sizeof st), NO_ERROR);
    EXPECT_NE(st.attrFile & FILE_DIRECTORY, 0u);
    EXPECT_EQ(DosDelete(tmp.path.c_str()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosDelete(file.c_str()), NO_ERROR);
    EXPECT_EQ(DosDelete(file.c_str()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosQueryPathInfo((tmp / "x/y").c_str(), FIL_STANDARD, &st, sizeof st),
              ERROR_PATH_NOT_FOUND);
}

} // namespace
