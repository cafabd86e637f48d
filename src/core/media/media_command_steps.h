// What the command bodies share: the managers reached through the present
// media manager, each missing one logged with the reporting file's path and
// line, and the engine's record of the normal rate.
#pragma once

#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

class MediaStateManager;
class MediaPlaymarkManager;
class MediaEventManager;

namespace media_steps {

struct Source {
    const char* path;
    unsigned int line;
};

// Null (logged) when the manager has none.
MediaStateManager* StateManager(Source at);
MediaPlaymarkManager* PlaymarkManager(Source at);
MediaEventManager* EventManager(Source at);

// The engine's rate record for forward play at normal speed; false (logged
// "Failed to get PE rate") when the engine cannot fill it.
[[nodiscard]] bool NormalRate(_tagPE_ISTREAMCTRL_PLAYRATE& record, Source at);

// Records forward play at normal speed in the given state, without the state
// lock (the play, stop and link commands); false when the rate record could
// not be had.
[[nodiscard]] bool RecordNormalPlay(MediaStateManager& state, u32 playbackState, Source at);

// The state manager's media time, read under its lock.
unsigned int LockedMediaTime(MediaStateManager& state);

}  // namespace media_steps
