// The module manager: the one owner of a BD-ROM disc's title state. Everything
// that may change the current title (user operations, HDMV program results,
// BD-J module requests, virtual-file-system notices, disc changes) is posted
// to the queue of "ModMgrTask" and carried out there one message at a time;
// playback-control events arrive on playback control's own threads in
// ModMgrPlayctrlCallback. The queries read the handle on the caller's thread.
//
// Results: 0 success, -1 failure, -2 null pointer; the user operations answer
// 1 for an operation the disc prohibits (reported to the host, not a failure).
#pragma once

#include "bdj/bdj.h"
#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "core/metanav/output/metanav_output_types.h"
#include "util/types.h"
#include "vfs/ns_vfs.h"

extern "C" {

// The command codes of the queue's messages.
typedef enum : u32 {
    MODMGR_CMD_NONE = 0,
    MODMGR_MENU_CALL = 1,
    MODMGR_TITLE_SEARCH = 2,
    MODMGR_CHAPTER_SEARCH = 3,
    MODMGR_TIME_SEARCH = 4,
    MODMGR_SKIP_TO_NEXT_POINT = 5,
    MODMGR_SKIP_TO_PREV_POINT = 6,
    MODMGR_RESTART_POINT = 7,
    MODMGR_PLAY = 8,
    MODMGR_PLAY_LOCATION = 9,
    MODMGR_STOP = 10,
    MODMGR_PAUSE_ON = 11,
    MODMGR_PAUSE_OFF = 12,
    MODMGR_STILL_OFF = 13,
    MODMGR_FORWARD_PLAY = 14,
    MODMGR_BACKWARD_PLAY = 15,
    MODMGR_RESUME = 16,
    MODMGR_MOVE_UP_SELECTED_BUTTON = 17,
    MODMGR_MOVE_DOWN_SELECTED_BUTTON = 18,
    MODMGR_MOVE_LEFT_SELECTED_BUTTON = 19,
    MODMGR_MOVE_RIGHT_SELECTED_BUTTON = 20,
    MODMGR_UP_RELEASE = 21,
    MODMGR_DOWN_RELEASE = 22,
    MODMGR_LEFT_RELEASE = 23,
    MODMGR_RIGHT_RELEASE = 24,
    MODMGR_SELECT_BUTTON = 25,
    MODMGR_ACTIVATE_BUTTON = 26,
    MODMGR_ACTIVATE_RELEASE = 27,
    MODMGR_SELECT_AND_ACTIVATE_BUTTON = 28,
    MODMGR_PRIMARY_AUDIO_CHANGE = 29,
    MODMGR_SECONDARY_AUDIO_CHANGE = 30,
    MODMGR_SECONDARY_AUDIO_ENABLE = 31,
    MODMGR_SECONDARY_VIDEO_CHANGE = 32,
    MODMGR_SECONDARY_VIDEO_ENABLE = 33,
    MODMGR_PG_TEXTST_CHANGE = 34,
    MODMGR_PIP_PG_TEXTST_CHANGE = 35,
    MODMGR_PG_TEXTST_ENABLE = 36,
    MODMGR_TEXT_SUBTITLE_STYLE_CHANGE = 37,
    MODMGR_ANGLE_CHANGE = 38,
    MODMGR_POPUP_ON = 39,
    MODMGR_POPUP_OFF = 40,
    MODMGR_REPEAT = 41,
    MODMGR_COLOUR_KEY = 42,
    MODMGR_COLOUR_KEY_RELEASE = 43,
    MODMGR_HDMV_JUMP_OBJECT = 44,
    MODMGR_HDMV_CALL_OBJECT = 45,
    MODMGR_HDMV_JUMP_TITLE = 46,
    MODMGR_HDMV_CALL_TITLE = 47,
    MODMGR_HDMV_TERMINATE = 48,
    MODMGR_BDJ_TITLE_END = 49,
    MODMGR_BDJ_TITLECHANGE = 50,
    MODMGR_BDJ_SPLASH = 51,
    MODMGR_POPUP_RELEASE = 52,
    MODMGR_VFS_DELETE_LIST = 53,
    MODMGR_VFS_LOCAL_STORAGE_CHANGE = 54,
    MODMGR_INVALID = 56,
} tagMODMGR_COMMAND;

// Message types of the queue.
enum : u32 {
    MODMGR_MSGTYPE_QUIT = 0,
    MODMGR_MSGTYPE_USER = 1,
    MODMGR_MSGTYPE_HDMV = 2,
    MODMGR_MSGTYPE_BDJ = 3,
    MODMGR_MSGTYPE_VFS = 4,
    MODMGR_MSGTYPE_DISC_INSERTED = 5,
    MODMGR_MSGTYPE_DISC_EJECTED = 6,
    MODMGR_MSGTYPE_LIMIT = 7,
};

// Title numbers and title types.
inline constexpr u32 kModMgrTopMenu = 0;
inline constexpr u32 kModMgrFirstPlayback = 65535;
inline constexpr u32 kModMgrResumeHdmvTitle = 0xFFFE;  // a BD-J title change that resumes
enum : u32 {
    MODMGR_TITLE_NONE = 0,
    MODMGR_TITLE_HDMV_MOVIE = 1,
    MODMGR_TITLE_HDMV_INTERACTIVE = 2,
    MODMGR_TITLE_BDJ_MOVIE = 3,
    MODMGR_TITLE_BDJ_INTERACTIVE = 4,
};
// Values of the handle's `state`.
enum : u32 {
    MODMGR_STATE_CREATED = 0,
    MODMGR_STATE_NO_TITLE = 1,
    MODMGR_STATE_TITLE_ACTIVE = 2,
    MODMGR_STATE_STOPPED = 3,  // stopped by the user in an HDMV title, resumable by play
};
// The size the host reserves for a play location.
inline constexpr u32 kModMgrLocationSize = 16928;

// A play location: the host allocates kModMgrLocationSize bytes, has them
// filled by ModMgrGetLocation, keeps them as they are (possibly across runs)
// and hands them back with the play-location command. Words in the player's
// byte order; the layout is fixed because the host stores the block.
struct tagMODMGR_LOCATION {
    u32 size;             // the size the caller gave ModMgrGetLocation
    u32 valid;            // 1 in a filled location
    u32 titleNumber;
    u32 titleType;        // always an HDMV movie title in a filled location
    u32 objectRef[2];     // movie object id, then the reference's second word
    u32 navCmdId;         // the command index the movie object resumes at
    u32 psr[128];
    u32 gpr[4096];
    u32 resumeSeconds;    // playlist time in whole seconds, plus one
};
static_assert(sizeof(tagMODMGR_LOCATION) == kModMgrLocationSize);

// ---- creation, deletion, event intake ----
i32 ModMgrCreate(void* drHandle, void* peHandle, u32 bdjEnabled);
i32 ModMgrDelete(void);
// The parameter is pointer-wide: the play location's block travels in it.
i32 ModMgrAddUserEvent(u32 code, uintptr_t parameter);
i32 ModMgrAddHDMVEvent(u32 code, u32 parameter);
i32 ModMgrAddBDJEvent(tagMODMGR_COMMAND code, int parameter, bool wait);
i32 ModMgrAddVFSEvent(u32 code, void* parameter);
void ModMgrHdmvCallback(void* context, HDMVMOD_EVENT event, u32 parameter);
int ModMgrBdjCallback(BDJ_CallbackEvent event, u32 parameter, u32 wait);
void ModMgrPlayctrlCallback(void* context, u32 event, void* data);

// ---- disc insertion, removal, play location, file-system notices ----
i32 ModMgrDiscInsert(void);
// Synchronous: returns once "ModMgrTask" has handled the ejection, with
// ModMgrIsUnbound() stored through `unboundOut`.
i32 ModMgrDiscEject(u32* unboundOut);
i32 ModMgrUOPPlayLocation(tagMODMGR_LOCATION* location);
// 0 filled, 1 no location can be taken now, -1 failure, -2 null pointer.
i32 ModMgrGetLocation(tagMODMGR_LOCATION* location, u32 size);
void ModMgrVFSCallback(NS_VFS::eNavCallbackCode code, NS_VFS::nav_callback_info_t* info, void* context);
void ModMgrVFSLocalStorageChange(u32 kind, u32 parameter, u32 unused);

// ---- titles ----
i32 ModMgrStartTitle(u32 title, u32 callTitle, u32 vfsUpdateMode);
i32 ModMgrTerminate(u32 notifyHost);
i32 ModMgrBDJFullStop(void);
i32 ModMgrResume(u32 vfsUpdateMode);
i32 ModMgrUOPStop(u32 stopMode);
i32 ModMgrUOPResume(void);
i32 ModMgrUOPPlay(void);
i32 ModMgrUOPTitleSearch(i32 title);
i32 ModMgrUOPMenuCall(void);
i32 ModMgrUOPRepeatTitle(u32 on);
i32 ModMgrStartObj(u32 id, bool call);
i32 ModMgrHDMVCleanup(void);
i32 ModMgrBDJCleanup(void);
i32 ModMgrVFSTitleChange(u32 vfsUpdateMode);
void ModMgrVFSDeleteList(const char* language, const char* text);

// ---- configuration ----
i32 ModMgrConfigPSRValue(u32 psr, u32 value);
i32 ModMgrConfigAudioCapability(u32 value);
i32 ModMgrConfigDisplay3DCapability(u32 value);
i32 ModMgrConfigPlayer3DCapability(u32 value);
i32 ModMgrConfigPlayer3DCapabilityForBDJ(void);
// The PSR 24 bits of the presentation engine's player 3D capability word.
u32 ModMgrPlayer3DCapabilityBits(u32 capability);
i32 ModMgrConfigVideoCapability(u32 value);
i32 ModMgrConfigTextSTCapability(u32 value);
i32 ModMgrConfigPlayerVersion(u32 value);
i32 ModMgrConfigParentalLevel(u32 value);
i32 ModMgrConfigCountryCode(u32 value);
i32 ModMgrConfigAudioLanguage(u32 code);
i32 ModMgrConfigPGandSTLanguage(u32 code);
i32 ModMgrConfigMenuLanguage(u32 code);
i32 ModMgrSetVideoFormat(u32 format);
i32 ModMgrSetAspectRatio(u32 aspectRatio);

// ---- queries ----
u32 ModMgrGetLocationHandleSize(void);
void* ModMgrGetPEHandle(void);  // null without a module manager
u32 ModMgrGetPrevTitleNumber(void);
u32 ModMgrGetState(void);
u32 ModMgrIsTimeDisplayProhibited(void);
u32 ModMgrIsPGTextSTDisplayProhibited(void);
u32 ModMgrGetPGTextSTDisplayState(void);
u32 ModMgrGetCurrentPGTextST(void);
u32 ModMgrGetCurrentPipPGTextST(void);
u32 ModMgrIsPipPGTextSTValid(void);
u32 ModMgrGetCurrentTextSTUserStyle(void);
u32 ModMgrGetCurrentAudio(void);
u32 ModMgrGetCurrentAngle(void);
u32 ModMgrGetTitle(void);
u32 ModMgrGetPlayItem(void);
u32 ModMgrGetCurrentSecondaryAudio(void);
u32 ModMgrGetCurrentSecondaryVideo(void);
u32 ModMgrIsSecondaryVideoOn(void);
u32 ModMgrIsSecondaryAudioOn(void);
u32 ModMgrGetNumberOfAudio(void);
u32 ModMgrGetNumberOfSecondaryAudio(void);
u32 ModMgrGetNumberOfSecondaryVideo(void);
u32 ModMgrGetNumberOfPGTextST(void);
u32 ModMgrGetNumberOfPipPGTextST(void);
u32 ModMgrIsPipPGTextSTSelectable(u32 stream);
u32 ModMgrGetNumberOfTextSubtitleStyles(void);
u32 ModMgrGetNumberOfAngles(void);
u32 ModMgrGetRawPTS(void);
u32 ModMgrGetPlayTime(void);
u32 ModMgrGetTitleDuration(void);
u32 ModMgrGetNumberOfChapters(void);
u32 ModMgrGetChapter(void);
i32 MogMgrGetPlayRate(void);
u32 ModMgrIsButtonSelected(void);
u32 ModMgrIsPopupOn(void);
u32 ModMgrMPLSDBLoaded(void);
i32 ModMgrConfigBDLiveStorage(u32 setting);
u32 ModMgrGetPGTextSTLanguageCode(u32 index);
u32 ModMgrGetPrimaryAudioLanguageCode(u32 index);
u32 ModMgrGetSecondaryAudioLanguageCode(u32 index);
i32 ModMgrGetPrimaryAudioAttributes(u32 index, tagZEBU_AUDIO_ATTR* out);
i32 ModMgrGetSecondaryAudioAttributes(u32 index, tagZEBU_AUDIO_ATTR* out);
i32 ModMgrGetPrimaryVideoAttributes(u32 index, tagZEBU_VIDEO_ATTR* out);
i32 ModMgrGetSecondaryVideoAttributes(u32 index, tagZEBU_VIDEO_ATTR* out);
u32 ModMgrGetTitleInfo(void);
i32 ModMgrGetBDJO(void);
u32 MogMgrGetPlayState(void);
u32 ModMgrGetRepeatMode(void);
u32 ModMgrIsUnbound(void);
u32 ModMgrIsTopMenu(void);
}
