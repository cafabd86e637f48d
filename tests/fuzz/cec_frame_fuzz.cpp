// libFuzzer target: one CEC event as the platform reports it, handled by the
// engine's CEC event handling (peiConfigHandleCECMessage). The input is the
// platform's side: the transmit and receive status, and the received frame
// with its addresses, its bytes and the length the platform claims for it.
// This binary stands in for the platform's status and fetch calls.
//
// Input: [0] flags (bit 0 a host callback is installed, bits 1-2 the CEC
// state, bits 3-4 the transmit state), [1] transmit status, [2] receive
// status, [3] destination, [4] initiator, [5..8] claimed length (little-
// endian), then the frame's bytes.
//
// Besides running clean under the sanitizers: a record the host gets holds
// exactly the bytes fetched, zero beyond its length; a frame whose claimed
// length does not fit the fetch buffer reaches nobody; a <Feature Abort>
// reply goes only to a device that sent a directly addressed message.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "cStream.h"
#include "decoder/bdvd_cec.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "quiet_log.h"

namespace {

struct Platform {
    bdvd_cec_status status{};
    u8 destination = 0;
    u8 initiator = 0;
    u32 claimedLength = 0;
    u8 bytes[64] = {};
    std::size_t byteCount = 0;
    bool fetched = false;
};
Platform g_platform;

struct Host {
    u32 calls = 0;
    _tagCEC_MESSAGE last{};
};
Host g_host;

tagPEHANDLE g_pe{};
tagICONFIGUREHANDLE* g_h = nullptr;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void HostCallback(void*, _tagCEC_EVENT_TYPE event, _tagCEC_MESSAGE* message) {
    Check(event == CEC_EVENT_MESSAGE_RECEIVED && message != nullptr);
    ++g_host.calls;
    g_host.last = *message;
}

bool MakeQueue(cStream*& stream, u32 size, u32 depth, const char* name) {
    stream = new cStream;
    void* block = OS_MemAlloc(size * depth);
    return stream && block &&
           stream->Initialize(static_cast<u8*>(block), size, static_cast<i32>(depth), name) == 0;
}

void Drain(cStream* queue) {
    while (u8* raw = queue->ReceiveMsg(OS_NO_WAIT)) queue->ReleaseMsg(raw);
}

}  // namespace

extern "C" bdvd_result bdvd_output_hdmi_get_cec_status(bdvd_output_hdmi*, bdvd_cec_status* status) {
    *status = g_platform.status;
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_output_hdmi_recv_cec_message(bdvd_output_hdmi*, u8* destination, u8* initiator,
                                                         u8* buffer, u32* length) {
    // Writes no more than the buffer holds, but reports whatever it likes.
    const std::size_t fit = g_platform.byteCount < *length ? g_platform.byteCount : *length;
    std::memcpy(buffer, g_platform.bytes, fit);
    *destination = g_platform.destination;
    *initiator = g_platform.initiator;
    *length = g_platform.claimedLength;
    g_platform.fetched = true;
    return bdvd_ok;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("fuzz");
    fuzz::SilenceLog();
    g_peDebugCec = 1;  // the received message's trace line too
    void* memory = OS_MemAlloc(sizeof(tagICONFIGUREHANDLE));
    g_h = new (memory) tagICONFIGUREHANDLE{};
    g_h->pe = &g_pe;
    g_pe.hIConfigure = g_h;
    g_h->cecMutex = OS_SemBCreate(0, 1);
    // Never dereferenced: the two calls the handling makes are stood in for above.
    g_h->hdmiOutput = reinterpret_cast<bdvd_output_hdmi*>(&g_platform);
    // As while the task ends: no timer is made, so nothing runs between inputs.
    g_h->exitFlag.store(1);
    if (!g_h->cecMutex ||
        !MakeQueue(g_h->cecTaskQueue, sizeof(tagCEC_TASK_MSG), kCecTaskQueueDepth, "PeCecTask") ||
        !MakeQueue(g_h->cecXmitQueue, sizeof(_tagCEC_MESSAGE), kCecXmitQueueDepth, "PeCecXmit"))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const u8 flags = data[0];
    g_platform = {};
    g_platform.status = {data[1], data[2]};
    g_platform.destination = data[3];
    g_platform.initiator = data[4];
    g_platform.claimedLength = static_cast<u32>(data[5]) | static_cast<u32>(data[6]) << 8 |
                               static_cast<u32>(data[7]) << 16 | static_cast<u32>(data[8]) << 24;
    g_platform.byteCount = size - 9 < sizeof g_platform.bytes ? size - 9 : sizeof g_platform.bytes;
    std::memcpy(g_platform.bytes, data + 9, g_platform.byteCount);

    const bool host = flags & 1;
    PeCecState(g_h).store((flags >> 1) & 3);
    PeCecXmitState(g_h).store((flags >> 3) & 3);
    PeCecAddrIndex(g_h).store(0);
    g_h->cecRetryCount = 0;
    g_h->cecXmitMsg = {};
    g_h->cecEventCallback = host ? HostCallback : nullptr;
    g_h->cecEventContext = nullptr;
    g_host = {};
    Drain(g_h->cecTaskQueue);
    Drain(g_h->cecXmitQueue);

    peiConfigHandleCECMessage(g_h);

    const bool received = g_platform.status.recv_status == 0;
    Check(g_platform.fetched == received);
    const u32 length = g_platform.claimedLength;
    const bool fits = length <= BDVD_CEC_MAX_FRAME;
    const bool passedOn = g_host.calls > 0;
    _tagCEC_MESSAGE reply{};
    bool replied = false;
    if (u8* raw = g_h->cecXmitQueue->ReceiveMsg(OS_NO_WAIT)) {
        std::memcpy(&reply, raw, sizeof reply);
        g_h->cecXmitQueue->ReleaseMsg(raw);
        replied = true;
    }
    Check(g_h->cecXmitQueue->NumFull() == 0);
    Check(g_host.calls <= 1);

    if (!received || !fits || length == 0) {
        Check(!passedOn && !replied);
        return 0;
    }
    const u8 opcode = g_platform.byteCount > 0 ? g_platform.bytes[0] : 0;
    if (passedOn) {
        const _tagCEC_MESSAGE& m = g_host.last;
        Check(host && opcode != 0xFF);
        Check(m.destination == g_platform.destination && m.initiator == g_platform.initiator &&
              m.length == length && m.opcode == opcode);
        for (u32 i = 0; i < sizeof m.operands; ++i) {
            const std::size_t at = i + 1;
            const u8 expected = i + 1 < length && at < g_platform.byteCount ? g_platform.bytes[at] : 0;
            Check(m.operands[i] == expected);
        }
    }
    if (replied) {
        Check(!passedOn && PeCecState(g_h).load() == CEC_STATE_ACTIVE);
        Check(g_platform.initiator != 15 && g_platform.destination != 15);
        Check(reply.destination == g_platform.initiator && reply.length == 3 && reply.opcode == 0x00 &&
              reply.operands[0] == opcode && reply.operands[1] == 1);
    }
    return 0;
}
