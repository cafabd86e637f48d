#include "core/metanav/adapters/medianav_dvd.h"

#include "core/dvd/app/dvd_app.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kVideoStreamId = 0xE0;
constexpr u32 kNoSubStream = 0xFFFFFFFF;
constexpr _tagPE_ISTREAMCTRL_INPUT kPrimaryInput = 0;
constexpr _tagPE_ISTREAMCTRL_VIDEO_TYPE kMpegVideo = 0;
constexpr u32 kMainVideoWindow = 1;

cStream* ReaderStream() { return cMediaNav::m_DataStreamLowBitrate[0].stream; }

}  // namespace

cMediaNav_DVD::cMediaNav_DVD(void* loader_, void* dr_, void* pe_) : cMediaNav(loader_, dr_, pe_) {
    // Without the reader streams every later step would hand on a null stream.
    if (!alive) return;
    if (!Construct()) alive = 0;
}

// The steps in order; the first failure is logged and ends the construction.
bool cMediaNav_DVD::Construct() {
    auto failed = [](const char* line) {
        AppLog("%s", line);
        return false;
    };
    if (PEiStreamCtrlConfigure(pe, PE_ISTREAMCTRL_STREAM_TYPE_DVD, 1) != 0)
        return failed("PEiStreamCtrlConfigure FAILED");
    if (DRIdentifyType(dr, DR_DISK_TYPE_DVD) != 0)
        return failed("DvdAppInitialize() - DRIdentifyType FAILED");
    readerIdentified_ = true;
    if (DRAttachStream(dr, ReaderStream(), DR_STREAM_0) != 0)
        return failed("DvdAppInitialize() - Could not attach stream to DR");
    readerStreamAttached_ = true;
    if (DRQueueControl(dr, DR_STREAM_0, DR_QUEUE_ENABLE) != 0)
        return failed("DvdAppInitialize() - Could not enable DR play queue");
    if (PEiStreamCtrlAttachInputStream(pe, ReaderStream(), kPrimaryInput) != 0)
        return failed("PEiStreamCtrlAttachInputStream FAILED");
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES attributes{};
    (void)PEiStreamCtrlGetDefaultVideoAttributes(pe, &attributes);  // fails only for a null record
    if (PEiStreamCtrlDemuxAddVideoPS(pe, kVideoStreamId, kNoSubStream, kPrimaryInput, kMpegVideo,
                                     PE_ISTREAMCTRL_SYNC_MODE_1, 0, &attributes) != 0)
        return failed("PEiStreamCtrlDemuxAddVideoPS FAILED");
    // From here the navigator owns the reader: its start undoes what it
    // did when it fails, and NavStop ends it.
    readerIdentified_ = readerStreamAttached_ = false;
    if (DvdAppInitialize(static_cast<LOADER_HANDLE>(loader), dr, pe) != 0)
        return failed("cMetaNav::StartDVDNav: Could not initialize DVD nav!");
    return true;
}

cMediaNav_DVD::~cMediaNav_DVD() {
    // A construction that failed between the reader's set-up and the
    // navigator's start would leave the reader identified and feeding a
    // stream that the base destructor frees, and refusing the next start.
    if (readerStreamAttached_ && DRDetachStream(dr, DR_STREAM_0) != 0)
        AppLog("%s: could not detach the reader stream\n", "cMediaNav_DVD");
    if (readerIdentified_ && DRReset(dr) != 0) AppLog("%s: could not reset the reader\n", "cMediaNav_DVD");
    if (pe) {
        if (PEiConfigureSetVideoPlaneVisible(pe, kMainVideoWindow, 0) != 0)
            AppLog("PEiConfigureSetVideoPlaneVisible() -- FAILED");
        if (PEiStreamCtrlReset(pe) != 0) AppLog("PEiStreamCtrlReset() -- FAILED");
    }
}

u32 cMediaNav_DVD::NavStart() {
    // Without auto-play the navigator waits for the host's play command.
    if (autoPlay_.load() != 0) (void)DvdAppStartNav();
    return 0;
}

u32 cMediaNav_DVD::NavStop() {
    (void)DvdAppUnInitialize();
    return 0;
}

u32 cMediaNav_DVD::NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    if (DvdAppCommandHandler(command, parameter) == 0) return 0;
    AppLog("cMetaNav::CommandHandler: Failure sending DVD command");
    return 1;
}

cMediaNav* cMediaNav_DVD::Make(const MetaNavAdapterArgs& args) {
    return new cMediaNav_DVD(args.loader, args.dr, args.pe);
}
