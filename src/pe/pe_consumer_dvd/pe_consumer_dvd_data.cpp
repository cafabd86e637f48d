// The DVD-Video consumer's data path: every message of the base data task
// into the demultiplexer, clip records synchronously, and the step hold that
// lets the navigator step backward one step boundary of the disc reader at a
// time.
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_dvd/pe_dvd_family_path.h"

namespace {

constexpr DvdFamilyPathProfile kDvdPath{"cPEConsumer_DVD", true};

bool IsStepRate(const _tagPE_ISTREAMCTRL_PLAYRATE& rate) { return rate.rate == 1 && rate.direction == 1; }

}  // namespace

u32 cPEConsumer_DVD::SendStreamMsgToDemux(cPayload* payload, cPEStreamMessage* message) {
    if (!message) return PE_FAILURE;
    return DvdFamilySendStreamMsgToDemux(*this, payload, *message, kDvdPath);
}

u32 cPEConsumer_DVD::processData(cPEStreamMessage* message) {
    return DvdFamilyProcessData(*this, message, kDvdPath, false);
}

u32 cPEConsumer_DVD::processInfo(cPEStreamMessage* message) {
    DvdInfoRecord record{};
    u32 result = PE_SUCCESS;
    if (!DvdFamilyInfoRecord(*this, message, kDvdPath, record, result)) return result;
    switch (record.kind) {
        case 0:
            return PE_SUCCESS;
        case kInfoTimingInformation:
            DvdFamilySendClipRecord(*this, message, kDvdPath);
            return PE_SUCCESS;
        case kInfoVobuInformation:
            if (IsStepRate(PlayRate())) m_bStepHold = 1;
            while (m_bStepHold.load() == 1) {
                OS_TaskDelayMsec(100);
                // A flush, or the end of the tasks, releases the hold.
                if (m_bAbortSend.load() == 1 || m_bExitTasks.load()) {
                    m_bStepHold = 0;
                    return PE_SUCCESS;
                }
            }
            m_bStepHold = record.step.cellFlag == 1 ? 1 : 0;
            return PE_SUCCESS;
        default:
            (void)SendStreamMsgToDemux(message->payload, message);
            return PE_SUCCESS;
    }
}

u32 cPEConsumer_DVD::ProcessEndOfStream(void*) { return PE_SUCCESS; }

u32 cPEConsumer_DVD::ProcessErrorDiscontinuity(cPEStreamMessage*) { return PE_SUCCESS; }
