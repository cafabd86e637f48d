// The host's commands to BD-ROM navigation: one table from host code to the
// module manager's user event and the argument it carries, the refusals as
// the commands without a row; and the three entries that drive navigation (start,
// disc insertion and disc removal).
#include <array>

#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/metanav/command_map/nav_command_map.h"
#include "util/log.h"

namespace {

enum class Handling : u8 {
    Post,
    PostUnlessNoTitle,  // stop: nothing to stop before a title has started
    PopUp,              // pop-up on for a non-zero parameter, off for 0
    HotPlug,
};

enum class Word : u8 {
    Parameter,  // the host's parameter, pointer-wide and unchanged
    One,        // normal speed, whatever the host sent
};

struct UserEvent {
    Handling handling = Handling::Post;
    u32 event = MODMGR_CMD_NONE;
    Word word = Word::Parameter;
};
using Row = navcmd::NavCommand<UserEvent>;

constexpr Row Post(u32 code, u32 event) { return {code, {Handling::Post, event}}; }

constexpr std::array kHostCommands{
    Post(ZEBU_COMMAND_PAUSE_ON, MODMGR_PAUSE_ON),
    Post(ZEBU_COMMAND_PAUSE_OFF, MODMGR_PAUSE_OFF),
    Post(ZEBU_COMMAND_PLAY, MODMGR_PLAY),
    Post(ZEBU_COMMAND_PLAY_LOCATION, MODMGR_PLAY_LOCATION),  // the host's location block
    // The parameter is the stop mode.
    Row{ZEBU_COMMAND_STOP, {Handling::PostUnlessNoTitle, MODMGR_STOP}},
    Post(ZEBU_COMMAND_NEXT_CHAPTER, MODMGR_SKIP_TO_NEXT_POINT),
    Post(ZEBU_COMMAND_PREV_CHAPTER, MODMGR_SKIP_TO_PREV_POINT),
    Post(ZEBU_COMMAND_RESTART_CHAPTER, MODMGR_RESTART_POINT),
    Post(ZEBU_COMMAND_FWD_PLAY, MODMGR_FORWARD_PLAY),  // the speed
    Post(ZEBU_COMMAND_BWD_PLAY, MODMGR_BACKWARD_PLAY),
    Row{ZEBU_COMMAND_PAUSE_TOGGLE, {Handling::Post, MODMGR_FORWARD_PLAY, Word::One}},
    Post(ZEBU_COMMAND_REPEAT, MODMGR_REPEAT),  // the host's repeat mode, decoded by playback control
    Post(ZEBU_COMMAND_ACTIVATE, MODMGR_ACTIVATE_BUTTON),
    Post(ZEBU_COMMAND_UP, MODMGR_MOVE_UP_SELECTED_BUTTON),
    Post(ZEBU_COMMAND_DOWN, MODMGR_MOVE_DOWN_SELECTED_BUTTON),
    Post(ZEBU_COMMAND_LEFT, MODMGR_MOVE_LEFT_SELECTED_BUTTON),
    Post(ZEBU_COMMAND_RIGHT, MODMGR_MOVE_RIGHT_SELECTED_BUTTON),
    Post(ZEBU_COMMAND_AUDIO_STREAM, MODMGR_PRIMARY_AUDIO_CHANGE),
    Post(ZEBU_COMMAND_MENU, MODMGR_MENU_CALL),
    Post(ZEBU_COMMAND_ANGLE, MODMGR_ANGLE_CHANGE),
    Post(ZEBU_COMMAND_GOTO_CHAPTER, MODMGR_CHAPTER_SEARCH),
    Post(ZEBU_COMMAND_GOTO_TITLE, MODMGR_TITLE_SEARCH),
    Post(ZEBU_COMMAND_GOTO_TIME, MODMGR_TIME_SEARCH),
    Post(ZEBU_COMMAND_SUBTITLE_DISPLAY, MODMGR_PG_TEXTST_ENABLE),
    Post(ZEBU_COMMAND_SUBTITLE_STREAM, MODMGR_PG_TEXTST_CHANGE),
    Post(ZEBU_COMMAND_PIP_SUBTITLE_STREAM, MODMGR_PIP_PG_TEXTST_CHANGE),
    Post(ZEBU_COMMAND_TEXT_SUBTITLE_STYLE, MODMGR_TEXT_SUBTITLE_STYLE_CHANGE),
    Post(ZEBU_COMMAND_RESUME, MODMGR_RESUME),
    Post(ZEBU_COMMAND_STILL_OFF, MODMGR_STILL_OFF),
    Row{ZEBU_COMMAND_POPUP, {Handling::PopUp}},
    Post(ZEBU_COMMAND_BUTTON_NUMBER, MODMGR_SELECT_AND_ACTIVATE_BUTTON),  // the number key
    Post(ZEBU_COMMAND_COLOUR_KEY, MODMGR_COLOUR_KEY),                     // 0-3: which key
    Post(ZEBU_COMMAND_COLOUR_KEY_RELEASE, MODMGR_COLOUR_KEY_RELEASE),
    Post(ZEBU_COMMAND_UP_RELEASE, MODMGR_UP_RELEASE),
    Post(ZEBU_COMMAND_DOWN_RELEASE, MODMGR_DOWN_RELEASE),
    Post(ZEBU_COMMAND_LEFT_RELEASE, MODMGR_LEFT_RELEASE),
    Post(ZEBU_COMMAND_RIGHT_RELEASE, MODMGR_RIGHT_RELEASE),
    Post(ZEBU_COMMAND_ACTIVATE_RELEASE, MODMGR_ACTIVATE_RELEASE),
    Post(ZEBU_COMMAND_POPUP_RELEASE, MODMGR_POPUP_RELEASE),
    Post(ZEBU_COMMAND_SECONDARY_AUDIO_STREAM, MODMGR_SECONDARY_AUDIO_CHANGE),
    Post(ZEBU_COMMAND_SECONDARY_AUDIO_ENABLE, MODMGR_SECONDARY_AUDIO_ENABLE),
    Post(ZEBU_COMMAND_SECONDARY_VIDEO_STREAM, MODMGR_SECONDARY_VIDEO_CHANGE),
    Post(ZEBU_COMMAND_SECONDARY_VIDEO_ENABLE, MODMGR_SECONDARY_VIDEO_ENABLE),
    Row{ZEBU_COMMAND_HDMI_HOTPLUG, {Handling::HotPlug}},
};
static_assert(navcmd::EachCommandOnce<UserEvent>(kHostCommands));

constexpr navcmd::NavCommandMap<UserEvent> kCommandMap{kHostCommands, navcmd::kProhibitedCommand};

i32 Posted(u32 event, uintptr_t argument) {
    if (ModMgrAddUserEvent(event, argument) == 0) return 0;
    AppLog("BDROMAppCommandHandler: Failed to send user event to mod mgr");
    return -1;
}

i32 Run(const UserEvent& row, uintptr_t parameter) {
    const uintptr_t argument = row.word == Word::One ? 1 : parameter;
    switch (row.handling) {
        case Handling::HotPlug:
            return bdromappHDMIHotplugAction();
        case Handling::PostUnlessNoTitle:
            if (ModMgrGetState() == MODMGR_STATE_NO_TITLE) return 0;
            return Posted(row.event, argument);
        case Handling::PopUp:
            return Posted(parameter != 0 ? MODMGR_POPUP_ON : MODMGR_POPUP_OFF, argument);
        case Handling::Post:
            return Posted(row.event, argument);
    }
    return 0;
}

}  // namespace

