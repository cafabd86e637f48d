// Tasks and callbacks of the output configuration that its life cycle
// starts but whose own work a later issue builds: the audio-output action
// callback and its two tasks, and the watchdog service. Until then they do
// the least that keeps the life cycle whole: the action task serves its queue
// and ends on its exit message, the polling task sleeps its rounds and ends
// with the handle, the callback and the watchdog start only say they are not
// built yet.
#pragma once

#include "decoder/bdvd_audio.h"
#include "pe/pe_iconfig/pe_iconfig.h"
#include "util/types.h"

// "PE_ICONFIG_AUDI": 10 messages of 36 bytes (nine u32 words).
inline constexpr u32 kPeAudioActionQueueDepth = 10;
inline constexpr u32 kPeAudioActionMsgSize = 36;
// The name it is created with; the stream keeps its first 15 characters.
inline constexpr const char* kPeAudioActionQueueName = "PE_ICONFIG_AUDIO_OUTPUT_ACTION_PROCESSING_MSGQ";
// Word 0 of the message that ends the action task.
inline constexpr u32 kPeAudioActionExit = 0;
// One round of the polling task.
inline constexpr u32 kPeAudioPollingMsec = 333;

extern "C" {

// The audio outputs' action callback; the context is the PE handle.
void peiConfigAudioOutput_cb(bdvd_audio_output_action_e action, void* data, void* context);
// Body of "PEiConfigAudioOutputActionProcessingTask".
void peiConfigAudioOutputActionProcessingTask(tagICONFIGUREHANDLE* handle);
// Body of "PEiConfigAudioOutputAudioPollingTask".
void peiConfigAudioOutputAudioPollingTask(tagICONFIGUREHANDLE* handle);
// Starts "Wdog_Kicker" while the platform watchdog runs.
void peiConfigStartWatchdogService(void);

}  // extern "C"
