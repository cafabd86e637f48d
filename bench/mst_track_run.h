// One subtitle track through the container-subtitle manager, as the text
// and XSUB benchmarks time it: each packet handed to MSTAddData in a call of
// its own (as the consumer hands them over), the time set to the packet's
// middle and one pass of the task in the caller's thread, so that no wait
// of the task is timed; then a flush that must give every byte back.
#pragma once

#include <chrono>
#include <vector>

#include "mst/mst.h"
#include "mst/mst_app.h"

namespace mstbench {

struct TrackPes {
    std::vector<u8> pes;
    std::vector<u32> middles;  // 45 kHz, one a packet
    std::vector<size_t> ends;  // where each packet ends in `pes`
};

// The seconds taken and the frames the layer took, or -1 when the manager
// refused a step or kept bytes.
inline double RunTrack(MST_DECODE_MANAGER* m, const TrackPes& t, u8 streamId,
                       const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES& attributes, u64* shown) {
    struct Given {
        u64 bytes = 0;
        static void Release(const u8*, u32 size, void* context, void*) {
            static_cast<Given*>(context)->bytes += size;
        }
    };
    *shown = 0;
    if (MSTStreamInitialize(m, streamId, &attributes) != MST_STATUS_OK || !mst::PrepareRun(m, 512000) ||
        MSTShowHide(m, 0) != MST_STATUS_OK || MSTStreamActivate(m, streamId) != MST_STATUS_OK)
        return -1;
    Given given;
    const auto t0 = std::chrono::steady_clock::now();
    batom_t before = nullptr;
    const auto count = [&] {
        if (m->shownFrame && m->shownFrame != before) ++*shown;
        before = m->shownFrame;
    };
    size_t at = 0;
    for (size_t i = 0; i < t.middles.size(); ++i) {
        const MST_DATA_ITEM item{t.pes.data() + at, static_cast<u32>(t.ends[i] - at), &given, nullptr,
                                 &Given::Release};
        at = t.ends[i];
        if (MSTAddData(m, &item) != MST_STATUS_OK) return -1;
        (void)MSTUpdateTimeStamp(m, t.middles[i]);
        mst::Pass(m);
        count();
    }
    // A pass shows what the pass before it chose, so the last packet reaches
    // the layer only here.
    (void)MSTUpdateTimeStamp(m, 0x80000000);
    mst::Pass(m);
    count();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const bool flushed = MSTFlush(m) == MST_STATUS_OK && given.bytes == t.pes.size();
    return MSTStop(m) == MST_STATUS_OK && flushed ? seconds : -1;
}

}  // namespace mstbench
