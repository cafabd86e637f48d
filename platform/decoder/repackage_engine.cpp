// The stand-in repackager's libav engine. libavformat runs on a task of its
// own, which the caller's process call resumes and which pauses whenever it
// needs bytes, has a packet for the caller, or has ended: the two never run
// at once, and every event is delivered by the caller's thread inside its own
// call. The task's reads become input requests; the bytes the caller feeds
// answer them.
#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include "os/os.h"
#include "repackage_by_name.h"
#include "repackage_libav.h"
#include "repackage_object.h"

namespace standin {
namespace {

// Bytes asked for at once: a few of the caller's blocks, so that a seek
// wastes little of what was asked for before it.
constexpr i64 kRequestBytes = 256 * 1024;
// Bytes kept behind the reader's position for a seek back.
constexpr i64 kKeepBehindBytes = kRequestBytes;
// Earlier windows of fed bytes kept when the reader asks elsewhere. An AVI
// whose streams lie apart in the file is read by going to and fro between
// them; with only the current window each turn asked for its bytes anew
// (hundreds of times the file, on an enlarged fixture).
constexpr size_t kKeptWindows = 2;
// Outputs delivered by one process call before it returns "call again", so
// that the caller can look at its abort flag.
constexpr int kOutputsPerProcess = 32;
// The demuxed PES gathered into one output, about one of the reader's
// payloads: a hand-off to the caller's thread for every packet cost two
// task switches per packet, most of a play's time at small packets.
constexpr size_t kOutputBatchBytes = 48 * 1024;
// Damaged packets in a row after which the file is given up.
constexpr int kMaxErrorsInARow = 16;
// Packets in a row that give nothing to hand out (empty, or of no stream
// played) while the read position stands still: a demuxer going round.
constexpr int kMaxIdlePackets = 4096;
// A transport stream passes in whole packets, this many at a time.
constexpr size_t kTsPacket = 188;
constexpr size_t kTsPacketsPerOutput = 64;
constexpr u32 kTaskStack = 256 * 1024;

enum class Pause { kNone, kNeedInput, kOutput, kInputError, kFinished };

struct Request {
    i64 offset = 0;
    i64 size = 0;
    i64 fed = 0;
    bool stale = false;  // asked for before a seek: its bytes are dropped
};

class LibavEngine final : public Repackager, private MediaSource {
public:
    LibavEngine(const bdvd_repackage_bmedia_open_params& p, const bdvd_repackage_header& header, i64 fileSize)
        : Repackager(p.callback, p.callback_context),
          header_{header},
          fileSize_{fileSize},
          noSeek_{p.no_seek != 0},
          pull_{p.io.read != nullptr || p.file_name != nullptr},
          subtitleEvents_{ByName(p)} {
        const u32 n = std::min<u32>(p.track_count, BDVD_REPACKAGE_MAX_STREAMS);
        tracks_.assign(p.track_ids, p.track_ids + n);
    }

    ~LibavEngine() override { Shutdown(); }

    bool Init() {
        resume_ = OS_SemBCreateNamed(0, 0, "repackage resume");
        paused_ = OS_SemBCreateNamed(0, 0, "repackage paused");
        return resume_ && paused_;
    }

    int Start() override {
        if (task_) return 0;
        task_ = OS_TaskSpawnParam("bdvd repackage", 50, kTaskStack, TaskEntry, this, 0);
        if (task_ == 0 || task_ == 0xFFFFFFFFu) {
            task_ = 0;
            RepackageLog("bdvd_repackage_start: no task\n");
            return -1;
        }
        return 0;
    }

    int Stop() override {
        Shutdown();
        return 0;
    }

    int Close() override {
        Shutdown();
        return 0;
    }

