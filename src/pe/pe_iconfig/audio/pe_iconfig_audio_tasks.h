// What the audio outputs report, and the BDAV channel watch. The platform's
// action callback runs on the platform's audio thread, so it only copies,
// signals and posts: HDMI audio changes go to the display task (or straight
// to the HDMI audio handler), buffer-done signals wake a sound's feeder, and
// sound ends, sound closes and codec errors become messages for the action
// task "PEiConfigAudioOutputActionProcessingTask". The polling task
// "PEiConfigAudioOutputAudioPollingTask" follows the primary decoder's
// channel layout during BDAV playback.
//
// Decisions recorded here:
// - An action message keeps its nine words, but the PE handle in it is
//   pointer-sized, so the queue's message size is kPeAudioActionMsgSize
//   (more than the target's 36 bytes on this host). A codec-error message is
//   the consumers' tagPE_CONSUMER_AUDIO_CHANGE record, which
//   cPEConsumer::ReconfigureAudio reads.
// - The "secondary" consumer whose audio a codec error re-configures is the
//   consumer of input 1, the second one stream control makes for BDAV and
//   BD-ROM.
#pragma once

#include <atomic>

#include "decoder/bdvd_audio.h"
#include "pe/pe_consumer/pe_types.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

// "PE_ICONFIG_AUDI": 10 messages.
inline constexpr u32 kPeAudioActionQueueDepth = 10;
// The name it is created with; the stream keeps its first 15 characters.
inline constexpr const char* kPeAudioActionQueueName = "PE_ICONFIG_AUDIO_OUTPUT_ACTION_PROCESSING_MSGQ";
// Bytes of one action message (see above).
extern const u32 kPeAudioActionMsgSize;
// Word 0 of the message that ends the action task.
inline constexpr u32 kPeAudioActionExit = 0;
// One round of the polling task.
inline constexpr u32 kPeAudioPollingMsec = 333;

// The BDAV channel layout last seen by the polling task: 0 mono, 1 dual
// mono, 2 stereo, 6 5.1, 11 no BDAV playback (the start value). Process-wide;
// it keeps its value after the configuration is gone.
extern std::atomic<u32> currentBdavAudioChannels;

extern "C" {

// The audio outputs' action callback; the context is the PE handle.
void peiConfigAudioOutput_cb(bdvd_audio_output_action_e action, void* data, void* context);
// Body of "PEiConfigAudioOutputActionProcessingTask"; returns when the task
// ends (exit message or exitFlag).
void peiConfigAudioOutputActionProcessingTask(tagICONFIGUREHANDLE* handle);
// Body of "PEiConfigAudioOutputAudioPollingTask"; returns once exitFlag is
// seen at a wake-up.
void peiConfigAudioOutputAudioPollingTask(tagICONFIGUREHANDLE* handle);
// *channels = currentBdavAudioChannels; 0 (PE_NULL_POINTER for null).
u32 PEiConfigureGetCurrentBdavAudioChannels(u32* channels);

// Who is told when the BDAV primary audio moves between 5.1 and the other
// layouts: the BDAV application, which the engine object registers before it
// creates the presentation engine. The output configuration knows no
// navigator, so it calls whoever is registered; with none, nobody is told.
typedef int (*PeBdavAudioListener)(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels);
void PEiConfigureSetBdavAudioListener(PeBdavAudioListener listener);

}  // extern "C"
