// The requesters of base-view presentation: the planes are switched only
// when the first requester comes (in stereoscopic output) and when the last
// one goes, and a refused switch leaves the requesters as they were.
#include <vector>

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "plstart_fixture.h"

namespace {

using plstart::Lines;
using plstart::Scripted;

// Drives PbcAvPresVideoBB over tables of starting flags, and checks both the flags it leaves in
// the handle and the plane configurations it sends. The rows don't build on each other: each one
// clears the recorders, scripts the output mode and writes videoBBFlags directly before the
// command runs. One test covers accepted commands, the other refusals.
class VideoBB : public PlaylistControl {};

TEST_F(VideoBB, RequestersComeAndGo) {
    // The plane switch a row expects; None means no configuration may be sent at all, not even one
    // repeating the current state.
    enum Switch { None, On, Off };
    const struct {
        const char* name;
        u8 ssMode;
        u8 before;
        PbcParam on, bits;
        u8 after;
        Switch planes;
    } cases[] = {
        {"first requester, stereoscopic", 1, 0x0, 1, 0x2, 0x2, On},
        {"a second requester", 1, 0x2, 1, 0x1, 0x3, None},
        {"one of two goes", 1, 0x3, 0, 0x2, 0x1, None},
        {"the last goes", 1, 0x1, 0, 0x1, 0x0, Off},
        {"a requester not in the set goes", 1, 0x1, 0, 0x4, 0x1, None},
        {"nothing to withdraw", 1, 0x0, 0, 0x4, 0x0, None},
        {"a request in flat output records nothing", 0, 0x0, 1, 0x4, 0x0, None},
        {"the last goes in flat output", 0, 0x2, 0, 0x2, 0x0, Off},
        // An "on" in flat output withdraws the requester; ending B-B then
        // needs the planes switched back, not on.
        {"an on in flat output withdraws the last", 0, 0x2, 1, 0x2, 0x0, Off},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plstart::Reset();
        Scripted().ssMode = c.ssMode;
        // Presetting the flags replaces earlier commands. For example, 0x3 with 0x2 withdrawn must
        // leave 0x1, so a requester remains and the planes stay put.
        handle_->videoBBFlags = c.before;
        EXPECT_EQ(PbcAvPresVideoBB(&*handle_, c.on, c.bits, 0), 0);
        EXPECT_EQ(handle_->videoBBFlags, c.after);
        const auto configs = plstart::SSConfigurations();
        if (c.planes == None) {
            EXPECT_TRUE(configs.empty());
            continue;
        }
        EXPECT_EQ(Lines("PEiConfigureSetSSConfiguration"),
                  (std::vector<std::string>{"PEiConfigureSetSSConfiguration(0)",
                                            "PEiConfigureSetSSConfiguration(1)"}));
        // Both planes must receive the same settings: type 0 with an explicit offset of 0 when
        // base view begins, type 1 with no offset given when it ends.
        for (const tag_PE_SS_CONFIG& config : configs) {
            EXPECT_EQ(config.presentationType, c.planes == On ? 0u : 1u);
            EXPECT_EQ(config.offsetGiven, c.planes == On ? 1u : 0u);
            EXPECT_EQ(config.offsetValue, 0u);
        }
    }
}

TEST_F(VideoBB, ARefusalLeavesTheRequestersAsTheyWere) {
    const struct {
        const char* name;
        u32 ssModeStatus;
        u32 ssConfiguration;
        u8 before;
        PbcParam on;
        const char* logLine;
    } cases[] = {
        {"the mode cannot be read", 1, 0, 0x2, 0, "PbcAvPresVideoBB: failed to get SS mode!"},
        {"the planes refuse B-B", 0, 0x80000009, 0x0, 1, "PbcAvPresVideoBB: Failed to set SS configuration"},
        {"the planes refuse its end", 0, 0x80000009, 0x2, 0,
         "PbcAvPresVideoBB: Failed to set SS configuration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plstart::Reset();
        // Two rows expect the same message, so a line left from the earlier row would satisfy the
        // later one.
        log_.clear();
        // Stereoscopic output is needed for the "on" row: in flat output the request would switch
        // nothing and never meet the refusal.
        Scripted().ssMode = 1;
        Scripted().ssModeStatus = c.ssModeStatus;
        Scripted().ssConfiguration = c.ssConfiguration;
        handle_->videoBBFlags = c.before;
        EXPECT_EQ(PbcAvPresVideoBB(&*handle_, c.on, 0x2, 0), -1);
        EXPECT_EQ(handle_->videoBBFlags, c.before);
        EXPECT_TRUE(log_.contains(c.logLine));
    }
    // A null handle gives -1 here, while the play-rate commands answer -2.
    EXPECT_EQ(PbcAvPresVideoBB(nullptr, 1, 0x2, 0), -1);
}

}  // namespace
