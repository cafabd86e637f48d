// Plays the media navigators' part around the disc reader: a file source
// installed in the file-access layer (DRDIInitialize(3, ...)) over host files,
// with faults the test injects by file offset; a reader identified for media
// files with the repackaged-media prefetcher on stream 0; DRStreamInfo and
// DRPlay as the navigators build them. Until the repackaged-media consumer
// exists, a collector task takes the stream's messages in its place.
//
// Scripted media: ScriptFile writes a file that starts with the scripted
// repackager's control header, padded to kScriptHeaderBytes, followed by the
// media bytes MediaByte gives; a script's requests name file offsets.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cPEStreamMessage.h"
#include "decoder/bdvd_repackage.h"
#include "dr/dr_base/dr.h"
#include "dr/dr_base/drdi.h"
#include "recorders/kept_messages.h"
#include "runtime/wait_until.h"
#include "unit/dr/dr_base/reader/dr_test_support.h"

namespace mediarig {

inline constexpr u32 kScriptHeaderBytes = 4096;
inline constexpr u32 kPoolBufferBytes = 49152;  // the engine's payload size

// The media bytes of a scripted file at a file offset: no two neighbours
// alike, so that a swap or a skipped piece shows.
inline u8 MediaByte(u64 offset) { return static_cast<u8>((offset * 7) ^ (offset >> 8)); }
inline std::vector<u8> MediaBytes(u64 offset, u64 size) {
    std::vector<u8> out(size);
    for (u64 i = 0; i < size; ++i) out[i] = MediaByte(offset + i);
    return out;
}

// What the file source does to a read that starts at an offset.
enum class Fault {
    Damaged,    // the source's read error: the layer's damaged content
    ZeroBytes,  // success with no bytes, as the cache answers what it does not hold yet
    Short,      // success with half the bytes asked for
    Failure,    // any other failure
};

// A DRDI source over host files. Its state is process-wide, as the layer's
// table is; one Source lives at a time.
class Source {
public:
    struct Read {
        u64 offset;
        u32 size;
        i32 file = 0;  // the source's id: the files of a command are opened in turn
        bool operator==(const Read& other) const { return offset == other.offset && size == other.size; }
    };

