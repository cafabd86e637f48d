// The seamless playlist of the recorded-disc fixture, 00008.rpls: the two
// halves of one recording (01009, 01010) joined with connection condition 6,
// a chapter mark in each. Its time line as the listing gives it, 45 kHz.
#pragma once

#include <string>

#include "bdav_nav_rig.h"
#include "fixtures/bdav_layout.h"

namespace bdavnav {

inline constexpr char kCutPlaylist[] = "00008.rpls";
inline constexpr unsigned int kSeamlessCondition = 6;

struct CutRecording {
    unsigned int firstIn, firstOut;    // the first half's window on its clip
    unsigned int secondIn, secondOut;  // the second half's
    unsigned int firstChapter;         // media time of the mark in the first half
    unsigned int secondChapter;        // and in the second
    unsigned int firstLength() const { return firstOut - firstIn; }
    unsigned int length() const { return firstLength() + secondOut - secondIn; }

    static CutRecording Read() {
        const bdav_layout::Layout listing = bdav_layout::Listing(METANAV_FIXTURES_DIR, "rec");
        const auto item = [&](const char* k) { return listing.One("item", {"0", kCutPlaylist, k}); };
        const auto mark = [&](const char* k) { return listing.One("mark", {"0", kCutPlaylist, k}); };
        CutRecording r{};
        r.firstIn = static_cast<unsigned int>(item("0").U("in"));
        r.firstOut = static_cast<unsigned int>(item("0").U("out"));
        r.secondIn = static_cast<unsigned int>(item("1").U("in"));
        r.secondOut = static_cast<unsigned int>(item("1").U("out"));
        r.firstChapter = static_cast<unsigned int>(mark("0").U("time")) - r.firstIn;
        r.secondChapter = r.firstLength() + static_cast<unsigned int>(mark("1").U("time")) - r.secondIn;
        return r;
    }
};

// Paced on the virtual clock, so that a host command lands in the chapter or
// half it is meant for; the cut recording's time line read first.
class PacedCutRecordingRig : public BdavNavRig {
protected:
    standin::decode::Pacing DecoderPacing() const override { return standin::decode::Pacing::Paced; }
    void SetUp() override {
        BdavNavRig::SetUp();
        cut_ = CutRecording::Read();
    }
    CutRecording cut_{};
};

}  // namespace bdavnav