extern "C" {

i32 BDROMAppCommandHandler(u32 code, uintptr_t parameter) {
    if (!bdromapp::Initialized()) {
        AppLog("BDROMAppCommandHandler: BDROM nav not running");
        return -1;
    }
    return navcmd::NavCommandDispatch(kCommandMap, code, parameter, Run);
}

i32 BDROMAppStartNav(void) {
    if (!bdromapp::Initialized()) {
        AppLog("BDROMAppStartNav: BDROM app not initialized");
        return -1;
    }
    // Play waits until "ModMgrTask" has started First Playback.
    if (ModMgrAddUserEvent(MODMGR_PLAY, 0) != 0) {
        AppLog("BDROMAppStartNav: Failed to send user event to mod mgr");
        return -1;
    }
    return 0;
}

i32 BDROMAppDiscInsert(void) {
    if (!bdromapp::Initialized()) {
        AppLog("BDROMAppDiscInsert: BDROM app not initialized");
        return -1;
    }
    return ModMgrDiscInsert() == 0 ? 0 : -1;
}

i32 BDROMAppDiscEject(u32* unboundOut) {
    if (!bdromapp::Initialized()) {
        AppLog("BDROMAppDiscEject: BDROM app not initialized");
        return -1;
    }
    return ModMgrDiscEject(unboundOut) == 0 ? 0 : -1;
}

}  // extern "C"
