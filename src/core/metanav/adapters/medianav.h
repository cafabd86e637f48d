// The navigator interface: one adapter per format derives from cMediaNav and
// maps its five operations onto that format's navigator. The base also owns
// the class-wide reader streams between the disc reader and the presentation
// engine; every adapter construction builds them, every destruction deletes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cStream.h"
#include "core/metanav/engine/metanav_types.h"
#include "util/types.h"

// Ids of navigator queries (NavGet) and settings (NavSet), named after the
// engine object's method that passes them. The argument of NavGet 66 is a
// std::string* that receives the URI of the playing item.
enum _tagNAVGET : u32 {
    NAVGET_LOCATION_HANDLE_SIZE = 0,
    NAVGET_LOCATION = 1,
    NAVGET_NAV_STATE = 2,
    NAVGET_PLAY_RATE = 3,
    NAVGET_CHAPTER_TIME = 4,
    NAVGET_PLAY_TIME = 5,
    NAVGET_CURRENT_TITLE = 6,
    NAVGET_TITLE_INFO = 7,
    NAVGET_NUMBER_OF_TITLES = 8,
    NAVGET_CURRENT_CHAPTER = 9,
    NAVGET_NUMBER_OF_CHAPTERS = 10,
    NAVGET_NUMBER_OF_SUBTITLE_STREAMS = 11,
    NAVGET_NUMBER_OF_PIP_SUBTITLE_STREAMS = 12,
    NAVGET_IS_POPUP_ON = 13,
    NAVGET_IS_UNBOUND = 14,
    NAVGET_IS_SUBTITLE_STREAM_ON = 15,
    NAVGET_IS_PIP_SUBTITLE_VALID = 16,
    NAVGET_SELECTED_SUBTITLE_STREAM = 17,
    NAVGET_SELECTED_PIP_SUBTITLE_STREAM = 18,
    NAVGET_NUMBER_OF_SUBTITLE_USER_STYLES = 19,
    NAVGET_SELECTED_SUBTITLE_USER_STYLE = 20,
    NAVGET_SUBTITLE_LANG_CODE = 21,
    NAVGET_PIP_SUBTITLE_LANG_CODE = 22,
    NAVGET_SUBTITLE_STATE = 23,
    NAVGET_TIME_DISPLAY_STATE = 24,
    NAVGET_NUMBER_OF_ANGLES = 25,
    NAVGET_NUMBER_OF_AVAILABLE_ANGLES = 26,
    NAVGET_CURRENT_ANGLE = 27,
    NAVGET_REPEAT_MODE = 28,
    NAVGET_NUMBER_OF_AUDIO_STREAMS = 29,
    NAVGET_SELECTED_AUDIO_STREAM = 30,
    NAVGET_AUDIO_LANG_CODE = 31,
    NAVGET_SECONDARY_AUDIO_LANG_CODE = 32,
    NAVGET_PRIMARY_VIDEO_ATTRIBUTES = 33,
    NAVGET_SECONDARY_VIDEO_ATTRIBUTES = 34,
    NAVGET_PRIMARY_AUDIO_ATTRIBUTES = 35,
    NAVGET_SECONDARY_AUDIO_ATTRIBUTES = 36,
    NAVGET_NUMBER_OF_SECONDARY_VIDEO = 37,
    NAVGET_CURRENT_SECONDARY_VIDEO = 38,
    NAVGET_IS_SECONDARY_VIDEO_ON = 39,
    NAVGET_NUMBER_OF_SECONDARY_AUDIO = 40,
    NAVGET_CURRENT_SECONDARY_AUDIO = 41,
    NAVGET_IS_SECONDARY_AUDIO_ON = 42,
    NAVGET_IS_PBC_ON = 43,
    NAVGET_IS_RANDOM_PLAYBACK_ON = 44,
    NAVGET_CUSTOM_INFO = 45,
    NAVGET_CD_TEXT = 46,
    NAVGET_PLAYBACK_INFO = 47,
    NAVGET_NUMBER_OF_ENTRYPOINTS = 48,
    NAVGET_NUMBER_OF_BOOKMARKS = 49,
    NAVGET_BOOKMARK_PRIMARY_TEXT = 50,
    NAVGET_PROGRAM_PRIMARY_TEXT = 51,
    NAVGET_PLAYLIST_PRIMARY_TEXT = 52,
    NAVGET_CHARACTER_SET_CODE = 53,
    NAVGET_PLAYLIST_DURATION = 54,
    NAVGET_PROGRAM_DURATION = 55,
    NAVGET_TOTAL_DURATION = 56,
    NAVGET_PROGRAM_MOVIE_DURATION = 57,
    NAVGET_PLAYLIST_MOVIE_DURATION = 58,
    NAVGET_ENTRYPOINT_DURATION = 59,
    NAVGET_BOOKMARK_DURATION = 60,
    NAVGET_PLAYLIST_CREATION_TIME = 61,
    NAVGET_IS_ORIGINAL_AUDIO_ON = 62,
    NAVGET_REQUEST_THUMBNAIL = 63,
    NAVGET_CANCEL_THUMBNAIL = 64,
    NAVGET_IS_TEMP_ERASED_CELLS_ON = 65,
    NAVGET_ACTIVE_MEDIUM = 66,
    NAVGET_NUMBER_OF_DIRECTORIES = 67,
    NAVGET_DIRECTORY_NAME = 68,
    NAVGET_DIRECTORY_PIN = 69,
    NAVGET_IS_DIRECTORY_LOADED = 70,
    NAVGET_IS_DIRECTORY_LOCKED = 71,
    NAVGET_NUMBER_OF_PLAYLISTS = 72,
    NAVGET_PLAYLIST_NAME = 73,
    NAVGET_NUMBER_OF_PLAYMARKS = 74,
    NAVGET_PLAYMARK_TIME = 75,
    NAVGET_PLAYMARK_DURATION = 76,
    NAVGET_PLAYMARK_NAME = 77,
    NAVGET_BD3D_MODE = 78,
    NAVGET_IS_BD3D_CAPABLE = 79,
    NAVGET_CHAR_SET_CODE = 80,
};
enum _tagNAVSET : u32 {
    NAVSET_MENU_LANGUAGE = 1,
    NAVSET_AUDIO_LANGUAGE = 2,
    NAVSET_SUBTITLE_LANGUAGE = 3,
    NAVSET_COUNTRY_CODE = 4,
    NAVSET_PARENTAL_LEVEL = 5,
    NAVSET_ASPECT_RATIO = 6,
    NAVSET_TV_TYPE = 7,
    NAVSET_VIDEO_FORMAT = 8,
    NAVSET_DIGITAL_AUDIO_OUTPUT = 9,
    NAVSET_SECONDARY_VIDEO_STREAM = 10,
    NAVSET_SECONDARY_AUDIO_STREAM = 11,
    NAVSET_SECONDARY_VIDEO_ON_OFF = 12,
    NAVSET_SECONDARY_AUDIO_ON_OFF = 13,
    NAVSET_PBC_MODE = 14,
    NAVSET_AUTO_PLAY = 15,
    NAVSET_NETWORK_ACCESS = 16,
    NAVSET_ORIGINAL_AUDIO = 17,
    NAVSET_TEMP_ERASED_CELLS = 18,
    NAVSET_LOAD_DIRECTORY = 19,
    NAVSET_UNLOAD_DIRECTORY = 20,
    NAVSET_UNLOCK_DIRECTORY = 21,
    NAVSET_BDLIVE_STORAGE = 22,
    NAVSET_BD3D_MODE = 23,
};

