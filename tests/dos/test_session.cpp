/*
 * test_session.cpp: DosStartSession and the splitting of its parameter string. The program started
 * is dos_helper, which records its arguments, directory, environment and session to a file.
 */
#include "os2.h"
#include "dosint.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace dostest;

namespace {

TEST(SplitCommandLine, Table)
{
    // clang-format off
    struct Case { const char *in; std::vector<std::string> out; } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"a b\t c", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y", {"xa by"}},                         // quotes group inside a word
        {"\"\" x", {"", "x"}},                             // an empty quoted argument stays
        {"a\\b C:\\dir\\", {"a\\b", "C:\\dir\\"}},          // backslashes alone are literal
        {"a\\\"b", {"a\"b"}},                              // \" is a quote
        {"a\\\\\"b c\"", {"a\\b c"}},                      // \\" is a backslash, then a grouping quote
        {"a\\\\\\\"b", {"a\\\"b"}},                        // \\\" is a backslash and a quote
        {"\"C:\\Program Files\\x\" -v", {"C:\\Program Files\\x", "-v"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},            // "" inside quotes is a quote
        {"\"open ended", {"open ended"}},
        {"$HOME * ; | `x` > f", {"$HOME", "*", ";", "|", "`x`", ">", "f"}},  // no shell
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(dos::SplitCommandLine(c.in), c.out) << c.in;
}

class Sessions : public ::testing::Test {
  protected:
    TempDir tmp;
    std::string record = tmp / "record.txt";
    SavedState saved{{"DOS_TEST_INHERITED", "PMTITLE", "PMDRIVES", "PATH"}};

    APIRET Start(const std::string &program, const std::string &inputs, const char *title = nullptr,
                 PID *pid = nullptr, const char *env = nullptr, char *failName = nullptr)
    {
        STARTDATA sd = {};
        sd.Length = failName ? 60 : 50;
        sd.Related = SSF_RELATED_INDEPENDENT;
        sd.FgBg = SSF_FGBG_BACK;
        sd.TraceOpt = SSF_TRACEOPT_NONE;
        std::string t = title ? title : "";
        sd.PgmTitle = title ? t.data() : nullptr;
        std::string name = program;
        sd.PgmName = name.data();
        std::string in = inputs;
        sd.PgmInputs = reinterpret_cast<PBYTE>(in.data());
        sd.Environment = reinterpret_cast<PBYTE>(const_cast<char *>(env));
        sd.InheritOpt = SSF_INHERTOPT_PARENT;
        sd.SessionType = SSF_TYPE_DEFAULT;
        sd.PgmControl = SSF_CONTROL_VISIBLE;
        sd.ObjectBuffer = failName;
        sd.ObjectBuffLen = failName ? 64 : 0;
        ULONG session = 0;
        PID p = 0;
        APIRET rc = DosStartSession(&sd, &session, &p);
        if (pid)
            *pid = p;
        return rc;
    }
};

TEST_F(Sessions, GoodProgramGetsArgumentsDirectoryEnvironmentAndItsOwnSession)
{
    ASSERT_EQ(chdir(tmp.path.c_str()), 0);
    setenv("DOS_TEST_INHERITED", "yes", 1);
    setenv("PMTITLE", "stale", 1); // the caller's own title is not passed on
    const char env[] = "DOS_TEST_EXTRA=1\0DOS_TEST_INHERITED=overridden\0";
    PID pid = 0;
    std::string inputs = "record \"" + record + "\" plain \"two words\" a\\\"q \"\" $HOME";
    ASSERT_EQ(Start(DOS_HELPER_PATH, inputs, "My Title", &pid, env), NO_ERROR);
    EXPECT_GT(pid, 0u);
    ASSERT_TRUE(WaitForFile(record, 5000));
    auto rec = ReadRecord(record);
    std::vector<std::string> args = {"plain", "two words", "a\"q", "", "$HOME"};
    EXPECT_EQ(Args(rec), args);
    EXPECT_EQ(Get(rec, "pid"), std::to_string(pid));
    EXPECT_EQ(Get(rec, "sid"), std::to_string(pid)); // leads a session of its own
    EXPECT_NE(Get(rec, "sid"), std::to_string(getsid(0)));
    EXPECT_NE(Get(rec, "ppid"), std::to_string(getpid())); // and is not our child
    EXPECT_EQ(Get(rec, "cwd"), tmp.path);
    EXPECT_EQ(Get(rec, "stdin_path"), "/dev/null");
    EXPECT_EQ(Get(rec, "env:PMTITLE"), "My Title");
    EXPECT_EQ(Get(rec, "env:DOS_TEST_EXTRA"), "1");
    EXPECT_EQ(Get(rec, "env:DOS_TEST_INHERITED"), "overridden");
}

TEST_F(Sessions, WithoutTitleAndEnvironmentTheCallersIsInherited)
{
    setenv("DOS_TEST_INHERITED", "yes", 1);
    setenv("PMTITLE", "stale", 1);
    ASSERT_EQ(Start(DOS_HELPER_PATH, "record " + record), NO_ERROR);
    ASSERT_TRUE(WaitForFile(record, 5000));
    auto rec = ReadRecord(record);
    EXPECT_EQ(Get(rec, "env:DOS_TEST_INHERITED"), "yes");
    EXPECT_EQ(Get(rec, "env:PMTITLE"), "<missing>");
}

TEST_F(Sessions, ProgramNameForms)
{
    std::string helper = DOS_HELPER_PATH;
    std::string dir = fs::path(helper).parent_path().string();
    std::string base = fs::path(helper).filename().string();
    setenv("PATH", (tmp.path + ":" + dir).c_str(), 1);
    setenv("PMDRIVES", ("C=/;E=" + dir).c_str(), 1);
    std::string upper = base;
    for (auto &ch : upper)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    struct Case {
        std::string name;
    } cases[] = {
        {helper},                  // a Linux path
        {base},                    // a bare name, found on PATH
        {helper + ".exe"},         // ".EXE" that is not there is dropped
        {"E:\\" + upper + ".EXE"}, // drive terms, any case
    };
    for (const auto &c : cases) {
        std::remove(record.c_str());
        ASSERT_EQ(Start(c.name, "record " + record), NO_ERROR) << c.name;
        EXPECT_TRUE(WaitForFile(record, 5000)) << c.name;
    }
}

TEST_F(Sessions, ProgramThatCannotStartFailsAtOnce)
{
    WriteFile(tmp / "notexec", "#!/bin/sh\nexit 0\n", 0644);
    WriteFile(tmp / "garbage", "this is not a program\n", 0755);
    fs::create_directories(tmp / "adir");
    setenv("PMDRIVES", "C=/", 1);
    struct Case {
        std::string name;
        APIRET rc;
    } cases[] = {
        {"dos_no_such_program_anywhere", ERROR_FILE_NOT_FOUND},
        {tmp / "missing/prog", ERROR_FILE_NOT_FOUND},
        {tmp / "notexec", ERROR_ACCESS_DENIED},
        {tmp / "garbage", ERROR_BAD_EXE_FORMAT}, // and never handed to a shell
        {tmp / "adir", ERROR_ACCESS_DENIED},
        {"Q:\\PROG.EXE", ERROR_INVALID_DRIVE},
        {"", ERROR_INVALID_PARAMETER},
    };
    for (const auto &c : cases) {
        char failName[64] = {};
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(Start(c.name, "", nullptr, nullptr, nullptr, failName), c.rc) << c.name;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - t0);
        EXPECT_LT(ms.count(), 1000) << c.name;
        if (!c.name.empty()) {
            EXPECT_EQ(std::string(failName), c.name.substr(0, 63)) << c.name;
        }
    }
}

TEST_F(Sessions, BadStartData)
{
    STARTDATA sd = {};
    std::string name = DOS_HELPER_PATH;
    sd.PgmName = name.data();
    sd.Length = 10;
    EXPECT_EQ(DosStartSession(&sd, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    sd.Length = 50;
    sd.Related = 7;
    EXPECT_EQ(DosStartSession(&sd, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    sd.Related = 0;
    char q[] = "\\QUEUES\\TERM";
    sd.TermQ = reinterpret_cast<PBYTE>(q);
    EXPECT_EQ(DosStartSession(&sd, nullptr, nullptr), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(DosStartSession(nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

// The way a program is started with a working directory: the caller changes its own directory
// and drive, looks the program up, and starts it; the program begins in that directory.
TEST_F(Sessions, StartsInTheWorkingDirectoryTheCallerSets)
{
    fs::create_directories(tmp / "Work");
    std::string helper = DOS_HELPER_PATH;
    fs::copy_file(helper, tmp / "Work/starter");
    fs::permissions(tmp / "Work/starter", fs::perms::owner_all);
    setenv("PMDRIVES", ("C=/;D=" + tmp.path).c_str(), 1);
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_EQ(DosSetCurrentDir("D:\\WORK"), NO_ERROR);
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    char found[256] = {};
    ASSERT_EQ(DosSearchPath(SEARCH_IGNORENETERRS | SEARCH_ENVIRONMENT | SEARCH_CUR_DIRECTORY,
                            "PATH", "STARTER", reinterpret_cast<PBYTE>(found), sizeof found),
              NO_ERROR);
    EXPECT_EQ(std::string(found), tmp / "Work/starter");
    ASSERT_EQ(Start(found, "record " + record), NO_ERROR);
    ASSERT_TRUE(WaitForFile(record, 5000));
    EXPECT_EQ(Get(ReadRecord(record), "cwd"), tmp / "Work");
}

TEST_F(Sessions, ProgramOutlivesItsStarter)
{
    // The helper starts "dos_helper later 1000 RECORD" and ends at once; the program goes on.
    ASSERT_EQ(RunHelper({"start", record}), 0);
    EXPECT_FALSE(fs::exists(record)); // the starter did not wait for the program
    ASSERT_TRUE(WaitForFile(record, 5000));
    auto rec = ReadRecord(record);
    EXPECT_EQ(Get(rec, "sid"), Get(rec, "pid"));
}

} // namespace
