// The host's settings for a BD-ROM disc: languages, country, parental level,
// aspect ratio, video format and BD-Live storage handed to the module
// manager's configuration, the remote's colour-key order and the disc-workaround check. Setters give the
// caller no result: a failure is logged and the setting is not remembered here.
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_codes.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrColourKeyOrder = 112;

void Configure(i32 result, const char* failureLine) {
    if (result != 0) AppLog("%s", failureLine);
}

}  // namespace

extern "C" {

void BDROMAppSetMenuLanguage(u8 index) {
    Configure(ModMgrConfigMenuLanguage(bdromapp::LanguageCode(index)),
              "BDROMAppSetMenuLanguage: failed to set menu language");
}

void BDROMAppSetAudioLanguage(u8 index) {
    Configure(ModMgrConfigAudioLanguage(bdromapp::LanguageCode(index)),
              "BDROMAppSetAudioLanguage: failed to set audio language");
}

void BDROMAppSetSubtitleLanguage(u8 index) {
    Configure(ModMgrConfigPGandSTLanguage(bdromapp::LanguageCode(index)),
              "BDROMAppSetSubtitleLanguage: failed to set subtitle language");
}

void BDROMAppSetCountryCode(u8 index) {
    Configure(ModMgrConfigCountryCode(bdromapp::CountryCode(index)),
              "BDROMAppSetCountryCode: failed to set country code");
}

void BDROMAppSetParentalLevel(u8 index) {
    Configure(ModMgrConfigParentalLevel(bdromapp::ParentalLevel(index)),
              "BDROMAppSetParentalLevel: failed to set parental level");
}

void BDROMAppSetAspectRatio(u32 aspectRatio) {
    Configure(ModMgrSetAspectRatio(aspectRatio), "BDROMAppSetAspectRatio: FAILED");
}

void BDROMAppSetVideoFormat(u32 videoFormat) {
    Configure(ModMgrSetVideoFormat(videoFormat), "BDROMAppSetVideoFormat: FAILED");
}

void BDROMAppSetDigitalAudioOutput(u8) { AppLog("BDROMAppSetDigitalAudioOutput: stubbed"); }

void BDROMAppSetBDLiveStorage(u32 storage) {
    if (ModMgrConfigBDLiveStorage(storage) != 0)
        AppLog("%s: failed to configure BDLive storage\n", "BDROMAppSetBDLiveStorage");
}

i32 BDROMAppSetColorKeyOrder(void) {
    // Only the exact value "y" counts: "yes" is not the switch.
    const auto value = EnvGet("colorkey_red_green_blue_yellow");
    return PbcRegSetPSR(kPsrColourKeyOrder, value && *value == "y" ? 1 : 0);
}

i32 BDROMAppCheckForMisAuthoredDisk(void) {
    // The check publishes its finding in "MISAUTHORED"; a disc it does not
    // know is no reason to refuse the disc.
    (void)IndexCheckForMisAuthoredDisk();
    return 1;
}
}
