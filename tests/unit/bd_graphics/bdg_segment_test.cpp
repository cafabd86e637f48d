// A segment's header and body read from its unit, never past it.
#include "bd_graphics/bdg_segment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<u8>;

TEST(BdgReadSegment, TableOfUnits) {
    struct {
        const char* what;
        Bytes unit;  // exactly sized: a read past it is a sanitizer report
        bool joined;
        BdgSegmentRead read;
        u8 type;
        u32 length;
        Bytes body;
    } const kCases[] = {
        {"segment followed by the next",
         {0x14, 0, 2, 7, 8, 0x80},
         false,
         BdgSegmentRead::Ok,
         0x14,
         2,
         {7, 8}},
        {"empty body", {0x80, 0, 0}, false, BdgSegmentRead::Ok, 0x80, 0, {}},
        {"body one byte past the unit", {0x15, 0, 3, 1, 2}, false, BdgSegmentRead::PastEnd, 0x15, 3, {}},
        {"16-bit length", {0x15, 0x01, 0x00, 1}, false, BdgSegmentRead::PastEnd, 0x15, 256, {}},
        // A joined unit's header states its first part only.
        {"joined: the rest of the unit", {0x15, 0, 1, 1, 2, 3}, true, BdgSegmentRead::Ok, 0x15, 3, {1, 2, 3}},
        {"two bytes are no header", {0x16, 0}, false, BdgSegmentRead::Short, 0xEE, 99, {}},
        {"no bytes", {}, true, BdgSegmentRead::Short, 0xEE, 99, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        BdgSegment s{0xEE, 99, {}};  // a short unit leaves it as it was
        EXPECT_EQ(BdgReadSegment(c.unit, c.joined, s), c.read);
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.length, c.length);
        EXPECT_EQ(Bytes(s.body.begin(), s.body.end()), c.body);
        if (!c.body.empty()) {
            EXPECT_EQ(s.body.data(), c.unit.data() + kBdgSegmentHeaderBytes) << "read in place";
        }
    }
}

}  // namespace
