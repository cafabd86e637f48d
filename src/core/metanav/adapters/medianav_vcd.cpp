#include "core/metanav/adapters/medianav_vcd.h"

#include <algorithm>
#include <array>

#include "core/vcd/app/vcd_app.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kVideoStreamId = 0xE0;
constexpr u32 kNoSubStream = 0xFFFFFFFF;
constexpr _tagPE_ISTREAMCTRL_INPUT kPrimaryInput = 0;
// MPEG-1 video on a Video CD, MPEG-2 on a Super Video CD.
constexpr _tagPE_ISTREAMCTRL_VIDEO_TYPE kVcdVideo = 3;
constexpr _tagPE_ISTREAMCTRL_VIDEO_TYPE kSvcdVideo = 0;
constexpr u32 kMainVideoWindow = 1;

cStream* ReaderStream() { return cMediaNav::m_DataStreamLowBitrate[0].stream; }

u8 LowByte(u32 value) { return static_cast<u8>(value & 0xFF); }

struct SettingRow {
    _tagNAVSET id;
    void (*apply)(u32 value);
};

// The navigator accepts and ignores the three output settings, so their
// results say nothing; the video format is the host's own code.
constexpr std::array kSettings{
    SettingRow{NAVSET_ASPECT_RATIO, [](u32 v) { (void)VcdAppSetAspectRatio(LowByte(v)); }},
    SettingRow{NAVSET_VIDEO_FORMAT, [](u32 v) { (void)VcdAppSetVideoFormat(LowByte(v)); }},
    SettingRow{NAVSET_DIGITAL_AUDIO_OUTPUT, [](u32 v) { (void)VcdAppSetDigitalAudioOutput(LowByte(v)); }},
    SettingRow{NAVSET_PBC_MODE, [](u32 v) { VcdAppSetPBCMode(static_cast<u8>(v)); }},
};
// Every other setting, the languages, country, parental level and auto-play among them.
constexpr u32 kSettingNotTaken = 4;

}  // namespace

cMediaNav_VCD::cMediaNav_VCD(void* loader_, void* dr_, void* pe_, unsigned int streamType)
    : cMediaNav(loader_, dr_, pe_) {
    // Without the reader streams every later step would hand on a null stream.
    if (!alive) return;
    if (!Construct(streamType)) alive = 0;
}

// The steps in order; the first failure is logged and ends the construction.
// The engine's input and video stream come before the reader is identified.
bool cMediaNav_VCD::Construct(unsigned int streamType) {
    auto failed = [](const char* line) {
        AppLog("%s", line);
        return false;
    };
    if (PEiStreamCtrlConfigure(pe, static_cast<_tagPE_ISTREAMCTRL_STREAM_TYPE>(streamType), 1) != 0)
        return failed("cMetaNav::StartVCDNav -- PEiStreamCtrlConfigure FAILED");
    if (PEiStreamCtrlAttachInputStream(pe, ReaderStream(), kPrimaryInput) != 0)
        return failed("cMetaNav::StartVCDNav -- PEiStreamCtrlAttachInputStream FAILED");
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES attributes{};
    (void)PEiStreamCtrlGetDefaultVideoAttributes(pe, &attributes);  // fails only for a null record
    if (PEiStreamCtrlDemuxAddVideoPS(pe, kVideoStreamId, kNoSubStream, kPrimaryInput,
                                     streamType != 0 ? kVcdVideo : kSvcdVideo, PE_ISTREAMCTRL_SYNC_MODE_1, 0,
                                     &attributes) != 0)
        return failed("cMetaNav::StartVCDNav -- PEiStreamCtrlDemuxAddVideoPS FAILED");
    if (DRIdentifyType(dr, DR_DISK_TYPE_VCD) != 0) return failed("DRIdentifyType FAILED");
    readerIdentified_ = true;
    if (DRAttachStream(dr, ReaderStream(), DR_STREAM_0) != 0)
        return failed("cMetaNav::StartVCDNav -- Could not attach stream to DR");
    readerStreamAttached_ = true;
    if (DRQueueControl(dr, DR_STREAM_0, DR_QUEUE_ENABLE) != 0)
        return failed("cMetaNav::StartVCDNav -- Could not enable DR play queue");
    // From here the navigator owns the reader: a failed set-up undoes itself
    // through its tear-down, which also gives the reader back, as NavStop does.
    readerIdentified_ = readerStreamAttached_ = false;
    if (VcdAppInitialize(loader, dr, pe) != 0)
        return failed("cMetaNav::StartVCDNav: Could not initialize VCD nav!");
    return true;
}

cMediaNav_VCD::~cMediaNav_VCD() {
    // A construction that failed between the reader's set-up and the
    // navigator's would leave the reader identified and feeding a stream that
    // the base destructor frees, and refusing the next start.
    if (readerStreamAttached_ && DRDetachStream(dr, DR_STREAM_0) != 0)
        AppLog("%s: could not detach the reader stream\n", "cMediaNav_VCD");
    if (readerIdentified_ && DRReset(dr) != 0) AppLog("%s: could not reset the reader\n", "cMediaNav_VCD");
    if (pe) {
        if (PEiConfigureSetVideoPlaneVisible(pe, kMainVideoWindow, 0) != 0)
            AppLog("PEiConfigureSetVideoPlaneVisible() -- FAILED");
        // After NavStop's reset, stream control is no longer configured and
        // would refuse a second one.
        if (!streamCtrlReset_ && PEiStreamCtrlReset(pe) != 0) AppLog("PEiStreamCtrlReset() -- FAILED");
    }
}

u32 cMediaNav_VCD::StartOnce() {
    if (started_.exchange(true)) return 0;
    // A failed spawn leaves no queue behind: the engine reports the failed start.
    return VcdAppStartNav() == 0 ? 0 : 1;
}

u32 cMediaNav_VCD::NavStart() { return StartOnce(); }

u32 cMediaNav_VCD::NavStop() {
    (void)VcdAppUnInitialize();
    if (pe && !streamCtrlReset_) {
        if (PEiStreamCtrlReset(pe) == 0)
            streamCtrlReset_ = true;
        else
            AppLog("PEiStreamCtrlReset() -- FAILED");
    }
    return 0;
}

u32 cMediaNav_VCD::NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    // Without a task the location's key would find no queue and the resume
    // would play nothing.
    if (command == ZEBU_COMMAND_PLAY_LOCATION && StartOnce() != 0) {
        AppLog("cMetaNav::CommandHandler: Could not start VCD nav for the location");
        return 1;
    }
    if (VcdAppCommandHandler(command, parameter) == 0) return 0;
    AppLog("cMetaNav::CommandHandler: Failure sending VCD command");
    return 1;
}

u32 cMediaNav_VCD::NavSet(_tagNAVSET id, u32 value, void*) {
    const auto row = std::ranges::find(kSettings, id, &SettingRow::id);
    if (row == kSettings.end()) return kSettingNotTaken;
    row->apply(value);
    return 0;
}

cMediaNav* cMediaNav_VCD::Make(const MetaNavAdapterArgs& args) {
    return new cMediaNav_VCD(args.loader, args.dr, args.pe, args.vcd);
}
