/*
 * Builds small molecule texts for the tests and runs outside checker scripts on what the engine
 * wrote. The builders return whole records as strings, one of them by sending another's text
 * through the engine. The two checker functions share one pattern: make a fresh temporary folder,
 * write the inputs there, run a script, collect its report, then delete the folder.
 */
#include "tests/modelformats/model_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

#include "tests/support/engine_run.h"

namespace hxtest {

std::string ethanol3d(const std::string &name)
{
    return name + "\n  test    3D\n\n"
           "  9  8  0  0  0  0  0  0  0  0999 V2000\n"
           "   -0.8883    0.1670   -0.0273 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
           "    0.4658   -0.5116   -0.0368 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
           "    1.4311    0.3229    0.5867 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
           "   -0.8284    1.1587   -0.4831 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
           "   -1.6036   -0.4187   -0.6069 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
           "   -1.2759    0.2999    0.9882 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
           "    0.8010   -0.6960   -1.0616 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
           "    0.3658   -1.4908    0.4399 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
           "    1.5324    1.1686    0.1244 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
           "  1  2  1  0\n  2  3  1  0\n  1  4  1  0\n  1  5  1  0\n  1  6  1  0\n"
           "  2  7  1  0\n  2  8  1  0\n  3  9  1  0\nM  END\n$$$$\n";
}

std::string ethanolnamed(std::vector<std::string> names)
{
    static const char *const rows[] = {
        "-0.8883 0.1670 -0.0273 C.3", "0.4658 -0.5116 -0.0368 C.3", "1.4311 0.3229 0.5867 O.3",
        "-0.8284 1.1587 -0.4831 H",   "-1.6036 -0.4187 -0.6069 H",  "-1.2759 0.2999 0.9882 H",
        "0.8010 -0.6960 -1.0616 H",   "0.3658 -1.4908 0.4399 H",    "1.5324 1.1686 0.1244 H"};
    static const char *const deflt[] = {"C1", "C2", "O3", "H4", "H5", "H6", "H7", "H8", "H9"};
    // A short list or an empty entry falls back to the default name and extra names are dropped:
    // {"", "CA"} gives C1, CA, O3 and so on.
    names.resize(9);
    std::string t = "@<TRIPOS>MOLECULE\nethanol\n9 8 0 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
    for (int i = 0; i < 9; ++i)
        t += std::to_string(i + 1) + " " + (names[static_cast<size_t>(i)].empty() ? deflt[i] : names[static_cast<size_t>(i)]) +
             " " + rows[i] + "\n";
    return t + "@<TRIPOS>BOND\n1 1 2 1\n2 1 4 1\n3 1 5 1\n4 1 6 1\n5 2 3 1\n6 2 7 1\n7 2 8 1\n8 3 9 1\n";
}

std::string ethanolunnamed()
{
    std::istringstream mol(run("halvex -d no3d -i t=mol2 -o t=mol", ethanolnamed({})).out);
    std::string blank;
    int k = 0;
    for (std::string line; std::getline(mol, line); ++k) blank += (k >= 1 && k <= 9 ? line.substr(0, 35) + "   " : line) + "\n";
    return blank;
}

std::string watergrid(int n)
{
    std::string t = "@<TRIPOS>MOLECULE\nwaters\n" + std::to_string(3 * n) + " " + std::to_string(2 * n) +
                    " 0 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
    std::string bonds = "@<TRIPOS>BOND\n";
    char line[160];
    for (int w = 0; w < n; ++w) {
        // Integer division and remainder come before the scaling, so molecule 421 has column 1,
        // row 1, layer 1 and stands at (3, 3, 3).
        const double x = w % 20 * 3.0, y = w / 20 % 20 * 3.0, z = w / 400 * 3.0;
        // Atoms are numbered from 1, three to a molecule: w = 2 gives oxygen 7, hydrogens 8 and 9,
        // and bonds 5 and 6.
        const int o = 3 * w + 1;
        std::snprintf(line, sizeof line, "%d O%d %.4f %.4f %.4f O.3\n%d H%d %.4f %.4f %.4f H\n%d H%d %.4f %.4f %.4f H\n",
                      o, o, x, y, z, o + 1, o + 1, x + 0.96, y, z, o + 2, o + 2, x - 0.24, y + 0.93, z);
        t += line;
        std::snprintf(line, sizeof line, "%d %d %d 1\n%d %d %d 1\n", 2 * w + 1, o, o + 1, 2 * w + 2, o, o + 2);
        bonds += line;
    }
    return t + bonds;
}

std::string counts(const std::string &msg)
{
    // The last match counts. If its line is the first of the text, begin is npos and begin + 1
    // wraps to 0.
    const size_t end = msg.rfind(" record(s) read");
    const size_t begin = msg.rfind('\n', end);
    return end == std::string::npos ? "" : msg.substr(begin + 1, msg.find('\n', end) - begin - 1);
}

std::string checkwith(const std::string &script, const std::string &ext, const std::string &sd,
                      const std::string &models, int &status)
{
    // mkdtemp writes the final name into this array, so it cannot be a string constant.
    char dir[] = "/tmp/hxpeerXXXXXX";
    if (mkdtemp(dir) == nullptr) return "no temp dir";
    const std::string d = dir;
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the script starts.
    std::ofstream(d + "/m.sdf", std::ios::binary) << sd;
    std::ofstream(d + "/m." + ext, std::ios::binary) << models;
    // The script is pasted in unquoted, which lets it carry its first arguments after a blank.
    const std::string cmd = "/usr/bin/python3 " HALVEX_SOURCE_DIR "/" + script + " " + d + "/m.sdf " + d + "/m." +
                            ext + " > " + d + "/report 2>&1";
    // This is the raw value of std::system, where 0 means success; on Linux an exit code of 1
    // arrives as 256.
    status = std::system(cmd.c_str());
    std::ifstream f(d + "/report");
    std::string report((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::system(("rm -rf " + d).c_str());
    return report;
}

std::string checkfolder(const std::string &script, const std::vector<std::pair<std::string, std::string>> &files,
                        int &status)
{
    char dir[] = "/tmp/hxcheckXXXXXX";
    if (mkdtemp(dir) == nullptr) return "no temp dir";
    const std::string d = dir;
    for (const auto &[name, text] : files) std::ofstream(d + "/" + name, std::ios::binary) << text;
    std::string report;
    status = runscript(script, d, report);
    std::system(("rm -rf " + d).c_str());
    return report;
}

std::string peercheck(const std::string &format, const std::string &sd, const std::string &models, int &status)
{
    // The format serves twice, as the script's first argument and as the extension of the models
    // file.
    return checkwith("tests/modelformats/model_peers.py " + format, format, sd, models, status);
}

}  // namespace hxtest
