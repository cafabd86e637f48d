// The sub-picture renderer: the palettes, run-length decoding into an 8-bit
// indexed surface, and drawing onto the 1920 x 1080 ARGB sub-picture layer
// with the button highlight and per-line colour changes. Drawing and erasing
// change the back buffer and arm a one-tick flip timer, so that changes in
// quick succession end in one flip. The DirectFB objects are module-wide: one
// decoder exists at a time. A failed DirectFB call is logged and fails its
// caller.
#pragma once

#include "spu/spu_decoder.h"
#include "util/types.h"

extern "C" {

// Sets up the layer, the surfaces, palettes, flip timer and blit lock: 0 or -1.
int SPURenderHwInit(_tagSPU_DECODER* d);
// Clears and flips the layer and releases everything; 0.
int SPURenderHwUninit(void);

// Loads the DVD palette (Y, Cr, Cb triplets; at most 256 entries), then erases
// the shown area: 0; -1 when the erase fails; -2 for a null record.
int SPURenderSetPalette(_tagSPU_DECODER* d, const u8* entries, u32 byteCount);
// Set colour and set contrast commands: four nibbles, background in bits 3-0.
void SPURenderSetColor(_tagSPU_DECODER* d, u16 colours);
void SPURenderSetContrast(_tagSPU_DECODER* d, u16 contrasts);
// A highlight colour-contrast word into four colours (also loaded into the
// highlight palette); 0, -1 when the palette cannot be loaded.
int SPURenderSetHLIColorsDVD(_tagSPU_DECODER* d, u32 word, u32 out[4]);
// CHG_COLCON line-control data into the record's table: 0 or -1. Null data or
// fewer than 4 bytes only empties the table.
int SPURenderSetPixelControlData(_tagSPU_DECODER* d, const u8* data, u32 size);
// Decodes the unit's two fields into the indexed surface; 0, -1 on failure.
int SPURenderRLEDecodePxd(_tagSPU_DECODER* d);
// Draws the unit at its display area; 0, -1 on failure.
int SPURenderDraw(_tagSPU_DECODER* d);
// Clears the shown area: 0; -2 without a layer surface; -1 when DirectFB fails.
int SPURenderErase(_tagSPU_DECODER* d);
// The flip timer's callback: flips the layer surface; 0.
int SPUSurfaceFlip(void);

// For code outside the decoder that works on the sub-picture layer (stream
// control's refresh, source resolution and aspect): takes the blit lock while
// the renderer is set up, so that the layer surface is not replaced or drawn
// on under the renderer's hands. True when the lock was taken; only then is
// SPURenderReleaseLayer called. The caller holds neither "spusem" nor the
// blit lock, and calls no SPU* function in between.
bool SPURenderHoldLayer(void);
void SPURenderReleaseLayer(void);

// YCrCb to 0x00RRGGBB: full range for the DVD palette; studio range BT.601
// or BT.709 (the latter for extended units) through SPURenderYCrCbToRGB.
u32 SPURenderYCrCbToRGBFull(u8 y, u8 cr, u8 cb);
u32 SPURenderYCrCbToRGB601(u8 y, u8 cr, u8 cb);
u32 SPURenderYCrCbToRGB709(u8 y, u8 cr, u8 cb);
u32 SPURenderYCrCbToRGB(const _tagSPU_DECODER* d, u8 y, u8 cr, u8 cb);

}  // extern "C"
