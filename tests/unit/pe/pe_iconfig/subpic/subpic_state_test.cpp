// The sub-picture state word and the engine object's highlight question,
// over a sub-picture decoder answered by this binary.
#include <gtest/gtest.h>

#include <memory>

#include "core/metanav/engine/metanav.h"
#include "recorders/log_capture.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"

namespace {

int g_spuResult = 0;
unsigned int g_spuStatus = 0;
void* g_spuAsked = nullptr;

}  // namespace

// Stands in for the sub-picture decoder, so that each status word and
// refusal can be given.
extern "C" int SPUGetStatus(void* decoder, unsigned int* status) {
    g_spuAsked = decoder;
    if (g_spuResult == 0) *status = g_spuStatus;
    return g_spuResult;
}

namespace {

class SubPicStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        streamCtrl_ = std::make_unique<tagISTREAMCTRLHANDLE>();
        streamCtrl_->hSPUDecoder = &decoder_;
        pe_.hIStreamCtrl = streamCtrl_.get();
        g_spuResult = 0;
        g_spuStatus = 0;
        g_spuAsked = nullptr;
    }

    int decoder_ = 0;
    tagPEHANDLE pe_{};
    std::unique_ptr<tagISTREAMCTRLHANDLE> streamCtrl_;
};

TEST_F(SubPicStateTest, DecoderFlagsBecomeStateBits) {
    struct Case {
        unsigned int spu;
        u32 state;
    };
    const Case cases[] = {
        {0x00, 0x01},                // readable, nothing shown
        {0x10, 0x05},                // shown
        {0x40, 0x09},                // highlight
        {0x20, 0x11},                // forced sub-pictures off
        {0x70, 0x1D}, {0x8F, 0x01},  // the state nibble and other bits are not flags of the word
    };
    for (const Case& c : cases) {
        g_spuStatus = c.spu;
        u32 state = 0xDEAD;
        EXPECT_EQ(PEiConfigureGetSubPicState(&pe_, &state), PE_SUCCESS);
        EXPECT_EQ(state, c.state) << "decoder status 0x" << std::hex << c.spu;
        EXPECT_EQ(g_spuAsked, &decoder_);
    }
}

TEST_F(SubPicStateTest, RefusalsAndTheStateWithoutStreamControl) {
    LogCapture log;
    u32 state = 7;
    EXPECT_EQ(PEiConfigureGetSubPicState(nullptr, &state), PE_INVALID_HANDLE);
    EXPECT_TRUE(log.contains("PEiConfigureGetSubPicState: Invalid PE handle!"));
    EXPECT_EQ(PEiConfigureGetSubPicState(&pe_, nullptr), PE_NULL_POINTER);
    EXPECT_TRUE(log.contains("PEiConfigureGetSubPicState: NULL pointer!"));

    g_spuResult = -1;
    EXPECT_EQ(PEiConfigureGetSubPicState(&pe_, &state), PE_FAILURE);
    EXPECT_TRUE(log.contains("PEiConfigureGetSubPicState: Unable to get status from the SPU!"));
    EXPECT_EQ(state, 7u);

    pe_.hIStreamCtrl = nullptr;
    g_spuAsked = nullptr;
    EXPECT_EQ(PEiConfigureGetSubPicState(&pe_, &state), PE_SUCCESS);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(g_spuAsked, nullptr);
}

// The highlight counts only with the sub-picture shown, and a menu highlight
// on screen keeps the zoom where it is.
TEST_F(SubPicStateTest, HighlightOnScreenHoldsTheZoom) {
    cMetaNav nav;
    cMetaNav::m_PE = &pe_;
    struct Case {
        unsigned int spu;
        int spuResult;
        u32 highlight;
    };
    const Case cases[] = {{0x50, 0, 1}, {0x40, 0, 0}, {0x10, 0, 0}, {0x50, -1, 0}};
    for (const Case& c : cases) {
        g_spuStatus = c.spu;
        g_spuResult = c.spuResult;
        EXPECT_EQ(nav.IsSubpicHighlightOn(), c.highlight) << std::hex << c.spu;
    }

    g_spuStatus = 0x50;
    g_spuResult = 0;
    EXPECT_EQ(nav.ProcessZoom(2, 0), 0u);
    EXPECT_EQ(nav.m_ZoomLevel, 1u);
    EXPECT_EQ(nav.m_ZoomX, 0u);
    EXPECT_EQ(nav.m_ZoomY, 0u);
    cMetaNav::m_PE = nullptr;
}

}  // namespace
