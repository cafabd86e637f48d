// Palette and window definitions, and the end of a display set, which hands
// the composition over for display at its presentation time.
#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

// The palette id and its version.
constexpr u32 kPaletteFixedBytes = 2;
// A length of 12 leaves 10 bytes after the fixed ones, which is 2 entries.
constexpr u32 kPaletteEntryBytes = 5;
constexpr u32 kWindowBytes = 9;

// The composition becomes the view's pending one. A pending one that was
// never shown goes; the render lock keeps the base task from drawing it
// meanwhile.
void HandOver(tag_PGInfo* info, tag_PresentationCompositionSegment* pcs, u32 view) {
    PGTakeLock(info->renderLock);
    tag_PresentationCompositionSegment* old = info->pending[view];
    // A pending composition that is also the displayed one is still in use through that pointer,
    // so it is replaced here but not released.
    if (old && old != info->displayed[view]) (void)ReleasePCS(info, old);
    info->pending[view] = pcs;
    OS_SemGive(info->renderLock);
}

// Draws the pending compositions of the views together. The render lock is taken before the blit
// lock on both paths. Without direct flipping the flip is left to the timer, and the task yields
// only after giving up both locks.
void Render(tag_PGInfo* info) {
    PGTakeLock(info->renderLock);
    PGTakeLock(info->blitLock);
    if (!info->directFlip) {
        (void)RenderPCS(info, info->pending);
        OS_SemGive(info->blitLock);
        OS_TimerSet(info->flipTimer, 1);
        OS_SemGive(info->renderLock);
        OS_TaskYield();
        return;
    }
    (void)PGGraphicsLockExtLayer(info);
    const bool drawn = RenderPCS(info, info->pending) == PG_STATUS_OK;
    // The layer is unlocked here only if drawing or flipping failed; a failed draw skips the flip.
    if (!drawn || PGGraphicsInlineFlip(info) != PG_STATUS_OK) (void)PGGraphicsUnlockExtLayer(info);
    OS_SemGive(info->blitLock);
    OS_SemGive(info->renderLock);
}

}  // namespace

// The dependent view waits for its decoding time like the base view, but its palettes are then
// ignored: the palette table is shared, and only view 0 writes to it.
void PGDecodePalette(tag_PGInfo* info, const PGParseMessage* message, const u8* segment, u32 length,
                     u32 view) {
    tag_PGPARSE* parser = info->parsers[view];
    if (!parser->epochStarted) return;
    PGWaitForDTS(info, message->dts, view);
    if (view != 0 || !PGRunning(info)) return;
    if (length < kPaletteFixedBytes) {
        AppLog("PGDecodePalette: palette definition of %d bytes is too short\n", static_cast<int>(length));
        return;
    }
    const u8 id = segment[3];
    if (id >= kPgPaletteCount) {
        AppLog("Invalid palette index, palette not parsed");
        return;
    }
    info->palettes[id].version = segment[4];
    const u32 entryBytes = length - kPaletteFixedBytes;
    if (entryBytes % kPaletteEntryBytes != 0) {
        AppLog("Palette entries not complete");
        return;
    }
    const tag_PresentationCompositionSegment* pcs = parser->currentPCS;
    // Set only while a composition with a nonzero state is open; a palette arriving without a
    // composition passes 0.
    const u8 zeroFirst = pcs && pcs->compositionState != 0 ? 1 : 0;
    (void)PGGraphicsSetPaletteColors(info, id, segment + kPgSegmentHeaderBytes + kPaletteFixedBytes,
                                     entryBytes / kPaletteEntryBytes, zeroFirst, info->colorSpace);
}

void PGDecodeWindows(tag_PGInfo* info, const PGParseMessage* message, const u8* segment, u32 length,
                     u32 view) {
    tag_PGPARSE* parser = info->parsers[view];
    if (!parser->epochStarted) return;
    if (!parser->currentPCS) AppLogBare("GOT WDS WITHOUT A PCS!!!\n");
    PGWaitForDTS(info, message->dts, view);
    if (!PGRunning(info)) return;
    if (length < 1) {
        AppLog("PGDecodeWindows: window definition of no bytes\n");
        return;
    }
    const u32 count = segment[3];
    if (count > kPgWindows) {
        AppLog("Num Windows too high, %d\n", static_cast<int>(count));
        return;
    }
    for (u32 i = 0; i < count; ++i) {
        // One byte holds the count. A length of 19 has room for exactly two windows; a third would
        // need 28. Windows stored before a failure stay in the table.
        if (length - 1 < (i + 1) * kWindowBytes) {
            AppLog("PGDecodeWindows: window %d runs past its segment\n", static_cast<int>(i));
            return;
        }
        const std::span<const u8> w{segment + kPgSegmentHeaderBytes + 1 + i * kWindowBytes, kWindowBytes};
        // Ids must run 0, 1, 2 and so on, because the loop index is also the table slot.
        if (w[0] != i) {
            AppLog("Window ID not in order, invalid window");
            return;
        }
        parser->windows[i] = PGWindow{Be16At(w, 1), Be16At(w, 3), Be16At(w, 5), Be16At(w, 7)};
    }
}

// A meeting point for the two parse tasks. The first to arrive records its time and sleeps; the
// second resets the toggle for the next pair and wakes it. Differing times are only logged.
void PGParseSync(tag_PGInfo* info, u32 pts) {
    PGTakeLock(info->pcsMutex);
    if (info->pairToggle == 0) {
        info->pairPts = pts;
        info->pairToggle = 1;
        // Given up before sleeping, otherwise the second task could never get in to wake this one.
        OS_SemGive(info->pcsMutex);
        OS_SemTakeTrack(info->pcsWait, OS_WAIT_FOREVER, __FILE__, __LINE__);
        return;
    }
    if (pts != info->pairPts) AppLog("PGParseSync:  PTS does not match");
    info->pairToggle = 0;
    OS_SemGive(info->pcsMutex);
    OS_SemGive(info->pcsWait);
}

void PGDecodeEnd(tag_PGInfo* info, const PGParseMessage* message, u32 view) {
    tag_PGPARSE* parser = info->parsers[view];
    PGWaitForDTS(info, message->dts, view);
    tag_PresentationCompositionSegment* pcs = parser->currentPCS;
    const bool handed = parser->epochStarted && pcs && PGRunning(info);
    if (handed) HandOver(info, pcs, view);
    // Reached even when nothing was handed over, since the other view's task would otherwise wait
    // without end. After it, both views have passed their handover, so view 0 can draw for both.
    if (info->twoPlane) PGParseSync(info, pcs ? pcs->pts : 0);
    if (handed && view == 0 && PGRunning(info)) {
        PGWaitForPTS(info, pcs->pts);
        if (PGRunning(info)) Render(info);
    }
    // Owned by the pending and displayed pointers now; one not handed over goes.
    if (!handed && pcs) (void)ReleasePCS(info, pcs);
    // PGParse releases any composition it still finds here, which would free one that the pending
    // pointer now owns.
    parser->currentPCS = nullptr;
}
