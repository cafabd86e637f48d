/*
 * Drives a three-state machine: a unit start enters Header, a parsed header enters Payload, and
 * the stated length or the next unit start ends the packet. The sink is called from within
 * transport and reset, with each pesStart matched by a pesEnd before the next.
 */
#include "decode_pes.h"

#include <algorithm>

namespace standin::decode {

void PesAssembler::transport(bool unit_start, std::span<const u8> bytes, PesSink& sink) {
    if (unit_start) {
        if (state_ == State::Payload) end(sink);
        if (state_ == State::Header) ++stats_.bad_headers;
        state_ = State::Header;
        header_.clear();
    }
    if (state_ == State::Idle) return;  // joined in the middle of a packet
    if (state_ == State::Payload) {
        payload(bytes, sink);
        return;
    }
    const size_t take = std::min(bytes.size(), kMaxHeader - header_.size());
    header_.insert(header_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    PesHeader h;
    const PesParse parsed = ParsePesHeader(header_, h);
    // A header still incomplete at kMaxHeader bytes counts as bad, so header_ stays bounded.
    if (parsed == PesParse::NeedMore && header_.size() < kMaxHeader) return;
    if (parsed != PesParse::Ok) {
        ++stats_.bad_headers;
        state_ = State::Idle;
        return;
    }
    ++stats_.packets;
    bounded_ = h.packet_length != 0;
    // The stated length excludes the first 6 bytes: length 100 with a 14-byte header leaves 92.
    remaining_ = bounded_ ? size_t{6} + h.packet_length - h.header_bytes : 0;
    state_ = State::Payload;
    sink.pesStart(h);
    const std::vector<u8> first(header_.begin() + h.header_bytes, header_.end());
    header_.clear();
    if (!first.empty()) payload(first, sink);
    // The bytes gathered with the header may already have completed the packet.
    if (state_ == State::Payload && take < bytes.size())
        payload(bytes.subspan(take), sink);
    else if (take < bytes.size())
        stats_.overrun_bytes += bytes.size() - take;
}

void PesAssembler::payload(std::span<const u8> bytes, PesSink& sink) {
    if (state_ != State::Payload) {
        stats_.overrun_bytes += bytes.size();
        return;
    }
    if (!bounded_) {
        if (!bytes.empty()) sink.pesPayload(bytes);
        return;
    }
    const size_t take = std::min(bytes.size(), remaining_);
    if (take) sink.pesPayload(bytes.first(take));
    remaining_ -= take;
    stats_.overrun_bytes += bytes.size() - take;
    if (remaining_ == 0) {
        state_ = State::Idle;
        sink.pesEnd(true);
    }
}

void PesAssembler::end(PesSink& sink) {
    // remaining_ is 0 here when a bounded packet's header filled its whole length, so payload
    // never ran to end it.
    const bool complete = !bounded_ || remaining_ == 0;
    if (!complete) ++stats_.truncated;
    state_ = State::Idle;
    sink.pesEnd(complete);
}

void PesAssembler::reset(PesSink& sink) {
    // A partly gathered header is dropped uncounted, since the sink saw no start.
    if (state_ == State::Payload) end(sink);
    state_ = State::Idle;
    header_.clear();
}

}  // namespace standin::decode
