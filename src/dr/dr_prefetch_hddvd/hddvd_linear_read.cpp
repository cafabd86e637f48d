// The advanced-content reads: the entries of a time-map play with their
// read-error jumps, and the linear read of a byte range: the shared chunk
// reader over the file-access layer, checking that every pack starts as one.
#include <algorithm>

#include "dr/dr_base/dr_chunk_reader.h"
#include "dr/dr_base/dr_error_jumps.h"
#include "dr/dr_prefetch_hddvd/dr_prefetch_hddvd_adv.h"
#include "util/log.h"

namespace {

constexpr u8 kPackStart[] = {0x00, 0x00, 0x01, 0xBA};

// Looks at four bytes every 2,048, so `n` must be a whole number of packs or the last comparison
// could run past the data. Zero bytes pass.
bool PacksStart(const u8* bytes, u32 n) {
    for (u32 at = 0; at < n; at += kHddvdPackBytes)
        if (!std::equal(std::begin(kPackStart), std::end(kPackStart), bytes + at)) return false;
    return true;
}

}  // namespace

// Each turn looks up one entry's pack range, publishes its index and rate, and sends the range
// through LinearRead. The sign of that result decides between the next entry and an error jump; a
// failed lookup or seek ends the play.
void DRPrefetch_HDDVD_ADV::GetAndSend(tagAdvRead& read) {
    DRErrorJumps jumps;
    u32 vobu = 0;
    // The loop header has no step: the index moves by one after a good entry, or to the jump's
    // target after a failed one.
    for (u32 index = tmap_.TmapDbGet_InIndex(); index <= tmap_.TmapDbGet_OutIndex() && !abort_;) {
        u32 start = 0, end = 0, unit = 0, next = 0;
        // Held over the lookup so that code taking the same lock cannot change the angle state
        // while the four values are fetched.
        LockAngle();
        const i32 found =
            tmap_.TmapDbSearch_ReadSRPfromIndex(index, TMAP_END_ENTRY, &start, &end, &unit, &next);
        UnlockAngle();
        if (found != 0) {
            AppLog("%s(): error finding pack offsets!\n", __func__);
            return;
        }
        // Widened before multiplying, because pack 2,097,152 already lies at 4 GiB, past 32 bits.
        if (DRDIFileSeek(read.file, DRDI_SEEK_SET, static_cast<i64>(start) * kHddvdPackBytes) !=
            DRDI_SUCCESS) {
            AppLog("%s() -- Error Seeking in File\n", __func__);
            return;
        }
        currentIndex_ = index;
        (void)drSendVobuInfo(vobu++, 0, read.context);
        // Set before the read, because the port's Room check uses the buffering level, which
        // depends on this rate.
        dataRate_ = tmap_.TmapDbGet_Bitrate(index);
        // The end pack is exclusive: packs 10 to 14 become bytes 20,480 to 28,672, which is four
        // packs.
        const i32 result = LinearRead(read, u64{start} * kHddvdPackBytes, u64{end} * kHddvdPackBytes, true);
        // An entry without packs sends nothing, and that is no read error.
        if (result > 0 || start >= end) {
            ++index;
            continue;
        }
        // A stop can also leave the result at zero or below, so it is ruled out before the result
        // is treated as a read error.
        if (abort_) return;
        u32 target = 0;
        // The jump length comes from the failed read's result, and the out index bounds the
        // target. Without a target the play ends here.
        if (!jumps.Target(index, jumps.Length(result), tmap_.TmapDbGet_OutIndex(), target)) return;
        jumps.Landed(target);
        index = target;
    }
}

