// Test doubles this binary interposes (its definitions take precedence over
// the libraries'):
// - bdvd_decode_get_status answers a scripted status for any decoder while
//   one is armed, and otherwise asks the stand-in platform as usual. The
//   stand-in derives the status from the audio frames it was fed; scripting
//   it lets a test name the audio type, coding mode, rate and channel text
//   directly.
// - bdvd_audio_output_open_sound and bdvd_audio_output_start_sound can be
//   made to refuse their next call, bdvd_audio_output_get_config its next
//   call from the thread that asks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "decoder/bdvd_decode.h"
#include "util/types.h"

namespace audio_doubles {

void ArmStatus(const bdvd_decode_status& status);
// The channel text alone (up to 16 characters, no terminating zero).
void ArmChannelText(const std::string& text);
void DisarmStatus();

// The next open (start) of a platform sound fails.
void FailNextSoundOpen();
void FailNextSoundStart();
void FailNextConfigReadHere();

// The BDAV audio listener the polling tests register: records the layouts
// it is told, in order, and answers 0.
int RecordBdavLayout(i32 channels);
std::vector<u32> BdavCalls();
void ClearBdavCalls();

}  // namespace audio_doubles
