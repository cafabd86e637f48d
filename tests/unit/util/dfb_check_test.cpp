// The renderers' shared check of a DirectFB result.
#include "util/dfb_check.h"

#include <directfb.h>
#include <gtest/gtest.h>

#include "recorders/log_capture.h"

namespace {

// The failure message quotes the source text of the checked call, so renaming this function
// changes the expected log.
int Refuse() { return DFB_INVARG; }
int Accept() { return DFB_OK; }

TEST(DfbCheck, AFailureLogsItsRendererLineAndCallAndFails) {
    LogCapture log;
    EXPECT_TRUE(DFB_CHECKED("src/x/x_render", Accept()));
    EXPECT_TRUE(log.text().empty());
    // Must stay directly above the failing check, because the logged line number is that of the
    // macro's use.
    const int line = __LINE__ + 1;
    EXPECT_FALSE(DFB_CHECKED("src/x/x_render", Refuse()));
    const std::string expected =
        "src/x/x_render <" + std::to_string(line) + ">:\n\tRefuse(): " + DirectFBErrorString(DFB_INVARG);
    EXPECT_TRUE(log.contains(expected)) << log.text();
    // Each renderer keeps its own name.
    EXPECT_FALSE(DFB_CHECKED("src/dst/dst_render", Refuse()));
    // The earlier failure is still in the capture, so the name has to be matched too.
    EXPECT_TRUE(log.contains("src/dst/dst_render <")) << log.text();
}

}  // namespace
