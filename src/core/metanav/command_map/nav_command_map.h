// The host's commands as a navigator states them: one row per command it
// takes (the command, what the navigator makes of it, the rule for its
// parameter) and, as data of the whole map, what the navigator answers a
// command without a row or a parameter outside its row's rule. One
// dispatcher runs every navigator's map, so a new navigator writes rows, not
// a switch, and cannot answer a gap differently by accident.
//
// It sits beside the engine object's command codes: the DVD, BD-ROM, audio
// CD and Video CD navigators all include those already, and it needs nothing
// of any navigator. The modules below the navigators never see a host
// command, so nothing lower needs it.
#pragma once

#include <cstdint>
#include <span>

#include "core/metanav/engine/metanav_types.h"
#include "util/types.h"

namespace navcmd {

// Rates of the play commands, in thousandths of normal speed.
inline constexpr u32 kNormalRate = 1000;

enum class RateStep : u8 { Slow, Normal, Fast };
constexpr RateStep RateStepOf(uintptr_t rate) {
    if (rate == kNormalRate) return RateStep::Normal;
    return rate < kNormalRate ? RateStep::Slow : RateStep::Fast;
}

// The host's repeat modes, as the repeat command carries them and the
// navigators' repeat-mode queries answer them. 1 asks for everything as 2
// does; 3 and above 6 mean nothing that every navigator shares.
inline constexpr u32 kHostRepeatOff = 0;
inline constexpr u32 kHostRepeatAllToo = 1;
inline constexpr u32 kHostRepeatAll = 2;
inline constexpr u32 kHostRepeatTrack = 4;     // the track or chapter
inline constexpr u32 kHostRepeatAbPointA = 5;  // point A set, B still to come
inline constexpr u32 kHostRepeatAbBoth = 6;

enum class RepeatMode : u8 { Off, All, Track, AbPoints, Other };
constexpr RepeatMode RepeatModeOf(uintptr_t mode) {
    switch (mode) {
        case kHostRepeatOff:
            return RepeatMode::Off;
        case kHostRepeatAllToo:
        case kHostRepeatAll:
            return RepeatMode::All;
        case kHostRepeatTrack:
            return RepeatMode::Track;
        case kHostRepeatAbPointA:
        case kHostRepeatAbBoth:
            return RepeatMode::AbPoints;
        default:
            return RepeatMode::Other;
    }
}

// What a row's parameter means, and so which values it takes.
enum class Argument : u8 {
    Any,              // passed on as it is (the navigator's task checks it), or unused
    RateFromNormal,   // a rate of normal speed or faster
    KnownRepeatMode,  // a repeat mode other than RepeatMode::Other
    StreamFromOne,    // a stream numbered from 1; 0 is outside
    TrackOnDisc,      // a track number up to the disc's last (NavLimits::last)
};

// What the navigator makes of a parameter outside its row's rule.
enum class Outside : u8 {
    Refuse,    // answered as a command without a row
    PastLast,  // becomes the disc's last + 1, which the task plays as "after the end"
};

struct ArgumentRule {
    Argument meaning = Argument::Any;
    Outside outside = Outside::Refuse;
    const char* refusedLog = nullptr;  // the line logged when the parameter is refused
};

// A navigator's answer to a command without a row (or a refused parameter).
struct Unmapped {
    bool prohibited;  // the host hears of a prohibited operation: (reason, command)
    u32 reason;
    i32 result;  // what the command handler returns
};
// The disc navigators' answer: a prohibited operation of reason 3, the
// command given back as its detail; the host's call still succeeds.
inline constexpr Unmapped kProhibitedCommand{true, 3, 0};
// A navigator that drops what it does not know without a word.
inline constexpr Unmapped kSilentlyDropped{false, 0, 0};

template <class Action>
struct NavCommand {
    u32 command;  // ZEBU_COMMAND
    Action action;
    ArgumentRule argument{};
};

template <class Action>
struct NavCommandMap {
    std::span<const NavCommand<Action>> rows;
    Unmapped unmapped;
};

// What a rule may need to know of the disc, read by the navigator at the call.
struct NavLimits {
    u32 last = 0;  // the last track
};

// Whether no command has two rows: the first would hide the second.
template <class Action>
constexpr bool EachCommandOnce(std::span<const NavCommand<Action>> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (rows[i].command == rows[j].command) return false;
    return true;
}

// Applies a row's rule. True when the parameter may go on, in `parameter`
// (changed where the rule replaces a value outside it).
[[nodiscard]] bool NavArgumentTaken(const ArgumentRule& rule, uintptr_t& parameter, NavLimits limits);

// Gives the map's answer to `command`: logs `log` if there is one, tells
// the host when the map says so, and returns the map's result.
i32 NavCommandRefuse(const Unmapped& answer, u32 command, const char* log);

// Finds the command's row, checks its parameter and hands both to `run`
// (i32 run(const Action&, uintptr_t parameter)); anything else gets the
// map's own answer.
template <class Action, class Run>
i32 NavCommandDispatch(const NavCommandMap<Action>& map, u32 command, uintptr_t parameter, Run&& run,
                       NavLimits limits = {}) {
    for (const NavCommand<Action>& row : map.rows) {
        if (row.command != command) continue;
        if (!NavArgumentTaken(row.argument, parameter, limits))
            return NavCommandRefuse(map.unmapped, command, row.argument.refusedLog);
        return run(row.action, parameter);
    }
    return NavCommandRefuse(map.unmapped, command, nullptr);
}

}  // namespace navcmd
