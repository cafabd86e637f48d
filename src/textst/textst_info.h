// The text-subtitle module's handle and the module-wide storage that the
// module, the decoder task and the presentation controller task share. One
// module exists at a time; the decoder and the controller are single
// instances created with it.
#pragma once

#include <iconv.h>

#include <atomic>

#include "textst/textst_segments.h"
#include "util/types.h"

struct _IDirectFB;
struct _IDirectFBDisplayLayer;
struct _IDirectFBSurface;
struct _IDirectFBPalette;

// Times and dialog fields that hold nothing.
inline constexpr u32 kTextSTNoTime = 0xFFFFFFFF;
inline constexpr u32 kTextSTBufferBytes = 524288;  // the whole stream of one clip
inline constexpr u32 kTextSTPoolBytes = 32768;     // compositions and the dialog style set
inline constexpr u32 kTextSTMaxFonts = 255;
inline constexpr u8 kTextSTNoUserStyle = 255;
inline constexpr u32 kTextSTPaletteEntries = 256;
inline constexpr u8 kTextSTClearIndex = 255;

// Show modes.
enum : u32 { TEXTST_SHOW_FORCED = 0, TEXTST_SHOW_ALL = 1, TEXTST_SHOW_NONE = 2 };

struct TextSTFont {
    u8* data;
    u32 size;
};

struct tag_TextSTInfo {
    std::atomic<u32> state;     // TEXTST_STATE_STOPPED / _RUNNING (textst.h)
    std::atomic<u32> showMode;  // TEXTST_SHOW_*
    // Set by TextSTRun; the first of the decoder-event and command tasks to
    // bring a time takes it.
    std::atomic<u32> restartPending;
    tag_TextSTDSS* dss;
    u32 dssLoaded;
    u16 numberOfDialogs;
    u8* streamBuffer;
    u32 pool;
    u32 poolLock;
    // Serialises drawing on the view surfaces with every change and release
    // of the shown composition, so that each composition is released once:
    // the controller task and the module's callers (show, hide, erase at the
    // end time, stop, style and offset changes) all draw. Held around a
    // draw-and-record sequence, never across a wait on the controller.
    u32 drawLock;
    u32 bitmapBytes;  // under poolLock
    u32 fontCount;
    TextSTFont fonts[kTextSTMaxFonts];
    // 90 kHz; kTextSTNoTime = none. The decoder-event task writes the current
    // time, the controller task the next start and the shown end.
    std::atomic<u32> currentTime;
    std::atomic<u32> nextDialogStart;
    std::atomic<u32> shownDialogEnd;
    u32 timeBase;
    u32 clipInTime;
    u32 clipOutTime;
    u32 collectedBytes;
    u32 bytesMissing;
    _IDirectFB* dfb;
    _IDirectFBSurface* firstView;
    _IDirectFBSurface* secondView;
    _IDirectFBDisplayLayer* layer;
    _IDirectFBPalette* palette;
    u32 planeWidth;
    u32 planeHeight;
    // Read by the decoder and controller tasks while the callers set them.
    std::atomic<u8> userStyle;  // kTextSTNoUserStyle = none
    std::atomic<u32> colorSpace;
    iconv_t converter;  // null when none
    tag_TextSTCompInfo* shownComposition;
    u8 stereoscopic;
    u8 regionOffsetsValid;
};

// The bytes collected so far, for the segment readers.
inline std::span<const u8> TextSTCollected(const tag_TextSTInfo* info) {
    return {info->streamBuffer, info->collectedBytes};
}
