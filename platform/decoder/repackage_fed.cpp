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
          tagOpen_{type == bdvd_repackage_media_mp3} {}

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

    // 1 while the receiver takes nothing of the held buffer (its playback
    // side is full), 2 after the buffer went back, 0 with nothing held.
    int Process(bool endOfInput) override {
        if (!started_ || finished_) return 0;
        if (held_) {
            if (tagOpen_) SkipTag();
            if (!lead_.empty()) {
                if (!Offer(lead_.data(), static_cast<u32>(lead_.size()), &leadTaken_)) return 1;
                if (leadTaken_ < lead_.size()) return 2;
                lead_.clear();
            }
            if (taken_ < length_ && !Offer(held_ + taken_, length_ - taken_, &taken_)) return 1;
            if (taken_ < length_) return 2;
            Release();
            return 2;
        }
        if (!endOfInput) return 0;
        finished_ = true;
        bdvd_repackage_callback_params done{};
        done.type = BDVD_REPACKAGE_FINISHED;
        Emit(&done);
        return 0;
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

    // MPEG audio: an ID3v2 tag before the first frame is the file's, not the
    // stream's, and the decoder would take its bytes for frames gone astray.
    // Its ten header bytes may come in more than one buffer.
    void SkipTag() {
        while (tagOpen_ && taken_ < length_) {
            if (skip_ > 0) {
                const u32 n = static_cast<u32>(std::min<u64>(skip_, length_ - taken_));
                skip_ -= n;
                taken_ += n;
                if (skip_ == 0) tagOpen_ = false;
                continue;
            }
            const u32 n = std::min<u32>(static_cast<u32>(kTagHeader - lead_.size()), length_ - taken_);
            lead_.insert(lead_.end(), held_ + taken_, held_ + taken_ + n);
            taken_ += n;
            const size_t known = std::min<size_t>(lead_.size(), 3);
            if (!std::equal(lead_.begin(), lead_.begin() + static_cast<std::ptrdiff_t>(known), "ID3")) {
                tagOpen_ = false;  // not a tag: its bytes go out first
                break;
            }
            if (lead_.size() < kTagHeader) continue;
            if ((lead_[6] | lead_[7] | lead_[8] | lead_[9]) & 0x80) {
                tagOpen_ = false;  // no tag's size
                break;
            }
            skip_ = (u64{lead_[6]} << 21 | u64{lead_[7]} << 14 | u64{lead_[8]} << 7 | lead_[9]) +
                    ((lead_[5] & 0x10) ? kTagHeader : 0);
            lead_.clear();
            if (skip_ == 0) tagOpen_ = false;
        }
    }

    static constexpr size_t kTagHeader = 10;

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
    bool started_ = false;
    bool finished_ = false;
    const u8* held_ = nullptr;
    u32 length_ = 0;
    u32 taken_ = 0;
    bool tagOpen_;           // MPEG audio before its first frame: a tag may come
    u64 skip_ = 0;           // tag bytes still to step over
    std::vector<u8> lead_;   // the first bytes, held until they tell a tag
    size_t leadTaken_ = 0;   // of lead_, handed out
};

}  // namespace

bool IsFedOpen(const bdvd_repackage_bmedia_open_params& p) {
    return p.header && !p.io.read && !p.file_name;
}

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
