// The functions that answer without a command: type getters, default
// records, the primary decoder's status reads and the IG questions.
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "decoder/standin_decode.h"
#include "ig_decode/api/ig_decode.h"
#include "ig_decode/api/ig_info.h"
#include "recorders/log_capture.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "stream_ctrl_fixture.h"

namespace {

// Checks the calls that return an answer directly instead of posting a command. Type getters and
// the IG questions read the stream-control handle, default records need no handle, and the status
// reads go through the primary decoder under the platform mutex. The tests set up handle fields or
// a decoder, call, and verify both what was written and what was left alone.
class Answers : public StreamCtrlFixture {};

TEST_F(Answers, TypeGetters) {
    h_->PrimaryVideoType = PE_ISTREAMCTRL_VIDEO_TYPE_AVC;
    h_->PrimaryAudioType = PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_MA;
    h_->PrimaryAudioSamplingFrequency = PE_ISTREAMCTRL_AUDIO_FS_96000;
    h_->PrimaryAudioChannels = PE_ISTREAMCTRL_AUDIO_CHANNELS_6;
    EXPECT_EQ(PEiStreamCtrlGetVideoType(pe()), PE_ISTREAMCTRL_VIDEO_TYPE_AVC);

    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES a;
    // The fill pattern tells written words from untouched ones, which the reserved2 check relies
    // on.
    std::memset(&a, 0xEE, sizeof a);
    EXPECT_EQ(PEiStreamCtrlGetAudioType(pe(), &a), PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_MA);
    EXPECT_EQ(a.samplingFrequency, 8u);
    EXPECT_EQ(a.channels, 6u);
    EXPECT_EQ(a.reserved2, 0xEEEEEEEEu);  // only the first two words are the answer's

    std::memset(&a, 0xEE, sizeof a);
    // With no handle the answer is NONE and the record stays as it was, so a caller must not read
    // the attributes after NONE.
    EXPECT_EQ(PEiStreamCtrlGetAudioType(nullptr, &a), PE_ISTREAMCTRL_AUDIO_TYPE_NONE);
    EXPECT_EQ(a.samplingFrequency, 0xEEEEEEEEu);
    EXPECT_EQ(PEiStreamCtrlGetAudioType(pe(), nullptr), PE_ISTREAMCTRL_AUDIO_TYPE_NONE);
    EXPECT_EQ(PEiStreamCtrlGetVideoType(nullptr), PE_ISTREAMCTRL_VIDEO_TYPE_NONE);
}

TEST_F(Answers, DefaultRecords) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES a;
    // The defaults are mostly zeros; filling with 0xEE first proves that they are written rather
    // than already there.
    std::memset(&a, 0xEE, sizeof a);
    ASSERT_EQ(PEiStreamCtrlGetDefaultAudioAttributes(pe(), &a), PE_SUCCESS);
    EXPECT_EQ(a.samplingFrequency, 7u);
    EXPECT_EQ(a.channels, 2u);
    for (u32 w : {a.reserved2, a.reserved3, a.rateA, a.rateB, static_cast<u32>(a.flagA),
                  static_cast<u32>(a.flagB), a.value})
        EXPECT_EQ(w, 0u);

    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES v{0xEE};
    ASSERT_EQ(PEiStreamCtrlGetDefaultVideoAttributes(pe(), &v), PE_SUCCESS);
    EXPECT_EQ(v.timestampMode, 0u);

    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES s;
    std::memset(&s, 0xEE, sizeof s);
    ASSERT_EQ(PEiStreamCtrlGetDefaultSubtitleAttributes(pe(), &s), PE_SUCCESS);
    EXPECT_EQ(s.subtitleType, 5u);
    EXPECT_EQ(s.subtitleValueA, 1920u);
    EXPECT_EQ(s.subtitleValueB, 1080u);
    EXPECT_EQ(s.subtitleReserved, 0u);
    for (u8 b : s.subtitleSetup) EXPECT_EQ(b, 0u);
    EXPECT_EQ(s.regionOffsetFlag, 0u);
    EXPECT_EQ(s.reserved, 0u);

