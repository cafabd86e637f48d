// The host's commands to BD-ROM navigation: one table from host code to the
// module manager's user event and the argument it carries, the refusals as
// the table's empty rows; and the three entries that drive navigation (start,
// disc insertion and disc removal).
#include <array>

#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

enum class Handling : u8 {
    Refused,  // the host hears of a prohibited operation
    Post,
    PostUnlessNoTitle,  // stop: nothing to stop before a title has started
    PopUp,              // pop-up on for a non-zero parameter, off for 0
    HotPlug,
};

enum class Argument : u8 {
    Parameter,  // the host's parameter, pointer-wide and unchanged
    One,        // normal speed, whatever the host sent
};

struct Row {
    Handling handling = Handling::Refused;
    u32 event = MODMGR_CMD_NONE;
    Argument argument = Argument::Parameter;
};

constexpr u32 kLastCode = 72;
constexpr u32 kProhibitedReasonBDROM = 3;

constexpr auto kCommands = [] {
    std::array<Row, kLastCode + 1> row{};
    auto post = [&row](u32 code, u32 event) { row[code] = {Handling::Post, event, Argument::Parameter}; };
    post(3, MODMGR_PAUSE_ON);
    post(4, MODMGR_PAUSE_OFF);
    post(5, MODMGR_PLAY);
    post(6, MODMGR_PLAY_LOCATION);  // the host's location block
    // The parameter is the stop mode.
    row[7] = {Handling::PostUnlessNoTitle, MODMGR_STOP, Argument::Parameter};
    post(9, MODMGR_SKIP_TO_NEXT_POINT);
    post(10, MODMGR_SKIP_TO_PREV_POINT);
    post(11, MODMGR_RESTART_POINT);
    post(12, MODMGR_FORWARD_PLAY);  // the speed
    post(13, MODMGR_BACKWARD_PLAY);
    row[14] = {Handling::Post, MODMGR_FORWARD_PLAY, Argument::One};
    post(16, MODMGR_REPEAT);
    post(17, MODMGR_ACTIVATE_BUTTON);
    post(18, MODMGR_MOVE_UP_SELECTED_BUTTON);
    post(19, MODMGR_MOVE_DOWN_SELECTED_BUTTON);
    post(20, MODMGR_MOVE_LEFT_SELECTED_BUTTON);
    post(21, MODMGR_MOVE_RIGHT_SELECTED_BUTTON);
    post(23, MODMGR_PRIMARY_AUDIO_CHANGE);
    post(24, MODMGR_MENU_CALL);
    post(26, MODMGR_ANGLE_CHANGE);
    post(29, MODMGR_CHAPTER_SEARCH);
    post(30, MODMGR_TITLE_SEARCH);
    post(31, MODMGR_TIME_SEARCH);
    post(40, MODMGR_PG_TEXTST_ENABLE);
    post(41, MODMGR_PG_TEXTST_CHANGE);
    post(42, MODMGR_PIP_PG_TEXTST_CHANGE);
    post(43, MODMGR_TEXT_SUBTITLE_STYLE_CHANGE);
    post(46, MODMGR_RESUME);
    post(50, MODMGR_STILL_OFF);
    row[51] = {Handling::PopUp};
    post(52, MODMGR_SELECT_AND_ACTIVATE_BUTTON);  // the number key
    post(54, MODMGR_COLOUR_KEY);                  // 0-3: which key
    post(55, MODMGR_COLOUR_KEY_RELEASE);
    post(56, MODMGR_UP_RELEASE);
    post(57, MODMGR_DOWN_RELEASE);
    post(58, MODMGR_LEFT_RELEASE);
    post(59, MODMGR_RIGHT_RELEASE);
    post(60, MODMGR_ACTIVATE_RELEASE);
    post(61, MODMGR_POPUP_RELEASE);
    post(62, MODMGR_SECONDARY_AUDIO_CHANGE);
    post(63, MODMGR_SECONDARY_AUDIO_ENABLE);
    post(64, MODMGR_SECONDARY_VIDEO_CHANGE);
    post(65, MODMGR_SECONDARY_VIDEO_ENABLE);
    row[72] = {Handling::HotPlug};
    return row;
}();

i32 Posted(u32 event, uintptr_t argument) {
    if (ModMgrAddUserEvent(event, argument) == 0) return 0;
    AppLog("BDROMAppCommandHandler: Failed to send user event to mod mgr");
    return -1;
}

}  // namespace

extern "C" {

i32 BDROMAppCommandHandler(u32 code, uintptr_t parameter) {
    if (!bdromapp::Initialized()) {
        AppLog("BDROMAppCommandHandler: BDROM nav not running");
        return -1;
    }
    const Row row = code < kCommands.size() ? kCommands[code] : Row{};
    const uintptr_t argument = row.argument == Argument::One ? 1 : parameter;
    switch (row.handling) {
        case Handling::Refused:
            (void)UsrSendProhibitedEvent(kProhibitedReasonBDROM, code);
            return 0;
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
