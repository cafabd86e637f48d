// The BDAV consumer's pre-clip record: in normal play, a clip that does not
// join its predecessor seamlessly switches the time-stamp management of the
// input's decoder by the clip's transition code; then the clip is announced
// to the decoders. A clip of connection condition 6 is announced from in-time
// 0. There is no PG notice and no rendezvous of two views.
#include "pe/pe_consumer_bdav/cPEConsumer_BDAV.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_records.h"
#include "util/log.h"

namespace {

constexpr u8 kSeamlessFrom = 3;       // connection conditions from here on join seamlessly
constexpr u8 kAnnouncedFromZero = 6;  // the connection condition announced with in-time 0
constexpr u32 kRateNormal = 1000;

struct TsmSwitch {
    bool video;  // the video decoder, else the audio decoder
    bool flag;
    u32 mode;
    u32 tbss;
};

// The switch of an input's decoder for a transition code; false for none.
bool SwitchFor(_tagPE_ISTREAMCTRL_INPUT input, u8 transition, TsmSwitch& out) {
    if (input == PE_ISTREAMCTRL_INPUT_PG) {
        out = {false, false, 1, 0};
        return true;
    }
    if (input != PE_ISTREAMCTRL_INPUT_MAIN || transition > 2) return false;
    out = transition == 2 ? TsmSwitch{true, true, 2, 1} : TsmSwitch{true, true, 1, 0};
    return true;
}

}  // namespace

u32 cPEConsumer_BDAV::processInfo(cPEStreamMessage* message) {
    cPayload* payload = message ? message->payload : nullptr;
    u32 type = 0;
    if (!PeBdromInfoType(payload, type) || type != kBdromInfoPreClip) return PE_SUCCESS;
    tagPE_BDROM_PRECLIP clip{};
    if (!PeBdromReadPreClip(payload, clip)) {
        AppLog("cPEConsumer_BDAV::processInfo() - pre-clip record shorter than its fields, dropped\n");
        return PE_SUCCESS;
    }

    TsmSwitch s{};
    // Only the rate is looked at: the direction does not matter here.
    if (clip.connection < kSeamlessFrom && PlayRate().rate == kRateNormal &&
        SwitchFor(m_Input, clip.transition, s)) {
        OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        fTBSS = s.tbss;
        if (bdvd_decode* decoder = s.video ? m_hVideoDecoder.load() : m_hAudioDecoder.load())
            (void)bdvd_decode_set_tsm_mode(decoder, true, s.flag, s.mode, 1);
        OS_SemGive(m_bdvdMutex);
    }
    SendPreClipInfo(clip.connection == kAnnouncedFromZero ? 0 : clip.inTime, clip.outTime, message->context);
    return PE_SUCCESS;
}
