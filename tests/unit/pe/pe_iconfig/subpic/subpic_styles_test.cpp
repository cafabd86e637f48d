// The requests only one decoder serves: forced sub-pictures back on and the
// palette (sub-picture decoder), the render attributes (file-subtitle
// manager) and the user styles (text subtitles), over decoders answered by
// this binary.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mst/mst.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"

namespace {

// Three separate objects, so each decoder has its own address and Who can tell which handle was
// passed on.
int gSpuDecoder = 0, gMstDecoder = 0, gTextStDecoder = 0;
int gAnswer = 0;     // of the sub-picture and text-subtitle calls
u32 gMstAnswer = 0;  // of the manager
u32 gStyle = 0;      // what the text-subtitle getters answer
std::vector<std::string> gAsked;
// Kept for comparing addresses, never read through: the tests check that the caller's own record
// or palette reaches the decoder, not a copy of it.
const void* gGiven = nullptr;  // the last record or palette passed on
u32 gCount = 0;

// Null is named apart from an unknown handle, so a log entry shows whether a handle was missing or
// wrong.
std::string Who(const void* h) {
    if (h == &gSpuDecoder) return "spu";
    if (h == &gMstDecoder) return "mst";
    if (h == &gTextStDecoder) return "textst";
    return h ? "other" : "null";
}

}  // namespace

extern "C" int SPUEnableForced(void* d) {
    gAsked.push_back("SPUEnableForced(" + Who(d) + ")");
    return gAnswer;
}
extern "C" int SPUSetPalette(void* d, const u8* palette, u32 count) {
    gAsked.push_back("SPUSetPalette(" + Who(d) + ")");
    gGiven = palette;
    gCount = count;
    return gAnswer;
}
// Answers from gMstAnswer, because the manager reports MST_STATUS values while the SPU and
// style-change calls report 0 or a negative number.
extern "C" u32 MSTSetSubtitleRenderAttributes(void* d, const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* a) {
    gAsked.push_back("MSTSetSubtitleRenderAttributes(" + Who(d) + ")");
    gGiven = a;
    return gMstAnswer;
}
extern "C" int TextSTStyleChange(void* d, u32 style) {
    gAsked.push_back("TextSTStyleChange(" + Who(d) + ", " + std::to_string(style) + ")");
    return gAnswer;
}
extern "C" u32 TextSTGetCurrentUserStyle(void* d) {
    gAsked.push_back("TextSTGetCurrentUserStyle(" + Who(d) + ")");
    return gStyle;
}
// Two more than the current style, so the two getters never give the same number and a mix-up
// between them would show.
extern "C" u32 TextSTGetNumberOfUserStyles(void* d) {
    gAsked.push_back("TextSTGetNumberOfUserStyles(" + Who(d) + ")");
    return gStyle + 2;
}

namespace {

using Strings = std::vector<std::string>;

class OneDecoderRequests : public ::testing::Test {
protected:
    // Starts each test with accepting decoders and an empty log, since these globals carry over
    // from one test to the next. The stream type is not chosen here; tests that depend on it call
    // Type.
    void SetUp() override {
        streamCtrl_ = std::make_unique<tagISTREAMCTRLHANDLE>();
        streamCtrl_->hSPUDecoder = &gSpuDecoder;
        streamCtrl_->hMSTDecoder = &gMstDecoder;
        streamCtrl_->hTextSTDecoder = &gTextStDecoder;
        pe_.hIStreamCtrl = streamCtrl_.get();
        gAsked.clear();
        gAnswer = 0;
        gMstAnswer = MST_STATUS_OK;
        gGiven = nullptr;
        gStyle = 3;
    }
    void Type(i32 type) { streamCtrl_->StreamType.store(type); }

