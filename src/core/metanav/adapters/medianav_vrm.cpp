/*
 * Brings up the engine, the reader and the navigator in one fixed sequence, remembers which reader
 * streams it attached, and lets the destructor undo exactly that, also after a sequence that
 * stopped half-way. A host command passes through Translate, which picks the navigator's operation
 * and may rewrite the parameter in place, before both go to VrmAppCommandHandler. Settings go on
 * to the navigator except auto-play, which is kept here for NavStart to read. The navigator itself
 * is ended by NavStop alone; the destructor deals only with the video plane, the streams, the
 * reader and the engine.
 */
#include "core/metanav/adapters/medianav_vrm.h"

#include <algorithm>
#include <array>

#include "core/vrm/vrm_app.h"
#include "core/vrm/vrm_uop.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kVrmStreamType = 6;
constexpr u32 kMainVideoWindow = 1;
// Play all programs at once, the additional audio of stills, no erased cells.
constexpr u32 kStartParams[3] = {1, 1, 0};

// Index 0 is the main input and 1 the secondary. The streams are static members of the base class,
// whose destructor frees them, so they have to be detached before it runs.
cStream* ReaderStream(int i) { return cMediaNav::m_DataStreamLowBitrate[i].stream; }

// Navigator and host rates are the same numbers; a rate outside the table is 0.
constexpr std::array<i64, 23> kRates{0,     0,      1,      62,     250,     500,    1000,  2000,
                                     4000,  8000,   16000,  32000,  64000,   128000, -2000, -4000,
                                     -8000, -16000, -32000, -64000, -128000, -1,     0};

// Modes 5 and 6 share one operation, but the mode still travels to the navigator as the parameter,
// because Translate leaves it unchanged here.
u32 Repeat(uintptr_t mode) {
    switch (mode) {
        case 0:
            return VRM_APP_CLEAR_REPEAT;
        case 1:
            return VRM_APP_REPEAT_ALL;
        case 2:
            return VRM_APP_REPEAT_PG;
        case 3:
            return VRM_APP_REPEAT_PL;
        case 4:
            return VRM_APP_REPEAT_EP;
        case 5:
        case 6:
            return VRM_APP_REPEAT_A_TO_B;
        default:
            AppLog(
                "cMediaNav_VRM::NavCommandHandler(): *** ERROR - unknown ulInfo value in REPEAT COMMAND "
                "(%u)\n",
                static_cast<unsigned>(mode));
            // This value does not stop the command: NavCommandHandler still sends it, and the
            // navigator's result decides the answer to the host.
            return VRM_APP_NONE;
    }
}

// One row of kDirect, found by its command; it suits only commands that need a new code and
// nothing else.
struct Translation {
    ZEBU_COMMAND command;
    u32 operation;
};

// The commands whose parameter passes unchanged.
constexpr std::array kDirect{
    Translation{ZEBU_COMMAND_PAUSE_ON, VRM_APP_PAUSE_ON},
    Translation{ZEBU_COMMAND_PAUSE_OFF, VRM_APP_PAUSE_OFF},
    Translation{ZEBU_COMMAND_PLAY, VRM_APP_PLAY},
    Translation{ZEBU_COMMAND_STOP, VRM_APP_STOP},
    Translation{ZEBU_COMMAND_NEXT_CHAPTER, VRM_APP_FORWARD_SKIP},
    Translation{ZEBU_COMMAND_PREV_CHAPTER, VRM_APP_BACKWARD_SKIP},
    Translation{ZEBU_COMMAND_RESTART_CHAPTER, VRM_APP_RESTART_EP},
    Translation{ZEBU_COMMAND_AUDIO_STREAM, VRM_APP_AUDIO_CHOICE},
    Translation{ZEBU_COMMAND_PLAY_PROGRAM, VRM_APP_PG_PLAY},
    Translation{ZEBU_COMMAND_PLAY_PLAYLIST, VRM_APP_PL_PLAY},
    Translation{ZEBU_COMMAND_PLAY_PROGRAM_FROM_ENTRY, VRM_APP_PG_EP_PLAY},
    Translation{ZEBU_COMMAND_PLAY_PLAYLIST_FROM_ENTRY, VRM_APP_PL_EP_PLAY},
    Translation{ZEBU_COMMAND_PLAY_PROGRAM_FROM_BOOKMARK, VRM_APP_PG_BM_PLAY},
    Translation{ZEBU_COMMAND_PLAY_PLAYLIST_FROM_BOOKMARK, VRM_APP_PL_BM_PLAY},
    Translation{ZEBU_COMMAND_PLAY_PROGRAM_FROM_TIME, VRM_APP_PG_TIME_PLAY},
    Translation{ZEBU_COMMAND_PLAY_PLAYLIST_FROM_TIME, VRM_APP_PL_TIME_PLAY},
    Translation{ZEBU_COMMAND_RESUME, VRM_APP_RESUME},
    Translation{ZEBU_COMMAND_STILL_OFF, VRM_APP_STILL_OFF},
};

