// Video positioning of the playback-control interface: where the primary
// and the picture-in-picture video go on the output, as the BD-J module sets
// them and playlist control applies them, the display settings the module
// manager passes in, and the base view shown to both eyes.
//
// Window 1 is the primary video; the output configuration treats any other
// number as the picture-in-picture window. Results: 0 success, -1 no engine
// ("<fn>: playback control engine not created!") or a refusal of the output
// configuration, -2 a null output pointer where the comment says so.
#pragma once

#include <cstddef>

#include "os/os_types.h"

// The keep-resolution configuration the BD-J module fills; its layout is the
// module's, byte for byte.
struct tagPBC_KEEP_RESOLUTION_CONFIG {
    u16 baseWidth;     // must be non-zero
    u16 baseHeight;    // must be non-zero
    u32 positioned;    // 1: place the video at the factors below, otherwise at 0, 0
    float horizontal;  // position as a fraction of the base width
    float vertical;    // position as a fraction of the base height
    u32 kept[2];       // not interpreted
};
static_assert(sizeof(tagPBC_KEEP_RESOLUTION_CONFIG) == 24);
static_assert(offsetof(tagPBC_KEEP_RESOLUTION_CONFIG, baseHeight) == 2);
static_assert(offsetof(tagPBC_KEEP_RESOLUTION_CONFIG, positioned) == 4);
static_assert(offsetof(tagPBC_KEEP_RESOLUTION_CONFIG, horizontal) == 8);
static_assert(offsetof(tagPBC_KEEP_RESOLUTION_CONFIG, vertical) == 12);
static_assert(offsetof(tagPBC_KEEP_RESOLUTION_CONFIG, kept) == 16);

extern "C" {

// ---- modes and display settings ----
// 0; -2 null out; -1 no engine.
int PlayCtrlVPCGetFullScreenMode(u32* out);
// Mode 0 is refused (-1) while a playlist with secondary video plays.
int PlayCtrlVPCSetFullScreenMode(u32 mode);
int PlayCtrlVPCGetKeepResolution(u32* out);
// on 1 needs the configuration (-2 null, -1 a zero base size) and is refused
// (-1) while a playlist with secondary video plays; the configuration is
// copied.
int PlayCtrlVPCSetKeepResolution(u32 on, const tagPBC_KEEP_RESOLUTION_CONFIG* config);
// The host's output video format and display aspect-ratio codes.
int PlayCtrlVPCGetVideoFormat(u32* out);
int PlayCtrlVPCSetVideoFormat(u32 format);
int PlayCtrlVPCGetAspectRatio(u32* out);
int PlayCtrlVPCSetAspectRatio(u32 aspect);
// The host video-format code of the playing primary video.
int PlayCtrlVPCGetSourceVideoFormat(u32* out);

// ---- the primary video's layout ----
// out 1 when the window fills the output. 0; -1; -2 null out.
int PlayCtrlVPCIsVideoFullScreen(u32 window, u32* out);
// Source and destination rectangles of the primary video's default layout.
int PlayCtrlVPCGetDefaultScaling(u32* sourceX, u32* sourceY, u32* sourceWidth, u32* sourceHeight,
                                 u32* destinationX, u32* destinationY, u32* destinationWidth,
                                 u32* destinationHeight);

// ---- window queries and settings ----
// out 0, without an engine too; -2 null out.
int PlayCtrlVPCGetPositioningCapability(u32 window, u32* out);
// out 0: the secondary video is not kept in step during trick play.
int PlayCtrlVPCIsPIPSyncedDuringTrickplay(u32* out);
int PlayCtrlVPCGetVideoPosition(u32 window, i32* x, i32* y);
int PlayCtrlVPCSetVideoPosition(u32 window, i32 x, i32 y);
// Window size divided by input size.
int PlayCtrlVPCGetScalingFactors(u32 window, float* horizontal, float* vertical);
int PlayCtrlVPCSetScalingFactors(u32 window, float horizontal, float vertical);
// Areas as left, top, right, bottom: the window's own, and as cut by the
// output.
int PlayCtrlVPCGetTotalVideoArea(u32 window, i32* left, i32* top, i32* right, i32* bottom);
int PlayCtrlVPCGetActiveVideoArea(u32 window, i32* left, i32* top, i32* right, i32* bottom);
int PlayCtrlVPCGetTotalVideoAreaOnScreen(u32 window, i32* left, i32* top, i32* right, i32* bottom);
int PlayCtrlVPCGetActiveVideoAreaOnScreen(u32 window, i32* left, i32* top, i32* right, i32* bottom);
// The part of the decoded picture shown, as left, top, right, bottom; an
// inverted region is refused (-1).
int PlayCtrlVPCSetClipRegion(u32 window, i32 left, i32 top, i32 right, i32 bottom);
int PlayCtrlVPCGetClipRegion(u32 window, i32* left, i32* top, i32* right, i32* bottom);
// The first output receives the height, the second the width.
int PlayCtrlVPCGetInputVideoSize(u32 window, u32* height, u32* width);
int PlayCtrlVPCGetVideoSize(u32 window, u32* height, u32* width);
// Shows the source rectangle of the picture in the destination rectangle of
// the output, then shows or hides the subtitles for the new layout.
int PlayCtrlVPCScaleSourceWindowToDestinationWindow(u32 window, u32 sourceX, u32 sourceY, u32 sourceWidth,
                                                    u32 sourceHeight, u32 destinationX, u32 destinationY,
                                                    u32 destinationWidth, u32 destinationHeight);
// Whether that request applies unchanged (0) or not (-1); the eight values as
// the configuration would apply them are written out in either case, and
// every output pointer must be valid.
int PlayCtrlVPCCanScaleSourceWindowToDestinationWindow(u32 window, u32 sourceX, u32 sourceY, u32 sourceWidth,
                                                       u32 sourceHeight, u32 destinationX, u32 destinationY,
                                                       u32 destinationWidth, u32 destinationHeight,
                                                       u32* outSourceX, u32* outSourceY, u32* outSourceWidth,
                                                       u32* outSourceHeight, u32* outDestinationX,
                                                       u32* outDestinationY, u32* outDestinationWidth,
                                                       u32* outDestinationHeight);
int PlayCtrlVPCGetIsPanAndScan(u32 window, u32* out);
// The scaler offers no list of discrete factors: -1 always.
int PlayCtrlVPCGetVerticalScalingFactorsArray(u32 window, float* factors, u32* count);
int PlayCtrlVPCGetHorizontalScalingFactorsArray(u32 window, float* factors, u32* count);
int PlayCtrlVPCGetArbitraryVerticalScalingCapability(u32 window, u32* supported, float* minimum,
                                                     float* maximum);
int PlayCtrlVPCGetArbitraryHorizontalScalingCapability(u32 window, u32* supported, float* minimum,
                                                       float* maximum);

// ---- picture-in-picture metadata and base view ----
// out 1 while the playlist's picture-in-picture metadata places the
// secondary video (PSR 14 bits 24-27 clear).
int PlayCtrlVPCIsPIPMetaDataProcessingOn(u32* out);
// on 1 turns it on, anything else off; the secondary video is placed again
// in every case.
int PlayCtrlVPCSetPIPMetaDataProcessingOn(u32 on);
// out 1 while any requester has the base view shown to both eyes.
int PlayCtrlVPCIsStereoVideoBB(u8* out);
int PlayCtrlVPCSetStereoVideoBB(u32 on);

}  // extern "C"
