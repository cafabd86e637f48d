// The stand-in decoder's stream walker, elementary level: finds the pictures
// of MPEG-1/2 and AVC video and the frames of AC-3, MPEG audio, LPCM and DTS
// on a CD (format 139, in its 16-bit and 14-bit packings), just
// enough to count them, time them and fill the decoder status (picture size,
// frame rate, audio type and channels). A PES time stamp belongs to the first
// picture or frame that starts in its packet; the others are timed from the
// last stamp and the frame rate or sample count.
#pragma once

#include <memory>
#include <span>

#include "decoder/bdvd.h"
#include "os/os_types.h"

namespace standin::decode {

enum class PictureType : u8 { Unknown = 0, I = 1, P = 2, B = 3 };

struct VideoSequence {
    bool valid = false;
    u32 width = 0;
    u32 height = 0;
    bool progressive = false;
    u32 rate_code = 0;  // the engine's frame-rate codes: 1 23.976 ... 8 60, 0 unknown
    u32 rate_num = 0;   // frames per second as num / den; 0 unknown
    u32 rate_den = 1;
};

struct AudioFrameInfo {
    bool valid = false;
    u32 type = 0;  // as the decoder status names it: 3 MPEG, 0x81 AC-3, 0x86 LPCM, 0x88 DTS, 0 other
    u32 sampling_rate = 0;
    u32 channels = 0;
    u32 ac3_coding_mode = 0;
    bool lfe = false;
    u32 mpeg_channel_mode = 0;
    u32 lpcm_channel_assignment = 0;
    u32 bits_per_sample = 0;
};

struct EsUnit {
    bool pts_valid = false;     // false until the stream gave a first time stamp
    bool pts_from_pes = false;  // the stamp came from the unit's own PES header
    u64 pts = 0;                // 90 kHz, 33 bits
    u32 duration = 0;           // 90 kHz, 0 unknown
    PictureType picture = PictureType::Unknown;
    VideoSequence sequence;
    AudioFrameInfo audio;
};

class EsSink {
public:
    virtual ~EsSink() = default;
    virtual void unitStart(const EsUnit& unit) = 0;
    // Bytes that belong to the unit started last.
    virtual void unitBytes(u32 count) = 0;
};

class EsScanner {
public:
    virtual ~EsScanner() = default;

    // A PES packet of the stream begins; its stamp waits for the first unit
    // that starts inside it.
    void pesStart(bool has_pts, u64 pts) {
        ++pes_seq_;
        pending_valid_ = has_pts;
        pending_pts_ = pts;
        pending_seq_ = pes_seq_;
        onPesStart();
    }
    virtual void data(std::span<const u8> bytes, EsSink& sink) = 0;
    virtual void pesEnd(EsSink&) {}
    // Forget everything but the counters (flush, new selection).
    virtual void reset();

    u64 resyncs() const { return resyncs_; }
    void clearCounters() { resyncs_ = 0; }

protected:
    struct Claim {
        bool valid = false;
        u64 pts = 0;
    };
    // The pending stamp, when it came with the PES packet in which the unit
    // starts (seq); an older one belonged to a packet without a unit start.
    Claim claim(u64 seq);
    // Stamps a unit that lasts `count` ticks of a clock of num/den per second.
    void stamp(EsUnit& unit, Claim claimed, u64 count, u64 num, u64 den);
    virtual void onPesStart() {}

    u64 pes_seq_ = 0;
    u64 resyncs_ = 0;
    u32 run_ = 0;  // bytes since the last unit started
    void flushBytes(EsSink& sink) {
        if (run_) sink.unitBytes(run_);
        run_ = 0;
    }

private:
    bool pending_valid_ = false;
    u64 pending_pts_ = 0;
    u64 pending_seq_ = 0;
    bool anchor_valid_ = false;
    u64 anchor_ = 0;
    u64 since_ = 0;  // clock ticks since the anchor
    u64 num_ = 0;
    u64 den_ = 1;
};

std::unique_ptr<EsScanner> MakeVideoScanner(bdvd_video_codec_e codec);
// DVD LPCM (134) and BD LPCM (132) differ in their per-packet header; formats
// without a reader here count one unit per PES packet.
std::unique_ptr<EsScanner> MakeAudioScanner(bdvd_audio_format_e format);

// The engine's frame-rate code for a rate of num/den frames per second; 0 when none fits.
u32 FrameRateCode(u64 num, u64 den);

}  // namespace standin::decode
