// The navigator task as the application interface sees it, for one source
// file of a binary to include: the main state and the play information are
// set by the test, and so is what the decoder reports of an audio stream; posts are kept (and what they own
// freed), status events are kept before translation. The management information is the real one, read from a
// fixture disc (VrmDisc).
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "fixtures/dvdvr_drive.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"

namespace vrmnav {

struct Posted {
    u32 id;
    uintptr_t a1;
    u32 a2;
    bool operator==(const Posted&) const = default;
};
struct Status {
    u32 code;
    uintptr_t p1;
    bool operator==(const Status&) const = default;
};

inline std::mutex gM;
inline u32 gState = VRM_SMM_STATE_PLAY;
inline tagVRM_PLAY_INFO gInfo{};
inline u32 gInfoResult = 0;
inline u32 gSendResult = 0;
// What the decoder reports of a stream the disc marks as possibly dual mono.
inline u32 gDecoderChannels = 1;
inline std::vector<Posted> gPosted;
inline std::vector<Status> gStatus;

inline std::vector<Posted> TakePosted() {
    std::lock_guard lock(gM);
    std::vector<Posted> p;
    p.swap(gPosted);
    return p;
}

// The fixture disc's management information loaded, a playing movie of
// program 1 at its first entry point.
class VrmDisc : public ::testing::Test {
protected:
    explicit VrmDisc(const char* disc = "ntsc") : disc_(disc) {}
    void SetUp() override {
        ASSERT_EQ(VRM_SPM_Init(), 0u);
        ASSERT_EQ(VRM_IFO_Init(), 0u);
        saved_ = gsIfoHandle;
        ResetInfo();
        gInfoResult = 0;
        gSendResult = 0;
        gDecoderChannels = 1;
        gPosted.clear();
        gStatus.clear();
    }
    void TearDown() override {
        // Tests reshape counts and durations; the reader frees what it loaded.
        gsIfoHandle = saved_;
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
    }

    static void ResetInfo() {
        gState = VRM_SMM_STATE_PLAY;
        gInfo = {};
        gInfo.ucProgram = 1;
        gInfo.usEp = 1;
        gInfo.ucVideoSti = 1;
        gInfo.ulStillAudioType = 4;
    }

    DiscInDrive disc_;
    IFO_HANDLE saved_{};
};

}  // namespace vrmnav

u32 VRM_SMM_GetState(u32 variable) { return variable == VRM_SMM_VAR_MAIN ? vrmnav::gState : 0u; }
u32 VRM_SMM_GetCurPlayInfo(tagVRM_PLAY_INFO* out) {
    std::lock_guard lock(vrmnav::gM);
    if (vrmnav::gInfoResult != 0) return vrmnav::gInfoResult;
    *out = vrmnav::gInfo;
    return 0;
}
u32 VRM_SMM_SendMsg(const tagVRM_MSG* m) {
    std::lock_guard lock(vrmnav::gM);
    if (vrmnav::gSendResult != 0) return vrmnav::gSendResult;
    vrmnav::gPosted.push_back({m->id, m->a1, m->a2});
    smmFreeMsg(*m);
    return 0;
}
u32 VrmUsrSendVRMEvent(ZEBU_STATUS_EVENT* r) {
    std::lock_guard lock(vrmnav::gM);
    vrmnav::gStatus.push_back({r->type, r->p1});
    return 0;
}
bool smmTakeData(void) { return true; }
bool smmGiveData(void) { return true; }
u32 PEiStreamCtrlGetAudioAttributes(void*, u32, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes) {
    *attributes = {};
    attributes->channels = vrmnav::gDecoderChannels;
    return 0;
}
