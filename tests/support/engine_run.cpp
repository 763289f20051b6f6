#include "tests/support/engine_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string_view>
#include <sstream>

#include "engine/mtext.h"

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

result runraw(const std::string &cmdline, const std::string &input)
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

result run(const std::string &cmdline, const std::string &input)
{
    result r = runraw(cmdline, input);
    r.out = maskstamps(std::move(r.out));
    r.msg = maskstamps(std::move(r.msg));
    return r;
}

namespace {

bool digits(const std::string &t, size_t at, size_t n)
{
    if (at + n > t.size()) return false;
    for (size_t i = at; i < at + n; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// "DD. MM. YYYY hh:mm" at position at.
bool datetimeat(const std::string &t, size_t at)
{
    return digits(t, at, 2) && t.compare(at + 2, 2, ". ") == 0 && digits(t, at + 4, 2) &&
           t.compare(at + 6, 2, ". ") == 0 && digits(t, at + 8, 4) && t.compare(at + 12, 1, " ") == 0 &&
           digits(t, at + 13, 2) && t.compare(at + 15, 1, ":") == 0 && digits(t, at + 16, 2);
}

}  // namespace

std::string maskstamps(std::string text)
{
    static const std::string dt = "DD. MM. YYYY hh:mm";
    for (size_t at = text.find(". "); at != std::string::npos; at = text.find(". ", at + 1))
        if (at >= 2 && datetimeat(text, at - 2)) text.replace(at - 2, dt.size(), dt);
    // A molfile starts the text, follows "$$$$" in SD files and an "$MFMT"
    // line in RD files; the second line of one that this program writes
    // holds its name in columns 3-10 and the date and time in columns 11-20.
    // Headers copied from the input keep theirs.
    size_t line = 0, inblock = 0;
    while (line < text.size()) {
        const size_t end = std::min(text.find('\n', line), text.size());
        if (inblock == 1 && line + 20 <= end && text.compare(line + 2, 8, "halvex  ") == 0 && digits(text, line + 10, 10))
            text.replace(line + 10, 10, maskedmdl);
        // PDB: the date in columns 51-58 of the HEADER line.
        if (line + 58 <= end && text.compare(line, 10, "HEADER    ") == 0 && digits(text, line + 50, 2) &&
            text[line + 52] == '-' && digits(text, line + 53, 2) && text[line + 55] == '-' && digits(text, line + 56, 2))
            text.replace(line + 50, 8, maskedpdb);
        const std::string_view l(text.data() + line, end - line);
        inblock = l == "$$$$" || (l.starts_with("$") && l.find("$MFMT") != std::string_view::npos) ? 0 : inblock + 1;
        line = end + 1;
    }
    return text;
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
    // The redirections come first, so that args may put others in their place.
    const std::string cmd = "cd " + d + " && " + HALVEX_BINARY + " < in > out 2> err " + args;
    int st = std::system(cmd.c_str());
    out = maskstamps(slurp(d + "/out"));
    err = maskstamps(slurp(d + "/err"));
    std::system(("rm -rf " + d).c_str());
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    return -1000;
}

}  // namespace hxtest