    // The bytes are copied and the caller's buffer handed back at once, so
    // that a feed is never refused.
    int Feed(const void* data, u32 length, u32) override {
        if (!data && length) return -1;
        const u8* bytes = static_cast<const u8*>(data);
        i64 left = length;
        // Pushed data (no requests asked) follows what came before.
        if (requests_.empty() && !pull_) {
            Append(inOffset_ + static_cast<i64>(in_.size()), bytes, length);
            left = 0;
        }
        while (left > 0 && !requests_.empty()) {
            Request& r = requests_.front();
            const i64 take = std::min(left, r.size - r.fed);
            if (!r.stale) Append(r.offset + r.fed, bytes, static_cast<size_t>(take));
            r.fed += take;
            ++feeds_;
            bytes += take;
            left -= take;
            if (r.fed >= r.size) requests_.pop_front();
        }
        bdvd_repackage_callback_params release{};
        release.type = BDVD_REPACKAGE_BUFFER_RELEASED;
        release.u.buffer_released.data = const_cast<void*>(data);
        release.u.buffer_released.size = length;
        Emit(&release);
        return 0;
    }

    int Process(bool endOfInput) override {
        if (finished_ || !task_) return 0;
        endOfInput_ = endOfInput;
        if (!OfferOutput()) return 1;
        for (int outputs = 0; outputs < kOutputsPerProcess;) {
            Resume();
            switch (pause_) {
                case Pause::kNeedInput:
                    if (emitRequest_) {
                        emitRequest_ = false;
                        bdvd_repackage_callback_params req{};
                        req.type = BDVD_REPACKAGE_INPUT_REQUEST;
                        req.u.input_request.offset = requests_.back().offset;
                        req.u.input_request.size = static_cast<u32>(requests_.back().size);
                        Emit(&req);
                        idleTurns_ = 0;
                    } else if (!pull_ || feeds_ != feedsAtWait_) {
                        idleTurns_ = 0;
                    } else if (++idleTurns_, SettleShortRequest()) {
                        idleTurns_ = 0;
                        continue;
                    }
                    feedsAtWait_ = feeds_;
                    return 0;
                case Pause::kOutput:
                    ++outputs;
                    pending_ = 0;
                    if (!OfferOutput()) return 1;
                    break;
                case Pause::kInputError: {
                    bdvd_repackage_callback_params err{};
                    err.type = BDVD_REPACKAGE_INPUT_ERROR;
                    Emit(&err);
                    break;
                }
                case Pause::kFinished:
                case Pause::kNone: {
                    finished_ = true;
                    bdvd_repackage_callback_params done{};
                    done.type = BDVD_REPACKAGE_FINISHED;
                    Emit(&done);
                    return 0;
                }
            }
        }
        return 2;
    }

    int SetReadInterval(i32 interval) override {
        interval_ = noSeek_ ? 0 : interval;
        return 0;
    }
    int SetPosition(u32 position) override {
        position_ = noSeek_ ? 0 : position;
        return 0;
    }
    int GetHeader(bdvd_repackage_header* header) override {
        *header = header_;
        return 0;
    }
    int ConvertTimestamp(u32 input, u32* output) override {
        *output = input;  // the output keeps the container's own time line
        return 0;
    }
    std::vector<u32> Tracks() const override { return tracks_; }
    void AddTracks(const u32* ids, u32 count) override {
        if (tracks_.empty()) return;  // already every stream
        if (count == 0) {
            tracks_.clear();
            return;
        }
        for (u32 i = 0; i < count && tracks_.size() < BDVD_REPACKAGE_MAX_STREAMS; ++i)
            if (std::find(tracks_.begin(), tracks_.end(), ids[i]) == tracks_.end()) tracks_.push_back(ids[i]);
    }

private:
    // ---- the caller's side ----------------------------------------------------

