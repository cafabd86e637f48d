// Status-event registry: the one path by which the engine reports to the host
// what the host does not poll. At most two host callbacks; every event goes to
// slot 1 first, then slot 2, on the sending task.
#pragma once

#include <stdint.h>

#include "util/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define USR_EVENT_TYPE_LIMIT 101u  // the first type UsrEventHandler refuses

// The event types that the engine and its navigators send, by the names the
// host prints. A navigator may give a number a meaning of its own (15 and 16
// are also a BD-ROM wait); the name is the engine core's where it has one.
typedef enum {
    USR_EVENT_PROHIBITED = 0,  // an operation was refused: p1 reason, p2 detail (the command)
    USR_EVENT_PAUSED = 1,
    USR_EVENT_PLAYING = 2,
    USR_EVENT_STOPPED = 3,
    USR_EVENT_TRAY_OPEN = 4,
    USR_EVENT_TRAY_CLOSING = 5,
    USR_EVENT_SLOW_FORWARD = 6,
    USR_EVENT_SLOW_BACKWARD = 7,
    USR_EVENT_FAST_FORWARD = 8,
    USR_EVENT_FAST_BACKWARD = 9,
    USR_EVENT_CHAPTER_CHANGE = 10,
    USR_EVENT_STEP_FORWARD = 11,
    USR_EVENT_REPEAT = 12,  // p1 the repeat mode
    USR_EVENT_REPEAT_AB = 13,
    USR_EVENT_MEDIUM_FORMATS = 14,  // p1 format bits, p2 medium; 0xFFFFFFFF when a start failed
    USR_EVENT_DISC_LOADING = 15,    // the tray has closed
    USR_EVENT_NAV_STARTING = 16,
    USR_EVENT_CLIP_LOADING_STARTED = 15,  // from the BD-ROM navigator: the host shows a wait
    USR_EVENT_CLIP_LOADING_ENDED = 16,    // ... and takes it down
    USR_EVENT_AUDIO_FORMAT = 17,          // from the DVD-Video navigator: p1 the audio coding
    USR_EVENT_SEARCH_DONE = 18,
    USR_EVENT_SUBPICTURE_ON = 19,
    USR_EVENT_SUBPICTURE_OFF = 20,
    USR_EVENT_POWERED_UP = 26,
    USR_EVENT_POWER_OFF = 27,
    USR_EVENT_DARK = 28,
    USR_EVENT_WOKEN_BY_HDMI = 30,
    USR_EVENT_WOKEN_BY_TIMER = 31,
    USR_EVENT_ZOOM_ON = 32,  // from the engine core: p1 the new level, p2 the previous one
    USR_EVENT_ZOOM_OFF = 33,
    USR_EVENT_TEMP_PARENTAL_LEVEL = 34,
    USR_EVENT_PARENTAL_REFUSED = 35,
    USR_EVENT_TIME_SEARCH = 38,
    USR_EVENT_ANGLE_AVAILABLE = 43,
    USR_EVENT_ANGLE_UNAVAILABLE = 44,
    USR_EVENT_READ_ERROR = 54,
    USR_EVENT_CELL_STILL = 57,  // from the DVD-Video navigator: a cell still begins
    USR_EVENT_VIDEO_SETUP = 58,
    USR_EVENT_RETURN = 59,  // from the Video CD navigator: its return link was taken
    USR_EVENT_TITLE_KIND = 60,
    USR_EVENT_SPLASH_SCREEN = 61,  // p1 1 on, 0 off
    USR_EVENT_HDMI_HOTPLUG = 62,
    USR_EVENT_DISPLAY_CHANGED = 63,
    USR_EVENT_STEP_BACKWARD = 64,
    USR_EVENT_UPDATE_STATUS = 65,
    USR_EVENT_MEDIUM_MOUNTED = 68,  // p1 medium
    USR_EVENT_MEDIUM_REMOVED = 69,  // p1 medium
    // From the BD-ROM navigator: whether the secondary video or audio stream
    // chosen can be played where playback is now.
    USR_EVENT_SECONDARY_VIDEO_AVAILABLE = 70,
    USR_EVENT_SECONDARY_VIDEO_UNAVAILABLE = 71,
    USR_EVENT_SECONDARY_AUDIO_AVAILABLE = 72,
    USR_EVENT_SECONDARY_AUDIO_UNAVAILABLE = 73,
    USR_EVENT_RANDOM = 75,
    USR_EVENT_THUMBNAIL_READY = 77,       // p1 kind, p2 number, p3 the requester's context
    USR_EVENT_THUMBNAIL_FAILED = 78,      // as 77
    USR_EVENT_STEREO_OUTPUT = 79,         // from the BD-ROM navigator: the output mode became stereoscopic
    USR_EVENT_FLAT_OUTPUT = 80,           // ... or flat
    USR_EVENT_STEREOSCOPIC_CONTENT = 81,  // from the BD-ROM navigator: the disc carries stereoscopic content
    USR_EVENT_FILE_UNPLAYABLE = 85,
    USR_EVENT_FILE_WITHOUT_AUDIO = 86,
    USR_EVENT_FILE_UNPLAYABLE_87 = 87,
    USR_EVENT_FILE_UNPLAYABLE_88 = 88,
    USR_EVENT_WIFI_APPEARED = 89,     // p1 the interface name, p2 its length with the zero
    USR_EVENT_WIFI_DISAPPEARED = 90,  // as 89
    USR_EVENT_MUTE = 91,              // p1 1 muted, 0 not
    USR_EVENT_TRACK_STARTED = 93,
    USR_EVENT_DECODE_FAILED = 94,     // from the BD-ROM navigator: decoding failed, playback stops
    USR_EVENT_PROTECTED_CONTENT = 96,  // from the BDAV navigator: a protected playlist was not played
    USR_EVENT_SELFTEST_STARTED = 97,  // the self-test service's three values as p1..p3
    USR_EVENT_SELFTEST_PROGRESS = 98,
    USR_EVENT_SELFTEST_FINISHED = 99
} USR_EVENT_TYPE;

