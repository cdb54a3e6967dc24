/*
 * dos_helper.cpp: a small program the control-program tests start.
 *   dos_helper record FILE [ARGS...]   writes its pid, session, parent, current directory, the
 *                                      PMTITLE and DOS_TEST_* variables and its arguments to FILE
 *   dos_helper later MS FILE [ARGS...] sleeps MS milliseconds, then records like "record"
 *   dos_helper start FILE              starts "dos_helper later 1000 FILE" with DosStartSession
 *                                      and ends at once (exit code: the call's result)
 *   dos_helper desk FILE               on a desktop: writes "D:\OUT.TXT", beeps, reports the drive
 *                                      map and starts "dos_helper joined FILE" (exit code: 0 when
 *                                      all of that worked)
 *   dos_helper joined FILE             records like "record" whether WinInitialize connected
 *   dos_helper exitlist FILE HOW       registers exit routines that append their names to FILE,
 *                                      then ends: HOW = dosexit (code 7), return (code 3), or
 *                                      thread (a second thread calls DosExit, code 9)
 * A record is written to FILE.tmp and renamed, so a reader never sees half of one.
 */
#include "os2.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

extern char **environ;

static const char *g_exitFile;

static void Append(const char *text)
{
    FILE *f = fopen(g_exitFile, "a");
    if (!f)
        return;
    fputs(text, f);
    fputc('\n', f);
    fclose(f);
}

static VOID APIENTRY ExitA(ULONG)
{
    Append("A");
}
static VOID APIENTRY ExitB(ULONG)
{
    Append("B");
}
static VOID APIENTRY ExitC(ULONG code)
{
    Append(code == TC_EXIT ? "C" : "C?");
}
static VOID APIENTRY ExitD(ULONG)
{
    Append("D");
}
static VOID APIENTRY ExitE(ULONG)
{
    Append("E");
    DosExitList(EXLST_EXIT, nullptr);
}

static VOID APIENTRY Exiter(ULONG_PTR)
{
    DosExit(EXIT_PROCESS, 9);
    Append("after-exit"); // never reached
}

static int Record(const char *file, int argc, char **argv)
{
    std::string out;
    char cwd[4096];
    out += "pid=" + std::to_string(getpid()) + "\n";
    out += "sid=" + std::to_string(getsid(0)) + "\n";
    out += "ppid=" + std::to_string(getppid()) + "\n";
    out += std::string("cwd=") + (getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
    out += std::string("stdin=") + (isatty(0) ? "tty" : "other") + "\n";
    char link[256] = {};
    ssize_t n = readlink("/proc/self/fd/0", link, sizeof link - 1);
    out += std::string("stdin_path=") + (n > 0 ? link : "?") + "\n";
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "PMTITLE=", 8) == 0 || strncmp(*e, "DOS_TEST_", 9) == 0 ||
            strncmp(*e, "PMDESK=", 7) == 0)
            out += std::string("env:") + *e + "\n";
    for (int i = 0; i < argc; ++i)
        out += "arg=" + std::string(argv[i]) + "\n";
    std::string tmp = std::string(file) + ".tmp";
    FILE *f = fopen(tmp.c_str(), "w");
    if (!f)
        return 2;
    fputs(out.c_str(), f);
    fclose(f);
    return rename(tmp.c_str(), file) == 0 ? 0 : 2;
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    std::string mode = argv[1];
    if (mode == "record")
        return Record(argv[2], argc - 3, argv + 3);
    if (mode == "later" && argc >= 4) {
        DosSleep(static_cast<ULONG>(atoi(argv[2])));
        return Record(argv[3], argc - 4, argv + 4);
    }
    if (mode == "start") {
        std::string inputs = std::string("later 1000 \"") + argv[2] + "\"";
        STARTDATA sd = {};
        sd.Length = 50;
        sd.Related = SSF_RELATED_INDEPENDENT;
        sd.FgBg = SSF_FGBG_BACK;
        sd.PgmName = argv[0];
        sd.PgmInputs = reinterpret_cast<PBYTE>(inputs.data());
        sd.InheritOpt = SSF_INHERTOPT_PARENT;
        ULONG session = 0;
        PID pid = 0;
        return static_cast<int>(DosStartSession(&sd, &session, &pid));
    }
    if (mode == "desk") {
        if (!WinInitialize(0))
            return 10;
        ULONG disk = 0, drives = 0;
        DosQueryCurrentDisk(&disk, &drives);
        if (drives != ((1u << 2) | (1u << 3)))
            return 11; // C: and D: from the desktop
        HFILE h;
        ULONG action, n;
        if (DosOpen("D:\\OUT.TXT", &h, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR)
            return 12;
        DosWrite(h, "written", 7, &n);
        DosClose(h);
        if (DosBeep(420, 10) != NO_ERROR)
            return 13;
        std::string inputs = std::string("joined \"") + argv[2] + "\"";
        STARTDATA sd = {};
        sd.Length = 50;
        sd.FgBg = SSF_FGBG_BACK;
        sd.PgmName = argv[0];
        sd.PgmInputs = reinterpret_cast<PBYTE>(inputs.data());
        sd.InheritOpt = SSF_INHERTOPT_PARENT;
        if (DosStartSession(&sd, nullptr, nullptr) != NO_ERROR)
            return 14;
        return 0;
    }
    if (mode == "joined") {
        HAB hab = WinInitialize(0);
        std::string joined = std::string("joined=") + (hab ? "yes" : "no");
        char *args[] = {joined.data()};
        int rc = Record(argv[2], 1, args);
        if (hab)
            WinTerminate(hab);
        return rc;
    }
    if (mode == "exitlist" && argc >= 4) {
        g_exitFile = argv[2];
        std::string how = argv[3];
        // Expected order: B and C (order 0x10, in the order added), A (0x20), E (0x80); D removed.
        DosExitList(EXLST_ADD | 0x2000, ExitA);
        DosExitList(EXLST_ADD | 0x1000, ExitB);
        DosExitList(EXLST_ADD | 0x1000, ExitC);
        DosExitList(EXLST_ADD | 0x0500, ExitD);
        DosExitList(EXLST_ADD | 0x8000, ExitE);
        DosExitList(EXLST_REMOVE, ExitD);
        if (how == "dosexit") {
            DosExit(EXIT_PROCESS, 7);
            Append("after-exit"); // never reached
        }
        if (how == "return")
            return 3;
        if (how == "thread") {
            TID tid;
            DosCreateThread(&tid, Exiter, 0, 0, 24000);
            DosSleep(5000);
            Append("main-woke"); // the thread's DosExit ends the process first
            return 0;
        }
        return 2;
    }
    return 2;
}
