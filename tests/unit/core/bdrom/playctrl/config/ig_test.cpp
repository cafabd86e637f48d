// Interactive graphics into the demultiplexer, flat or stereoscopic, with the
// plane's configuration for a fixed offset during pop-ups.
#include "config_fixture.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"

namespace {

using cfgdoubles::Call;
using cfgfix::ConfigTest;
using cfgfix::kPsrStereoCapability;
using cfgfix::kPsrStereoStatus;
using cfgfix::kStereoOutput;

// Bit 3 of the register behind kPsrStereoCapability. Together with stereoscopic output it selects
// the pair of streams; with the output flat it changes nothing, as the first case shows.
constexpr u32 kStereoIg = 1u << 3;
// The PID argument of an add that has no second stream. It is held as i64, so it compares as
// 4294967295 and not as -1.
constexpr i64 kNoPid = 0xFFFFFFFF;

TEST_F(ConfigTest, InteractiveGraphicsPresentations) {
    struct Case {
        const char* what;
        u32 psr22, psr24;
        bool fixedOffset;
        std::vector<Call> calls;
    };
    // The second argument of an add is the reader stream of the first PID, the last that of the
    // second. Between them lies the offset reference: 10 for the pair, 8 for the single stream,
    // and 255 in place of 8 once the fixed offset applies, whose values then go out through
    // SetSSConfiguration as 1, 1, 9.
    const Case cases[] = {
        {"flat output, asynchronous IG input", 0, kStereoIg, false, {{"AddIGTS", {0x1400, 2}}}},
        {"stereoscopic pair",
         kStereoOutput,
         kStereoIg,
         false,
         {{"AddSSIGTS", {0x1410, 2, 10, 0x1411, 1}}, {"SetSSConfiguration", {2, 1, 0, 0, 0}}}},
        {"offset sequence",
         kStereoOutput,
         0,
         false,
         {{"AddSSIGTS", {0x1400, 2, 8, kNoPid, 4}}, {"SetSSConfiguration", {2, 1, 0, 0, 0}}}},
        {"fixed offset during pop-ups",
         kStereoOutput,
         0,
         true,
         {{"AddSSIGTS", {0x1400, 2, 255, kNoPid, 4}}, {"SetSSConfiguration", {2, 1, 1, 1, 9}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(cfgfix::StereoGraphicsFile(c.fixedOffset));
        cfgdoubles::Script s;
        s.readerStream = {{PBC_KIND_IG, PBC_DR_STREAM_IG}, {PBC_KIND_IG_SECOND, PBC_DR_STREAM_SUBPATH}};
        cfgdoubles::Reset(s);
        SetPsr(kPsrStereoStatus, c.psr22);
        SetPsr(kPsrStereoCapability, c.psr24);
        ASSERT_EQ(PbcPLCtrlConfigIG(h(), 1, 0, 1), 0);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(ConfigTest, InteractiveGraphicsRemovalAndFailures) {
    Load(cfgfix::StereoGraphicsFile(false));
    // Neither number names a stream that can be added, so both end in a removal that counts as
    // success; number 1 is the one that adds.
    for (u32 number : {0u, 2u}) {
        cfgdoubles::Reset();
        EXPECT_EQ(PbcPLCtrlConfigIG(h(), 1, 0, number), 0);
        EXPECT_EQ(Names(), std::vector<std::string>{"RemoveIG"});
    }
    cfgdoubles::Reset();  // no reader stream carries it
    EXPECT_EQ(PbcPLCtrlConfigIG(h(), 1, 0, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigIG(): Could not determine DR stream"));
    // The reader stream is looked up before the demultiplexer is touched, so this failure leaves
    // neither a removal nor an add behind.
    EXPECT_TRUE(Calls().empty());

    cfgdoubles::Script s;
    s.readerStream = {{PBC_KIND_IG, 0}};
    s.failing = {"AddIGTS"};
    cfgdoubles::Reset(s);
    EXPECT_EQ(PbcPLCtrlConfigIG(h(), 1, 0, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigIG: PEiStreamCtrlDemuxAddIGTS() FAILED!"));

    // Replacing the list lets the add succeed again. Stereoscopic output is needed as well, since
    // the flat path makes no SetSSConfiguration call that could fail.
    s.failing = {"SetSSConfiguration"};
    cfgdoubles::Reset(s);
    SetPsr(kPsrStereoStatus, kStereoOutput);
    EXPECT_EQ(PbcPLCtrlConfigIG(h(), 1, 0, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigIG: Failed to set SS configuration"));
}

}  // namespace
