// The video-file navigator: plays the items of the host's streaming playlist
// one after another on its task "StreamingVideoNav". Host commands, the
// controls that the engine, reader and timer callbacks post, and the host's
// synchronous queries all reach the task as Command records; the task starts
// items, changes speed, moves between items and streams, and reports to the
// host with status events.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "cStream.h"
#include "core/metanav/engine/metanav_types.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "core/stream_video/stream_video_app/external_subtitle.h"
#include "core/stream_video/stream_video_app/media_nav_file_source.h"
#include "core/stream_video/stream_video_app/stream_video_tracks.h"
#include "decoder/bdvd_repackage.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

// The host's answer to the media dialog that declines it.
inline constexpr u32 kMediaDialogRefusal = 70;

class StreamVideoApp {
public:
    // The type word of a command record; the numbers are fixed.
    enum Control : u32 {
        INIT = 0,
        TERMINATE = 1,
        PREFILL_DONE = 2,
        END_OF_STREAM = 3,
        DECODE_DONE = 4,
        // Ours: the engine callbacks hand these steps to the task, which alone
        // makes stream-control calls and sends status events. Below 12, so a
        // bad stream does not drop them.
        UNSUPPORTED_VIDEO = 5,
        PRESENTATION_STARTED = 6,
        UNSUPPORTED_STREAM = 10,  // error kinds of sendErrorNotification, never posted
        AUDIO_NOT_PLAYABLE = 11,
        GET_STATE = 12,
        GET_PLAY_RATE = 13,
        GET_PLAY_TIME = 14,
        GET_NUM_PLAY_ITEMS = 15,
        GET_CURR_PLAY_ITEM = 16,
        GET_NUM_SUBTITLE_STREAMS = 17,
        GET_NUM_AUDIO_STREAMS = 18,
        GET_SELECTED_AUDIO_STREAM = 19,
        IS_SUBTITLE_DISPLAY_ON = 20,
        GET_SELECTED_SUBTITLE_STREAM = 21,
        GET_AUDIO_ATTRIBUTES = 22,
        GET_REPEAT_MODE = 23,
        GET_SHUFFLE_MODE = 24,
        GET_CURRENT_URI = 25,
        HOST_COMMAND = 27,
    };

    // One queue message. The parameter word carries a host command's value
    // or a query's output pointer, so it is pointer-wide: 32 bytes here.
    struct Command {
        u32 type;
        u32 code;            // ZEBU_COMMAND of a HOST_COMMAND
        u32 replySemaphore;  // of a synchronous query
        u8 sync;             // 1: the task gives the reply semaphore when done with the record
        uintptr_t parameter;
        uintptr_t argument;
    };

    StreamVideoApp(void* loader, void* reader, void* engine, cStream* data, void* playlist);
    ~StreamVideoApp();
    StreamVideoApp(const StreamVideoApp&) = delete;
    StreamVideoApp& operator=(const StreamVideoApp&) = delete;

    // 0 when the queue and task run; otherwise what was made is undone and 1.
    int start();
    // Ends the task and deletes what start made; 0.
    int stop();
    // 0 queued (or a code the navigator takes and drops), -1 refused or lost.
    int command(ZEBU_COMMAND code, uintptr_t parameter);

    void setDefaultAudio(ZEBU_MULTI_LANGUAGE language) { preferredAudio_.store(language); }
    void setDefaultSubtitle(ZEBU_MULTI_LANGUAGE language) { preferredSubtitle_.store(language); }

    // The host's queries, answered by the task. A query made while the task
    // does not run writes nothing; one that cannot be queued writes its default.
    void getState(u32* state);
    void getPlayRate(u32* rate);
    void getPlayTime(u32* seconds, u32 kind);
    void getNumPlayItems(u32* count);
    void getCurrPlayItem(u32* item);
    void getNumSubtitleStreams(u32* count);
    void getNumAudioStreams(u32* count);
    void getSelectedAudioStream(u32* number);
    void isSubtitleDisplayOn(u32* on);
    void getSelectedSubtitleStream(u32* number);
    void getAudioAttributes(uintptr_t index, tagZEBU_AUDIO_ATTR* attributes);
    void getRepeatMode(u32* mode);
    void getShuffleMode(u32* on);
    void getCurrentURI(std::string* location);

    // The callbacks' bodies, public for the callbacks and the tests.
    u32 peEvent(u64 event, void* data);
    int drEvent(u32 code, void* info);
    void vsyncTimerExpired();
    void updateLastVsyncTime(u32 timeStamp);

    bool running() const { return taskRunning_.load(); }

private:
    friend struct StreamVideoAppProbe;  // the tests' window on the fields

    // ---- task and controls (stream_video_app.cpp, stream_video_controls.cpp)
    bool ignoreCmd(const Command& record) const;
    void handleControl(const Command& record);
    void answerQuery(const Command& record);
    int streamTask();
    void initialize();
    void terminate();
    bool post(u32 type, const char* failedLine);
    void releaseTimerAndSemaphores();
    template <class Out>
    void syncQuery(Control control, Out* out, uintptr_t argument, const char* name, void (*fallback)(Out*));
    static int TaskEntry(void* app);

