// Plays the media navigators' part around the disc reader: a file source
// installed in the file-access layer (DRDIInitialize(3, ...)) over host files,
// with faults the test injects by file offset; a reader identified for media
// files with the repackaged-media prefetcher on stream 0; DRStreamInfo and
// DRPlay as the navigators build them.
//
// Two ends for the reader's stream:
// - MediaPlayRig: a collector task takes the stream's messages in place of
//   the consumer (the prefetcher alone, over scripted media).
// - MediaEngineRig: the engine as the engine core builds it, with the
//   factory's own repackaged-media consumer and the stand-in decoder, fed
//   from the host file through the file source above or from an HTTP URL
//   through the media navigators' own file sources (range requests, or the
//   cached download when the server refuses them). It plays a file as the
//   video navigator does: the header pass, then the play pass configured for
//   the header's stream type.
//
// Scripted media: ScriptFile writes a file that starts with the scripted
// repackager's control header, padded to kScriptHeaderBytes, followed by the
// media bytes MediaByte gives; a script's requests name file offsets.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cPEStreamMessage.h"
#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "decoder/bdvd_repackage.h"
#include "decoder/standin_decode.h"
#include "dr/dr_base/dr.h"
#include "dr/dr_base/drdi.h"
#include "os/os.h"
#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "recorders/kept_messages.h"
#include "recorders/os_leak_check.h"
#include "rigs/pe_play_harness.h"
#include "runtime/wait_until.h"
#include "unit/dr/dr_base/reader/dr_test_support.h"
#include "util/timing_profiling.h"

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
// installed; with disk type 10 or 11, the DivX or the ASF prefetcher.
class MediaPlayRig {
public:
    explicit MediaPlayRig(u32 buffers = 16, i32 depth = 8, _tagDR_DISK_TYPE type = DR_DISK_TYPE_MEDIA_FILE)
        : pool_(buffers, kPoolBufferBytes),
          depth_(depth),
          stream_(depth, "media reader"),
          collector_(stream_.get(), "media collector") {
        EXPECT_EQ(DRDIInitialize(3, &Source::Config()), 0);
        EXPECT_EQ(DRCreate(&dr_), 0);
        EXPECT_EQ(DRAttachEventHandler(dr_, &drtest::EventLog::Handler, &events_), 0);
        EXPECT_EQ(DRAttach(dr_, nullptr), 0);
        EXPECT_EQ(DRIdentifyType(dr_, type), 0);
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
    i32 Play(_tagDR_PARAMS_DIVX params, void* context = nullptr) {
        (void)DRStop(dr_);
        return DRPlay(dr_, &params, context);
    }
    i32 Play(_tagDR_PARAMS_ASF params, void* context = nullptr) {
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

// ---- the whole play: the real consumer and the stand-in decoder -------------

using Info = _tagPE_ICONFIGURE_MEDIA_STREAM_INFO;

// A media fixture of the build (tools/fixtures/make_media.sh).
inline std::string Media(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/media/" + name;
}

// Where the reader gets the file from.
enum class Served {
    File,          // the host file, through Source
    HttpRanges,    // a URL, through mediaNavOpen and its companions (range requests)
    HttpDownload,  // a URL, through mediaNavOpenTask and its companions (one download)
};
inline const char* NameOf(Served s) {
    switch (s) {
        case Served::File:
            return "File";
        case Served::HttpRanges:
            return "HttpRanges";
        case Served::HttpDownload:
            return "HttpDownload";
    }
    return "?";
}

// A message as it went from the reader to the engine: its flags, the info
// record's kind and the payload's size.
struct Passed {
    bool info = false;
    u32 kind = 0;  // an information block's first word
    bool endOfStream = false;
    bool payload = false;
    u32 bytes = 0;
    void* context = nullptr;
};

// Takes each message off the reader's stream and posts it, payload and all,
// to the engine's input, keeping what it saw: the messages between the two
// are what the tests check, and neither end has a place that shows them.
class Relay {
public:
    Relay(cStream* from, cStream* to) : from_(from), to_(to) {
        task_ = OS_TaskSpawnParam("media relay", 100, 65536, &Entry, this, 0);
        EXPECT_NE(task_, OS_INVALID_HANDLE);
    }
    ~Relay() { stop(); }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    void stop() {
        if (!task_) return;
        quit_ = true;
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
        task_ = 0;
    }
    std::vector<Passed> all() const {
        std::lock_guard<std::mutex> hold(m_);
        return passed_;
    }
    void clear() {
        std::lock_guard<std::mutex> hold(m_);
        passed_.clear();
    }
    // Nothing taken and not yet posted.
    bool idle() const { return !holding_.load(); }

private:
    static u32 Entry(void* self) {
        static_cast<Relay*>(self)->Loop();
        return 0;
    }
    void Loop() {
        const i32 slice = static_cast<i32>(OS_GetTickRate() / 50);
        while (!quit_) {
            u8* slot = from_->ReceiveMsg(slice);
            if (!slot) continue;
            holding_ = true;
            cPEStreamMessage message;
            std::memcpy(&message, slot, sizeof message);
            from_->ReleaseMsg(slot);
            Passed p;
            p.info = message.infoFlag != 0;
            p.endOfStream = message.endOfStream != 0;
            p.context = message.context;
            if (cPayload* payload = message.payload) {
                p.payload = true;
                p.bytes = static_cast<u32>(payload->wr_ptr() - payload->rd_ptr());
                if (p.info && p.bytes >= 4) std::memcpy(&p.kind, payload->rd_ptr(), 4);
            }
            {
                std::lock_guard<std::mutex> hold(m_);
                passed_.push_back(p);
            }
            u8* out = nullptr;
            while (!out && !quit_) out = to_->GetMsg(slice);
            if (!out) {
                // Stopped with a message in hand: its payload goes back.
                if (message.payload) {
                    OS_TaskLock();
                    message.payload->buffer()->owner->ReleasePayload(message.payload);
                    OS_TaskUnlock();
                }
            } else {
                std::memcpy(out, &message, sizeof message);
                (void)to_->SendMsg(out, OS_WAIT_FOREVER);
            }
            holding_ = false;
        }
    }

    cStream* from_;
    cStream* to_;
    u32 task_ = 0;
    std::atomic<bool> quit_{false};
    std::atomic<bool> holding_{false};
    mutable std::mutex m_;
    std::vector<Passed> passed_;
};

// What the engine told the navigator, with the media header it handed over.
class EngineListener {
public:
    struct Heard {
        u64 event;
        void* context = nullptr;  // of an end of stream or a stream notice
        u32 code = 0;             // of a stream notice
    };
    static u32 OnEvent(void* self, u64 event, void* data) {
        return static_cast<EngineListener*>(self)->On(event, data);
    }
    std::vector<Heard> All() const {
        std::lock_guard<std::mutex> hold(m_);
        return heard_;
    }
    u32 Count(u64 event) const {
        std::lock_guard<std::mutex> hold(m_);
        u32 n = 0;
        for (const Heard& h : heard_) n += h.event == event;
        return n;
    }
    std::vector<Info> Headers() const {
        std::lock_guard<std::mutex> hold(m_);
        return headers_;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(m_);
        heard_.clear();
        headers_.clear();
    }

private:
    u32 On(u64 event, void* data) {
        std::lock_guard<std::mutex> hold(m_);
        Heard h{event};
        if (event == PE_EVENT_MEDIA_HEADER && data) {
            Info info{};
            std::memcpy(&info, data, sizeof info);
            headers_.push_back(info);
        }
        if (event == PE_EVENT_END_OF_STREAM && data)
            h.context = static_cast<const tagPE_CONSUMER_EVENT_STREAM*>(data)->context;
        if (event == PE_EVENT_STREAM_NOTICE && data) {
            const auto* notice = static_cast<const tagPE_EVENT_STREAM_NOTICE*>(data);
            h.code = notice->code;
            h.context = notice->context;
        }
        heard_.push_back(h);
        // The play pass's end asks for the post-clip record, so that the
        // decoders report decode done, as the navigators do.
        if (event == PE_EVENT_END_OF_STREAM && h.context == kPlayContext) return PE_STREAM_SEND_POSTCLIP;
        return 0;
    }

public:
    // The contexts the rig gives its two commands.
    static inline void* const kHeaderContext = reinterpret_cast<void*>(0x4EAD);
    static inline void* const kPlayContext = reinterpret_cast<void*>(0x91A7);

private:
    mutable std::mutex m_;
    std::vector<Heard> heard_;
    std::vector<Info> headers_;
};

// The engine, the reader and a file source, as the video navigator sets them
// up for one item; Header() and Play() are its two passes. One rig lives at a
// time (the file layer, the media file sources and the stand-in platform are
// process-wide). The stand-in decoder plays freely on whatever clock the test
// binary runs, paced only with subtitles.
class MediaEngineRig {
public:
    struct Options {
        Served served = Served::File;
        bool video = true;     // the video navigator's cache (else the music navigator's)
        bool relay = true;     // keep the messages between reader and engine (Passed)
        i64 httpFileSize = 0;  // the size the media library would report, 0 none
        // Graphics mode 9 for the play pass: the real container-subtitle
        // manager on the sub-picture layer, the subtitles shown, the stand-in
        // decoder paced by the clock.
        bool subtitles = false;
    };

    MediaEngineRig() : MediaEngineRig(Options{}) {}
    explicit MediaEngineRig(Options options) : options_(options) {
        EXPECT_TRUE(standin::decode::ResetForTests());
        // Subtitles are timed by the pictures' presentation: paced then.
        standin::decode::SetPacing(options.subtitles ? standin::decode::Pacing::Paced
                                                     : standin::decode::Pacing::Free);
        // The first presentation start makes the process's timing profile,
        // which outlives every engine: made before the leak check's count.
        (void)cTimingProfiling::Instance();
        leaks_.emplace();
        engine_.emplace(PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS, nullptr);
        // The output configuration too: the HTTP cache lives in its graphics memory.
        engine_->withConfiguration = true;
        up_ = engine_->Create(&EngineListener::OnEvent, &listener_) && engine_->MakeInput(8);
        EXPECT_TRUE(up_) << "the engine did not come up";
        if (!up_) return;
        pe_ = engine_->pe_;
        if (options_.relay) {
            tap_.emplace(8, "media tap");
            relay_.emplace(tap_->get(), engine_->input_);
        }
        InstallSource();
        EXPECT_EQ(DRCreate(&dr_), 0);
        EXPECT_EQ(DRAttachEventHandler(dr_, &drtest::EventLog::Handler, &readerEvents_), 0);
        EXPECT_EQ(DRAttach(dr_, nullptr), 0);
    }
    ~MediaEngineRig() {
        if (dr_) {
            (void)DRStop(dr_);
            (void)DRDetachStream(dr_, DR_STREAM_0);
        }
        if (pe_ && play::State(pe_) > 0) {
            if (play::State(pe_) == 3) (void)PEiStreamCtrlStop(pe_, 0);
            (void)PEiStreamCtrlReset(pe_);
        }
        if (relay_) relay_->stop();
        if (dr_) {
            EXPECT_EQ(DRDelete(dr_), 0);
        }
        if (options_.served == Served::HttpDownload) (void)mediaNavDestroyHttpReaderTask();
        if (options_.served != Served::File && pe_) mediaNavDestroyHttpCache(pe_);
        (void)DRDIUninitialize();
        relay_.reset();
        tap_.reset();
        if (engine_) {
            engine_->DropInput();
            engine_->Destroy();
            engine_.reset();
        }
        source_.reset();
        EXPECT_TRUE(standin::decode::ResetForTests());
        if (leaks_) leaks_->expectNothingLeft();
    }
    MediaEngineRig(const MediaEngineRig&) = delete;
    MediaEngineRig& operator=(const MediaEngineRig&) = delete;

    bool up() const { return up_; }
    void* pe() const { return pe_; }
    void* dr() const { return dr_; }
    EngineListener& listener() { return listener_; }
    drtest::EventLog& readerEvents() { return readerEvents_; }
    std::vector<Passed> passed() const { return relay_ ? relay_->all() : std::vector<Passed>{}; }
    void clearPassed() {
        if (relay_) relay_->clear();
    }
    // The file source's faults; only when served from the file.
    Source* source() { return source_ ? &*source_ : nullptr; }
    bool PoolFull() const { return globalPayloadManager && globalPayloadManager->GetPayloadStatus() == 0; }

    // The header pass: the engine configured for repackaged media and
    // running, the reader given the stream-information request; true once
    // the consumer announced the header, which `header` then holds.
    bool Header(const std::string& location, Info* header, u32 msec = 60000) {
        listener_.Clear();
        clearPassed();
        if (PEiStreamCtrlConfigure(pe_, PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS, 1) != 0)
            return Fail("configure");
        if (PEiStreamCtrlAttachInputStream(pe_, engine_->input_, PE_ISTREAMCTRL_INPUT_MAIN) != 0)
            return Fail("attach");
        if (PEiStreamCtrlSetVideoFrameRate(pe_, PE_VIDEO_FRAME_RATE_29_97) != 0) return Fail("frame rate");
        if (PEiStreamCtrlRun(pe_) != 0) return Fail("run");
        if (DRIdentifyType(dr_, DR_DISK_TYPE_MEDIA_FILE) != 0) return Fail("identify");
        if (DRAttachStream(dr_, ReaderStream(), DR_STREAM_0) != 0) return Fail("attach stream");
        if (DRQueueControl(dr_, DR_STREAM_0, DR_QUEUE_ENABLE) != 0) return Fail("queue control");
        location_ = location;
        _tagDR_INFO_PARAMS_REPACKAGED_PES params{location_.c_str(), 0, 0};
        if (DRStreamInfo(dr_, &params, EngineListener::kHeaderContext) != 0) return Fail("stream info");
        if (!WaitUntil([&] { return listener_.Count(PE_EVENT_MEDIA_HEADER) > 0; }, msec))
            return Fail("no media header");
        *header = listener_.Headers().front();
        header_ = *header;
        // The header pass's end of stream, so that nothing of it is left for the play.
        (void)WaitUntil([&] { return listener_.Count(PE_EVENT_END_OF_STREAM) > 0; }, 2000);
        return true;
    }

    // The play pass after Header(): the header pass ended, the engine
    // configured for the header's stream type with the first video and the
    // first audio stream selected, prefilled, the play request given, and
    // the engine run once the prefill completed. True once the play's end of
    // stream reached the navigator and the reader is idle.
    // `whileRunning` is called once the engine runs, before the wait for the end.
    bool Play(u32 msec = 120000, const std::function<void()>& whileRunning = {}) {
        if (DRStop(dr_) != 0) return Fail("reader stop");
        if (PEiStreamCtrlReset(pe_) != 0) return Fail("reset");
        const auto type = static_cast<_tagPE_ISTREAMCTRL_STREAM_TYPE>(header_.streamType);
        if (PEiStreamCtrlConfigure(pe_, type, 1) != 0) return Fail("configure for the stream type");
        if (PEiStreamCtrlAttachInputStream(pe_, engine_->input_, PE_ISTREAMCTRL_INPUT_MAIN) != 0)
            return Fail("attach 2");
        if (options_.subtitles) {
            if (PEiStreamCtrlSetGraphicsMode(pe_, static_cast<_tagPE_ISTEAMCTRL_GRAPHICS_MODE>(9)) != 0)
                return Fail("graphics mode 9");
            if (PEiConfigureShowSubPic(pe_) != PE_SUCCESS) return Fail("show subtitles");
        }
        if (PEiStreamCtrlStop(pe_, 0) != 0) return Fail("stop");
        listener_.Clear();
        clearPassed();
        const bool ts = type == PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS;
        const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO* video = First(PE_MEDIA_SUB_STREAM_VIDEO);
        const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO* audio = First(PE_MEDIA_SUB_STREAM_AUDIO);
        if (video) {
            if (PEiStreamCtrlSetVideoFrameRate(pe_, video->video.frameRateCode) != 0)
                return Fail("frame rate 2");
            _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES va{};
            PEiStreamCtrlGetDefaultVideoAttributes(pe_, &va);
            va.timestampMode = video->video.timestampMode;
            const auto vtype = video->video.videoType;
            const i32 rc = ts ? PEiStreamCtrlDemuxAddVideoTS(pe_, video->streamId, PE_ISTREAMCTRL_INPUT_MAIN,
                                                             vtype, PE_ISTREAMCTRL_SYNC_MODE_1, 0, &va)
                              : PEiStreamCtrlDemuxAddVideoPS(pe_, video->pesId, 0, PE_ISTREAMCTRL_INPUT_MAIN,
                                                             vtype, PE_ISTREAMCTRL_SYNC_MODE_1, 0, &va);
            if (rc != 0) return Fail("add video");
        }
        if (audio) {
            _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES aa{};
            PEiStreamCtrlGetDefaultAudioAttributes(pe_, &aa);
            aa.samplingFrequency = audio->audio.samplingFrequency;
            aa.channels = audio->audio.channels;
            aa.rateA = 0;
            aa.rateB = audio->audio.audioWordA;
            aa.flagA = audio->audio.audioFlagA ? 1 : 0;
            aa.flagB = audio->audio.audioFlagB ? 1 : 0;
            aa.value = audio->audio.audioWordB;
            const auto atype = audio->audio.audioType;
            const i32 rc = ts ? PEiStreamCtrlDemuxAddAudioTS(pe_, audio->streamId, PE_ISTREAMCTRL_INPUT_MAIN,
                                                             atype, &aa, PE_ISTREAMCTRL_SYNC_MODE_0, 0)
                              : PEiStreamCtrlDemuxAddAudioPS(pe_, audio->pesId, audio->subStreamId,
                                                             PE_ISTREAMCTRL_INPUT_MAIN, atype, &aa,
                                                             PE_ISTREAMCTRL_SYNC_MODE_0, 0);
            if (rc != 0) return Fail("add audio");
        }
        if (PEiStreamCtrlPrefill(pe_, PE_ISTREAMCTRL_INPUT_MAIN, 0) != 0) return Fail("prefill");
        if (PEiConfigureConvertDRMediaHeader(&header_, &platformHeader_) != 0) return Fail("convert header");
        _tagDR_PARAMS_REPACKAGED_PES params{};
        params.fileName = location_.c_str();
        params.blockSize = header_.platformWordB;
        params.mediaFormat = header_.mediaFormat;
        params.mediaHeader = &platformHeader_;
        (void)DRPlay(dr_, &params, EngineListener::kPlayContext);
        if (!WaitUntil([&] { return listener_.Count(PE_EVENT_ASYNC_PREFILL) > 0; }, msec))
            return Fail("no prefill done");
        if (PEiStreamCtrlRun(pe_) != 0) return Fail("run 2");
        if (whileRunning) whileRunning();
        if (!WaitUntil([&] { return EndedPlay() && Idle(); }, msec)) return Fail("the play did not end");
        return true;
    }

    // The reader has taken its command and finished it, and the relay holds nothing.
    bool Idle() const {
        uintptr_t busy = 1, queues = 0;
        if (DRGetStatus(dr_, DR_STREAM_0, DR_STAT_BUSY, &busy) != 0) return false;
        if (DRGetStatus(dr_, DR_STREAM_0, DR_STAT_QUEUES, &queues) != 0) return false;
        return busy == 0 && (queues & 2) == 0 && (!relay_ || relay_->idle());
    }
    const std::string& why() const { return why_; }

private:
    bool EndedPlay() const {
        for (const EngineListener::Heard& h : listener_.All())
            if (h.event == PE_EVENT_END_OF_STREAM && h.context == EngineListener::kPlayContext) return true;
        return false;
    }
    bool Fail(const char* what) {
        why_ = what;
        ADD_FAILURE() << "media play: " << what;
        return false;
    }
    cStream* ReaderStream() const { return relay_ ? tap_->get() : engine_->input_; }
    const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO* First(u32 kind) const {
        for (u32 i = 0; i < header_.subStreamCount && i < PE_MEDIA_MAX_SUB_STREAMS; ++i)
            if (header_.subStreams[i].kind == kind) return &header_.subStreams[i];
        return nullptr;
    }

    // The layer's signatures take i64; the media file sources' long long.
    static i32 NavSeek(i32 file, i32 origin, i64 offset) { return mediaNavSeek(file, origin, offset); }
    static i32 NavTell(i32 file, u64* position) {
        unsigned long long p = 0;
        const int rc = mediaNavTell(file, &p);
        *position = p;
        return rc;
    }
    static i32 NavSeekTask(i32 file, i32 origin, i64 offset) {
        return mediaNavSeekTask(file, origin, offset);
    }
    static i32 NavTellTask(i32 file, u64* position) {
        unsigned long long p = 0;
        const int rc = mediaNavTellTask(file, &p);
        *position = p;
        return rc;
    }
    void InstallSource() {
        static const DRDI_CONFIG kRanges{0,        3,       &mediaNavOpen, &mediaNavClose, &mediaNavRead,
                                         &NavSeek, &NavTell};
        static const DRDI_CONFIG kDownload{
            0, 3, &mediaNavOpenTask, &mediaNavCloseTask, &mediaNavReadTask, &NavSeekTask, &NavTellTask};
        if (options_.served == Served::File) {
            source_.emplace();
            EXPECT_EQ(DRDIInitialize(3, &Source::Config()), 0);
            return;
        }
        // As the video (or music) navigator starts an HTTP item.
        mediaNavSetHttpFileSize(options_.httpFileSize);
        mediaNavSetHttpNormalPlay(true);
        mediaNavSetHttpDisableTrickPlay(false);
        mediaNavSetHttpParsingHeader(false);
        mediaNavSetHttpInitCache(false);
        mediaNavLoaderHandle = nullptr;
        EXPECT_EQ(DRDIInitialize(3, options_.served == Served::HttpRanges ? &kRanges : &kDownload), 0);
        EXPECT_EQ(mediaNavCreateHttpCache(pe_, options_.video), 1);
    }

    Options options_;
    std::optional<OsLeakCheck> leaks_;
    std::optional<play::Engine> engine_;
    void* pe_ = nullptr;
    void* dr_ = nullptr;
    bool up_ = false;
    EngineListener listener_;
    drtest::EventLog readerEvents_;
    std::optional<Source> source_;
    std::optional<drtest::Stream> tap_;
    std::optional<Relay> relay_;
    std::string location_;
    Info header_{};
    bdvd_repackage_header platformHeader_{};
    std::string why_;
};

}  // namespace mediarig
