// The fed road of the stand-in repackager (repackage_fed.h). One pushed
// buffer is held at a time and handed on from where it stands, straight out
// of the caller's memory: the receiver copies what it takes, so the buffer
// goes back (buffer released) the moment its last byte was taken, and a
// feed while one is held is refused. Every event is raised inside the
// caller's own feed, process or stop.
#include "repackage_fed.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "repackage_object.h"

namespace standin {
namespace {

// Media types whose bytes are already in the framing the playback channel
// reads (program stream or PES by stream id, transport packets by PID, MPEG
// audio frames as elementary data); anything else needs the container's
// index or a seek and is refused.
bool PlaysFed(bdvd_repackage_media_type type) {
    switch (type) {
        case bdvd_repackage_media_mpeg_6:
        case bdvd_repackage_media_mpeg_7:
        case bdvd_repackage_media_mpeg_8:
        case bdvd_repackage_media_mpeg_9:
        case bdvd_repackage_media_mp3:
            return true;
        default:
            return false;
    }
}

class FedEngine final : public Repackager {
public:
    FedEngine(const bdvd_repackage_bmedia_open_params& p, bdvd_repackage_media_type type)
        : Repackager(p.callback, p.callback_context),
          header_{*p.header},
          audio_{type == bdvd_repackage_media_mp3} {}

    int Start() override {
        started_ = true;
        return 0;
    }

    int Stop() override {
        started_ = false;
        Release();
        return 0;
    }

    int Close() override {
        Release();
        return 0;
    }

    int Feed(const void* data, u32 length, u32) override {
        if (!data || length == 0 || held_ || finished_) return -1;
        held_ = static_cast<const u8*>(data);
        length_ = length;
        taken_ = 0;
        return 0;
    }

    // 1 while the receiver takes nothing (its playback side is full), 2
    // after a buffer went back or part of it was taken, 0 with nothing to
    // hand on.
    int Process(bool endOfInput) override {
        if (!started_ || finished_) return 0;
        if (audio_) return ProcessAudio(endOfInput);
        if (held_) {
            if (!Offer(held_ + taken_, length_ - taken_, &taken_)) return 1;
            if (taken_ == length_) Release();
            return 2;
        }
        return endOfInput ? Finish() : 0;
    }

    int SetReadInterval(i32) override { return 0; }  // an unseekable stream plays as it comes
    int SetPosition(u32) override { return 0; }
    int GetHeader(bdvd_repackage_header* header) override {
        *header = header_;
        return 0;
    }
    int ConvertTimestamp(u32 input, u32* output) override {
        *output = input;
        return 0;
    }

private:
    static constexpr size_t kTagHeader = 10;    // ID3v2, before the first frame
    static constexpr size_t kTrailerTag = 128;  // ID3v1, after the last

    // MPEG audio: the tags around the frames are the file's, not the
    // stream's, and the decoder would take their bytes for frames gone
    // astray. The bytes are staged (audio rates make the copy cheap), so
    // the buffer goes back at once; the last 128 of them wait for the end,
    // which tells whether they are a trailing tag.
    int ProcessAudio(bool endOfInput) {
        if (held_) {
            stage_.insert(stage_.end(), held_, held_ + length_);
            Release();
        }
        if (!StepOverLeadingTag()) return endOfInput ? FinishAudio() : 0;
        size_t keep = kTrailerTag;
        if (endOfInput) {
            const bool trailer =
                stage_.size() - sent_ >= kTrailerTag &&
                std::equal(stage_.end() - kTrailerTag, stage_.end() - kTrailerTag + 3, "TAG");
            if (trailer) stage_.resize(stage_.size() - kTrailerTag);
            keep = 0;
        }
        if (stage_.size() - sent_ > keep) {
            const u32 n = static_cast<u32>(stage_.size() - sent_ - keep);
            if (!Offer(stage_.data() + sent_, n, &sent_)) return 1;
            // What went out makes room; the rest stays for the next turn.
            stage_.erase(stage_.begin(), stage_.begin() + static_cast<std::ptrdiff_t>(sent_));
            sent_ = 0;
            return 2;
        }
        return endOfInput ? FinishAudio() : 0;
    }

    int FinishAudio() {
        stage_.clear();
        sent_ = 0;
        return Finish();
    }

    // True once the start of the stream is known to be frames: a tag before
    // them is dropped, as far as it has come.
    bool StepOverLeadingTag() {
        while (leading_) {
            if (skip_ > 0) {
                const size_t n = static_cast<size_t>(std::min<u64>(skip_, stage_.size()));
                stage_.erase(stage_.begin(), stage_.begin() + static_cast<std::ptrdiff_t>(n));
                skip_ -= n;
                if (skip_ > 0) return false;
                continue;
            }
            const size_t known = std::min<size_t>(stage_.size(), 3);
            if (!std::equal(stage_.begin(), stage_.begin() + static_cast<std::ptrdiff_t>(known), "ID3")) {
                leading_ = false;
                break;
            }
            if (stage_.size() < kTagHeader) return false;
            const u8* h = stage_.data();
            if ((h[6] | h[7] | h[8] | h[9]) & 0x80) {
                leading_ = false;  // no tag's size: taken for frames
                break;
            }
            skip_ = kTagHeader + (u64{h[6]} << 21 | u64{h[7]} << 14 | u64{h[8]} << 7 | h[9]) +
                    ((h[5] & 0x10) ? kTagHeader : 0);
        }
        return true;
    }

    int Finish() {
        finished_ = true;
        bdvd_repackage_callback_params done{};
        done.type = BDVD_REPACKAGE_FINISHED;
        Emit(&done);
        return 0;
    }

    // Hands bytes out; false when the receiver took none of them.
    template <typename Count>
    bool Offer(const u8* data, u32 length, Count* taken) {
        bdvd_repackage_callback_params out{};
        out.type = BDVD_REPACKAGE_OUTPUT_DATA;
        out.u.output.data = data;
        out.u.output.length = length;
        Emit(&out);
        const u32 took = std::min(out.u.output.consumed, length);
        *taken += took;
        return took != 0;
    }

    void Release() {
        if (!held_) return;
        bdvd_repackage_callback_params released{};
        released.type = BDVD_REPACKAGE_BUFFER_RELEASED;
        released.u.buffer_released.data = const_cast<u8*>(held_);
        released.u.buffer_released.size = length_;
        held_ = nullptr;
        length_ = taken_ = 0;
        Emit(&released);
    }

    bdvd_repackage_header header_;
    const bool audio_;
    bool started_ = false;
    bool finished_ = false;
    const u8* held_ = nullptr;
    u32 length_ = 0;
    u32 taken_ = 0;
    bool leading_ = true;    // MPEG audio before its first frame: a tag may come
    u64 skip_ = 0;           // tag bytes still to step over
    std::vector<u8> stage_;  // MPEG audio not yet handed on
    size_t sent_ = 0;        // of stage_, handed on
};

}  // namespace

bool IsFedOpen(const bdvd_repackage_bmedia_open_params& p) { return p.header && !p.io.read && !p.file_name; }

bdvd_repackage_api* OpenFedEngine(const bdvd_repackage_bmedia_open_params& p) {
    if (!IsFedOpen(p)) return nullptr;
    const bdvd_repackage_media_type type =
        p.media_type != bdvd_repackage_media_none ? p.media_type : p.header->media_type;
    if (!PlaysFed(type)) {
        RepackageLog("bdvd_repackage_open: media type %u cannot play from pushed bytes: it needs seeks\n",
                     static_cast<unsigned>(type));
        return nullptr;
    }
    return (new FedEngine(p, type))->api();
}

}  // namespace standin
