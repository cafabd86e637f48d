// The host's push path: its own streaming client, which downloads a URL with
// libcurl in one transfer (so any HTTP server will do) or reads a file, and
// pushes the bytes in 64 KiB chunks into the push playback device opened in
// parse mode. The engine stands aside while it plays (the substitute stream
// control, as for any host-played medium). Containers that need seeks (AVI,
// MP4 with its index at the end) are not for this road: they play through
// the video-file and music navigators.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "util/types.h"

class cMetaNav;
class MORV_PlaybackDevice;

class HostPush {
public:
    HostPush();
    ~HostPush();
    HostPush(const HostPush&) = delete;
    HostPush& operator=(const HostPush&) = delete;

    // Pushes `source` (a URL, or a file path) and plays it at normal speed,
    // printing "push time S s" for each position the device reports,
    // "push underrun" and "push end of content". True at the end of
    // content; false, with an error line, when the transfer fails (the
    // device is then flushed and closed), when `msec` pass first or when
    // `stop` says so.
    bool Run(const std::string& source, u32 msec, cMetaNav& engine, const std::function<bool()>& stop);
    // "push pts N": the device's presentation time stamp (45 kHz ticks).
    bool PrintPts();
    // Flushes and closes the device and gives the engine its stream control
    // back; false when nothing was pushed.
    bool Stop(cMetaNav& engine);
    bool active() const { return device_ != nullptr; }

private:
    void Feed(std::string source);
    bool PushChunk(u8* chunk, u32 size);
    void EndFeeder();
    static void Release(void* chunk);

    std::unique_ptr<MORV_PlaybackDevice> device_;
    bool startedNav_ = false;
    std::thread feeder_;
    std::atomic<bool> stopFeeding_{false};
    std::atomic<bool> fed_{false};     // the whole source was pushed
    std::atomic<bool> failed_{false};  // the transfer or a push failed
    std::atomic<bool> playing_{false};
    std::mutex whyLock_;
    std::string why_;
};

// Chunks pushed and given back since the process started, for the last line.
u64 HostPushChunksOut();
u64 HostPushChunksBack();
