// The push playback device: a streaming client in the host opens it with a
// description of its stream (or none, and the device reads the container's
// header itself), pushes the stream chunk by chunk, sets its speed, polls it
// for position, underrun and end of content, and closes it. While open the
// device owns a decoder, a decode window and a playback channel of the chip
// platform and runs the chunks through the platform's repackager on a
// worker thread of its own. Nothing in the engine makes or calls one.
#pragma once

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_playback.h"
#include "decoder/bdvd_repackage.h"
#include "decoder/bkni.h"
#include "playback_device/ring_reads.h"
#include "util/types.h"

typedef u32 MORV_StreamType;  // 1 transport stream, 2 PES / program stream
typedef u32 MORV_VideoCodec;  // 1 to 7
typedef u32 MORV_AudioCodec;  // 1 to 25

struct MORV_PlaybackVideoParams {
    u16 streamId;  // the PID (stream kind 1)
    u8 pesId;      // the PES stream id (stream kind 2)
    u8 subId;      // the sub-stream id (stream kind 2)
    MORV_VideoCodec codec;
};

struct MORV_PlaybackAudioParams {
    u16 streamId;
    u8 pesId;
    u8 subId;
    u32 samplingFrequency;  // Hz
    u8 channels;
    MORV_AudioCodec codec;
};

enum MORV_PlaybackEventID : u32 {
    MORV_PlaybackEventPosition = 0,     // value: presentation time in ms
    MORV_PlaybackEventNoData = 1,       // underrun while playing
    MORV_PlaybackEventEndOfContent = 2  // the decoder presented the last of the stream
};

enum MORV_PlaybackState : u32 {
    MORV_PlaybackStopped = 0,
    MORV_PlaybackPlaying = 1,
    MORV_PlaybackPaused = 2,
    MORV_PlaybackEOCPaused = 3,
    MORV_PlaybackMarkerPaused = 4,
    MORV_PlaybackEOC = 7,
    MORV_PlaybackMarker = 8,
    MORV_PlaybackFailed = 9
};

// Results of the operations.
enum : unsigned {
    MORV_OK = 0,
    MORV_FAILED = 1,
    MORV_NOT_OPEN = 2,
    MORV_INVALID = 3,
    MORV_NOT_NOW = 4,
    MORV_RING_FULL = 5,
    MORV_NO_EVENT = 6
};

class MORV_PlaybackDevice {
public:
    static constexpr u32 kRingSlots = 256;
    static constexpr u32 kEventSlots = 64;
    static constexpr u32 kBufferBytes = 49152;
    static constexpr u32 kMaxBuffers = 110;
    static constexpr u32 kDefaultBuffers = 64;
    static constexpr u32 kParseStartBytes = 65536;

    MORV_PlaybackDevice();
    explicit MORV_PlaybackDevice(void const* peHandle);
    virtual ~MORV_PlaybackDevice();
    MORV_PlaybackDevice(const MORV_PlaybackDevice&) = delete;
    MORV_PlaybackDevice& operator=(const MORV_PlaybackDevice&) = delete;

    virtual unsigned open(MORV_StreamType kind, std::vector<MORV_PlaybackVideoParams>& video,
                          std::vector<MORV_PlaybackAudioParams>& audio, unsigned int bufferDepth,
                          void (*release)(void*));
    virtual unsigned open(unsigned int bufferDepth, void (*release)(void*));
    virtual void close(bool holdPicture);
    virtual void close();
    virtual unsigned feedData(void* data, unsigned int size);
    virtual unsigned setSpeed(long speed);
    virtual unsigned endOfStream();
    virtual unsigned getEvent(MORV_PlaybackEventID& id, unsigned long long& value);
    virtual unsigned getPts(unsigned long& pts);
    virtual unsigned flush(bool holdPicture);
    virtual unsigned flush();
    virtual const MORV_VideoCodec* getVideoCodecs(unsigned int& count);
    virtual const MORV_AudioCodec* getAudioCodecs(unsigned int& count);

    static bool isPlaying() { return playing.load(); }
    u16 getBuffersInUse() const { return pendingCount_.load(); }

    // For the host's status line and the tests: the state word, and the
    // media header record the opens and the header parse fill (null before
    // the first open).
    MORV_PlaybackState state() const { return state_.load(); }
    const bdvd_repackage_header* mediaHeader() const { return header_; }

    // Conversions into the platform's values.
    static u32 convertStreamType(MORV_StreamType kind);
    static u32 convertVideoCodec(MORV_VideoCodec codec);
    static u32 convertAudioCodec(MORV_AudioCodec codec);
    // The frame-rate code of a header's frame rate (thousandths of a frame a second).
    static u32 frameRateCode(u32 frameRate);

    static std::atomic<bool> playing;

private:
    struct Event {
        MORV_PlaybackEventID id;
        u64 value;
    };

