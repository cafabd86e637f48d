// The host's settings as the BD-ROM application takes them: one row per
// setting id; an id without a row is not implemented (4).
#include <algorithm>
#include <array>

#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/metanav/adapters/medianav_bdrom.h"
#include "util/log.h"

namespace {

constexpr const char* kAdapterLogPath = "src/core/metanav/medianav_bdrom";
constexpr u32 kNotImplemented = 4;

u8 LowByte(u32 value) { return static_cast<u8>(value & 0xFF); }

struct SettingRow {
    _tagNAVSET id;
    void (*apply)(u32 value);
};

template <auto Setter>
void Byte(u32 value) { Setter(LowByte(value)); }
template <auto Setter>
void Word(u32 value) { Setter(value); }

constexpr std::array kSettings{
    SettingRow{NAVSET_MENU_LANGUAGE, Byte<BDROMAppSetMenuLanguage>},
    SettingRow{NAVSET_AUDIO_LANGUAGE, Byte<BDROMAppSetAudioLanguage>},
    SettingRow{NAVSET_SUBTITLE_LANGUAGE, Byte<BDROMAppSetSubtitleLanguage>},
    SettingRow{NAVSET_COUNTRY_CODE, Byte<BDROMAppSetCountryCode>},
    SettingRow{NAVSET_PARENTAL_LEVEL, Byte<BDROMAppSetParentalLevel>},
    SettingRow{NAVSET_ASPECT_RATIO, Word<BDROMAppSetAspectRatio>},
    SettingRow{NAVSET_VIDEO_FORMAT, Word<BDROMAppSetVideoFormat>},
    SettingRow{NAVSET_DIGITAL_AUDIO_OUTPUT, Byte<BDROMAppSetDigitalAudioOutput>},
    // Network access changes nothing here.
    SettingRow{NAVSET_NETWORK_ACCESS, [](u32) {}},
    SettingRow{NAVSET_BDLIVE_STORAGE, Word<BDROMAppSetBDLiveStorage>},
    SettingRow{NAVSET_BD3D_MODE, Word<BDROMAppSet3DMode>},
};

}  // namespace

u32 cMediaNav_BDROM::NavSet(_tagNAVSET id, u32 value, void*) {
    if (id == NAVSET_AUTO_PLAY) {
        autoPlay_.store(value);
        return 0;
    }
    const auto row = std::ranges::find(kSettings, id, &SettingRow::id);
    if (row == kSettings.end()) {
        AppLog("%s::%s NavSet Command Not Implemented!\n", kAdapterLogPath, "NavSet");
        return kNotImplemented;
    }
    row->apply(value);
    return 0;
}
