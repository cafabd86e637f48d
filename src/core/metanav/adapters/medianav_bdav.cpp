#include "core/metanav/adapters/medianav_bdav.h"

#include "core/bdav/bdav_app.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr _tagPE_ISTEAMCTRL_GRAPHICS_MODE kBdavGraphicsMode = 8;

bool Failed(const char* line) {
    AppLog(line, "cMediaNav_BDAV");
    return false;
}

// Application results other than 0 become 1, with the caller's line.
u32 Sent(int result, const char* line, const char* caller) {
    if (result == 0) return 0;
    AppLog(line, caller);
    return 1;
}

u32 SendCommand(ZEBU_COMMAND command, uintptr_t parameter, const char* caller) {
    return Sent(BDAVAppSendPlaybackCommand(command, static_cast<u32>(parameter)),
                "%s: Failure sending playback command\n", caller);
}

}  // namespace

cMediaNav_BDAV::cMediaNav_BDAV(void* loader_, void* dr_, void* pe_) : cMediaNav(loader_, dr_, pe_) {
    // Without the reader streams every later step would hand on a null stream.
    if (!alive) return;
    // A navigator that did not start would fail every later call on its own,
    // while the engine took the start for a success.
    if (!Construct()) alive = 0;
}

bool cMediaNav_BDAV::Construct() {
    if (DRIdentifyType(dr, DR_DISK_TYPE_BDAV) != 0) return Failed("%s: DRIdentifyType failed\n");
    if (PEiStreamCtrlConfigure(pe, PE_ISTREAMCTRL_STREAM_TYPE_BDAV, 1) != 0)
        return Failed("%s: Failed to configure PE\n");
    if (PEiStreamCtrlSetGraphicsMode(pe, kBdavGraphicsMode) != 0)
        return Failed("%s: Failed to set PE graphics mode\n");
    cStream* const high = m_DataStreamHighBitrate[0].stream;
    if (DRAttachStream(dr, high, DR_STREAM_0) != 0) return Failed("%s: Failed to attach stream to DR\n");
    highAttached_ = true;
    if (PEiStreamCtrlAttachInputStream(pe, high, 0) != 0) return Failed("%s: Failed to attach stream to PE\n");
    cStream* const low = m_DataStreamLowBitrate[1].stream;
    if (DRAttachStream(dr, low, DR_STREAM_1) != 0) return Failed("%s: Failed to attach stream to DR\n");
    lowAttached_ = true;
    if (PEiStreamCtrlAttachInputStream(pe, low, 1) != 0) return Failed("%s: Failed to attach stream to PE\n");
    if (BDAVAppInitialize(loader, dr, pe) != 0) return Failed("%s: Failed to initialize the BDAV Nav\n");
    appStarted_ = true;
    return true;
}

cMediaNav_BDAV::~cMediaNav_BDAV() {
    if (appStarted_ && BDAVAppUninitialize() != 0)
        AppLog("%s: Failed to uninitialize the BDAV Nav\n", "~cMediaNav_BDAV");
    if (pe) (void)PEiStreamCtrlReset(pe);
    if (!dr) return;
    if (lowAttached_) (void)DRDetachStream(dr, DR_STREAM_1);
    if (highAttached_) (void)DRDetachStream(dr, DR_STREAM_0);
    (void)DRReset(dr);
}

u32 cMediaNav_BDAV::NavStart() {
    if (autoPlay_ == 0) return 0;
    return SendCommand(ZEBU_COMMAND_PLAY, 0, "NavStart");
}

u32 cMediaNav_BDAV::NavStop() { return SendCommand(ZEBU_COMMAND_STOP, 0, "NavStop"); }

u32 cMediaNav_BDAV::NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    return SendCommand(command, parameter, "NavCommandHandler");
}

u32 cMediaNav_BDAV::NavSet(_tagNAVSET id, u32 value, void*) {
    const unsigned char directory = static_cast<unsigned char>(value & 0xFF);
    switch (id) {
        case NAVSET_AUTO_PLAY:
            autoPlay_ = value;
            return 0;
        case NAVSET_ORIGINAL_AUDIO:
            // The host's original-audio mode is the auxiliary audio switched off.
            return Sent(BDAVAppEnableAuxiliaryAudio(value == 0 ? 1 : 0),
                        "%s: Failure setting auxiliary audio mode\n", "NavSet");
        case NAVSET_LOAD_DIRECTORY:
            return Sent(BDAVAppLoadDirectory(directory), "%s: Failure loading directory\n", "NavSet");
        case NAVSET_UNLOAD_DIRECTORY:
            return Sent(BDAVAppUnloadDirectory(directory), "%s: Failure unloading directory\n", "NavSet");
        case NAVSET_UNLOCK_DIRECTORY:
            // The host has checked the directory's PIN (NavGet 69) with the user.
            return Sent(BDAVAppEnableProtected(directory, 1), "%s: Failure unlocking directory\n", "NavSet");
        default:
            return 0;
    }
}

cMediaNav* cMediaNav_BDAV::Make(const MetaNavAdapterArgs& args) {
    return new cMediaNav_BDAV(args.loader, args.dr, args.pe);
}
