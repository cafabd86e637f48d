/*
 * Plays a scripted repackager: an input that begins with the magic is parsed as text into a header
 * and a list of steps, which run behind the usual call table. Feeds only store bytes and count
 * them; process sends the requests and output, carrying on at the step where the last call
 * stopped. A multiplexer is the same engine with an empty script, passing the playing calls to its
 * first stream. Engines share one journal, kept under a lock; an engine's own state has no lock,
 * so calls to one engine must not overlap.
 */
#include "decoder/repackage_control_script.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

#include "decoder/bmedia.h"
#include "decoder/repackage_object.h"

namespace standin {
namespace {

// A control header longer than this is not read further: the rest of the
// file is media bytes whatever it holds.
constexpr size_t kMaxScriptBytes = 64 * 1024;
// Steps one `process` call may run before it answers busy: a script of
// `repeat` and nothing that waits would otherwise never return.
constexpr int kStepsPerCall = 10000;

std::mutex gJournalLock;
std::vector<std::string> gJournal;
std::atomic<int> gLive{0};

// Lines from all engines land in one list in the order they take the lock, so two engines running
// at once interleave.
void Note(const std::string& line) {
    std::lock_guard<std::mutex> hold(gJournalLock);
    gJournal.push_back(line);
}

enum class Op {
    Request,
    Ask,
    WaitFed,
    OutputFed,
    OutputPattern,
    OutputPes,
    Subtitle,
    Memory,
    Release,
    Error,
    Finish,
    Busy,
    Again,
    Event,
    Idle,
    Hold,
    RefuseFeed,
    WaitEoi,
    Repeat
};

// Parse fills steps by position, as in {op, 0, false, size}, so the order of the first four fields
// matters. A new field belongs at the end, with a default.
struct Step {
    Op op;
    i64 offset = 0;
    bool relative = false;
    u32 size = 0;  // bytes, a count or an event type
    u32 swap = 0;
    u32 id = 0;  // a PES packet's stream id, a subtitle's stream number
    bool hasPts = false;
    u32 pts = 0;
    u32 part = 0;  // a subtitle piece's state
};

struct Script {
    u32 media = 0;
    u32 streamType = 0;
    u32 duration = 0;
    std::vector<bdvd_repackage_sub_stream_info> streams;
    std::vector<std::string> failing;
    u32 timestampAdd = 0;
    std::vector<Step> steps;
    // Names are compared exactly with the word after "fail". A name that no call checks is stored
    // and has no effect.
    bool fails(const char* op) const {
        return std::find(failing.begin(), failing.end(), op) != failing.end();
    }
};

// The first bytes of the file, at most kMaxScriptBytes.
std::string ReadHead(const bdvd_repackage_io* io, const char* fileName, size_t limit) {
    std::string head(limit, '\0');
    size_t got = 0;
    if (io && io->read) {
        // Reading starts from offset 0, and a seek that fails gives an empty head, which HasMagic
        // then rejects. The callbacks win over the file name when both are given.
        if (io->seek && io->seek(0, 0, io->context) != 0) return {};
        while (got < limit) {
            const u32 n = io->read(head.data() + got, static_cast<u32>(limit - got), io->context);
            if (n == 0) break;
            // A callback may return fewer bytes than asked, so the loop goes on until the limit or
            // a 0. The clamp keeps the count within the buffer if more is reported than was asked.
            got += std::min<size_t>(n, limit - got);
        }
        // Puts the source back at the start, so whoever reads next sees the file from its first
        // byte.
        if (io->seek) (void)io->seek(0, 0, io->context);
    } else if (fileName) {
        FILE* file = std::fopen(fileName, "rb");
        if (!file) return {};
        got = std::fread(head.data(), 1, limit, file);
        std::fclose(file);
    }
    // Trims the zero padding, so the length is what was really read and a file shorter than the
    // magic fails the size check.
    head.resize(got);
    return head;
}

// Base 0 takes decimal, hex and octal: "16", "0x10" and "020" all give 16. The whole word must be
// a number, so "12k" is refused, though value has been written by then.
bool ParseNumber(const std::string& word, i64& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 0);
    return end && *end == '\0';
}

// One track of the header: its kind's own fields take the codec, the rate and
// the channels.
bdvd_repackage_sub_stream_info Track(u32 kind, u32 id, u32 pesId, u32 codec, u32 rate, u32 channels) {
    // Zeroed first, so a kind that is none of the three below keeps its number and PES id and has
    // empty fields of its own.
    bdvd_repackage_sub_stream_info s{};
    s.kind = static_cast<bdvd_repackage_stream_kind>(kind);
    s.stream_number = id;
    s.pes_id = pesId;
    if (kind == bdvd_repackage_stream_audio) {
        s.u.audio.format = static_cast<bdvd_audio_format_e>(codec);
        s.u.audio.sampling_frequency = rate;
        s.u.audio.channels = static_cast<u8>(channels);
    } else if (kind == bdvd_repackage_stream_video) {
        s.u.video.codec = static_cast<bdvd_video_codec_e>(codec);
        s.u.video.frame_rate = rate;
    } else if (kind == bdvd_repackage_stream_subtitle) {
        s.u.subtitle.format = static_cast<bdvd_repackage_subtitle_format>(codec);
    }
    return s;
}

// Unknown lines are skipped: the script is the tests' own.
Script Parse(const std::string& head) {
    Script script;
    std::istringstream lines(head);
    std::string line;
    // The whole first line is dropped, so a command written after the magic on that line would not
    // be seen.
    std::getline(lines, line);  // the magic
    while (std::getline(lines, line)) {
        // Cuts a comment off; with no '#' find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        std::vector<std::string> w;
        while (words >> word) w.push_back(word);
        if (w.empty()) continue;
        // Stops before the media bytes that may follow in the same head. Without an "end" line
        // they would be split into lines and tried as commands too.
        if (w[0] == "end") break;
        i64 a = 0, b = 0, c = 0;
        const bool hasA = w.size() > 1 && ParseNumber(w[1], a);
        const bool hasB = w.size() > 2 && ParseNumber(w[2], b);
        const bool hasC = w.size() > 3 && ParseNumber(w[3], c);
        // Sizes, ids and counts keep only the low 32 bits, so -1 becomes 0xFFFFFFFF. Request
        // offsets do not pass through here and stay 64 bits wide.
        const auto u = [](i64 v) { return static_cast<u32>(v); };
        // The optional words after the first ones: 0 when absent.
        const auto from = [&w, &u](size_t i) {
            i64 v = 0;
            return i < w.size() && ParseNumber(w[i], v) ? u(v) : 0u;
        };
        if (w[0] == "media" && hasA) {
            script.media = u(a);
        } else if (w[0] == "stream-type" && hasA) {
            script.streamType = u(a);
        } else if (w[0] == "stream" && hasA && hasB) {
            // Word order is kind, number, PES id, codec, rate, channels. Only the first two are
            // required.
            script.streams.push_back(Track(u(a), u(b), from(3), from(4), from(5), from(6)));
        } else if (w[0] == "duration" && hasA) {
            script.duration = u(a);
        } else if (w[0] == "fail" && w.size() > 1) {
            script.failing.push_back(w[1]);
        } else if (w[0] == "timestamp-add" && hasA) {
            script.timestampAdd = u(a);
        } else if ((w[0] == "request" || w[0] == "ask") && w.size() > 2 && hasB) {
            Step s{w[0] == "ask" ? Op::Ask : Op::Request};
            // "+" means the offset where the last request ended. It does not parse as a number, so
            // hasA is false and a stays 0; any other word that is no number drops the line.
            s.relative = w[1] == "+";
            if (!s.relative && !hasA) continue;
            s.offset = a;
            s.size = u(b);
            s.swap = hasC ? u(c) : 0;
            script.steps.push_back(s);
        } else if (w[0] == "output" && w.size() > 1) {
            // "output fed" sends on the bytes that were fed, "output 100" sends 100 bytes of the
            // counting pattern.
            if (w[1] == "fed")
                script.steps.push_back({Op::OutputFed});
            else if (hasA)
                script.steps.push_back({Op::OutputPattern, 0, false, u(a)});
        } else if (w[0] == "pes" && hasA && hasB) {
            Step s{Op::OutputPes, 0, false, u(b)};
            s.id = u(a);
            // The third number is the PTS. Leaving it out makes a packet marked as having none,
            // which differs from giving 0.
            s.hasPts = hasC;
            s.pts = u(c);
            script.steps.push_back(s);
        } else if (w[0] == "subtitle" && hasA && hasB) {
            Step s{Op::Subtitle, 0, false, u(b)};
            s.id = u(a);
            s.part = from(3);
            script.steps.push_back(s);
        } else if (w[0] == "memory" && hasA) {
            script.steps.push_back({Op::Memory, 0, false, u(a)});
        } else if (w[0] == "release") {
            script.steps.push_back({Op::Release});
        } else if (w[0] == "error") {
            script.steps.push_back({Op::Error});
        } else if (w[0] == "finish") {
            script.steps.push_back({Op::Finish});
        } else if ((w[0] == "busy" || w[0] == "again" || w[0] == "event" || w[0] == "refuse-feed") && hasA) {
            const Op op = w[0] == "busy"    ? Op::Busy
                          : w[0] == "again" ? Op::Again
                          : w[0] == "event" ? Op::Event
                                            : Op::RefuseFeed;
            script.steps.push_back({op, 0, false, u(a)});
        } else if (w[0] == "wait-fed" && hasA) {
            script.steps.push_back({Op::WaitFed, 0, false, u(a)});
        } else if (w[0] == "idle") {
            script.steps.push_back({Op::Idle});
        } else if (w[0] == "hold") {
            script.steps.push_back({Op::Hold});
        } else if (w[0] == "wait-eoi") {
            script.steps.push_back({Op::WaitEoi});
        } else if (w[0] == "repeat") {
            script.steps.push_back({Op::Repeat});
        }
    }
    return script;
}

bool HasMagic(const std::string& head) {
    // The minus one leaves the string's closing zero out of the comparison.
    const size_t n = sizeof kRepackageControlScriptMagic - 1;
    return head.size() >= n && head.compare(0, n, kRepackageControlScriptMagic) == 0;
}

void FillHeader(const Script& script, u32 fallbackType, bdvd_repackage_header* header) {
    std::memset(header, 0, sizeof *header);
    // A script without a "media" line, or with 0 there, takes the type the caller asked for.
    header->media_type = static_cast<bdvd_repackage_media_type>(script.media ? script.media : fallbackType);
    header->stream_type = static_cast<bdvd_playback_stream_type_e>(script.streamType);
    header->duration = script.duration;
    // Tracks beyond the array are dropped, and the counts per kind below cover only the tracks
    // that were copied, so they agree with stream_count.
    const size_t count = std::min<size_t>(script.streams.size(), BDVD_REPACKAGE_MAX_STREAMS);
    header->stream_count = static_cast<u32>(count);
    for (size_t i = 0; i < count; ++i) {
        header->streams[i] = script.streams[i];
        if (script.streams[i].kind == bdvd_repackage_stream_audio) ++header->audio_count;
        if (script.streams[i].kind == bdvd_repackage_stream_video) ++header->video_count;
        if (script.streams[i].kind == bdvd_repackage_stream_subtitle) ++header->subtitle_count;
    }
}

class Engine {
public:
    // The table is a member and impl points back at the engine, so the object must stay at one
    // address; that is why copying is deleted. It lives on the heap until close.
    Engine(Script script, bdvd_repackage_event_fn callback, void* context, u32 mediaType)
        : script_(std::move(script)), callback_(callback), context_(context), mediaType_(mediaType) {
        api_.close = &Close;
        api_.start = &Start;
        api_.stop = &Stop;
        api_.feed = &Feed;
        api_.process = &Process;
        api_.set_read_interval = &SetReadInterval;
        api_.set_position = &SetPosition;
        api_.get_header = &GetHeader;
        api_.convert_timestamp = &Convert;
        api_.add_stream = &AddStream;
        api_.impl = this;
        ++gLive;
    }
    ~Engine() {
        // The multiplexer owns the streams added to it and closes them here, so the caller must
        // not close them as well. No release events are sent for its own buffers; those come from
        // Stop or Run.
        for (bdvd_repackage_api* stream : streams_) stream->close(stream);
        --gLive;
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bdvd_repackage_api* api() { return &api_; }
    bool multiplexer = false;

private:
    static Engine& Of(bdvd_repackage_api* self) { return *static_cast<Engine*>(self->impl); }
    // A multiplexer plays its first stream's script.
    static bdvd_repackage_api* Player(bdvd_repackage_api* self) {
        Engine& e = Of(self);
        if (e.multiplexer && !e.streams_.empty()) return e.streams_.front();
        return nullptr;
    }

    static int Close(bdvd_repackage_api* self) {
        Note("close");
        delete &Of(self);
        return 0;
    }
    static int Start(bdvd_repackage_api* self) {
        // Noted before passing on, so starting a multiplexer over a scripted stream writes "start"
        // twice. Feed, Process and Convert pass on first and leave one line.
        Note("start");
        if (Of(self).script_.fails("start")) return 1;
        if (bdvd_repackage_api* p = Player(self)) return p->start(p);
        return 0;
    }
    static int Stop(bdvd_repackage_api* self) {
        Note("stop");
        Engine& e = Of(self);
        // Stops every stream, not just the one that plays, and ignores their results.
        for (bdvd_repackage_api* stream : e.streams_) (void)stream->stop(stream);
        e.ReleaseFed();
        e.ReleaseMemory();
        // Output still waiting is dropped, but the step position and the bytes in fed_ stay, so a
        // later process carries on from the same step. A scripted "fail stop" is answered only
        // after all this is done.
        e.unconsumed_.clear();
        return e.script_.fails("stop") ? 1 : 0;
    }
    static int Feed(bdvd_repackage_api* self, const void* data, u32 length, u32 tag) {
        if (bdvd_repackage_api* p = Player(self)) return p->feed(p, data, length, tag);
        Engine& e = Of(self);
        if (e.feedsClosed_ || e.refuseLeft_ > 0) {
            // A refusal caused by "hold" does not use up the "refuse-feed" count. With
            // "refuse-feed 2" and no hold, two feeds are refused and the third is taken.
            if (!e.feedsClosed_) --e.refuseLeft_;
            Note("feed " + std::to_string(length) + " refused");
            return 1;
        }
        // After "hold" this one buffer is still accepted; the feeds close behind it.
        if (e.holdNext_) {
            e.holdNext_ = false;
            e.feedsClosed_ = true;
        }
        Note("feed " + std::to_string(length) + (tag ? " tag=" + std::to_string(tag) : ""));
        const u8* bytes = static_cast<const u8*>(data);
        if (length) e.fed_.insert(e.fed_.end(), bytes, bytes + length);
        e.fedSinceRequest_ += length;
        // The bytes are copied to fed_, yet the caller's buffer still counts as held until a
        // release event returns the same pointer and length. A refused feed never gets here, so
        // that buffer stays the caller's and no event follows.
        e.held_.emplace_back(const_cast<void*>(data), length);
        return 0;
    }
    static int Process(bdvd_repackage_api* self, bool endOfInput) {
        if (bdvd_repackage_api* p = Player(self)) return p->process(p, endOfInput);
        Note(std::string("process eoi=") + (endOfInput ? "1" : "0"));
        return Of(self).Run(endOfInput);
    }
    static int SetReadInterval(bdvd_repackage_api* self, i32 interval) {
        Note("interval " + std::to_string(interval));
        if (Of(self).script_.fails("interval")) return 1;
        // The first stream reads for all: where and how it plays is the multiplex's.
        if (bdvd_repackage_api* p = Player(self)) return p->set_read_interval(p, interval);
        return 0;
    }
    static int SetPosition(bdvd_repackage_api* self, u32 position) {
        Note("position " + std::to_string(position));
        if (Of(self).script_.fails("position")) return 1;
        if (bdvd_repackage_api* p = Player(self)) return p->set_position(p, position);
        return 0;
    }
    static int GetHeader(bdvd_repackage_api* self, bdvd_repackage_header* header) {
        Note("header");
        if (bdvd_repackage_api* p = Player(self)) return p->get_header(p, header);
        Engine& e = Of(self);
        if (e.script_.fails("header")) return 1;
        if (header) FillHeader(e.script_, e.mediaType_, header);
        return 0;
    }
    static int Convert(bdvd_repackage_api* self, u32 input, u32* output) {
        if (bdvd_repackage_api* p = Player(self)) return p->convert_timestamp(p, input, output);
        Note("convert " + std::to_string(input));
        Engine& e = Of(self);
        if (e.script_.fails("convert")) return 1;
        // The sum wraps at 32 bits: 0xFFFFFFF0 plus 0x20 gives 0x10.
        if (output) *output = input + e.script_.timestampAdd;
        return 0;
    }
    static int AddStream(bdvd_repackage_api* self, bdvd_repackage_api* stream) {
        Note("add");
        Engine& e = Of(self);
        if (!e.multiplexer || !stream || e.script_.fails("add")) return 1;
        // A scripted stream's own script may fail "add" too; another engine's
        // stream is played through its table like a scripted one.
        if (stream->close == &Close && Of(stream).script_.fails("add")) return 1;
        // The first stream reads for all: a later libav stream's tracks join it.
        if (!e.streams_.empty()) {
            Repackager* first = Repackager::From(e.streams_.front());
            if (Repackager* added = Repackager::From(stream); first && added) {
                const std::vector<u32> ids = added->Tracks();
                first->AddTracks(ids.data(), static_cast<u32>(ids.size()));
            }
        }
        // From here the stream belongs to the multiplexer. When 1 is returned above, it stays with
        // the caller.
        e.streams_.push_back(stream);
        return 0;
    }

    // The parameters are passed as non-const because the receiver answers in them: the consumed
    // count or the memory it gives. Without a callback those stay 0 and null. Events carry the
    // table of the engine whose step runs, not the multiplexer's.
    void Emit(bdvd_repackage_callback_params& params) {
        if (callback_) callback_(&api_, &params, context_);
    }
    void Emit(u32 type) {
        bdvd_repackage_callback_params params{};
        params.type = type;
        Emit(params);
    }
    void ReleaseFed() {
        std::vector<std::pair<void*, u32>> held;
        // The list is emptied before the first event, so a callback that feeds again adds to a
        // fresh held_ and does not disturb this loop.
        held.swap(held_);
        for (const auto& [data, size] : held) {
            bdvd_repackage_callback_params params{};
            params.type = BDVD_REPACKAGE_BUFFER_RELEASED;
            params.u.buffer_released.data = data;
            params.u.buffer_released.size = size;
            Emit(params);
        }
    }
    void ReleaseMemory() {
        std::vector<std::pair<void*, u32>> kept;
        kept.swap(memory_);
        for (const auto& [data, size] : kept) {
            bdvd_repackage_callback_params params{};
            params.type = BDVD_REPACKAGE_BUFFER_RELEASED;
            params.u.buffer_released.data = data;
            params.u.buffer_released.size = size;
            Emit(params);
        }
    }
    // Offers `bytes`; what the receiver leaves is kept and offered again
    // first at the next call. False when some was left.
    bool Output(std::vector<u8> bytes) {
        bdvd_repackage_callback_params params{};
        params.type = BDVD_REPACKAGE_OUTPUT_DATA;
        params.u.output.data = bytes.data();
        params.u.output.length = static_cast<u32>(bytes.size());
        Emit(params);
        Note("output " + std::to_string(bytes.size()) +
             " consumed=" + std::to_string(params.u.output.consumed));
        // If 188 bytes are offered and 100 consumed, the last 88 are kept. A count above the size
        // is cut to the size, so the erase stays inside the vector.
        const size_t taken = std::min<size_t>(params.u.output.consumed, bytes.size());
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        unconsumed_ = std::move(bytes);
        return unconsumed_.empty();
    }
    // The counting pattern, carried on from the last output of it.
    std::vector<u8> Pattern(u32 size) {
        std::vector<u8> out(size);
        // Only the low byte of the counter is written: 300 bytes run 0 to 255 and then 0 to 43,
        // and the next output starts at 44. PES payloads draw on the same counter.
        for (u8& b : out) b = static_cast<u8>(pattern_++);
        return out;
    }

    // Returns 0 when the script waits for input or has ended, 1 when the caller should call again
    // because output or work is left, and 2 only for an "again" step.
    int Run(bool endOfInput) {
        ReleaseFed();
        // Cleared after the releases, so a feed made from inside those events is still refused
        // when a hold closed the feeds.
        feedsClosed_ = false;
        // Leftover output goes first and no step runs until it is gone, which keeps the bytes in
        // order.
        if (!unconsumed_.empty() && !Output(std::move(unconsumed_))) return 1;
        for (int budget = kStepsPerCall; budget > 0; --budget) {
            if (pc_ >= script_.steps.size()) return 0;
            const Step& s = script_.steps[pc_];
            switch (s.op) {
                case Op::Ask:
                case Op::Request:
                    if (!waiting_) {
                        const i64 offset = s.relative ? nextOffset_ : s.offset;
                        // Counts what was asked for, not what was fed: after "request 0 4096",
                        // "request + 4096" asks at offset 4096 even if less arrived.
                        nextOffset_ = offset + s.size;
                        bdvd_repackage_callback_params params{};
                        params.type = BDVD_REPACKAGE_INPUT_REQUEST;
                        params.u.input_request.offset = offset;
                        params.u.input_request.size = s.size;
                        params.u.input_request.swap_width = s.swap;
                        waiting_ = s.op == Op::Request;
                        // The wait flag and the count are set before the event, so a feed made
                        // inside the callback already counts towards this request.
                        fedSinceRequest_ = 0;
                        Emit(params);
                        if (s.op == Op::Ask) ++pc_;
                        return 0;
                    }
                    // Reached on a later call, as the step stays current while it waits. End of
                    // input lets it pass with fewer bytes.
                    if (fedSinceRequest_ < s.size && !endOfInput) return 0;
                    waiting_ = false;
                    break;
                case Op::WaitFed:
                    // Counts from the latest "request" or "ask", so "ask 0 100" followed by
                    // "wait-fed 100" lets other steps run in between.
                    if (fedSinceRequest_ < s.size && !endOfInput) return 0;
                    break;
                case Op::OutputFed:
                case Op::OutputPattern:
                case Op::OutputPes: {
                    std::vector<u8> out;
                    if (s.op == Op::OutputFed) {
                        // Takes all bytes gathered so far and leaves fed_ empty, so the next
                        // "output fed" holds only newer ones. With nothing fed the step passes
                        // without an event.
                        out.swap(fed_);
                        if (out.empty()) break;
                    } else if (s.op == Op::OutputPattern) {
                        out = Pattern(s.size);
                    } else {
                        // A real packet header, as the demuxing engine writes it.
                        bmedia_pes_info info;
                        bmedia_pes_info_init(&info, static_cast<u8>(s.id));
                        info.pts_valid = s.hasPts;
                        info.pts = s.pts;
                        u8 header[BMEDIA_PES_HEADER_MAX];
                        const size_t n = bmedia_pes_header_init(header, s.size, &info);
                        out.assign(header, header + n);
                        const std::vector<u8> payload = Pattern(s.size);
                        out.insert(out.end(), payload.begin(), payload.end());
                    }
                    if (!Output(std::move(out))) {
                        // The step's bytes are made already and the rest is saved, so it must move
                        // on before returning; otherwise the next call would produce them twice.
                        ++pc_;
                        return 1;
                    }
                    break;
                }
                case Op::Subtitle: {
                    const std::vector<u8> text(s.size, 0x53);
                    bdvd_repackage_callback_params params{};
                    params.type = BDVD_REPACKAGE_SUBTITLE_DATA;
                    params.u.subtitle.data = text.data();
                    params.u.subtitle.length = s.size;
                    params.u.subtitle.stream = s.id;
                    params.u.subtitle.part = static_cast<bdvd_repackage_st_state>(s.part);
                    Emit(params);
                    // The consumed count is only written to the journal. Unlike Output, a piece
                    // the receiver leaves is not offered again.
                    Note("subtitle " + std::to_string(s.size) +
                         " consumed=" + std::to_string(params.u.subtitle.consumed));
                    break;
                }
                case Op::Memory: {
                    bdvd_repackage_callback_params params{};
                    params.type = BDVD_REPACKAGE_MEMORY_REQUEST;
                    params.u.memory_request.size = s.size;
                    Emit(params);
                    // A receiver that gives no memory is accepted: the step passes and nothing is
                    // recorded for release.
                    if (void* memory = params.u.memory_request.memory) {
                        std::memset(memory, 0xA5, s.size);  // the whole block is ours to write
                        memory_.emplace_back(memory, s.size);
                    }
                    break;
                }
                case Op::Release:
                    ReleaseMemory();
                    break;
                case Op::Error:
                    Emit(BDVD_REPACKAGE_INPUT_ERROR);
                    break;
                case Op::Finish:
                    Emit(BDVD_REPACKAGE_FINISHED);
                    break;
                case Op::Busy:
                case Op::Again:
                    // "busy 3" answers 1 on three calls and goes on at the fourth. Only one step
                    // is current at a time, so all can share the counter, which is reset for the
                    // next one.
                    if (count_ < s.size) {
                        ++count_;
                        return s.op == Op::Busy ? 1 : 2;
                    }
                    count_ = 0;
                    break;
                case Op::Event:
                    Emit(s.size);
                    break;
                case Op::Idle:
                    Emit(BDVD_REPACKAGE_IDLE);
                    break;
                case Op::Hold:
                    holdNext_ = true;
                    break;
                case Op::RefuseFeed:
                    refuseLeft_ = s.size;
                    break;
                case Op::WaitEoi:
                    if (!endOfInput) return 0;
                    break;
                case Op::Repeat:
                    pc_ = 0;
                    // Skips the increment below, which would otherwise start the next round at
                    // step 1. The budget still drops by one.
                    continue;
            }
            ++pc_;
        }
        // The budget is spent. The position is kept, so the next call goes on with the step that
        // was due.
        return 1;
    }

    bdvd_repackage_api api_{};
    Script script_;
    bdvd_repackage_event_fn callback_;
    void* context_;
    u32 mediaType_;
    size_t pc_ = 0;
    bool waiting_ = false;
    u64 fedSinceRequest_ = 0;
    i64 nextOffset_ = 0;
    u32 count_ = 0;
    u32 refuseLeft_ = 0;
    u32 pattern_ = 0;
    bool holdNext_ = false;     // the next buffer fed closes the feeds
    bool feedsClosed_ = false;  // until the next `process`
    std::vector<u8> fed_;
    std::vector<u8> unconsumed_;                 // output the receiver left
    std::vector<std::pair<void*, u32>> held_;    // fed, not yet given back
    std::vector<std::pair<void*, u32>> memory_;  // asked for, not yet given back
    std::vector<bdvd_repackage_api*> streams_;   // a multiplexer's
};

std::string Ids(const bdvd_repackage_bmedia_open_params* p) {
    std::string out;
    // Limits the count to the array's length, so a larger track_count from the caller does not
    // read past it.
    const u32 n = std::min<u32>(p->track_count, BDVD_REPACKAGE_MAX_STREAMS);
    for (u32 i = 0; i < n; ++i) out += (i ? "," : "") + std::to_string(p->track_ids[i]);
    return out;
}

}  // namespace

// Reads only as many bytes as the magic has, so an ordinary media file costs one short read at its
// start.
bool RepackageScriptDetect(const bdvd_repackage_io* io, const char* fileName) {
    return HasMagic(ReadHead(io, fileName, sizeof kRepackageControlScriptMagic - 1));
}

bdvd_result RepackageScriptParseHeader(const bdvd_repackage_parse_params* params,
                                       bdvd_repackage_header* header) {
    if (!params || !header) return bdvd_err_failed;
    // Noted before the input is read, so an attempt that fails is in the journal too.
    Note("parse type=" + std::to_string(params->stream_type));
    const std::string head = ReadHead(params->io, params->file_name, kMaxScriptBytes);
    if (!HasMagic(head)) return bdvd_err_failed;
    const Script script = Parse(head);
    if (script.fails("parse")) return bdvd_err_failed;
    FillHeader(script, params->stream_type, header);
    return bdvd_ok;
}

// The source is read only here for the script and is not kept: media bytes reach the engine
// through feeds alone. A header passed by the caller is noted but not used, since get_header
// answers from the script.
bdvd_repackage_api* RepackageScriptOpen(const bdvd_repackage_bmedia_open_params* params) {
    if (!params) return nullptr;
    const bdvd_repackage_io* io = params->io.read ? &params->io : nullptr;
    Note("open type=" + std::to_string(params->media_type) + " no_seek=" + std::to_string(params->no_seek) +
         " extra=" + std::to_string(params->extra) + " header=" + (params->header ? "1" : "0") +
         " kind=" + std::to_string(params->track_kind) + " ids=" + Ids(params));
    const std::string head = ReadHead(io, params->file_name, kMaxScriptBytes);
    if (!HasMagic(head)) return nullptr;
    Script script = Parse(head);
    if (script.fails("open")) return nullptr;
    auto* engine =
        new Engine(std::move(script), params->callback, params->callback_context, params->media_type);
    return engine->api();
}

bdvd_repackage_api* RepackageScriptMultiplexOpen(const bdvd_repackage_multiplex_open_params* params) {
    if (!params) return nullptr;
    Note("multiplex");
    auto* engine = new Engine(Script{}, params->callback, params->callback_context, 0);
    // Set before the table is handed out, because Player and AddStream decide by it.
    engine->multiplexer = true;
    return engine->api();
}

std::vector<std::string> RepackageScriptJournal() {
    // The copy is made under the lock, so the caller gets a list that later calls do not change.
    std::lock_guard<std::mutex> hold(gJournalLock);
    return gJournal;
}

void RepackageScriptJournalClear() {
    std::lock_guard<std::mutex> hold(gJournalLock);
    gJournal.clear();
}

// Counts multiplexers as well as streams, and falls back to 0 once every engine has been closed.
int RepackageScriptLiveEngines() { return gLive.load(); }

}  // namespace standin
