#include "tests/support/pyscript.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace hxtest {

bool haverdkit()
{
    return std::system("/usr/bin/python3 -c 'import rdkit' >/dev/null 2>&1") == 0;
}

int runscript(const std::string &script, const std::string &args, std::string &out)
{
    const std::string cmd =
        "/usr/bin/python3 " + std::string(HALVEX_SOURCE_DIR) + "/" + script + " " + args + " 2>&1";
    out.clear();
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return -1;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace hxtest
