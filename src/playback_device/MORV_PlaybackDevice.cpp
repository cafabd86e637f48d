// The push playback device: construction, the two opens, close, the codec
// and stream conversions, the decoder's stream selection, the platform lock
// and the handle functions. The data path, the worker and the events are in
// MORV_PlaybackDevice_data.cpp.
#include "playback_device/MORV_PlaybackDevice.h"

#include <sched.h>

#include <cstring>

#include "decoder/bdvd.h"
#include "decoder/bdvd_audio.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace {

constexpr const char* kSourcePath = "src/playback_device/MORV_PlaybackDevice";

std::atomic<void*> gPEHandle{nullptr};

constexpr MORV_VideoCodec kVideoCodecs[] = {1, 2, 3, 4, 5, 6, 7};
constexpr MORV_AudioCodec kAudioCodecs[] = {23, 1,  2,  3,  24, 4,  6,  5,  8,  7,  9,  10, 11,
                                            20, 14, 13, 16, 17, 12, 21, 15, 18, 22, 19, 25};
// The platform's value of each MORV_AudioCodec, 1 to 25.
constexpr u32 kAudioPlatform[] = {0,   3,   1,   4,   15,  17,  15,  19,  18,  129, 6,   7,  130,
                                  131, 132, 133, 134, 135, 136, 137, 138, 139, 25,  144, 32, 8};
constexpr u32 kVideoPlatform[] = {0, 1, 2, 3, 4, 27, 234, 235};

constexpr u32 kAudioSyncWithVideo = 3;
constexpr u32 kAudioSyncAlone = 2;
constexpr u32 kAudioRate = 393216000;

}  // namespace

std::atomic<bool> MORV_PlaybackDevice::playing{false};

extern "C" {

void MORV_SetPEHandle(void* peHandle) { gPEHandle = peHandle; }
void* MORV_GetPEHandle(void) { return gPEHandle.load(); }
bool MORV_isBdvdRtEnabled(void) { return false; }

int MORV_setThreadAttrPriority(pthread_attr_t* attributes, int priority) {
    if (!MORV_isBdvdRtEnabled()) return 0;
    const char* fn = "MORV_setThreadAttrPriority";
    AppLogBare("%s:%d Start!", fn, __LINE__);
    if (pthread_attr_setinheritsched(attributes, PTHREAD_EXPLICIT_SCHED) != 0)
        AppLogBare("OS_TaskSpawnParam: pthread_attr_setinheritsched failed");
    int chosen = sched_get_priority_min(SCHED_OTHER);
    if (priority >= 2) {
        AppLogBare("%s:%d Priority=%d!", fn, __LINE__, priority);
        if (pthread_attr_setschedpolicy(attributes, SCHED_RR) == 0) {
            const int a = sched_get_priority_max(SCHED_RR) - 11;
            const int b = sched_get_priority_min(SCHED_RR) + (priority + 3) / 4 - 1;
            chosen = a < b ? a : b;
            AppLogBare("%s:%d Priority=%d!", fn, __LINE__, chosen);
        } else {
            AppLogBare("%s: Could not set our scheduling policy!\n", fn);
        }
    } else if (pthread_attr_setschedpolicy(attributes, SCHED_OTHER) != 0) {
        AppLogBare("%s: Could not set  scheduling policy SCHED_OTHER!\n", fn);
    }
    sched_param param{};
    (void)pthread_attr_getschedparam(attributes, &param);
    AppLogBare("%s:%d Priority=%d!", fn, __LINE__, chosen);
    param.sched_priority = chosen;
    const int rc = pthread_attr_setschedparam(attributes, &param);
    if (rc != 0) AppLogBare("OS_TaskSpawnParam: pthread_attr_setschedparam failed");
    AppLogBare("%s:%d Done!", fn, __LINE__);
    return rc;
}

}  // extern "C"

// ---- construction ---------------------------------------------------------------

