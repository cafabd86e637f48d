// The status events the commands send to the host once ProcessCommand has
// them run.
#include "core/media/media_command.h"
#include "core/media/media_state.h"
#include "usrapi/usrapi.h"

namespace {

constexpr int kNormalRate = 1000;
constexpr int kStepRate = 1;

}  // namespace

void MediaPlayCommand::SendStatus() { (void)UsrSendStatusEvent(USR_EVENT_PLAYING); }

void MediaLinkTimeCommand::SendStatus() { (void)UsrSendStatusEvent(USR_EVENT_PLAYING); }

void MediaLinkMarkCommand::SendStatus() { (void)UsrSendStatusEvent(USR_EVENT_PLAYING); }

void MediaStopCommand::SendStatus() { (void)UsrSendStatusEvent(USR_EVENT_STOPPED); }

void MediaRepeatCommand::SendStatus() { (void)UsrSendStatusEvent(USR_EVENT_REPEAT, mode_); }

// p1 is 1 for the skips that stay at or before the present chapter; p2
// counts chapters from 1.
void MediaSkipCommand::SendStatus() {
    (void)UsrSendStatusEvent(USR_EVENT_CHAPTER_CHANGE, GetSkipOffset() < 1 ? 1 : 0, target_ + 1);
}

void MediaSetRateCommand::SendStatus() {
    const uintptr_t speed = static_cast<uintptr_t>(rate_ < 0 ? -static_cast<long long>(rate_) : rate_);
    if (rate_ == 0)
        (void)UsrSendStatusEvent(USR_EVENT_PAUSED);
    else if (rate_ == kStepRate)
        (void)UsrSendStatusEvent(USR_EVENT_STEP_FORWARD, 1);
    else if (rate_ == kNormalRate)
        (void)UsrSendStatusEvent(USR_EVENT_PLAYING, kNormalRate);
    else if (rate_ > kNormalRate)
        (void)UsrSendStatusEvent(USR_EVENT_FAST_FORWARD, speed);
    else if (rate_ > kStepRate)
        (void)UsrSendStatusEvent(USR_EVENT_SLOW_FORWARD, speed);
    else if (rate_ >= -kNormalRate)
        (void)UsrSendStatusEvent(USR_EVENT_SLOW_BACKWARD, speed);
    else
        (void)UsrSendStatusEvent(USR_EVENT_FAST_BACKWARD, speed);
}
