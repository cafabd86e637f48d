// Run-length decoding of a unit's two interlaced fields into the indexed
// surface: the top field gives rows 0, 2, 4 ..., the bottom field 1, 3, 5 ...
#include <algorithm>
#include <cstring>

#include "os/os.h"
#include "spu/spu_render/spu_render.h"
#include "spu/spu_render/spu_render_internal.h"
#include "util/log.h"

using namespace spu_render;

namespace {

constexpr const char* kSourceFile = "src/spu/spu_render/spu_render_rle.cpp";
constexpr u32 kStandardHeader = 4;   // size and first-sequence offset, 16 bits each
constexpr u32 kExtendedHeader = 10;  // 0, then both as 32 bits
constexpr u32 kMaxPixels = kSpuLayerWidth * kSpuLayerHeight - 1;

// One field's read position in nibbles, bounded by the end of the pixel data.
class NibbleCursor {
public:
    NibbleCursor(const u8* data, u32 offset, u32 end)
        : data_(data), pos_(u64{offset} * 2), end_(u64{end} * 2) {}
    bool atEnd() const { return pos_ >= end_; }
    u32 next() {
        const u8 byte = data_[pos_ / 2];
        const u32 v = pos_ % 2 == 0 ? byte >> 4 : byte & 0xF;
        ++pos_;
        return v;
    }
    void alignToByte() { pos_ += pos_ % 2; }

private:
    const u8* data_;
    u64 pos_;
    u64 end_;
};

// One code: 4, 8, 12 or 16 bits; false when the data ends inside it.
bool ReadCode(NibbleCursor& c, u32* code) {
    u32 v = 0;
    for (u32 nibbles = 0; nibbles < 4; ++nibbles) {
        if (c.atEnd()) return false;
        v = v << 4 | c.next();
        // A code is complete once its value reaches 4, 16 or 64 after 1, 2 or 3 nibbles.
        if (v >= (1u << (2 * nibbles + 2))) break;
    }
    *code = v;
    return true;
}

struct Target {
    u8* pixels;
    int pitch;
    u32 width;   // of the surface
    u32 height;  // of the surface
};

void Decode(const _tagSPU_DECODER* d, u32 end, const Target& out) {
    const u32 lineWidth = Clip(d->area, 0xFFFFFFFFu, 0xFFFFFFFFu).w;  // the bitmap's line, even off the layer
    if (lineWidth == 0) return;
    NibbleCursor fields[2] = {{d->buffer, d->topFieldOffset, end}, {d->buffer, d->bottomFieldOffset, end}};
    u32 field = 0;
    u32 row = 0;
    u32 x = 0;
    u32 written = 0;
    // Rows stop at the surface's last one: a narrow area holds far more rows
    // than the pixel count alone would stop.
    while (row < out.height && written <= kMaxPixels) {
        u32 code = 0;
        if (!ReadCode(fields[field], &code)) break;
        u32 run = code >> 2;
        const u8 value = static_cast<u8>(code & 3);
        if (run == 0) run = lineWidth - x;
        if (x + run > d->lineWidthLimit) {
            AppLog("%s, %d: invalid line length\n", kSourceFile, __LINE__);
            run = lineWidth - x;
        }
        run = std::min(run, lineWidth - x);
        if (x < out.width) {
            const u32 shown = std::min(run, out.width - x);
            std::memset(out.pixels + static_cast<std::size_t>(row) * out.pitch + x, value, shown);
        }
        x += run;
        written += run;
        if (x >= lineWidth) {
            fields[field].alignToByte();
            field ^= 1;
            ++row;
            x = 0;
        }
    }
}

// The end of the pixel data (the first display-control sequence), or 0 when
// the unit's offsets do not leave its fields inside it.
u32 PixelDataEnd(const _tagSPU_DECODER* d) {
    const u32 header = d->extended ? kExtendedHeader : kStandardHeader;
    const u32 end = d->dcsqOffset;
    if (end > d->unitSize || end > kSpuBufferSize || end < header) return 0;
    for (u32 offset : {d->topFieldOffset, d->bottomFieldOffset})
        if (offset < header || offset > end) return 0;
    return end;
}

}  // namespace

extern "C" {

int SPURenderRLEDecodePxd(_tagSPU_DECODER* d) {
    if (!d || !d->buffer) return -1;
    const u32 end = PixelDataEnd(d);
    if (end == 0) {
        AppLog(
            "SPURenderRLEDecodePxd: field offsets %u, %u lie outside the pixel data (first sequence at %u)\n",
            d->topFieldOffset, d->bottomFieldOffset, d->dcsqOffset);
        return -1;
    }
    if (!SPURLESurfaceManager) return -1;
    // The layer surface lets go of its blit source and the old indexed
    // surface goes in one step under the blit lock (see spu_render_internal.h).
    const bool locked = blitLock != 0;
    if (locked) OS_SemTakeTrack(blitLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    if (WexaSPSurface) SPU_DFB(WexaSPSurface->ReleaseSource(WexaSPSurface));
    if (SPURLESurface) SPURLESurface->Release(SPURLESurface);
    SPURLESurface = nullptr;
    if (locked) OS_SemGive(blitLock);

    DFBSurfaceDescription description{};
    description.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT |
                                                                DSDESC_PIXELFORMAT | DSDESC_CAPS);
    description.width = static_cast<int>(kSpuLayerWidth);
    description.height = static_cast<int>(kSpuLayerHeight);
    description.pixelformat = DSPF_LUT8;
    description.caps = static_cast<DFBSurfaceCapabilities>(DSCAPS_VIDEOONLY | DSCAPS_PREMULTIPLIED);
    if (!SPU_DFB(
            bdvd_dfb_surface_manager_create_surface(SPURLESurfaceManager, &description, &SPURLESurface))) {
        SPURLESurface = nullptr;
        return -1;
    }
    int width = 0;
    int height = 0;
    void* data = nullptr;
    int pitch = 0;
    if (!SPU_DFB(SPURLESurface->GetSize(SPURLESurface, &width, &height)) ||
        !SPU_DFB(SPURLESurface->Lock(SPURLESurface, DSLF_WRITE, &data, &pitch)))
        return -1;
    const Target target{static_cast<u8*>(data), pitch, static_cast<u32>(width), static_cast<u32>(height)};
    // What the codes leave unwritten shows as background, not as old memory.
    const Area area = Clip(d->area, target.width, target.height);
    for (u32 row = 0; row < area.h; ++row)
        std::memset(target.pixels + static_cast<std::size_t>(row) * pitch, 0, area.right());
    Decode(d, end, target);
    return SPU_DFB(SPURLESurface->Unlock(SPURLESurface)) ? 0 : -1;
}

}  // extern "C"
