// Stereoscopic play of the generated stereo disc through the reader: the
// interleaved file is split so that the output stream carries exactly the
// base clip's range and the dependent stream the dependent clip's, each
// message within one extent; force 2D gives the dependent stream nothing but
// its timing information.
#include <algorithm>

#include "support/bdrom_reader_rig.h"

namespace {

using bdromtest::Command;
using bdromtest::FileBytes;
using bdromtest::JoinedData;
using bdromtest::Message;

constexpr u32 kBaseClip = 21;
constexpr u32 kDependentClip = 22;
constexpr i32 kDependentSelector = 1;
constexpr u32 kSecond = 45000;

class StereoPlay : public bdromtest::BdromReaderTest {
protected:
    std::string Tree() const override { return bdromtest::TreePath("stereo"); }

    struct Range {
        u32 first, last;
        std::vector<u32> extents;
    };
    // The clip's range for the PlayItem times, as its clip information gives it.
    static Range RangeOf(u32 clip, int selector, u32 in, u32 out) {
        ClpInfo ci{};
        Range r{};
        EXPECT_EQ(ci.ClpInfoLoad(clip, selector), 0);
        EXPECT_EQ(ci.ClpInfoSet_InOut(0, in, out), 0);
        r.first = ci.ClpInfoGet_spnFirst();
        r.last = ci.ClpInfoGet_spnLast();
        tagEXTENT_START_POINT_db* ext = nullptr;
        EXPECT_EQ(ci.ClpInfoGet_ExtentStartPointInfo(&ext), 0);
        if (ext)
            r.extents.assign(ext->SPN_extent_start,
                             ext->SPN_extent_start + ext->number_of_extent_start_points);
        ci.ClpInfoUnload();
        return r;
    }
    // The data messages, laid end to end from the range's first packet, each
    // hold packets of one extent only.
    static void ExpectWithinExtents(const std::vector<Message>& all, const Range& r) {
        u64 spn = r.first;
        for (const Message& m : bdromtest::DataOf(all)) {
            ASSERT_EQ(m.bytes.size() % 192, 0u);
            const u64 last = spn + m.bytes.size() / 192 - 1;
            const auto extentOf = [&](u64 at) {
                return std::upper_bound(r.extents.begin(), r.extents.end(), at) - r.extents.begin();
            };
            EXPECT_EQ(extentOf(spn), extentOf(last)) << "message of SPN " << spn << " to " << last;
            spn = last + 1;
        }
    }
};

struct StereoCase {
    const char* name;
    bool force2D;
    u32 trim;  // 45 kHz ticks cut from each end of the clip's presentation
};

TEST_F(StereoPlay, EachViewCarriesItsClipsRangeExtentByExtent) {
    ClpInfo base{};
    ASSERT_EQ(base.ClpInfoLoad(kBaseClip, -1), 0);
    tagSEQUENCEINFO_db* sequences = nullptr;
    ASSERT_EQ(base.ClpInfoGet_SequenceInfo(&sequences), 0);
    const ClpiAtcSequence& atc = sequences->ATC_sequences[0];
    const ClpiStcSequence& stc = atc.STC_sequences[atc.offset_STC_id];
    base.ClpInfoUnload();

    const StereoCase cases[] = {
        {"whole clip", false, 0},
        {"inner second", false, kSecond},
        {"force 2D", true, kSecond},
    };
    for (const StereoCase& c : cases) {
        SCOPED_TRACE(c.name);
        const u32 in = stc.presentation_start_time + c.trim;
        const u32 out = stc.presentation_end_time - c.trim;
        const Range b = RangeOf(kBaseClip, -1, in, out);
        const Range d = RangeOf(kDependentClip, kDependentSelector, in, out);
        ASSERT_GE(b.extents.size(), 3u);
        ASSERT_LT(b.first, b.last);
        ASSERT_LT(d.first, d.last);

        Command command;
        command.clip = kBaseClip;
        command.in = in;
        command.out = out;
        command.stereoscopic = true;
        command.force2D = c.force2D;
        command.dependentClip = kDependentClip;
        command.dependentSelector = kDependentSelector;
        const auto onBase = PlayToEnd(command);
        const auto onDependent = Messages(1);

        EXPECT_EQ(JoinedData(onBase), FileBytes(ClipFile(kBaseClip), b.first * 192ull, b.last * 192ull));
        ExpectWithinExtents(onBase, b);
        if (c.force2D) {
            EXPECT_EQ(bdromtest::Shape(onDependent), "T");
        } else {
            EXPECT_EQ(JoinedData(onDependent),
                      FileBytes(ClipFile(kDependentClip), d.first * 192ull, d.last * 192ull));
            ExpectWithinExtents(onDependent, d);
        }
        EXPECT_TRUE(events_.of(DR_EVENT_ERROR).empty());
        EXPECT_TRUE(events_.of(DR_EVENT_COMMAND_ERROR).empty());
        events_.clear();
    }
}

}  // namespace
