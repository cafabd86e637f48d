// The BDAV prefetcher's object: its buffering level, its context ring and
// the chunk reader paced against its output stream.
#include "dr/dr_prefetch_bdav/dr_prefetch_bdav.h"

#include "dr/dr_base/dr_chunk_reader.h"

// Lends the prefetcher's state to the shared chunk reader: GetAndSend describes a byte range and
// passes a Port, through which the reader asks back for stops, room, buffers and ring entries. The
// ring index is shared by TakeRingEntry, which advances it, and CurrentRingEntry, which only
// looks. Stop(1) runs here because clip_ and this class's overrides are gone once the base
// destructor starts.
DRPrefetch_BDAV::~DRPrefetch_BDAV() { Stop(1); }

u32 DRPrefetch_BDAV::GetBufferingLevel() {
    // Tested first, so the drive capability has no influence on stream index 1.
    if (streamIndex_.load() == 1) return kBdavLevelSecondary;
    return capabilities_[kDriveCapabilityWords - 1] == 0 ? kBdavLevelMain : kBdavLevelMainFast;
}

tagDR_BDAV_RING_ENTRY* DRPrefetch_BDAV::TakeRingEntry(void* context, u32 spn) {
    if (!contextRing_ || contextRingCount_ == 0) return nullptr;
    // The index moves before the write and wraps: with 4 slots, 3 is followed by 0, and the entry
    // there is overwritten. clipRead_ must therefore be set before the call.
    contextRingIndex_ = static_cast<u8>((contextRingIndex_ + 1) % contextRingCount_);
    auto* entry = CurrentRingEntry();
    *entry = {context, spn, clipRead_};
    return entry;
}

tagDR_BDAV_RING_ENTRY* DRPrefetch_BDAV::CurrentRingEntry() {
    if (!contextRing_ || contextRingCount_ == 0) return nullptr;
    return reinterpret_cast<tagDR_BDAV_RING_ENTRY*>(
        contextRing_ + static_cast<std::size_t>(contextRingIndex_) * kContextRingEntryBytes);
}

i32 DRPrefetch_BDAV::GetAndSend(u32 file, u64 first, u64 last, bool flush, bool markLast, void* context) {
    class Port final : public DRChunkPort {
    public:
        explicit Port(DRPrefetch_BDAV& self) : self_(self) {}
        bool Stopped() override { return self_.abort_ != 0; }
        // The burst count is ignored; only the fill level paces this reader, and it is looked up
        // afresh on each call.
        bool Room(u16) override { return DRChunkRoomBelowLevel(*self_.output_, self_.GetBufferingLevel()); }
        void ReadError() override { self_.drNotify(DR_EVENT_ERROR, 0); }
        cPayload* TakePayload() override { return self_.TakePayload(); }
        void* TakeRingEntry(void* context, u32 spn) override { return self_.TakeRingEntry(context, spn); }
        void* CurrentRingEntry() override { return self_.CurrentRingEntry(); }

    private:
        DRPrefetch_BDAV& self_;
    };
    Port port(*this);
    // Ring entries name the start of an aligned unit while the range keeps its exact start: SPN 40
    // is byte 7,680, rounded down to 6,144, so ringSpn is 32.
    const u64 aligned = first - first % kChunkAlignedUnitBytes;
    const DRChunkRange range{.handle = file,
                             .start = first,
                             .end = last,
                             .flush = flush,
                             .pictureMark = markLast,
                             .stream = output_,
                             .ringFollows = true,
                             .ringSpn = static_cast<u32>(aligned / kChunkSourcePacketBytes),
                             .context = context,
                             .seekError = "GetAndSend() -- Error Seeking in File"};
    return DRSendChunks(range, *this, port);
}
