/*
 * Runs shell commands to find out which peers are installed and to run Python scripts, taking the
 * answer from the exit status.
 */
#include "tests/support/pyscript.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace hxtest {

namespace {

const char *probe(peer p)
{
    switch (p) {
    case peer::rdkit: return "/usr/bin/python3 -c 'import rdkit' >/dev/null 2>&1";
    case peer::gemmi: return "/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1";
    case peer::obabel: return "obabel -V >/dev/null 2>&1";
    }
    return "false";
}

}  // namespace

const char *peername(peer p)
{
    switch (p) {
    case peer::rdkit: return "RDKit";
    case peer::gemmi: return "gemmi";
    case peer::obabel: return "Open Babel";
    }
    return "?";
}

bool havepeer(peer p)
{
    // What is installed does not change while the tests run.
    static int known[3] = {-1, -1, -1};
    // -1 is not yet probed, 0 missing, 1 installed; the enum value is the index, so a new peer
    // needs a larger array.
    int &k = known[static_cast<int>(p)];
    if (k < 0) k = std::system(probe(p)) == 0;
    return k == 1;
}

std::string peernames(std::initializer_list<peer> peers)
{
    std::string s;
    for (peer p : peers) s += (s.empty() ? "" : ", ") + std::string(peername(p));
    return s;
}

std::string missingpeers(std::initializer_list<peer> peers)
{
    std::string s;
    for (peer p : peers)
        if (!havepeer(p)) s += (s.empty() ? "" : ", ") + std::string(peername(p));
    return s;
}

int runscript(const std::string &script, const std::string &args, std::string &out)
{
    // The shell splits args, so callers quote what must stay whole; 2>&1 comes last and folds
    // stderr into the one pipe popen reads.
    const std::string cmd =
        "/usr/bin/python3 " + std::string(HALVEX_SOURCE_DIR) + "/" + script + " " + args + " 2>&1";
    out.clear();
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return -1;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    // The output is read to its end first: closing earlier could break the pipe under a script
    // still writing.
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace hxtest