MORV_PlaybackDevice::MORV_PlaybackDevice() {
    checkWexaDisplay();
    pe_ = MORV_GetPEHandle();
    AppLogBare("%s: got pe handle (=%p). resetting vars\n", "MORV_PlaybackDevice", pe_);
    resetVariables();
    clearDataBlock();
}

MORV_PlaybackDevice::MORV_PlaybackDevice(void const* peHandle) : pe_{peHandle} {
    checkWexaDisplay();
    resetVariables();
    clearDataBlock();
}

MORV_PlaybackDevice::~MORV_PlaybackDevice() {
    AppLogBare("%s: START\n", "~MORV_PlaybackDevice");
    close();
    if (header_) BKNI_Free(header_);
    header_ = nullptr;
    AppLogBare("%s: END\n", "~MORV_PlaybackDevice");
}

void MORV_PlaybackDevice::resetVariables() {
    {
        std::lock_guard<std::mutex> g(eventLock_);
        eventWrite_ = eventRead_ = 0;
        lastPosition_ = positionReports_ = 0;
        noDataArmed_ = unmutePending_ = false;
    }
    speed_ = 0;
    started_ = false;
    parseMode_ = eosRequested_ = holdPicture_ = false;
    videoCodec_ = 234;
    frameRate_ = 0;
    videoStreamId_ = -1;
    videoPesId_ = videoSubId_ = 0;
    audioCodec_ = 0;
    audioStreamId_ = -1;
    audioPesId_ = audioSubId_ = 0;
    audioBitRate_ = 16777216;
    audioChannels_ = 2;
    audioFrequency_ = 44100;
    bufferCount_ = 0;
    bytesFed_ = 0;
    playing = false;
}

void MORV_PlaybackDevice::clearDataBlock() {
    dataEvent_ = nullptr;
    playback_ = nullptr;
    decoder_ = nullptr;
    window_ = nullptr;
    repackager_ = nullptr;
    worker_ = pthread_t{};
    workerLive_ = false;
    workerEnded_ = 0;
    std::memset(ringData_, 0, sizeof ringData_);
    std::memset(ringSize_, 0, sizeof ringSize_);
    busyCount_ = ringWrite_ = ringRead_ = lastReleased_ = 0;
    pendingCount_ = 0;
    state_ = MORV_PlaybackStopped;
    std::memset(buffers_, 0, sizeof buffers_);
    out_ = Output{};
    parseRead_ = 0;
}

void MORV_PlaybackDevice::checkWexaDisplay() {
    if (WexaDisplay) return;
    const char* fn = "checkWexaDisplay";
    AppLogBare("%s:%d Initializing bdvd layer", fn, __LINE__);
    if (bdvd_init(bdvd_init_playback_device) != bdvd_ok) AppLogBare("%s:%d bdvd_init Failed", fn, __LINE__);
    AppLogBare("%s:%d Initializing bdvd layer", fn, __LINE__);
    WexaDisplay = bdvd_display_open(1);
    if (!WexaDisplay) AppLogBare("%s:%d bdvd_display_open Failed", fn, __LINE__);
    bdvd_audio_output_open_settings audio{};
    (void)bdvd_audio_output_get_default_config(&audio.config);
    (void)bdvd_audio_output_open(&audio);
    bdvd_display_settings settings{};
    (void)bdvd_display_get(WexaDisplay, &settings);
    // Format 9 on the primary display, the SD outputs given up.
    settings.format = static_cast<bdvd_video_format_e>(9);
    settings.composite = nullptr;
    settings.svideo = nullptr;
    settings.component = nullptr;
    AppLogBare("%s:%d Initializing bdvd layer", fn, __LINE__);
    if (bdvd_display_set(WexaDisplay, &settings) != bdvd_ok)
        AppLogBare("%s:%d bdvd_display_set Failed", fn, __LINE__);
    AppLogBare("%s:%d Initializing bdvd layer Complete", fn, __LINE__);
}

// ---- conversions ---------------------------------------------------------------------

u32 MORV_PlaybackDevice::convertStreamType(MORV_StreamType kind) {
    return kind == 1 ? bdvd_repackage_media_mpeg_8 : kind == 2 ? bdvd_repackage_media_mpeg_7 : 0;
}

