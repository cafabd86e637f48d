#include "spu/spu_render/spu_render.h"

extern "C" {
int SPURenderHwInit(_tagSPU_DECODER*) { return -1; }
int SPURenderHwUninit(void) { return 0; }
int SPURenderSetPalette(_tagSPU_DECODER* d, const u8*, u32) { return d ? 0 : -2; }
void SPURenderSetColor(_tagSPU_DECODER*, u16) {}
void SPURenderSetContrast(_tagSPU_DECODER*, u16) {}
int SPURenderSetHLIColorsDVD(_tagSPU_DECODER*, u32, u32 out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = 0;
    return 0;
}
int SPURenderSetPixelControlData(_tagSPU_DECODER*, const u8*, u32) { return 0; }
int SPURenderRLEDecodePxd(_tagSPU_DECODER*) { return -1; }
int SPURenderDraw(_tagSPU_DECODER*) { return -1; }
int SPURenderErase(_tagSPU_DECODER*) { return -2; }
int SPUSurfaceFlip(void) { return 0; }
u32 SPURenderYCrCbToRGBFull(u8, u8, u8) { return 0; }
u32 SPURenderYCrCbToRGB601(u8, u8, u8) { return 0; }
u32 SPURenderYCrCbToRGB709(u8, u8, u8) { return 0; }
u32 SPURenderYCrCbToRGB(const _tagSPU_DECODER*, u8, u8, u8) { return 0; }
}  // extern "C"
