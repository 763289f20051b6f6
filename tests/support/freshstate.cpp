// Every test starts from the engine of a process that has not called it yet,
// as when it runs alone: the whole test binary can run in one process, and a
// test that leaves other state behind for the next one shows there.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/linbuf.h"
#include "core/tracefile.h"
#include "engine/runctl.h"
#include "tests/support/said.h"

namespace {

class FreshEngine : public ::testing::EmptyTestEventListener {
    hx::tprintf_t tprintf = nullptr;
    hx::bgets_t bgets = nullptr;
    hx::bputs_t bputs = nullptr, eputs = nullptr;
    FILE *trcfp = nullptr;

    void OnTestProgramStart(const ::testing::UnitTest &) override
    {
        tprintf = hx::tprintf;
        bgets = hx::bgets;
        bputs = hx::bputs;
        eputs = hx::eputs;
        trcfp = hx::core::trcfp;
    }

    void OnTestStart(const ::testing::TestInfo &) override
    {
        // The line sinks a test put in place of the engine's own.
        hx::tprintf = tprintf;
        hx::bgets = bgets;
        hx::bputs = bputs;
        hx::eputs = eputs;
        hx::core::trcfp = trcfp;
        // What the test before kept of the engine's messages.
        hxtest::said.clear();
        // What the last record of the test before left: its molecule, lists
        // and work arrays.
        hx::engine::resetrecord();
        hx::engine::freshstart();
    }
};

// Registered before main runs, so that it sees every test.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngine);
    return true;
}();

}  // namespace
