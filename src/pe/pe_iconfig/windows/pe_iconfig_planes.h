// Graphics planes beside the video windows: serialised display-layer
// reconfiguration, the stereoscopic configuration of the three presentation
// planes, the 3D offset sequence ids the main window applies to the graphics
// planes, clear rectangles on the sub-picture layer, one DirectFB surface
// lent out as plain memory, the capture buffers of the main window, the
// deprecated primary-display query and the media-header helpers.
//
// PEiConfigureSetPlaneConfiguration, PEiConfigureSetMetadataOffsetId,
// PEiConfigureAllocateGraphicsMemory and PEiConfigureReleaseGraphicsMemory,
// which stream control calls, are declared in pe_iconfig.h.
//
// Decisions recorded here:
// - A plane number of 3 or more is never used as an index: the offset-id
//   setter then only sets both window ids to 0xFF and remembers nothing.
// - A null configuration given to PEiConfigureSetSSConfiguration is refused
//   with PE_NULL_POINTER, as the getter refuses a null out pointer.
// - The capture-buffer acquire's four arguments are the platform's three
//   passed-through values and the buffer out.
// - The offset-id setter does not write the main window's settings back when
//   it could not read them.
// - A clear request the platform refuses gives the clear semaphore back at
//   once: no completion would ever come for it.
// - The graphics-memory line count is computed in 64 bits, so a size near
//   4 GiB is refused by DirectFB instead of wrapping into a small surface.
// - The offset-id setter and getter and the lock flag take the platform
//   mutex: the main window's settings record they rewrite is shared with the
//   scaling and the plane visibility on other tasks.
// - The graphics-memory allocation and release hold planeConfigMutex, so two
//   tasks asking at once cannot both create a surface (one would leak); not
//   the platform mutex, which stream control holds when it asks.
#pragma once

#include "decoder/bdvd_display.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

struct _tagPE_ICONFIGURE_MEDIA_STREAM_INFO;  // the repackaged-media consumer's media header
struct bdvd_repackage_header;

extern "C" {

enum : u32 { PE_ICONFIGURE_CLEAR_RECTS_MAX = 32 };

// A clear request as the caller gives it.
struct _tagPE_ICONFIGURE_CLEAR_RECT {
    u32 flag;  // only 1 counts as set
    u32 x;
    u32 y;
    u32 width;
    u32 height;
};
struct _tagPE_ICONFIGURE_CLEAR_RECTS {
    u32 count;  // at most 32
    _tagPE_ICONFIGURE_CLEAR_RECT rects[PE_ICONFIGURE_CLEAR_RECTS_MAX];
    u32 updateMode;  // 0 or 1
};
static_assert(sizeof(_tagPE_ICONFIGURE_CLEAR_RECTS) == 648);

// ---- stereoscopic plane configuration ----
// Plane 1 or 2 goes to the graphics configuration (graphics modes 1 and 2),
// plane 0 to the main display; needs stereoscopic mode.
u32 PEiConfigureSetSSConfiguration(void* pe, tag_PE_PRESENTATION_PLANE plane, const tag_PE_SS_CONFIG* config);
u32 PEiConfigureGetSSConfiguration(void* pe, tag_PE_PRESENTATION_PLANE plane, tag_PE_SS_CONFIG* config);

// ---- 3D offset sequence ids ----
// The main window's id of plane 1 or 2, 0xFF for another plane;
// PE_NULL_POINTER for a null out pointer.
u32 PEiConfigureGetMetadataOffsetId(tag_PE_PRESENTATION_PLANE plane, u8* id);
u32 PEiConfigureLockMetadataOffsetId(void* pe);
// Re-applies the remembered ids of planes 0, 1 and 2.
u32 PEiConfigureUnlockMetadataOffsetId(void* pe);

// ---- clear rectangles (advanced graphics mode) ----
// timeoutMs -1: wait forever for the previous request to complete; PE_TIMEOUT
// when the wait expired.
u32 PEiConfigureClearRect(void* pe, const _tagPE_ICONFIGURE_CLEAR_RECTS* rects, i32 timeoutMs);
// The platform's completion; context is the PE handle.
void peiConfigClearRectDone_cb(void* context);

// ---- capture buffers of the main window ----
u32 PEiConfigureCaptureBufferAcquire(void* pe, u32 argA, u32 argB, u32 argC, bdvd_capture_buffer** buffer);
u32 PEiConfigureCaptureBufferRelease(void* pe, bdvd_capture_buffer* buffer);
u32 PEiConfigureCaptureBufferConvertToCVF(void* pe, bdvd_capture_buffer* buffer, i32 argument);

// Deprecated: 1 while the analogue output is primary, else 0.
u32 PEiConfigureGetPrimaryDisplay(void* pe, u32* primary);

// ---- media headers of repackaged media ----
u32 PEiConfigureGetDefaultMediaHeaderAttributes(u32 mediaType, _tagPE_ICONFIGURE_MEDIA_STREAM_INFO* header);
u32 PEiConfigureConvertDRMediaHeader(const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO* header,
                                     bdvd_repackage_header* out);

}  // extern "C"
