// The DVD-VR prefetcher: carries out the play commands of
// DRPlay(_tagDR_PARAMS_VRM) on either stream of a DVD-VR disc. Each command
// opens one of the three VRO files, reads a sector range of it straight
// through or VOBU by VOBU from the navigator's trick table (only up to the
// end of each VOBU's first reference picture), and posts the data framed by
// a begin of stream, the timing information and an end of stream. The file is
// opened and closed within the command; the error flag is the only state
// carried from one command to the next.
//
// Decisions:
// - Timing information: first byte 1 for a movie, 2 for a still or audio;
//   second byte 1 at a flush point (mode 0 or 2), else 5; the times always go
//   out (45 kHz halves of the command's PTMs; a main-stream still 0 and
//   0xFFFFFFFF).
// - A range includes its last sector, also when a buffer's budget ends one
//   sector before it.
// - A still or audio count of 0, and a movie whose last sector lies before
//   its first, read nothing: begin of stream, timing and end of stream only.
// - Sectors and byte offsets are 64-bit, so that a damaged trick entry or
//   count cannot wrap to the file's start. The reading stays inside the
//   opened file: an entry past its end takes the end-of-file path.
// - Every sector a read brings in must open with the pack start code; a read
//   that does not is not sent (error event, error flag), and neither is a
//   buffer that holds nothing.
// - A pool buffer smaller than a sector ends the range as a failed read
//   rather than looping without progress.
#pragma once

#include "dr/dr_base/dr_prefetch.h"
#include "dr/dr_prefetch_vrm/vrm_walk.h"

inline constexpr const char* kVrmMovieFile = "/mnt/cdrom/DVD_RTAV/VR_MOVIE.VRO";
inline constexpr const char* kVrmStillFile = "/mnt/cdrom/DVD_RTAV/VR_STILL.VRO";
inline constexpr const char* kVrmAudioFile = "/mnt/cdrom/DVD_RTAV/VR_AUDIO.VRO";

// The DR_EVENT_ERROR data for a range that ended without data or with an
// error (each failed read also raises one with 0).
inline constexpr intptr_t kVrmRangeFailed = -8;

class DRPrefetch_VRM : public DRPrefetch {
public:
    DRPrefetch_VRM() = default;
    ~DRPrefetch_VRM() override;

    static DRPrefetch* Make() { return new DRPrefetch_VRM; }

    void ResetParams() override {}
    // 0; -1 for a play type the stream does not have, a stop before the
    // start, or a file that cannot be opened.
    i32 dataRetrieve(tagPlayCmd command) override;

private:
    // Reads first .. last into pool buffers and sends each; the buffers sent,
    // negated when the range ended with a failed read; 0 when the seek failed.
    i32 GetAndSend(u32 file, VrmRange range, void* context);
    // One read into `payload` at `current`; false once the range must end.
    bool ReadInto(u32 file, cPayload* payload, VrmRange range, u64& current, bool& failed);
    void SendBare(void* context, u32 flush, u32 error, u32 begin, u32 end);

    u32 errorFlag_ = 0;  // the last read of the previous range failed
};