    void resetVariables();
    void checkWexaDisplay();
    void clearDataBlock();
    unsigned allocBuffers(const char* fn);
    void takePEbdvdMutex(int line);
    void givePEbdvdMutex();
    void closeRepackager();
    bool addVideoStream();
    bool addAudioStream();
    bool openWholeClip(const char* fn, bdvd_clip_info_kind_e kind);
    void muteAudio();
    void unmuteAudio();
    bool play();
    bool startPlayback();
    unsigned startFromPush(const char* fn);
    bool changePlayRate(long rate);
    bool openRepackager(bool parse);
    unsigned parseStream();
    void processMedia();
    void addEvent(MORV_PlaybackEventID id, u64 value);
    void handleDecodeEvent(u32 event, const bdvd_decode_pts_report* report);
    u32 receive_repackaged_data(const u8* data, u32 size, bool flush);
    void repackCallback(bdvd_repackage_api* repackager, bdvd_repackage_callback_params* record);
    u32 repackRead(void* buffer, u32 size);
    i64 repackSeek(i64 offset);
    int repackBounds(i64* first, i64* last);
    u64 ringBytes() const;
    playback_ring::View ringView() const;
    bool stopOrFailed() const;
    bool waitData();  // 100 ms at most; false when the state says stop
    void releaseEarlyOpen(const char* fn);
    unsigned lockForOpen(const char* fn);
    unsigned finishOpen(const char* fn, unsigned int bufferDepth, void (*release)(void*));

    static int DecodeCallback(bdvd_decode* decoder, bdvd_decode_event_e event, u32 data1, u32 data2, u32, u32,
                              u32, u32, const bdvd_decode_pts_report* report, void* context);
    static void PlaybackBufferCallback(void* context);
    static void RepackCallback(bdvd_repackage_api* repackager, bdvd_repackage_callback_params* record,
                               void* context);
    static u32 RepackRead(void* buffer, u32 size, void* context);
    static i64 RepackSeek(i64 offset, int whence, void* context);
    static int RepackBounds(i64* first, i64* last, void* context);
    static void* PlaybackThread(void* device);

    void (*release_)(void*) = nullptr;
    BKNI_MutexObj* lock_ = nullptr;  // the device lock; null while not open

    // The event queue and what the decoder's context changes, under one small
    // lock of their own: the decoder calls in on a platform thread without
    // the device lock, and getEvent takes none.
    mutable std::mutex eventLock_;
    Event events_[kEventSlots]{};
    u16 eventWrite_ = 0;
    u16 eventRead_ = 0;
    u32 lastPosition_ = 0;
    u32 positionReports_ = 0;
    bool noDataArmed_ = false;
    bool unmutePending_ = false;

    long speed_ = 0;
    std::atomic<bool> started_{false};  // getPts reads it without the device lock
    bool parseMode_ = false;
    bool eosRequested_ = false;
    bool holdPicture_ = false;
    u32 videoCodec_ = 234;
    u32 frameRate_ = 0;
    std::atomic<i32> videoStreamId_{-1};
    u32 videoPesId_ = 0;
    u32 videoSubId_ = 0;
    u32 audioCodec_ = 0;
    std::atomic<i32> audioStreamId_{-1};
    u32 audioPesId_ = 0;
    u32 audioSubId_ = 0;
    u32 audioBitRate_ = 16777216;
    u8 audioChannels_ = 2;
    u32 audioFrequency_ = 44100;
    bdvd_repackage_header* header_ = nullptr;

    // The block that opens and flushes clear.
    BKNI_EventObj* dataEvent_ = nullptr;
    bdvd_playback* playback_ = nullptr;
    std::atomic<bdvd_decode*> decoder_{nullptr};
    bdvd_decode_window* window_ = nullptr;
    bdvd_repackage_api* repackager_ = nullptr;
    pthread_t worker_{};
    bool workerLive_ = false;
    u32 workerEnded_ = 0;  // an OS semaphore the worker gives as it leaves
    std::atomic<bool> workerAttached_{false};  // the worker is known to the OS layer
    void* ringData_[kRingSlots]{};
    u32 ringSize_[kRingSlots]{};
    u16 busyCount_ = 0;
    u16 ringWrite_ = 0;
    u16 ringRead_ = 0;
    u16 lastReleased_ = 0xFFFF;
    std::atomic<u16> pendingCount_{0};
    // A stored 0 or 9 is seen by waits that hold the device lock, so close
    // and flush store 0 before they ask for the lock.
    std::atomic<MORV_PlaybackState> state_{MORV_PlaybackStopped};
    void* buffers_[kMaxBuffers]{};
    struct Output {
        u8* current = nullptr;
        u8* write = nullptr;
        u32 nextIndex = 0;
        u32 inUse = 0;
        u32 filled = 0;
        u32 spaceLeft = 0;
        u32 chunkSize = 0;
    } out_;
    u64 parseRead_ = 0;

    std::atomic<u32> bufferCount_{0};
    u64 bytesFed_ = 0;
    void const* pe_ = nullptr;
};

extern "C" {
void MORV_SetPEHandle(void* peHandle);
void* MORV_GetPEHandle(void);
bool MORV_isBdvdRtEnabled(void);
int MORV_setThreadAttrPriority(pthread_attr_t* attributes, int priority);
}