// The navigator's operation and parameter for a host command.
u32 Translate(ZEBU_COMMAND command, uintptr_t& parameter) {
    // The table comes first, so the switch below sees only commands that need a rewritten
    // parameter, a choice of operation or a look at the navigator's state.
    if (const auto row = std::ranges::find(kDirect, command, &Translation::command); row != kDirect.end())
        return row->operation;
    switch (command) {
        case ZEBU_COMMAND_FWD_PLAY:
            // The cast reads the low 32 bits as a signed rate. 2000 stays 2000, while 3000 is not
            // in the table and becomes 0.
            parameter = MediaNavVrmRate(static_cast<i32>(parameter));
            return VRM_APP_FORWARD_SCAN;
        case ZEBU_COMMAND_BWD_PLAY:
            // In 64 bits: the host's parameter may be any word, and the negation of
            // the lowest 32-bit one does not fit.
            parameter = MediaNavVrmRate(-static_cast<i64>(static_cast<i32>(parameter)));
            // A host rate of 2000 arrives here as -2000, sent as 0xFFFFF830. The table has no
            // -250, so a backward rate of 250 becomes 0.
            return VRM_APP_BACKWARD_SCAN;
        case ZEBU_COMMAND_PAUSE_TOGGLE:
            // Rate 1 is the forward counterpart of the backward step below. The state query
            // reports a scan at either rate as host state 1, the same as navigator state 3.
            parameter = 1;
            return VRM_APP_FORWARD_SCAN;
        case ZEBU_COMMAND_STEP_BACKWARD:
            // This is -1 as a 32-bit word, the width to which NavCommandHandler cuts the
            // parameter.
            parameter = 0xFFFFFFFFu;
            return VRM_APP_BACKWARD_SCAN;
        case ZEBU_COMMAND_REPEAT:
            return Repeat(parameter);
        case ZEBU_COMMAND_MENU:
            // The menu command acts as a stop in navigator state 2 only; in every other state it
            // goes out as VRM_APP_NONE.
            return VrmAppGetState() == 2 ? VRM_APP_STOP : VRM_APP_NONE;
        case ZEBU_COMMAND_SUBTITLE_DISPLAY:
            // Only the value 1 switches the subpicture on; every other value switches it off.
            return parameter == 1 ? VRM_APP_SUBPIC_ON : VRM_APP_SUBPIC_OFF;
        case ZEBU_COMMAND_PLAY_PROGRAMS:
            // Accepted in navigator state 0 only. In any other state the command is logged and
            // goes out as VRM_APP_NONE, so it cannot restart a running playback.
            if (VrmAppGetState() == 0) return VRM_APP_PLAY;
            AppLog("cMediaNav_VRM::NavCommandHandler(): *** ERROR -  wrong nav status in PGPlay COMMAND ");
            return VRM_APP_NONE;
        default:
            AppLog(
                "cMediaNav_VRM::NavCommandHandler(): *** ERROR - Could not translate incoming command (%d)\n",
                static_cast<int>(command));
            return VRM_APP_NONE;
    }
}

