// What playlist start learns from the whole loaded playlist before it plays
// an item: whether it carries secondary audio or video, and which clip files
// it needs, in the order their clip information is loaded.
#pragma once

#include <functional>

#include "os/os_types.h"

// Bit 0: some play item has secondary audio entries; bit 1: secondary video.
inline constexpr u32 kPbcPipSecondaryAudio = 1;
inline constexpr u32 kPbcPipSecondaryVideo = 2;
inline constexpr u32 kPbcPipUnreadable = 4;

// The picture-in-picture content bits, or kPbcPipUnreadable.
u32 pbcplctrlGetPipMode();

// The database call that stopped a walk over the playlist's clips.
enum class PbcClipWalkFailure { None, PlayItemCount, SubPathCount, PlayItem, SubPath, Visitor };

struct PbcClipWalk {
    u32 clips;  // names handed to the visitor before the walk ended
    PbcClipWalkFailure failure;
};

// Hands every clip name the playlist needs to `visit` (five characters, not
// terminated): each play item's clip, the clips of its further angles, each
// sub-play-item's clip and its further clip entries. A visitor answering
// false ends the walk with PbcClipWalkFailure::Visitor.
PbcClipWalk pbcPLCtrlWalkClips(const std::function<bool(const char* name)>& visit);

// The number of clip-information files the playlist needs; what was reached
// when the database fails part-way (logged).
u32 pbcPLCtrlGetNumberOfClips();
