// The parts of the BD-ROM consumer that are not built yet: each logs
// "<name>: not built yet"; the lifecycle operations then do what the base
// does, the stream operations answer "not supported".
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "util/not_built.h"

namespace {

constexpr u32 kNotSupported = 0x80000002;

}  // namespace

int cPEConsumer_PacketReadyCb(void*) { return NotBuiltYet("cPEConsumer_PacketReadyCb", -1); }
int cPEConsumer_PacketOverflowCb(void*) { return NotBuiltYet("cPEConsumer_PacketOverflowCb", -1); }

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
u32 cPEConsumer_BDROM::DemuxRemovePGTS() { return NotBuiltYet("cPEConsumer_BDROM::DemuxRemovePGTS", 0u); }
u32 cPEConsumer_BDROM::DemuxRemoveDependentPGTS(bool) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveDependentPGTS", 0u);
}
u32 cPEConsumer_BDROM::DemuxRemoveIGTS() { return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveIGTS", 0u); }
u32 cPEConsumer_BDROM::DemuxRemoveDependentIGTS(bool) {
    return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveDependentIGTS", 0u);
}
u32 cPEConsumer_BDROM::DemuxRemoveSubTextTS() { return NotBuiltYet("cPEConsumer_BDROM::DemuxRemoveSubTextTS", 0u); }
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
u32 cPEConsumer_BDROM::EventSort_DecodeDone(int kind, unsigned index, unsigned value) {
    NotBuiltYet("cPEConsumer_BDROM::EventSort_DecodeDone", 0u);
    return cPEConsumer::EventSort_DecodeDone(kind, index, value);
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
u32 cPEConsumer_BDROM::bdvdPacketReady(void*) { return NotBuiltYet("cPEConsumer_BDROM::bdvdPacketReady", 0u); }
u32 cPEConsumer_BDROM::bdvdPacketOverflow(void*) {
    return NotBuiltYet("cPEConsumer_BDROM::bdvdPacketOverflow", 0u);
}
void cPEConsumer_BDROM::syncSS(std::atomic<bool>&) { NotBuiltYet("cPEConsumer_BDROM::syncSS", 0); }
u32 cPEConsumer_BDROM::selectPGTS(long, void*, bool) {
    return NotBuiltYet("cPEConsumer_BDROM::selectPGTS", kNotSupported);
}
u32 cPEConsumer_BDROM::selectIGTS(long, void*, bool) {
    return NotBuiltYet("cPEConsumer_BDROM::selectIGTS", kNotSupported);
}
u32 cPEConsumer_BDROM::startPacketDemux(std::atomic<bdvd_packet*>&, tagPE_CONSUMER_BDVD_PACKET_CONTEXT&, long,
                                        void*) {
    return NotBuiltYet("cPEConsumer_BDROM::startPacketDemux", kNotSupported);
}
u32 cPEConsumer_BDROM::stopPacketDemux(std::atomic<bdvd_packet*>&, bool) {
    return NotBuiltYet("cPEConsumer_BDROM::stopPacketDemux", 0u);
}
