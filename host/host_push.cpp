/*
 * Plays a URL or a file by feeding its bytes to a playback device from a second thread, while the
 * caller's thread watches the device's events. Run checks that the engine is idle, opens the
 * device and starts the feeder; Feed reads the source through a Cutter, whose chunks go by way of
 * PushChunk to the device. The two threads share the device, some atomic flags and a reason text
 * under a mutex. The feeder has to be joined before the device goes away, and a push that reached
 * its end holds the device until Stop.
 */
#include "host_push.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/metanav/engine/metanav.h"
#include "host_output.h"
#include "os/os.h"
#include "playback_device/MORV_PlaybackDevice.h"

namespace {

constexpr u32 kChunkBytes = 64 * 1024;
constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr auto kRetry = std::chrono::milliseconds(5);

// Totals for the whole process: a new push does not reset them, so its closing line counts the
// chunks of earlier pushes too.
std::atomic<u64> gOut{0};
std::atomic<u64> gBack{0};

bool IsUrl(const std::string& s) { return s.find("://") != std::string::npos; }

// Milliseconds as seconds with one decimal, cut off rather than rounded: 12390 gives "12.3 s".
std::string Seconds(u64 ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%01llu s", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000 / 100));
    return text;
}

// The transfer's bytes, cut into chunks of 64 KiB as they come.
struct Cutter {
    HostPush* push;
    // Takes the chunk over whether it returns true or false.
    std::function<bool(u8*, u32)> put;
    u8* chunk = nullptr;
    u32 filled = 0;

    // Copes with pieces of whatever size the source delivers: 100000 bytes into an empty Cutter
    // push one chunk of 65536 and leave 34464 waiting. False means that memory ran out or a chunk
    // was refused.
    bool Add(const u8* data, size_t n) {
        while (n > 0) {
            if (!chunk) {
                chunk = static_cast<u8*>(std::malloc(kChunkBytes));
                if (!chunk) return false;
                filled = 0;
            }
            const size_t take = std::min<size_t>(n, kChunkBytes - filled);
            std::memcpy(chunk + filled, data, take);
            filled += static_cast<u32>(take);
            data += take;
            n -= take;
            if (filled == kChunkBytes && !Flush()) return false;
        }
        return true;
    }
    // Sends a part-filled chunk as well, which Feed needs for the tail of the source. With nothing
    // waiting it succeeds at once, so no empty chunk is pushed.
    bool Flush() {
        if (!chunk || filled == 0) return true;
        // The member is cleared before the call because `put` now owns the memory; left set, the
        // destructor would free it a second time.
        u8* c = chunk;
        chunk = nullptr;
        return put(c, filled);
    }
    ~Cutter() { std::free(chunk); }
};

// libcurl takes a return value other than the byte count as a write error and ends the transfer,
// which is how a refused chunk stops a download.
size_t OnBody(char* data, size_t size, size_t count, void* context) {
    auto* cutter = static_cast<Cutter*>(context);
    return cutter->Add(reinterpret_cast<const u8*>(data), size * count) ? size * count : 0;
}

}  // namespace

u64 HostPushChunksOut() { return gOut.load(); }
u64 HostPushChunksBack() { return gBack.load(); }

// Defined here and not in the header, where the device is only declared: the unique_ptr member
// needs the complete type.
HostPush::HostPush() = default;

// Joins first, since the feeder uses the device and a std::thread destroyed while joinable
// terminates the process. No engine is at hand here, so a navigation started by Run is ended in
// Stop.
HostPush::~HostPush() {
    EndFeeder();
    if (device_) device_->close();
}

// Handed to the device at open as its release callback, and called by PushChunk for a chunk that
// was refused, so both kinds count as back.
void HostPush::Release(void* chunk) {
    std::free(chunk);
    ++gBack;
}