    void Resume() {
        OS_SemGive(resume_);
        OS_SemTakeTrack(paused_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    }

    // Offers what the task produced and the caller has not consumed yet;
    // true when nothing is left.
    bool OfferOutput() {
        subtitles_.HandOut([this](bdvd_repackage_callback_params* params) { Emit(params); });
        while (pending_ < output_.size()) {
            bdvd_repackage_callback_params out{};
            out.type = BDVD_REPACKAGE_OUTPUT_DATA;
            out.u.output.data = output_.data() + pending_;
            out.u.output.length = static_cast<u32>(output_.size() - pending_);
            Emit(&out);
            const size_t consumed = std::min<size_t>(out.u.output.consumed, output_.size() - pending_);
            if (consumed == 0) return false;
            pending_ += consumed;
        }
        return true;
    }

    void Shutdown() {
        if (task_) {
            stopping_ = true;
            OS_SemGive(resume_);
            OS_TaskJoin(task_);
            OS_TaskDelete(task_);
            task_ = 0;
        }
        if (resume_) OS_SemDelete(resume_);
        if (paused_) OS_SemDelete(paused_);
        resume_ = paused_ = 0;
        finished_ = true;
    }

    // The caller takes a request at its next turn, then feeds its pieces one
    // by one and gives the task a turn after each. A turn with nothing fed
    // while the task still waits for a request it was fed part of, or a
    // second such turn for one it was fed nothing of, means the caller has
    // served all it will of it: it stepped over pieces it could not read and
    // feeds no placeholder. What came is taken in order from the request's
    // start, so the missing bytes are its end: they read as zeros, and from
    // the request's end on the positions are the file's again. Asking again
    // would fetch the read that failed, and wait for ever on one that fails
    // every time.
    bool SettleShortRequest() {
        for (auto it = requests_.begin(); it != requests_.end(); ++it) {
            if (it->stale || it->fed >= it->size) continue;
            if (idleTurns_ < (it->fed > 0 ? 1 : 2)) return false;
            const i64 end = it->offset + it->size;
            if (position_at_ < it->offset + it->fed || position_at_ >= end) return false;
            RepackageLog("bdvd_repackage: request at %lld served short by %lld bytes: read as zeros\n",
                         static_cast<long long>(it->offset), static_cast<long long>(it->size - it->fed));
            const std::vector<u8> zeros(static_cast<size_t>(it->size - it->fed), 0);
            Append(it->offset + it->fed, zeros.data(), zeros.size());
            requests_.erase(it);
            return true;
        }
        return false;
    }

    void Append(i64 offset, const u8* bytes, size_t n) {
        if (offset != inOffset_ + static_cast<i64>(in_.size())) {
            in_.clear();
            inOffset_ = offset;
        }
        in_.insert(in_.end(), bytes, bytes + n);
    }

    // ---- the task's side -------------------------------------------------------

    static u32 TaskEntry(void* self) {
        static_cast<LibavEngine*>(self)->Run();
        return 0;
    }

    // Hands control to the caller; false when the caller is stopping.
    bool PauseFor(Pause why) {
        pause_ = why;
        OS_SemGive(paused_);
        OS_SemTakeTrack(resume_, OS_WAIT_FOREVER, __FILE__, __LINE__);
        return !stopping_;
    }

    // Hands the gathered output to the caller, which takes all of it before
    // it resumes the task; false when the caller is stopping.
    bool Flush() {
        if (output_.empty() && subtitles_.empty()) return !stopping_;
        const bool going = PauseFor(Pause::kOutput);
        output_.clear();
        return going;
    }

    // Any other pause comes after the output gathered before it.
    bool PauseAfterOutput(Pause why) { return Flush() && PauseFor(why); }

    void Run() {
        OS_SemTakeTrack(resume_, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (stopping_) return;
        if (header_.media_type == bdvd_repackage_media_mpeg_8)
            PassTransportPackets();
        else
            Demux();
        if (!stopping_) {
            pause_ = Pause::kFinished;
            OS_SemGive(paused_);
            // The caller stops the task when it has the end; until then it
            // may resume it, and each time it hears the end again.
            while (OS_SemTakeTrack(resume_, OS_WAIT_FOREVER, __FILE__, __LINE__) == 0 && !stopping_) {
                pause_ = Pause::kFinished;
                OS_SemGive(paused_);
            }
        }
    }

    // MediaSource: the task's reads, answered from what was fed or by asking.
    int Read(u8* out, int size) override {
        while (!stopping_) {
            const i64 have = inOffset_ + static_cast<i64>(in_.size());
            if (position_at_ >= inOffset_ && position_at_ < have) {
                const size_t from = static_cast<size_t>(position_at_ - inOffset_);
                const size_t n = std::min<size_t>(static_cast<size_t>(size), in_.size() - from);
                std::memcpy(out, in_.data() + from, n);
                position_at_ += static_cast<i64>(n);
                // Some of what lies behind the reader is kept: libavformat's
                // AVI reader goes back a little for each stream's next chunk,
                // and asking anew for each went over the file hundreds of
                // times. Further back, a seek asks for it again.
                const i64 behind = position_at_ - inOffset_;
                if (behind > 2 * kKeepBehindBytes) {
                    const i64 drop = behind - kKeepBehindBytes;
                    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(drop));
                    inOffset_ += drop;
                }
                return static_cast<int>(n);
            }
            if (const int n = ReadKept(out, size); n > 0) return n;
            if (fileSize_ >= 0 && position_at_ >= fileSize_) return 0;
            if (endOfInput_) return 0;  // nothing more will come
            // What was gathered goes out first (the caller answers a
            // request before it takes output again); the bytes may have
            // come meanwhile.
            if (!output_.empty()) {
                if (!Flush()) break;
                continue;
            }
            if (pull_ && !Coming(position_at_)) Ask(position_at_);
            if (!PauseFor(Pause::kNeedInput)) break;
        }
        return -1;
    }

    i64 Seek(i64 offset) override {
        if (offset < 0 || (fileSize_ >= 0 && offset > fileSize_)) return -1;
        position_at_ = offset;
        return offset;
    }

    i64 Size() override { return fileSize_; }

    // A request still being answered reaches `at` in its turn.
    bool Coming(i64 at) const {
        for (const Request& r : requests_)
            if (!r.stale && at >= r.offset + r.fed && at < r.offset + r.size) return true;
        return false;
    }

    int ReadKept(u8* out, int size) {
        for (Window& w : kept_) {
            if (position_at_ < w.offset || position_at_ >= w.offset + static_cast<i64>(w.bytes.size()))
                continue;
            const size_t from = static_cast<size_t>(position_at_ - w.offset);
            const size_t n = std::min<size_t>(static_cast<size_t>(size), w.bytes.size() - from);
            std::memcpy(out, w.bytes.data() + from, n);
            position_at_ += static_cast<i64>(n);
            w.used = ++useClock_;
            return static_cast<int>(n);
        }
        return 0;
    }

    // The current window joins the kept ones, the least lately read of
    // which makes room.
    void KeepWindow() {
        if (in_.empty()) return;
        if (kept_.size() == kKeptWindows) {
            auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                           [](const Window& a, const Window& b) { return a.used < b.used; });
            kept_.erase(oldest);
        }
        kept_.push_back(Window{inOffset_, std::move(in_), ++useClock_});
        in_ = {};
    }

