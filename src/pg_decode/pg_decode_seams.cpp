// Segment decoding is not built yet. It still moves the read offset past each
// unit, so that the feeder never waits for room that a unit it handed over
// keeps.
#include "pg_decode/pg_info.h"
#include "util/not_built.h"

u32 PGDecodeData(tag_PGInfo* info, PGParseMessage* message, u32 view) {
    tag_PGPARSE* parser = info->parsers[view];
    parser->readOffset = static_cast<u32>(message->data - parser->parseBuffer) + message->length;
    return NotBuiltYet("PGDecodeData", u32{PG_STATUS_FAILURE});
}
