// The tests' window on the video-file navigator's fields and private steps.
#pragma once

#include "core/stream_video/stream_video_app/stream_video_app.h"

// Stateless forwarders that reach private members of the app passed in, so StreamVideoApp has to
// grant this struct access by name. Each runs on the calling thread. The fields reached through
// load and store can be set while the task runs, as the watchdog tests do; the plain ones are for
// an app whose task is not running.
struct StreamVideoAppProbe {
    using Command = StreamVideoApp::Command;
    static bool Ignored(const StreamVideoApp& app, const Command& record) { return app.ignoreCmd(record); }
    static void SetBadStream(StreamVideoApp& app, bool bad) { app.badStream_.store(bad); }
    static bool BadStream(const StreamVideoApp& app) { return app.badStream_.load(); }
    static void SetRate(StreamVideoApp& app, i32 rate) { app.playRate_.store(rate); }
    static i32 Rate(const StreamVideoApp& app) { return app.playRate_.load(); }
    static void SetPlayState(StreamVideoApp& app, u32 state) { app.playState_.store(state); }
    static u32 PlayState(const StreamVideoApp& app) { return app.playState_.load(); }
    // In ticks of 45000 to the second, as is the duration: 30 * 45000 stands for 30 seconds.
    static void SetPosition(StreamVideoApp& app, u32 position) { app.currentPosition_.store(position); }
    static u32 Position(const StreamVideoApp& app) { return app.currentPosition_.load(); }
    static void SetPositionJump(StreamVideoApp& app, bool jump) { app.positionJump_.store(jump); }
    static bool PositionJump(const StreamVideoApp& app) { return app.positionJump_.load(); }
    static void SetDuration(StreamVideoApp& app, u32 duration) { app.duration_.store(duration); }
    static void SetPresentationStarted(StreamVideoApp& app, bool on) { app.presentationStarted_.store(on); }
    // A plain string, so a write while the task reads it would be a data race.
    static void SetLocation(StreamVideoApp& app, const std::string& location) { app.location_ = location; }
    static void SetRandomAccess(StreamVideoApp& app, u32 access) { app.mediaHeader_.randomAccess = access; }
    static void SetContainer(StreamVideoApp& app, u32 format) { app.containerFormat_.store(format); }
    static i32 JumpTarget(const StreamVideoApp& app) { return app.jumpTarget_; }
    // A reference into the app, not a copy: changes take effect at once, and it must not outlive
    // the app.
    static VideoTracks& Tracks(StreamVideoApp& app) { return app.tracks_; }
    static bool SubtitleDisplay(const StreamVideoApp& app) { return app.subtitleDisplay_; }
    static void SetSubtitleDisplay(StreamVideoApp& app, bool on) { app.subtitleDisplay_ = on; }

    // Set this before InstallFileSource, which chooses the source set and the cache by it.
    static void SetHttp(StreamVideoApp& app, bool http) { app.http_ = http; }
    static bool InstallFileSource(StreamVideoApp& app, bool byteSeek) { return app.installFileSource(byteSeek); }
    static MediaNavSourceSet Installed(const StreamVideoApp& app) { return app.fileSource_.installed(); }
    static void RemoveFileSource(StreamVideoApp& app) { app.fileSource_.Remove(); }

    // Handles the record at once and bypasses the queue, so no start() is needed and the answer is
    // written when the call returns.
    static void HandleControl(StreamVideoApp& app, const Command& record) { app.handleControl(record); }
    static void Host(StreamVideoApp& app, u32 code, uintptr_t parameter) { app.hostCommand(code, parameter); }
    // The second argument is fixed at 0, so tests choose only the kind of error.
    static void SendError(StreamVideoApp& app, StreamVideoApp::Control kind) { app.sendErrorNotification(kind, 0); }
    static u32 Toggle(StreamVideoApp& app) { return app.toggleSubtitleDisplay(); }
    static void ReadAudioAttr(const StreamVideoApp& app, uintptr_t index, tagZEBU_AUDIO_ATTR* out) {
        app.readAudioAttr(index, out);
    }
    static void FastFwd(StreamVideoApp& app) { app.fastFwd(); }
    static void FastRew(StreamVideoApp& app) { app.fastRew(); }
    static void SharpFastFwd(StreamVideoApp& app, int speed) { app.SharpFastFwd(speed); }
    static void SharpFastRew(StreamVideoApp& app, int speed) { app.SharpFastRew(speed); }
    static void SlowFwd(StreamVideoApp& app, u32 speed) { app.slowFwd(speed); }
    static void SlowRew(StreamVideoApp& app) { app.slowRew(); }
};
