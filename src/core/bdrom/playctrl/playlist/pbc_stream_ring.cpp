// Stream-context rings: advancing a ring and clearing a slot for its next fill.
#include "core/bdrom/playctrl/playlist/pbc_stream_ring.h"

tagPBC_STREAM_CONTEXT* PbcRingCurrent(tagPBC_HANDLE* handle, u32 ring) {
    return &handle->streamContexts[ring][handle->ringIndex[ring] % kPbcRingContexts];
}

tagPBC_STREAM_CONTEXT* PbcRingAdvance(tagPBC_HANDLE* handle, u32 ring) {
    tagPBC_STREAM_CONTEXT* old = PbcRingCurrent(handle, ring);
    const u8 index = static_cast<u8>((handle->ringIndex[ring] % kPbcRingContexts + 1) % kPbcRingContexts);
    tagPBC_STREAM_CONTEXT* fresh = &handle->streamContexts[ring][index];
    old->next = fresh;
    handle->ringIndex[ring] = index;
    return fresh;
}

void PbcClearContext(tagPBC_STREAM_CONTEXT* c) {
    c->notifySuppressed = 0;
    c->outOfSequence = 0;
    c->skipped = 0;
    c->subPath = 0;
    c->playlist = 0;
    c->connection = 0;
    c->playRateParams = {};
    c->ssStream = 0;
    c->secondaryVideoStream = 0;
    c->audioStream = 0;
    c->secondaryAudioStream = 0;
    c->subtitleStream = 0;
    c->pipSubtitleStream = 0;
    c->igStream = 0;
    c->subPathType = 0;
    c->subPathId = 0;
    c->subPlayItem = 0;
    c->startTime = 0;
    c->endTime = 0;
    c->shuffleIndex = 0;
    c->nextQueued = 0;
    c->next = nullptr;
}
