// The evidence recorder's state: one file per part, decoder, kind and codec, made
// at the stream's first selection and written on the decoder's turns.
//
// Locking: Select and Write run with the decoder area's lock held. Select
// then takes the recorder's own lock (always in that order); Write takes
// none, as only the decoder's turns append and Stop reads the files only
// after DetachEvidence has taken every stream's pointer away under the
// area's lock.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "decode_internal.h"
#include "evidence_internal.h"
#include "standin_evidence.h"

namespace standin::evidence {

std::atomic<bool> g_on{false};

struct Stream {
    std::string dir;  // the folder of the part it was selected in
    u32 decoder = 0;
    bool video = false;
    u32 codec = 0;
    std::string stem;
    std::string path;
    std::FILE* file = nullptr;
    std::unique_ptr<char[]> buffer;  // the file's own: large, so that a turn seldom writes
    u64 bytes = 0;
    bool failed = false;
};

namespace {

constexpr size_t kFileBuffer = 1u << 20;

struct Recorder {
    std::mutex lock;
    Options options;
    std::string dir;  // options.dir, or the current part's folder below it
    std::vector<std::unique_ptr<Stream>> streams;
    std::vector<std::string> files;
    std::vector<std::string> failures;  // streams whose file could not be made, said at Stop
};

Recorder& R() {
    static Recorder r;
    return r;
}

bool MakeDirs(const std::string& dir) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Stream* Select(u32 decoder, bool video, u32 codec) {
    Recorder& r = R();
    std::lock_guard guard(r.lock);
    if (!On()) return nullptr;
    const char* ext = Extension(video, codec);
    for (const auto& s : r.streams)
        if (s->dir == r.dir && s->decoder == decoder && s->video == video &&
            std::strcmp(Extension(s->video, s->codec), ext) == 0)
            return s->file ? s.get() : nullptr;
    auto s = std::make_unique<Stream>();
    s->dir = r.dir;
    s->decoder = decoder;
    s->video = video;
    s->codec = codec;
    s->stem = r.dir + "/decoder" + std::to_string(decoder) + (video ? "-video" : "-audio");
    s->path = s->stem + "." + ext;
    s->file = std::fopen(s->path.c_str(), "wb");
    if (s->file) {
        s->buffer = std::make_unique<char[]>(kFileBuffer);
        std::setvbuf(s->file, s->buffer.get(), _IOFBF, kFileBuffer);
        r.files.push_back(s->path);
    } else {
        r.failures.push_back(s->path + ": " + std::strerror(errno));
    }
    r.streams.push_back(std::move(s));
    return r.streams.back()->file ? r.streams.back().get() : nullptr;
}

void Write(Stream* s, std::span<const u8> bytes) {
    if (s->failed) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), s->file) != bytes.size()) s->failed = true;
    s->bytes += bytes.size();
}

bool Start(const Options& options) {
    Recorder& r = R();
    std::lock_guard guard(r.lock);
    if (On()) {
        decode::Log("evidence: already recording into %s", r.options.dir.c_str());
        return false;
    }
    if (options.dir.empty() || !MakeDirs(options.dir)) {
        decode::Log("evidence: cannot make the folder '%s': %s", options.dir.c_str(), std::strerror(errno));
        return false;
    }
    r.options = options;
    r.dir = options.dir;
    r.streams.clear();
    r.files.clear();
    r.failures.clear();
    g_on.store(true, std::memory_order_relaxed);
    decode::Log("evidence: recording into %s%s", options.dir.c_str(),
                options.decode ? ", decoded at the end" : "");
    return true;
}

bool NextPart(const std::string& label) {
    Recorder& r = R();
    std::lock_guard guard(r.lock);
    if (!On()) {
        decode::Log("evidence: not recording, no part '%s'", label.c_str());
        return false;
    }
    if (label == "." || label == ".." || label.find('/') != std::string::npos) {
        decode::Log("evidence: '%s' is not a folder name", label.c_str());
        return false;
    }
    const std::string dir = label.empty() ? r.options.dir : r.options.dir + "/" + label;
    if (!MakeDirs(dir)) {
        decode::Log("evidence: cannot make the folder '%s': %s", dir.c_str(), std::strerror(errno));
        return false;
    }
    r.dir = dir;
    return true;
}

void Stop() {
    Recorder& r = R();
    std::vector<std::unique_ptr<Stream>> streams;
    Options options;
    {
        std::lock_guard guard(r.lock);
        if (!On()) return;
        g_on.store(false, std::memory_order_relaxed);
        streams.swap(r.streams);
        options = r.options;
    }
    // No decoder turn writes after this: the files are ours alone.
    decode::DetachEvidence();
    std::vector<std::string> written;
    std::vector<std::string> lines;
    {
        std::lock_guard guard(r.lock);
        lines.swap(r.failures);
    }
    for (std::string& l : lines) l = "cannot write " + l;
    std::vector<std::string> removed;
    std::set<std::string> decoded;  // the stems whose decode has its plain names
    for (const auto& s : streams) {
        if (!s->file) continue;
        const bool closed = std::fclose(s->file) == 0;
        s->file = nullptr;
        if (s->failed || !closed) {
            lines.push_back(s->path + ": writing failed, the file is short");
            continue;
        }
        if (s->bytes == 0) {
            // Selected and never fed (a menu's stream that no data followed): not evidence of anything.
            std::remove(s->path.c_str());
            removed.push_back(s->path);
            continue;
        }
        lines.push_back(
            decode::Format("%s: %llu bytes", s->path.c_str(), static_cast<unsigned long long>(s->bytes)));
        if (!options.decode) continue;
        // A decoder that played two codecs of a kind: the second one's decode is named by its extension.
        const bool plain = Decodable(s->video, s->codec) && decoded.insert(s->stem).second;
        const std::string stem = plain ? s->stem : s->stem + "-" + Extension(s->video, s->codec);
        Decode({s->path, stem, s->video, s->codec, options.picture_every_seconds}, written, lines);
    }
    for (const std::string& l : lines) decode::Log("evidence: %s", l.c_str());
    std::lock_guard guard(r.lock);
    for (const std::string& gone : removed) r.files.erase(std::find(r.files.begin(), r.files.end(), gone));
    r.files.insert(r.files.end(), written.begin(), written.end());
}

std::vector<std::string> Files() {
    Recorder& r = R();
    std::lock_guard guard(r.lock);
    return r.files;
}

}  // namespace standin::evidence
