// What a subtitle plug-in of the container-subtitle manager is to the
// manager: the head its record begins with, the frame record every frame
// atom carries, and the creators the manager picks by subtitle type.
//
// A plug-in allocates, zeroes and frees its whole record; its own state
// follows the head. Every operation answers MST_STATUS_OK or another status.
#pragma once

#include <directfb.h>

#include "decoder/batom.h"
#include "mst/mst.h"
#include "pe/pe_consumer/pe_types.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "util/types.h"

extern "C" {

struct MST_DECODE_CHANNEL;

struct MST_DECODER_PLUGIN {
    // Frees the record and all the plug-in holds; the result is ignored.
    u32 (*Delete)(MST_DECODER_PLUGIN* plugin);
    // attributes: the manager's copy, valid only during the call; the result
    // is ignored.
    u32 (*SetRenderAttributes)(MST_DECODER_PLUGIN* plugin,
                               const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* attributes);
    // Must set the frame record's end; may replace its start and set its
    // plug-in word.
    u32 (*Parse)(MST_DECODER_PLUGIN* plugin, batom_t frame);
    // Draws into the surface (just cleared to transparent black), may load
    // the palette and sets the three blit fields below. May be null: then
    // frames are never drawn.
    u32 (*Render)(MST_DECODER_PLUGIN* plugin, IDirectFBSurface* surface, IDirectFBPalette* palette,
                  batom_t frame);
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES streamAttributes;  // the creator's copy
    DFBSurfaceDescription surfaceDescription;                 // of the channel surface the manager makes
    DFBRectangle sourceRect;                                  // the part of the channel surface to show
    DFBRectangle destinationRect;  // where on the 1920 x 1080 layer (scaled to fit)
    DFBSurfaceBlittingFlags blittingFlags;
};

enum : u32 { MST_NO_TIME = 0xFFFFFFFF };

// The user data of every frame atom: the manager's record of the PES packet
// at the moment its payload became a frame. Times are 45 kHz ticks.
struct MST_FRAME_RECORD {
    u32 pluginWord;  // 0; the plug-in's own
    u32 parsed;      // 1 after a successful parse
    u32 start;       // PTS >> 1 when the PES header carries one, else MST_NO_TIME
    u32 end;         // MST_NO_TIME until the plug-in's parse sets it
    MST_DECODE_CHANNEL* channel;
    u32 startCode;  // 0x000001 followed by the stream id byte
    u16 packetLength;
    u16 headerLength;
    u16 payloadLength;
    u32 ptsFlag;
    u32 dtsFlag;
};

// The frame record an atom carries.
inline MST_FRAME_RECORD* MstFrameRecord(batom_t frame) {
    return static_cast<MST_FRAME_RECORD*>(batom_userdata(frame));
}

// channelIndex: the channel's place in the manager's table. Null when the
// plug-in cannot be made.
typedef MST_DECODER_PLUGIN* (*MST_PLUGIN_CREATOR)(const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes,
                                                  IDirectFB* dfb, u32 channelIndex);

// Subtitle types 0 and 1: DivX XSUB bitmaps with and without alpha.
MST_DECODER_PLUGIN* InitializeSubtitleHeader_Divx(const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes,
                                                  IDirectFB* dfb, u32 channelIndex);
// Subtitle type 2: plain UTF-8 text.
MST_DECODER_PLUGIN* InitializeSubtitleDecoder_MkvUTF8(
    const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes, IDirectFB* dfb, u32 channelIndex);
// Subtitle types 3 and 4: SSA and ASS scripts.
MST_DECODER_PLUGIN* InitializeSubtitleDecoder_MkvSSA(const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes,
                                                     IDirectFB* dfb, u32 channelIndex);

}  // extern "C"

namespace mst {
// The creators by subtitle type (0 to 4): puts one in a type's slot and
// returns the one it replaces (null outside the table). Tests stand their own
// plug-ins in here.
MST_PLUGIN_CREATOR ExchangePluginCreator(u32 type, MST_PLUGIN_CREATOR creator);
}  // namespace mst
