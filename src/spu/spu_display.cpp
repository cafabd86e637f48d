// What is on the sub-picture layer: the display commands, show and hide,
// forced display, the button highlight and the palette.
#include <cstring>

#include "spu/spu.h"
#include "spu/spu_decoder.h"
#include "spu/spu_render/spu_render.h"
#include "spu/spu_task.h"
#include "util/log.h"

namespace {

constexpr u16 kNoCoordinate = 0xFFFF;

_tagSPU_DECODER* Record(void* handle) { return static_cast<_tagSPU_DECODER*>(handle); }

// -2 for a null handle, -8 for a record that is not set up, else 0.
int Usable(const _tagSPU_DECODER* d) {
    if (!d) return -2;
    return d->state.load() == SPU_STATE_NOT_SET_UP ? -8 : 0;
}

void CopyArea(_tagSPU_DECODER* d) { std::memcpy(d->shownArea, d->area, sizeof d->shownArea); }

void Draw(_tagSPU_DECODER* d) {
    (void)SPURenderDraw(d);  // a failed DirectFB call is logged by the renderer
    d->displayState = SPU_DISPLAY_DRAWN;
}

}  // namespace

extern "C" {

void SPUDecoderProcessData(_tagSPU_DECODER* d, u8 command) {
    switch (command) {
        case SPU_CMD_FORCED_START:
            if (!d->forcedOff.load())
                Draw(d);
            else
                d->displayState = SPU_DISPLAY_WAITING;
            CopyArea(d);
            d->forcedUnit = 1;
            break;
        case SPU_CMD_START:
            if (!d->forcedUnit) {
                if (d->show.load())
                    Draw(d);
                else
                    d->displayState = SPU_DISPLAY_WAITING;
            } else if (d->displayState.load() == SPU_DISPLAY_DRAWN && !d->show.load()) {
                // The forced unit that was on screen is replaced by a normal one
                // that is hidden.
                (void)SPURenderErase(d);
            }
            CopyArea(d);
            d->forcedUnit = 0;
            break;
        case SPU_CMD_STOP:
            if (d->displayState.load() == SPU_DISPLAY_DRAWN) (void)SPURenderErase(d);
            d->displayState = SPU_DISPLAY_NONE;
            d->forcedUnit = 0;
            std::memset(d->shownArea, 0, sizeof d->shownArea);
            break;
        default:
            AppLog("ERROR: RENDERER - Unknown command %i\n", command);
            break;
    }
}

int SPUShow(void* handle) {
    _tagSPU_DECODER* d = Record(handle);
    if (const int r = Usable(d)) return r;
    SpuSemGuard hold(d);
    d->show = 1;
    if (d->displayState.load() != SPU_DISPLAY_WAITING) return 0;
    if (d->forcedUnit) {
        // A forced unit held back while forced display was off is shown now
        // and stays a forced unit (the start command would draw nothing and
        // turn it into a normal one).
        Draw(d);
        CopyArea(d);
    } else {
        SPUDecoderProcessData(d, SPU_CMD_START);
    }
    return 0;
}

int SPUHide(void* handle) {
    _tagSPU_DECODER* d = Record(handle);
    if (const int r = Usable(d)) return r;
    SpuSemGuard hold(d);
    d->show = 0;
    if (d->displayState.load() == SPU_DISPLAY_DRAWN && !(d->forcedUnit && !d->forcedOff.load())) {
        (void)SPURenderErase(d);
        d->displayState = SPU_DISPLAY_WAITING;
    }
    return 0;
}

int SPUEnableForced(void* handle) {
    _tagSPU_DECODER* d = Record(handle);
    if (const int r = Usable(d)) return r;
    SpuSemGuard hold(d);
    d->forcedOff = 0;
    // A forced unit held back while forced display was off is drawn now, and
    // stays a forced unit (the start command would draw nothing and make it a
    // normal one).
    if (d->displayState.load() == SPU_DISPLAY_WAITING && d->forcedUnit)
        SPUDecoderProcessData(d, SPU_CMD_FORCED_START);
    return 0;
}

int SPUDisableForced(void* handle) {
    _tagSPU_DECODER* d = Record(handle);
    if (const int r = Usable(d)) return r;
    SpuSemGuard hold(d);
    d->forcedOff = 1;
    return 0;
}

int SPUHighlightEnable(void* handle) {
    _tagSPU_DECODER* d = Record(handle);
    if (const int r = Usable(d)) return r;
    SpuSemGuard hold(d);
    d->highlight = 1;
    // A menu's highlight shows even while normal sub-pictures are hidden.
    if (d->displayState.load() != SPU_DISPLAY_NONE) SPUDecoderProcessData(d, SPU_CMD_FORCED_START);
    return 0;
}

int SPUHighlightDisable(void* handle) {
    _tagSPU_DECODER* d = Record(handle);
    if (const int r = Usable(d)) return r;
    SpuSemGuard hold(d);
    d->highlight = 0;
    return 0;
}

int SPUHighlightAreaInfo(void* handle, u16 xStart, u16 xEnd, u16 yStart, u16 yEnd) {
    _tagSPU_DECODER* d = Record(handle);
    if (const int r = Usable(d)) return r;
    if (xStart == 0 && xEnd == 0 && yStart == 0 && yEnd == 0) return -1;
    SpuSemGuard hold(d);
    u16* saved = d->savedHighlightArea;  // x start, y start, x end, y end
    if (xStart != kNoCoordinate && xEnd != kNoCoordinate && yStart != kNoCoordinate &&
        yEnd != kNoCoordinate) {
        saved[0] = xStart;
        saved[1] = yStart;
        saved[2] = xEnd;
        saved[3] = yEnd;
    }
    u16* area = d->highlightArea;  // x start, x end, y start, y end
    area[0] = saved[0];
    area[1] = saved[2];
    area[2] = saved[1];
    area[3] = saved[3];
    return 0;
}

int SPUHighlightColorContrastInfo(void* handle, u32 colourContrast, u8 restore) {
    _tagSPU_DECODER* d = Record(handle);
    if (const int r = Usable(d)) return r;
    SpuSemGuard hold(d);
    if (restore) {
        std::memcpy(d->highlightColours, d->savedHighlightColours, sizeof d->highlightColours);
    } else {
        (void)SPURenderSetHLIColorsDVD(d, colourContrast, d->highlightColours);
        std::memcpy(d->savedHighlightColours, d->highlightColours, sizeof d->savedHighlightColours);
    }
    return 0;
}

int SPUSetPalette(void* handle, const u8* entries, u32 byteCount) {
    _tagSPU_DECODER* d = Record(handle);
    if (const int r = Usable(d)) return r;
    if (!entries) return -2;
    SpuSemGuard hold(d);
    return SPURenderSetPalette(d, entries, byteCount);
}

}  // extern "C"
