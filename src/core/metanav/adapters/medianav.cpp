#include "core/metanav/adapters/medianav.h"

#include "cPEStreamMessage.h"
#include "os/os.h"
#include "util/log.h"

tagREADER_STREAM_ENTRY cMediaNav::m_DataStreamLowBitrate[cMediaNav::kStreamEntries] = {};
tagREADER_STREAM_ENTRY cMediaNav::m_DataStreamHighBitrate[cMediaNav::kStreamEntries] = {};

namespace {

void ClearEntries() {
    for (u32 i = 0; i < cMediaNav::kStreamEntries; ++i) {
        cMediaNav::m_DataStreamLowBitrate[i] = {};
        cMediaNav::m_DataStreamHighBitrate[i] = {};
    }
}

// Object and block are stored before either is checked, so that a failure
// leaves the entry for DeleteStreams to free like any other.
bool BuildEntry(tagREADER_STREAM_ENTRY& entry, u32 depth) {
    const u32 blockBytes = depth * kStreamMessageSize;
    entry.stream = new cStream;
    entry.messageBlock = static_cast<u8*>(OS_MemAlloc(blockBytes));
    if (!entry.stream || !entry.messageBlock) {
        AppLog("Failed to create DR Stream!");
        return false;
    }
    // A failure inside is logged there; the stream is used as it stands.
    (void)entry.stream->Initialize(entry.messageBlock, kStreamMessageSize, static_cast<i32>(depth),
                                   "DRStream");
    return true;
}

void FreeEntry(tagREADER_STREAM_ENTRY& entry) {
    if (!entry.stream && !entry.messageBlock) return;
    StreamTearDown(entry.stream, entry.messageBlock);
    entry = {};
}

}  // namespace

cMediaNav::cMediaNav(void* loader_, void* dr_, void* pe_) : loader(loader_), dr(dr_), pe(pe_), alive(1) {
    ClearEntries();
    if (CreateStreams() != 0) {
        AppLog("cMetaNav::Initialize() --  COULD NOT CREATE STREAMS");
        alive = 0;
    }
}

cMediaNav::~cMediaNav() {
    (void)DeleteStreams();
    alive = 0;
}

void* cMediaNav::operator new(std::size_t size) noexcept { return OS_MemAlloc(static_cast<u32>(size)); }
void cMediaNav::operator delete(void* block) noexcept { OS_MemFree(block); }

u32 cMediaNav::CreateStreams() {
    for (u32 i = 0; i < kStreamEntries; ++i) {
        if (!BuildEntry(m_DataStreamLowBitrate[i], kLowBitrateDepth) ||
            (i < kHighBitrateStreams && !BuildEntry(m_DataStreamHighBitrate[i], kHighBitrateDepth))) {
            (void)DeleteStreams();
            return 1;
        }
    }
    return 0;
}

u32 cMediaNav::DeleteStreams() {
    for (u32 i = 0; i < kStreamEntries; ++i) {
        FreeEntry(m_DataStreamLowBitrate[i]);
        FreeEntry(m_DataStreamHighBitrate[i]);
    }
    return 0;
}
