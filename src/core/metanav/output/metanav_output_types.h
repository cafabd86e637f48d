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

// ---- audio outputs ----
typedef u32 tag_ZEBU_PCM_DOWNSAMPLE;
typedef u32 tag_ZEBU_CROSSOVER_FREQUENCY;
typedef u32 tag_ZEBU_DOWNMIX_MODE;              // 0, 1, 2
typedef u32 _tagZEBU_AUDIO_SPEAKER_TEST_NOISE;  // 0 to 2
typedef u32 _tagZEBU_AUDIO_SPEAKER;             // 0 to 8

// Per speaker, in the order left, right, center, left surround, right
// surround, LFE, left back, right back.
struct tag_ZEBU_SPEAKER_SETTING {
    u32 size;
    u8 distance;
    u8 volume;  // percent
};
struct tag_ZEBU_SPEAKER_SETTINGS {
    tag_ZEBU_SPEAKER_SETTING speaker[8];
};
static_assert(sizeof(tag_ZEBU_SPEAKER_SETTINGS) == 64);

// Word for word the configuration's downmix coefficient record.
struct tag_ZEBU_DOWNMIX_SETTINGS {
    u32 words[15];  // word 0 the downmix mode
};
static_assert(sizeof(tag_ZEBU_DOWNMIX_SETTINGS) == 60);

struct tag_ZEBU_DRC_SETTINGS {
    u32 mode;
    u8 scale1;  // percent
    u8 scale2;
};

struct tag_ZEBU_DIALOG_NORM_SETTINGS {
    u32 mode;
    u8 value;
};

struct tag_ZEBU_AUDIO_ENCODER_SETTINGS {
    u32 format;
    u32 channelMode;
    u32 bitDepth;
};

// ---- video outputs ----
typedef u32 tag_ZEBU_TV_TYPE;        // 0 to 5
typedef u32 ZEBU_ASPECT_RATIO;       // 0 to 4, 3 16:9
typedef u32 _tagZEBU_POSTPROC_MODE;  // 0 to 3
typedef u32 _tagZEBU_COLOR_DEPTH;
typedef u32 _tag_ZEBU_COLOR_SPACE;
typedef u32 _tag_ZEBU_FILM_MODE;  // 0, 1

// The HDMI output as the host sees it; words 1 to 7 only filled while word 0
// (output active) is non-zero.
struct ZEBU_HDMI_VIDEO_SETTINGS {
    u32 active;
    u32 hdmi;             // 1 HDMI, 0 DVI
    u32 format;           // ZEBU_VIDEO_FORMAT
    u32 colorSpace;       // 0 to 6
    u32 colorimetry;      // 0 to 2
    u32 colorDepth;       // 0 to 3
    u32 pixelRepetition;  // 0 to 3
    u32 threeD;
};
static_assert(sizeof(ZEBU_HDMI_VIDEO_SETTINGS) == 32);
