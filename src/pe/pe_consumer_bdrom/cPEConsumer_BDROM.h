// The BD-ROM consumer (stream type 4): four instances, one per input. Input
// 0 ("main") carries the main path's clip: its video and audio go to the
// platform decoders through the playback buffer, its PG and IG streams to
// the graphics decoders through platform packet channels. Input 1 ("pg")
// carries the other sub-paths (out-of-mux PG, secondary streams, the
// dependent video view), input 2 ("ig") a preloaded IG sub-path and input 3
// ("ts") a preloaded text-subtitle sub-path, which goes whole into the
// text-subtitle decoder.
//
// The graphics decoders belong to stream control and are only borrowed: a
// handle is kept from the stream's selection to its removal or the next
// Reset, never deleted here.
#pragma once

#include <atomic>

#include "decoder/bdvd_playback.h"
#include "pe/pe_consumer/cPEConsumer.h"

struct tag_PGInfo;
struct tag_IGInfo;

// One per packet channel; its address is the channel's callback context.
struct tagPE_CONSUMER_BDVD_PACKET_CONTEXT {
    bdvd_packet* packet;
    void* decoder;  // the graphics decoder the channel feeds
    u32 eventQueue;
};

// The platform packet callbacks, shared with the BDAV consumer: they post
// {2, context} (ready) or {3, context} (overflow) to the context's queue.
int cPEConsumer_PacketReadyCb(void* context);
int cPEConsumer_PacketOverflowCb(void* context);

class cPEConsumer_BDROM : public cPEConsumer {
public:
    cPEConsumer_BDROM();
    // Releases nothing of its own but the channels' lock.
    ~cPEConsumer_BDROM() override;

    // ---- overridden base operations, in slot order ------------------------------
    [[nodiscard]] u32 Configure(_tagPE_CONSUMER_CONFIG_INFO* config) override;
    u32 Reset() override;
    u32 SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) override;
    u32 Run() override;
    u32 Flush_Graphics(int all) override;
    u32 DemuxAddSSVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                          _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                          _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes, int dependentPid,
                          _tagPE_ISTREAMCTRL_INPUT dependentInput) override;
    u32 AttachSSVideoDependent(void* dependentVideo) override;
    u32 DemuxAddVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) override;
    u32 DemuxAddSecondaryVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                                 _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) override;
    u32 DemuxAddAudioTS(int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset) override;
    u32 DemuxAddSecondaryAudioTS(int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset) override;
    u32 DemuxAddPGTS(int pid, void* decoder) override;
    u32 DemuxAddSSBasePGTS(long pid, void* decoder) override;
    u32 DemuxAddSSDependentPGTS(long pid, void* decoder) override;
    u32 DemuxAddIGTS(int pid, void* decoder) override;
    u32 DemuxAddSSBaseIGTS(long pid, void* decoder) override;
    u32 DemuxAddSSDependentIGTS(long pid, void* decoder) override;
    u32 DemuxAddSubTextTS(int pid, void* decoder,
                          _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes) override;
    u32 DemuxRemoveVideoTS() override;
    u32 DetachSSVideoDependent() override;
    u32 DemuxRemoveSecondaryVideoTS() override;
    u32 DemuxRemoveAudioTS() override;
    u32 DemuxRemoveSecondaryAudioTS() override;
    u32 DemuxRemovePGTS() override;
    u32 DemuxRemoveDependentPGTS(bool close) override;
    u32 DemuxRemoveIGTS() override;
    u32 DemuxRemoveDependentIGTS(bool close) override;
    u32 DemuxRemoveSubTextTS() override;
    u32 DemuxGetPGTS(int* pid, int* active) override;
    u32 DemuxGetIGTS(int* pid, int* active) override;
    u32 DemuxGetSubTextTS(int* pid, int* active) override;
    u32 EventSort_DecodeDone(int kind, unsigned index, unsigned value) override;
    u32 processData(cPEStreamMessage* message) override;
    u32 processInfo(cPEStreamMessage* message) override;
    u32 ProcessBegOfStream(void* context) override;
    u32 ProcessEndOfStream(void* context) override;
    u32 ProcessErrorDiscontinuity(cPEStreamMessage* message) override;
    u32 bdvdPacketReady(void* context) override;
    u32 bdvdPacketOverflow(void* context) override;

    // ---- non-virtual members ---------------------------------------------------
    u32 selectVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                      _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                      _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes, int dependentPid,
                      _tagPE_ISTREAMCTRL_INPUT dependentInput);
    // The stereoscopic rendezvous of inputs 0 and 1 on one of the two flags.
    void syncSS(std::atomic<bool>& flag);
    u32 selectPGTS(long pid, void* decoder, bool stereo);
    u32 selectIGTS(long pid, void* decoder, bool stereo);
    u32 startPacketDemux(std::atomic<bdvd_packet*>& packet, tagPE_CONSUMER_BDVD_PACKET_CONTEXT& context,
                         long pid, void* decoder);
    u32 stopPacketDemux(std::atomic<bdvd_packet*>& packet, bool close);
    // The primary (secondary) audio selection's platform sequence, under m_bdvdMutex.
    u32 SelectAudio(std::atomic<bdvd_decode*>& field, bdvd_decode* decoder, int pid,
                    _tagPE_ISTREAMCTRL_AUDIO_TYPE type, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                    _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset, bool secondary);

    // ---- fields (after the base's) -----------------------------------------------
    // Written by the stream-control task only; the event task reads them.
    std::atomic<tag_PGInfo*> m_hPGDecoder{nullptr};
    std::atomic<tag_IGInfo*> m_hIGDecoder{nullptr};
    std::atomic<void*> m_hTextSTDecoder{nullptr};
    std::atomic<bdvd_packet*> m_pPGPacket{nullptr};
    std::atomic<bdvd_packet*> m_pPGDependentPacket{nullptr};
    std::atomic<bdvd_packet*> m_pIGPacket{nullptr};
    std::atomic<bdvd_packet*> m_pIGDependentPacket{nullptr};
    tagPE_CONSUMER_BDVD_PACKET_CONTEXT m_PGPacketContext{};
    tagPE_CONSUMER_BDVD_PACKET_CONTEXT m_PGDependentPacketContext{};
    tagPE_CONSUMER_BDVD_PACKET_CONTEXT m_IGPacketContext{};
    tagPE_CONSUMER_BDVD_PACKET_CONTEXT m_IGDependentPacketContext{};
    i32 m_PGPid = -1;
    i32 m_IGPid = -1;
    i32 m_TextSTPid = -1;
    u8 m_bPGStereo = 0;
    u8 m_bIGStereo = 0;
    // Set by a read-error message, cleared by the next data handed to the
    // playback: the clip announced again after the error has nothing to start on.
    std::atomic<bool> m_bNoDataSinceError{false};

private:
    // Held by the event task from the moment it takes a channel's batch until
    // it gives it back, and by stream control around filling a channel's
    // context and clearing a channel's field before closing it: a batch is
    // never taken or given back on a channel that is being closed. An OS semaphore, so that a
    // task waiting for it counts as blocked for the virtual clock.
    u32 packetLock_ = 0;
    friend class PacketChannelLock;
};

cPEConsumer* peMakeConsumerBDROM(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input);
