// The stand-in decoder's packet channel (the PES packets that graphics and
// subtitle readers take from a playback) over arbitrary streams: the stream
// walker splits the input as a playback channel does and the channel joins
// the payloads of its bound PID, or keeps the whole PES packets of its bound
// stream id, into batches of a ring.
//
// Input: byte 0 bits 0-1 the framing (source packets, transport packets,
// program stream), bits 2-4 the ring's size (4 KiB << n); bytes 1-2 the bound
// PID (0: bound by stream id), byte 3 the stream id; then the stream, fed in
// pieces of 6,144 bytes.
//
// Every batch is a PES packet: it starts with a start code, a bounded one
// holds exactly the length its header states, one of a stream-id binding
// has that id; the ring never holds more than its size, and everything
// handed out can be given back until the ring is empty.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <span>

#include "decoder/bdvd.h"
#include "decoder/bdvd_playback.h"
#include "decoder/decode_internal.h"
#include "decoder/decode_walker.h"
#include "decoder/standin_decode.h"
#include "quiet_log.h"

using namespace standin::decode;

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

// What the playback task does with the walker's pieces for one channel.
struct Route : WalkerSink {
    bdvd_packet* p = nullptr;
    void transportPayload(u16 pid, bool unit_start, std::span<const u8> payload) override {
        if (p->boundPid(pid)) p->transport(pid, unit_start, payload);
    }
    void programPes(const PesHeader& h, std::span<const u8> packet) override {
        if (p->boundId(h.stream_id)) p->wholePes(packet);
    }
    void elementary(std::span<const u8>) override {}
};

// One platform and one channel for the whole run: a channel's task and its
// record are made once. No ready callback: the input's batches are taken
// here, after the feed.
bdvd_packet* Channel() {
    static bdvd_packet* const channel = [] {
        (void)ResetForTests();
        SetPacing(Pacing::Free);
        if (bdvd_init(bdvd_init_engine) != bdvd_ok) __builtin_trap();
        const bdvd_packet_settings settings{512 * 1024, nullptr, nullptr, nullptr};
        bdvd_packet* p = bdvd_packet_open(1, &settings);
        if (!p || bdvd_packet_start(p) != bdvd_ok) __builtin_trap();
        return p;
    }();
    return channel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    bdvd_packet* p = Channel();
    if (size < 4) return 0;
    static constexpr Framing kFramings[] = {Framing::SourcePackets, Framing::Transport, Framing::Program,
                                            Framing::Program};
    const u16 pid = static_cast<u16>((data[1] << 8 | data[2]) & 0x1FFF);
    const u8 id = data[3];
    const size_t ring = size_t{4096} << ((data[0] >> 2) & 7);
    {
        Guard g;
        p->settings.buffer_size = static_cast<u32>(ring);
        p->bindings = {bdvd_packet_pid_channel{pid, static_cast<u8>(pid ? 0 : id), 0}};
        p->resetAssembly();
    }
    StreamWalker walker(kFramings[data[0] & 3]);
    Route route;
    route.p = p;
    const std::span<const u8> stream(data + 4, size - 4);
    for (size_t at = 0; at < stream.size(); at += 6144) {
        Guard g;
        walker.feed(stream.subspan(at, std::min<size_t>(6144, stream.size() - at)), route);
    }
    size_t batches = 0;
    {
        Guard g;
        batches = p->batches.size();
        size_t held = 0;
        for (const std::vector<u8>& batch : p->batches) {
            Check(batch.size() >= 6 && batch[0] == 0 && batch[1] == 0 && batch[2] == 1);
            const size_t stated = size_t{batch[4]} << 8 | batch[5];
            if (pid != 0 && stated != 0) Check(batch.size() == 6 + stated);
            if (pid == 0) Check(batch[3] == id);
            held += batch.size();
        }
        Check(held == p->held && held <= ring);
    }
    u8* bytes = nullptr;
    u32 length = 0;
    for (size_t left = batches + 1; bdvd_packet_recv(p, &bytes, &length) == bdvd_ok; --left) {
        Check(left > 0 && length > 0);
        // Given back in two parts when it can be, as a reader that stops inside a batch does.
        if (length > 1) Check(bdvd_packet_done(p, length / 2) == bdvd_ok);
        Check(bdvd_packet_recv(p, &bytes, &length) == bdvd_ok && bdvd_packet_done(p, length) == bdvd_ok);
    }
    Guard g;
    Check(p->batches.empty() && p->held == 0);
    p->overflow_pending = false;
    return 0;
}
