/*
 * The BD-J module: the outside component that runs BD-J objects for the
 * BD-ROM navigator, driven through these calls; it reports back through one
 * callback, called from the module's own threads.
 *
 * The stand-in (platform/bdj) runs no Java and verifies nothing: an object
 * is a file that must exist on the disc, and what it does is a short script
 * of steps that a test or the host configures (bdj/bdj_control.h).
 */
#ifndef METANAV_BDJ_H
#define METANAV_BDJ_H

#include <stdbool.h>

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _IDirectFB;

/* The module's handle; BDJ_NO_HANDLE while none is open. */
typedef int BDJ_HANDLE;
#define BDJ_NO_HANDLE (-1)

/* The priority level the navigator opens the module with. */
#define BDJ_MOD_THREAD_PRIORITY_LEVEL 2

typedef enum {
    BDJ_CB_TITLE_CHANGE = 0, /* bits 0-15 title (0xFFFE: resume HDMV), bit 31: no package update */
    BDJ_CB_TITLE_END = 1,
    BDJ_CB_SPLASH = 2
} BDJ_CallbackEvent;

typedef enum {
    BDJ_SE_DISC_EJECTED = 0, /* also: stop without a readable UOP mask and no playlist */
    BDJ_SE_DISC_INSERTED = 1,
    BDJ_SE_PG_TEXTST_STREAM = 2,
    BDJ_SE_MARK = 3,
    BDJ_SE_ANGLE = 4,
    BDJ_SE_TIME = 5,
    BDJ_SE_PLAY_ITEM = 6,
    BDJ_SE_AUDIO_STREAM = 7,
    BDJ_SE_UOP_MASK = 8, /* low word of the mask */
    BDJ_SE_PLAYCTRL_EVENT_17 = 9,
    BDJ_SE_SOUND_GAIN = 10,
    BDJ_SE_SOUND_PAN = 11,
    BDJ_SE_PLAYLIST_END = 12,
    BDJ_SE_UOP_PROHIBITED = 13, /* parameter: the user operation */
    BDJ_SE_SOUND_START = 14,
    BDJ_SE_SOUND_END = 15,
    BDJ_SE_PIP_AVAILABLE = 16,
    BDJ_SE_PIP_UNAVAILABLE = 17,
    BDJ_SE_SECONDARY_AUDIO = 22,
    BDJ_SE_VIDEO_SIZE = 23, /* parameter width, parameter2 height */
    BDJ_SE_VIDEO_FORMAT = 24,
    BDJ_SE_SUBTITLE_DISPLAY = 25,
    BDJ_SE_COUNTRY_CODE = 26,
    BDJ_SE_PARENTAL_LEVEL = 27,
    BDJ_SE_PLAY_RATE = 28,
    BDJ_SE_CLIP_UNAVAILABLE = 29,
    BDJ_SE_SECONDARY_VIDEO = 30,
    BDJ_SE_SUBTITLES_AVAILABLE = 31,
    BDJ_SE_JUMP = 32,
    BDJ_SE_LOCAL_STORAGE_1 = 33,
    BDJ_SE_LOCAL_STORAGE_2 = 34,
    BDJ_SE_PRESENTATION_START = 35,
    BDJ_SE_NON_SEAMLESS_ITEM = 36,
    BDJ_SE_PLAYLIST_START = 38,
    BDJ_SE_PLAYBACK_STOPPED = 39,
    BDJ_SE_SUBTITLE_3D_MODE = 40,
    BDJ_SE_METADATA_OFFSET_ID = 41,
    BDJ_SE_OUTPUT_MODE = 42,
    BDJ_SE_PIP_PG_TEXTST_STREAM = 43
} BDJ_SystemEventType;

/* Returns 0. A non-zero `wait` asks the navigator to return only once its
 * task has handled the event. */
typedef int (*BDJ_CALLBACK)(BDJ_CallbackEvent event, u32 parameter, u32 wait);

/* Results: 0 success, -1 failure (with a log line). */
int BDJ_OpenBDJModule(BDJ_HANDLE* handle, u32 priorityLevel, struct _IDirectFB* dfb);
int BDJ_SetBDJCallback(BDJ_HANDLE handle, BDJ_CALLBACK callback);
/* Writes the disc-unbound flag (non-zero: such an application runs). */
int BDJ_LoadBDJO(BDJ_HANDLE handle, const char* path, u32* discUnboundApp);
int BDJ_RunBDJO(BDJ_HANDLE handle);
int BDJ_TerminateBDJO(BDJ_HANDLE* handle);
int BDJ_CloseBDJModule(BDJ_HANDLE handle);
/* Writes both masks; true prohibits the operation. */
int BDJ_GetTerminalInfo(BDJ_HANDLE handle, bool* menuCallMask, bool* titleSearchMask);
/* The keys the running application handles itself (bit 31 most significant). */
int BDJ_GetKeyInterestTable(BDJ_HANDLE handle, u32* mask);
/* `pressed` 1 press, 0 release. */
int BDJ_UserEvent(BDJ_HANDLE handle, u32 key, u32 pressed);
int BDJ_IsDiscUnboundApp(BDJ_HANDLE handle, u32* discUnboundApp);
int BDJ_SystemEvent(BDJ_HANDLE handle, BDJ_SystemEventType type, u32 parameter, u32 parameter2);

#ifdef __cplusplus
}
#endif

#endif
