// The presentation engine's 64-bit event words. An event goes to the first
// registered callback whose mask meets it; the callback runs on the raiser's
// thread and its result travels back to the raiser.
#pragma once

#include "util/types.h"

typedef u32 (*PE_EVENT_CALLBACK)(void* context, u64 event, void* data);

enum : u64 {
    PE_EVENT_POSITION = 0x1,
    PE_EVENT_BEG_OF_STREAM = 0x2,
    PE_EVENT_END_OF_STREAM = 0x4,
    PE_EVENT_STREAM_HOOK = 0x8,
    PE_EVENT_ASYNC_PREFILL = 0x10,
    PE_EVENT_NAV_PACK = 0x20,
    PE_EVENT_RATE_RESET = 0x40,
    PE_EVENT_IG_COMPOSITION_QUERY = 0x80,
    PE_EVENT_IG_COMPOSITION_INVALID = 0x100,
    PE_EVENT_IG_PAGE_ACTIVATED = 0x200,
    PE_EVENT_IG_BUTTON_SELECTED = 0x400,
    PE_EVENT_IG_BUTTON_ACTIVATED = 0x800,
    PE_EVENT_IG_ACTIVATION_COMPLETE = 0x1000,
    PE_EVENT_IG_SELECTION_TIMEOUT = 0x2000,
    PE_EVENT_PTS = 0x4000,
    PE_EVENT_DECODE_DONE = 0x20000,
    PE_EVENT_PRES_START = 0x40000,
    PE_EVENT_PRES_START_REPEAT = 0x80000,
    PE_EVENT_MIXER_STREAM_GAIN = 0x100000,  // stream gain or mute changed
    PE_EVENT_MIXER_STREAM_PAN = 0x200000,
    PE_EVENT_SOUND_ENDED = 0x400000,  // a sound stopped or ended
    PE_EVENT_SOUND_CLOSED = 0x800000,
    PE_EVENT_BOS_HOLD = 0x1000000,
    PE_EVENT_HDMI_HOTPLUG = 0x2000000,
    PE_EVENT_MEDIA_HEADER = 0x4000000,
    PE_EVENT_DISP_STATUS_CHG = 0x8000000,
    PE_EVENT_STREAM_NOTICE = 0x10000000,
    PE_EVENT_RDI_PACK = 0x20000000,
    PE_EVENT_THUMBNAIL_DONE = 0x40000000,
    PE_EVENT_THUMBNAIL_FAILED = 0x80000000ull
};

// Result flags of the begin- and end-of-stream listeners.
enum : u32 {
    PE_EOS_HOLD_INPUT = 0x1,
    PE_EOS_PLUNGE = 0x2,
    PE_BOS_HOLD_INPUT = 0x4,
    PE_STREAM_SEND_POSTCLIP = 0x8,
    PE_PACK_TIME_BASE_CHANGE = 0x10
};

// PE_EVENT_STREAM_NOTICE's record, built on the raiser's stack. The
// decoder-event task's codes (3 a media notice, 4 undecodable video) carry no
// context; the repackaged-media consumer's code 2 carries the context of the
// stream message that asked for it.
struct tagPE_EVENT_STREAM_NOTICE {
    u32 code;
    void* context;
};

// Data records of the interactive-graphics events, built on the raiser's
// stack and valid only during the call.
struct tagPE_EVENT_IG_COMPOSITION_QUERY {  // PE_EVENT_IG_COMPOSITION_QUERY: the listener fills both
    u32 reply[2];
};
struct tagPE_EVENT_IG_PAGE {  // PE_EVENT_IG_PAGE_ACTIVATED
    u8 pageId;
    const u64* userOperationMask;  // the page's, or null
    u32 reply;                     // written by the listener
};
struct tagPE_EVENT_IG_BUTTON_SELECTED {  // PE_EVENT_IG_BUTTON_SELECTED
    u16 buttonId;                        // 0xFFFF: none
    u8 soundId;                          // selected-state sound, 0xFF: none
};
struct tagPE_EVENT_IG_BUTTON_ACTIVATED {  // PE_EVENT_IG_BUTTON_ACTIVATED and _ACTIVATION_COMPLETE
    u16 buttonId;                         // no value in an activation complete
    const void* commands;                 // the button's navigation commands
    u16 commandCount;
    u8 soundId;           // activated-state sound
    uintptr_t userValue;  // the activation, handed back with IG commands 12 and 16
};