// The local Port class gives the shared reader its access to the file, the payload pool and the
// abort flag. It lives on the stack and borrows the file handle, so it neither opens nor closes
// anything.
i32 DRPrefetch_HDDVD_ADV::LinearRead(tagAdvRead& read, u64 start, u64 end, bool packs) {
    class Port final : public DRChunkPort {
    public:
        Port(DRPrefetch_HDDVD_ADV& self, DRDI_FILE_HANDLE* file, bool packs)
            : self_(self), file_(file), packs_(packs) {}
        bool Stopped() override { return self_.abort_ != 0; }
        bool Room(u16) override { return DRChunkRoomBelowLevel(*self_.output_, self_.GetBufferingLevel()); }
        void ReadError() override { self_.drNotify(DR_EVENT_ERROR, 0); }
        cPayload* TakePayload() override { return self_.TakePayload(); }
        // The ring's entries would not hold the clip's URI.
        void* TakeRingEntry(void*, u32) override { return nullptr; }
        void* CurrentRingEntry() override { return nullptr; }
        bool Seek(const DRChunkRange&, u64 position) override {
            return DRDIFileSeek(file_, DRDI_SEEK_SET, static_cast<i64>(position)) == DRDI_SUCCESS;
        }
        // The file-access layer reads exactly what is wanted: no sector rounding.
        DRChunkRead Read(const DRChunkRange& range, u8* into, u32, u32 length, u64& position) override {
            DRChunkRead r;
            const i32 rc = DRDIFileRead(file_, length, into, &r.got);
            if (rc == DRDI_READ_ERROR) {
                AppLog("\n\nERROR:  %s:%u - DRDI file read error - likely due to damaged content.\n\n",
                       __FILE__, static_cast<unsigned>(__LINE__));
                ReadError();
                r.error = true;
                return r;
            }
            if (rc != DRDI_SUCCESS && rc != DRDI_END_OF_FILE) {
                AppLog("\n\nDR: DRDIFileRead Error: %i\n", rc);
                ReadError();
                r.error = true;
                return r;
            }
            // End of file arrives here as well as success, so bytes read before the end are still
            // sent. The clamp keeps the count within what was asked for.
            r.got = std::min(r.got, length);
            r.send = true;
            if (rc == DRDI_END_OF_FILE)
                AppLog("\n\nERROR: %s:%u - EOF reached unexpectedly\n\n", __FILE__,
                       static_cast<unsigned>(__LINE__));
            else if (r.got != length)
                AppLog("\n\n%s - ulBytesToRead != ulBytesToRead_ret %u - %u\n\n", "LinearRead", length,
                       r.got);
            // A short read ends the range: the file holds no more of it.
            position = r.got == length ? position + r.got : range.end;
            return r;
        }
        bool DataGood(const u8* bytes, u32 used) override {
            // A trailing partial pack is left unchecked: of 5,000 bytes the first 4,096 are tested
            // and the last 904 are not.
            if (!packs_ || PacksStart(bytes, used - used % kHddvdPackBytes)) return true;
            AppLog("\nLoaderFileRead: bad data read from disk.\n");
            return false;
        }

    private:
        DRPrefetch_HDDVD_ADV& self_;
        DRDI_FILE_HANDLE* file_;
        bool packs_;
    };
    Port port(*this, read.file, packs);
    // Pack reads must stay aligned to 2,048 bytes for DataGood to find the start codes where it
    // looks; plain byte ranges, such as samples, have no such limit.
    const u32 unit = packs ? kHddvdPackBytes : 1;
    const DRChunkRange range{.handle = 0,
                             .start = start,
                             .end = end,
                             .flush = read.flush,
                             .pictureMark = false,
                             .stream = nullptr,
                             .ringFollows = false,
                             .ringSpn = 0,
                             .context = read.context,
                             .seekError = "LinearRead() -- Error Seeking in File\n",
                             .alignment = unit,
                             .unitBytes = unit};
    const i32 sent = DRSendChunks(range, *this, port);
    // A negative result also means messages went out, so the flush point is used up. Only zero
    // keeps it for the next range read with the same record.
    if (sent != 0) read.flush = false;
    return sent;
}
