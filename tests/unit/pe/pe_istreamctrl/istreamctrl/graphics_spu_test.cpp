// The sub-picture decoder that graphics modes 0, 3 and 4 create, as stream
// control's mode switches, its button commands and the output
// configuration's subtitle requests reach it: the real decoder on the
// stand-in's sub-picture layer.
#include "config_fixture.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "spu/spu.h"
#include "unit/spu/spu_stream_rig.h"

namespace ctrl2_test {
namespace {

class GraphicsSpu : public StrmFixture {
protected:
    // The decoder's status word; fails the test when it cannot be read.
    unsigned int Status() const {
        unsigned int status = 0;
        EXPECT_EQ(SPUGetStatus(h->hSPUDecoder.load(), &status), 0);
        return status;
    }
    u32 SubPicState() {
        u32 state = 0;
        EXPECT_EQ(PEiConfigureGetSubPicState(pe_, &state), PE_SUCCESS);
        return state;
    }
    // Command 46 (or 47) as the interface packs it: the area's first
    // coordinate of each pair in the high half.
    u32 Button(u32 code, u32 form, u32 colours = 0, u16 xStart = 0, u16 xEnd = 0, u16 yStart = 0,
               u16 yEnd = 0) {
        return Send(code, form, colours, u32{xStart} << 16 | xEnd, u32{yStart} << 16 | yEnd);
    }
};

TEST_F(GraphicsSpu, ModeSwitchesCreateKeepAndDeleteTheDecoder) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    const struct {
        const char* step;
        i32 mode;
        u32 result;
        i32 modeAfter;
        bool decoder;  // a decoder exists afterwards
        bool same;     // and it is the one of the step before
    } steps[] = {
        {"10 -> 0 creates", 0, PE_SUCCESS, 0, true, false},
        {"0 -> 5 records 5 only", 5, PE_SUCCESS, 5, true, true},
        {"above 10 is refused", 11, PE_INVALID_PARAM, 5, true, true},
        {"5 -> 10 deletes", 10, PE_SUCCESS, 10, false, false},
        {"10 twice finds nothing", 10, PE_SUCCESS, 10, false, false},
        {"10 -> 3 creates", 3, PE_SUCCESS, 3, true, false},
        {"3 -> 4 keeps it", 4, PE_SUCCESS, 4, true, true},
        // Without an output configuration the plane of mode 8 cannot be
        // made: the failed switch keeps the mode and deletes every decoder.
        {"a failed switch deletes it", 8, PE_FAILURE, 4, false, false},
    };
    void* before = nullptr;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (s.mode == 8) pe_->hIConfigure = nullptr;
        EXPECT_EQ(Send(3, static_cast<uintptr_t>(s.mode)), s.result);
        pe_->hIConfigure = &config_;
        EXPECT_EQ(h->GraphicsMode.load(), s.modeAfter);
        EXPECT_EQ(h->hSPUDecoder.load() != nullptr, s.decoder);
        if (s.same) {
            EXPECT_EQ(h->hSPUDecoder.load(), before);
        }
        if (s.decoder) {
            EXPECT_EQ(Status() & SPU_STATUS_STATE_MASK, SPU_STATE_CREATED);
        }
        EXPECT_EQ(h->hDSTDecoder, nullptr);
        before = h->hSPUDecoder.load();
    }
}