    // A null record is refused as a bad handle; the PE handle is not needed.
    EXPECT_EQ(PEiStreamCtrlGetDefaultAudioAttributes(pe(), nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiStreamCtrlGetDefaultVideoAttributes(pe(), nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiStreamCtrlGetDefaultSubtitleAttributes(pe(), nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiStreamCtrlGetDefaultVideoAttributes(nullptr, &v), PE_SUCCESS);
}

// The platform mutex must be free again after every read, failed or not.
bool MutexFree(u32 mutex) {
    // A timeout of 0 makes this a test rather than a wait: a mutex still held gives false at once.
    // When the take succeeds it has to be given back, or the probe itself would block the next
    // read.
    if (OS_SemTakeTrack(mutex, 0, __FILE__, __LINE__) != 0) return false;
    OS_SemGive(mutex);
    return true;
}

TEST_F(Answers, StatusReadArgumentChecks) {
    u32 a = 0, b = 0;
    bdvd_decode_status status{};
    u8 text[16];
    EXPECT_EQ(PEiStreamCtrlGetDecodeStatus(nullptr, &status), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiStreamCtrlGetDecodeStatus(pe(), nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiStreamCtrlGetSCR(nullptr, &a), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiStreamCtrlGetSCR(pe(), nullptr), PE_NULL_POINTER);
    // The last pointer is null here and in the success case further down, because it is optional;
    // the refusals below concern the first two.
    EXPECT_EQ(PEiStreamCtrlGetVidPTS(nullptr, &a, &b, nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiStreamCtrlGetVidPTS(pe(), nullptr, &b, &a), PE_NULL_POINTER);
    EXPECT_EQ(PEiStreamCtrlGetVidPTS(pe(), &a, nullptr, &b), PE_NULL_POINTER);
    EXPECT_EQ(PEiStreamCtrlGetAudPTS(nullptr, &a, &b), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiStreamCtrlGetAudPTS(pe(), &a, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiStreamCtrlGetAudChannels(nullptr, text), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiStreamCtrlGetAudChannels(pe(), nullptr), PE_NULL_POINTER);

    // A PE handle without stream control is a different fault from a null handle. The pointers
    // passed below are all valid, so only the state can be refused.
    pe_.hIStreamCtrl = nullptr;
    EXPECT_EQ(PEiStreamCtrlGetDecodeStatus(pe(), &status), PE_INVALID_STATE);
    EXPECT_EQ(PEiStreamCtrlGetSCR(pe(), &a), PE_INVALID_STATE);
    EXPECT_EQ(PEiStreamCtrlGetVidPTS(pe(), &a, &b, nullptr), PE_INVALID_STATE);
    EXPECT_EQ(PEiStreamCtrlGetAudPTS(pe(), &a, &b), PE_INVALID_STATE);
    EXPECT_EQ(PEiStreamCtrlGetAudChannels(pe(), text), PE_INVALID_STATE);  // the status read's answer
    pe_.hIStreamCtrl = h_;
}

TEST_F(Answers, StatusReadFailureIsLoggedAndReleasesTheMutex) {
    // A precondition for the whole test: a decoder left behind by another test would let the reads
    // succeed.
    ASSERT_EQ(WexaDecode.load(), nullptr);  // no primary decoder: the platform refuses the read
    // Sevens act as markers, so a write on the failure path shows up in the checks after the loop.
    u32 a = 7, b = 7, c = 7;
    u8 text[16] = {};
    struct {
        const char* line;
        std::function<u32()> call;
    } const rows[] = {
        {"PEiStreamCtrlGetSCR(", [&] { return PEiStreamCtrlGetSCR(pe(), &a); }},
        {"PEiStreamCtrlGetVidPTS(", [&] { return PEiStreamCtrlGetVidPTS(pe(), &a, &b, &c); }},
        {"PEiStreamCtrlGetAudPTS(", [&] { return PEiStreamCtrlGetAudPTS(pe(), &a, &b); }},
        {"PEiStreamCtrlGetAudChannels(", [&] { return PEiStreamCtrlGetAudChannels(pe(), text); }},
    };
    for (const auto& r : rows) {
        LogCapture cap;
        EXPECT_EQ(r.call(), PE_FAILURE) << r.line;
        EXPECT_TRUE(cap.contains(r.line)) << cap.text();
        // Checked after each call, so a read that keeps the mutex on its error path is named by
        // its own row.
        EXPECT_TRUE(MutexFree(pe_.semBdvdMutex)) << r.line;
    }
    EXPECT_EQ(a, 7u);  // nothing written on failure
    EXPECT_EQ(b, 7u);
    EXPECT_EQ(c, 7u);
    LogCapture cap;
    bdvd_decode_status status{};
    EXPECT_EQ(PEiStreamCtrlGetDecodeStatus(pe(), &status), PE_FAILURE);
    EXPECT_TRUE(cap.contains("PEiStreamCtrlGetDecodeStatus(")) << cap.text();
    EXPECT_TRUE(cap.contains("): bdvd_decode_get_status\n")) << cap.text();
}

// A freshly opened primary decoder: no picture or audio presented yet, the
// channel text "undefined", the clock running.
TEST_F(Answers, StatusReadsCopyTheirFields) {
    ASSERT_TRUE(standin::decode::ResetForTests());
    // The platform has to be initialised before a decoder can be opened, and the end of the test
    // undoes both in reverse order.
    ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
    bdvd_decode* decoder = bdvd_decode_open(bdvd_decode_primary, nullptr, nullptr);
    ASSERT_NE(decoder, nullptr);
    // The status reads find the primary decoder through this variable, so it must be set before
    // the first of them.
    WexaDecode = decoder;
    OS_TaskDelayMsec(10);  // a clock distinct from the "none" time stamps

    bdvd_decode_status status{};
    ASSERT_EQ(PEiStreamCtrlGetDecodeStatus(pe(), &status), PE_SUCCESS);
    ASSERT_EQ(status.video_pts, 0xFFFFFFFFu);

    u32 scr = 0;
    ASSERT_EQ(PEiStreamCtrlGetSCR(pe(), &scr), PE_SUCCESS);
    // The clock runs between two reads, so only an order can be checked: each later reading must
    // be at least the earlier one.
    EXPECT_GE(scr, status.video_stc);

    u32 pts = 0, stc = 0, extra = 0;
    ASSERT_EQ(PEiStreamCtrlGetVidPTS(pe(), &pts, &stc, &extra), PE_SUCCESS);
    EXPECT_EQ(pts, 0xFFFFFFFFu);
    EXPECT_GE(stc, scr);
    // The "no time stamp" value 0xFFFFFFFF would satisfy the comparison above, so it is ruled out
    // separately.
    EXPECT_LT(stc, 0xFFFFFFFFu);
    EXPECT_EQ(extra, 0xFFu);  // low byte of the second time stamp only
    ASSERT_EQ(PEiStreamCtrlGetVidPTS(pe(), &pts, &stc, nullptr), PE_SUCCESS);

    u32 apts = 0, astc = 0;
    ASSERT_EQ(PEiStreamCtrlGetAudPTS(pe(), &apts, &astc), PE_SUCCESS);
    EXPECT_EQ(apts, 0xFFFFFFFFu);
    EXPECT_GE(astc, stc);

    // Copied byte by byte: an odd address is fine, and the 17th byte is untouched.
    u8 buffer[18];
    // Eighteen bytes leave one guard on each side of the 16-byte answer: the text fills places 1
    // to 16, and places 0 and 17 must keep their '#'.
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(PEiStreamCtrlGetAudChannels(pe(), buffer + 1), PE_SUCCESS);
    EXPECT_EQ(std::memcmp(buffer + 1, "undefined", 9), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(buffer[17], '#');
    EXPECT_TRUE(MutexFree(pe_.semBdvdMutex));

    // Cleared before the close so that the variable does not point at a closed decoder; the
    // failure test also expects to find it null.
    WexaDecode = nullptr;
    EXPECT_EQ(bdvd_decode_close(decoder), bdvd_ok);
    bdvd_uninit();
}

// A decoder record that, if asked, answers otherwise than stream control
// does without one: running, a pop-up menu on screen with a button selected.
class AnsweringIgDecoder {
public:
    // The record starts zeroed, and the constructor then fills in just what the three IG questions
    // need to answer yes.
    AnsweringIgDecoder() : info_(new tag_IGInfo{}) {
        info_->icsLock = OS_SemBCreate(0, 1);
        info_->state = IG_STATE_RUNNING;
        info_->popupOn = 1;
        ics_.model = kIgPopupModel;
        // The record points at members of this object, so it is valid only while the object lives.
        // The unique_ptr member rules out copying, which would leave such pointers aimed at the
        // old object.
        info_->current[0] = &ics_;
        info_->activePage = &page_;
        info_->selectedButton = &button_;
    }
    // The destructor body runs before info_ is released, so the lock's id can still be read from
    // the record.
    ~AnsweringIgDecoder() { (void)OS_SemDelete(info_->icsLock); }
    tag_IGInfo* get() { return info_.get(); }

private:
    std::unique_ptr<tag_IGInfo> info_;
    tag_InteractiveCompositionSegment ics_{};
    IGPage page_{};
    _tag_Button button_{};
};

TEST_F(Answers, IgQuestionsOnlyForBdRom) {
    AnsweringIgDecoder ig;
    h_->hIGDecoder = ig.get();
    // On these types the calls must answer without consulting the decoder, which would say yes: 0
    // for the two flags, and a failure that leaves the model at its marker 9.
    for (i32 type :
         {PE_ISTREAMCTRL_STREAM_TYPE_DVD, PE_ISTREAMCTRL_STREAM_TYPE_BDAV, PE_ISTREAMCTRL_STREAM_TYPE_NONE}) {
        h_->StreamType = type;
        EXPECT_EQ(PEiStreamCtrlIsPopupOn(pe()), 0u);
        EXPECT_EQ(PEiStreamCtrlIsButtonSelected(pe()), 0u);
        u32 model = 9;
        EXPECT_EQ(PEiStreamCtrlGetIGUserInterfaceModel(pe(), &model), PE_FAILURE);
        EXPECT_EQ(model, 9u);
    }
    // The same decoder asked on a BD-ROM title gives its own answers.
    h_->StreamType = PE_ISTREAMCTRL_STREAM_TYPE_BDROM;
    // Without this half, a decoder that answered no to everything would pass the loop above
    // unnoticed.
    EXPECT_EQ(PEiStreamCtrlIsPopupOn(pe()), 1u);
    EXPECT_EQ(PEiStreamCtrlIsButtonSelected(pe()), 1u);
    u32 popupModel = 9;
    EXPECT_EQ(PEiStreamCtrlGetIGUserInterfaceModel(pe(), &popupModel), PE_SUCCESS);
    EXPECT_EQ(popupModel, 1u);
    h_->StreamType = PE_ISTREAMCTRL_STREAM_TYPE_NONE;
    EXPECT_EQ(PEiStreamCtrlIsPopupOn(nullptr), 0u);
    EXPECT_EQ(PEiStreamCtrlIsButtonSelected(nullptr), 0u);

    u32 model = 0;
    EXPECT_EQ(PEiStreamCtrlGetIGUserInterfaceModel(nullptr, &model), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiStreamCtrlGetIGUserInterfaceModel(pe(), nullptr), PE_NULL_POINTER);
    h_->StreamType = PE_ISTREAMCTRL_STREAM_TYPE_BDROM;
    // The type now allows the question but there is no decoder to ask, which is a state error and
    // not the PE_FAILURE given for other types.
    h_->hIGDecoder = nullptr;
    EXPECT_EQ(PEiStreamCtrlGetIGUserInterfaceModel(pe(), &model), PE_INVALID_STATE);
    pe_.hIStreamCtrl = nullptr;
    EXPECT_EQ(PEiStreamCtrlGetIGUserInterfaceModel(pe(), &model), PE_INVALID_STATE);
    // The yes-or-no calls have no status to return, so missing stream control reads as no.
    EXPECT_EQ(PEiStreamCtrlIsPopupOn(pe()), 0u);
    pe_.hIStreamCtrl = h_;
}

}  // namespace
