// Steps the VOB plays share with the entry actions and the stream set-ups;
// all run on "VRMThread", the Fill* ones under the data semaphore.
#pragma once

#include "core/vrm/smm/vrm_smm.h"
#include "dr/dr_base/dr.h"
#include "util/types.h"

namespace vrmcell {

struct MovieAudio {
    u32 stream = 0;
    u32 mode = 4;  // the channel mode recorded in the context
    u32 coding = 0;
    u32 channels = 0;
    u32 id = 0;
    u32 subId = 0;
};

struct MovieFill {
    i32 rate;
    u32 requestCode;
    u32 continuation;
    u32 streamsChanged;
    u64 curTime;
    MovieAudio audio;
};

struct StillFill {
    i32 rate;
    u32 requestCode;
    u32 continuation;
    u32 audioType;
    u32 audioKind;  // 0 original, 1 additional, 2 none
    bool withAudioOffset;
};

// The 60-byte movie stream information, or null for a number outside the
// table.
const u8* MVobSti(u8 sti);
// Entry `still` (from 1) of the current S_VOG, or null outside it.
const IFO_SVOB_ENT* SVobEntry(u32 still);
u32 SVobTvSystem(u8 sti);
u32 ProgramCells(u32 playlist, u32 number);
// Audio stream and dual-mono mode of the current movie cell; logs the line
// and answers false when its attributes cannot be read.
bool ChooseMovieAudio(const char* failLine, MovieAudio* out);
void FreeContext(tagVRM_PLAY_CONTEXT* ctx);
u32 RebuildTrickTable(u32 slot);
void FillMovie(tagVRM_PLAY_CONTEXT* ctx, const MovieFill& fill);
void MovieLookAhead(tagVRM_PLAY_CONTEXT* ctx, const tagVRM_NEXT_CELL& next);
bool CopyMovieEntryPoints(tagVRM_PLAY_CONTEXT* ctx, u16 count);
bool CopyStillEntryPoints(tagVRM_PLAY_CONTEXT* ctx, u16 count);
void MovieRequest(_tagDR_PARAMS_VRM* req, u32 slot);
// DRPlay of `req` for `ctx`, unless the range would read past the end of its
// VRO file: the disc's tables give the sectors, and a damaged table must not
// send the reader outside the file. That is logged and refused (-1), as the
// reader refuses a play.
i32 PlayInsideFile(_tagDR_PARAMS_VRM* req, void* ctx);
// playlistAllowed: a playlist joins only where its start meets the previous
// request's end; the entry action never joins a playlist.
void SeamlessJoin(_tagDR_PARAMS_VRM* req, bool playlistAllowed);
bool FillStill(tagVRM_PLAY_CONTEXT* ctx, const StillFill& fill);
void StillLookAhead(tagVRM_PLAY_CONTEXT* ctx, const tagVRM_NEXT_CELL& next);
u32 StillAudioKind(u32 audioType);
void StillAudioRequest(_tagDR_PARAMS_VRM* req, u32 kind, u64 offset);
u32 FailWithStatus(const char* line);

// Stream set-ups of the entry actions, used again between movie and still
// cells; each logs its line and answers false when the attributes cannot be
// read. Kind of still audio: 0 original, 1 additional.
bool AddStillAudio(u32 kind, u8 sVobSti, u8 sAaSti, const char* failLine, u32* channels);
bool AddStillVideo(u8 sti, const char* line);
bool AddMovieStreams(const char* videoLine, const char* audioLine, MovieAudio* audio);

}  // namespace vrmcell
