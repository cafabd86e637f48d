// The check captured video must pass before it reaches an image decoder. The
// bytes come from the disc, and the decoders are built for MPEG-2 pictures
// up to 1920 x 1080: they must begin with an MPEG-2 sequence header naming a
// picture no larger than that.
#pragma once

#include "util/types.h"

inline constexpr u32 kCaptureMaxWidth = 1920;
inline constexpr u32 kCaptureMaxHeight = 1080;

// True when `data` begins with a sequence header of a picture from 1 x 1 to
// 1920 x 1080; otherwise logs why under `who` (the capturing task's name).
bool PeCapturedPictureAcceptable(const char* who, const u8* data, u32 size);