    Source() {
        std::lock_guard<std::mutex> hold(m());
        state() = State{};
    }
    ~Source() {
        std::lock_guard<std::mutex> hold(m());
        for (auto& [id, fd] : state().files) ::close(fd);
        state() = State{};
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    static const DRDI_CONFIG& Config() {
        static const DRDI_CONFIG config{0, 3, &Open, &Close, &ReadFn, &Seek, &Tell};
        return config;
    }
    // Every read that starts at `offset`, however often it is tried.
    void fault(u64 offset, Fault kind) {
        std::lock_guard<std::mutex> hold(m());
        state().faults[offset] = kind;
    }
    void failSeekTo(u64 offset) {
        std::lock_guard<std::mutex> hold(m());
        state().seekFailures.insert(offset);
    }
    // Opens after the first `n` fail.
    void failOpensAfter(int n) {
        std::lock_guard<std::mutex> hold(m());
        state().opensLeft = n;
    }
    // The reads of the file opened last: the data loop's own handle once a
    // play command is past its header.
    std::vector<Read> dataReads() const {
        std::lock_guard<std::mutex> hold(m());
        std::vector<Read> out;
        for (const Read& r : state().reads)
            if (r.file == state().next - 1) out.push_back(r);
        return out;
    }
    std::vector<Read> allReads() const {
        std::lock_guard<std::mutex> hold(m());
        return state().reads;
    }
    int openFiles() const {
        std::lock_guard<std::mutex> hold(m());
        return static_cast<int>(state().files.size());
    }

private:
    struct State {
        std::map<i32, int> files;
        i32 next = 1;
        std::map<u64, Fault> faults;
        std::set<u64> seekFailures;
        std::vector<Read> reads;
        int opensLeft = -1;
    };
    static std::mutex& m() {
        static std::mutex lock;
        return lock;
    }
    static State& state() {
        static State s;
        return s;
    }
    static int Fd(i32 file) {
        auto it = state().files.find(file);
        return it == state().files.end() ? -1 : it->second;
    }

    static i32 Open(char* name, i32* file) {
        std::lock_guard<std::mutex> hold(m());
        if (state().opensLeft == 0) return -1;
        if (state().opensLeft > 0) --state().opensLeft;
        const int fd = ::open(name, O_RDONLY);
        if (fd < 0) return -1;
        *file = state().next++;
        state().files[*file] = fd;
        return 0;
    }
    static i32 Close(i32 file) {
        std::lock_guard<std::mutex> hold(m());
        const int fd = Fd(file);
        if (fd < 0) return -1;
        ::close(fd);
        state().files.erase(file);
        return 0;
    }
    static i32 ReadFn(i32 file, u32 size, void* buffer, u32* got) {
        std::lock_guard<std::mutex> hold(m());
        *got = 0;
        const int fd = Fd(file);
        if (fd < 0) return DRDI_SOURCE_NULL_PTR;
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        state().reads.push_back({static_cast<u64>(at), size, file});
        auto fault = state().faults.find(static_cast<u64>(at));
        if (fault != state().faults.end()) {
            switch (fault->second) {
                case Fault::Damaged:
                    return DRDI_SOURCE_ERROR;
                case Fault::ZeroBytes:
                    return 5;  // a status the layer passes as success
                case Fault::Failure:
                    return DRDI_SOURCE_NULL_PTR;
                case Fault::Short:
                    size = size > 1 ? size / 2 : size;
                    break;
            }
        }
        const ssize_t n = ::read(fd, buffer, size);
        if (n < 0) return DRDI_SOURCE_ERROR;
        *got = static_cast<u32>(n);
        // The end of the file comes with the last bytes.
        return static_cast<u32>(n) < size ? DRDI_SOURCE_EOF : 0;
    }
    static i32 Seek(i32 file, i32 origin, i64 offset) {
        std::lock_guard<std::mutex> hold(m());
        const int fd = Fd(file);
        if (fd < 0) return -1;
        if (origin == DRDI_SEEK_SET && state().seekFailures.count(static_cast<u64>(offset))) return -1;
        const int whence = origin == DRDI_SEEK_SET ? SEEK_SET : origin == DRDI_SEEK_CUR ? SEEK_CUR : SEEK_END;
        return ::lseek(fd, offset, whence) < 0 ? -1 : 0;
    }
    static i32 Tell(i32 file, u64* position) {
        std::lock_guard<std::mutex> hold(m());
        const int fd = Fd(file);
        if (fd < 0) return -1;
        *position = static_cast<u64>(::lseek(fd, 0, SEEK_CUR));
        return 0;
    }
};

// A folder of its own with scripted media files in it.
class MediaDir {
public:
    MediaDir() {
        std::string pattern = "/tmp/metanav_media_XXXXXX";
        if (mkdtemp(pattern.data())) dir_ = pattern;
        EXPECT_FALSE(dir_.empty());
    }
    ~MediaDir() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    MediaDir(const MediaDir&) = delete;
    MediaDir& operator=(const MediaDir&) = delete;

