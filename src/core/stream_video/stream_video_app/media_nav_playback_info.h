// How a media navigator learns where an item really is: it asks the host's
// media library (cds::cDataReader) for the item's playback information and
// waits, bounded, on its own semaphore for the answer.
#pragma once

#include <string>

#include "streaming/data_reader.h"
#include "util/types.h"

enum class MediaNavInfoResult : u8 {
    Ready,     // `info` holds the library's valid answer
    Refused,   // no media library, no semaphore, or the request was refused
    TimedOut,  // no answer within kMediaNavPlaybackInfoWaitMsec
    Invalid,   // the answer came and is not valid
};

// An answer that takes longer is taken as lost: the start fails instead of
// holding the navigator task.
inline constexpr u32 kMediaNavPlaybackInfoWaitMsec = 30000;

// Asks for `uri` (type 5 music, 6 video) and waits on `semaphore`. A give
// left over from an answer that came after an earlier wait ran out is taken
// first, so it cannot pass for this answer. `who` names the caller in the
// log lines ("%s: sendPlaybackInfoAction Failed! (%s)\n", "%s: getPlaybackInfo
// Failed! (%s)\n" and the time-out's). A negative size from the library is
// taken as unknown (0). `info` is reset before the request.
[[nodiscard]] MediaNavInfoResult mediaNavGetPlaybackInfo(const std::string& uri, cds::ObjectType type,
                                                         u32 semaphore, cds::PlaybackInfo& info,
                                                         const char* who);
