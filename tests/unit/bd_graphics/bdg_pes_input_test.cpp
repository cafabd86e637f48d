// The segment assembler under a recording decoder: packets found in pieces
// of any size, payloads bounded by their packets, look-aheads over calls,
// and a decoder dropping a packet or ending a call.
#include "bd_graphics/bdg_pes_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/bd_pes_writer.h"

namespace {

using bdpes::Bytes;

// Records what the assembler hands on; `lookAhead` bytes are asked for at
// each header, and the scripted answers end or drop where a test says.
struct Recorder {
    BdgPesInput* in = nullptr;
    u32 lookAhead = 0;
    bool dropAtFirstData = false;
    bool endAtHeader = false;
    std::vector<std::string> events;
    std::vector<Bytes> looked;
    Bytes data;

    BdgStep onStartCode() {
        events.push_back("start");
        return BdgStep::Continue;
    }
    BdgStep onHeaderBroken() {
        events.push_back("broken");
        *in = BdgPesInput{};
        return BdgStep::Continue;
    }
    BdgStep onHeader(bool fits) {
        events.push_back(fits ? "header pts " + std::to_string(in->fields.pts) : "header too long");
        if (!fits) {
            *in = BdgPesInput{};
            return BdgStep::Continue;
        }
        if (endAtHeader) return BdgStep::Done;
        in->expectLookAhead(std::min(lookAhead, in->payloadLeft));
        return BdgStep::Continue;
    }
    BdgStep onLookAhead() {
        looked.emplace_back(in->lookAhead, in->lookAhead + in->lookAheadCount);
        return BdgStep::Continue;
    }
    BdgStep onData(const u8* bytes, u32 n) {
        if (dropAtFirstData) {
            dropAtFirstData = false;
            events.push_back("dropped");
            *in = BdgPesInput{};
            return BdgStep::Continue;
        }
        data.insert(data.end(), bytes, bytes + n);
        return BdgStep::Continue;
    }
    void onPacketEnd() { events.push_back("end"); }
};

// Feeds `stream` in pieces of `piece` bytes, each piece its own buffer of
// exactly its size (a read past it is a sanitizer report).
std::vector<BdgStep> Feed(BdgPesInput& in, Recorder& r, const Bytes& stream, std::size_t piece) {
    std::vector<BdgStep> steps;
    r.in = &in;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const Bytes part(stream.begin() + static_cast<long>(at),
                         stream.begin() + static_cast<long>(std::min(stream.size(), at + piece)));
        BdgCursor c{part.data(), static_cast<u32>(part.size())};
        steps.push_back(BdgFeed(in, c, r));
    }
    return steps;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) bdpes::Append(all, p);
    return all;
}

TEST(BdgFeed, SamePacketsAndBytesWhateverThePieces) {
    // Junk before, between and after; a packet that carries its whole
    // stated length, and one whose stated length stops short of the next
    // start code (the bytes past it are not the payload's).
    const Bytes a = bdpes::Packet({1, 2, 3, 4, 5, 6, 7, 8}, {.pts = 0x1234});
    Bytes b = bdpes::Packet({9, 10, 11}, {.pts = 7, .dts = 6});
    b.insert(b.end(), {0xEE, 0xEE});  // past b's stated end
    const Bytes stream = Join({{0x00, 0x00, 0xAA}, a, {0x00}, b, {0x00, 0x00}});
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, stream.size()}) {
        SCOPED_TRACE(piece);
        BdgPesInput in{};
        Recorder r;
        r.lookAhead = 2;
        for (const BdgStep s : Feed(in, r, stream, piece)) EXPECT_EQ(s, BdgStep::NeedMore);
        EXPECT_EQ(r.events, (std::vector<std::string>{"start", "header pts 4660", "end", "start",
                                                      "header pts 7", "end"}));
        EXPECT_EQ(r.looked, (std::vector<Bytes>{{1, 2}, {9, 10}}));
        EXPECT_EQ(r.data, (Bytes{3, 4, 5, 6, 7, 8, 11}));
    }
}

TEST(BdgFeed, AHookEndsTheCallOrDropsThePacket) {
    const Bytes first = bdpes::Packet({1, 2, 3}, {.pts = 1});
    const Bytes second = bdpes::Packet({4, 5}, {.pts = 2});
    {
        SCOPED_TRACE("ended at the header: the call returns, the rest stays");
        BdgPesInput in{};
        Recorder r;
        r.endAtHeader = true;
        EXPECT_EQ(Feed(in, r, Join({first, second}), 1000), std::vector<BdgStep>{BdgStep::Done});
        EXPECT_EQ(r.events, (std::vector<std::string>{"start", "header pts 1"}));
    }
    {
        SCOPED_TRACE("dropped at its data: the next start code is looked for in the same bytes");
        BdgPesInput in{};
        Recorder r;
        r.dropAtFirstData = true;
        EXPECT_EQ(Feed(in, r, Join({first, second}), 1000), std::vector<BdgStep>{BdgStep::NeedMore});
        EXPECT_EQ(r.events, (std::vector<std::string>{"start", "header pts 1", "dropped", "start",
                                                      "header pts 2", "end"}));
        EXPECT_EQ(r.data, (Bytes{4, 5}));
    }
}

TEST(BdgFeed, HeadersThatContradictThemselves) {
    struct {
        const char* what;
        Bytes packet;
        const char* event;
    } const kCases[] = {
        // A header data length of 0 leaves nothing to gather.
        {"no header data", bdpes::Packet({1, 2}), "broken"},
        {"header longer than its packet", bdpes::Packet({}, {.pts = 1, .packetLength = 4}),
         "header too long"},
        {"packet length 0", bdpes::Packet({}, {.pts = 1, .packetLength = 0}), "header too long"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        BdgPesInput in{};
        Recorder r;
        (void)Feed(in, r, c.packet, 1000);
        ASSERT_EQ(r.events.size(), 2u);
        EXPECT_EQ(r.events[1], c.event);
        EXPECT_TRUE(r.data.empty());
    }
}

TEST(BdgFeed, StartCodeCarriedOverOneByteCallsKeepsOnlyItsLastBytes) {
    // 00 00 00 01 BD: the first zero is not part of the start code.
    const Bytes stream = Join({{0x00}, bdpes::Packet({7}, {.pts = 3})});
    BdgPesInput in{};
    Recorder r;
    (void)Feed(in, r, stream, 1);
    EXPECT_EQ(r.events, (std::vector<std::string>{"start", "header pts 3", "end"}));
    EXPECT_EQ(r.data, Bytes{7});
}

}  // namespace
