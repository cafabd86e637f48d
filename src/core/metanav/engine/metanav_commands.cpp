// Host commands: queued to the command task, where the engine keeps a few
// codes for itself and hands every other one to the active navigator.
#include <algorithm>
#include <array>

#include "core/metanav/medium/medium.h"
#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "drive/loader.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// Takes a host command to the command task and carries it out there. CommandHandler checks the
// code and queues it through SendLocalCommand; ProcessCommands then looks it up in kEngineCommands
// and runs the matching row, or passes the code on to the navigator in m_MediaNav. Play and eject
// take a path of their own, because a drowsy player has to be powered up first.
constexpr u32 kAllOutputs = 4;
constexpr u32 kEjectWakeParameter = 8;
// Below this rate (still or single step) the drive may have spun down.
constexpr u32 kSpinUpRateLimit = 2;

// The result of a row's work is dropped, so ProcessCommands answers 0 for a listed code whatever
// happened.
struct EngineCommand {
    u32 code;  // ZEBU_COMMAND
    void (*run)(cMetaNav&, uintptr_t parameter);
};

void Eject(cMetaNav& e, uintptr_t) {
    // The disc is let go before the eject is sent: BD-Live storage moves to internal, then
    // navigation stops. That covers a file played from the disc too, since GetActiveMedium looks
    // at its path.
    if (e.m_BDLiveDevice.load() == MEDIUM_DISC) (void)e.LocalSetBDLiveStorageDevice(MEDIUM_INTERNAL, 1);
    if (e.GetActiveMedium() == MEDIUM_DISC) (void)e.LocalStopNav();
    if (e.m_pMedium) (void)e.m_pMedium->SendCommand(DISCMSG_EJECT);
}

void ToggleMute(cMetaNav& e, uintptr_t) {
    u32 muted = 0;
    (void)PEiConfigureAMGetMute(cMetaNav::m_PE, kAllOutputs, &muted);
    const u32 now = muted ? 0 : 1;
    (void)PEiConfigureAMSetMute(cMetaNav::m_PE, kAllOutputs, static_cast<int>(now));
    (void)UsrSendStatusEvent(USR_EVENT_MUTE, now);
    (void)e;
}

// A code listed here does not reach the navigator. Zoom packs two values into its parameter: 0x203
// gives level 3 from the low four bits and direction 2 from bits 8 to 11.
constexpr std::array kEngineCommands{
    EngineCommand{ZEBU_COMMAND_POWER_TOGGLE,
                  [](cMetaNav& e, uintptr_t p) { e.PowerToggle(static_cast<u32>(p)); }},
    EngineCommand{ZEBU_COMMAND_STANDBY, [](cMetaNav& e, uintptr_t) { e.Standby(); }},
    EngineCommand{ZEBU_COMMAND_DARK, [](cMetaNav& e, uintptr_t) { e.Dark(); }},
    EngineCommand{ZEBU_COMMAND_EJECT, Eject},
    EngineCommand{ZEBU_COMMAND_ZOOM,
                  [](cMetaNav& e, uintptr_t p) {
                      (void)e.ProcessZoom(static_cast<tagZEBU_ZOOM_LEVEL>(p & 0xF),
                                          static_cast<tagZEBU_ZOOM_DIRECTION>((p & 0xF00) >> 8));
                  }},
    EngineCommand{ZEBU_COMMAND_MUTE, ToggleMute},
    EngineCommand{
        ZEBU_COMMAND_TEMP_ERASED_CELLS,
        [](cMetaNav& e, uintptr_t p) { (void)e.SetTemporarilyErasedCellPlaybackMode(static_cast<int>(p)); }},
    EngineCommand{ZEBU_COMMAND_ORIGINAL_AUDIO,
                  [](cMetaNav& e, uintptr_t p) { (void)e.SetOriginalAudioMode(static_cast<int>(p)); }},
};

}  // namespace

u32 cMetaNav::CommandHandler(ZEBU_COMMAND command, u32 parameter) {
    if (command > kZebuCommandLast) {
        AppLog("cMetaNav::CommandHandler: Invalid command");
        return 1;
    }
    const int wait = command == ZEBU_COMMAND_STANDBY || command == ZEBU_COMMAND_DARK;
    if (command != ZEBU_COMMAND_PLAY && command != ZEBU_COMMAND_EJECT)
        return SendLocalCommand(SIMPLECMD_PROCESS, wait, command, parameter, 0, 0, nullptr, 0) != 0;

    // Play and eject wake a drowsy player first; the command itself is then dropped.
    bool woke = false;
    u32 result = 0;
    if (m_PowerState.load() == 4) {
        // PowerToggle compares its parameter with the same value and then asks the power device to
        // go active for an eject.
        const u32 wakeFor = command == ZEBU_COMMAND_EJECT ? kEjectWakeParameter : 0;
        result =
            SendLocalCommand(SIMPLECMD_PROCESS, 1, ZEBU_COMMAND_POWER_TOGGLE, wakeFor, 0, 0, nullptr, 0) != 0;
        woke = true;
    }
    // Tested before woke, so a play that has just woken the player still closes the tray.
    if (command == ZEBU_COMMAND_PLAY && m_ActiveFormat.load() == MEDIA_FORMAT_NONE) {
        // Nothing navigates: play closes the tray.
        if (m_pMedium) (void)m_pMedium->SendCommand(DISCMSG_CLOSE_TRAY);
        return 0;
    }
    if (woke) return result;
    return SendLocalCommand(SIMPLECMD_PROCESS, 0, command, parameter, 0, 0, nullptr, 0) != 0;
}

u32 cMetaNav::ProcessCommands(u32 command, uintptr_t parameter) {
    const auto* row = std::ranges::find(kEngineCommands, command, &EngineCommand::code);
    if (row != kEngineCommands.end()) {
        row->run(*this, parameter);
        return 0;
    }
    cMediaNav* nav = m_MediaNav.load();
    if (!nav) return 0;
    // A rate of 0 or 1 on a disc resumes the drive before the navigator gets the command. If the
    // rate cannot be read, the drive is left alone.
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    if (PEiStreamCtrlGetRate(m_PE, &rate) == 0 && rate.rate < kSpinUpRateLimit &&
        GetActiveMedium() == MEDIUM_DISC && m_hLoader)
        (void)LoaderResume(Loader());
    (void)nav->NavCommandHandler(static_cast<ZEBU_COMMAND>(command), parameter);
    return 0;
}
