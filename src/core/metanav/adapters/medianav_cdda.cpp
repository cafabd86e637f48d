#include "core/metanav/adapters/medianav_cdda.h"

#include "core/cdda/cdda_app.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr const char* kAdapterLogPath = "src/core/metanav/medianav_cdda";
constexpr _tagPE_ISTREAMCTRL_INPUT kPrimaryInput = 0;

cStream* ReaderStream() { return cMediaNav::m_DataStreamLowBitrate[0].stream; }

}  // namespace

cMediaNav_CDDA::cMediaNav_CDDA(void* loader_, void* dr_, void* pe_) : cMediaNav(loader_, dr_, pe_) {
    // Without the reader streams every later step would hand on a null stream.
    if (!alive) return;
    if (!Construct()) alive = 0;
}

// The steps in order; the first failure is logged and ends the construction.
// The navigator adds the audio stream itself when it starts.
bool cMediaNav_CDDA::Construct() {
    auto failed = [](const char* line) {
        AppLog("%s", line);
        return false;
    };
    if (PEiStreamCtrlConfigure(pe, PE_ISTREAMCTRL_STREAM_TYPE_CDDA, 1) != 0)
        return failed("cMetaNav::StartCDDANav -- PEiStreamCtrlConfigure FAILED");
    if (const i32 code = PEiStreamCtrlAttachInputStream(pe, ReaderStream(), kPrimaryInput); code != 0) {
        AppLog("cMetaNav::StartCDDANav -- PEiStreamCtrlAttachInputStream FAILED (0x%X)\n",
               static_cast<u32>(code));
        return false;
    }
    if (DRIdentifyType(dr, DR_DISK_TYPE_CDDA) != 0)
        return failed("cMetaNav::StartCDDANav -- DRIdentifyType Failed");
    readerIdentified_ = true;
    if (DRAttachStream(dr, ReaderStream(), DR_STREAM_0) != 0)
        return failed("cMetaNav::StartCDDANav -- Could not attach stream to DR");
    readerStreamAttached_ = true;
    if (DRQueueControl(dr, DR_STREAM_0, DR_QUEUE_ENABLE) != 0)
        return failed("cMetaNav::StartCDDANav -- Could not enable DR play queue");
    return true;
}

cMediaNav_CDDA::~cMediaNav_CDDA() {
    // A construction that failed after the reader was identified would leave
    // it feeding a stream that the base destructor frees, and refusing the
    // next start. Once NavStart ran, the navigator's uninitialisation (which
    // the engine calls after a failed start too) gives the reader back.
    if (readerStreamAttached_ && DRDetachStream(dr, DR_STREAM_0) != 0)
        AppLog("%s: could not detach the reader stream\n", "cMediaNav_CDDA");
    if (readerIdentified_ && DRReset(dr) != 0) AppLog("%s: could not reset the reader\n", "cMediaNav_CDDA");
}

u32 cMediaNav_CDDA::NavStart() {
    readerIdentified_ = readerStreamAttached_ = false;
    if (autoPlay_.load() != 0) {
        if (CddaAppInitialize(loader, dr, pe) == 0) return 0;
        AppLog("cMetaNav::StartCDDANav: Could not initialize CDDA nav!");
        return 1;
    }
    if (CddaAppInitialize_Stop(loader, dr, pe) == 0) return 0;
    AppLog("cMetaNav::StartCDDANav: Could not Pause initialize CDDA nav!");
    return 1;
}

u32 cMediaNav_CDDA::NavStop() {
    (void)CddaAppUnInitialize();
    if (pe && PEiStreamCtrlReset(pe) != 0) AppLog("PEiStreamCtrlReset() -- FAILED");
    return 0;
}

u32 cMediaNav_CDDA::NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    // Every audio CD command's parameter (a track, a rate, a repeat mode) fits 32 bits.
    if (CddaAppCommandHandler(command, static_cast<u32>(parameter)) == 0) return 0;
    AppLog("cMetaNav::CommandHandler: Failure sending CDDA command");
    return 1;
}

u32 cMediaNav_CDDA::NavSet(_tagNAVSET id, u32 value, void*) {
    if (id == NAVSET_VIDEO_FORMAT) {
        // The host learns that a video format is set up: an audio CD shows none.
        if (UsrSendStatusEvent(USR_EVENT_SPLASH_SCREEN, 1, 1, 0) != 0)
            AppLog("cMediaNav_CDDA::NavSet() -- Unable to send response");
        return 0;
    }
    // The flag is kept, yet the navigator takes no setting: the stub line and 1 as for any id.
    if (id == NAVSET_AUTO_PLAY) autoPlay_.store(value);
    AppLog("%s::%s stub\n", kAdapterLogPath, "NavSet");
    return 1;
}

cMediaNav* cMediaNav_CDDA::Make(const MetaNavAdapterArgs& args) {
    return new cMediaNav_CDDA(args.loader, args.dr, args.pe);
}
