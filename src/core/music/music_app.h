// The music navigator: plays the music items of the host's StreamingPlaylist
// one after another. The music adapter owns one MusicApp, starts and stops it,
// forwards the host's commands and maps the host's queries onto its queries.
//
// Two tasks: "MusicNavTask" runs every request in arrival order from its
// queue (host commands, internal controls, the synchronous queries);
// "MusicNavTimer" keeps the play clock every 250 ms and announces the end of
// a file. The two take turns through musicSem. Engine and reader callbacks
// only log, copy the media header and post.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/metanav/engine/metanav_types.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "core/stream_video/stream_video_app/media_nav_file_source.h"
#include "decoder/bdvd_repackage.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_consumer/pe_types.h"
#include "streaming/data_reader.h"
#include "usrapi/usrapi.h"
#include "util/types.h"

class cStream;

// The result of the operations that start or change files; sendErrorStatus
// turns each into the host's status events.
enum MUSIC_STATUS : u32 {
    MUSIC_STATUS_OK = 0,
    MUSIC_STATUS_END_OF_PLAYLIST = 1,
    MUSIC_STATUS_EMPTY_PLAYLIST = 2,
    MUSIC_STATUS_FILE_ERROR = 3,
    MUSIC_STATUS_UNSUPPORTED_SAMPLE_RATE = 4,
    MUSIC_STATUS_UNSUPPORTED_CODEC = 5,
    MUSIC_STATUS_UNSUPPORTED_FILE = 6,
    MUSIC_STATUS_FAILED = 7,
};

class MusicApp {
public:
    enum Control : u32 {
        INIT = 0,
        TERMINATE = 1,
        PREFILLED = 2,
        END_OF_STREAM = 3,
        VSYNC = 4,
        GET_STATE = 5,
        GET_PLAY_RATE = 6,
        GET_PLAY_TIME = 7,
        GET_NUM_PLAY_ITEMS = 8,
        GET_CURR_PLAY_ITEM = 9,
        GET_AUDIO_ATTRIBUTES = 10,
        GET_REPEAT_MODE = 11,
        GET_RANDOM_PLAYBACK = 12,
        DECODE_DONE = 13,
        HOST_COMMAND = 14,
        GET_CURRENT_URI = 15,
    };

    // The message of the "MusicNavTask" queue, copied by value. The argument
    // word holds a host command's parameter or the address of a query's result.
    struct Command {
        u32 control;
        u32 hostCommand;  // ZEBU_COMMAND of HOST_COMMAND
        u32 replySem;     // given once the message is done; 0 when nobody waits
        bool synchronous;
        uintptr_t argument;
        u32 extra;  // the kind of time of GET_PLAY_TIME
    };

    MusicApp(void* loaderHandle, void* drHandle, void* peHandle, cStream* stream, void* playlist);
    ~MusicApp();
    MusicApp(const MusicApp&) = delete;
    MusicApp& operator=(const MusicApp&) = delete;

    // 0; non-zero when the queue or a task could not be made (nothing of it is left then).
    int start();
    // Ends both tasks; every query still queued is answered as not running. 0.
    int stop();
    // 0 queued, -1 not queued (full queue or none); never waits.
    int command(ZEBU_COMMAND command, u32 parameter);

    u32 muteAudio();
    u32 unmuteAudio();

    // ---- the task (music_app_task.cpp)
    int musicTask();
    void initialize();
    void terminate();
    void handleControl(const Command* message);

    // ---- playback start (music_app_start.cpp, music_app_play.cpp, music_app_parse.cpp)
    MUSIC_STATUS startPlayback(u32 startMs);
    MUSIC_STATUS playMpegAudio(u32 startMs);
    MUSIC_STATUS playWMA(u32 startMs);
    MUSIC_STATUS parseStream(_tagZEBU_REPACKAGED_MEDIA_FORMAT hint);

    // ---- timer, events, trick play (music_app_timer.cpp, music_app_events.cpp, music_app_trick.cpp)
    int musicTimer();
    u32 peEvent(u64 event, void* data);
    u32 fastFwd();
    u32 fastRew();
    void changePlayRate();
    void stopPlayback();

