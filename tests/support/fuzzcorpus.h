// The inputs a fuzz target keeps in its corpus, for tests that replay them
// through the engine call.
#pragma once

#include <string>
#include <vector>

namespace hxtest {

struct corpusinput {
    std::string name;  // file name, for the failure trace
    std::string text;  // contents, NUL bytes made blanks as the command does
};

// The files of tests/fuzz/corpus/<target>, sorted by name.
std::vector<corpusinput> fuzzcorpus(const std::string &target);

}  // namespace hxtest
