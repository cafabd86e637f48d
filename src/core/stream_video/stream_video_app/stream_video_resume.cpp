#include "core/stream_video/stream_video_app/stream_video_resume.h"

#include "core/stream_video/stream_video_app/stream_video_app.h"
#include "usrapi/usrapi.h"

namespace stream_video {

std::string last_uri;
i32 last_ended_time = 0;
i32 resume_condition = 0;

void forgetResume() {
    last_ended_time = 0;
    resume_condition = 0;
    last_uri.clear();
}

}  // namespace stream_video

using stream_video::last_ended_time;
using stream_video::last_uri;
using stream_video::resume_condition;

void StreamVideoApp::resumeCheck() {
    if (location_ != last_uri) {
        last_ended_time = 0;
        return;
    }
    if (resume_condition != 1 || last_ended_time <= 0) return;
    jumpTarget_ = last_ended_time;
    if (static_cast<u32>(jumpTarget_) < duration_.load() / 45 && mediaHeader_.randomAccess == 2) {
        normalSpeed();
        status(USR_EVENT_TIME_SEARCH);
    } else {
        jumpTarget_ = -1;
        last_ended_time = 0;
        status(USR_EVENT_PROHIBITED);
    }
}

void StreamVideoApp::stopProcedure() {
    if (!playing()) {
        if (playlist_) playlist_->jumpToItem(0);
        status(USR_EVENT_STOPPED, 2);
        playState_.store(0);
        last_ended_time = 0;
        last_uri.clear();
        return;
    }
    playState_.store(0);
    (void)stopPlayback();
    last_ended_time = static_cast<i32>(currentPosition_.load() / 45);
    last_uri = location_;
    status(USR_EVENT_STOPPED);
}