    void Ask(i64 at) {
        KeepWindow();
        for (Request& r : requests_) r.stale = true;
        Request r;
        r.offset = at;
        r.size = fileSize_ >= 0 ? std::min(kRequestBytes, fileSize_ - at) : kRequestBytes;
        requests_.push_back(r);
        emitRequest_ = true;
        in_.clear();
        inOffset_ = at;
    }

    void PassTransportPackets() {
        if (position_ && header_.duration && fileSize_ > 0) {
            const i64 at = static_cast<i64>(static_cast<double>(fileSize_) * position_ / header_.duration);
            position_at_ =
                std::min(at, fileSize_) / static_cast<i64>(kTsPacket) * static_cast<i64>(kTsPacket);
        }
        std::vector<u8> chunk(kTsPacket * kTsPacketsPerOutput);
        size_t filled = 0;
        while (!stopping_) {
            const int n = Read(chunk.data() + filled, static_cast<int>(chunk.size() - filled));
            if (n <= 0) break;
            filled += static_cast<size_t>(n);
            if (filled < chunk.size()) continue;
            output_.assign(chunk.begin(), chunk.end());
            filled = 0;
            if (!Flush()) return;
        }
        // Only whole packets leave; a torn last one is dropped.
        const size_t whole = filled / kTsPacket * kTsPacket;
        if (whole && !stopping_) {
            output_.assign(chunk.begin(), chunk.begin() + static_cast<long>(whole));
            (void)Flush();
        }
    }

