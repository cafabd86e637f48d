// The BD-ROM chunk reader: one byte range of an open clip file through the
// shared chunk reader, paced by the consumer's fill level and by a burst of
// about one second of the clip's data.
#include "dr/dr_base/dr_chunk_reader.h"
#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "util/log.h"

namespace {

constexpr u32 kFreeSlotsNeeded = 3;

// One second's worth of buffers plus five: 192/188 x 1.01 turns the
// transport rate into bytes read from the file.
u16 BurstLimit(u32 recordingRate) {
    const double perSecond =
        (static_cast<double>(recordingRate) * 1.0314893617021277 + 1.0) / kBdromChunkBytes;
    return static_cast<u16>(static_cast<u64>(perSecond + 5.0));
}

}  // namespace

i32 DRPrefetch_BDROM::drGetAndSend(u32 handle, u64 start, u64 end, bool flush, bool pictureMark,
                                   cStream* stream, u32 startSpn, void* context) {
    if (!stream) {
        AppLog("%s Error: NULL cStream\n", "drGetAndSend");
        return 0;
    }
    class Port final : public DRChunkPort {
    public:
        Port(DRPrefetch_BDROM& self, u16 burstLimit) : self_(self), burstLimit_(burstLimit) {}
        bool Stopped() override { return self_.abort_ != 0; }
        bool Room(u16 burst) override {
            const u32 level = self_.GetBufferingLevel();
            const int free = OS_MsgQNumMsgs(self_.output_->freeList_);
            return free >= static_cast<int>(kFreeSlotsNeeded) && self_.output_->NumFull() + 2 <= level &&
                   burst < burstLimit_;
        }
        void ReadError() override { self_.drNotify(DR_EVENT_ERROR, 0); }
        cPayload* TakePayload() override { return self_.TakePayload(); }
        void* TakeRingEntry(void* context, u32 spn) override { return self_.TakeRingEntry(context, spn); }
        void* CurrentRingEntry() override { return self_.CurrentRingEntry(); }

    private:
        DRPrefetch_BDROM& self_;
        u16 burstLimit_;
    };
    Port port(*this, BurstLimit(recordingRate_));
    const bool own = stream == output_;
    const u32 skipPackets = own ? static_cast<u32>(start % kAlignedUnitBytes / kSourcePacketBytes) : 0;
    const DRChunkRange range{.handle = handle,
                             .start = start,
                             .end = end,
                             .flush = flush,
                             .pictureMark = pictureMark,
                             .stream = stream,
                             .ringFollows = own,
                             .ringSpn = startSpn - skipPackets,
                             .context = context,
                             .seekError = "dataRetrieve() -- Error Seeking in File"};
    return DRSendChunks(range, *this, port);
}