u32 MORV_PlaybackDevice::convertVideoCodec(MORV_VideoCodec codec) {
    if (codec < 1 || codec > 7) {
        AppLogBare("%s:%d Unsupported VideoCodec=%d", "convertVideoCodec", __LINE__, static_cast<int>(codec));
        return 2;
    }
    return kVideoPlatform[codec];
}

u32 MORV_PlaybackDevice::convertAudioCodec(MORV_AudioCodec codec) {
    return codec >= 1 && codec <= 25 ? kAudioPlatform[codec] : 0;
}

u32 MORV_PlaybackDevice::frameRateCode(u32 r) {
    if (r == 0) return 0;
    if (r <= 10000) return 10;
    if (r <= 16000) return 9;
    if (r <= 23999) return 1;
    if (r == 24000) return 2;
    if (r <= 28000) return 3;
    if (r <= 29999) return 4;
    if (r == 30000) return 5;
    if (r <= 55000) return 6;
    if (r <= 59999) return 7;
    if (r <= 60001) return 8;
    return 0;
}

const MORV_VideoCodec* MORV_PlaybackDevice::getVideoCodecs(unsigned int& count) {
    count = sizeof kVideoCodecs / sizeof kVideoCodecs[0];
    return kVideoCodecs;
}

const MORV_AudioCodec* MORV_PlaybackDevice::getAudioCodecs(unsigned int& count) {
    count = sizeof kAudioCodecs / sizeof kAudioCodecs[0];
    return kAudioCodecs;
}

// ---- opens ------------------------------------------------------------------------------

unsigned MORV_PlaybackDevice::allocBuffers(const char* fn) {
    lastReleased_ = 0xFFFF;
    if (BKNI_CreateEvent(&dataEvent_) != BKNI_SUCCESS) {
        dataEvent_ = nullptr;
        AppLogBare("%s: PlaybackDevice BKNI_CreateEvent failed", fn);
        BKNI_ReleaseMutex(lock_);
        close();
        return MORV_FAILED;
    }
    for (u32 i = 0; i < bufferCount_; ++i) {
        buffers_[i] = bdvd_playback_alloc_buffer(kBufferBytes, 11);
        if (!buffers_[i]) {
            AppLogBare("%s: PlaybackDevice playback_alloc_buffers failed", fn);
            BKNI_ReleaseMutex(lock_);
            close();
            return MORV_FAILED;
        }
    }
    BKNI_ReleaseMutex(lock_);
    AppLogBare("%s: END", fn);
    return MORV_OK;
}

// The lock created by an open whose media header record could not be had
// goes again, so that the device stays closed and a later open is not
// refused as "already opened".
void MORV_PlaybackDevice::releaseEarlyOpen(const char* fn) {
    AppLogBare("%s:%d memory allocation failed!!", fn, __LINE__);
    BKNI_ReleaseMutex(lock_);
    BKNI_DestroyMutex(lock_);
    lock_ = nullptr;
}

static u32 BufferCountOf(unsigned int bufferDepth) {
    u32 count = bufferDepth / MORV_PlaybackDevice::kBufferBytes;
    if (count == 0) count = MORV_PlaybackDevice::kDefaultBuffers;
    if (count > MORV_PlaybackDevice::kMaxBuffers) count = MORV_PlaybackDevice::kMaxBuffers;
    return count;
}

// Both opens take the device the same way: its mutex made and held, no
// buffers of an earlier open still there, the repackager's header ready.
// Anything but MORV_OK leaves no mutex behind held.
unsigned MORV_PlaybackDevice::lockForOpen(const char* fn) {
    if (BKNI_CreateMutex(&lock_) != BKNI_SUCCESS) {
        lock_ = nullptr;
        AppLogBare("%s: PlaybackDevice BKNI_CreateMutex failed", fn);
        return MORV_FAILED;
    }
    BKNI_AcquireMutex(lock_);
    if (bufferCount_ != 0) {
        AppLogBare("%s:%d playback device already opened!!", fn, __LINE__);
        BKNI_ReleaseMutex(lock_);
        return MORV_NOT_NOW;
    }
    if (!header_) header_ = static_cast<bdvd_repackage_header*>(BKNI_Malloc(sizeof(bdvd_repackage_header)));
    if (!header_) {
        releaseEarlyOpen(fn);
        return MORV_FAILED;
    }
    return MORV_OK;
}

