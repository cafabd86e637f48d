// The BD-ROM consumer's platform packet channels: the callbacks that turn the
// platform's notices into event-queue messages, opening, binding, starting and
// stopping a channel, and the event task's hand-over of each batch to the PG
// or IG decoder the channel feeds.
#include "ig_decode/api/ig_decode.h"
#include "os/os.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "pg_decode/pg_decode.h"
#include "util/log.h"

namespace {

constexpr u32 kChannelBytes = 0x80000;
constexpr u32 kPidChannelMode = 2;
constexpr _tagPE_ISTREAMCTRL_INPUT kHighestIndexedInput = 199;

// The callbacks run on the platform's thread: they only post, and wait for
// room rather than lose a notice (the channel signals a batch once).
int PostPacketNotice(u32 code, void* context) {
    if (!context) return 0;
    const auto* c = static_cast<const tagPE_CONSUMER_BDVD_PACKET_CONTEXT*>(context);
    const tagPE_CONSUMER_BDVD_EVENT message{code, context};
    return OS_MsgQSend(c->eventQueue, &message, sizeof message, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL);
}

}  // namespace

// Holds the consumer's channel lock for a scope.
class PacketChannelLock {
public:
    explicit PacketChannelLock(cPEConsumer_BDROM& consumer) : lock_(consumer.packetLock_) {
        if (lock_) (void)OS_SemTakeTrack(lock_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    }
    ~PacketChannelLock() {
        if (lock_) OS_SemGive(lock_);
    }
    PacketChannelLock(const PacketChannelLock&) = delete;
    PacketChannelLock& operator=(const PacketChannelLock&) = delete;

private:
    u32 lock_;
};

cPEConsumer_BDROM::cPEConsumer_BDROM() : packetLock_(OS_SemBCreateNamed(0, 1, "BdromPackets")) {
    if (!packetLock_) AppLog("cPEConsumer_BDROM: Unable to create the packet channel lock!");
}

cPEConsumer_BDROM::~cPEConsumer_BDROM() {
    if (packetLock_) OS_SemDelete(packetLock_);
}

int cPEConsumer_PacketReadyCb(void* context) {
    return PostPacketNotice(PE_CONSUMER_EVENT_PACKET_READY, context);
}

int cPEConsumer_PacketOverflowCb(void* context) {
    return PostPacketNotice(PE_CONSUMER_EVENT_PACKET_OVERFLOW, context);
}

u32 cPEConsumer_BDROM::startPacketDemux(std::atomic<bdvd_packet*>& packet,
                                        tagPE_CONSUMER_BDVD_PACKET_CONTEXT& context, long pid,
                                        void* decoder) {
    bdvd_packet* channel = packet.load();
    if (!channel) {
        const bdvd_playback_index index = m_Input >= 0 && m_Input <= kHighestIndexedInput
                                              ? static_cast<bdvd_playback_index>(m_Input + 1)
                                              : 0;
        const bdvd_packet_settings settings{kChannelBytes, &cPEConsumer_PacketReadyCb,
                                            &cPEConsumer_PacketOverflowCb, &context};
        channel = bdvd_packet_open(index, &settings);
        if (!channel) {
            AppLog("%s: bdvd_packet_open failed!\n", "startPacketDemux");
            return PE_FAILURE;
        }
        packet.store(channel);
    }
    {
        const PacketChannelLock hold(*this);
        context.packet = channel;
        context.decoder = decoder;
        context.eventQueue = m_hBdvdEventQueue;
    }

    u32 result = PE_SUCCESS;
    const bdvd_packet_pid_channel binding{static_cast<u16>(pid), 0, 0};
    if (bdvd_packet_add_pid_channel(channel, &binding, kPidChannelMode) != bdvd_ok) {
        AppLog("%s: bdvd_packet_add_pid_channel failed!\n", "startPacketDemux");
        result = PE_FAILURE;
    }
    if (bdvd_packet_start(channel) != bdvd_ok) {
        AppLog("%s: bdvd_packet_start failed!\n", "startPacketDemux");
        return PE_FAILURE;
    }
    return result;
}

u32 cPEConsumer_BDROM::stopPacketDemux(std::atomic<bdvd_packet*>& packet, bool close) {
    bdvd_packet* channel = packet.load();
    if (!channel) return PE_SUCCESS;
    (void)bdvd_packet_stop(channel);
    if (!close) return PE_SUCCESS;
    {
        // Once the field is clear the event task no longer takes batches of
        // the channel; the one it may be handing on is given back first. The
        // close itself waits for the channel's own task, which may be waiting
        // for room in the event queue: it is made without the lock.
        const PacketChannelLock hold(*this);
        packet.store(nullptr);
    }
    if (bdvd_packet_close(channel) != bdvd_ok) {
        AppLog("%s: bdvd_packet_close failed\n", "stopPacketDemux");
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

u32 cPEConsumer_BDROM::bdvdPacketReady(void* context) {
    if (!context) return PE_SUCCESS;
    const auto* c = static_cast<const tagPE_CONSUMER_BDVD_PACKET_CONTEXT*>(context);
    u32 napTicks = 0;
    {
        const PacketChannelLock hold(*this);
        bdvd_packet* channel = c->packet;
        const bool ig = channel == m_pIGPacket.load();
        const bool igDependent = channel == m_pIGDependentPacket.load();
        const bool pg = channel == m_pPGPacket.load();
        const bool pgDependent = channel == m_pPGDependentPacket.load();
        // A notice posted before its channel was closed names a channel that
        // no longer exists.
        if (!channel || !(ig || igDependent || pg || pgDependent)) return PE_SUCCESS;

        u8* data = nullptr;
        u32 length = 0;
        if (bdvd_packet_recv(channel, &data, &length) != bdvd_ok) {
            napTicks = OS_GetTickRate() / 20;
        } else if (length == 0) {
            (void)bdvd_packet_done(channel, 0);
        } else {
            if (ig || igDependent) {
                if (IGAddData(static_cast<tag_IGInfo*>(c->decoder), data, length, igDependent) !=
                    IG_STATUS_OK)
                    napTicks = OS_GetTickRate() / 50;
            } else {
                (void)PGAddData(static_cast<tag_PGInfo*>(c->decoder), data, length, pgDependent ? 1 : 0);
            }
            (void)bdvd_packet_done(channel, length);
        }
    }
    // The waits are made without the lock: stream control must not wait on them.
    if (napTicks != 0) OS_TaskDelay(napTicks);
    return PE_SUCCESS;
}

u32 cPEConsumer_BDROM::bdvdPacketOverflow(void*) {
    AppLog("cPEConsumer_BDROM::bdvdPacketOverflow!!!");
    return PE_SUCCESS;
}
