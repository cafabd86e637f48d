// Placeholders until the DVD-family work lands; the branch that builds these deletes this file.
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "util/log.h"

#define NOT_BUILT(name) (AppLog("%s: not built yet", name), PE_FAILURE)

// One flag for the whole class, not one per consumer object; it starts at 0.
std::atomic<u32> cPEConsumer_DVD::s_bPrevWasInfo{0};
// The message is neither read nor released here, so whatever it holds remains the caller's to deal
// with.
u32 cPEConsumer_DVD::processData(cPEStreamMessage*) { return NOT_BUILT("processData"); }
u32 cPEConsumer_DVD::processInfo(cPEStreamMessage*) { return NOT_BUILT("processInfo"); }
u32 cPEConsumer_DVD::ProcessEndOfStream(void*) { return NOT_BUILT("ProcessEndOfStream"); }
u32 cPEConsumer_DVD::ProcessErrorDiscontinuity(cPEStreamMessage*) {
    return NOT_BUILT("ProcessErrorDiscontinuity");
}
// Nothing is forwarded: payload and message stay as they were passed in, and PE_FAILURE tells the
// caller so.
u32 cPEConsumer_DVD::SendStreamMsgToDemux(cPayload*, cPEStreamMessage*) {
    return NOT_BUILT("SendStreamMsgToDemux");
}
u32 cPEConsumer_DVD::PlaybackTask(void*) { return NOT_BUILT("PlaybackTask"); }
// Does not go on to PlaybackTask, so the log shows this name alone and the argument goes unread.
u32 peConsumerPlaybackTaskCaller(void*) { return NOT_BUILT("peConsumerPlaybackTaskCaller"); }

u32 cPEConsumer_VRM::processData(cPEStreamMessage*) { return NOT_BUILT("processData"); }
u32 cPEConsumer_VRM::processInfo(cPEStreamMessage*) { return NOT_BUILT("processInfo"); }
u32 cPEConsumer_VRM::ProcessBegOfStream(void*) { return NOT_BUILT("ProcessBegOfStream"); }
u32 cPEConsumer_VRM::ProcessEndOfStream(void*) { return NOT_BUILT("ProcessEndOfStream"); }
u32 cPEConsumer_VRM::ProcessErrorDiscontinuity(cPEStreamMessage*) {
    return NOT_BUILT("ProcessErrorDiscontinuity");
}
u32 cPEConsumer_VRM::SendStreamMsgToDemux(cPayload*, cPEStreamMessage*) {
    return NOT_BUILT("SendStreamMsgToDemux");
}
u32 cPEConsumer_VRM::PlaybackTask(void*) { return NOT_BUILT("PlaybackTask"); }
// Logs its full name, which tells it apart from the DVD entry; the two PlaybackTask methods log
// identical text.
u32 cPEConsumer_VRM_PlaybackTaskEntry(void*) { return NOT_BUILT("cPEConsumer_VRM_PlaybackTaskEntry"); }
