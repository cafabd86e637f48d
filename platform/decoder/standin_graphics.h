// Inspection and control of the stand-in's graphics, for tests and the host.
// Not part of the platform contract.
//
// Behaviour the engine sees:
// - bdvd_dfb_ext_open brings up Debian's DirectFB with its dummy system
//   (headless: no terminal, no signal handlers, no banner) and hands out its
//   one IDirectFB interface. Through that interface, GetDisplayLayer also
//   knows the ids of the platform layers (kSubpictureLayerId, kPgLayerId,
//   kIgLayerId), and every surface made by CreateSurface, by a surface
//   manager or taken from a layer is the stand-in's, so that it can be
//   accounted for and written to a PNG file.
// - A platform layer is 1920 x 1080 (8-bit indexed for PG and IG, ARGB for
//   the sub-picture layer) until configured. Its view 1 surface is the
//   layer's surface (GetSurface), view 2 a second surface of the same
//   configuration; both stay the same surface objects when the layer is
//   reconfigured (their size, format and buffers change, their palette is
//   kept), and a new configuration starts with all pixels 0.
// - A blit from one 8-bit indexed surface to another copies the indices, as
//   the chip's blitter does, whatever the two palettes hold.
// - Clear rectangles are filled with transparency (index 255 on an indexed
//   layer, 0 on others) on the view surfaces of the layer by the graphics
//   task "bdvd_gfx", which then calls done once; update mode 1 also flips
//   the surfaces. A request still queued when its layer closes is dropped
//   without a call.
// - Memory handles (back-buffer contexts) address the surface's back buffer;
//   both addresses of bdvd_graphics_get_surface_address are that memory.
// - The run-length decoder decodes the BD object format into the
//   hardware-locked 8-bit indexed destination; it answers non-zero when the
//   codes do not fill the object exactly (so that the engine's software
//   decoder reports it), or when FailRleDecodes is set.
// - Memory fonts are loaded from a temporary file: this DirectFB's font
//   loader cannot take a font from memory.
// - Every font, from CreateFont or a memory font, counts as live until its
//   last Release (a surface that holds it through SetFont holds a reference).
// - Every failed DirectFB call is logged ("app <time> bdvd: ...") and fails
//   the call that made it.
#pragma once

#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"

struct _IDirectFBSurface;

