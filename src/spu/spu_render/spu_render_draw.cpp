// Drawing a decoded unit onto the layer: clearing what the new area no longer
// covers, the plain blit, the button highlight and the rows whose colours
// change per column (line control).
#include <algorithm>
#include <vector>

#include "os/os.h"
#include "spu/spu_render/spu_render.h"
#include "spu/spu_render/spu_render_internal.h"
#include "util/log.h"

using namespace spu_render;

namespace {

DFBRectangle Rect(u32 x, u32 y, u32 w, u32 h) {
    return DFBRectangle{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
}

// The parts of the shown area outside the new one: above, below, and left and
// right of it over the rows both share.
bool ClearUncovered(const Area& shown, const Area& fresh) {
    std::vector<DFBRectangle> strips;
    if (!shown.empty()) {
        if (shown.y < fresh.y)
            strips.push_back(Rect(shown.x, shown.y, shown.w, std::min(fresh.y, shown.bottom()) - shown.y));
        if (fresh.bottom() < shown.bottom()) {
            const u32 top = std::max(fresh.bottom(), shown.y);
            strips.push_back(Rect(shown.x, top, shown.w, shown.bottom() - top));
        }
        const u32 top = std::max(shown.y, fresh.y);
        const u32 bottom = std::min(shown.bottom(), fresh.bottom());
        if (top < bottom) {
            if (shown.x < fresh.x)
                strips.push_back(
                    Rect(shown.x, top, std::min(fresh.x, shown.right()) - shown.x, bottom - top));
            if (fresh.right() < shown.right()) {
                const u32 left = std::max(fresh.right(), shown.x);
                strips.push_back(Rect(left, top, shown.right() - left, bottom - top));
            }
        }
    }
    if (strips.empty()) return true;
    return SPU_DFB(WexaSPSurface->SetColor(WexaSPSurface, 0, 0, 0, 0)) &&
           SPU_DFB(WexaSPSurface->FillRectangles(WexaSPSurface, strips.data(),
                                                 static_cast<unsigned>(strips.size())));
}

// The indexed surface keeps the palette it was made with, loaded with the
// colours of `from`: a decoder palette is never attached to it. DirectFB
// destroys a released surface later, on its "Fusion Dispatch" thread, which
// locks the surface and then detaches it from its palette, while SetEntries
// on a palette holds the palette's listener list and then locks each surface
// attached to it: the opposite order. With a decoder palette attached to the
// surface released by the next decode, a colour change deadlocked.
bool LoadPalette(IDirectFBPalette* from) {
    DFBColor entries[kPaletteEntries];
    if (!SPU_DFB(from->GetEntries(from, entries, kPaletteEntries, 0))) return false;
    IDirectFBPalette* own = nullptr;
    if (!SPU_DFB(SPURLESurface->GetPalette(SPURLESurface, &own))) return false;
    const bool loaded = SPU_DFB(own->SetEntries(own, entries, kPaletteEntries, 0));
    own->Release(own);
    return loaded;
}

bool SetBlittingFlags() {
    DFBSurfaceCapabilities caps = DSCAPS_NONE;
    if (!SPU_DFB(SPURLESurface->GetCapabilities(SPURLESurface, &caps))) return false;
    const DFBSurfaceBlittingFlags flags = (caps & DSCAPS_INTERLACED) ? DSBLIT_DEINTERLACE : DSBLIT_NOFX;
    return SPU_DFB(WexaSPSurface->SetBlittingFlags(WexaSPSurface, flags));
}

// Rows [row, row + rows) of the area, straight from the indexed surface.
bool BlitRows(const Area& area, u32 row, u32 rows) {
    const DFBRectangle Rect{0, static_cast<int>(row - area.y), static_cast<int>(area.w),
                            static_cast<int>(rows)};
    return SPU_DFB(WexaSPSurface->Blit(WexaSPSurface, SPURLESurface, &Rect, static_cast<int>(area.x),
                                       static_cast<int>(row)));
}

bool DrawWithHighlight(const _tagSPU_DECODER* d, const Area& area) {
    if (!SetBlittingFlags() || !LoadPalette(SPUPalette) || !BlitRows(area, area.y, area.h)) return false;
    // Layer coordinates (the clipped area lies inside the layer): ints, as the blit takes them.
    const int HLIXStart = static_cast<int>(std::max<u32>(d->highlightArea[0], area.x));
    const int HLIXEnd = static_cast<int>(std::min<u32>(d->highlightArea[1], area.right()));
    const int HLIYStart = static_cast<int>(std::max<u32>(d->highlightArea[2], area.y));
    const int HLIYEnd = static_cast<int>(std::min<u32>(d->highlightArea[3], area.bottom()));
    if (HLIXEnd >= static_cast<int>(kSpuLayerWidth) || HLIYEnd >= static_cast<int>(kSpuLayerHeight) ||
        HLIXStart >= HLIXEnd || HLIYEnd <= HLIYStart) {
        AppLog("%s(line %d): HLI is outside screen area!!\n", "SPURenderDraw", __LINE__);
        return true;
    }
    const DFBRectangle Rect{HLIXStart - static_cast<int>(area.x), HLIYStart - static_cast<int>(area.y),
                            HLIXEnd - HLIXStart, HLIYEnd - HLIYStart};
    return LoadPalette(HLIPalette) && SetBlittingFlags() &&
           SPU_DFB(WexaSPSurface->Blit(WexaSPSurface, SPURLESurface, &Rect, HLIXStart, HLIYStart));
}

u32 StartLine(u32 word) { return (word >> 16) & 0x7FF; }
u32 EndLine(u32 word) { return word & 0x7FF; }
u32 Points(u32 word) { return std::min<u32>((word >> 12) & 0xF, kSpuChangePoints); }

// The colour of pixel value p at column x: the last change point that has
// begun by x, else the current colour.
u32 ColourAt(const _tagSPU_DECODER* d, const tagSPU_LINE_CONTROL& entry, u32 x, u8 p) {
    if (p < 4)
        for (u32 i = Points(entry.word); i-- > 0;)
            if (entry.points[i].startColumn <= x) return entry.points[i].colours[p];
    return d->colours[p];
}

// Composes row y in software. The layer may have been given a smaller size
// since set-up: the row is written only inside its present size and pitch,
// read once the surface is locked, so that they describe the memory written.
bool ComposeRow(const _tagSPU_DECODER* d, const Area& area, u32 y, const tagSPU_LINE_CONTROL& entry) {
    void* data = nullptr;
    int pitch = 0;
    if (!SPU_DFB(WexaSPSurface->Lock(WexaSPSurface, DSLF_WRITE, &data, &pitch))) return false;
    int width = 0;
    int height = 0;
    if (!SPU_DFB(WexaSPSurface->GetSize(WexaSPSurface, &width, &height))) {
        WexaSPSurface->Unlock(WexaSPSurface);
        return false;
    }
    if (y >= static_cast<u32>(height) || area.x >= static_cast<u32>(width))
        return SPU_DFB(WexaSPSurface->Unlock(WexaSPSurface));
    const u32 right = std::min(area.right(), static_cast<u32>(width));
    void* source = nullptr;
    int sourcePitch = 0;
    if (!SPU_DFB(SPURLESurface->Lock(SPURLESurface, DSLF_READ, &source, &sourcePitch))) {
        WexaSPSurface->Unlock(WexaSPSurface);
        return false;
    }
    // The pitch bounds the row as well as the width does.
    const u32 columns = std::min(right, static_cast<u32>(pitch) / 4);
    u32* row = reinterpret_cast<u32*>(static_cast<u8*>(data) + static_cast<std::size_t>(y) * pitch);
    const u8* indices = static_cast<const u8*>(source) + static_cast<std::size_t>(y - area.y) * sourcePitch;
    for (u32 x = area.x; x < columns; ++x) row[x] = ColourAt(d, entry, x, indices[x - area.x]);
    const bool unlocked = SPU_DFB(SPURLESurface->Unlock(SPURLESurface));
    return SPU_DFB(WexaSPSurface->Unlock(WexaSPSurface)) && unlocked;
}

bool DrawWithLineControl(const _tagSPU_DECODER* d, const Area& area) {
    if (!SetBlittingFlags() || !LoadPalette(SPUPalette)) return false;
    u32 index = 0;
    auto active = [&] { return index < kSpuLineControlEntries && d->lineControl[index].word != kSpuLineEnd; };
    u32 y = area.y;
    while (y < area.bottom()) {
        // Entries that end above this row have nothing left to change.
        while (active() && EndLine(d->lineControl[index].word) < y) ++index;
        if (!active() || y < StartLine(d->lineControl[index].word)) {
            const u32 until =
                active() ? std::min(StartLine(d->lineControl[index].word), area.bottom()) : area.bottom();
            if (!BlitRows(area, y, until - y)) return false;
            y = until;
            continue;
        }
        if (!ComposeRow(d, area, y, d->lineControl[index])) return false;
        if (y >= EndLine(d->lineControl[index].word)) ++index;
        ++y;
    }
    return true;
}

}  // namespace

extern "C" {

int SPURenderDraw(_tagSPU_DECODER* d) {
    if (!d || !WexaSPSurface || !blitLock) return -1;
    if (!SPURLESurface) {
        AppLog("SPURenderDraw: no bitmap decoded");
        return -1;
    }
    OS_SemTakeTrack(blitLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const Area area = Clip(d->area, kSpuLayerWidth, kSpuLayerHeight);
    bool ok = true;
    if (d->displayState.load(std::memory_order_relaxed) == SPU_DISPLAY_DRAWN)
        ok = ClearUncovered(Clip(d->shownArea, kSpuLayerWidth, kSpuLayerHeight), area);
    if (ok && !area.empty())
        ok = d->highlight.load(std::memory_order_relaxed) == 1 ? DrawWithHighlight(d, area)
                                                               : DrawWithLineControl(d, area);
    EndChange();
    return ok ? 0 : -1;
}

}  // extern "C"
