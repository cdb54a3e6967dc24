/*
 * test_paths.cpp: drive letters and paths. The drive map and path translation as tables against a
 * fixed context; case matching, current drive and directory, and DosSearchPath on a real
 * temporary tree (the drive map comes from PMDRIVES, since these tests run without a desktop).
 */
#include "os2.h"
#include "dosint.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace dostest;

namespace {

dos::PathContext FixedContext()
{
    dos::PathContext ctx;
    ctx.map = dos::ParseDriveMap("C=/;D=/srv/work");
    ctx.cwd = "/srv/work/sub";
    ctx.curDrive = 4;
    ctx.driveDir[2] = "home/user"; // C:'s current directory while D: is current
    return ctx;
}

TEST(DriveMap, ParsesEntries)
{
    struct Case {
        const char *text;
        const char *c;
        const char *d;
        const char *e;
    } cases[] = {
        {"", "/", "", ""}, // no map at all: C: is the root
        {"C=/;D=/srv/work", "/", "/srv/work", ""},
        {"d=/srv/work/;c=/", "/", "/srv/work", ""}, // either case, trailing slash dropped
        {"D=/x; E=relative;F", "", "/x", ""},       // a map without C: has no C:
        {"C=/a;C=/b", "/b", "", ""},                // the last entry for a letter wins
    };
    for (const auto &c : cases) {
        dos::DriveMap m = dos::ParseDriveMap(c.text);
        EXPECT_EQ(m.root[2], c.c) << c.text;
        EXPECT_EQ(m.root[3], c.d) << c.text;
        EXPECT_EQ(m.root[4], c.e) << c.text;
    }
}

TEST(DriveMap, DriveOfDirectory)
{
    dos::DriveMap m = dos::ParseDriveMap("C=/;D=/srv/work;E=/srv");
    EXPECT_EQ(dos::DriveOfDirectory(m, "/srv/work/a", 0), 4);   // longest root
    EXPECT_EQ(dos::DriveOfDirectory(m, "/srv/work/a", 3), 3);   // the chosen drive, if it holds it
    EXPECT_EQ(dos::DriveOfDirectory(m, "/srv/workshop", 0), 5); // not inside /srv/work
    EXPECT_EQ(dos::DriveOfDirectory(m, "/home", 4), 3);
    EXPECT_EQ(dos::DriveOfDirectory(dos::ParseDriveMap("D=/srv"), "/home", 0), 0);
}

TEST(TranslatePath, Table)
{
    struct Case {
        const char *in;
        APIRET rc;
        const char *out;
        int drive;
    } cases[] = {
        {"D:\\WORK\\A.TXT", NO_ERROR, "/srv/work/WORK/A.TXT", 4},
        {"d:/work/a.txt", NO_ERROR, "/srv/work/work/a.txt", 4},
        {"D:A.TXT", NO_ERROR, "/srv/work/sub/A.TXT", 4}, // relative to D:'s directory
        {"D:", NO_ERROR, "/srv/work/sub", 4},
        {"C:notes", NO_ERROR, "/home/user/notes", 3}, // C:'s remembered directory
        {"C:\\", NO_ERROR, "/", 3},
        {"\\X\\Y", NO_ERROR, "/srv/work/X/Y", 4}, // root of the current drive
        {"X\\Y", NO_ERROR, "/srv/work/sub/X/Y", 4},
        {"D:\\.\\a\\.\\b\\", NO_ERROR, "/srv/work/a/b", 4},
        // ".." never leaves the drive's root.
        {"D:\\..\\..\\etc\\passwd", NO_ERROR, "/srv/work/etc/passwd", 4},
        {"D:\\a\\..\\..\\b", NO_ERROR, "/srv/work/b", 4},
        {"..\\..\\..\\etc", NO_ERROR, "/srv/work/etc", 4},
        {"D:..\\..\\..", NO_ERROR, "/srv/work", 4},
        // Linux paths stay as they are.
        {"/etc/passwd", NO_ERROR, "/etc/passwd", 0},
        {"../up", NO_ERROR, "../up", 0},
        {"plain.txt", NO_ERROR, "plain.txt", 0},
        // Errors.
        {"E:\\x", ERROR_INVALID_DRIVE, "", 0},
        {"e:", ERROR_INVALID_DRIVE, "", 0},
        {"", ERROR_PATH_NOT_FOUND, "", 0},
        {"\\\\server\\share", ERROR_PATH_NOT_FOUND, "", 0},
    };
    dos::PathContext ctx = FixedContext();
    for (const auto &c : cases) {
        std::string out;
        int drive = -1;
        APIRET rc = dos::TranslatePath(c.in, ctx, out, &drive);
        EXPECT_EQ(rc, c.rc) << c.in;
        if (rc == NO_ERROR) {
            EXPECT_EQ(out, c.out) << c.in;
            EXPECT_EQ(drive, c.drive) << c.in;
        }
    }
}

TEST(TranslatePath, CurrentDirectoryOutsideEveryDrive)
{
    dos::PathContext ctx;
    ctx.map = dos::ParseDriveMap("D=/srv/work");
    ctx.cwd = "/opt/app";
    ctx.curDrive = 0;
    std::string out;
    EXPECT_EQ(dos::TranslatePath("\\X", ctx, out, nullptr), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(dos::TranslatePath("C:\\X", ctx, out, nullptr), ERROR_INVALID_DRIVE);
    ASSERT_EQ(dos::TranslatePath("a\\b", ctx, out, nullptr), NO_ERROR);
    EXPECT_EQ(out, "a/b");
    ASSERT_EQ(dos::TranslatePath("D:\\x", ctx, out, nullptr), NO_ERROR);
    EXPECT_EQ(out, "/srv/work/x");
}

// A drive D: on a private directory, C: on "/".
class DriveTree : public ::testing::Test {
  protected:
    TempDir tmp;
    SavedState saved{{"PMDRIVES", "DOS_TEST_PATH"}};
    void SetUp() override
    {
        fs::create_directories(tmp / "Work/Sub");
        fs::create_directories(tmp / "bin");
        WriteFile(tmp / "Work/Readme.txt", "hello");
        setenv("PMDRIVES", ("C=/;D=" + tmp.path).c_str(), 1);
        ASSERT_EQ(chdir("/"), 0);
    }
};

TEST_F(DriveTree, CaseOfNamesIsMatched)
{
    struct Case {
        const char *in;
        std::string out;
    } cases[] = {
        {"D:\\WORK\\README.TXT", tmp / "Work/Readme.txt"},
        {"d:\\work\\readme.txt", tmp / "Work/Readme.txt"},
        {"D:\\Work\\Readme.txt", tmp / "Work/Readme.txt"},
        {"D:\\WORK\\NEW.TXT", tmp / "Work/NEW.TXT"},       // a new name keeps its case
        {"D:\\NOPE\\README.TXT", tmp / "NOPE/README.TXT"}, // the rest stays as written
    };
    for (const auto &c : cases) {
        std::string out;
        ASSERT_EQ(dos::ResolvePath(c.in, out), NO_ERROR) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
    // An absolute Linux path is taken exactly as written.
    std::string out;
    ASSERT_EQ(dos::ResolvePath(tmp / "WORK/README.TXT", out), NO_ERROR);
    EXPECT_EQ(out, tmp / "WORK/README.TXT");
}

TEST_F(DriveTree, FilesOpenThroughTheMapAndNeverOutsideIt)
{
    HFILE h;
    ULONG action, got;
    char buf[16] = {};
    ASSERT_EQ(DosOpen("D:\\WORK\\README.TXT", &h, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE,
                      nullptr),
              NO_ERROR);
    ASSERT_EQ(DosRead(h, buf, sizeof buf, &got), NO_ERROR);
    EXPECT_EQ(std::string(buf, got), "hello");
    DosClose(h);
    // /etc/passwd exists, but "D:\..\..\etc\passwd" stays inside D:.
    EXPECT_NE(DosOpen("D:\\..\\..\\..\\etc\\passwd", &h, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE,
                      nullptr),
              NO_ERROR);
    EXPECT_EQ(DosOpen("Q:\\ANY.TXT", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
              ERROR_INVALID_DRIVE);
}

std::string CurrentDir(ULONG disk)
{
    char buf[512];
    ULONG cb = sizeof buf;
    if (DosQueryCurrentDir(disk, reinterpret_cast<PBYTE>(buf), &cb) != NO_ERROR)
        return "<error>";
    return buf;
}

TEST_F(DriveTree, CurrentDriveAndDirectory)
{
    ULONG disk = 0, logical = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
    EXPECT_EQ(disk, 3u);                       // "/" lies on C:
    EXPECT_EQ(logical, (1u << 2) | (1u << 3)); // C: and D:

    // Setting D:'s directory does not make D: current ...
    ASSERT_EQ(DosSetCurrentDir("D:\\WORK"), NO_ERROR);
    EXPECT_EQ(fs::current_path(), "/");
    EXPECT_EQ(CurrentDir(4), "Work");
    // ... DosSetDefaultDisk does, and goes to that directory.
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    EXPECT_EQ(fs::current_path(), tmp / "Work");
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
    EXPECT_EQ(disk, 4u);
    EXPECT_EQ(CurrentDir(0), "Work");
    EXPECT_EQ(CurrentDir(3), ""); // C: was at its root

    ASSERT_EQ(DosSetCurrentDir("sub"), NO_ERROR); // relative, case matched
    EXPECT_EQ(fs::current_path(), tmp / "Work/Sub");
    EXPECT_EQ(CurrentDir(0), "Work\\Sub");
    // Back to C: and again to D:, which remembers its directory.
    ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    EXPECT_EQ(fs::current_path(), "/");
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    EXPECT_EQ(fs::current_path(), tmp / "Work/Sub");

    // A letter without a mapping: an error, and nothing changes.
    EXPECT_EQ(DosSetDefaultDisk(19), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosSetDefaultDisk(0), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosSetCurrentDir("S:\\"), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosQueryCurrentDir(19, reinterpret_cast<PBYTE>(&disk), &logical),
              ERROR_INVALID_DRIVE);
    EXPECT_EQ(fs::current_path(), tmp / "Work/Sub");
    EXPECT_EQ(DosSetCurrentDir("D:\\NOPE"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosSetCurrentDir("D:\\WORK\\README.TXT"), ERROR_PATH_NOT_FOUND); // not a directory

    // A buffer too small is refused with the size needed.
    char small[4];
    ULONG cb = sizeof small;
    EXPECT_EQ(DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(small), &cb), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(cb, sizeof "Work\\Sub");
}

TEST_F(DriveTree, CurrentDirectoryOnNoDrive)
{
    setenv("PMDRIVES", ("D=" + tmp.path).c_str(), 1);
    ULONG disk = 99, logical = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
    EXPECT_EQ(disk, 0u);
    EXPECT_EQ(logical, 1u << 3);
    EXPECT_EQ(CurrentDir(0), "/");
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    EXPECT_EQ(fs::current_path(), tmp.path);
    EXPECT_EQ(DosSetDefaultDisk(3), ERROR_INVALID_DRIVE);
}

TEST(SplitPathList, MixedForms)
{
    auto got = dos::SplitPathList("C:\\OS2;/usr/bin:/bin;;D:;rel");
    std::vector<std::string> want = {"C:\\OS2", "/usr/bin", "/bin", "D:", "rel"};
    EXPECT_EQ(got, want);
}

TEST_F(DriveTree, SearchPath)
{
    fs::create_directories(tmp / "d1");
    fs::create_directories(tmp / "d2");
    fs::create_directories(tmp / "d1/tool"); // a directory is not a match
    WriteFile(tmp / "d2/tool", "x");
    WriteFile(tmp / "d1/Tool2", "x");
    WriteFile(tmp / "Work/tool", "x");
    ASSERT_EQ(chdir((tmp / "Work").c_str()), 0);
    setenv("DOS_TEST_PATH", (tmp / "d1" + ";" + tmp / "d2").c_str(), 1);

    struct Case {
        ULONG flags;
        std::string list;
        const char *name;
        APIRET rc;
        std::string found;
    } cases[] = {
        {SEARCH_ENVIRONMENT, "DOS_TEST_PATH", "tool", NO_ERROR, tmp / "d2/tool"},
        {SEARCH_ENVIRONMENT | SEARCH_CUR_DIRECTORY | SEARCH_IGNORENETERRS, "DOS_TEST_PATH", "tool",
         NO_ERROR, tmp / "Work/tool"}, // current directory first
        {SEARCH_PATH, tmp / "d1" + ":" + tmp / "d2", "tool", NO_ERROR, tmp / "d2/tool"},
        {SEARCH_PATH, "D:\\D1;D:\\D2", "TOOL", NO_ERROR, tmp / "d2/tool"}, // drive terms
        {SEARCH_ENVIRONMENT, "DOS_TEST_PATH", "TOOL2", NO_ERROR, tmp / "d1/Tool2"},
        {SEARCH_PATH, tmp / "d1", "tool", ERROR_FILE_NOT_FOUND, ""},
        {SEARCH_ENVIRONMENT, "DOS_TEST_NO_SUCH_VAR", "tool", ERROR_ENVVAR_NOT_FOUND, ""},
        {0x10, "x", "tool", ERROR_INVALID_PARAMETER, ""},
    };
    for (const auto &c : cases) {
        char buf[512] = {};
        APIRET rc = DosSearchPath(c.flags, c.list.c_str(), c.name, reinterpret_cast<PBYTE>(buf),
                                  sizeof buf);
        EXPECT_EQ(rc, c.rc) << c.name << " in " << c.list;
        if (rc == NO_ERROR) {
            EXPECT_EQ(buf, c.found) << c.name << " in " << c.list;
        }
    }
    char small[8];
    EXPECT_EQ(DosSearchPath(SEARCH_ENVIRONMENT, "DOS_TEST_PATH", "tool",
                            reinterpret_cast<PBYTE>(small), sizeof small),
              ERROR_BUFFER_OVERFLOW);
}

} // namespace
