// The host-visible records and codes of the engine object: commands, media
// formats, medium slots and the medium record.
#pragma once

#include <cstddef>

#include "util/types.h"
#include "zebu_types.h"

// Host command code, 0 to 72. Each name says what the navigators make of the
// code; where they differ, the comment says how. The reserved codes mean
// nothing to any navigator here and are refused like any code without a row.
enum ZEBU_COMMAND : u32 {
    ZEBU_COMMAND_POWER_TOGGLE = 0,
    ZEBU_COMMAND_STANDBY = 1,
    ZEBU_COMMAND_DARK = 2,
    ZEBU_COMMAND_PAUSE_ON = 3,
    ZEBU_COMMAND_PAUSE_OFF = 4,
    ZEBU_COMMAND_PLAY = 5,
    ZEBU_COMMAND_PLAY_LOCATION = 6,  // the parameter points to a saved location
    ZEBU_COMMAND_STOP = 7,
    ZEBU_COMMAND_EJECT = 8,
    ZEBU_COMMAND_NEXT_CHAPTER = 9,
    ZEBU_COMMAND_PREV_CHAPTER = 10,
    ZEBU_COMMAND_RESTART_CHAPTER = 11,
    ZEBU_COMMAND_FWD_PLAY = 12,  // the parameter is the rate, 1000 normal speed
    ZEBU_COMMAND_BWD_PLAY = 13,
    // DVD, Video CD and the recorder and file navigators step one frame;
    // BD-ROM asks for forward play with 1 as its parameter.
    ZEBU_COMMAND_PAUSE_TOGGLE = 14,
    ZEBU_COMMAND_STEP_BACKWARD = 15,
    ZEBU_COMMAND_REPEAT = 16,  // the parameter is the repeat mode
    ZEBU_COMMAND_ACTIVATE = 17,
    ZEBU_COMMAND_UP = 18,
    ZEBU_COMMAND_DOWN = 19,
    ZEBU_COMMAND_LEFT = 20,
    ZEBU_COMMAND_RIGHT = 21,
    ZEBU_COMMAND_NUMBER = 22,
    ZEBU_COMMAND_AUDIO_STREAM = 23,  // streams counted from 1
    ZEBU_COMMAND_MENU = 24,          // DVD root menu, BD-ROM menu call; Video CD: playback control
    ZEBU_COMMAND_TITLE_MENU = 25,    // Video CD: playback control, as 24
    ZEBU_COMMAND_ANGLE = 26,
    ZEBU_COMMAND_RESERVED_27 = 27,
    ZEBU_COMMAND_STEP_FORWARD = 28,  // DVD steps one frame, as for 14
    ZEBU_COMMAND_GOTO_CHAPTER = 29,
    ZEBU_COMMAND_GOTO_TITLE = 30,  // a playlist on BDAV, a track or item on CD and files
    ZEBU_COMMAND_GOTO_TIME = 31,
    // The recorder navigator's direct plays: a program or a playlist, from its
    // start, an entry point, a bookmark or a time.
    ZEBU_COMMAND_PLAY_PROGRAM = 32,
    ZEBU_COMMAND_PLAY_PLAYLIST = 33,
    ZEBU_COMMAND_PLAY_PROGRAM_FROM_ENTRY = 34,
    ZEBU_COMMAND_PLAY_PLAYLIST_FROM_ENTRY = 35,
    ZEBU_COMMAND_PLAY_PROGRAM_FROM_BOOKMARK = 36,
    ZEBU_COMMAND_PLAY_PLAYLIST_FROM_BOOKMARK = 37,
    ZEBU_COMMAND_PLAY_PROGRAM_FROM_TIME = 38,
    ZEBU_COMMAND_PLAY_PLAYLIST_FROM_TIME = 39,
    ZEBU_COMMAND_SUBTITLE_DISPLAY = 40,
    ZEBU_COMMAND_SUBTITLE_STREAM = 41,  // streams counted from 1
    ZEBU_COMMAND_PIP_SUBTITLE_STREAM = 42,
    ZEBU_COMMAND_TEXT_SUBTITLE_STYLE = 43,
    ZEBU_COMMAND_PARENTAL_ANSWER = 44,
    ZEBU_COMMAND_ZOOM = 45,
    ZEBU_COMMAND_RESUME = 46,  // DVD goes up a level, Video CD returns
    ZEBU_COMMAND_RESERVED_47 = 47,
    ZEBU_COMMAND_RESERVED_48 = 48,
    ZEBU_COMMAND_MUTE = 49,  // a toggle
    ZEBU_COMMAND_STILL_OFF = 50,
    ZEBU_COMMAND_POPUP = 51,          // on for a non-zero parameter, off for 0
    ZEBU_COMMAND_BUTTON_NUMBER = 52,  // select and activate the numbered button
    ZEBU_COMMAND_RANDOM = 53,
    // The keys of BD-J applications: a colour key (0-3) pressed and released,
    // then the releases of the arrow, activate and pop-up keys.
    ZEBU_COMMAND_COLOUR_KEY = 54,
    ZEBU_COMMAND_COLOUR_KEY_RELEASE = 55,
    ZEBU_COMMAND_UP_RELEASE = 56,
    ZEBU_COMMAND_DOWN_RELEASE = 57,
    ZEBU_COMMAND_LEFT_RELEASE = 58,
    ZEBU_COMMAND_RIGHT_RELEASE = 59,
    ZEBU_COMMAND_ACTIVATE_RELEASE = 60,
    ZEBU_COMMAND_POPUP_RELEASE = 61,
    ZEBU_COMMAND_SECONDARY_AUDIO_STREAM = 62,
    ZEBU_COMMAND_SECONDARY_AUDIO_ENABLE = 63,
    ZEBU_COMMAND_SECONDARY_VIDEO_STREAM = 64,
    ZEBU_COMMAND_SECONDARY_VIDEO_ENABLE = 65,
    ZEBU_COMMAND_RESERVED_66 = 66,
    ZEBU_COMMAND_TEMP_ERASED_CELLS = 67,
    ZEBU_COMMAND_ORIGINAL_AUDIO = 68,
    ZEBU_COMMAND_MEDIA_DIALOG_ACK = 69,
    ZEBU_COMMAND_MEDIA_DIALOG_REFUSE = 70,
    ZEBU_COMMAND_PLAY_PROGRAMS = 71,  // the recorder navigator plays every program from its start state
    ZEBU_COMMAND_HDMI_HOTPLUG = 72,
};
constexpr u32 kZebuCommandLast = ZEBU_COMMAND_HDMI_HOTPLUG;