// A full ring is offered the chunk again after a short wait; anything else
// ends the push.
bool HostPush::PushChunk(u8* chunk, u32 size) {
    ++gOut;
    for (;;) {
        const unsigned rc = device_->feedData(chunk, size);
        if (rc == MORV_OK) break;
        // The stop flag matters here because a ring that stays full would otherwise keep the
        // feeder in this loop and EndFeeder waiting in its join.
        if (rc != MORV_RING_FULL || stopFeeding_) {
            Release(chunk);
            std::lock_guard<std::mutex> g(whyLock_);
            // The first reason is kept; Feed applies the same test, so its more general text does
            // not replace this one.
            if (why_.empty())
                why_ = rc == MORV_RING_FULL ? "stopped"
                                            : "the device refused a chunk (" + std::to_string(rc) + ")";
            return false;
        }
        std::this_thread::sleep_for(kRetry);
    }
    // Playback starts by itself, paused, once the header is in.
    if (!playing_ && MORV_PlaybackDevice::isPlaying() && device_->setSpeed(1000) == MORV_OK) playing_ = true;
    return true;
}

// Body of the feeder thread. It has a single way out, so the detach at the end matches the attach
// whatever went wrong; the outcome reaches Run through the flags and `why_`.
void HostPush::Feed(std::string source) {
    OS_ThreadAttach("host push");
    Cutter cutter{this, [this](u8* c, u32 n) { return PushChunk(c, n); }};
    bool ok = true;
    std::string why;
    if (IsUrl(source)) {
        CURL* curl = curl_easy_init();
        char error[CURL_ERROR_SIZE] = "";
        if (!curl) {
            ok = false;
            why = "no transfer could be made";
        } else {
            (void)curl_easy_setopt(curl, CURLOPT_URL, source.c_str());
            (void)curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
            (void)curl_easy_setopt(curl, CURLOPT_WRITEDATA, &cutter);
            (void)curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
            (void)curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
            (void)curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
            (void)curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            (void)curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
            // A server that stops sending without closing ends the transfer too.
            (void)curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
            (void)curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 10L);
            const CURLcode rc = curl_easy_perform(curl);
            if (rc != CURLE_OK) {
                ok = false;
                // libcurl may leave the buffer empty, in which case the general text for the code
                // serves.
                why = error[0] ? error : curl_easy_strerror(rc);
            }
            curl_easy_cleanup(curl);
        }
    } else {
        FILE* f = std::fopen(source.c_str(), "rb");
        if (!f) {
            ok = false;
            why = "cannot open " + source;
        } else {
            std::vector<u8> block(kChunkBytes);
            for (size_t n; ok && (n = std::fread(block.data(), 1, block.size(), f)) > 0;)
                ok = cutter.Add(block.data(), n);
            // fread returns 0 at the end of the file and on an error alike; ferror tells them
            // apart.
            if (ok && std::ferror(f)) {
                ok = false;
                why = "read error on " + source;
            }
            std::fclose(f);
        }
    }
    // The tail goes out before the end of the stream is announced. After a failure it is dropped,
    // and the Cutter frees it.
    if (ok) ok = cutter.Flush();
    if (ok) {
        ok = device_->endOfStream() == MORV_OK;
        if (!ok) why = "the device refused the end of the stream";
        // A stream shorter than the parse-mode start begins at its end.
        if (ok && !playing_ && device_->setSpeed(1000) == MORV_OK) playing_ = true;
    }
    if (ok) {
        fed_ = true;
    } else {
        // The reason is stored before `failed_` is raised, so Run finds it in place once it sees
        // the flag.
        std::lock_guard<std::mutex> g(whyLock_);
        if (why_.empty()) why_ = why.empty() ? "the device refused a chunk" : why;
        failed_ = true;
    }
    OS_ThreadDetach();
}

// Raises the flag before joining, and may be called again when no feeder is left.
void HostPush::EndFeeder() {
    stopFeeding_ = true;
    if (feeder_.joinable()) feeder_.join();
}