// The buffers of either open, once its header is set; gives back the mutex
// lockForOpen took.
unsigned MORV_PlaybackDevice::finishOpen(const char* fn, unsigned int bufferDepth, void (*release)(void*)) {
    release_ = release;
    bufferCount_ = BufferCountOf(bufferDepth);
    AppLogBare("%s: Provided bufferDepth=%u Used %u", fn, bufferDepth, bufferCount_ * kBufferBytes);
    clearDataBlock();
    return allocBuffers(fn);
}

unsigned MORV_PlaybackDevice::open(MORV_StreamType kind, std::vector<MORV_PlaybackVideoParams>& video,
                                   std::vector<MORV_PlaybackAudioParams>& audio, unsigned int bufferDepth,
                                   void (*release)(void*)) {
    const char* fn = "open";
    AppLogBare("%s: START =%p", fn, static_cast<void*>(this));
    if (lock_) {
        AppLogBare("%s:%d playback device already opened!!", fn, __LINE__);
        return MORV_NOT_NOW;
    }
    const u32 mediaType = convertStreamType(kind);
    if (mediaType == 0) {
        AppLogBare("%s:%d Unsupported stream Type=%d", fn, __LINE__, static_cast<int>(kind));
        return MORV_INVALID;
    }
    if (video.empty()) {
        if (audio.empty()) {
            AppLogBare("%s:%d Video and Audio Params are Empty", fn, __LINE__);
            return MORV_INVALID;
        }
        AppLogBare("%s:%d Video Params are Empty", fn, __LINE__);
    } else if (video.size() > 1) {
        AppLogBare("%s: Mulitple Video Streams - only first will be used.", fn);
    }
    if (audio.empty())
        AppLogBare("%s:%d Audio Params are Empty", fn, __LINE__);
    else if (audio.size() > 1)
        AppLogBare("%s: Mulitple Audio Streams - only first will be used.", fn);

    if (const unsigned rc = lockForOpen(fn); rc != MORV_OK) return rc;
    parseMode_ = false;
    std::memset(header_, 0, sizeof *header_);
    header_->stream_count = 2;
    header_->media_type = static_cast<bdvd_repackage_media_type>(mediaType);
    const bool ts = mediaType == bdvd_repackage_media_mpeg_8;
    header_->stream_type = ts ? bdvd_playback_stream_type_transport : bdvd_playback_stream_type_program;

    if (!video.empty()) {
        const MORV_PlaybackVideoParams& v = video.front();
        bdvd_repackage_sub_stream_info& e = header_->streams[0];
        e.kind = bdvd_repackage_stream_video;
        if (ts) {
            videoStreamId_ = v.streamId;
            videoPesId_ = e.stream_number = e.pes_id = v.streamId;
            videoSubId_ = e.pes_sub_stream_id = 0;
        } else {
            videoStreamId_ = 0;
            e.stream_number = v.pesId + 256u * v.subId;
            videoPesId_ = e.pes_id = v.pesId;
            videoSubId_ = e.pes_sub_stream_id = v.subId;
        }
        videoCodec_ = convertVideoCodec(v.codec);
        e.u.video.codec = static_cast<bdvd_video_codec_e>(videoCodec_);
        e.u.video.frame_rate = 0;
        frameRate_ = 0;
    }
    AppLogBare("%s: video streamId=%d PesId=%x Codec=%d frameRate=Unknown", fn, videoStreamId_.load(),
               videoPesId_, static_cast<int>(videoCodec_));
    if (!audio.empty()) {
        const MORV_PlaybackAudioParams& a = audio.front();
        bdvd_repackage_sub_stream_info& e = header_->streams[1];
        e.kind = bdvd_repackage_stream_audio;
        if (ts) {
            audioStreamId_ = a.streamId;
            audioPesId_ = e.stream_number = e.pes_id = a.streamId;
            audioSubId_ = e.pes_sub_stream_id = 0;
        } else {
            audioStreamId_ = 1;
            e.stream_number = a.pesId + 256u * a.subId;
            audioPesId_ = e.pes_id = a.pesId;
            audioSubId_ = e.pes_sub_stream_id = a.subId;
        }
        audioCodec_ = convertAudioCodec(a.codec);
        e.u.audio.format = static_cast<bdvd_audio_format_e>(audioCodec_);
        audioChannels_ = e.u.audio.channels = a.channels;
        audioFrequency_ = e.u.audio.sampling_frequency = a.samplingFrequency;
        audioBitRate_ = e.audio_word_a = 16777216;
        AppLogBare("%s: AudioStreamId %d AudioPesId %d", fn, audioStreamId_.load(), audioPesId_);
        AppLogBare("%s: audioCodec=%d", fn, static_cast<int>(audioCodec_));
        AppLogBare("%s: channels=%d", fn, audioChannels_);
        AppLogBare("%s: AUDIO_SAMPLING_FREQ=%d", fn, static_cast<int>(audioFrequency_));
    }
    return finishOpen(fn, bufferDepth, release);
}

