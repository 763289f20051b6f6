#include "tests/support/engine_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/run/mtext.h"

namespace hxtest {

namespace {

// Every test process works in a directory of its own, so that the trace
// files and data files the engine writes into the working directory never
// meet those of tests running beside it.
struct ownworkdir {
    std::string dir;
    pid_t owner;

    ownworkdir()
    {
        char tmpl[] = "hxtestXXXXXX";
        if (mkdtemp(tmpl) == nullptr) return;
        dir = std::filesystem::absolute(tmpl).string();
        owner = getpid();
        if (chdir(dir.c_str()) != 0) dir.clear();
    }

    ~ownworkdir()
    {
        // Death-test children leave the directory to their parent.
        if (dir.empty() || getpid() != owner) return;
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::path(dir).parent_path(), ec);
        std::filesystem::remove_all(dir, ec);
    }
};

ownworkdir workdir;

}  // namespace

result run(const std::string &cmdline, const std::string &input)
{
    char *cmd = static_cast<char *>(std::malloc(cmdline.size() + 1));
    std::memcpy(cmd, cmdline.c_str(), cmdline.size() + 1);
    std::string in = input;
    char *out = nullptr;
    char *msg = nullptr;
    runapi(cmd, in.data(), &out, &msg);
    result r;
    if (out != nullptr) r.out = out;
    if (msg != nullptr) r.msg = msg;
    return r;
}

std::string maskdates(std::string text)
{
    static const std::regex dt("[0-9]{2}\\. [0-9]{2}\\. [0-9]{4} [0-9]{2}:[0-9]{2}");
    return std::regex_replace(text, dt, "DD. MM. YYYY hh:mm");
}

std::string maskprog(const std::string &text)
{
    static const std::regex stamp(" Whalvex  [0-9]{10}");
    return std::regex_replace(text, stamp, " Whalvex  MMDDYYHHmm");
}

std::string fixture(const std::string &relpath)
{
    std::ifstream f(std::string(HALVEX_SOURCE_DIR) + "/tests/" + relpath, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

namespace {

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

int runcommand(const std::string &args, const std::string &input, std::string &out, std::string &err)
{
    char dir[] = "/tmp/hxcmdXXXXXX";
    if (mkdtemp(dir) == nullptr) return -1000;
    const std::string d = dir;
    {
        std::ofstream f(d + "/in", std::ios::binary);
        f << input;
    }
    const std::string cmd = "cd " + d + " && " + HALVEX_BINARY + " " + args + " < in > out 2> err";
    int st = std::system(cmd.c_str());
    out = slurp(d + "/out");
    err = slurp(d + "/err");
    std::system(("rm -rf " + d).c_str());
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    return -1000;
}

}  // namespace hxtest
