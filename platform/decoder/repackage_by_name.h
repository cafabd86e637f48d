// The stand-in repackager's road for a caller that names its file and gives
// no I/O callbacks (the DivX prefetcher): the repackager opens the file
// itself through the OS layer, so the root directory applies as for every
// file the engine opens, and XSUB packets leave through the subtitle event
// with their stream number instead of as PES data. The bytes to demux still
// come through input requests and feeds.
#pragma once

#include <memory>
#include <vector>

#include "decoder/bdvd_repackage.h"
#include "repackage_libav.h"

namespace standin {

// A source over the named file, or null when the OS layer cannot open it.
std::unique_ptr<MediaSource> OpenByName(const char* fileName);

// True for the open parameters of this road.
inline bool ByName(const bdvd_repackage_bmedia_open_params& p) { return p.file_name && !p.io.read; }

// The subtitle packets the demuxing task gathered, handed out by the
// caller's side: one whole-packet event each, in order. The two sides never
// run at once (the engine's semaphores order them), so no lock.
class SubtitleEvents {
public:
    void Add(u32 stream, const std::vector<u8>& packet) { packets_.push_back({stream, packet}); }
    bool empty() const { return packets_.empty(); }
    // Emits every packet through `emit` and forgets them.
    template <class Emit>
    void HandOut(Emit&& emit) {
        for (const Packet& p : packets_) {
            bdvd_repackage_callback_params params{};
            params.type = BDVD_REPACKAGE_SUBTITLE_DATA;
            params.u.subtitle.data = p.bytes.data();
            params.u.subtitle.length = static_cast<u32>(p.bytes.size());
            params.u.subtitle.stream = p.stream;
            params.u.subtitle.part = bdvd_repackage_st_whole;
            emit(&params);
        }
        packets_.clear();
    }

private:
    struct Packet {
        u32 stream;
        std::vector<u8> bytes;
    };
    std::vector<Packet> packets_;
};

}  // namespace standin