// Returns false so that a step of Construct can log and leave in one statement.
bool Failed(const char* line) {
    AppLog("%s", line);
    return false;
}

}  // namespace

// With `alive` already cleared by the base there is nothing to build on. A failed Construct undoes
// nothing here: the object exists, so its destructor runs later and releases whatever was
// attached.
cMediaNav_VRM::cMediaNav_VRM(void* loader_, void* dr_, void* pe_) : cMediaNav(loader_, dr_, pe_) {
    if (!alive) return;
    if (!Construct()) {
        AppLog("cMediaNav_VRM::cMediaNav_VRM(): Shutting down all streams due to error");
        AppLog("cMetaNav::cMediaNav_VRM() - end (FAILURE)");
        alive = 0;
    }
}

// The order matters for the clean-up: each flag is set right after the reader took its stream, so
// StreamShutdown detaches only streams that were really attached. The engine gets each input
// before the reader does.
bool cMediaNav_VRM::Construct() {
    if (PEiStreamCtrlConfigure(pe, kVrmStreamType, 1) != 0)
        return Failed("cMediaNav_VRM::cMediaNav_VRM(): *** ERROR - Failed to configure the PE for VRM");
    if (DRIdentifyType(dr, DR_DISK_TYPE_VRM) != 0)
        return Failed("cMediaNav_VRM::cMediaNav_VRM(): *** ERROR - Failed to configure the DR for VRM");
    if (PEiStreamCtrlAttachInputStream(pe, ReaderStream(0), 0) != 0)
        return Failed(
            "cMediaNav_VRM::cMediaNav_VRM(): *** ERROR - Failed to attach the main input stream to the PE");
    if (DRAttachStream(dr, ReaderStream(0), DR_STREAM_0) != 0)
        return Failed(
            "cMediaNav_VRM::cMediaNav_VRM(): *** ERROR - Failed to attach the main input stream to the DR");
    mainAttached_ = true;
    if (PEiStreamCtrlAttachInputStream(pe, ReaderStream(1), 1) != 0)
        return Failed(
            "cMediaNav_VRM::cMediaNav_VRM(): *** ERROR - Failed to attach the secondary input stream to the "
            "PE");
    if (DRAttachStream(dr, ReaderStream(1), DR_STREAM_1) != 0)
        return Failed(
            "cMediaNav_VRM::cMediaNav_VRM(): *** ERROR - Failed to attach the secondary input stream to the "
            "DR");
    secondaryAttached_ = true;
    // Comes last, when both inputs are in place. If it fails, both flags are already set and the
    // destructor detaches both streams.
    if (VrmAppInitialize(kStartParams, dr, pe) != 0)
        return Failed("cMediaNav_VRM::cMediaNav_VRM(): *** ERROR - Failed to initialize the VRM application");
    return true;
}

cMediaNav_VRM::~cMediaNav_VRM() {
    // The video plane is hidden before the streams are taken away.
    if (pe) (void)PEiConfigureSetVideoPlaneVisible(pe, kMainVideoWindow, 0);
    AppLog("cMediaNav_VRM::~cMediaNav_VRM(): Shutting down all streams");
    // A destructor cannot report a result, so a failure is only logged.
    if (StreamShutdown() != 0)
        AppLog("cMediaNav_VRM::~cMediaNav_VRM(): *** ERROR - Failed to shut down all streams");
}

u32 cMediaNav_VRM::StreamShutdown() {
    bool failed = false;
    // Logs and remembers a failure without returning, so one failed step does not keep the later
    // ones from running.
    auto step = [&failed](bool ok, const char* line) {
        if (!ok) {
            AppLog("%s", line);
            failed = true;
        }
    };
    if (dr) {
        if (secondaryAttached_)
            step(DRDetachStream(dr, DR_STREAM_1) == 0,
                 "cMediaNav_VRM::StreamShutdown(): *** ERROR - Failed to detach the secondary input stream "
                 "from the DR");
        if (mainAttached_)
            step(DRDetachStream(dr, DR_STREAM_0) == 0,
                 "cMediaNav_VRM::StreamShutdown(): *** ERROR - Failed to detach the main input stream from "
                 "the DR");
        // Cleared even when a detach failed, so a second call would not detach the same stream
        // again. The reset that follows runs whether or not a stream was attached.
        secondaryAttached_ = mainAttached_ = false;
        step(DRReset(dr) == 0, "cMediaNav_VRM::StreamShutdown(): *** ERROR - Failed to reset the DR");
    }
    if (pe)
        step(PEiStreamCtrlReset(pe) == 0,
             "cMediaNav_VRM::StreamShutdown(): *** ERROR - Failed to reset the PE");
    return failed ? 1u : 0u;
}

