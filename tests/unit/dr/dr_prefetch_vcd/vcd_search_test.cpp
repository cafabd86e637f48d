// The start-code and I-frame searches over buffers made in the test: codes
// split across buffers, runs of zeros, false starts, and the I-frame table's
// transitions with where each leaves the next read position and the buffer's end.
#include "dr/dr_prefetch_vcd/vcd_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "cPayload.h"
#include "unit/dr/dr_base/reader/dr_test_support.h"

namespace {

using Bytes = std::vector<u8>;

// Pool buffers holding given bytes, all given back at the end.
class Buffers {
public:
    Buffers() : pool_(8, 4096) {}
    ~Buffers() {
        for (cPayload* p : held_) globalPayloadManager->ReleasePayload(p);
    }
    cPayload* Holding(const Bytes& bytes) {
        cPayload* p = globalPayloadManager->GetPayload();
        EXPECT_NE(p, nullptr);
        if (!bytes.empty()) std::memcpy(p->wr_ptr(), bytes.data(), bytes.size());
        EXPECT_EQ(p->advance_wr_ptr(static_cast<u32>(bytes.size())), 0);
        held_.push_back(p);
        return p;
    }

private:
    drtest::Pool pool_;
    std::vector<cPayload*> held_;
};

// A found start code: its value and how many bytes of its buffer lie before
// the read position behind it; `buffer` counts the buffers given.
struct Found {
    size_t buffer;
    u8 code;
    size_t behind;
    bool operator==(const Found&) const = default;
};

struct StartCodeCase {
    const char* name;
    std::vector<Bytes> buffers;
    std::vector<Found> found;
};

std::vector<Found> AllStartCodes(const std::vector<Bytes>& chunks) {
    Buffers buffers;
    VcdSearch search;
    std::vector<Found> out;
    for (size_t i = 0; i < chunks.size(); ++i) {
        cPayload* p = buffers.Holding(chunks[i]);
        const u8* start = p->rd_ptr();
        unsigned char code = 0;
        while (search.FindStartCode(p, &code))
            out.push_back({i, code, static_cast<size_t>(p->rd_ptr() - start)});
        EXPECT_EQ(p->rd_ptr(), p->wr_ptr()) << "a buffer's end leaves the read position there";
    }
    return out;
}

TEST(VcdStartCodeSearch, FindsEachCodeOnceWhereverItLies) {
    const StartCodeCase cases[] = {
        {"one code", {{0x47, 0x00, 0x00, 0x01, 0xB3, 0x10}}, {{0, 0xB3, 5}}},
        {"split after 00 00", {{0x10, 0x00, 0x00}, {0x01, 0xB3, 0x20}}, {{1, 0xB3, 2}}},
        {"split before the value", {{0x00, 0x00, 0x01}, {0xBA}}, {{1, 0xBA, 1}}},
        {"split over three buffers", {{0x00}, {0x00}, {0x01, 0xE0}}, {{2, 0xE0, 2}}},
        {"five zeros then 01 BA", {{0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xBA}}, {{0, 0xBA, 7}}},
        {"00 01 resets, the pack start after it is found",
         {{0x00, 0x01, 0x00, 0x00, 0x01, 0xBA}},
         {{0, 0xBA, 6}}},
        {"00 00 02 is none", {{0x00, 0x00, 0x02, 0x01, 0xBA}}, {}},
        // The value byte of one code is never the first zero of the next.
        {"picture start then 00 01", {{0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xB3}}, {{0, 0x00, 4}}},
        {"two codes back to back",
         {{0x00, 0x00, 0x01, 0xBA, 0x00, 0x00, 0x01, 0xBB}},
         {{0, 0xBA, 4}, {0, 0xBB, 8}}},
        {"an empty buffer keeps the state", {{0x00, 0x00}, {}, {0x01, 0xB3}}, {{2, 0xB3, 2}}},
        {"nothing but zeros", {{0x00, 0x00, 0x00}, {0x00, 0x00}}, {}},
    };
    for (const StartCodeCase& c : cases) EXPECT_EQ(AllStartCodes(c.buffers), c.found) << c.name;
}

// Buffers built from start codes, each followed by three filler bytes.
Bytes Codes(std::initializer_list<u8> codes) {
    Bytes out;
    for (u8 code : codes) out.insert(out.end(), {0x00, 0x00, 0x01, code, 0xFF, 0xFF, 0xFF});
    return out;
}
constexpr u8 P = kPackStartCode;
constexpr u8 S = kSequenceHeaderCode;
constexpr u8 I = kPictureStartCode;  // the first picture after a sequence header is the I-frame
constexpr u8 V = 0xE0;               // a video PES: any other start code

struct IFrameStep {
    Bytes buffer;
    u32 found;
    i64 position;   // after the call
    size_t length;  // of the buffer after the call (a cut shortens it)
};

struct IFrameCase {
    const char* name;
    i16 speed;
    std::vector<IFrameStep> steps;  // each buffer holds 10 sectors; the first starts at 1000
    VcdSearch::IFrameState state;   // after the last step
};

constexpr u32 kSectors = 10;

TEST(VcdIFrameSearch, TransitionsSelectTheBuffersOfAnIFrameAndTheNextPosition) {
    const size_t code = 7;  // bytes per code in Codes
    const IFrameCase cases[] = {
        {"a whole I-frame: cut behind the next pack start, on by speed x 100",
         3,
         {{Codes({P, S, V, I, V, I, V, P, V}), 1, 1000 + 300, 7 * code + 4}},
         VcdSearch::kSearchPack},
        {"backward: back by speed x 100 from the buffer's start",
         -2,
         {{Codes({P, S, I, I, P}), 1, 1000 - 200, 4 * code + 4}},
         VcdSearch::kSearchPack},
        {"no pack before the sequence header: nothing found, forward keeps the position",
         3,
         {{Codes({S, I, I, P}), 0, 1010, 4 * code}},
         VcdSearch::kPackSeen},
        {"no I-frame at negative speed: one buffer back",
         -2,
         {{Codes({V, V, P}), 0, 1000 - kSectors, 3 * code}},
         VcdSearch::kPackSeen},
        {"pack after pack stays at the pack",
         3,
         {{Codes({P, P, V, S}), 1, 1010, 4 * code}},
         VcdSearch::kIFrame},
        {"a second sequence header resets, the find stays",
         3,
         {{Codes({P, S, I, S, P}), 1, 1010, 5 * code}},
         VcdSearch::kPackSeen},
        {"a sequence header after the second picture resets",
         3,
         {{Codes({P, S, I, I, S}), 1, 1010, 5 * code}},
         VcdSearch::kSearchPack},
        {"the I-frame goes on into the next buffer, which is cut",
         3,
         {{Codes({P, S, I}), 1, 1010, 3 * code}, {Codes({V, I, V, P, V}), 1, 1000 + 300, 3 * code + 4}},
         VcdSearch::kSearchPack},
        {"a start code split between the buffers of one I-frame",
         3,
         {{Bytes{0x00, 0x00, 0x01, P, 0x00, 0x00, 0x01, S, 0x00, 0x00}, 1, 1010, 10},
          {Bytes{0x01, I}, 1, 1020, 2}},
         VcdSearch::kFirstPicture},
        {"after an I-frame the next search starts at its buffer",
         1,
         {{Codes({P, S, I, I, P}), 1, 1100, 4 * code + 4}, {Codes({V, V}), 0, 1110, 2 * code}},
         VcdSearch::kSearchPack},
    };
    for (const IFrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Buffers buffers;
        VcdSearch search;
        tagPlayCmd command{};
        command.cd.speed = c.speed;
        command.cd.trick = 1;
        i64 position = 1000;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const IFrameStep& step = c.steps[i];
            cPayload* p = buffers.Holding(step.buffer);
            u8* const start = p->rd_ptr();
            position += kSectors;
            const u32 found = search.FindIFrame(p, &command, kSectors, &position);
            EXPECT_EQ(found, step.found) << "buffer " << i;
            EXPECT_EQ(position, step.position) << "buffer " << i;
            EXPECT_EQ(static_cast<size_t>(p->wr_ptr() - p->rd_ptr()), step.length) << "buffer " << i;
            EXPECT_EQ(p->rd_ptr(), start) << "the read position returns to the buffer's start";
        }
        EXPECT_EQ(search.iframeState(), c.state);
    }
}

TEST(VcdIFrameSearch, ResetStartsBothSearchesOver) {
    Buffers buffers;
    VcdSearch search;
    tagPlayCmd command{};
    command.cd.speed = 2;
    i64 position = 20;
    (void)search.FindIFrame(buffers.Holding({0x00, 0x00, 0x01, P, 0x00, 0x00, 0x01, S, 0x00, 0x00}), &command,
                            kSectors, &position);
    ASSERT_EQ(search.iframeState(), VcdSearch::kIFrame);
    ASSERT_EQ(search.startCodeState(), VcdSearch::kZeros);
    search.Reset();
    EXPECT_EQ(search.iframeState(), VcdSearch::kSearchPack);
    EXPECT_EQ(search.startCodeState(), VcdSearch::kNothing);
    // After the reset the 01 B3 that would have completed the code is none.
    unsigned char code = 0;
    EXPECT_EQ(search.FindStartCode(buffers.Holding({0x01, 0xB3}), &code), 0);
}

}  // namespace
