// The DVD-VR navigator's application interface as the adapter's tests see
// it: each call is answered from the script (vrm_adapter_doubles.h) and
// commands are kept, so no disc or "VRMThread" is needed. The reader's and
// engine's calls go to the recorder of nav_engine_calls.h. No tests here.
#include "vrm_adapter_doubles.h"

#include "core/vrm/vrm_app.h"
#include "core/vrm/vrm_app_thumbnail.h"
#include "doubles/nav_engine_calls_impl.h"
#include "usrapi/usrapi.h"

// One global holds both the scripted answers and the log of calls, so what one test leaves in it
// is seen by the next unless it is reset. Results and outputs are independent: a scripted failure
// code still comes with a filled out parameter. Playlist queries forward to the program ones and
// share their answers. Nothing here takes a lock.
VrmScript gVrm;

u32 VrmAppInitialize(const u32 params[3], void*, void*) {
    gVrm.startParams = {params[0], params[1], params[2]};
    return gVrm.initResult;
}
u32 VrmAppUnInitialize(void) { return gVrm.uninitResult; }
u32 VrmAppCommandHandler(u32 command, u32 argument) {
    gVrm.commands.push_back({command, argument});
    return gVrm.commandResult;
}
u32 VrmAppGetState(void) { return gVrm.state; }
i32 VrmAppGetPlayRate(void) { return gVrm.rate; }
u32 VrmAppGetRepeatMode(void) { return gVrm.repeat; }
u32 VrmAppGetCurrentPlaybackInformation(tagVRM_PLAYBACK_INFO* out) {
    *out = gVrm.info;
    return gVrm.infoResult;
}
u32 VrmAppGetVideoStreamInformation(u32 out[4]) {
    out[0] = out[1] = out[3] = 0;
    // Only this word depends on the script: 25 gives 1, any other rate, such as the default 30,
    // gives 0.
    out[2] = gVrm.fps == 25 ? 1u : 0u;
    return 0;
}
u32 VrmAppGetProgramEntryPointDuration(u8, u16 entryPoint, IFO_HMSF* out) {
    // Logged before the range check, so a query past the end is still recorded. With two durations
    // scripted, entry point 2 gets a zeroed time, yet the result is still epDurationResult.
    gVrm.epAsked.push_back(entryPoint);
    *out = entryPoint < gVrm.epDurations.size() ? gVrm.epDurations[entryPoint] : IFO_HMSF{};
    return gVrm.epDurationResult;
}
u32 VrmAppGetPlaylistEntryPointDuration(u8 playlist, u16 entryPoint, IFO_HMSF* out) {
    // The playlist number is dropped on the way, so epAsked cannot tell this query from a program
    // one.
    return VrmAppGetProgramEntryPointDuration(playlist, entryPoint, out);
}
u32 VrmAppGetProgramEntryPointNumbers(u8, u16* out) {
    *out = gVrm.epCount;
    return 0;
}
u32 VrmAppGetPlaylistEntryPointNumbers(u8 playlist, u16* out) {
    return VrmAppGetProgramEntryPointNumbers(playlist, out);
}
u32 VrmAppGetAudioStreamInformation(u8* count, VRM_AUDIO_RECORDS records) {
    *count = gVrm.audioCount;
    // All eight words are written whatever audioCount says, even when it is 0.
    for (int s = 0; s < 2; ++s)
        for (int w = 0; w < 4; ++w) records[s][w] = gVrm.audio[s][w];
    return 0;
}
u32 VrmAppGetCurrentAudioStreamInfo(u32* stream, u32* mode) {
    *stream = gVrm.stream;
    *mode = gVrm.mode;
    return 0;
}
u32 VrmAppSetOriginalAudioPreference(u32 value) {
    gVrm.originalAudioSet.push_back(value);
    return 0;
}
u32 VrmAppSetTemporarilyErasedCellPlaybackPreference(u32 value) {
    gVrm.erasedCellsSet.push_back(value);
    return 0;
}
u32 VrmAppRequestProgramThumbnail(u32, void*, u32, u32, u32, void*) { return 0; }
u32 VrmAppRequestPlaylistThumbnail(u32, void*, u32, u32, u32, void*) { return 0; }
extern "C" i32 UsrSendProhibitedEvent(u32, u32) {
    ++gVrm.prohibited;
    return 0;
}
