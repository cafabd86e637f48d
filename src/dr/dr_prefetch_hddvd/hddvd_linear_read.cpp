// The advanced-content reads: the entries of a time-map play with their
// read-error jumps, and the linear read of a byte range through the
// file-access layer under the drive's device semaphore, one pool buffer at a
// time, with the send path's flow control.
#include <algorithm>

#include "dr/dr_base/dr_error_jumps.h"
#include "dr/dr_prefetch_hddvd/dr_prefetch_hddvd_adv.h"
#include "util/log.h"

namespace {

constexpr u8 kPackStart[] = {0x00, 0x00, 0x01, 0xBA};

bool PacksStart(const u8* bytes, u32 n) {
    for (u32 at = 0; at < n; at += kHddvdPackBytes)
        if (!std::equal(std::begin(kPackStart), std::end(kPackStart), bytes + at)) return false;
    return true;
}

}  // namespace

void DRPrefetch_HDDVD_ADV::GetAndSend(tagAdvRead& read) {
    DRErrorJumps jumps;
    u32 vobu = 0;
    for (u32 index = tmap_.TmapDbGet_InIndex(); index <= tmap_.TmapDbGet_OutIndex() && !abort_;) {
        u32 start = 0, end = 0, unit = 0, next = 0;
        LockAngle();
        const i32 found =
            tmap_.TmapDbSearch_ReadSRPfromIndex(index, TMAP_END_ENTRY, &start, &end, &unit, &next);
        UnlockAngle();
        if (found != 0) {
            AppLog("%s(): error finding pack offsets!\n", __func__);
            return;
        }
        if (DRDIFileSeek(read.file, DRDI_SEEK_SET, static_cast<i64>(start) * kHddvdPackBytes) !=
            DRDI_SUCCESS) {
            AppLog("%s() -- Error Seeking in File\n", __func__);
            return;
        }
        currentIndex_ = index;
        (void)drSendVobuInfo(vobu++, 0, read.context);
        dataRate_ = tmap_.TmapDbGet_Bitrate(index);
        const i32 result = LinearRead(read, u64{start} * kHddvdPackBytes, u64{end} * kHddvdPackBytes, true);
        if (result >= 0) {
            ++index;
            continue;
        }
        if (abort_) return;
        u32 target = 0;
        if (!jumps.Target(index, jumps.Length(result), tmap_.TmapDbGet_OutIndex(), target)) return;
        jumps.Landed(target);
        index = target;
    }
}

i32 DRPrefetch_HDDVD_ADV::LinearRead(tagAdvRead& read, u64 start, u64 end, bool packs) {
    if (DRDIFileSeek(read.file, DRDI_SEEK_SET, static_cast<i64>(start)) != DRDI_SUCCESS) {
        AppLog("%s() -- Error Seeking in File\n", __func__);
        return -1;
    }
    i32 sent = 0;
    for (u64 position = start; position < end && !abort_;) {
        cPayload* payload = TakePayload();
        if (!payload) break;
        u32 want = static_cast<u32>(std::min<u64>(payload->buffer()->size, end - position));
        if (packs) want -= want % kHddvdPackBytes;
        u32 got = 0;
        i32 rc = DRDI_SUCCESS;
        if (want) {
            DeviceLock device;
            rc = DRDIFileRead(read.file, want, payload->wr_ptr(), &got);
        }
        bool failed = false;
        if (rc == DRDI_READ_ERROR) {
            AppLog("\n\nERROR:  %s:%u - DRDI file read error - likely due to damaged content.\n\n", __FILE__,
                   static_cast<unsigned>(__LINE__));
            failed = true;
        } else if (rc == DRDI_END_OF_FILE) {
            AppLog("\n\nERROR: %s:%u - EOF reached unexpectedly\n\n", __FILE__,
                   static_cast<unsigned>(__LINE__));
            end = position + got;
        } else if (rc != DRDI_SUCCESS) {
            AppLog("\n\nDR: DRDIFileRead Error: %i\n", rc);
            failed = true;
        } else if (got != want) {
            AppLog("\n\n%s - ulBytesToRead != ulBytesToRead_ret %u - %u\n\n", __func__, want, got);
            end = position + got;
        }
        if (!failed && packs && !PacksStart(payload->wr_ptr(), got - got % kHddvdPackBytes)) {
            AppLog("\nLoaderFileRead: bad data read from disk.\n");
            failed = true;
        }
        if (failed || got == 0) {
            ReleasePayloadLocked(payload);
            if (failed) drNotify(DR_EVENT_ERROR, 0);
            return failed ? -(sent + 1) : sent;
        }
        (void)payload->advance_wr_ptr(got);
        cPEStreamMessage message{};
        message.flushFlag = read.flush;
        message.context = read.context;
        read.flush = false;
        const bool ok = drSendStream(message, payload, nullptr) == 0;
        ReleasePayloadLocked(payload);
        if (!ok) break;
        ++sent;
        position += got;
    }
    return sent;
}
