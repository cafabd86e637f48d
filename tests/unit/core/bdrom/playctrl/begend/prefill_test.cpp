// Prefill complete: the engine runs once every prefilled input is ready and
// no still holds the presentation, after the host hears that loading ended.
#include <gtest/gtest.h>

#include "begend_fixture.h"

namespace begend {
namespace {

using Lines = std::vector<std::string>;

class Prefill : public BegEndTest {};

TEST_F(Prefill, EngineRunsAfterTheLastPrefill) {
    struct Case {
        const char* name;
        std::array<u32, kPbcInputs> pending;
        u32 input;
        u32 still;
        Lines calls;
    };
    const Case cases[] = {
        {"the only input", {1, 0, 0, 0}, 0, 0, {"Status 16 1", "Run"}},
        {"the last of three", {0, 0, 1, 0}, 2, 0, {"Status 16 1", "Run"}},
        {"one still filling", {1, 0, 1, 0}, 2, 0, {}},
        {"a still counting", {1, 0, 0, 0}, 0, 5, {}},
        {"an input not waited for", {0, 0, 0, 0}, 3, 0, {"Status 16 1", "Run"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reset();
        for (u32 i = 0; i < kPbcInputs; ++i) handle_->prefillPending[i] = k.pending[i];
        handle_->stillCountdown = k.still;
        EXPECT_EQ(PbcPLCtrlPrefillComplete(&*handle_, k.input), 0);
        EXPECT_EQ(Calls(), k.calls);
        EXPECT_EQ(handle_->prefillPending[k.input].load(), 0u);
    }
}

TEST_F(Prefill, Failures) {
    Script s;
    s.failing = {"Run"};
    Reset(s);
    EXPECT_EQ(PbcPLCtrlPrefillComplete(&*handle_, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlPrefillComplete: PEiStreamCtrlRun() FAILED!"));
    EXPECT_EQ(PbcPLCtrlPrefillComplete(nullptr, 0), -2);
    EXPECT_TRUE(log_.contains("PbcPLCtrlPrefillComplete: NULL pointer!"));
    // An input number beyond the four is refused before anything is touched.
    Reset();
    EXPECT_EQ(PbcPLCtrlPrefillComplete(&*handle_, kPbcInputs), -1);
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace begend
