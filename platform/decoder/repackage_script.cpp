// The scripted engine: a repackager that does exactly what its script says,
// so that a caller's handling of every event, refusal and odd answer can be
// tested without a container that provokes it. The script is the input
// itself, recognised by its first line (standin_repackage.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/bmedia.h"
#include "os/os.h"
#include "repackage_object.h"
#include "standin_repackage.h"

namespace standin {
namespace {

// One script line: "request 0 4096 4" becomes op "request" with args {0, 4096, 4}.
struct Step {
    std::string op;
    std::vector<i64> args;
};

// The names in refused are mostly operations that ScriptEngine answers with -1; "parse" and "open"
// are looked up by ScriptHeader and OpenScriptEngine instead.
struct Script {
    std::vector<std::string> refused;
    std::vector<Step> steps;
    bdvd_repackage_header header{};
};

// The whole first line must equal the magic, or the result is false and out is left untouched.
// Later lines either shape the header, add a refusal or become steps.
bool ParseScript(const std::string& text, Script* out) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kRepackageScriptMagic) return false;
    *out = Script{};
    bdvd_repackage_header& h = out->header;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string op;
        if (!(words >> op) || op[0] == '#') continue;
        if (op == "refuse") {
            std::string what;
            // One name per line: further words after the first are ignored.
            if (words >> what) out->refused.push_back(what);
            continue;
        }
        // Base 0 lets a script write 16 as 0x10, and makes 010 octal 8. A word that is not a
        // number counts as 0.
        std::vector<i64> args;
        std::string w;
        while (words >> w) args.push_back(std::strtoll(w.c_str(), nullptr, 0));
        // A missing argument reads as 0, so short lines are valid.
        const auto arg = [&args](size_t i) { return i < args.size() ? args[i] : 0; };
        if (op == "header") {
            h.media_type = static_cast<bdvd_repackage_media_type>(arg(0));
            h.stream_type = static_cast<bdvd_playback_stream_type_e>(arg(1));
            h.duration = static_cast<u32>(arg(2));
        } else if (op == "stream") {
            // Streams past the array's capacity are dropped, which keeps stream_count a valid
            // bound for streams.
            if (h.stream_count >= BDVD_REPACKAGE_MAX_STREAMS) continue;
            bdvd_repackage_sub_stream_info& s = h.streams[h.stream_count++];
            s.kind = static_cast<bdvd_repackage_stream_kind>(arg(0));
            s.stream_number = static_cast<u32>(arg(1));
            s.pes_id = static_cast<u32>(arg(2));
            // From the fourth argument on, the meaning depends on the kind. A stream of another
            // kind is still listed, but with no details and no count of its own.
            if (s.kind == bdvd_repackage_stream_audio) {
                s.u.audio.format = static_cast<bdvd_audio_format_e>(arg(3));
                s.u.audio.sampling_frequency = static_cast<u32>(arg(4));
                s.u.audio.channels = static_cast<u8>(arg(5));
                ++h.audio_count;
            } else if (s.kind == bdvd_repackage_stream_video) {
                s.u.video.codec = static_cast<bdvd_video_codec_e>(arg(3));
                s.u.video.frame_rate = static_cast<u32>(arg(4));
                ++h.video_count;
            } else if (s.kind == bdvd_repackage_stream_subtitle) {
                s.u.subtitle.format = static_cast<bdvd_repackage_subtitle_format>(arg(3));
                ++h.subtitle_count;
            }
        } else {
            // The op is not checked here; Process passes over one it does not know.
            out->steps.push_back({op, args});
        }
    }
    return true;
}

// Plays the script at most one step per Process call. At most one buffer is kept in held_, and
// Process, Stop, Close and the destructor hand it back.
class ScriptEngine final : public Repackager {
public:
    ScriptEngine(const bdvd_repackage_bmedia_open_params& p, Script script)
        : Repackager(p.callback, p.callback_context), script_{std::move(script)} {}

    // The base part is still alive here, so its callback and table remain usable. After Close
    // nothing is held, and no second release is sent.
    ~ScriptEngine() override { Release(); }

    bool Refuses(const char* op) const {
        for (const std::string& r : script_.refused)
            if (r == op) return true;
        return false;
    }