    // ---- start of playback (stream_video_start.cpp)
    bool startPlayback();
    // The item's file source and HTTP cache, by its location and byte-seek flag.
    bool installFileSource(bool byteSeek);
    bool parseHeader(bool sameItem, bool* audioPlayable);
    bool tearDownHeaderPass();
    void play();
    _tagDR_PARAMS_REPACKAGED_PES playRequest();

    // ---- events (stream_video_events.cpp)
    void sendErrorNotification(Control kind, u32 value);
    void unsupportedVideo();
    void presentationStarted();
    void timeStamp(u32 pts);

    // ---- trick play (stream_video_trick.cpp)
    int changePlayRate();
    void SharpFastFwd(int speed);
    void SharpFastRew(int speed);
    void fastFwd();
    void fastRew();
    void slowFwd(u32 speed);
    void slowRew();
    void stepFwd();
    int stopPlayback();
    int restartReader(const _tagPE_ISTREAMCTRL_PLAYRATE& rate, u32& startMsec);
    void restoreSubtitles(u32 startMsec);

    // ---- streams and chapters (stream_video_streams.cpp, stream_video_chapters.cpp)
    u32 muteAudio();
    u32 unmuteAudio();
    void selectAudioStream(int index);
    bool addAudio(const VideoAudioTrack& track, const char* psLine, const char* tsLine);
    void selectSubtitleStream(int index, u32 start);
    void deselectSubtitleStream();
    u32 toggleSubtitleDisplay();
    void stopExternalSubtitle();
    void startExternalSubtitle(int entry, u32 start);
    void showExternalSubtitle(bool on);
    void readAudioAttr(uintptr_t index, tagZEBU_AUDIO_ATTR* attributes) const;
    int restartChapter();
    int jumpToChapter(int index);
    int jumpToPrevChapter();
    int jumpToNextChapter();
    int startOrStop();

    // ---- host commands and resume (stream_video_commands.cpp)
    void hostCommand(u32 code, uintptr_t parameter);
    void playProcedure();
    void stopProcedure();
    void goToItem(uintptr_t item);
    void goToTime(uintptr_t seconds);
    void repeat(uintptr_t mode);
    void mediaDialogAck();
    void forwardPlay(uintptr_t speed);
    void backwardPlay(uintptr_t speed);
    void rateReport();
    void normalSpeed();
    // Normal speed when it was not: true when the rate changed.
    bool backToNormalSpeed();
    void resumeCheck();
    void status(u32 type, uintptr_t p1 = 0, uintptr_t p2 = 0, uintptr_t p3 = 0);
    bool playing() const { return playState_.load() != 0; }
    StreamingPlaylist* list() const { return playlist_; }

    // Play rate in thousandths, sign = direction. Read by the callbacks.
    std::atomic<i32> playRate_{1000};
    // 0 stopped, 1 started and waiting for the first picture, 2 presenting,
    // 3 rate change under way. Moved by the callbacks too (compare-exchange).
    std::atomic<u32> playState_{0};
    cStream* data_;
    VideoTracks tracks_;  // video, audio and subtitle tracks of the playing file
    std::atomic<u32> duration_{0};  // 45 kHz
    // The playing file's container, read by the time-stamp callback.
    std::atomic<u32> containerFormat_{0};
    ExternalSubtitles ext_;  // the subtitle files beside an AVI file
    SubtitleFonts fonts_;
    std::atomic<bool> positionJump_{false};
    std::atomic<u32> currentPosition_{0};  // 45 kHz
    // The engine's callbacks read these while a stop deletes them.
    std::atomic<u32> vsyncTimer_{0};
    std::atomic<u32> playbackInfoSemaphore_{0};
    std::atomic<u32> mediaHeaderSemaphore_{0};
    // The header as the engine delivered it; the task copies it under the
    // lock once the semaphore was given, so the two never share the record.
    std::mutex deliveredLock_;
    _tagPE_ICONFIGURE_MEDIA_STREAM_INFO delivered_{};
    _tagPE_ICONFIGURE_MEDIA_STREAM_INFO mediaHeader_{};
    _tagPE_ISTREAMCTRL_STREAM_TYPE streamType_ = PE_ISTREAMCTRL_STREAM_TYPE_NONE;
    bdvd_repackage_header platformHeader_{};
    std::atomic<bool> presentationStarted_{false};
    bool subtitleDisplay_ = false;
    std::atomic<bool> badStream_{false};
    std::atomic<ZEBU_MULTI_LANGUAGE> preferredAudio_{0};
    std::atomic<ZEBU_MULTI_LANGUAGE> preferredSubtitle_{0};
    i32 jumpTarget_ = -1;  // milliseconds
    // The file functions of the current item, installed per item.
    MediaNavFileSource fileSource_;
    void* loader_;
    void* reader_;
    void* engine_;
    StreamingPlaylist* playlist_;
    StreamingMediaType mediaType_{};
    std::string location_;
    bool http_ = false;
    u32 queue_ = 0;
    u32 task_ = OS_INVALID_HANDLE;
    // Cleared by stop only after the join, the drain and the queue's deletion.
    std::atomic<bool> taskRunning_{false};
};