// While its consumer still has a stream bound the decoder refuses to be
// deleted and frees nothing: stream control keeps the handle, serves the
// next sub-picture mode with it and deletes it at the first switch to no
// graphics after the stream is gone.
TEST_F(GraphicsSpu, ADecoderWithAStreamBoundIsKeptUntilItCanBeDeleted) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    ASSERT_EQ(Send(3, 0), PE_SUCCESS);
    void* const spu = h->hSPUDecoder.load();
    ASSERT_NE(spu, nullptr);
    SpuStreamRig rig;
    ASSERT_EQ(SPUAttachInputStream(spu, rig.stream), 0);
    {
        LogCapture log;
        // Without an output configuration the PG plane cannot be made: the
        // failed switch deletes every decoder.
        pe_->hIConfigure = nullptr;
        EXPECT_EQ(Send(3, 8), PE_FAILURE);
        pe_->hIConfigure = &config_;
        EXPECT_TRUE(log.contains("SPUDelete: MUST FIRST CALL SPUDetachInputStream()")) << log.text();
        EXPECT_TRUE(log.contains("peiStrmSetGraphicsMode -- spu decoder not deleted (-8), kept"))
            << log.text();
    }
    EXPECT_EQ(h->GraphicsMode.load(), 0);
    EXPECT_EQ(h->hSPUDecoder.load(), spu);
    EXPECT_EQ(Send(3, 10), PE_SUCCESS);
    EXPECT_EQ(h->hSPUDecoder.load(), spu);
    {
        LogCapture log;
        EXPECT_EQ(Send(3, 0), PE_SUCCESS);
        EXPECT_FALSE(log.contains("SPU Software RLE Decode")) << "a second decoder was created";
    }
    EXPECT_EQ(h->hSPUDecoder.load(), spu);
    EXPECT_EQ(Status() & SPU_STATUS_STATE_MASK, SPU_STATE_CREATED);  // the stream bound, no clock yet

    ASSERT_EQ(SPUDetachInputStream(spu), 0);
    EXPECT_EQ(Send(3, 10), PE_SUCCESS);
    EXPECT_EQ(h->hSPUDecoder.load(), nullptr);
    // The fixture's leak check sees that the decoder's task and semaphore went.
}

TEST_F(GraphicsSpu, NoSwitchWhileTheEngineIsNotConfigured) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    ASSERT_EQ(Send(3, 0), PE_SUCCESS);
    void* const spu = h->hSPUDecoder.load();
    h->EngineState = PE_ENGINE_STATE_NOT_CONFIGURED;
    EXPECT_EQ(Send(3, 10), PE_INVALID_STATE);
    h->EngineState = PE_ENGINE_STATE_CONFIGURED;
    EXPECT_EQ(h->hSPUDecoder.load(), spu);
    EXPECT_EQ(h->GraphicsMode.load(), 0);
    // The reset goes to no graphics: the fixture's leak check sees the decoder go.
}

TEST_F(GraphicsSpu, DvdButtonFormsReachTheDecoder) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    ASSERT_EQ(Send(3, 0), PE_SUCCESS);
    const u32 colours = 0x5A3F0000 | 0xFFFF;
    const struct {
        const char* step;
        u32 code;
        u32 form;
        u16 area[4];  // x start, x end, y start, y end
        u32 result;
        bool highlight;  // status bit 0x40 afterwards
    } steps[] = {
        {"an area enables", 46, 1, {100, 300, 200, 260}, PE_SUCCESS, true},
        {"off disables", 46, 0, {}, PE_SUCCESS, false},
        {"a restore of a highlight that is off leaves it off", 46, 2, {}, PE_SUCCESS, false},
        {"a refused area leaves it disabled", 46, 1, {0, 0, 0, 0}, PE_SUCCESS, false},
        {"the HD DVD form enables without colours", 47, 1, {10, 50, 10, 50}, PE_SUCCESS, true},
        {"a restore of a highlight that is on keeps it on", 46, 2, {}, PE_SUCCESS, true},
        {"an unknown form is refused before the decoder", 46, 3, {}, PE_INVALID_PARAM, true},
        {"an unknown HD DVD form too", 47, 7, {}, PE_INVALID_PARAM, true},
        {"the HD DVD off", 47, 0, {}, PE_SUCCESS, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        LogCapture log;
        EXPECT_EQ(Button(s.code, s.form, colours, s.area[0], s.area[1], s.area[2], s.area[3]), s.result);
        EXPECT_EQ((Status() & SPU_STATUS_HIGHLIGHT_SHOWN) != 0, s.highlight);
        if (s.result == PE_INVALID_PARAM) {
            EXPECT_TRUE(log.contains(s.code == 46 ? "peiStrmSendDVDButtonCmd -- PE_INVALID_PARAM"
                                                  : "peiStrmSendHDDVDButtonCmd -- PE_INVALID_PARAM"))
                << log.text();
        }
    }
}

