// Line-control data of the change-colour-and-contrast command into the
// record's table: per range of rows, up to eight columns from which the four
// pixel values take other colours.
#include "spu/spu_render/spu_render.h"
#include "spu/spu_render/spu_render_internal.h"
#include "util/byte_reader.h"
#include "util/log.h"

using namespace spu_render;

namespace {

constexpr u32 kPointBytes = 6;

// Palette index (a nibble) and contrast (a nibble) into 0xAARRGGBB.
u32 PointColour(u32 index, u32 contrast) { return contrast * 16 << 24 | convertedPalette[index & 0xF]; }

void Empty(_tagSPU_DECODER* d) { d->lineControl[0].word = kSpuLineEnd; }

}  // namespace

extern "C" {

int SPURenderSetPixelControlData(_tagSPU_DECODER* d, const u8* data, u32 size) {
    if (!d) return -1;
    if (!data || size < 4) {
        Empty(d);
        return 0;
    }
    ByteReader in(std::span<const u8>(data, size));
    for (u32 i = 0; i < kSpuLineControlEntries; ++i) {
        tagSPU_LINE_CONTROL& entry = d->lineControl[i];
        entry.word = in.be32();
        if (entry.word == kSpuLineEnd) return 0;
        const u32 points = (entry.word >> 12) & 0xF;
        if (points == 0 || points > kSpuChangePoints) {
            AppLog("SPUDecoderSetPixelControlData(): BAD DATA: no changes in CHG_COLCON");
            Empty(d);
            return -1;
        }
        if (in.left() < points * kPointBytes) {
            AppLog("SPUDecoderSetPixelControlData() - Processing further will overrun our input buffer");
            Empty(d);
            return -1;
        }
        for (u32 p = 0; p < points; ++p) {
            tagSPU_CHANGE_POINT& point = entry.points[p];
            point.startColumn = in.be16() & 0x7FF;
            const u8 emphasisIndices = in.be8();
            const u8 patternIndices = in.be8();
            const u8 emphasisContrasts = in.be8();
            const u8 patternContrasts = in.be8();
            point.colours[0] = PointColour(patternIndices & 0xF, patternContrasts & 0xF);
            point.colours[1] = PointColour(patternIndices >> 4, patternContrasts >> 4);
            point.colours[2] = PointColour(emphasisIndices & 0xF, emphasisContrasts & 0xF);
            point.colours[3] = PointColour(emphasisIndices >> 4, emphasisContrasts >> 4);
        }
        // Data that stops without its end word ends the table here.
        if (in.left() < 4) {
            if (i + 1 < kSpuLineControlEntries) d->lineControl[i + 1].word = kSpuLineEnd;
            return 0;
        }
    }
    return 0;
}

}  // extern "C"
