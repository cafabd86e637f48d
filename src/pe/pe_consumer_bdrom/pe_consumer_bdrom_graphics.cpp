// The BD-ROM consumer's graphics streams: selection and removal of the PG and
// IG streams on their base and dependent-view packet channels, the
// text-subtitle decoder of input 3, and what stream control reads back.
//
// A decoder handle, once taken, stays the consumer's until its stream is
// removed: a re-selection stops and restarts it and ignores the handle it is
// given. Every failed selection leaves its kind fully deselected, so that the
// next one starts clean. The dependent-view channels only feed the decoder
// named in their context; they never start or stop one.
#include "ig_decode/api/ig_decode.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "pg_decode/pg_decode.h"
#include "textst/textst.h"
#include "util/log.h"

namespace {

// The checks every selection makes first, logged under the caller's name.
u32 CheckSelection(const char* name, const void* decoder, i32 state) {
    if (!decoder) {
        AppLog("%s: PE_NULL_POINTER!\n", name);
        return PE_NULL_POINTER;
    }
    if (state == 0) {
        AppLog("%s: PE_INVALID_STATE!\n", name);
        return PE_INVALID_STATE;
    }
    return PE_SUCCESS;
}

// The two graphics kinds differ only in their decoder calls and fields.
struct PgKind {
    using Decoder = tag_PGInfo;
    static constexpr const char* kSelect = "selectPGTS";
    static u32 Stop(Decoder* d) { return PGStop(d); }
    static u32 Run(Decoder* d, bool stereo) { return PGRun(d, stereo ? 1 : 0); }
    static void Synchronize(Decoder*, _tagPE_ISTREAMCTRL_INPUT) {}
};

struct IgKind {
    using Decoder = tag_IGInfo;
    static constexpr const char* kSelect = "selectIGTS";
    static u32 Stop(Decoder* d) { return IGStop(d); }
    static u32 Run(Decoder* d, bool stereo) { return IGRun(d, stereo); }
    // A preloaded IG sub-path (input 2) follows the main path's time stamps.
    static void Synchronize(Decoder* d, _tagPE_ISTREAMCTRL_INPUT input) {
        (void)IGSynchronize(d, input == PE_ISTREAMCTRL_INPUT_IG ? 1 : 0);
    }
};

constexpr u32 kDecoderOk = 0x70000;

struct GraphicsFields {
    std::atomic<bdvd_packet*>& packet;
    tagPE_CONSUMER_BDVD_PACKET_CONTEXT& context;
    i32& pid;
    u8& stereoFlag;
};

// The clean-up of a failed selection. A decoder left running could be
// neither run by the next selection nor deleted: the one the selection
// started (`running`) is stopped before it is forgotten.
template <class Kind>
u32 Deselect(cPEConsumer_BDROM& self, std::atomic<typename Kind::Decoder*>& handle, const GraphicsFields& f,
             u32 result, bool running) {
    (void)self.stopPacketDemux(f.packet, true);
    f.pid = -1;
    if (typename Kind::Decoder* decoder = handle.exchange(nullptr); decoder && running)
        (void)Kind::Stop(decoder);
    return result;
}

template <class Kind>
u32 Select(cPEConsumer_BDROM& self, std::atomic<typename Kind::Decoder*>& handle, const GraphicsFields& f,
           long pid, void* given, bool stereo) {
    const char* name = Kind::kSelect;
    if (const u32 check = CheckSelection(name, given, self.m_ConsumerState.load())) return check;
    const u32 stopped = self.stopPacketDemux(f.packet, false);
    if (stopped != PE_SUCCESS) {
        AppLog("%s: failed to stop packet demux!\n", name);
        return Deselect<Kind>(self, handle, f, stopped, false);
    }
    typename Kind::Decoder* decoder = handle.load();
    if (!decoder) {
        decoder = static_cast<typename Kind::Decoder*>(given);
        handle.store(decoder);
    } else if (Kind::Stop(decoder) != kDecoderOk) {
        AppLog("%s: failed to stop decoder!\n", name);
        return Deselect<Kind>(self, handle, f, PE_FAILURE, false);
    }
    Kind::Synchronize(decoder, self.m_Input);
    if (Kind::Run(decoder, stereo) != kDecoderOk) {
        AppLog("%s: failed to start decoder!\n", name);
        return Deselect<Kind>(self, handle, f, PE_FAILURE, false);
    }
    if (self.startPacketDemux(f.packet, f.context, pid, decoder) != PE_SUCCESS) {
        AppLog("%s: failed to start packet demux!\n", name);
        return Deselect<Kind>(self, handle, f, PE_FAILURE, true);
    }
    f.stereoFlag = stereo ? 1 : 0;
    f.pid = static_cast<i32>(pid);
    return PE_SUCCESS;
}

template <class Kind>
u32 Remove(cPEConsumer_BDROM& self, std::atomic<typename Kind::Decoder*>& handle,
           std::atomic<bdvd_packet*>& packet, i32& pid, const char* demuxFailure,
           const char* decoderFailure) {
    if (self.m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    u32 result = self.stopPacketDemux(packet, true);
    if (result != PE_SUCCESS) AppLog("%s", demuxFailure);
    if (typename Kind::Decoder* decoder = handle.exchange(nullptr);
        decoder && Kind::Stop(decoder) != kDecoderOk) {
        AppLog("%s", decoderFailure);
        result = PE_FAILURE;
    }
    pid = -1;
    return result;
}

// Reports the stream of a kind: active only while it is selected.
u32 Report(int* pid, int* active, bool selected, i32 storedPid) {
    if (!pid || !active) return PE_NULL_POINTER;
    *active = selected ? 1 : 0;
    if (selected) *pid = storedPid;
    return PE_SUCCESS;
}

// A text-subtitle decoder leaves the screen with nothing of its stream.
void StopTextST(void* decoder) {
    if (TextSTGetState(decoder) != TEXTST_STATE_STOPPED) (void)TextSTStop(decoder);
    (void)TextSTFlush(decoder);
}

}  // namespace

u32 cPEConsumer_BDROM::selectPGTS(long pid, void* decoder, bool stereo) {
    return Select<PgKind>(*this, m_hPGDecoder, {m_pPGPacket, m_PGPacketContext, m_PGPid, m_bPGStereo}, pid,
                          decoder, stereo);
}

u32 cPEConsumer_BDROM::selectIGTS(long pid, void* decoder, bool stereo) {
    return Select<IgKind>(*this, m_hIGDecoder, {m_pIGPacket, m_IGPacketContext, m_IGPid, m_bIGStereo}, pid,
                          decoder, stereo);
}

u32 cPEConsumer_BDROM::DemuxAddPGTS(int pid, void* decoder) { return selectPGTS(pid, decoder, false); }
u32 cPEConsumer_BDROM::DemuxAddSSBasePGTS(long pid, void* decoder) { return selectPGTS(pid, decoder, true); }
u32 cPEConsumer_BDROM::DemuxAddIGTS(int pid, void* decoder) { return selectIGTS(pid, decoder, false); }
u32 cPEConsumer_BDROM::DemuxAddSSBaseIGTS(long pid, void* decoder) { return selectIGTS(pid, decoder, true); }

u32 cPEConsumer_BDROM::DemuxAddSSDependentPGTS(long pid, void* decoder) {
    if (const u32 check = CheckSelection("DemuxAddSSDependentPGTS", decoder, m_ConsumerState.load()))
        return check;
    const u32 result = stopPacketDemux(m_pPGDependentPacket, false);
    if (result != PE_SUCCESS) return result;
    return startPacketDemux(m_pPGDependentPacket, m_PGDependentPacketContext, pid, decoder);
}

u32 cPEConsumer_BDROM::DemuxAddSSDependentIGTS(long pid, void* decoder) {
    if (const u32 check = CheckSelection("DemuxAddSSDependentIGTS", decoder, m_ConsumerState.load()))
        return check;
    const u32 result = stopPacketDemux(m_pIGDependentPacket, false);
    if (result != PE_SUCCESS) return result;
    return startPacketDemux(m_pIGDependentPacket, m_IGDependentPacketContext, pid, decoder);
}

u32 cPEConsumer_BDROM::DemuxRemovePGTS() {
    return Remove<PgKind>(*this, m_hPGDecoder, m_pPGPacket, m_PGPid,
                          "cPEConsumer_BDROM::DemuxRemovePGTS() -- failure stopping packet demux",
                          "cPEConsumer_BDROM::DemuxRemovePGTS() -- failure stopping PG decoder");
}

u32 cPEConsumer_BDROM::DemuxRemoveIGTS() {
    return Remove<IgKind>(*this, m_hIGDecoder, m_pIGPacket, m_IGPid,
                          "cPEConsumer_BDROM::DemuxRemoveIGTS() -- failure stopping packet demux",
                          "cPEConsumer_BDROM::DemuxRemoveIGTS() -- failure stopping IG decoder");
}

u32 cPEConsumer_BDROM::DemuxRemoveDependentPGTS(bool close) {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    return stopPacketDemux(m_pPGDependentPacket, close);
}

u32 cPEConsumer_BDROM::DemuxRemoveDependentIGTS(bool close) {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    return stopPacketDemux(m_pIGDependentPacket, close);
}

u32 cPEConsumer_BDROM::DemuxAddSubTextTS(int pid, void* decoder, _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES*) {
    if (const u32 check = CheckSelection("DemuxAddSubTextTS", decoder, m_ConsumerState.load())) return check;
    // Only input 3 carries a text-subtitle stream, whole and unfiltered.
    if (m_Input != PE_ISTREAMCTRL_INPUT_TS) {
        AppLog("%s: not the text-subtitle input (%d)\n", "DemuxAddSubTextTS", m_Input);
        return PE_NOT_SUPPORTED;
    }
    if (void* held = m_hTextSTDecoder.load())
        StopTextST(held);
    else
        m_hTextSTDecoder.store(decoder);
    m_TextSTPid = pid;
    return PE_SUCCESS;
}

u32 cPEConsumer_BDROM::DemuxRemoveSubTextTS() {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    if (void* decoder = m_hTextSTDecoder.exchange(nullptr)) StopTextST(decoder);
    m_TextSTPid = -1;
    return PE_SUCCESS;
}

u32 cPEConsumer_BDROM::DemuxGetPGTS(int* pid, int* active) {
    return Report(pid, active, m_pPGPacket.load() != nullptr, m_PGPid);
}

u32 cPEConsumer_BDROM::DemuxGetIGTS(int* pid, int* active) {
    return Report(pid, active, m_pIGPacket.load() != nullptr, m_IGPid);
}

u32 cPEConsumer_BDROM::DemuxGetSubTextTS(int* pid, int* active) {
    return Report(pid, active, m_hTextSTDecoder.load() != nullptr, m_TextSTPid);
}