    void Demux() {
        LibavInput input;
        if (!input.Open(this)) {
            if (!stopping_) (void)PauseFor(Pause::kInputError);
            return;
        }
        AVFormatContext* ctx = input.context();
        StreamPlans plans;
        if (!plans.Build(ctx, header_, tracks_.data(), static_cast<u32>(tracks_.size())) ||
            plans.all().empty()) {
            if (!stopping_) (void)PauseFor(Pause::kInputError);
            return;
        }
        const int video = plans.VideoIndex();
        if (position_) (void)av_seek_frame(ctx, -1, static_cast<i64>(position_) * 1000, AVSEEK_FLAG_BACKWARD);
        AVPacket* packet = av_packet_alloc();
        if (!packet) return;
        std::vector<u8> es;
        int errors = 0;
        int idle = 0;
        i64 lastPos = -1;
        bool errorSent = false;
        i64 lastKeyMs = -1;
        while (!stopping_) {
            const int r = av_read_frame(ctx, packet);
            if (stopping_) break;
            if (r == AVERROR_EOF) break;
            if (r < 0) {
                // libavformat names a damaged or cut-off packet so; the
                // caller hears it once per run of them and the rest plays.
                if (!errorSent && !PauseAfterOutput(Pause::kInputError)) break;
                errorSent = true;
                if (++errors >= kMaxErrorsInARow || (ctx->pb && avio_feof(ctx->pb))) break;
                continue;
            }
            errors = 0;
            if (packet->pos >= 0 && packet->pos == lastPos) {
                if (++idle > kMaxIdlePackets) break;
            } else {
                idle = 0;
                lastPos = packet->pos;
            }
            StreamPlan* plan = plans.Find(packet->stream_index);
            AVStream* st = ctx->streams[packet->stream_index];
            if (plan && interval_ != 0) {
                // Key-frame play: the video's key frames only, one per step.
                if (packet->stream_index != video || !(packet->flags & AV_PKT_FLAG_KEY)) plan = nullptr;
            }
            if (plan && Skipped(st, packet) && !PauseAfterOutput(Pause::kInputError)) break;
            if (!plan) {
                av_packet_unref(packet);
                continue;
            }
            const i64 stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const bool hasPts = stamp != AV_NOPTS_VALUE;
            const i64 pts90k = hasPts ? av_rescale_q(stamp, st->time_base, AVRational{1, 90000}) : 0;
            const i64 ms = hasPts ? av_rescale_q(stamp, st->time_base, AVRational{1, 1000}) : 0;
            if (!ElementaryBytes(*plan, packet, &es)) {
                av_packet_unref(packet);
                if (!PauseAfterOutput(Pause::kInputError)) break;
                continue;
            }
            av_packet_unref(packet);
            if (subtitleEvents_ && plan->xsub) {
                if (!es.empty()) subtitles_.Add(plan->number, es);
            } else if (!es.empty()) {
                AppendPes(*plan, es.data(), es.size(), hasPts, static_cast<u32>(pts90k), &output_);
            }
            // Key-frame play hands each frame over as it comes.
            if ((output_.size() >= kOutputBatchBytes || interval_ != 0) && !Flush()) break;
            if (interval_ != 0) {
                if (!NextKeyFrame(ctx, video, ms, &lastKeyMs)) break;
            }
        }
        av_packet_free(&packet);
        if (!stopping_) (void)Flush();
    }