unsigned MORV_PlaybackDevice::open(unsigned int bufferDepth, void (*release)(void*)) {
    const char* fn = "open";
    AppLogBare("%s: START", fn);
    if (lock_) {
        AppLogBare("%s:%d playback device already opened!!", fn, __LINE__);
        return MORV_NOT_NOW;
    }
    if (const unsigned rc = lockForOpen(fn); rc != MORV_OK) return rc;
    parseMode_ = true;
    return finishOpen(fn, bufferDepth, release);
}

// ---- close ------------------------------------------------------------------------------

void MORV_PlaybackDevice::close() { close(false); }

void MORV_PlaybackDevice::close(bool holdPicture) {
    const char* fn = "close";
    AppLogBare("%s: START hold_picture=%d", fn, holdPicture ? 1 : 0);
    playing = false;
    if (!lock_) {
        AppLogBare("%s:%d Device Already Closed!!", fn, __LINE__);
        if (holdPicture) return;
        takePEbdvdMutex(__LINE__);
        if (window_) {
            AppLogBare("%s:%d close decode window", fn, __LINE__);
            (void)bdvd_decode_window_close(window_);
            window_ = nullptr;
            WexaDecodeWindow = nullptr;
        }
        if (decoder_) {
            AppLogBare("%s:%d close decoder ", fn, __LINE__);
            (void)bdvd_decode_close(decoder_);
            decoder_ = nullptr;
            WexaDecode = nullptr;
        }
        givePEbdvdMutex();
        return;
    }
    // The worker's waits that hold the device lock end on this store within
    // 100 ms, so the lock comes free even while the channel takes nothing.
    state_ = MORV_PlaybackStopped;
    BKNI_AcquireMutex(lock_);
    if (bufferCount_ == 0) {
        AppLogBare("%s: PlaybackDevice NOT Opened", fn);
        BKNI_ReleaseMutex(lock_);
        BKNI_DestroyMutex(lock_);
        lock_ = nullptr;
        return;
    }
    if (workerLive_) {
        state_ = MORV_PlaybackStopped;
        BKNI_ReleaseMutex(lock_);
        (void)OS_SemTakeTrack(workerEnded_, OS_WAIT_FOREVER, kSourcePath, __LINE__);
        (void)pthread_join(worker_, nullptr);
        (void)OS_SemDelete(workerEnded_);
        workerEnded_ = 0;
        workerLive_ = false;
        BKNI_AcquireMutex(lock_);
    }
    closeRepackager();
    for (u32 i = 0; i < kRingSlots; ++i) {
        if (ringSize_[i] && ringData_[i]) {
            if (release_) release_(ringData_[i]);
            ringSize_[i] = 0;
            ringData_[i] = nullptr;
        }
    }
    AppLogBare("%s:%d ", fn, __LINE__);
    if (decoder_) {
        takePEbdvdMutex(__LINE__);
        AppLogBare("%s:%d hold_picture=%d", fn, __LINE__, holdPicture ? 1 : 0);
        (void)bdvd_decode_stop(decoder_, holdPicture);
        (void)bdvd_decode_deselect_video_stream(decoder_);
        (void)bdvd_decode_deselect_audio_stream(decoder_);
        if (!holdPicture) {
            (void)bdvd_decode_close(decoder_);
            decoder_ = nullptr;
            WexaDecode = nullptr;
        }
        givePEbdvdMutex();
    }
    if (playback_) (void)bdvd_playback_close(playback_);
    playback_ = nullptr;
    if (dataEvent_) BKNI_DestroyEvent(dataEvent_);
    dataEvent_ = nullptr;
    AppLogBare("%s:%d hold_picture=%d", fn, __LINE__, holdPicture ? 1 : 0);
    if (!holdPicture && window_) {
        takePEbdvdMutex(__LINE__);
        (void)bdvd_decode_window_close(window_);
        givePEbdvdMutex();
        window_ = nullptr;
        WexaDecodeWindow = nullptr;
    }
    for (u32 i = 0; i < bufferCount_ && i < kMaxBuffers; ++i) {
        if (buffers_[i]) bdvd_playback_free_buffer(buffers_[i]);
        buffers_[i] = nullptr;
    }
    resetVariables();
    state_ = MORV_PlaybackStopped;
    BKNI_ReleaseMutex(lock_);
    BKNI_DestroyMutex(lock_);
    lock_ = nullptr;
    AppLogBare("%s: END", fn);
}