namespace standin::graphics {

// DirectFB layer ids of the platform layers (the dummy system's own layer is 0).
constexpr u32 kSubpictureLayerId = 1;
constexpr u32 kPgLayerId = 2;
constexpr u32 kIgLayerId = 3;

struct ViewOffset {
    bool set = false;
    i32 direction = 0;
    u32 value = 0;
};

struct LayerRecord {
    bool open = false;
    u32 id = 0;
    bdvd_dfb_ext_layer_kind kind = bdvd_dfb_ext_layer_pg;
    // The DirectFB configuration as last set (flags DLCONF_ALL once set).
    u32 width = 0;
    u32 height = 0;
    u32 pixelformat = 0;
    u32 buffermode = 0;
    u32 options = 0;
    u32 surfaceCaps = 0;
    u32 configurations = 0;  // successful SetConfiguration calls
    u32 cooperativeLevel = 0;
    int level = 0;
    u8 background[4] = {0, 0, 0, 0};  // a, r, g, b
    u32 backgroundMode = 0;
    int screen[4] = {0, 0, 0, 0};  // x, y, w, h in pixels, by SetScreenPosition or SetScreenRectangle
    float screenLocation[4] = {0, 0, 1, 1};  // x, y, w, h as fractions of the screen, by SetScreenLocation
    int source[4] = {0, 0, 0, 0};
    int lockDepth = 0;      // bdvd_dfb_ext_layer_lock minus unlock
    u32 stereoType = 0;     // 0 until set
    ViewOffset offsets[2];  // views 1 and 2
    int interfaceRefs = 0;  // references the engine holds on the layer interface
    u32 flips = 0;          // flips of the layer's view surfaces (Flip calls and update-mode-1 clears)
};

struct SurfaceManagerRecord {
    u32 heapSize = 0;
    u32 auxSize = 0;
    u32 strategy = 0;
    u64 usedBytes = 0;
    u64 peakBytes = 0;
    u32 liveSurfaces = 0;
    u32 created = 0;
    u32 refused = 0;  // heap used up
};

struct RleChannelRecord {
    u32 channel = 0;
    u32 bufferSize = 0;
    bool callerRing = false;
    u32 decodes = 0;
    u32 failures = 0;
};

struct RleDecodeRecord {
    u32 channel = 0;
    u32 length = 0;
    u32 width = 0;
    u32 height = 0;
    u32 produced = 0;  // pixels written by codes
    int result = 0;
};

struct VideoRecord {
    u32 status = 0;
    u32 pts = 0;
    u32 rate = 0;
    u32 statusCalls = 0;
    u32 ptsCalls = 0;
    u32 rateCalls = 0;
};

struct VideoMode {
    u32 width = 0;
    u32 height = 0;
    u32 bpp = 0;
    u32 packing = 0;      // 0 plain SetVideoMode
    bool packed = false;  // through bdvd_dfb_ext_set_video_mode_and_packing_format
    int result = 0;
};

struct ClearRecord {
    u64 sequence = 0;
    bdvd_dfb_ext_layer_kind kind = bdvd_dfb_ext_layer_pg;
    u32 count = 0;
    u32 enabled = 0;  // rectangles with the flag set
    u32 updateMode = 0;
    bool done = false;     // cleared and called back
    bool dropped = false;  // its layer closed first
};

// What the closes (bdvd_dfb_ext_close, layer closes, surface manager
// releases, bdvd_uninit) found still held, added up over the process: tests
// compare before and after.
struct Leaks {
    u32 surfaces = 0;         // surfaces the engine had not released
    u32 layerInterfaces = 0;  // layer interfaces the engine had not released
    u32 managers = 0;
    u32 rleChannels = 0;
    u32 layers = 0;         // platform layers not closed
    u32 fonts = 0;          // fonts the engine had not released when DirectFB closed
    bool directfb = false;  // DirectFB left open
};

struct Live {
    bool directfb = false;
    bool task = false;
    u32 layers = 0;
    u32 layerInterfaces = 0;
    u32 surfaces = 0;  // surfaces handed out and not yet released (layer views included)
    u32 managers = 0;
    u32 handles = 0;  // memory handles
    u32 rleChannels = 0;
    u32 pendingClears = 0;
    u32 fonts = 0;  // fonts from CreateFont and memory fonts not yet released
};

Live LiveObjects();
Leaks LeaksFound();

// A platform layer's record; `open` false when the kind is not open.
LayerRecord Layer(bdvd_dfb_ext_layer_kind kind);
std::vector<SurfaceManagerRecord> SurfaceManagers();  // live ones
std::vector<RleChannelRecord> RleChannels();          // live ones
std::vector<RleDecodeRecord> RleDecodes();
VideoRecord Video();
std::vector<VideoMode> VideoModes();
std::vector<ClearRecord> Clears();
u32 Defrags();
u32 Completes();
u32 MemoryFonts();  // fonts made by bdvd_dfb_ext_create_memory_font
u32 OpenMode();     // the mode of the last bdvd_dfb_ext_open

// Test control: every run-length decode fails (the engine then decodes in software).
void FailRleDecodes(bool fail);

// Writes the front buffer (what is shown) of a surface to a PNG file: an
// 8-bit indexed surface as a palette image with its alpha, ARGB as RGBA with
// the bytes as stored (premultiplied surfaces stay premultiplied), any other
// format converted to ARGB by DirectFB. false, with a log line, on failure.
bool WritePng(_IDirectFBSurface* surface, const std::string& path);
// The same for view 1 or 2 of an open platform layer.
bool WriteLayerPng(bdvd_dfb_ext_layer_kind kind, u32 view, const std::string& path);
// Any picture as an RGB PNG: `rgb` holds `height` rows of `stride` bytes, 3 a
// pixel. false with `why` set when the file cannot be written.
bool WriteRgbPng(const std::string& path, u32 width, u32 height, const u8* rgb, size_t stride,
                 std::string& why);
// A picture of 0xAARRGGBB words (a thumbnail the engine decoded into a
// caller's buffer), `width` words a row, as an RGBA PNG; false with `why` set
// when the file cannot be written.
bool WriteArgbPng(const std::string& path, u32 width, u32 height, const u32* argb, std::string& why);

// What view 1 or 2 of an open platform layer shows (its front buffer), one
// 0xAARRGGBB word a pixel, rows top to bottom; an 8-bit indexed layer's pixels
// are its palette's entries. false, with a log line, when the layer has no
// such view or is of another format.
struct LayerPixels {
    u32 width = 0;
    u32 height = 0;
    std::vector<u32> argb;
    u32 at(u32 x, u32 y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};
bool ReadLayerPixels(bdvd_dfb_ext_layer_kind kind, u32 view, LayerPixels* out);

}  // namespace standin::graphics
