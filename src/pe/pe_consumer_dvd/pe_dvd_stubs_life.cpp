// Placeholders until the DVD-family work lands; the branch that builds these deletes this file.
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "util/log.h"

// The comma operator runs AppLog first and then yields PE_FAILURE, so one expression both logs and
// supplies a return value. The outer parentheses keep the two together wherever the macro is used.
#define NOT_BUILT(name) (AppLog("%s: not built yet", name), PE_FAILURE)

// The logged name carries no class, so a call to this method and one to
// cPEConsumer_VRM::CreateStreams leave the same line in the log.
u32 cPEConsumer_DVD::CreateStreams() { return NOT_BUILT("CreateStreams"); }
// Teardown reports failure as well, so a caller that stops at the first failing step gets no
// further than this one.
u32 cPEConsumer_DVD::DeleteStreams() { return NOT_BUILT("DeleteStreams"); }
u32 cPEConsumer_DVD::CreatePSDemux() { return NOT_BUILT("CreatePSDemux"); }
u32 cPEConsumer_DVD::DeletePSDemux() { return NOT_BUILT("DeletePSDemux"); }
u32 cPEConsumer_DVD::Configure(_tagPE_CONSUMER_CONFIG_INFO*) { return NOT_BUILT("Configure"); }
u32 cPEConsumer_DVD::Stop() { return NOT_BUILT("Stop"); }
u32 cPEConsumer_DVD::Reset() { return NOT_BUILT("Reset"); }
u32 cPEConsumer_DVD::SetRate(_tagPE_ISTREAMCTRL_PLAYRATE*) { return NOT_BUILT("SetRate"); }
u32 cPEConsumer_DVD::Run() { return NOT_BUILT("Run"); }
u32 cPEConsumer_DVD::Flush_SubTasks() { return NOT_BUILT("Flush_SubTasks"); }
u32 cPEConsumer_DVD::Flush_Graphics(int) { return NOT_BUILT("Flush_Graphics"); }
u32 cPEConsumer_DVD::DemuxAddSubpicPS(int, int, void*) { return NOT_BUILT("DemuxAddSubpicPS"); }
u32 cPEConsumer_DVD::DemuxRemoveSubpicPS() { return NOT_BUILT("DemuxRemoveSubpicPS"); }
// The three out pointers are left unwritten. A caller has to test the result before it reads them.
u32 cPEConsumer_DVD::DemuxGetSubpicPS(int*, int*, int*) { return NOT_BUILT("DemuxGetSubpicPS"); }
u32 cPEConsumer_DVD::SetVideoDecodeRate(_tagPE_ISTREAMCTRL_PLAYRATE*) {
    return NOT_BUILT("SetVideoDecodeRate");
}
// The second comma discards PE_FAILURE and makes nullptr the result, because the return type is a
// pointer. A caller gets no error code here, just a null consumer to test for.
cPEConsumer* peMakeConsumerDVD(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return NOT_BUILT("peMakeConsumerDVD"), nullptr;
}

u32 cPEConsumer_VRM::CreateStreams() { return NOT_BUILT("CreateStreams"); }
u32 cPEConsumer_VRM::DeleteStreams() { return NOT_BUILT("DeleteStreams"); }
u32 cPEConsumer_VRM::CreatePSDemux() { return NOT_BUILT("CreatePSDemux"); }
u32 cPEConsumer_VRM::DeletePSDemux() { return NOT_BUILT("DeletePSDemux"); }
u32 cPEConsumer_VRM::Configure(_tagPE_CONSUMER_CONFIG_INFO*) { return NOT_BUILT("Configure"); }
u32 cPEConsumer_VRM::Stop() { return NOT_BUILT("Stop"); }
u32 cPEConsumer_VRM::Reset() { return NOT_BUILT("Reset"); }
u32 cPEConsumer_VRM::Run() { return NOT_BUILT("Run"); }
u32 cPEConsumer_VRM::Flush_SubTasks() { return NOT_BUILT("Flush_SubTasks"); }
u32 cPEConsumer_VRM::Flush_Graphics(int) { return NOT_BUILT("Flush_Graphics"); }
// The parameters are unnamed as nothing reads them; their types still have to match the class
// declaration, or this would define no declared member.
u32 cPEConsumer_VRM::DemuxAddAudioPS(int, int, _tagPE_ISTREAMCTRL_AUDIO_TYPE,
                                     _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*, bdvd_decode*,
                                     _tagPE_ISTREAMCTRL_SYNC_MODE, u32) {
    return NOT_BUILT("DemuxAddAudioPS");
}
u32 cPEConsumer_VRM::DemuxAddSubpicPS(int, int, void*) { return NOT_BUILT("DemuxAddSubpicPS"); }
u32 cPEConsumer_VRM::DemuxRemoveSubpicPS() { return NOT_BUILT("DemuxRemoveSubpicPS"); }
u32 cPEConsumer_VRM::DemuxGetSubpicPS(int*, int*, int*) { return NOT_BUILT("DemuxGetSubpicPS"); }
// The thumbnail structure is not filled in; PE_FAILURE is the caller's sign of that.
u32 cPEConsumer_VRM::OpenCaptureVideoPS(int, int, _tagPE_ISTREAMCTRL_VIDEO_TYPE,
                                        _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE*) {
    return NOT_BUILT("OpenCaptureVideoPS");
}
u32 cPEConsumer_VRM::CloseCaptureVideoPS() { return NOT_BUILT("CloseCaptureVideoPS"); }
u32 cPEConsumer_VRM::EventSort_DecodeDone(int, unsigned, unsigned) {
    return NOT_BUILT("EventSort_DecodeDone");
}
u32 cPEConsumer_VRM::EventSort_PresentationStart(int, unsigned, unsigned) {
    return NOT_BUILT("EventSort_PresentationStart");
}
u32 cPEConsumer_VRM::VideoCaptureTask() { return NOT_BUILT("VideoCaptureTask"); }
// Neither touches its argument nor calls VideoCaptureTask, so a task started here is done after
// one log line.
u32 cPEConsumer_VRM_VideoCaptureTaskEntry(void*) {
    return NOT_BUILT("cPEConsumer_VRM_VideoCaptureTaskEntry");
}
cPEConsumer* peMakeConsumerVRM(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return NOT_BUILT("peMakeConsumerVRM"), nullptr;
}
