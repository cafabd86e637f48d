// Joins the transport payloads of one PID into PES packets for a decoder
// stream: the header is read once it is whole (it may span packets), the
// payload is handed on as it comes, and the packet ends when its stated
// length is reached or, for an unbounded one, when the next one starts.
#pragma once

#include <span>
#include <vector>

#include "decode_walker.h"

namespace standin::decode {

class PesSink {
public:
    virtual ~PesSink() = default;
    virtual void pesStart(const PesHeader& header) = 0;
    virtual void pesPayload(std::span<const u8> bytes) = 0;
    // complete: false when the packet was cut short of its stated length.
    virtual void pesEnd(bool complete) = 0;
};

struct PesStats {
    u64 packets = 0;        // PES packets started
    u64 bad_headers = 0;    // a unit start without a readable PES header
    u64 truncated = 0;      // ended before their stated length
    u64 overrun_bytes = 0;  // payload bytes past a packet's stated length
};

class PesAssembler {
public:
    void transport(bool unit_start, std::span<const u8> payload, PesSink& sink);
    // Ends an open packet (data dropped or ended), as cut short when bounded.
    void reset(PesSink& sink);
    const PesStats& stats() const { return stats_; }

private:
    // The longest header: prefix, flags, header data length and 255 bytes.
    static constexpr size_t kMaxHeader = 9 + 255;
    enum class State { Idle, Header, Payload };

    void payload(std::span<const u8> bytes, PesSink& sink);
    void end(PesSink& sink);

    State state_ = State::Idle;
    std::vector<u8> header_;
    bool bounded_ = false;
    size_t remaining_ = 0;
    PesStats stats_;
};

}  // namespace standin::decode
