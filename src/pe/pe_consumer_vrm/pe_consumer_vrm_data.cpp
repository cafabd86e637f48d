// The DVD-VR consumer's data path. Begin and end of stream go into the
// demultiplexer as markers behind the clip's last data, where the playback
// task turns them into the post-clip information; while a video capture is
// open the information records are dropped and no stream events are raised.
#include "pe/pe_consumer_dvd/pe_dvd_family_path.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "util/log.h"

namespace {

constexpr DvdFamilyPathProfile kVrmPath{"cPEConsumer_VRM", false};

bool NoResult(u32 result) { return static_cast<i32>(result) < 0; }

// Bit 0x1 of either listener's answer holds the input.
constexpr u32 kHoldInput = PE_EOS_HOLD_INPUT;

}  // namespace

u32 cPEConsumer_VRM::SendStreamMsgToDemux(cPayload* payload, cPEStreamMessage* message) {
    if (!message) return PE_FAILURE;
    return DvdFamilySendStreamMsgToDemux(*this, payload, *message, kVrmPath);
}

u32 cPEConsumer_VRM::processData(cPEStreamMessage* message) {
    return DvdFamilyProcessData(*this, message, kVrmPath, true);
}

u32 cPEConsumer_VRM::processInfo(cPEStreamMessage* message) {
    if (m_bVideoCaptureOpen.load() == 1) return PE_SUCCESS;
    DvdInfoRecord record{};
    u32 result = PE_SUCCESS;
    if (!DvdFamilyInfoRecord(*this, message, kVrmPath, record, result)) return result;
    if (record.kind == 0) return PE_SUCCESS;
    if (record.kind == kInfoTimingInformation)
        DvdFamilySendClipRecord(*this, message, kVrmPath);
    else
        (void)SendStreamMsgToDemux(message->payload, message);
    return PE_SUCCESS;
}

u32 cPEConsumer_VRM::ProcessBegOfStream(void* context) {
    cPEStreamMessage marker{};
    marker.beginOfStream = 1;
    if (m_bVideoCaptureOpen.load() == 1) {
        marker.context = context;
        if (SendStreamMsgToDemux(nullptr, &marker) != PE_SUCCESS)
            AppLog("cPEConsumer_VRM::%s() - SendStreamMsgToDemux failed!\n", "ProcessBegOfStream");
        return PE_SUCCESS;
    }
    tagPE_CONSUMER_EVENT_BOS begin{context, static_cast<u32>(m_Input), PlayRate()};
    const u32 result = SendEvent(PE_EVENT_BEG_OF_STREAM, &begin);
    if (NoResult(result)) return result;
    if (result & kHoldInput) m_bHoldInput = 1;
    if (result & PE_BOS_HOLD_INPUT) m_bHoldAfterBOS = 1;
    if (result & PE_STREAM_SEND_POSTCLIP) {
        // The marker's plunge-in-trick word asks for a break before the next clip.
        marker.trickFlag =
            m_bHoldAfterBOS.load() == 1 || m_bDiscontinuity.load() != 0 || m_bHoldInput.load() == 1 ? 1 : 0;
        (void)SendStreamMsgToDemux(nullptr, &marker);
    }
    return result;
}

u32 cPEConsumer_VRM::ProcessEndOfStream(void* context) {
    cPEStreamMessage marker{};
    marker.endOfStream = 1;
    if (m_bVideoCaptureOpen.load() == 1) {
        marker.context = context;
        (void)SendStreamMsgToDemux(nullptr, &marker);
        return PE_SUCCESS;
    }
    // Give the playback up to 200 ms to take back its buffers.
    for (int i = 0; i < 10 && m_pBufferStream && m_pBufferStream->NumFull() > 0; ++i)
        OS_TaskDelay(OS_GetTickRate() / 50);
    tagPE_CONSUMER_EVENT_STREAM end{context, static_cast<u32>(m_Input)};
    const u32 result = SendEvent(PE_EVENT_END_OF_STREAM, &end);
    if (NoResult(result)) return result;
    if (result & kHoldInput) m_bHoldInput = 1;
    if (result & PE_EOS_PLUNGE) Plunge();
    // Input 1 carries only a still's audio: its clip must be closed for the
    // decoder to report the audio done, which is what ends such a still.
    if ((result & PE_STREAM_SEND_POSTCLIP) || m_Input == PE_ISTREAMCTRL_INPUT_PG)
        (void)SendStreamMsgToDemux(nullptr, &marker);
    return result;
}

u32 cPEConsumer_VRM::ProcessErrorDiscontinuity(cPEStreamMessage*) { return PE_SUCCESS; }