    int Start() override { return Refuses("start") ? -1 : 0; }
    int Stop() override {
        // The buffer goes back even when the script refuses the stop.
        Release();
        return Refuses("stop") ? -1 : 0;
    }
    int Close() override {
        Release();
        return 0;
    }

    // Only the length matters; the bytes are not read. A feed is refused while a buffer is held.
    // Otherwise the release event is sent from inside this call, unless a "hold" step came before,
    // in which case the buffer stays until the next Process, Stop or Close.
    int Feed(const void* data, u32 length, u32) override {
        if (Refuses("feed") || held_) return -1;
        fed_ += length;
        bdvd_repackage_callback_params release{};
        release.type = BDVD_REPACKAGE_BUFFER_RELEASED;
        release.u.buffer_released.data = const_cast<void*>(data);
        release.u.buffer_released.size = length;
        if (holdNext_) {
            holdNext_ = false;
            held_ = release;
            return 0;
        }
        Emit(&release);
        return 0;
    }

    // Returns 1 when busy or when output is left over, 2 after a completed step, and 0 when
    // waiting for input, out of steps or finished. The held buffer is released first, so that the
    // caller can feed again even while the engine is busy or waiting.
    int Process(bool endOfInput) override {
        Release();
        if (busy_ > 0) {
            --busy_;
            return 1;
        }
        // waitFor_ is a mark in total bytes fed: 1000 fed and a request for 4096 put it at 5096.
        // The end of input lifts the wait even when the mark was not reached.
        if (waitFor_ > 0) {
            if (fed_ < waitFor_ && !endOfInput) return 0;
            waitFor_ = 0;
        }
        if (next_ >= script_.steps.size()) return 0;
        // next_ moves on before the step runs, which is why a partly consumed output has to step
        // it back.
        const Step& s = script_.steps[next_++];
        const auto arg = [&s](size_t i) { return i < s.args.size() ? s.args[i] : 0; };
        bdvd_repackage_callback_params p{};
        if (s.op == "request") {
            p.type = BDVD_REPACKAGE_INPUT_REQUEST;
            p.u.input_request.offset = arg(0);
            p.u.input_request.size = static_cast<u32>(arg(1));
            p.u.input_request.swap_width = static_cast<u32>(arg(2));
            Emit(&p);
            waitFor_ = fed_ + static_cast<u64>(arg(1));
            return 0;
        }
        if (s.op == "output" || s.op == "pes") {
            // The bytes are rebuilt at every call rather than kept. They depend only on the
            // arguments, so the remainder continues the same pattern, counting 0 to 255 and
            // starting over.
            std::vector<u8> bytes;
            if (s.op == "output") {
                bytes.resize(static_cast<size_t>(arg(0)));
                for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i);
            } else {
                bmedia_pes_info info;
                bmedia_pes_info_init(&info, static_cast<u8>(arg(0)));
                // Presence decides, not value: "pes 224 100 0" carries a time stamp of zero, "pes
                // 224 100" carries none.
                info.pts_valid = s.args.size() > 2;
                info.pts = static_cast<u32>(arg(2));
                u8 header[BMEDIA_PES_HEADER_MAX];
                const size_t n = bmedia_pes_header_init(header, static_cast<size_t>(arg(1)), &info);
                bytes.assign(header, header + n);
                for (i64 i = 0; i < arg(1); ++i) bytes.push_back(static_cast<u8>(i));
            }
            // What was not consumed is offered again at the next call.
            p.type = BDVD_REPACKAGE_OUTPUT_DATA;
            p.u.output.data = bytes.data() + outputAt_;
            p.u.output.length = static_cast<u32>(bytes.size() - outputAt_);
            Emit(&p);
            // The clamp keeps outputAt_ within the data if the callback claims more than it was
            // offered. With 1000 bytes and 600 consumed, this call returns 1 and the next offers
            // the last 400. A callback that sets nothing consumes 0 and gets the same bytes again.
            outputAt_ += std::min<size_t>(p.u.output.consumed, bytes.size() - outputAt_);
            if (outputAt_ < bytes.size()) {
                --next_;
                return 1;
            }
            outputAt_ = 0;
            return 2;
        }
        if (s.op == "subtitle") {
            // The vector dies with this call, so the callback must copy what it wants to keep.
            // Unlike output, the data is offered once only.
            std::vector<u8> bytes(static_cast<size_t>(arg(1)), 0x53);
            p.type = BDVD_REPACKAGE_SUBTITLE_DATA;
            p.u.subtitle.data = bytes.data();
            p.u.subtitle.length = static_cast<u32>(bytes.size());
            p.u.subtitle.stream = static_cast<u32>(arg(0));
            Emit(&p);
            return 2;
        }
        if (s.op == "memory") {
            p.type = BDVD_REPACKAGE_MEMORY_REQUEST;
            p.u.memory_request.size = static_cast<u32>(arg(0));
            Emit(&p);
            // Handed back at the next call, as an input buffer is.
            if (p.u.memory_request.memory) {
                // While this memory is held, Feed is refused. A callback that leaves memory null
                // gets no release event.
                held_.emplace();
                held_->type = BDVD_REPACKAGE_BUFFER_RELEASED;
                held_->u.buffer_released.data = p.u.memory_request.memory;
                held_->u.buffer_released.size = p.u.memory_request.size;
            }
            return 2;
        }
        if (s.op == "hold") {
            holdNext_ = true;
            return 2;
        }
        if (s.op == "busy") {
            // Takes effect from the next call: "busy 3" returns 2 now, then 1 three times, before
            // the script goes on.
            busy_ = static_cast<int>(arg(0));
            return 2;
        }
        if (s.op == "input-error")
            p.type = BDVD_REPACKAGE_INPUT_ERROR;
        else if (s.op == "idle")
            p.type = BDVD_REPACKAGE_IDLE;
        else if (s.op == "finish")
            p.type = BDVD_REPACKAGE_FINISHED;
        else if (s.op == "event")
            p.type = static_cast<u32>(arg(0));
        else
            return 2;  // an unknown step does nothing
        Emit(&p);
        // Finishing does not end the script; a further Process call runs any step that follows.
        return s.op == "finish" ? 0 : 2;
    }

    int SetReadInterval(i32) override { return Refuses("set_read_interval") ? -1 : 0; }
    int SetPosition(u32) override { return Refuses("set_position") ? -1 : 0; }
    int GetHeader(bdvd_repackage_header* header) override {
        if (Refuses("get_header")) return -1;
        *header = script_.header;
        return 0;
    }
    int ConvertTimestamp(u32 input, u32* output) override {
        if (Refuses("convert_timestamp")) return -1;
        *output = input;
        return 0;
    }

