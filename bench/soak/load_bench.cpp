// load_bench.cpp: many desktops at once. D private desktops (default 20), each with pmapp (a
// frame of 10 push buttons), a server kirv under its own connection name and a REXX script run
// by regina through the real package, all started together. A script passes (exit code 0) when
// every call it makes returns 0 and what it reads back is right. At the end every desktop is
// stopped and no process of any of them may be left. Prints the time, the scripts that passed
// and the processes left behind; exit code 1 unless all passed and none is left. Not a test.
//   load_bench [D]
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "procstat.h"

namespace {

const char kScript[] = R"(/* load.rex NAME: one script of the load run. */
parse arg name
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
do 300
  rc = INIT_SESSION(name)
  if rc = 0 then leave
  call WAIT 100
end
if rc <> 0 then exit 10
if SELECT_WINDOW('Load', 100) <> 0 then exit 11
if QUERY_TITLE('t') <> 0 then exit 12
if t <> 'Load' then exit 13
if PUSHBUTTON_QUERY_ALL('b') <> 0 then exit 14
if b.0 <> 10 then exit 15
do i = 1 to 20
  if PUSHBUTTON_CLICK('B' || (i // 10)) <> 0 then exit 16
end
call END_SESSION
exit 0
)";

std::string Template()
{
    std::string t = "WINDOWTEMPLATE 100\nBEGIN\n  FRAME \"Load\", 100, 10, 10, 500, 100\n  BEGIN\n";
    for (int i = 0; i < 10; i++)
        t += "    PUSHBUTTON \"B" + std::to_string(i) + "\", " + std::to_string(1000 + i) + ", " +
             std::to_string(5 + i * 44) + ", 5, 40, 20\n";
    return t + "  END\nEND\n";
}

struct Site {
    PrivateDesktop desk;
    std::string name; // desktop name
    pid_t app = -1, kirv = -1, script = -1;
    int code = -1;
};

} // namespace

int main(int argc, char **argv)
{
    int count = argc > 1 ? atoi(argv[1]) : 20;
    if (count < 1 || count > 100) {
        fprintf(stderr, "usage: load_bench [D]   (1 to 100 desktops)\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    TempDir tmp;
    std::string run = tmp.File("run");
    mkdir(run.c_str(), 0700);
    setenv("DACOMM_RUNTIME_DIR", run.c_str(), 1);
    setenv("DACOMM_NAMES", tmp.File("names").c_str(), 1);
    WriteFile(tmp.File("names"), "");
    std::string lib = BinDir();
    if (const char *old = getenv("LD_LIBRARY_PATH"))
        lib += std::string(":") + old;
    setenv("LD_LIBRARY_PATH", lib.c_str(), 1);
    WriteFile(tmp.File("load.rex"), kScript);
    WriteFile(tmp.File("load.tpl"), Template());

    auto t0 = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<Site>> sites;
    for (int i = 0; i < count; i++) {
        auto s = std::make_unique<Site>();
        s->name = "kload" + std::to_string(getpid()) + "-" + std::to_string(i);
        if (!s->desk.Start(s->name)) {
            fprintf(stderr, "load_bench: desktop %d did not start\n", i);
            sites.push_back(std::move(s));
            continue;
        }
        std::string conn = "KLD" + std::to_string(i);
        std::string pre = tmp.File(std::to_string(i));
        s->app =
            SpawnProgram({BinDir() + "/pmapp", tmp.File("load.tpl"), "--log", pre + ".app.log"},
                         s->name, pre + ".app.out");
        s->kirv = SpawnProgram({BinDir() + "/kirv", conn}, s->name, pre + ".kirv.out");
        s->script = SpawnProgram({"/usr/bin/env", "regina", tmp.File("load.rex"), conn}, "",
                                 pre + ".rex.out");
        sites.push_back(std::move(s));
    }
    int passed = 0;
    for (auto &s : sites) {
        if (s->script > 0)
            s->code = WaitProgram(s->script, 120000);
        passed += s->code == 0;
        if (s->code != 0)
            fprintf(stderr, "load_bench: the script of %s ended with %d\n", s->name.c_str(),
                    s->code);
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (auto &s : sites) {
        if (s->kirv > 0 && WaitProgram(s->kirv, 5000) != 0)
            fprintf(stderr, "load_bench: the server of %s did not end with 0\n", s->name.c_str());
        EndProgram(s->kirv);
        EndProgram(s->script);
        EndProgram(s->app);
        s->desk.Stop();
    }
    usleep(300000);
    int left = 0;
    for (auto &s : sites) {
        for (pid_t p : ProcessesOf(s->name)) {
            fprintf(stderr, "load_bench: process %d of %s is left behind\n", p, s->name.c_str());
            left++;
        }
    }
    printf("load: %d desktops, each with kirv, pmapp and a script: %d passed, %.1f s, %d processes "
           "left behind\n",
           count, passed, secs, left);
    return passed == count && left == 0 ? 0 : 1;
}