    // ---- navigation and queries (music_ctrl_nav.cpp, music_ctrl_queries.cpp)
    MUSIC_STATUS jumpToTime(u32 timeMs);
    MUSIC_STATUS restartFile();
    MUSIC_STATUS jumpToFile(int position);
    MUSIC_STATUS playNextFile();
    MUSIC_STATUS jumpToNextFile();
    MUSIC_STATUS jumpToPrevFile();
    void readState(ZEBU_STATUS_EVENT* event);

    // 0 answered, 1 not queued (the default written), 2 no task (output untouched).
    int getState(u32* state);
    int getPlayRate(int* rate);
    int getPlayTime(u32 kind, u32* seconds);
    int getNumOfPlayItems(u32* count);
    int getCurrPlayItem(u32* item);
    int getAudioAttributes(tagZEBU_AUDIO_ATTR* attributes);
    int getRepeatMode(u32* mode);
    int getRandomPlaybackOn(u32* on);
    int getCurrentURI(std::string* uri);

    // ---- host commands, end of file, reports (music_ctrl_commands.cpp, music_ctrl_end_of_file.cpp,
    //      music_ctrl_errors.cpp)
    void hostCommand(u32 command, uintptr_t parameter);
    void decodeDone();
    void sendErrorStatus(MUSIC_STATUS status);

    // ---- shared by the navigator's own files
    // The timer's own state between two cycles.
    struct TimerClock {
        u32 previousTicks;
        u32 lastDecoderMs;
        u32 stallMs;
    };

    void answerQuery(const Command& message);
    // One cycle with musicSem held; true when it announced an end of file
    // (and gave musicSem itself).
    bool timerCycle(TimerClock& clock, u32 now);
    // The random-access support of the file allows trick play and time
    // jumps, and the HTTP source has not disabled them.
    bool trickPlayAllowed() const;
    MUSIC_STATUS playAudio(u32 startMs, bool wma);
    void probePcmHead();
    void estimateDuration();
    void resumeSequence();
    void sendStatus(u32 type, uintptr_t p1 = 0, uintptr_t p2 = 0);
    // The end-of-file announcement of the timer and of a skipped item.
    void announceEndOfFile();
    template <class Out>
    int query(Control control, Out* out, u32 extra, const char* name);
    void undoStart();

    // The fields, in declaration order.
    i32 currPlaySpeed = 1000;
    bool playing = false;
    bool decodeDoneExpected = false;
    bool terminated = false;
    i32 currTime = 0;
    u32 clockMode = 1;
    bdvd_repackage_header platformMediaHeader{};
    _tagPE_ICONFIGURE_MEDIA_STREAM_INFO mediaHeader{};
    cds::PlaybackInfo playbackInfo;
    cStream* stream;
    u32 audioStreamId = 0, audioPesId = 0, audioSubStreamId = 0;
    u32 audioBitRate = 0;
    u64 fileSize = 0;  // bytes, the last size measured
    _tagPE_ISTREAMCTRL_AUDIO_TYPE audioCodec = 26;
    _tagPE_ISTREAMCTRL_AUDIO_CHANNELS audioChannels = 11;
    _tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY audioSampleRate = 11;
    void* loaderHandle;
    void* drHandle;
    void* peHandle;
    StreamingPlaylist* playlist;
    StreamingMediaType mediaType = STREAMING_MEDIA_MP3;
    char* fileName = nullptr;
    u32 fileNameSize = 0;
    bool httpSource = false;
    u32 stallLimit = 2500;
    std::atomic<u32> queueId{0};
    std::atomic<u32> taskId{0};
    u32 timerId = 0;
    u32 playbackInfoSem = 0;
    u32 musicSem = 0;
    u32 mediaInfoSem = 0;
    i32 rangeSupport = -1;

private:
    MediaNavFileSource fileSource_;
};

extern "C" {
u32 MusicApp_musicTaskEntry(void* context);
u32 MusicApp_musicTimerEntry(void* context);
u32 MusicApp_peEventCb(void* context, u64 event, void* data);
u32 DREventCallback(void* context, _tagDR_EVENT_CODE code, void* data);
}