// Without a decoder every call gets the decoder's refusal of a null handle:
// the area and restore forms still answer 0, only the off form fails.
TEST_F(GraphicsSpu, ButtonsWithoutADecoder) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    ASSERT_EQ(h->hSPUDecoder.load(), nullptr);
    EXPECT_EQ(Button(46, 1, 0, 1, 2, 3, 4), PE_SUCCESS);
    EXPECT_EQ(Button(46, 2), PE_SUCCESS);
    EXPECT_EQ(Button(46, 0), PE_FAILURE);
    EXPECT_EQ(Button(47, 0), PE_FAILURE);
}

TEST_F(GraphicsSpu, TheStateWordFollowsTheDecoder) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    ASSERT_EQ(Send(3, 0), PE_SUCCESS);
    EXPECT_EQ(SubPicState(), u32{PE_SUBPIC_STATE_VALID});

    EXPECT_EQ(PEiConfigureShowSubPic(pe_), PE_SUCCESS);
    EXPECT_NE(Status() & SPU_STATUS_SHOWN, 0u);
    EXPECT_EQ(PEiConfigureDisableForcedSubPics(pe_), PE_SUCCESS);
    EXPECT_NE(Status() & SPU_STATUS_FORCED_OFF, 0u);
    ASSERT_EQ(Button(46, 1, 0, 100, 300, 200, 260), PE_SUCCESS);
    // Shown, highlighted and forced sub-pictures off.
    EXPECT_EQ(SubPicState(), 0x1Du);

    EXPECT_EQ(PEiConfigureEnableForcedSubPics(pe_), PE_SUCCESS);
    EXPECT_EQ(Status() & SPU_STATUS_FORCED_OFF, 0u);
    EXPECT_EQ(PEiConfigureHideSubPic(pe_), PE_SUCCESS);
    EXPECT_EQ(SubPicState(), u32{PE_SUBPIC_STATE_VALID | PE_SUBPIC_STATE_HIGHLIGHT});

    // The DVD palette: 16 entries of Y, Cr, Cb; a missing one is the decoder's refusal.
    u8 palette[48] = {};
    for (u32 i = 0; i < 16; ++i) palette[3 * i] = static_cast<u8>(16 + 13 * i);
    EXPECT_EQ(PEiConfigureSetSubPicPalette(pe_, palette, sizeof palette), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureSetSubPicPalette(pe_, nullptr, sizeof palette), PE_FAILURE);
}

// A stream type that no sub-picture decoder serves is refused, even though
// one exists; the state is read from it whatever the type.
TEST_F(GraphicsSpu, AStreamTypeWithoutSubPicturesIsRefused) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_ES), PE_SUCCESS);
    ASSERT_EQ(Send(3, 0), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureShowSubPic(pe_), PE_INVALID_STATE);
    EXPECT_EQ(PEiConfigureHideSubPic(pe_), PE_INVALID_STATE);
    EXPECT_EQ(PEiConfigureDisableForcedSubPics(pe_), PE_INVALID_STATE);
    EXPECT_EQ(PEiConfigureEnableForcedSubPics(pe_), PE_INVALID_STATE);
    EXPECT_EQ(Status() & (SPU_STATUS_SHOWN | SPU_STATUS_FORCED_OFF), 0u);
    EXPECT_EQ(SubPicState(), u32{PE_SUBPIC_STATE_VALID});
}

// Without a decoder a DVD's requests get the decoder's refusal of a null
// handle, and the state cannot be read.
TEST_F(GraphicsSpu, RequestsWithoutADecoderFail) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureShowSubPic(pe_), PE_FAILURE);
    EXPECT_EQ(PEiConfigureDisableForcedSubPics(pe_), PE_FAILURE);
    LogCapture log;
    u32 state = 0;
    EXPECT_EQ(PEiConfigureGetSubPicState(pe_, &state), PE_FAILURE);
    EXPECT_TRUE(log.contains("PEiConfigureGetSubPicState: Unable to get status from the SPU!"));
}

}  // namespace
}  // namespace ctrl2_test