private:
    // held_ is emptied before the event goes out, so a callback that feeds from inside it is not
    // refused, and the same buffer cannot be released twice.
    void Release() {
        if (!held_) return;
        bdvd_repackage_callback_params p = *held_;
        held_.reset();
        Emit(&p);
    }

    Script script_;
    // Start and Stop leave the position and fed_ alone, so an engine started again goes on from
    // the step it had reached.
    size_t next_ = 0;
    size_t outputAt_ = 0;  // of the output step being offered
    int busy_ = 0;
    u64 fed_ = 0;
    u64 waitFor_ = 0;
    bool holdNext_ = false;
    std::optional<bdvd_repackage_callback_params> held_;
};

}  // namespace

// The length is tested first so that memcmp stays within head. Only the prefix is compared, while
// ParseScript wants the entire first line to match.
bool IsRepackageScript(const u8* head, size_t length) {
    const size_t n = std::strlen(kRepackageScriptMagic);
    return length >= n && std::memcmp(head, kRepackageScriptMagic, n) == 0;
}

// Parses the text on its own, without an engine. The header is written only on success; "refuse
// parse" makes a well-formed script fail here.
int ScriptHeader(const std::string& text, bdvd_repackage_header* header) {
    Script s;
    if (!ParseScript(text, &s)) return -1;
    for (const std::string& r : s.refused)
        if (r == "parse") return -1;
    *header = s.header;
    return 0;
}

// Null when the text is not a script or it says "refuse open". The engine returned is freed by the
// close operation of its table.
Repackager* OpenScriptEngine(const bdvd_repackage_bmedia_open_params& params, std::string text) {
    Script s;
    if (!ParseScript(text, &s)) return nullptr;
    for (const std::string& r : s.refused)
        if (r == "open") return nullptr;
    return new ScriptEngine(params, std::move(s));
}

}  // namespace standin