// Parameters are uintptr_t, not u32: several events carry pointers (the WiFi events: the interface name).
typedef struct {
    u32 type;  // a USR_EVENT_TYPE; any value below USR_EVENT_TYPE_LIMIT is delivered
    uintptr_t p1;
    uintptr_t p2;
    uintptr_t p3;
} ZEBU_STATUS_EVENT;

// The callback's result is ignored. It runs on the sending task and must copy
// what it needs (including anything a pointer parameter points to) before it
// returns.
typedef i32 (*UsrStatusCallback)(ZEBU_STATUS_EVENT* event, void* context);

i32 UsrInitialize(void);
i32 UsrUninitialize(void);
i32 UsrIsInitialized(void);

// Registration and removal exclude each other but not UsrEventHandler, which
// reads the slots without a lock: register before events flow, remove after
// the engine has stopped sending.
i32 UsrRegisterCallback(UsrStatusCallback fn, void* context);
i32 UsrRemoveCallback(UsrStatusCallback fn);

i32 UsrEventHandler(ZEBU_STATUS_EVENT* event);

// How every module sends a status event: its type and the parameters the type
// states (0 for those it leaves unused), handed to UsrEventHandler, whose
// result and refusals (and their log lines) it keeps. Modules call this, not
// UsrEventHandler, so that one function is the engine's way out to the host.
i32 UsrSendStatusEvent(u32 type, uintptr_t p1, uintptr_t p2, uintptr_t p3);

i32 UsrSendSplashScreenEvent(u32 on);
i32 UsrSendRepeatEvent(u32 mode);
i32 UsrSendProhibitedEvent(u32 reason, u32 detail);

#ifdef __cplusplus
}

// Parameters an event leaves unused may be left out.
i32 UsrSendStatusEvent(u32 type, uintptr_t p1 = 0, uintptr_t p2 = 0, uintptr_t p3 = 0);

// For a module that builds the record before it knows whether to send it.
inline i32 UsrSendStatusEvent(const ZEBU_STATUS_EVENT& event) {
    return UsrSendStatusEvent(event.type, event.p1, event.p2, event.p3);
}
#endif
