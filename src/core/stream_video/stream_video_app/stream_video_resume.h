// The item the host last stopped, remembered across navigations so that a
// later play of the same location resumes where it stopped. Touched only by
// the video navigator's task, and by one navigation at a time.
#pragma once

#include <string>

#include "util/types.h"

namespace stream_video {

extern std::string last_uri;  // location of the stopped item, "" for none
extern i32 last_ended_time;   // its position in milliseconds, 0 for nothing to resume
extern i32 resume_condition;  // 1: the last play or go-to-item started playback from the stopped state

// The playlist ran out: nothing is left to resume.
void forgetResume();

}  // namespace stream_video
