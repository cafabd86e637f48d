// The player settings applied on the caller's thread: the language registers,
// the title type, a display layer's configuration and the video of the
// current play item.
#include "core/bdrom/playctrl/api/playctrl_settings.h"

#include "core/bdrom/playctrl/playlist/pbc_plcontrol_config.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"

namespace {

// Applies settings directly, without posting an engine command; each function first finds the
// engine and returns -1 when there is none. The language setters share SetLanguage, which writes
// one PSR under registerLock. The title type is stored in the handle, a plane configuration is
// passed on with the handle's peHandle, and PlayCtrlConfigVideo takes its playlist and play item
// from PSR 6 and 7.
constexpr u32 kPsrPlaylist = 6;
constexpr u32 kPsrPlayItem = 7;
constexpr u32 kPsrAudioLanguage = 16;
constexpr u32 kPsrSubtitleLanguage = 17;
constexpr u32 kPsrMenuLanguage = 18;

int SetLanguage(const char* fn, u32 psr, u32 code) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    int result;
    {
        PbcRegisterLock lock{*handle};
        // The PbcReg layer is called because the lock is already held here; PlayCtrlSetPSR would
        // take registerLock a second time.
        result = PbcRegSetPSR(psr, code);
    }
    // Tested after the scope has closed, so the lock is not held while logging.
    if (result != 0) {
        AppLog("%s: failed to set PSR!\n", fn);
        return -1;
    }
    return 0;
}

}  // namespace

int PlayCtrlSetAudioLanguage(u32 code) {
    return SetLanguage("PlayCtrlSetAudioLanguage", kPsrAudioLanguage, code);
}
int PlayCtrlSetSubtitleLanguage(u32 code) {
    return SetLanguage("PlayCtrlSetSubtitleLanguage", kPsrSubtitleLanguage, code);
}
int PlayCtrlSetMenuLanguage(u32 code) {
    return SetLanguage("PlayCtrlSetMenuLanguage", kPsrMenuLanguage, code);
}

int PlayCtrlSetTitleType(u32 flag) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlSetTitleType");
    if (!handle) return -1;
    handle->interactiveTitle = flag;
    return 0;
}

int PlayCtrlSetConfiguration(struct _IDirectFBDisplayLayer* layer, const void* configuration) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlSetConfiguration");
    if (!handle) return -1;
    if (PEiConfigureSetPlaneConfiguration(handle->peHandle, layer, configuration) != 0) {
        AppLog("PlayCtrlSetConfiguration: failed to set the plane configuration!\n");
        return -1;
    }
    return 0;
}

int PlayCtrlConfigVideo() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlConfigVideo");
    if (!handle) return -1;
    u32 playlist = 0;
    u32 item = 0;
    (void)PbcRegGetPSR(kPsrPlaylist, &playlist);
    (void)PbcRegGetPSR(kPsrPlayItem, &item);
    // The play item is narrowed to 16 bits, so only the low half of PSR 7 selects it.
    if (pbcplctrlConfigVideo(handle, playlist, static_cast<u16>(item), 0) != 0) {
        AppLog("pbcplctrlConfigVideo: Failed to select video stream\n");
        return -1;
    }
    return 0;
}