// Bit set of the formats found on a medium.
enum tag_ZEBU_MEDIA_FORMAT : u32 {
    MEDIA_FORMAT_NONE = 0,
    MEDIA_FORMAT_DVD_A = 0x1,
    MEDIA_FORMAT_DVD_V = 0x2,
    MEDIA_FORMAT_BDROM = 0x10,
    MEDIA_FORMAT_VCD = 0x20,
    MEDIA_FORMAT_SVCD = 0x40,
    MEDIA_FORMAT_CDDA = 0x80,
    MEDIA_FORMAT_VRM = 0x400,
    MEDIA_FORMAT_UPDATE = 0x10000,
    MEDIA_FORMAT_STREAM_VIDEO = 0x20000,
    MEDIA_FORMAT_MUSIC = 0x40000,
    MEDIA_FORMAT_PICTURE = 0x80000,
    MEDIA_FORMAT_FLASH = 0x100000,
    MEDIA_FORMAT_FAKE_STREAMCTRL = 0x200000,  // host-played, with the substitute stream control
    MEDIA_FORMAT_HOST_PLAYED = 0x400000,
    MEDIA_FORMAT_BDAV = 0x800000,
    MEDIA_FORMAT_UNKNOWN = 0x10000000,  // present but not recognised, or disabled by a switch
    MEDIA_FORMAT_AVCHD = 0x40000000,
    MEDIA_FORMAT_NOTHING_FOUND = 0xFFFFFFFF,  // present, nothing known found; also a failed start
};

inline tag_ZEBU_MEDIA_FORMAT& operator|=(tag_ZEBU_MEDIA_FORMAT& set, tag_ZEBU_MEDIA_FORMAT bits) {
    set = static_cast<tag_ZEBU_MEDIA_FORMAT>(static_cast<u32>(set) | static_cast<u32>(bits));
    return set;
}

enum ZEBU_MEDIUM_TYPE : u32 {
    MEDIUM_DISC = 0,
    MEDIUM_USB_A = 1,
    MEDIUM_USB_B = 2,
    MEDIUM_USB_C = 3,
    MEDIUM_USB_D = 4,
    MEDIUM_MEMORY_CARD = 5,
    MEDIUM_UNUSED = 6,  // never produced by this engine
    MEDIUM_INTERNAL = 7,
    MEDIUM_NONE = 8,
};
constexpr u32 kMediumSlots = 8;  // records 0 to 7

constexpr std::size_t kMediumTextSize = 50;  // at most 49 characters kept

// The medium record, passed by value to the host and to the update adapter.
struct ZEBU_MEDIUM_INFO {
    u32 type;  // ZEBU_MEDIUM_TYPE
    char path[kMediumTextSize];
    char device[kMediumTextSize];
    u32 format;  // tag_ZEBU_MEDIA_FORMAT bits; 0xFFFFFFFF while being examined
};
static_assert(sizeof(ZEBU_MEDIUM_INFO) == 108);
static_assert(offsetof(ZEBU_MEDIUM_INFO, format) == 104);

// What the host hands to Initialize; only its first word is read.
struct tag_METANAV_INIT_STRUCT {
    u32 param;
};

// Filled by GetBDLiveStorageInfo. The path is cut to fit, always terminated.
struct ZEBU_BDLIVE_STORAGE_INFO {
    u32 totalSpace;
    u32 freeSpace;
    char path[256];
};
