// The parts of the BD-ROM consumer that are not built yet: each logs
// "<name>: not built yet"; the lifecycle operations then do what the base
// does, the stream operations answer "not supported".
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "util/not_built.h"

namespace {

constexpr u32 kNotSupported = 0x80000002;

}  // namespace


cPEConsumer* peMakeConsumerBDROM(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return NotBuiltYet<cPEConsumer*>("cPEConsumer_BDROM", nullptr);
}

u32 cPEConsumer_BDROM::Configure(_tagPE_CONSUMER_CONFIG_INFO* config) {
    NotBuiltYet("cPEConsumer_BDROM::Configure", 0u);
    return cPEConsumer::Configure(config);
}
u32 cPEConsumer_BDROM::Reset() {
    NotBuiltYet("cPEConsumer_BDROM::Reset", 0u);
    return cPEConsumer::Reset();
}
u32 cPEConsumer_BDROM::SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    NotBuiltYet("cPEConsumer_BDROM::SetRate", 0u);
    return cPEConsumer::SetRate(rate);
}
u32 cPEConsumer_BDROM::Run() {
    NotBuiltYet("cPEConsumer_BDROM::Run", 0u);
    return cPEConsumer::Run();
}
u32 cPEConsumer_BDROM::Flush_Graphics(int) { return NotBuiltYet("cPEConsumer_BDROM::Flush_Graphics", 0u); }
u32 cPEConsumer_BDROM::DemuxAddSSVideoTS(int, _tagPE_ISTREAMCTRL_VIDEO_TYPE, bdvd_decode*,
                                         _tagPE_ISTREAMCTRL_SYNC_MODE, u32, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*,
                                         int, _tagPE_ISTREAMCTRL_INPUT) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxAddSSVideoTS", kNotSupported);
}
u32 cPEConsumer_BDROM::AttachSSVideoDependent(void*) {
    return NotBuiltYet("cPEConsumer_BDROM::AttachSSVideoDependent", kNotSupported);
}
u32 cPEConsumer_BDROM::DemuxAddVideoTS(int, _tagPE_ISTREAMCTRL_VIDEO_TYPE, bdvd_decode*,
                                       _tagPE_ISTREAMCTRL_SYNC_MODE, u32, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxAddVideoTS", kNotSupported);
}
u32 cPEConsumer_BDROM::DemuxAddSecondaryVideoTS(int, _tagPE_ISTREAMCTRL_VIDEO_TYPE, bdvd_decode*,
                                                _tagPE_ISTREAMCTRL_SYNC_MODE, u32,
                                                _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxAddSecondaryVideoTS", kNotSupported);
}
u32 cPEConsumer_BDROM::DemuxAddAudioTS(int, _tagPE_ISTREAMCTRL_AUDIO_TYPE, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*,
                                       bdvd_decode*, _tagPE_ISTREAMCTRL_SYNC_MODE, u32) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxAddAudioTS", kNotSupported);
}
u32 cPEConsumer_BDROM::DemuxAddSecondaryAudioTS(int, _tagPE_ISTREAMCTRL_AUDIO_TYPE,
                                                _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*, bdvd_decode*,
                                                _tagPE_ISTREAMCTRL_SYNC_MODE, u32) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxAddSecondaryAudioTS", kNotSupported);
}
u32 cPEConsumer_BDROM::DemuxRemoveVideoTS() { return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveVideoTS", 0u); }
u32 cPEConsumer_BDROM::DetachSSVideoDependent() {
    return NotBuiltYet("cPEConsumer_BDROM::DetachSSVideoDependent", 0u);
}
u32 cPEConsumer_BDROM::DemuxRemoveSecondaryVideoTS() {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveSecondaryVideoTS", 0u);
}
u32 cPEConsumer_BDROM::DemuxRemoveAudioTS() { return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveAudioTS", 0u); }
u32 cPEConsumer_BDROM::DemuxRemoveSecondaryAudioTS() {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveSecondaryAudioTS", 0u);
}
u32 cPEConsumer_BDROM::EventSort_DecodeDone(int kind, unsigned index, unsigned value) {
    NotBuiltYet("cPEConsumer_BDROM::EventSort_DecodeDone", 0u);
    return cPEConsumer::EventSort_DecodeDone(kind, index, value);
}
u32 cPEConsumer_BDROM::processData(cPEStreamMessage* message) {
    NotBuiltYet("cPEConsumer_BDROM::processData", 0u);
    return cPEConsumer::processData(message);
}
u32 cPEConsumer_BDROM::processInfo(cPEStreamMessage* message) {
    NotBuiltYet("cPEConsumer_BDROM::processInfo", 0u);
    return cPEConsumer::processInfo(message);
}
u32 cPEConsumer_BDROM::ProcessBegOfStream(void* context) {
    NotBuiltYet("cPEConsumer_BDROM::ProcessBegOfStream", 0u);
    return cPEConsumer::ProcessBegOfStream(context);
}
u32 cPEConsumer_BDROM::ProcessEndOfStream(void* context) {
    NotBuiltYet("cPEConsumer_BDROM::ProcessEndOfStream", 0u);
    return cPEConsumer::ProcessEndOfStream(context);
}
u32 cPEConsumer_BDROM::selectVideoTS(int, _tagPE_ISTREAMCTRL_VIDEO_TYPE, bdvd_decode*,
                                     _tagPE_ISTREAMCTRL_SYNC_MODE, u32, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*, int,
                                     _tagPE_ISTREAMCTRL_INPUT) {
    return NotBuiltYet("cPEConsumer_BDROM::selectVideoTS", kNotSupported);
}
void cPEConsumer_BDROM::syncSS(std::atomic<bool>&) { NotBuiltYet("cPEConsumer_BDROM::syncSS", 0); }
