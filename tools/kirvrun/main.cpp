// main.cpp: kirvrun, the runner of REXX test suites: its options and --help, finding the
// scripts (files, or every *.rex of a folder), the shard of them this run takes, and the
// hand-over to the suite (suite.cpp) or, inside a desktop, to the inside part (inside.cpp).
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "kirvrun.h"

namespace fs = std::filesystem;
using namespace kirvrun;

namespace {

const char kHelp[] =
    "usage: kirvrun [options] SCRIPT.rex... | DIR...\n"
    "\n"
    "Runs each REXX script on a private desktop of its own (the desktop pmdesk with its shell,\n"
    "the server kirv under the script's connection names, a private communications folder), in\n"
    "parallel, and reports the result of each script and of the cases it prints.  A folder\n"
    "stands for the *.rex files in it (not in its subfolders), in name order.\n"
    "\n"
    "Options:\n"
    "  -j N, --jobs N      scripts at a time [the number of cores]\n"
    "  --timeout S         seconds a script may take before it is stopped [300]\n"
    "  --junit FILE        write a JUnit XML report to FILE\n"
    "  --artifacts DIR     keep the evidence of each failed script in DIR/NAME/: its output,\n"
    "                      the desktop's event log, the logs in its scratch folder (servers,\n"
    "                      application), the window tree (windows.txt) and a screenshot\n"
    "                      (screen.png) when a program pmshot is installed\n"
    "  --shard K/N         run only every N-th script from the K-th (1 <= K <= N)\n"
    "  --bin DIR           where pmdesk, kirv, pmtree and libkirvext.so are [kirvrun's own "
    "folder,\n"
    "                      then PATH; libkirvext.so also in DIR/../lib]\n"
    "  --macros DIR        a folder of REXX routines for the scripts, searched before the helper\n"
    "                      library (may be given more than once)\n"
    "  --server NAME       the connection name of the server for scripts that name none [KIRV]\n"
    "  --trace             set KIRVRUN_TRACE=1: the library's 'kirvopen' opens sessions with the\n"
    "                      communication trace (DA2TRACE), which lands in the script's output\n"
    "  --suppressions FILE sanitizer suppressions for the interpreter, when the package is built\n"
    "                      with the sanitizers (their runtimes are then preloaded into regina)\n"
    "  --list              print the scripts this run (and shard) would run, and stop\n"
    "  -v, --verbose       print the output of passing scripts too\n"
    "  -h, --help          this text\n"
    "  -V, --version       the version\n"
    "\n"
    "A script is called as: regina SCRIPT SCRATCH BIN FOLDER (its scratch folder, the --bin\n"
    "folder, the script's own folder) with KIRVRUN_SERVER naming its first server.  The line\n"
    "\"@servers NAME...\" in a script names its servers (PREFIX*N: PREFIX1...PREFIXN; \"none\":\n"
    "no server); the servers listen before the script starts.  A script passes when it exits\n"
    "with 0 and reports no failed case.  Cases are lines of its output:\n"
    "    ok NAME\n"
    "    not ok NAME: REASON\n"
    "    N passed, N failed          (closing line; stands for the cases when none are listed)\n"
    "\n"
    "Exit codes: 0 every script passed; 1 a script failed; 2 bad usage, no script, a needed\n"
    "program missing, or the report could not be written; 77 no script could run (all were\n"
    "skipped: the server kirv is not built); 128+N stopped by signal N.\n";

int Usage(const char *what)
{
    fprintf(stderr,
            "kirvrun: %s\nusage: kirvrun [options] SCRIPT.rex... | DIR...\nTry 'kirvrun --help'.\n",
            what);
    return kExitUsage;
}

bool Number(const char *s, int &v, int lo, int hi)
{
    char *end;
    long n = strtol(s, &end, 10);
    if (*s == 0 || *end != 0 || n < lo || n > hi)
        return false;
    v = static_cast<int>(n);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && strcmp(argv[1], "--inside") == 0)
        return RunInside(argc, argv);