bool HostPush::Run(const std::string& source, u32 msec, cMetaNav& engine, const std::function<bool()>& stop) {
    if (device_) {
        HostError("push: a push is playing; push-stop ends it");
        return false;
    }
    // Besides an idle engine, one already in the substitute format is accepted; `startedNav_` then
    // stays false and Stop leaves that navigation alone.
    const u32 format = engine.m_ActiveFormat.load();
    if (format != MEDIA_FORMAT_NONE && format != MEDIA_FORMAT_NOTHING_FOUND &&
        format != MEDIA_FORMAT_FAKE_STREAMCTRL) {
        HostError("push: a navigation is running; stopnav first");
        return false;
    }
    // The engine's decoder and window give way to the device's.
    if (format != MEDIA_FORMAT_FAKE_STREAMCTRL) {
        if (engine.StartNav(MEDIA_FORMAT_FAKE_STREAMCTRL, nullptr, MEDIUM_NONE, 1, 0) != 0 ||
            engine.m_ActiveFormat.load() != MEDIA_FORMAT_FAKE_STREAMCTRL) {
            HostError("push: the engine did not stand aside for the push");
            return false;
        }
        startedNav_ = true;
    }
    MORV_SetPEHandle(cMetaNav::m_PE);
    device_ = std::make_unique<MORV_PlaybackDevice>();
    if (device_->open(0, Release) != MORV_OK) {
        HostError("push: the playback device did not open");
        // With the device gone, Stop skips the flush, the close and the closing line and just ends
        // the navigation started above.
        device_.reset();
        (void)Stop(engine);
        return false;
    }
    // The previous EndFeeder left this flag set, so it and the other results are reset before the
    // new thread can read or write them.
    stopFeeding_ = false;
    fed_ = failed_ = playing_ = false;
    why_.clear();
    HostPrint("push " + source);
    feeder_ = std::thread([this, source] { Feed(source); });

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
    // A value no real position is expected to have, so that a first position of 0 is printed too.
    u64 shown = ~u64{0};
    for (;;) {
        MORV_PlaybackEventID id{};
        unsigned long long value = 0;
        // Waiting events are drained before failure, stop and time limit are looked at, so an end
        // of content already queued wins over a limit that has just passed.
        while (device_->getEvent(id, value) == MORV_OK) {
            if (id == MORV_PlaybackEventPosition && value != shown) {
                HostPrint("push time " + Seconds(value));
                shown = value;
            } else if (id == MORV_PlaybackEventNoData) {
                HostPrint("push underrun");
            } else if (id == MORV_PlaybackEventEndOfContent) {
                HostPrint("push end of content");
                EndFeeder();
                HostPrint("push chunks " + std::to_string(HostPushChunksBack()) + " of " +
                          std::to_string(HostPushChunksOut()) + " back");
                // The device stays open, so PrintPts still has one to ask; another Run is refused
                // until Stop.
                return true;
            }
        }
        if (failed_) {
            std::string why;
            {
                std::lock_guard<std::mutex> g(whyLock_);
                why = why_;
            }
            HostError("push: the transfer of " + source + " failed: " + why);
            (void)Stop(engine);
            return false;
        }
        if (stop() || std::chrono::steady_clock::now() >= giveUp) {
            // Asked again so that a requested stop ends quietly and the error line is kept for the
            // time limit.
            if (!stop()) HostError("push: no end of content within " + std::to_string(msec) + " ms");
            (void)Stop(engine);
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

bool HostPush::PrintPts() {
    if (!device_) {
        HostError("push-pts: nothing is pushed");
        return false;
    }
    unsigned long pts = 0;
    if (device_->getPts(pts) != MORV_OK) {
        HostError("push-pts: playback has not started");
        return false;
    }
    // 45 ticks make a millisecond: 90000 ticks give 2000 ms, shown as "2.0 s".
    HostPrint("push pts " + std::to_string(pts) + " (" + Seconds(pts / 45) + ")");
    return true;
}

// Also the clean-up for Run's failures, so it copes with a missing device, feeder or navigation.
// The feeder is joined first because it may be inside a call on the device.
bool HostPush::Stop(cMetaNav& engine) {
    const bool had = device_ != nullptr;
    EndFeeder();
    if (device_) {
        (void)device_->flush();
        device_->close();
        device_.reset();
        HostPrint("push stopped, chunks " + std::to_string(HostPushChunksBack()) + " of " +
                  std::to_string(HostPushChunksOut()) + " back");
    }
    if (startedNav_) {
        (void)engine.StopNav();
        startedNav_ = false;
    }
    return had;
}