void MORV_PlaybackDevice::closeRepackager() {
    if (!repackager_) return;
    if (repackager_->stop(repackager_) != 0) {
        AppLogBare("%s: bdvd_repackage_stop failed", "closeRepackager");
        return;
    }
    if (repackager_->close(repackager_) != 0) {
        AppLogBare("%s: bdvd_repackage_close failed", "closeRepackager");
        return;
    }
    repackager_ = nullptr;
}

// ---- the platform lock -------------------------------------------------------------------

void MORV_PlaybackDevice::takePEbdvdMutex(int line) {
    if (!pe_) return;
    const u32 sem = static_cast<const tagPEHANDLE*>(pe_)->semBdvdMutex;
    if (!sem) return;
    for (int attempt = 1;; ++attempt) {
        const int status = OS_SemTakeTrack(sem, static_cast<i32>(OS_GetTickRate()), kSourcePath, line);
        if (status == OS_OK) return;
        AppLogBare("%s: OS_SemTake Timed Out (cnt=%d status=%d)\n", "takePEbdvdMutex", attempt, status);
        if (status != OS_TIMEOUT) return;  // the lock is gone: the engine is being deleted
    }
}

void MORV_PlaybackDevice::givePEbdvdMutex() {
    if (!pe_) return;
    const u32 sem = static_cast<const tagPEHANDLE*>(pe_)->semBdvdMutex;
    if (sem) (void)OS_SemGive(sem);
}

// ---- stream selection ---------------------------------------------------------------------

