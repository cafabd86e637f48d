// The DVD-Video player's register files: 24 system parameters (SPRM) and 16
// general parameters (GPRM), the user's preferences they are derived from,
// and the language and country tables that turn preference indexes into the
// two-letter codes the registers and the disc use.
#pragma once

#include <atomic>
#include <cstddef>
#include <iterator>

#include "util/host_countries.h"
#include "util/types.h"

constexpr u32 kSprmCount = 24;
constexpr u32 kGprmCount = 16;
constexpr std::size_t kLangStrings = 140;
constexpr u8 kLangNone = 139;  // preference index of no language
constexpr u8 kLangRaw = 16;    // preference index of the record's raw code
constexpr u8 kParentalOff = 15;

// The host's setters write SPRMs on their own thread while the navigation task
// reads and writes them, hence atomics.
extern std::atomic<u16> sprm[kSprmCount];

struct GPRM {
    u8 mode;  // 0 register, 1 counter (no timer advances a counter here)
    u16 value;
};
extern GPRM gprm[kGprmCount];

// The host's preferences (written by the DvdApp setters on the host's thread).
struct DVD_SYSTEM_PARAMS {
    u8 video_format;
    u8 audio_lang;       // index into lang_string; 139 none
    u8 subpicture_lang;  // 0 stands for the audio language
    u8 menu_lang;
    u32 subpicture_selected;  // 1 once a command or the user chose a stream
    u32 audio_selected;
    u8 country;         // index into the country table
    u8 parental_level;  // 1-8, 15 off
    u32 parental_changed;
    u8 aspect_ratio;  // 0, 1 the 4:3 modes; 3, 4 wide screen
    u8 digital_audio_output;
    u16 audio_lang_code;  // raw two-letter codes used with index 16
    u16 subpicture_lang_code;
    u16 menu_lang_code;
};
extern DVD_SYSTEM_PARAMS dvd_system_params;

// Two ASCII letters per entry, first letter first.
extern const char lang_string[kLangStrings][2];

using DVD_COUNTRY = HostCountry;
inline constexpr const auto& country_table = kHostCountries;
constexpr std::size_t kCountries = std::size(kHostCountries);

// Index taken modulo 256; 24 and above ignored (0). Non-zero when stored.
u32 set_sprm(u32 index, u32 value);
u16 get_sprm(u32 index);
u16 modify_sprm(u32 index, u16 and_mask, u16 or_mask);
void set_hl_btnn_sprm(u32 button);
u32 set_gprm(u32 index, u8 mode, u16 value);
u16 get_gprm(u32 index);
u16 modify_gprm(u32 index, u16 and_mask, u16 or_mask);
void gprm_init();
void sprm_init();
void sprm_init_from_system_params();