u32 cMediaNav_VRM::NavStart() {
    // The value is 0 until NavSet changes it, so a host that wants auto-play has to set it before
    // this call. With auto-play on there is nothing to do, as Construct has already initialized
    // the navigator.
    if (autoPlay_ != 0) return 0;
    (void)VrmAppCommandHandler(VRM_APP_STOP, 0);
    (void)VrmAppCommandHandler(VRM_APP_STOP, 0);
    return 0;
}

u32 cMediaNav_VRM::NavStop() {
    // The streams stay attached to the reader after this; they are released in the destructor.
    if (VrmAppUnInitialize() == 0) return 0;
    AppLog("cMediaNav_VRM::NavStop(): *** ERROR - Failed to uninitialize the VRM application");
    return 1;
}

u32 cMediaNav_VRM::NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    // Has to be a statement of its own, before the call below: Translate changes `parameter`
    // through a reference, and the order in which call arguments are evaluated is not fixed.
    const u32 operation = Translate(command, parameter);
    const u32 r = VrmAppCommandHandler(operation, static_cast<u32>(parameter));
    if (r == VRM_UOP_OK) return 0;
    // These three results mean that the navigator refused the operation, so the prohibited event
    // is sent instead of a log line. The host gets 1 either way.
    if (r == VRM_UOP_BAD_PARAM || r == VRM_UOP_WRONG_STATE || r == VRM_UOP_DENIED) {
        (void)UsrSendProhibitedEvent(0, 0);
        return 1;
    }
    AppLog("cMediaNav_VRM::NavCommandHandler(): *** ERROR - Failed to send VRM command");
    return 1;
}

u32 cMediaNav_VRM::NavSet(_tagNAVSET id, u32 value, void*) {
    switch (id) {
        case NAVSET_AUTO_PLAY:
            // Kept here and not passed to the navigator; NavStart is its only reader.
            autoPlay_ = value;
            return 0;
        case NAVSET_ORIGINAL_AUDIO:
            AppLog("cMediaNav_VRM::NavSet: NAVSET_%s_AUDIO cmd (%d)\n",
                   value != 0 ? "ORIGINAL" : "ADDITIONAL", static_cast<int>(id));
            (void)VrmAppSetOriginalAudioPreference(value);
            return 0;
        case NAVSET_TEMP_ERASED_CELLS:
            AppLog("cMediaNav_VRM::NavSet: NAVSET_PLAYBACK_%s_CELL cmd (%d)\n", value != 0 ? "ALL" : "NORMAL",
                   static_cast<int>(id));
            (void)VrmAppSetTemporarilyErasedCellPlaybackPreference(value);
            return 0;
        default:
            // The setting is not taken, the same answer the Video CD adapter gives.
            return 4;
    }
}

u32 MediaNavVrmRate(i64 rate) {
    // The search runs in 64 bits, so the negated lowest 32-bit value, 2147483648, is compared
    // without overflow and finds no entry. A negative rate comes back as its 32-bit pattern: -1
    // gives 0xFFFFFFFF.
    return std::ranges::find(kRates, rate) != kRates.end() ? static_cast<u32>(static_cast<i32>(rate)) : 0u;
}

cMediaNav* cMediaNav_VRM::Make(const MetaNavAdapterArgs& args) {
    // The caller owns the adapter and gets one even when its set-up failed, so it has to ask
    // IsAlive before using it.
    return new cMediaNav_VRM(args.loader, args.dr, args.pe);
}