// NavGet results.
enum : u32 {
    NAVGET_OK = 0,
    NAVGET_FAILED = 1,
    NAVGET_NOT_STARTED = 2,  // the music navigator
    NAVGET_NOT_ANSWERED = 4,
    NAVGET_NOTHING_TO_REPORT = 5,
};

struct tagREADER_STREAM_ENTRY {
    u8* messageBlock;  // null when empty
    cStream* stream;
};

class cMediaNav {
public:
    cMediaNav(void* loader, void* dr, void* pe);
    virtual ~cMediaNav();
    cMediaNav(const cMediaNav&) = delete;
    cMediaNav& operator=(const cMediaNav&) = delete;

    // Adapters live in the OS layer's memory and are destroyed through the
    // deleting destructor.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    virtual u32 NavStart() = 0;
    virtual u32 NavStop() = 0;
    // The parameter is pointer-wide: the play-location command (6) carries the
    // address of the host's saved location.
    virtual u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) = 0;
    virtual u32 NavSet(_tagNAVSET id, u32 value, void* pointer) = 0;
    virtual u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) = 0;

    u32 IsAlive() const { return alive; }

    // 0 when every stream object and message block was allocated; 1 after
    // deleting whatever was built.
    static u32 CreateStreams();
    // Frees what the arrays hold, partly built or not; always 0.
    static u32 DeleteStreams();

    // Depths of the two kinds of reader stream, and how many high-bit-rate
    // streams are built (entries 2 and 3 stay empty).
    static constexpr u32 kLowBitrateDepth = 8;
    static constexpr u32 kHighBitrateDepth = 135;
    static constexpr u32 kHighBitrateStreams = 2;

    static constexpr u32 kStreamEntries = 4;
    static tagREADER_STREAM_ENTRY m_DataStreamLowBitrate[kStreamEntries];
    static tagREADER_STREAM_ENTRY m_DataStreamHighBitrate[kStreamEntries];

protected:
    void* loader;
    void* dr;
    void* pe;
    u32 alive;
};
