// The player's and the display's capabilities, read from the presentation
// engine and written into the player status registers the disc's programs
// and stream selection read: audio (PSR 15), display (23), player 3D (24),
// video (29), text subtitles (30), profile and version (31) and the
// registers 48 to 61.
#include <cstdlib>
#include <optional>
#include <string>

#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "pe/pe_iconfig/audio/pe_iconfig_capability.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr const char* kPlayer = "bdromappLoadPlayerCapabilities";
constexpr const char* kDisplay = "bdromappLoadDisplayCapabilities";

// An audio format of the engine's word and the PSR 15 bits it fills: `plain`
// when the outputs carry it in stereo only, `surround` when they carry its
// surround form. A mandatory format that is missing refuses the player.
struct AudioFormat {
    u32 bit;
    u32 plain;
    u32 surround;
    const char* mandatoryName;  // null: optional
};
constexpr AudioFormat kAudioFormats[] = {
    {0x01, 0x1, 0x2, "LPCM 48/96Khz"},
    {0x02, 0x4, 0x8, nullptr},
    // AC-3 also fills the second TrueHD field: a TrueHD stream carries an
    // AC-3 core.
    {0x04, 0x1010, 0x2020, "AC3"},
    {0x08, 0x100, 0x200, "DTS"},
    {0x10, 0x400, 0x800, nullptr},
    {0x20, 0x40, 0x80, nullptr},
    {0x40, 0x4000, 0x8000, nullptr},
};

// The text-subtitle capability bits, engine bit k at row k; higher engine
// bits have no register bit.
constexpr u32 kTextSTBits[] = {0x10000, 0x8000, 0x4000, 0x2000, 0x1000, 0x80, 0x40, 0x20, 0x10, 0x8};

constexpr u32 kProfileWithStereo = 0x130240;
constexpr u32 kProfileWithoutStereo = 0x30200;
constexpr u32 kPlayer3DProfileBit = 0x04;
// The known mis-authored disc that needs the full profile whatever the
// hardware says.
constexpr unsigned long kMisauthoredKeepsProfile = 43;
// PSR 51's initial value: "eng" in the registers' top-down bit order.
constexpr u32 kPsr51English = 0x20000;

bool Read(u32 (*query)(void*, u32*), void* pe, u32& word, const char* what) {
    word = 0;
    if (query(pe, &word) == 0) return true;
    AppLog("%s: failed to get %s capabilites!", kPlayer, what);
    return false;
}

bool Written(i32 result, const char* what) {
    if (result == 0) return true;
    AppLog("%s: failed to set %s capabilites!", kPlayer, what);
    return false;
}

std::optional<u32> AudioWord(u32 audio, u32 surround) {
    u32 word = 0;
    for (const AudioFormat& f : kAudioFormats) {
        if (!(audio & f.bit)) {
            if (f.mandatoryName) {
                AppLog("%s: player does not meet mandatory capability of %s!", kPlayer, f.mandatoryName);
                return std::nullopt;
            }
            continue;
        }
        word |= (surround & f.bit) ? f.surround : f.plain;
    }
    return word;
}

u32 TextSTWord(u32 textST) {
    u32 word = 0;
    for (u32 k = 0; k < sizeof kTextSTBits / sizeof kTextSTBits[0]; ++k)
        if (textST & (1u << k)) word |= kTextSTBits[k];
    return word;
}

bool MisauthoredKeepsProfile() {
    const std::optional<std::string> value = EnvGet("MISAUTHORED");
    return value && std::strtoul(value->c_str(), nullptr, 10) == kMisauthoredKeepsProfile;
}

u32 ProfileFor(u32 version, u32 player3D) {
    if (version != kProfileWithStereo || (player3D & kPlayer3DProfileBit) || MisauthoredKeepsProfile())
        return version;
    AppLog("%s: force BD profile to 2 because of hardware limitation!", kPlayer);
    return kProfileWithoutStereo;
}

}  // namespace

extern "C" {

i32 bdromappLoadPlayerCapabilities(void* peHandle, u32 playerVersion) {
    u32 video = 0, audio = 0, surround = 0, textST = 0, player3D = 0;
    if (!Read(PEiConfigureGetVideoCapability, peHandle, video, "video") ||
        !Read(PEiConfigureGetAudioCapability, peHandle, audio, "audio") ||
        !Read(PEiConfigureGetSurroundCapability, peHandle, surround, "audio stereo") ||
        !Read(PEiConfigureGetTextSTCapability, peHandle, textST, "textst") ||
        !Read(PEiConfigureGetPlayer3DCapability, peHandle, player3D, "player 3d"))
        return -1;
    const std::optional<u32> audioWord = AudioWord(audio, surround);
    if (!audioWord) return -1;
    if (!Written(ModMgrConfigVideoCapability(video & 3), "video") ||
        !Written(ModMgrConfigAudioCapability(*audioWord), "audio") ||
        !Written(ModMgrConfigTextSTCapability(TextSTWord(textST)), "textst") ||
        !Written(ModMgrConfigPlayer3DCapability(ModMgrPlayer3DCapabilityBits(player3D)), "player 3d"))
        return -1;
    if (ModMgrConfigPlayerVersion(ProfileFor(playerVersion, player3D)) != 0) {
        AppLog("%s: failed to set player version!", kPlayer);
        return -1;
    }
    // A register that does not take its start value keeps the one it has:
    // no title can run yet to have changed it.
    for (u32 psr = 48; psr <= 61; ++psr) (void)ModMgrConfigPSRValue(psr, psr == 51 ? kPsr51English : 0);
    return 0;
}

i32 bdromappLoadDisplayCapabilities(void* peHandle) {
    u32 display = 0;
    if (PEiConfigureGetDisplay3DCapability(peHandle, &display) != 0) {
        AppLog("%s: failed to get display 3d capabilites!\n", kDisplay);
        return -1;
    }
    u32 widthCm = 0;
    if (PEiConfigureGetDisplayMaxHorizontalSize(peHandle, &widthCm) != 0) {
        AppLog("%s: failed to get max 3d horizontal size!\n", kDisplay);
        return -1;
    }
    u32 value = widthCm << 8;
    if (!(display & 0x1)) {
        value |= 0x8;
    } else {
        if (display & 0x2) value |= 0x1;
        if (display & 0x4) value |= 0x2;
        if (!(display & 0x8)) value |= 0x4;
    }
    AppLogBare("### PSR23 is going to be set to 0x%08lx\n", static_cast<unsigned long>(value));
    if (ModMgrConfigDisplay3DCapability(value) != 0) {
        AppLog("%s: failed to set display 3d capabilites!\n", kDisplay);
        return -1;
    }
    return 0;
}

}  // extern "C"
