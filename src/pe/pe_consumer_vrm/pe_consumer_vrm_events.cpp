// The DVD-VR split of decoder reports between the two consumers: input 0
// takes the video reports, input 1 the audio ones (its presentation start
// arrives as a video report and is taken as audio).
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"

namespace {

constexpr int kAudio = 0;
constexpr int kVideo = 1;

}  // namespace

bool cPEConsumer_VRM::OwnsClip(u32 clipId) const {
    const u32 first = m_Input == PE_ISTREAMCTRL_INPUT_PG ? kSecondInputClipIds : 0;
    // The first id names data that came before any clip record; the top one
    // is "nothing completed yet".
    return clipId != 0xFFFFFFFF && clipId > first && (clipId & kSecondInputClipIds) == first;
}

u32 cPEConsumer_VRM::EventSort_PresentationStart(int kind, unsigned index, unsigned value) {
    if (kind != kVideo) return PE_SUCCESS;
    if (m_Input == PE_ISTREAMCTRL_INPUT_MAIN)
        return cPEConsumer::EventSort_PresentationStart(kind, index, value);
    if (m_Input == PE_ISTREAMCTRL_INPUT_PG)
        return cPEConsumer::EventSort_PresentationStart(kAudio, index, value);
    return PE_SUCCESS;
}

u32 cPEConsumer_VRM::EventSort_DecodeDone(int kind, unsigned index, unsigned value) {
    if (m_Input == PE_ISTREAMCTRL_INPUT_MAIN)
        return kind == kVideo ? cPEConsumer::EventSort_DecodeDone(kind, index, value) : PE_SUCCESS;
    if (m_Input != PE_ISTREAMCTRL_INPUT_PG || kind != kAudio) return PE_SUCCESS;
    // An audio decode done reaches input 1 only as the completion of a clip,
    // whose id the relay has just handed it: input 0's clips (a still's
    // picture) would end the still's audio before it has played.
    // A clip a flush emptied (a still's audio read before its stream was
    // added, then read again) completes at once: that is not the still's
    // audio having played.
    const u32 completed = m_CompletedClipId.load();
    if (!OwnsClip(completed) || completed <= m_FlushedClipId.load()) return PE_SUCCESS;
    const bdvd_decode* audio = index == 0   ? m_hAudioDecoder.load()
                               : index == 1 ? m_hSecondaryAudioDecoder.load()
                                            : nullptr;
    return audio ? cPEConsumer::EventSort_DecodeDone(kind, index, value) : PE_SUCCESS;
}
