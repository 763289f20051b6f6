// Python scripts of the source tree run as a test step, and the peers the
// comparison tests read the engine's output with: RDKit and gemmi for
// /usr/bin/python3, Open Babel's obabel command.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace hxtest {

enum class peer { rdkit, gemmi, obabel };

// "RDKit", "gemmi", "Open Babel".
const char *peername(peer p);

// 1 when the peer is installed (looked up once per process).
bool havepeer(peer p);

// The names of the peers of the list, joined by ", ".
std::string peernames(std::initializer_list<peer> peers);

// The names of those of the peers that are not installed, joined by ", ";
// empty when every one is.
std::string missingpeers(std::initializer_list<peer> peers);

// Runs the script (a path below the source tree's top) with the arguments
// given; out receives what it printed to both streams. Returns its exit
// code, -1 when it could not run.
int runscript(const std::string &script, const std::string &args, std::string &out);

}  // namespace hxtest

// Opens the comparison of a test with its peers: the test report records the
// peers and what the comparison checks (the "peers" and "checks" properties,
// which CI lists), and a peer that is not installed skips the test, saying
// which: a comparison that cannot be made never passes.
#define HXTEST_PEERS(checks, ...)                                                               \
    do {                                                                                        \
        ::testing::Test::RecordProperty("peers", ::hxtest::peernames({__VA_ARGS__}));           \
        ::testing::Test::RecordProperty("checks", checks);                                      \
        const std::string hxtest_missing_ = ::hxtest::missingpeers({__VA_ARGS__});              \
        if (!hxtest_missing_.empty()) GTEST_SKIP() << "not installed: " << hxtest_missing_;     \
    } while (0)