    // The control header (the magic line is added), then `mediaBytes` of media.
    std::string ScriptFile(const std::string& name, const std::string& script, u64 mediaBytes) {
        std::string head = std::string("METANAV-REPACKAGE-SCRIPT\n") + script + "\nend\n";
        EXPECT_LE(head.size(), kScriptHeaderBytes);
        head.resize(kScriptHeaderBytes, '\n');
        const std::string path = dir_ + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        const std::vector<u8> media = MediaBytes(kScriptHeaderBytes, mediaBytes);
        out.write(reinterpret_cast<const char*>(media.data()), static_cast<std::streamsize>(media.size()));
        paths_.push_back(path);
        return paths_.back();
    }

private:
    std::string dir_;
    std::vector<std::string> paths_;
};

struct Message : drtest::KeptMessage {
    bool data() const { return !info(); }
    bool payloadless() const { return m.payload == nullptr; }
    // An information block's three words and its data.
    u32 word(size_t i) const {
        u32 w = 0;
        if (bytes.size() >= (i + 1) * 4) std::memcpy(&w, bytes.data() + i * 4, 4);
        return w;
    }
    bdvd_repackage_header header() const {
        bdvd_repackage_header h{};
        EXPECT_EQ(bytes.size(), 12 + sizeof h);
        if (bytes.size() >= 12 + sizeof h) std::memcpy(&h, bytes.data() + 12, sizeof h);
        return h;
    }
};

// The reader with the repackaged-media prefetcher on stream 0 and the source
// installed.
class MediaPlayRig {
public:
    explicit MediaPlayRig(u32 buffers = 16, i32 depth = 8)
        : pool_(buffers, kPoolBufferBytes),
          depth_(depth),
          stream_(depth, "media reader"),
          collector_(stream_.get(), "media collector") {
        EXPECT_EQ(DRDIInitialize(3, &Source::Config()), 0);
        EXPECT_EQ(DRCreate(&dr_), 0);
        EXPECT_EQ(DRAttachEventHandler(dr_, &drtest::EventLog::Handler, &events_), 0);
        EXPECT_EQ(DRAttach(dr_, nullptr), 0);
        EXPECT_EQ(DRIdentifyType(dr_, DR_DISK_TYPE_MEDIA_FILE), 0);
        EXPECT_EQ(DRAttachStream(dr_, stream_.get(), DR_STREAM_0), 0);
        EXPECT_EQ(DRQueueControl(dr_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
    }
    ~MediaPlayRig() {
        (void)DRStop(dr_);
        (void)DRDetachStream(dr_, DR_STREAM_0);
        (void)DRDelete(dr_);
        collector_.stop();
        (void)DRDIUninitialize();
    }
    MediaPlayRig(const MediaPlayRig&) = delete;
    MediaPlayRig& operator=(const MediaPlayRig&) = delete;

    void* dr() const { return dr_; }
    Source& source() { return source_; }
    drtest::EventLog& events() { return events_; }
    drtest::KeptCollector<Message>& collector() { return collector_; }
    std::vector<Message> messages() const { return collector_.all(); }
    u32 poolBusyPercent() const { return pool_.busyPercent(); }

    i32 StreamInfo(const std::string& path, u32 mediaFormat, u32 blockSize = 0, void* context = nullptr) {
        _tagDR_INFO_PARAMS_REPACKAGED_PES params{path.c_str(), blockSize, mediaFormat};
        return DRStreamInfo(dr_, &params, context);
    }
    // The navigators stop the reader before every new play command.
    i32 Play(_tagDR_PARAMS_REPACKAGED_PES params, void* context = nullptr) {
        (void)DRStop(dr_);
        return DRPlay(dr_, &params, context);
    }
    static _tagDR_PARAMS_REPACKAGED_PES Params(const std::string& path, u32 mediaFormat, u32 blockSize = 0) {
        _tagDR_PARAMS_REPACKAGED_PES p{};
        p.fileName = path.c_str();
        p.mediaFormat = mediaFormat;
        p.blockSize = blockSize;
        return p;
    }
    // The prefetcher has taken its command and finished it.
    bool Idle() const {
        uintptr_t busy = 1, queues = 0;
        if (DRGetStatus(dr_, DR_STREAM_0, DR_STAT_BUSY, &busy) != 0) return false;
        if (DRGetStatus(dr_, DR_STREAM_0, DR_STAT_QUEUES, &queues) != 0) return false;
        return busy == 0 && (queues & 2) == 0;
    }
    // Idle, and every message sent has been taken.
    bool WaitDone(u32 msec = 20000) {
        return WaitUntil([&] { return Idle() && stream_.numFree() == depth() && !collector_.handling(); },
                         msec);
    }
    u32 depth() const { return static_cast<u32>(depth_); }

private:
    drtest::Pool pool_;
    i32 depth_;
    drtest::Stream stream_;
    Source source_;
    drtest::EventLog events_;
    void* dr_ = nullptr;
    drtest::KeptCollector<Message> collector_;  // last: stops first
};

}  // namespace mediarig