    // For a stream with an index: true when index entries lie between the
    // last packet read and this one, that is, packets the damage swallowed.
    // libavformat's AVI reader steps over a damaged run without a word.
    // Only AVI's and MP4's indexes name every packet, and are whole before
    // the first is read; Matroska's cues name key frames, and libavformat
    // adds to them as it reads.
    bool Skipped(AVStream* st, const AVPacket* packet) {
        if (header_.media_type != bdvd_repackage_media_avi && header_.media_type != bdvd_repackage_media_mp4)
            return false;
        const int entries = avformat_index_get_entries_count(st);
        if (entries <= 0 || packet->pos < 0 || interval_ != 0) return false;
        // The entry a packet belongs to is the last one at or before it (an
        // AVI entry names the chunk's header, the packet its data).
        auto& next = nextEntry_[packet->stream_index];
        int k = std::max(next - 1, 0);
        while (k + 1 < entries && avformat_index_get_entry(st, k + 1)->pos <= packet->pos) ++k;
        if (avformat_index_get_entry(st, k)->pos > packet->pos) return false;
        // An index of key frames only (Matroska's cues) holds one entry for
        // many packets; a skipped entry is one passed without a packet.
        const bool skipped = next > 0 && k > next;
        next = std::max(next, k + 1);
        return skipped;
    }

    // Seeks to the key frame one step of the read interval (milliseconds,
    // signed) from the one just played; false at either end of the file.
    bool NextKeyFrame(AVFormatContext* ctx, int video, i64 playedMs, i64* lastMs) {
        if (video < 0) return false;
        const bool forward = interval_ > 0;
        if (*lastMs >= 0 && (forward ? playedMs <= *lastMs : playedMs >= *lastMs)) {
            // The seek found the same frame again: the step lands before the
            // next key frame, so go on by another step.
            stepMs_ += interval_;
        } else {
            stepMs_ = interval_;
        }
        *lastMs = playedMs;
        const i64 target = playedMs + stepMs_;
        if (target < 0 || (header_.duration && target > static_cast<i64>(header_.duration))) return false;
        const AVStream* st = ctx->streams[video];
        const i64 ts = av_rescale_q(target, AVRational{1, 1000}, st->time_base);
        return av_seek_frame(ctx, video, ts, forward ? 0 : AVSEEK_FLAG_BACKWARD) >= 0;
    }

    bdvd_repackage_header header_;
    i64 fileSize_;
    bool noSeek_;
    bool pull_;            // bytes come by input requests; else the caller pushes them in order
    bool subtitleEvents_;  // XSUB packets leave as subtitle events (the by-name road)
    SubtitleEvents subtitles_;
    std::vector<u32> tracks_;
    i32 interval_ = 0;
    u32 position_ = 0;

    u32 task_ = 0;
    u32 resume_ = 0;
    u32 paused_ = 0;
    bool stopping_ = false;
    bool finished_ = false;

    // Shared by the two sides, which never run at once (the semaphores order them).
    Pause pause_ = Pause::kNone;
    bool endOfInput_ = false;
    bool emitRequest_ = false;
    u64 feeds_ = 0;              // pieces fed for requests
    u64 feedsAtWait_ = ~u64{0};  // feeds_ when the task was last left waiting for input
    int idleTurns_ = 0;          // turns since then that found nothing fed
    std::deque<Request> requests_;
    std::vector<u8> in_;
    i64 inOffset_ = 0;
    struct Window {
        i64 offset = 0;
        std::vector<u8> bytes;
        u64 used = 0;  // useClock_ at its last read
    };
    std::vector<Window> kept_;
    u64 useClock_ = 0;
    std::vector<u8> output_;
    size_t pending_ = 0;

    // The task's own.
    i64 position_at_ = 0;
    i64 stepMs_ = 0;
    struct EntryMap {
        int& operator[](int i) {
            if (static_cast<size_t>(i) >= v.size()) v.resize(static_cast<size_t>(i) + 1, 0);
            return v[static_cast<size_t>(i)];
        }
        std::vector<int> v;
    } nextEntry_;
};

}  // namespace

Repackager* OpenLibavEngine(const bdvd_repackage_bmedia_open_params& params,
                            const bdvd_repackage_header& header, i64 fileSize) {
    auto* e = new LibavEngine(params, header, fileSize);
    if (!e->Init()) {
        delete e;
        return nullptr;
    }
    return e;
}

}  // namespace standin
