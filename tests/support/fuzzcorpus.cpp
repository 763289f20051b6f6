/*
 * Gathers and sorts a corpus directory's paths, then reads each file whole in that order.
 */
#include "tests/support/fuzzcorpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hxtest {

std::vector<corpusinput> fuzzcorpus(const std::string &target)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(HALVEX_SOURCE_DIR) / "tests/fuzz/corpus" / target;
    std::vector<fs::path> files;
    // Throws when the directory is missing.
    for (const fs::directory_entry &e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory iteration has no specified order.
    std::sort(files.begin(), files.end());
    std::vector<corpusinput> inputs;
    for (const fs::path &p : files) {
        std::ifstream f(p, std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        std::string text = ss.str();
        // The engine call gets a char pointer without a length, so a NUL would end the input
        // early.
        std::replace(text.begin(), text.end(), '\0', ' ');
        inputs.push_back({p.filename().string(), std::move(text)});
    }
    return inputs;
}

}  // namespace hxtest
