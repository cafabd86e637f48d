// The host's settings as the DVD-Video navigator takes them.
#include <algorithm>
#include <array>

#include "core/dvd/app/dvd_app.h"
#include "core/metanav/adapters/medianav_dvd.h"
#include "core/metanav/engine/metanav.h"
#include "util/log.h"

namespace {

constexpr const char* kAdapterLogPath = "src/core/metanav/medianav_dvd";
constexpr u8 kNavigatorParentalOff = 15;

u8 LowByte(u32 value) { return static_cast<u8>(value & 0xFF); }

// The host says "off" with 255; the navigator knows it as 15, and any value
// with the low four bits set is taken as off too.
u8 ParentalLevel(u32 value) { return (value & 0xF) == 0xF ? kNavigatorParentalOff : LowByte(value); }

struct SettingRow {
    _tagNAVSET id;
    void (*apply)(u32 value);
};

constexpr std::array kSettings{
    SettingRow{NAVSET_MENU_LANGUAGE, [](u32 v) { DvdAppSetMenuLanguage(LowByte(v)); }},
    SettingRow{NAVSET_AUDIO_LANGUAGE, [](u32 v) { DvdAppSetAudioLanguage(LowByte(v)); }},
    SettingRow{NAVSET_SUBTITLE_LANGUAGE, [](u32 v) { DvdAppSetSubtitleLanguage(LowByte(v)); }},
    SettingRow{NAVSET_COUNTRY_CODE, [](u32 v) { DvdAppSetCountry(LowByte(v)); }},
    SettingRow{NAVSET_PARENTAL_LEVEL, [](u32 v) { DvdAppSetParentalLevel(ParentalLevel(v)); }},
    SettingRow{NAVSET_ASPECT_RATIO, [](u32 v) { DvdAppSetAspectRatio(LowByte(v)); }},
    // The navigator takes the engine's own video-format code, not the host's.
    SettingRow{NAVSET_VIDEO_FORMAT,
               [](u32 v) { DvdAppSetVideoFormat(LowByte(cMetaNav::convertVideoFormatZEBU2PE(v))); }},
    SettingRow{NAVSET_DIGITAL_AUDIO_OUTPUT, [](u32 v) { DvdAppSetDigitalAudioOutput(LowByte(v)); }},
};

}  // namespace

u32 cMediaNav_DVD::NavSet(_tagNAVSET id, u32 value, void*) {
    if (id == NAVSET_AUTO_PLAY) {
        autoPlay_.store(value);
        return 0;
    }
    const auto row = std::ranges::find(kSettings, id, &SettingRow::id);
    if (row == kSettings.end())
        AppLog("%s::%s NavSet Command Not Implemented!\n", kAdapterLogPath, "NavSet");
    else
        row->apply(value);
    return 0;
}
