// Interactive sounds 2 to 9: the platform's sound mixer inputs that carry
// menu-button sounds, BD-J sounds and PCM streamed buffer by buffer. Open,
// play, pause, stop, close, the buffers of a streamed sound and the play
// position, with the state of each sound kept in the configuration handle.
// The audio-output callback and its action task move the states that the
// platform reports (a sound ended, a sound closed, a buffer consumed) through
// the peiConfigSound* calls below.
//
// Decisions recorded here:
// - A platform "closed" report belongs to the use of a sound number that the
//   platform had open at the time. Each successful open counts a use and each
//   closed report taken by the action task counts one off, so a report that
//   arrives after the number was opened again (the open closes what the
//   platform still held; a close may have timed out) no longer closes the new
//   sound: it only ends its own use, whose semaphore the re-opening has
//   already deleted.
// - A closed report the callback has to drop (the action queue full, or the
//   post failing) is counted off all the same (peiConfigSoundCloseDropped):
//   otherwise every later report of that number would be taken for an
//   earlier use's. The sound's fields are not changed from the callback; a
//   close waiting for the lost report times out, and then (nothing of ours
//   being still to come) deletes the semaphore itself.
// - Other parts of the engine open platform sounds 2 to 9 directly (stream
//   consumers, the speaker test, stream control's silence), and their closes
//   come to the same callback. A report while none of our uses of the number
//   is unreported is theirs: it is neither counted nor announced. One case
//   cannot be told from the report, which carries only the number: when our
//   open closes such a sound still on the number, its report, arriving after
//   the open, is taken for the close of the sound just opened.
// - A sound still holding a buffer-done semaphore when the configuration is
//   torn down gets it deleted by peiConfigSoundsRelease, which the teardown
//   calls once the tasks have ended (the platform's close of the audio
//   outputs closes the sounds without reporting them).
#pragma once

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

// soundState values.
enum : u32 {
    PE_SOUND_STATE_CLOSED = 0,
    PE_SOUND_STATE_OPEN = 1,  // stopped
    PE_SOUND_STATE_STOPPING = 2,
    PE_SOUND_STATE_PAUSED = 3,
    PE_SOUND_STATE_PLAYING = 4
};

// The sound ids the sound calls take; 0, 1 and 10 are mixer streams only.
inline constexpr u32 kPeSoundFirst = 2;
inline constexpr u32 kPeSoundLast = 9;
// Elements of the handle's sound arrays.
inline constexpr u32 kPeSoundSlots = 10;

// Data of PE_EVENT_SOUND_ENDED and PE_EVENT_SOUND_CLOSED.
struct PeSoundEventData {
    u32 context;  // soundContext of the sound
    u32 sound;    // its id
};
static_assert(sizeof(PeSoundEventData) == 8);

extern "C" {

// PE status. Ids outside 2 to 9: PE_INVALID_PARAM.
u32 PEiConfigureAMOpenSound(void* pe, const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG* config, u32 id);
u32 PEiConfigureAMPlaySound(void* pe, u32 id);  // starts an open sound or resumes a paused one
u32 PEiConfigureAMPauseSound(void* pe, u32 id);
// Waits up to 250 ms for the action task to report the sound stopped
// (closed); on time-out forces the state itself and still succeeds.
u32 PEiConfigureAMStopSound(void* pe, u32 id);
u32 PEiConfigureAMCloseSound(void* pe, u32 id);
// Queues one buffer of a streamed sound; waits up to 1 s in all for a free
// platform slot. The buffer belongs to the platform until it is reported done.
u32 PEiConfigureAMPushBuffer(void* pe, u32 id, const void* buffer, u32 size);
// Buffers of a streamed sound the platform finished since the last ask.
u32 PEiConfigureAMGetBufferDoneCount(void* pe, u32 id, u32* count);
u32 PEiConfigureAMSetSoundPosition(void* pe, u32 id, u32 position);
u32 PEiConfigureAMGetSoundPosition(void* pe, u32 id, u32* position);
// The state without the lock (PE_SOUND_STATE_*).
u32 PEiConfigureAMGetSoundState(void* pe, u32 id, u32* state);

// ---- for the audio-output callback and action task -------------------------
// They take no lock. Ids outside the handle's arrays are logged and ignored.

// True for a sound 2 to 9 that is fed with buffers (it has a buffer-done
// semaphore).
bool peiConfigSoundIsStreamed(const tagICONFIGUREHANDLE* handle, u32 id);
// A pushed buffer of sound `id` is done: wakes a waiting push (streamed
// sounds 2 to 9 only).
void peiConfigSoundBufferDone(tagICONFIGUREHANDLE* handle, u32 id);
// The sound came to its end or was stopped and needs no restart: open
// (stopped) again, PE_EVENT_SOUND_ENDED sent.
void peiConfigSoundEnded(tagICONFIGUREHANDLE* handle, u32 id);
// A streamed sound ran dry: the next push restarts it.
void peiConfigSoundRestartOnNextPush(tagICONFIGUREHANDLE* handle, u32 id);
// The platform reports sound `id` closed: for the sound now open, closed,
// its channels 0, its semaphore deleted, PE_EVENT_SOUND_CLOSED sent; a late
// report of an earlier use, or one of a sound someone else had on the
// number, changes nothing.
void peiConfigSoundClosed(tagICONFIGUREHANDLE* handle, u32 id);
// The callback could not pass a closed report of sound `id` on: it counts as
// taken. Deletes the semaphore when the sound is already closed (its close
// timed out) and nothing of ours is still to come.
void peiConfigSoundCloseDropped(tagICONFIGUREHANDLE* handle, u32 id);

// Teardown, after the tasks have ended: deletes every buffer-done semaphore
// still held and marks every sound closed.
void peiConfigSoundsRelease(tagICONFIGUREHANDLE* handle);

}  // extern "C"