    tagPEHANDLE pe_{};
    std::unique_ptr<tagISTREAMCTRLHANDLE> streamCtrl_;
};

TEST_F(OneDecoderRequests, ForcedOnAndThePaletteServeTheSubPictureTypesOnly) {
    const u8 palette[48] = {16, 128, 128};
    for (i32 type : {5, 6, 7, 8}) {
        SCOPED_TRACE(type);
        Type(type);
        gAsked.clear();
        EXPECT_EQ(PEiConfigureEnableForcedSubPics(&pe_), PE_SUCCESS);
        EXPECT_EQ(PEiConfigureSetSubPicPalette(&pe_, palette, sizeof palette), PE_SUCCESS);
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        EXPECT_EQ(gAsked, (Strings{"SPUEnableForced(spu)", "SPUSetPalette(spu)"}));
        EXPECT_EQ(gGiven, palette);
        EXPECT_EQ(gCount, 48u);
    }
    // The type is still 8 from the last round, so the decoder is reached and its refusal becomes
    // PE_FAILURE. The refusal stays set for the next loop, where PE_INVALID_STATE and an empty log
    // show that the stream type alone decides.
    gAnswer = -8;
    EXPECT_EQ(PEiConfigureEnableForcedSubPics(&pe_), PE_FAILURE);
    EXPECT_EQ(PEiConfigureSetSubPicPalette(&pe_, palette, sizeof palette), PE_FAILURE);
    for (i32 type : {4, 10, 11, 14, 17, 18}) {
        SCOPED_TRACE(type);
        Type(type);
        gAsked.clear();
        EXPECT_EQ(PEiConfigureEnableForcedSubPics(&pe_), PE_INVALID_STATE);
        EXPECT_EQ(PEiConfigureSetSubPicPalette(&pe_, palette, sizeof palette), PE_INVALID_STATE);
        EXPECT_EQ(gAsked, Strings{});
    }
}

TEST_F(OneDecoderRequests, RenderAttributesServeTheFileSubtitleTypesOnly) {
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES attributes;
    // Filled with a nonzero pattern first, so that a byte the defaults call leaves untouched is
    // caught by the memcmp below, which also covers any padding.
    std::memset(&attributes, 0xA5, sizeof attributes);
    EXPECT_EQ(PEiConfigureGetDefaultSubtitleRenderAttributes(&attributes), PE_SUCCESS);
    const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES zero{};
    EXPECT_EQ(std::memcmp(&attributes, &zero, sizeof attributes), 0) << "every byte zeroed";
    // A null record is PE_INVALID_HANDLE here, whereas the setter further down answers
    // PE_NULL_POINTER for one.
    EXPECT_EQ(PEiConfigureGetDefaultSubtitleRenderAttributes(nullptr), PE_INVALID_HANDLE);

    attributes.count = 1;
    for (i32 type : {10, 12, 13, 14, 15}) {
        SCOPED_TRACE(type);
        Type(type);
        gAsked.clear();
        EXPECT_EQ(PEiConfigureSetSubtitleRenderAttributes(&pe_, &attributes), PE_SUCCESS);
        EXPECT_EQ(gAsked, Strings{"MSTSetSubtitleRenderAttributes(mst)"});
        EXPECT_EQ(gGiven, &attributes);
    }
    // Type 15 remains from the loop, so the manager is asked and refuses. The null record after it
    // gives PE_NULL_POINTER even though the manager would still refuse.
    gMstAnswer = MST_STATUS_REFUSED;
    EXPECT_EQ(PEiConfigureSetSubtitleRenderAttributes(&pe_, &attributes), PE_FAILURE);
    EXPECT_EQ(PEiConfigureSetSubtitleRenderAttributes(&pe_, nullptr), PE_NULL_POINTER);
    for (i32 type : {4, 5, 11, 17}) {
        SCOPED_TRACE(type);
        Type(type);
        gAsked.clear();
        EXPECT_EQ(PEiConfigureSetSubtitleRenderAttributes(&pe_, &attributes), PE_INVALID_STATE);
        EXPECT_EQ(gAsked, Strings{});
    }
}

// With gStyle at 3, the current style reads back as 3 and the number of styles as 3 + 2 = 5. Each
// request makes exactly one decoder call, in the order requested.
TEST_F(OneDecoderRequests, UserStylesServeBdRomTextSubtitlesOnly) {
    Type(4);
    u32 style = 0, count = 0;
    EXPECT_EQ(PEiConfigureSetTextSTUserStyle(&pe_, 2), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureGetTextSTUserStyle(&pe_, &style), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureGetTextSTNumberOfUserStyles(&pe_, &count), PE_SUCCESS);
    EXPECT_EQ(style, 3u);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(gAsked, (Strings{"TextSTStyleChange(textst, 2)", "TextSTGetCurrentUserStyle(textst)",
                               "TextSTGetNumberOfUserStyles(textst)"}));
    // Affects just the style change; the two getters have no refusal value and are tested with
    // null outputs instead.
    gAnswer = -1;
    EXPECT_EQ(PEiConfigureSetTextSTUserStyle(&pe_, 9), PE_FAILURE);
    EXPECT_EQ(PEiConfigureGetTextSTUserStyle(&pe_, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureGetTextSTNumberOfUserStyles(&pe_, nullptr), PE_NULL_POINTER);

    // Another stream type, or no text-subtitle decoder, fails rather than
    // being an invalid state.
    gAsked.clear();
    // Each round takes away one condition: first the decoder is there but the type is 5, then the
    // type is 4 but the decoder is null. The value 77 is written beforehand to show that a failed
    // getter leaves the caller's variable as it was.
    for (const bool decoder : {true, false}) {
        Type(decoder ? 5 : 4);
        streamCtrl_->hTextSTDecoder = decoder ? &gTextStDecoder : nullptr;
        style = count = 77;
        EXPECT_EQ(PEiConfigureSetTextSTUserStyle(&pe_, 1), PE_FAILURE);
        EXPECT_EQ(PEiConfigureGetTextSTUserStyle(&pe_, &style), PE_FAILURE);
        EXPECT_EQ(PEiConfigureGetTextSTNumberOfUserStyles(&pe_, &count), PE_FAILURE);
        EXPECT_EQ(style, 77u);
        EXPECT_EQ(count, 77u);
    }
    // Checked after both rounds, so neither a foreign stream type nor a null decoder handle led to
    // a call.
    EXPECT_EQ(gAsked, Strings{});
}

// The other arguments are valid, so the status can come from the engine handle or the stream
// control alone.
TEST_F(OneDecoderRequests, NoEngineOrNoStreamControl) {
    u32 out = 0;
    const u8 palette[3] = {};
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES attributes{};
    EXPECT_EQ(PEiConfigureEnableForcedSubPics(nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureSetSubPicPalette(nullptr, palette, 3), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureSetSubtitleRenderAttributes(nullptr, &attributes), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureSetTextSTUserStyle(nullptr, 1), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureGetTextSTUserStyle(nullptr, &out), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureGetTextSTNumberOfUserStyles(nullptr, &out), PE_INVALID_HANDLE);
    // The style requests now answer PE_INVALID_STATE, unlike the PE_FAILURE they give for a wrong
    // stream type or an absent text decoder when stream control exists.
    pe_.hIStreamCtrl = nullptr;
    EXPECT_EQ(PEiConfigureEnableForcedSubPics(&pe_), PE_INVALID_STATE);
    EXPECT_EQ(PEiConfigureSetSubPicPalette(&pe_, palette, 3), PE_INVALID_STATE);
    EXPECT_EQ(PEiConfigureSetSubtitleRenderAttributes(&pe_, &attributes), PE_INVALID_STATE);
    EXPECT_EQ(PEiConfigureSetTextSTUserStyle(&pe_, 1), PE_INVALID_STATE);
    EXPECT_EQ(PEiConfigureGetTextSTUserStyle(&pe_, &out), PE_INVALID_STATE);
    // Covers all eleven calls above: none got as far as a decoder.
    EXPECT_EQ(gAsked, Strings{});
}

}  // namespace
