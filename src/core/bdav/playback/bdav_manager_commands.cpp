// The host commands that become BDAV commands: one entry per code from 3 to
// 31, empty where the framework's own command (or none) serves.
#include <array>

#include "core/bdav/playback/bdav_command.h"
#include "core/bdav/playback/bdav_manager.h"

namespace {

// Pause, single step and play rates share the one argument of BDAVSetRateCommand, so 0 and 1 are
// special values beside the normal 1000.
constexpr int kPause = 0;
constexpr int kNormalRate = 1000;
constexpr int kSingleStep = 1;

using Make = MediaCommand* (*)(unsigned int parameter);

// The two bounds fix the table's size: codes 3 to 31 give 29 entries, with code 3 at index 0 and
// code 31 at index 28. An entry outside them fails to compile, because the table is built as a
// constant.
constexpr unsigned int kFirstCode = ZEBU_COMMAND_PAUSE_ON;
constexpr unsigned int kLastCode = ZEBU_COMMAND_GOTO_TIME;

// Entries start out null, and null means the framework's command is used. The lambdas capture
// nothing, which is what lets them convert to plain function pointers.
constexpr std::array<Make, kLastCode - kFirstCode + 1> Table() {
    std::array<Make, kLastCode - kFirstCode + 1> table{};
    const auto at = [&](ZEBU_COMMAND code, Make make) { table[code - kFirstCode] = make; };
    at(ZEBU_COMMAND_PAUSE_ON, [](unsigned int) -> MediaCommand* { return new BDAVSetRateCommand(kPause); });
    at(ZEBU_COMMAND_PAUSE_OFF,
       [](unsigned int) -> MediaCommand* { return new BDAVSetRateCommand(kNormalRate); });
    at(ZEBU_COMMAND_PLAY, [](unsigned int) -> MediaCommand* { return new BDAVSetRateCommand(kNormalRate); });
    at(ZEBU_COMMAND_STOP, [](unsigned int) -> MediaCommand* { return new BDAVStopCommand(); });
    at(ZEBU_COMMAND_NEXT_CHAPTER, [](unsigned int) -> MediaCommand* { return new BDAVSkipNextCommand(); });
    at(ZEBU_COMMAND_PREV_CHAPTER,
       [](unsigned int) -> MediaCommand* { return new BDAVSkipPreviousCommand(); });
    at(ZEBU_COMMAND_RESTART_CHAPTER,
       [](unsigned int) -> MediaCommand* { return new BDAVSkipCurrentCommand(); });
    at(ZEBU_COMMAND_FWD_PLAY,
       [](unsigned int rate) -> MediaCommand* { return new BDAVSetRateCommand(static_cast<int>(rate)); });
    // The rate negated as a signed number: 2000 is -2000.
    at(ZEBU_COMMAND_BWD_PLAY,
       [](unsigned int rate) -> MediaCommand* { return new BDAVSetRateCommand(-static_cast<int>(rate)); });
    at(ZEBU_COMMAND_PAUSE_TOGGLE,
       [](unsigned int) -> MediaCommand* { return new BDAVSetRateCommand(kSingleStep); });
    // The host counts chapters from 1; chapter 0 names no playmark and fails
    // when the command runs.
    at(ZEBU_COMMAND_GOTO_CHAPTER,
       [](unsigned int chapter) -> MediaCommand* { return new BDAVLinkMarkCommand(chapter - 1); });
    // BDAVEventManager::Restart asks for this code, so its restarts run as a BDAVLinkTimeCommand.
    at(ZEBU_COMMAND_GOTO_TIME,
       [](unsigned int time) -> MediaCommand* { return new BDAVLinkTimeCommand(time); });
    return table;
}

constexpr std::array kCommands = Table();

}  // namespace

MediaCommand* BDAVManager::GetCommand(ZEBU_COMMAND code, unsigned int parameter) {
    // The subtraction is unsigned, so a code below the first wraps: code 1 gives 4294967294 and
    // fails the size test. One comparison thus covers both ends, and such codes go to the
    // framework.
    const unsigned int index = static_cast<unsigned int>(code) - kFirstCode;
    if (index < kCommands.size() && kCommands[index] != nullptr) return kCommands[index](parameter);
    return MediaManager::GetCommand(code, parameter);
}