    Options o;
    std::vector<std::string> paths;
    enum {
        kTimeout = 256,
        kJunit,
        kArtifacts,
        kShard,
        kBin,
        kMacros,
        kServer,
        kTrace,
        kSupp,
        kList
    };
    // clang-format off
  static const option kOptions[] = {
      {"jobs", required_argument, nullptr, 'j'},        {"timeout", required_argument, nullptr, kTimeout},
      {"junit", required_argument, nullptr, kJunit},    {"artifacts", required_argument, nullptr, kArtifacts},
      {"shard", required_argument, nullptr, kShard},    {"bin", required_argument, nullptr, kBin},
      {"macros", required_argument, nullptr, kMacros},  {"server", required_argument, nullptr, kServer},
      {"trace", no_argument, nullptr, kTrace},          {"suppressions", required_argument, nullptr, kSupp},
      {"list", no_argument, nullptr, kList},            {"verbose", no_argument, nullptr, 'v'},
      {"help", no_argument, nullptr, 'h'},              {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
    // clang-format on
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":j:vhV", kOptions, nullptr)) != -1) {
        switch (c) {
        case 'h':
            fputs(kHelp, stdout);
            return 0;
        case 'V':
            printf("kirvrun %s\n", KIRV_RELEASE);
            return 0;
        case 'j':
            if (!Number(optarg, o.jobs, 1, 1000))
                return Usage("-j wants a number from 1 to 1000");
            break;
        case kTimeout:
            if (!Number(optarg, o.timeoutSec, 1, 86400))
                return Usage("--timeout wants seconds from 1 to 86400");
            break;
        case kJunit:
            o.junit = optarg;
            break;
        case kArtifacts:
            o.artifacts = optarg;
            break;
        case kShard: {
            std::string v = optarg;
            size_t slash = v.find('/');
            if (slash == std::string::npos ||
                !Number(v.substr(slash + 1).c_str(), o.shardN, 1, 100000) ||
                !Number(v.substr(0, slash).c_str(), o.shardK, 1, o.shardN))
                return Usage("--shard wants K/N with 1 <= K <= N, e.g. --shard 2/4");
            break;
        }
        case kBin:
            o.bin = fs::absolute(optarg).lexically_normal().string();
            break;
        case kMacros:
            o.macros.push_back(optarg);
            break;
        case kServer:
            o.defaultServers = {optarg};
            break;
        case kSupp:
            o.suppressions = optarg;
            break;
        case kTrace:
            o.trace = true;
            break;
        case kList:
            o.list = true;
            break;
        case 'v':
            o.verbose = true;
            break;
        case ':':
            return Usage((std::string(argv[optind - 1]) + " needs a value").c_str());
        default:
            return Usage((std::string("unknown option ") + argv[optind - 1]).c_str());
        }
    }
    for (int i = optind; i < argc; i++)
        paths.push_back(argv[i]);
    if (paths.empty())
        return Usage("no script or folder given");

    std::vector<std::string> files;
    for (const std::string &p : paths) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            std::vector<std::string> here;
            for (const fs::directory_entry &e : fs::directory_iterator(p, ec))
                if (e.is_regular_file() && e.path().extension() == ".rex")
                    here.push_back(e.path().string());
            std::sort(here.begin(), here.end());
            files.insert(files.end(), here.begin(), here.end());
        } else if (fs::is_regular_file(p, ec)) {
            files.push_back(p);
        } else {
            return Usage(("no such script or folder: " + p).c_str());
        }
    }
    if (files.empty())
        return Usage("no *.rex script found");

    // The shard, then names that are unique within the run (they name suites and artifacts).
    std::vector<Script> scripts;
    std::map<std::string, int> seen;
    for (size_t i = 0; i < files.size(); i++) {
        if (static_cast<int>(i % o.shardN) != o.shardK - 1)
            continue;
        Script s;
        s.path = files[i];
        s.name = fs::path(files[i]).stem().string();
        if (int n = ++seen[s.name]; n > 1)
            s.name += "-" + std::to_string(n);
        s.servers = ServersOf(s.path, o.defaultServers);
        scripts.push_back(std::move(s));
    }
    if (o.list) {
        for (const Script &s : scripts)
            printf("%s\n", s.path.c_str());
        return 0;
    }
    if (scripts.empty()) {
        printf("shard %d/%d of %zu scripts is empty\n", o.shardK, o.shardN, files.size());
        return 0;
    }
    if (o.jobs == 0)
        o.jobs = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    o.jobs = std::min<int>(o.jobs, scripts.size());
    return RunSuite(o, scripts);
}