bool MORV_PlaybackDevice::addVideoStream() {
    const char* fn = "addVideoStream";
    bdvd_decode_video_params v{};
    if (header_->stream_type == bdvd_playback_stream_type_transport)
        v.pid = static_cast<u16>(videoPesId_);
    else
        v.stream_id = static_cast<u8>(videoPesId_);
    v.codec = static_cast<bdvd_video_codec_e>(videoCodec_);
    v.playback_index = 1;
    v.sync = 2;
    v.stc_offset = 0;
    v.frame_rate = frameRate_;
    takePEbdvdMutex(__LINE__);
    bool ok = false;
    if (bdvd_decode_select_video_stream(decoder_, &v) != bdvd_ok) {
        AppLogBare("%s: bdvd_decode_select_video_stream failed", fn);
    } else {
        bdvd_decode_video_state state{};
        state.size = BDVD_DECODE_VIDEO_STATE_SIZE;
        state.run = 1;
        if (bdvd_decode_set_video_state(decoder_, &state) != bdvd_ok) {
            AppLogBare("bdvd_decode_set_video_state failed!");
        } else if (bdvd_decode_set_tsm_mode(decoder_, true, true, 1, 1) != bdvd_ok) {
            AppLogBare("%s: bdvd_decode_set_tsm_mode failed", fn);
        } else if (const bdvd_result rc = bdvd_decode_start(decoder_, window_); rc != bdvd_ok) {
            AppLogBare("%s: bdvd_decode_start failed (status=%d)", fn, static_cast<int>(rc));
        } else {
            ok = openWholeClip(fn, bdvd_clip_info_video_pre);
        }
    }
    givePEbdvdMutex();
    return ok;
}

bool MORV_PlaybackDevice::addAudioStream() {
    const char* fn = "addAudioStream";
    bdvd_decode_audio_params a{};
    if (header_->stream_type == bdvd_playback_stream_type_transport) {
        a.pid = static_cast<u16>(audioPesId_);
    } else {
        a.stream_id = static_cast<u8>(audioPesId_);
        a.sub_stream_id = static_cast<u8>(audioSubId_);
    }
    a.format = static_cast<bdvd_audio_format_e>(audioCodec_);
    a.playback_index = 1;
    a.sync = videoStreamId_ != -1 ? kAudioSyncWithVideo : kAudioSyncAlone;
    a.stc_offset = 0;
    a.sampling_frequency = audioFrequency_;
    a.channels = audioChannels_;
    a.rate_a = kAudioRate;
    takePEbdvdMutex(__LINE__);
    bool ok = false;
    if (bdvd_decode_select_audio_stream(decoder_, &a) != bdvd_ok) {
        AppLogBare("%s: bdvd_decode_select_audio_stream failed", fn);
    } else if (videoStreamId_ != -1) {
        ok = true;  // the video's step starts the decoder
    } else if (bdvd_decode_start(decoder_, window_) != bdvd_ok) {
        AppLogBare("%s: bdvd_decode_start failed", fn);
    } else {
        ok = openWholeClip(fn, bdvd_clip_info_audio_pre);
    }
    givePEbdvdMutex();
    return ok;
}

// A pushed stream has no clips of its own: one clip without an end covers it.
bool MORV_PlaybackDevice::openWholeClip(const char* fn, bdvd_clip_info_kind_e kind) {
    bdvd_clip_info clip{};
    clip.kind = kind;
    clip.clip_id = 1;
    clip.start = 0;
    clip.stop = 0xFFFFFFFFu;
    if (bdvd_decode_clip_info(decoder_, &clip) == bdvd_ok) return true;
    AppLogBare("%s: bdvd_decode_clip_info Failed!!!", fn);
    return false;
}

void MORV_PlaybackDevice::muteAudio() {
    if (pe_) {
        (void)peAudioMute(const_cast<void*>(pe_), 16);
        return;
    }
    for (u32 n = 0; n < 2; ++n) (void)bdvd_audio_output_set_stream_mute(n, true, false);
    for (u32 n = 0; n < 5; ++n)
        (void)bdvd_audio_output_set_mute(static_cast<bdvd_audio_output_e>(n), true, 0);
}

void MORV_PlaybackDevice::unmuteAudio() {
    if (pe_) {
        (void)peAudioUnMute(const_cast<void*>(pe_), 16);
        return;
    }
    for (u32 n = 0; n < 5; ++n)
        (void)bdvd_audio_output_set_mute(static_cast<bdvd_audio_output_e>(n), false, 0);
    for (u32 n = 0; n < 2; ++n) (void)bdvd_audio_output_set_stream_mute(n, false, false);
}
