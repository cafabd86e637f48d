// The BD-ROM consumer and the IG decoder at clip boundaries: begin of stream
// restarts the preloaded IG decoder of input 2 and stops the main input's IG
// synchronisation, which the first primary video decode done of a still
// (input held) turns on again.
#include <gtest/gtest.h>

#include <memory>

#include "unit/ig_decode/ig_rig.h"
#include "unit/pe/pe_consumer_bdrom/transitions_rig.h"

namespace bdtrans {
namespace {

// The decoder's graphics live within the platform's life: made after the
// consumer's platform comes up, gone before it goes down.
class BdromIgTransitionTest : public BdromTransitionsTest {
protected:
    void TearDown() override {
        // The decoder is stream control's: the consumer lets go of it first.
        if (consumer) consumer->m_hIGDecoder = nullptr;
        ig.reset();
        BdromTransitionsTest::TearDown();
    }
    tag_IGInfo* MakeIg(_tagPE_ISTREAMCTRL_INPUT input) {
        Make(input);
        ig = std::make_unique<IgRig>();
        tag_IGInfo* decoder = ig->run();
        consumer->m_hIGDecoder = decoder;
        return decoder;
    }
    std::unique_ptr<IgRig> ig;
};

TEST_F(BdromIgTransitionTest, BeginOfStreamRestartsThePreloadedDecoder) {
    tag_IGInfo* decoder = MakeIg(PE_ISTREAMCTRL_INPUT_IG);
    ASSERT_NE(decoder, nullptr);
    ASSERT_EQ(IGStop(decoder), IG_STATUS_OK);
    consumer->ProcessBegOfStream(nullptr);
    EXPECT_EQ(decoder->state.load(), IG_STATE_RUNNING);
    EXPECT_EQ(Events().Of(PE_EVENT_BEG_OF_STREAM).size(), 1u);
}

TEST_F(BdromIgTransitionTest, OnlyAPrimaryVideoDecodeDoneInAStillResynchronises) {
    tag_IGInfo* decoder = MakeIg(PE_ISTREAMCTRL_INPUT_MAIN);
    ASSERT_NE(decoder, nullptr);
    struct Case {
        const char* what;
        int kind;
        unsigned index;
        u32 hold;
        u32 synchronize;
    };
    const Case cases[] = {
        {"primary video, input held", 1, 0, 1, 1},
        {"primary video, playing", 1, 0, 0, 0},
        {"audio, input held", 0, 0, 1, 0},
        {"secondary video, input held", 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(IGSynchronize(decoder, 1), IG_STATUS_OK);
        consumer->ProcessBegOfStream(nullptr);
        EXPECT_EQ(decoder->synchronize.load(), 0u) << "begin of stream stops the synchronisation";
        consumer->m_bHoldInput = c.hold;
        consumer->EventSort_DecodeDone(c.kind, c.index, 0);
        EXPECT_EQ(decoder->synchronize.load(), c.synchronize);
    }
    consumer->m_bHoldInput = 0;
}

}  // namespace
}  // namespace bdtrans
