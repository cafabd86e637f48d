// Host records and codes of the engine's video and audio output settings.
#pragma once

#include "util/types.h"

typedef u32 ZEBU_DIGITAL_AUDIO_MODE;
typedef u32 tag_ZEBU_AUDIO_NEO6_MODE;
typedef u32 tagZEBU_ZOOM_LEVEL;  // 1 to 4
typedef u32 tagZEBU_ZOOM_DIRECTION;

struct _tagZEBU_SCALING_RECT {
    u32 x;
    u32 y;
    u32 width;
    u32 height;
};

// A navigator's video attributes of one stream; word 1 is the video format.
struct tagZEBU_VIDEO_ATTR {
    u32 codingType;
    u32 videoFormat;  // ZEBU_VIDEO_FORMAT
    u32 aspectRatio;
    u32 reserved[5];
};
