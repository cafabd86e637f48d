// The navigator interface: one adapter per format derives from cMediaNav and
// maps its five operations onto that format's navigator. The base also owns
// the class-wide reader streams between the disc reader and the presentation
// engine; every adapter construction builds them, every destruction deletes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cStream.h"
#include "core/metanav/metanav_types.h"
#include "util/types.h"

// Ids of navigator queries (NavGet) and settings (NavSet). Ids without a name
// here are passed as numbers. The argument of NavGet 66 is a std::string* that
// receives the URI of the playing item.
enum _tagNAVGET : u32 {
    NAVGET_IS_UNBOUND = 14,
    NAVGET_PRIMARY_VIDEO_ATTRIBUTES = 33,
    NAVGET_ACTIVE_MEDIUM = 66,
};
enum _tagNAVSET : u32 {
    NAVSET_MENU_LANGUAGE = 1,
    NAVSET_AUDIO_LANGUAGE = 2,
    NAVSET_SUBTITLE_LANGUAGE = 3,
    NAVSET_COUNTRY_CODE = 4,
    NAVSET_PARENTAL_LEVEL = 5,
    NAVSET_VIDEO_FORMAT = 8,
    NAVSET_DIGITAL_AUDIO_OUTPUT = 9,
    NAVSET_PBC_MODE = 14,
    NAVSET_AUTO_PLAY = 15,
    NAVSET_NETWORK_ACCESS = 16,
    NAVSET_ORIGINAL_AUDIO = 17,
    NAVSET_TEMP_ERASED_CELLS = 18,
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
