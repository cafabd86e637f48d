// The dispatcher's two non-generic steps: a parameter against its row's
// rule, and the map's answer to what it does not take.
#include "core/metanav/command_map/nav_command_map.h"

#include "usrapi/usrapi.h"
#include "util/log.h"

namespace navcmd {
namespace {

bool Fits(Argument meaning, uintptr_t parameter, NavLimits limits) {
    switch (meaning) {
        case Argument::Any:
            return true;
        case Argument::RateFromNormal:
            return parameter >= kNormalRate;
        case Argument::KnownRepeatMode:
            return RepeatModeOf(parameter) != RepeatMode::Other;
        case Argument::StreamFromOne:
            return parameter != 0;
        case Argument::TrackOnDisc:
            return parameter <= limits.last;
    }
    return false;
}

}  // namespace

bool NavArgumentTaken(const ArgumentRule& rule, uintptr_t& parameter, NavLimits limits) {
    if (Fits(rule.meaning, parameter, limits)) return true;
    switch (rule.outside) {
        case Outside::Refuse:
            return false;
        case Outside::PastLast:
            parameter = uintptr_t{limits.last} + 1;
            return true;
    }
    return false;
}

i32 NavCommandRefuse(const Unmapped& answer, u32 command, const char* log) {
    if (log) AppLog("%s", log);
    if (answer.prohibited) (void)UsrSendProhibitedEvent(answer.reason, command);
    return answer.result;
}

}  // namespace navcmd
