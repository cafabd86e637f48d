// The presentation composition of a display set: the handling of seamless
// connections whose time stamps restart, the epochs, and the composition
// record with its objects.
#include <new>

#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

constexpr u32 kWrapPollMsec = 100;
// 10 s at 45 kHz: a composition this far ahead belongs to the clip before the restart.
constexpr u32 kWrapDistance = 450001;
constexpr u32 kCompositionFixedBytes = 11;
constexpr u32 kObjectBytes = 8;
constexpr u32 kCroppedObjectBytes = 16;
constexpr u8 kCropped = 0x80;
constexpr u8 kForced = 0x40;
constexpr u8 kEpochStart = 2;

// A seamless connection whose new clip starts below the previous clip's end.
void HandleRestartingTimeStamps(tag_PGInfo* info, u32 pts) {
    PGConnection& c = info->connection;
    if (c.kind != kPgSeamlessConnection || c.inTime >= c.previousOutTime) return;
    const u32 reported = c.reportedTime;
    if (pts < reported) {
        const auto inPreviousClip = [&] {
            const u32 now = info->currentTime;
            return now >= reported && now <= c.previousOutTime;
        };
        if (c.inTime < reported) {
            while (inPreviousClip() && PGRunning(info)) {
                AppLog("PG: Waiting for wrap 0x%x\n", info->currentTime.load());
                OS_TaskDelayMsec(kWrapPollMsec);
            }
        }
        c.kind = 0;
        c.inTime = 0;
        c.reportedTime = 0;
        return;
    }
    const u32 now = info->currentTime;
    if (pts > now && pts - now >= kWrapDistance) {
        AppLog("%s(): PTS wrapped\n", "PGDecodeData");
        info->ptsWrapped = 1;
    }
}

// An epoch start on the base view: the planes, the shown compositions and
// every object of both views go.
void StartEpoch(tag_PGInfo* info) {
    PGTakeLock(info->renderLock);
    u8 cleared = 0;
    (void)PGGraphicsClearBuffer(info, &cleared, 0);
    if (cleared) PGFlipSoon(info);
    for (u32 view = 0; view < PGActiveViews(info); ++view) PGReleaseDisplayed(info, view);
    for (u32 view = 0; view < PGActiveViews(info); ++view) PGFreeObjects(info, view);
    OS_SemGive(info->renderLock);
}

// Reads the composition objects that lie inside the segment; reading stops
// at the first one that does not or that names an object or window the
// tables do not have.
void ReadObjects(tag_PresentationCompositionSegment* pcs, const u8* segment, u32 length, u32 count) {
    const u32 end = kPgSegmentHeaderBytes + length;
    u32 at = kPgSegmentHeaderBytes + kCompositionFixedBytes;
    pcs->objectCount = 0;
    for (u32 i = 0; i < count; ++i) {
        const std::span<const u8> o{segment + at, end - at};
        if (o.size() < kObjectBytes || ((o[3] & kCropped) && o.size() < kCroppedObjectBytes)) {
            AppLog("PGParse: composition object %d runs past its segment\n", static_cast<int>(i));
            return;
        }
        const u32 objectId = Be16At(o, 0);
        if (objectId >= kPgObjectSlots) {
            AppLogBare("Invalid Composition Object, referencing ObjectId %d\n", static_cast<int>(objectId));
            return;
        }
        if (o[2] >= kPgWindows) {
            AppLogBare("Invalid Composition Object, referencing WindowId %d\n", o[2]);
            return;
        }
        tag_CompositionObject& c = pcs->objects[i];
        c.objectId = static_cast<u16>(objectId);
        c.windowId = o[2];
        c.cropped = (o[3] & kCropped) ? 1 : 0;
        c.forced = (o[3] & kForced) ? 1 : 0;
        c.x = Be16At(o, 4);
        c.y = Be16At(o, 6);
        if (c.cropped) {
            c.cropX = Be16At(o, 8);
            c.cropY = Be16At(o, 10);
            c.cropWidth = Be16At(o, 12);
            c.cropHeight = Be16At(o, 14);
        }
        if (c.forced) pcs->forced = 1;
        pcs->objectCount = static_cast<u8>(i + 1);
        at += c.cropped ? kCroppedObjectBytes : kObjectBytes;
    }
}

}  // namespace

void PGDecodeComposition(tag_PGInfo* info, const PGParseMessage* message, const u8* segment, u32 length,
                         u32 view) {
    info->ptsWrapped = 0;
    HandleRestartingTimeStamps(info, message->pts);
    PGWaitForDTS(info, message->dts, view);
    (void)PGParse(info, segment, length, message->pts, message->ptsDtsFlags, view);
}

u32 PGParse(tag_PGInfo* info, const u8* segment, u32 length, u32 pts, u8 ptsDtsFlags, u32 view) {
    if (!PGRunning(info)) return PG_STATUS_OK;
    tag_PGPARSE* parser = info->parsers[view];
    if (parser->currentPCS) {
        AppLog("PGParse->ParserPCS already exists");
        (void)ReleasePCS(info, parser->currentPCS);
        parser->currentPCS = nullptr;
    }
    if (length < kCompositionFixedBytes) {
        AppLog("PGParse: composition of %d bytes is too short\n", static_cast<int>(length));
        return PG_STATUS_FAILURE;
    }
    void* memory = OS_MemAlloc(sizeof(tag_PresentationCompositionSegment));
    if (!memory) {
        AppLog("Not Enough Memory for PCS");
        return PG_STATUS_FAILURE;
    }
    auto* pcs = new (memory) tag_PresentationCompositionSegment{};
    const std::span<const u8> f{segment + kPgSegmentHeaderBytes, length};
    pcs->videoWidth = Be16At(f, 0);
    pcs->videoHeight = Be16At(f, 2);
    pcs->compositionState = f[7] >> 6;
    if (!parser->epochStarted) {
        if (pcs->compositionState == 0) {
            OS_MemFree(pcs);
            return PG_STATUS_OK;
        }
        parser->epochStarted = 1;
    }
    if (view == 0 && pcs->compositionState == kEpochStart) StartEpoch(info);
    pcs->paletteUpdate = f[8] >> 7;
    pcs->paletteId = f[9];
    const u8 count = f[10];
    // One more than needed, so that a composition of no objects still owns a block.
    pcs->objects =
        static_cast<tag_CompositionObject*>(OS_MemAlloc((count + 1) * sizeof(tag_CompositionObject)));
    if (!pcs->objects) {
        AppLog("couldn't malloc space for pcs->comp_objs");
        OS_MemFree(pcs);
        return PG_STATUS_FAILURE;
    }
    for (u32 i = 0; i < count; ++i) new (&pcs->objects[i]) tag_CompositionObject{};
    ReadObjects(pcs, segment, length, count);
    if (ptsDtsFlags == 2 || ptsDtsFlags == 3) {
        pcs->pts = pts;
    } else {
        AppLog("\nERROR, there is no PTS time given to the PCS from PES header");
        pcs->pts = info->currentTime;
    }
    parser->currentPCS = pcs;
    return PG_STATUS_OK;
}
