// Stereoscopic play of the generated stereo disc through the reader: the
// interleaved file is split so that the output stream carries exactly the
// base clip's range and the dependent stream the dependent clip's, each
// message within one extent; force 2D gives the dependent stream nothing but
// its timing information; a read error ends the command on both views.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include "rigs/bdrom_reader_rig.h"

namespace {

using bdromtest::ClipRange;
using bdromtest::Command;
using bdromtest::FileBytes;
using bdromtest::JoinedData;
using bdromtest::Message;
using bdromtest::RangeOf;

constexpr u32 kBaseClip = 21;
constexpr u32 kDependentClip = 22;
constexpr i32 kDependentSelector = 1;
constexpr u32 kSecond = 45000;

class StereoPlay : public bdromtest::BdromReaderTest {
protected:
    std::string Tree() const override { return bdromtest::TreePath("stereo"); }

    // The data messages, laid end to end from the range's first packet, each
    // hold packets of one extent only.
    static void ExpectWithinExtents(const std::vector<Message>& all, const ClipRange& r) {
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
    const bdromtest::Presentation stc = bdromtest::PresentationOf(kBaseClip);

    const StereoCase cases[] = {
        {"whole clip", false, 0},
        {"inner second", false, kSecond},
        {"force 2D", true, kSecond},
    };
    for (const StereoCase& c : cases) {
        SCOPED_TRACE(c.name);
        const u32 in = stc.start + c.trim;
        const u32 out = stc.end - c.trim;
        const ClipRange b = RangeOf(kBaseClip, -1, in, out);
        const ClipRange d = RangeOf(kDependentClip, kDependentSelector, in, out);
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

namespace {

// A stereoscopic read is not resumed after a read error: jumping along the
// base clip's entry points would leave the dependent view unpaired. The
// command ends with the read-error message on both views and end of stream,
// and the read error alone is reported (no command error).
TEST_F(StereoPlay, AReadErrorEndsTheCommandOnBothViews) {
    const bdromtest::Presentation stc = bdromtest::PresentationOf(kBaseClip);
    const ClipRange b = RangeOf(kBaseClip, -1, stc.start, stc.end);
    const ClipRange d = RangeOf(kDependentClip, kDependentSelector, stc.start, stc.end);
    const u64 interleaved = std::filesystem::file_size(InterleavedFile(kBaseClip));
    // A sector halfway through the interleaved file: extents before it were read whole.
    FailSectorsOf(InterleavedPlayerPath(kBaseClip), static_cast<u32>(interleaved / kDriveSectorBytes / 2), 1);

    Command command;
    command.clip = kBaseClip;
    command.in = stc.start;
    command.out = stc.end;
    command.stereoscopic = true;
    command.dependentClip = kDependentClip;
    command.dependentSelector = kDependentSelector;
    const auto onBase = PlayToEnd(command);
    const auto onDependent = Messages(1);

    EXPECT_THAT(bdromtest::Shape(onBase), ::testing::MatchesRegex("BTdD*RE"));
    EXPECT_THAT(bdromtest::Shape(onDependent), ::testing::MatchesRegex("BTdD*RE"));
    // Each view got a beginning of its range, nothing after the fault.
    const auto baseBytes = FileBytes(ClipFile(kBaseClip), b.first * 192ull, b.last * 192ull);
    const auto dependentBytes = FileBytes(ClipFile(kDependentClip), d.first * 192ull, d.last * 192ull);
    const auto base = JoinedData(onBase);
    const auto dependent = JoinedData(onDependent);
    ASSERT_LT(base.size(), baseBytes.size());
    ASSERT_LT(dependent.size(), dependentBytes.size());
    EXPECT_TRUE(std::equal(base.begin(), base.end(), baseBytes.begin()));
    EXPECT_TRUE(std::equal(dependent.begin(), dependent.end(), dependentBytes.begin()));
    for (const auto* view : {&onBase, &onDependent})
        for (const Message& m : *view)
            if (m.m.errorFlag) {
                EXPECT_EQ(m.m.flushFlag, 1u);
                const uintptr_t context = view == &onBase ? 0xC0 : command.dependentContext;
                EXPECT_EQ(m.m.context, reinterpret_cast<void*>(context));
            }

    EXPECT_EQ(events_.of(DR_EVENT_ERROR), (std::vector<intptr_t>{0, -8}));
    EXPECT_TRUE(events_.of(DR_EVENT_COMMAND_ERROR).empty());
    EXPECT_FALSE(log_.contains("Jumping")) << "no entry-point recovery in stereoscopic play";
}

}  // namespace
