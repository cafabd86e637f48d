// The parts of the BD-ROM consumer that are not built yet: each logs
// "<name>: not built yet"; the lifecycle operations then do what the base
// does, the stream operations answer "not supported".
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "util/not_built.h"

namespace {

// Answered by the operations below that would add, select or start a stream; it is non-zero, so a
// caller testing the result against 0 sees a refusal.
constexpr u32 kNotSupported = 0x80000002;

}  // namespace

// The context is ignored, so no message reaches an event queue; the platform gets -1 back for the
// notice.
int cPEConsumer_PacketReadyCb(void*) { return NotBuiltYet("cPEConsumer_PacketReadyCb", -1); }
int cPEConsumer_PacketOverflowCb(void*) { return NotBuiltYet("cPEConsumer_PacketOverflowCb", -1); }

// Both arguments are ignored and no object is made: the caller gets null and has to test for it
// before using the consumer. The log line carries the class name, not this function's.
cPEConsumer* peMakeConsumerBDROM(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return NotBuiltYet<cPEConsumer*>("cPEConsumer_BDROM", nullptr);
}

// The 0 handed to NotBuiltYet only gives the call a value and is dropped here; the caller receives
// the base's result, and the base gets the config pointer untested.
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
// Unlike the four operations above, this one has no call to the base: it answers 0 and the
// argument has no effect.
u32 cPEConsumer_BDROM::Flush_Graphics(int) { return NotBuiltYet("cPEConsumer_BDROM::Flush_Graphics", 0u); }
// Answers by itself rather than through selectVideoTS, so a call is logged under the name the
// caller used.
u32 cPEConsumer_BDROM::DemuxAddSSVideoTS(int, _tagPE_ISTREAMCTRL_VIDEO_TYPE, bdvd_decode*,
                                         _tagPE_ISTREAMCTRL_SYNC_MODE, u32, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*,
                                         int, _tagPE_ISTREAMCTRL_INPUT) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxAddSSVideoTS", kNotSupported);
}
// The pointer is not kept, so DetachSSVideoDependent below has nothing to undo.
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
u32 cPEConsumer_BDROM::DemuxAddPGTS(int, void*) { return NotBuiltYet("cPEConsumer_BDROM::DemuxAddPGTS", kNotSupported); }
u32 cPEConsumer_BDROM::DemuxAddSSBasePGTS(long, void*) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxAddSSBasePGTS", kNotSupported);
}
u32 cPEConsumer_BDROM::DemuxAddSSDependentPGTS(long, void*) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxAddSSDependentPGTS", kNotSupported);
}
u32 cPEConsumer_BDROM::DemuxAddIGTS(int, void*) { return NotBuiltYet("cPEConsumer_BDROM::DemuxAddIGTS", kNotSupported); }
u32 cPEConsumer_BDROM::DemuxAddSSBaseIGTS(long, void*) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxAddSSBaseIGTS", kNotSupported);
}
u32 cPEConsumer_BDROM::DemuxAddSSDependentIGTS(long, void*) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxAddSSDependentIGTS", kNotSupported);
}
u32 cPEConsumer_BDROM::DemuxAddSubTextTS(int, void*, _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES*) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxAddSubTextTS", kNotSupported);
}
// The removals answer 0 instead of kNotSupported: as the additions above take nothing, there is no
// stream left to remove, and a caller that tears everything down sees success.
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
u32 cPEConsumer_BDROM::DemuxRemovePGTS() { return NotBuiltYet("cPEConsumer_BDROM::DemuxRemovePGTS", 0u); }
// Both values of the flag give the same answer, since no channel is held that could stay open or
// be closed.
u32 cPEConsumer_BDROM::DemuxRemoveDependentPGTS(bool) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveDependentPGTS", 0u);
}
u32 cPEConsumer_BDROM::DemuxRemoveIGTS() { return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveIGTS", 0u); }
u32 cPEConsumer_BDROM::DemuxRemoveDependentIGTS(bool) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveDependentIGTS", 0u);
}
u32 cPEConsumer_BDROM::DemuxRemoveSubTextTS() { return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveSubTextTS", 0u); }
// Both pointers go to the base untested, and whatever is written through them is written there;
// the same holds for the two queries that follow.
u32 cPEConsumer_BDROM::DemuxGetPGTS(int* pid, int* active) {
    NotBuiltYet("cPEConsumer_BDROM::DemuxGetPGTS", 0u);
    return cPEConsumer::DemuxGetPGTS(pid, active);
}
u32 cPEConsumer_BDROM::DemuxGetIGTS(int* pid, int* active) {
    NotBuiltYet("cPEConsumer_BDROM::DemuxGetIGTS", 0u);
    return cPEConsumer::DemuxGetIGTS(pid, active);
}
u32 cPEConsumer_BDROM::DemuxGetSubTextTS(int* pid, int* active) {
    NotBuiltYet("cPEConsumer_BDROM::DemuxGetSubTextTS", 0u);
    return cPEConsumer::DemuxGetSubTextTS(pid, active);
}
// The message, null included, goes on to the base, whose result is returned; nothing in the
// payload is looked at here.
u32 cPEConsumer_BDROM::processData(cPEStreamMessage* message) {
    NotBuiltYet("cPEConsumer_BDROM::processData", 0u);
    return cPEConsumer::processData(message);
}
// Receives no batch from a channel and gives none back; the context is not read, so a null one is
// answered with 0 too.
u32 cPEConsumer_BDROM::bdvdPacketReady(void*) { return NotBuiltYet("cPEConsumer_BDROM::bdvdPacketReady", 0u); }
u32 cPEConsumer_BDROM::bdvdPacketOverflow(void*) {
    return NotBuiltYet("cPEConsumer_BDROM::bdvdPacketOverflow", 0u);
}
u32 cPEConsumer_BDROM::selectVideoTS(int, _tagPE_ISTREAMCTRL_VIDEO_TYPE, bdvd_decode*,
                                     _tagPE_ISTREAMCTRL_SYNC_MODE, u32, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*, int,
                                     _tagPE_ISTREAMCTRL_INPUT) {
    return NotBuiltYet("cPEConsumer_BDROM::selectVideoTS", kNotSupported);
}
u32 cPEConsumer_BDROM::selectPGTS(long, void*, bool) {
    return NotBuiltYet("cPEConsumer_BDROM::selectPGTS", kNotSupported);
}
u32 cPEConsumer_BDROM::selectIGTS(long, void*, bool) {
    return NotBuiltYet("cPEConsumer_BDROM::selectIGTS", kNotSupported);
}
// Leaves the packet field and the context as they were, so a field that is null before the call is
// still null after it.
u32 cPEConsumer_BDROM::startPacketDemux(std::atomic<bdvd_packet*>&, tagPE_CONSUMER_BDVD_PACKET_CONTEXT&, long,
                                        void*) {
    return NotBuiltYet("cPEConsumer_BDROM::startPacketDemux", kNotSupported);
}
// Answers 0 for any field and either flag value, as a stop with no channel open would; the field
// is not cleared.
u32 cPEConsumer_BDROM::stopPacketDemux(std::atomic<bdvd_packet*>&, bool) {
    return NotBuiltYet("cPEConsumer_BDROM::stopPacketDemux", 0u);
}
