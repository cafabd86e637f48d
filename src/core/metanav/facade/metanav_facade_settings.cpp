// The host's navigation settings. What a later navigator must also know is
// kept in the engine object, because the start of navigation hands it to
// every new adapter; the running adapter, if any, is told at once. The
// navigator's answer is not looked at: a setter cannot report a refusal.
#include <algorithm>
#include <array>

#include "core/metanav/engine/metanav.h"
#include "util/log.h"

namespace {

// The parental level a navigator sees: 255 lets everything play.
constexpr u32 kParentalOff = 255;

u32 Tell(cMetaNav& engine, _tagNAVSET id, u32 value) {
    cMetaNav::AdapterUse nav(engine);
    if (nav) (void)nav->NavSet(id, value, nullptr);
    return 0;
}

constexpr std::array<u32, 5> kBDProfiles{0x200, 0x10200, 0x30200, 0x80200, 0x130240};

}  // namespace

u32 cMetaNav::SetMenuLanguage(u8 language) {
    m_MenuLang = language;
    return Tell(*this, NAVSET_MENU_LANGUAGE, language);
}

u32 cMetaNav::SetAudioLanguage(u8 language) {
    m_AudioLang = language;
    return Tell(*this, NAVSET_AUDIO_LANGUAGE, language);
}

u32 cMetaNav::SetSubtitleLanguage(u8 language) {
    m_SubtitleLang = language;
    return Tell(*this, NAVSET_SUBTITLE_LANGUAGE, language);
}

u32 cMetaNav::SetParentalCountryCode(tag_ZEBU_COUNTRY_NAME code) {
    m_ParentalCountry = code;
    return Tell(*this, NAVSET_COUNTRY_CODE, code);
}

u32 cMetaNav::SetParentalLevel(u8 level) {
    m_ParentalLevel = level;
    return Tell(*this, NAVSET_PARENTAL_LEVEL, m_ParentalOn ? level : kParentalOff);
}

u32 cMetaNav::SetParentalControlOnOff(tag_ZEBU_PARENTAL_STATE state) {
    m_ParentalOn = state;
    return Tell(*this, NAVSET_PARENTAL_LEVEL, state ? (m_ParentalLevel & 0xFF) : kParentalOff);
}

u32 cMetaNav::SetSecondaryVideoStream(u32 stream) {
    return Tell(*this, NAVSET_SECONDARY_VIDEO_STREAM, stream);
}

u32 cMetaNav::SetSecondaryAudioStream(u32 stream) {
    return Tell(*this, NAVSET_SECONDARY_AUDIO_STREAM, stream);
}

u32 cMetaNav::SetSecondaryVideoStreamOnOff(int on) {
    return Tell(*this, NAVSET_SECONDARY_VIDEO_ON_OFF, static_cast<u32>(on));
}

u32 cMetaNav::SetSecondaryAudioStreamOnOff(int on) {
    return Tell(*this, NAVSET_SECONDARY_AUDIO_ON_OFF, static_cast<u32>(on));
}

u32 cMetaNav::SetPBCMode(int mode) {
    m_PBCMode = static_cast<u32>(mode);
    return Tell(*this, NAVSET_PBC_MODE, m_PBCMode);
}

u32 cMetaNav::SetOriginalAudioMode(int on) {
    return Tell(*this, NAVSET_ORIGINAL_AUDIO, static_cast<u32>(on));
}

u32 cMetaNav::SetTemporarilyErasedCellPlaybackMode(int on) {
    return Tell(*this, NAVSET_TEMP_ERASED_CELLS, static_cast<u32>(on));
}

u32 cMetaNav::LoadDirectory(u8 directory) { return Tell(*this, NAVSET_LOAD_DIRECTORY, directory); }

u32 cMetaNav::UnloadDirectory(u8 directory) { return Tell(*this, NAVSET_UNLOAD_DIRECTORY, directory); }

u32 cMetaNav::UnlockDirectory(u8 directory) { return Tell(*this, NAVSET_UNLOCK_DIRECTORY, directory); }

u32 cMetaNav::SetBD3DMode(tagZEBU_BD3D_MODE mode) {
    m_BD3DMode = mode;
    return Tell(*this, NAVSET_BD3D_MODE, mode);
}

// Only the BD-ROM navigator reaches the network; any other keeps the value
// for the next BD-ROM start.
u32 cMetaNav::SetNetworkAccessSetting(ZEBU_NETWORK_ACCESS_SETTINGS setting) {
    AppLog("cMetaNav::SetNetworkAccessSetting: networkAccessSetting: (%d).\n", static_cast<int>(setting));
    // Stored first: a BD-ROM start on the command task in between then
    // hands the new navigator the new setting.
    m_NetworkAccess = setting;
    AdapterUse nav(*this);
    if (nav && m_ActiveFormat.load() == MEDIA_FORMAT_BDROM)
        (void)nav->NavSet(NAVSET_NETWORK_ACCESS, setting, nullptr);
    return 0;
}

u32 cMetaNav::SetRCCountryCode(tag_ZEBU_COUNTRY_NAME code) {
    m_RCCountry = code;
    return 0;
}

u32 cMetaNav::SetBDSharpnessOffset(int offset) {
    m_SharpnessOffset = offset;
    return 0;
}

u32 cMetaNav::SetOptiAutoPlay(int on) {
    m_OptiAutoPlay = static_cast<u32>(on);
    return 0;
}

u32 cMetaNav::SetAllowFirmwareRollback(int on) {
    m_AllowRollback = static_cast<u32>(on);
    return 0;
}

u32 cMetaNav::SetIgnoreDeviceNameInUpdate(int on) {
    m_IgnoreDeviceName = static_cast<u32>(on);
    return 0;
}

u32 cMetaNav::SetPlayerBDProfile(int profile) {
    const u32 wanted = static_cast<u32>(profile);
    if (std::ranges::find(kBDProfiles, wanted) == kBDProfiles.end()) {
        AppLog("SetPlayerBDProfile: IGNORE INVALID BDROM PROFILE %d\n", profile);
        return 1;
    }
    m_BDProfile = wanted;
    return 0;
}
