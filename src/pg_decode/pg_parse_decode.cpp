// The walk over the segments of one unit. Segments are taken by their
// lengths only while they stay inside the unit; the read offset always ends
// at the unit's end, so that the feeder never waits for room the parser gave
// up.
#include "bd_graphics/bdg_segment.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

u32 PGDecodeData(tag_PGInfo* info, PGParseMessage* message, u32 view) {
    tag_PGPARSE* parser = info->parsers[view];
    const u8* ring = parser->parseBuffer;
    if (message->data < ring) {
        AppLogBare("ERROR in parser, data start\n");
        return PG_STATUS_FAILURE;
    }
    const u32 start = static_cast<u32>(message->data - ring);
    if (start > parser->parseBufferSize || message->length > parser->parseBufferSize - start) {
        AppLogBare("ERROR in parser, data end\n");
        return PG_STATUS_FAILURE;
    }
    const u8* unit = message->data;
    const u32 length = message->length;
    u32 result = PG_STATUS_OK;
    u32 at = 0;
    while (at < length && PGRunning(info)) {
        const u8* segment = unit + at;
        // A joined object is the whole unit; its header's length is the first fragment's.
        BdgSegment s;
        const BdgSegmentRead read = BdgReadSegment({segment, length - at}, message->assembled, s);
        if (read == BdgSegmentRead::Short) {
            AppLog("PGDecodeData: %d bytes after the last segment are not a segment\n",
                   static_cast<int>(length - at));
            result = PG_STATUS_FAILURE;
            break;
        }
        const u8 type = s.type;
        const u32 segmentLength = s.length;
        if (read == BdgSegmentRead::PastEnd) {
            AppLog("PGDecodeData: segment 0x%x of %d bytes runs past its unit of %d bytes\n", type,
                   static_cast<int>(segmentLength), static_cast<int>(length));
            result = PG_STATUS_FAILURE;
            break;
        }
        switch (type) {
            case kPgSegmentComposition:
                PGDecodeComposition(info, message, segment, segmentLength, view);
                break;
            case kPgSegmentWindow:
                PGDecodeWindows(info, message, segment, segmentLength, view);
                break;
            case kPgSegmentPalette:
                PGDecodePalette(info, message, segment, segmentLength, view);
                break;
            case kPgSegmentObject:
                PGDecodeObject(info, message, segment, segmentLength, view);
                break;
            case kPgSegmentEnd:
                PGDecodeEnd(info, message, view);
                break;
            default:
                AppLog("\n###ERROR: unsupported type of segment, 0x%x, datalength %d\n", type,
                       static_cast<int>(length));
                ++info->profile.parseMsgDrops;
                AppLog("ERROR OUT OF PG_DECODE");
                parser->readOffset = start + length;
                return PG_STATUS_FAILURE;
        }
        if (message->assembled) break;
        at += kPgSegmentHeaderBytes + segmentLength;
    }
    parser->readOffset = start + length;
    return result;
}
