// Steps the program-stream parser without the demultiplexer task: buffers go
// in one by one, wanted packets come out joined across buffers with the
// timestamps of their first slice. Delivery follows the task's rule: nothing
// before the first system header since the last reset. For the parser's tests
// and its fuzz target.
#pragma once

#include <utility>
#include <vector>

#include "demux/ps_parser.h"

struct ParsedPacket {
    u8 streamId;
    u8 subStreamId;
    bool ptsValid;
    u32 pts;
    bool dtsValid;
    u32 dts;
    std::vector<u8> bytes;

    bool operator==(const ParsedPacket&) const = default;
};

class PsParserDriver final : public cPSParserHost {
public:
    explicit PsParserDriver(bool mpeg1 = false) : parser(*this, counters, mpeg1) {}

    // Wants (stream id, sub-stream id); 0xFF for audio and video.
    void Want(u8 streamId, u8 subStreamId) { wanted_.push_back({streamId, subStreamId}); }
    void WantEverything() { everything_ = true; }

    // One buffer; it must outlive the call only.
    void Feed(u8* data, u32 length) {
        parser.Feed(data, length);
        for (;;) {
            if (parser.Run() != cPSParser::kPacket) return;
            if (!parser.systemHeaderSeen() || !Wanted(parser.streamId(), parser.subStreamId())) {
                parser.SkipPacket();
                continue;
            }
            if (parser.firstSlice())
                packets.push_back({parser.streamId(),
                                   parser.subStreamId(),
                                   parser.ptsValid(),
                                   parser.pts(),
                                   parser.dtsValid(),
                                   parser.dts(),
                                   {}});
            const u32 n = parser.sliceBytes();
            const u8* at = parser.buffer() + parser.readOffset();
            packets.back().bytes.insert(packets.back().bytes.end(), at, at + n);
            parser.Consume(n);
        }
    }
    // The stream cut before each of `cuts` (ascending offsets), each piece a
    // buffer of its own.
    void FeedCut(const std::vector<u8>& stream, const std::vector<size_t>& cuts) {
        size_t from = 0;
        for (size_t i = 0; i <= cuts.size(); ++i) {
            const size_t to = i < cuts.size() ? cuts[i] : stream.size();
            std::vector<u8> piece(stream.begin() + static_cast<long>(from),
                                  stream.begin() + static_cast<long>(to));
            Feed(piece.data(), static_cast<u32>(piece.size()));
            from = to;
        }
    }

    bool HasStreamId(u8 streamId) override {
        if (everything_) return true;
        for (const auto& w : wanted_)
            if (w.first == streamId) return true;
        return false;
    }
    bool HasSubStreamId(u8 subStreamId) override {
        if (everything_) return true;
        for (const auto& w : wanted_)
            if (w.second == subStreamId) return true;
        return false;
    }
    bool Running() override { return true; }
    void BeforeSearch() override { ++searches; }

    tDemuxCounters counters;
    cPSParser parser;
    std::vector<ParsedPacket> packets;
    u32 searches = 0;

private:
    bool Wanted(u8 streamId, u8 subStreamId) const {
        if (everything_) return true;
        for (const auto& w : wanted_)
            if (w.first == streamId && w.second == subStreamId) return true;
        return false;
    }

    std::vector<std::pair<u8, u8>> wanted_;
    bool everything_ = false;
};
