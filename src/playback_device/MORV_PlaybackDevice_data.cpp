// The push playback device's moving half: the ring of pushed chunks, the
// start of playback, the worker thread that hands the chunks to the
// repackager, the output into the playback buffers, speed, flush, end of
// stream, the decoder's events and the presentation time.
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>

#include "decoder/bdvd.h"
#include "os/os.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "playback_device/MORV_PlaybackDevice.h"
#include "playback_device/ring_reads.h"
#include "util/log.h"

namespace {

constexpr const char* kSourcePath = "src/playback_device/MORV_PlaybackDevice";
// Waits on dataEvent_ here are capped at this many milliseconds, so a loop that rechecks state_
// after waiting notices a stop within about 100 ms even if nobody sets the event.
constexpr int kWaitMs = 100;
// Upper limit on the chunks processMedia feeds before it lets go of the device lock. With 64 KiB
// chunks, 16 of them make 1 MiB a turn, and a thread waiting in feedData or setSpeed still gets
// its chance between turns.
constexpr u32 kChunksPerTurn = 16;
// A pts with this value means the decoder has no time to give; getPts treats it like 0.
constexpr u32 kNoTimeStamp = 0xFFFFFFFFu;

// The four states from the end of the input on, running or paused. feedData refuses new chunks in
// them, while setSpeed only logs and goes on.
bool EocState(MORV_PlaybackState s) {
    return s == MORV_PlaybackEOCPaused || s == MORV_PlaybackMarkerPaused || s == MORV_PlaybackEOC ||
           s == MORV_PlaybackMarker;
}

}  // namespace

// Reads state_ without the device lock, and must stay that way: the output path calls it through
// waitData while the worker already holds lock_.
bool MORV_PlaybackDevice::stopOrFailed() const {
    const MORV_PlaybackState s = state_.load();
    return s == MORV_PlaybackStopped || s == MORV_PlaybackFailed;
}

// One step of a retry loop. A timeout and a set event are treated alike, so callers must test
// their own condition again after each true. False means the device stopped or failed and the
// caller should give up.
bool MORV_PlaybackDevice::waitData() {
    (void)BKNI_WaitForEvent(dataEvent_, kWaitMs);
    return !stopOrFailed();
}

// ---- pushing -----------------------------------------------------------------------------

unsigned MORV_PlaybackDevice::feedData(void* data, unsigned int size) {
    const char* fn = "feedData";
    // A size of 0 has to be refused, because a zero in ringSize_ marks an empty slot for the
    // release code.
    if (!data || size == 0) {
        AppLogBare("%s:%d Invalid Args BufferSize=%u dataBuffer=%p", fn, __LINE__, size, data);
        return MORV_INVALID;
    }
    if (!lock_) {
        AppLogBare("%s:%d constructor failed!!", fn, __LINE__);
        return MORV_NOT_OPEN;
    }
    BKNI_AcquireMutex(lock_);
    // The state checks and the ring update share one hold of lock_, so the worker cannot change
    // state or counts between them. A result from this chain other than MORV_OK or a failed start
    // means that the chunk was not put in the ring.
    const MORV_PlaybackState s = state_.load();
    unsigned result = MORV_OK;
    if (s == MORV_PlaybackFailed) {
        AppLogBare("%s:%d MORV_PlaybackFailed !", fn, __LINE__);
        result = MORV_FAILED;
    } else if (bufferCount_ == 0) {
        AppLogBare("%s:%d Error Uninitialized!", fn, __LINE__);
        result = MORV_NOT_OPEN;
    } else if (EocState(s)) {
        AppLogBare("%s:%d is EOC ", fn, __LINE__);
        result = MORV_NOT_NOW;
    } else if (busyCount_ >= kRingSlots || pendingCount_ >= kRingSlots) {
        result = MORV_RING_FULL;
    } else {
        // The ring keeps the caller's pointer, not a copy, so the memory must stay valid until
        // release_ is called on it. Both counts go up here and come down as the repackager gives
        // chunks back, not when they are fed.
        ringData_[ringWrite_] = data;
        ringSize_[ringWrite_] = size;
        ++busyCount_;
        ++pendingCount_;
        ringWrite_ = static_cast<u16>((ringWrite_ + 1) % kRingSlots);
        bytesFed_ += size;
        // Without parse mode the first chunk starts playback. In parse mode the start waits until
        // kParseStartBytes have been pushed, so that the header parser has enough to read. The
        // chunk is already in the ring at this point, also when the start then fails.
        if (!started_ && !(parseMode_ && bytesFed_ < kParseStartBytes)) result = startFromPush(fn);
    }
    BKNI_ReleaseMutex(lock_);
    return result;
}

// Under the device lock: playback starts, paused, with what was pushed.
unsigned MORV_PlaybackDevice::startFromPush(const char* fn) {
    AppLogBare("%s: startPlayback bytes=%d", fn, static_cast<int>(bytesFed_));
    const bool opened = openRepackager(parseMode_);
    // Must be 0 before startPlayback: play() derives the first state from speed_, so the device
    // comes up paused and runs only after setSpeed(1000).
    speed_ = 0;
    if (!opened || !startPlayback()) {
        AppLogBare("%s: startPlayback FAILED!!!", fn);
        // Failed is lasting for the callers: feedData, setSpeed and endOfStream each return
        // MORV_FAILED from now on.
        state_ = MORV_PlaybackFailed;
        return MORV_FAILED;
    }
    AppLogBare("%s: startPlayback SUCCESS", fn);
    started_ = true;
    // Set only after a complete start. The rate change that follows passes the paused speed on to
    // the decoder, which play() itself does not do.
    playing = true;
    (void)changePlayRate(speed_);
    return MORV_OK;
}

// ---- the repackager --------------------------------------------------------------------

// False when the repackager could not be made or started: playback without
// one would start a worker with nothing to hand the chunks to.
bool MORV_PlaybackDevice::openRepackager(bool parse) {
    const char* fn = "openRepackager";
    AppLogBare("%s: START", fn);
    // The parser's result is not needed here. When it fails, the open goes on with whatever
    // header_ holds.
    if (parse) (void)parseStream();
    bdvd_repackage_bmedia_open_params p;
    bdvd_repackage_init_bmedia_open_params(&p);
    p.callback = RepackCallback;
    p.callback_context = this;
    p.media_type = header_->media_type;
    // The repackager gets the address of the event handle, whereas play() gives the playback
    // callback the handle itself. Both lead to the same event, the one the worker waits on.
    p.data_event = &dataEvent_;
    p.header = header_;
    p.no_seek = 1;
    p.extra = 0;
    repackager_ = bdvd_repackage_api_bmedia_open(&p);
    if (!repackager_) {
        AppLogBare("%s: bdvd_repackage_open failed", fn);
        return false;
    }
    if (repackager_->start(repackager_) != 0) {
        AppLogBare("%s: bdvd_repackage_start failed", fn);
        // The handle exists but does not run, so it is closed here; otherwise setSpeed would take
        // a non-null repackager_ for a usable one.
        closeRepackager();
        return false;
    }
    return true;
}

// Fills header_ and the stream fields from the bytes already in the ring, without consuming any
// chunk. Returns 0 only when the header cannot be parsed; a header with no video or audio still
// gives 1, with the stream id left at -1.
unsigned MORV_PlaybackDevice::parseStream() {
    const char* fn = "parseStream";
    parseRead_ = 0;
    bdvd_repackage_parse_params params;
    bdvd_repackage_init_parse_params(&params);
    // The parser pulls its bytes through these three functions, with the device as context. The
    // table is a local, so it is valid only during the parse call below.
    const bdvd_repackage_io io{RepackRead, RepackSeek, RepackBounds, this};
    params.io = &io;
    params.stream_type = bdvd_repackage_media_none;
    if (bdvd_repackage_parse_header(&params, header_) != bdvd_ok) {
        AppLogBare("%s:%d bdvd_repackage_parse_header failed!", fn, __LINE__);
        return 0;
    }
    // -1 means no such stream. play() relies on it to choose between the video and the audio-only
    // path, and the loop below uses it to keep the first stream of each kind.
    videoStreamId_ = -1;
    audioStreamId_ = -1;
    AppLogBare("%s: stream_type=%d media_type=%d!!!!", fn, static_cast<int>(header_->stream_type),
               static_cast<int>(header_->media_type));
    // The count comes from the parsed stream, so it is clamped to the size of the streams array
    // before it is used as a loop limit.
    const u32 count = header_->stream_count < BDVD_REPACKAGE_MAX_STREAMS ? header_->stream_count
                                                                         : BDVD_REPACKAGE_MAX_STREAMS;
    // In a transport stream the decoder selects by PID, which the header
    // gives as the stream's number; its PES id names the kind of stream.
    const bool ts = header_->stream_type == bdvd_playback_stream_type_transport;
    for (u32 i = 0; i < count; ++i) {
        const bdvd_repackage_sub_stream_info& e = header_->streams[i];
        if (e.kind == bdvd_repackage_stream_video) {
            if (videoStreamId_ != -1) {
                AppLogBare("%s: Multiple Video Streams Detected!!!", fn);
                continue;
            }
            // Example: stream_number 0x100 with pes_id 0xE0 gives videoPesId_ 0x100 in a transport
            // stream and 0xE0 in any other type. videoStreamId_ is 0x100 in both.
            videoStreamId_ = static_cast<i32>(e.stream_number);
            videoPesId_ = ts ? e.stream_number : e.pes_id;
            videoSubId_ = e.pes_sub_stream_id;
            videoCodec_ = e.u.video.codec;
            frameRate_ = frameRateCode(e.u.video.frame_rate);
            AppLogBare("%s: video streamId=%d PesId=%x Codec=%d frameRate=%d", fn, videoStreamId_.load(),
                       videoPesId_, static_cast<int>(videoCodec_), static_cast<int>(e.u.video.frame_rate));
            AppLogBare("%s: Video Duration %d msecs", fn, static_cast<int>(header_->duration));
        } else if (e.kind == bdvd_repackage_stream_audio) {
            if (audioStreamId_ != -1) {
                AppLogBare("%s: Mulitple AudioStreams!!!", fn);
                continue;
            }
            audioStreamId_ = static_cast<i32>(e.stream_number);
            audioPesId_ = ts ? e.stream_number : e.pes_id;
            audioSubId_ = e.pes_sub_stream_id;
            AppLogBare("%s: AudioStreamId %d AudioPesId %d AudioSubId=%d", fn, audioStreamId_.load(),
                       audioPesId_, audioSubId_);
            audioCodec_ = e.u.audio.format;
            AppLogBare("%s: audioCodec=%d", fn, static_cast<int>(audioCodec_));
            audioChannels_ = e.u.audio.channels;
            AppLogBare("%s: channels=%d", fn, audioChannels_);
            audioFrequency_ = e.u.audio.sampling_frequency;
            AppLogBare("%s: AUDIO_SAMPLING_FREQ=%d", fn, static_cast<int>(audioFrequency_));
            audioBitRate_ = e.audio_word_a ? e.audio_word_a : 16777216;
            AppLogBare("%s: AudiobitRate  %dkbps", fn, static_cast<int>(audioBitRate_));
            AppLogBare("%s: AudioDuration %d", fn, static_cast<int>(header_->duration));
        } else if (e.kind == bdvd_repackage_stream_subtitle) {
            AppLogBare("%s: Subtitle stream %d found", fn, static_cast<int>(e.stream_number));
        }
    }
    if (videoStreamId_ == -1) AppLogBare("MORV_PlaybackDevice::parseStream: NO VIDEO STREAM FOUND!!!");
    if (audioStreamId_ == -1) AppLogBare("MORV_PlaybackDevice::parseStream: NO AUDIO STREAM FOUND!!!");
    return 1;
}

// The pushed bytes as the header parser sees them (ring_reads.h).
u64 MORV_PlaybackDevice::ringBytes() const { return playback_ring::Total(ringView()); }

// The view carries a pointer to parseRead_, so a seek through a temporary view still moves the
// device's own read position. The const_cast is there because the const ringBytes also builds a
// view, though it only adds up sizes.
playback_ring::View MORV_PlaybackDevice::ringView() const {
    return {ringData_, ringSize_, kRingSlots, const_cast<u64*>(&parseRead_)};
}

int MORV_PlaybackDevice::repackBounds(i64* first, i64* last) {
    return playback_ring::Bounds(ringView(), first, last);
}

// A negative result means the offset was refused; it is logged and handed back to the parser
// unchanged.
i64 MORV_PlaybackDevice::repackSeek(i64 offset) {
    const i64 at = playback_ring::Seek(ringView(), offset);
    if (at < 0) AppLogBare("%s:%d Offset =%d Invalid", "repackSeek", __LINE__, static_cast<int>(offset));
    return at;
}

u32 MORV_PlaybackDevice::repackRead(void* buffer, u32 size) {
    // The position is saved first because the read moves it, and the message needs the bytes that
    // were left beforehand. With 1000 bytes in the ring, position 900 and a request for 400, it
    // prints 400/100. The comparison keeps the unsigned difference from wrapping.
    const u64 before = parseRead_;
    const u64 total = ringBytes();
    bool shortRead = false;
    const u32 n = playback_ring::Read(ringView(), buffer, size, &shortRead);
    if (shortRead)
        AppLogBare("%s:%d Not Enough Bytes (%d/%d)!", "repackRead", __LINE__, static_cast<int>(size),
                   static_cast<int>(before < total ? total - before : 0));
    return n;
}

u32 MORV_PlaybackDevice::RepackRead(void* buffer, u32 size, void* context) {
    if (!buffer || !context) {
        AppLogBare("%s:%d InvalidArgs!", "RepackRead", __LINE__);
        return 0;
    }
    return static_cast<MORV_PlaybackDevice*>(context)->repackRead(buffer, size);
}

i64 MORV_PlaybackDevice::RepackSeek(i64 offset, int whence, void* context) {
    // Only whence 0 is supported, an offset counted from the start of the pushed bytes.
    if (!context || whence != 0) {
        AppLogBare("%s:%d InvalidArgs!", "RepackSeek", __LINE__);
        return 0;
    }
    // A seek to the start moves the read position too: a parser that looked
    // at the end (an MP3's trailing tag) and comes back would otherwise read
    // on from the end.
    return static_cast<MORV_PlaybackDevice*>(context)->repackSeek(offset);
}

int MORV_PlaybackDevice::RepackBounds(i64* first, i64* last, void* context) {
    if (!context || !first || !last) {
        AppLogBare("%s:%d InvalidArgs!", "RepackBounds", __LINE__);
        return -1;
    }
    return static_cast<MORV_PlaybackDevice*>(context)->repackBounds(first, last);
}

// ---- starting -------------------------------------------------------------------------------

bool MORV_PlaybackDevice::startPlayback() {
    const char* fn = "startPlayback";
    AppLogBare("%s: START", fn);
    {
        // Reset before play(), because decoder events can arrive as soon as the decoder is open,
        // and they use both fields under eventLock_.
        std::lock_guard<std::mutex> g(eventLock_);
        lastPosition_ = 0;
        positionReports_ = 0;
    }
    const bool ok = play();
    if (!ok) AppLogBare("%s:%d Play Failed!", fn, __LINE__);
    AppLogBare("%s: END", fn);
    return ok;
}

// Builds the chain from the output back to the input: window and decoder, playback, audio, video,
// events, then the worker. A false return undoes nothing except the bdvd mutex and the worker's
// semaphore, so what was opened stays in the members.
bool MORV_PlaybackDevice::play() {
    const char* fn = "play";
    AppLogBare("%s: START", fn);
    // Sound stays off until there is a picture. With video, the presentation start event sets
    // unmutePending_ and the worker unmutes; without video, play() unmutes further down.
    muteAudio();
    takePEbdvdMutex(__LINE__);
    // A window is already present after flush(true), which takes it and the decoder over from the
    // previous play. Opening again would lose the held picture.
    if (window_) {
        AppLogBare("%s: skipping bdvd_decode_window_open", fn);
    } else {
        window_ = bdvd_decode_window_open(1, WexaDisplay);
        if (!window_) {
            AppLogBare("%s: bdvd_decode_window_open failed", fn);
            givePEbdvdMutex();
            return false;
        }
        // Window and decoder are also kept in these globals, which outlive close(), so that
        // flush(true) can pick them up again.
        WexaDecodeWindow = window_;
        bdvd_decode_window_settings ws{};
        if (bdvd_decode_window_get(window_, &ws) != bdvd_ok) {
            AppLogBare("%s: bdvd_decode_window_get failed", fn);
            givePEbdvdMutex();
            return false;
        }
        ws.visible = 1;
        if (bdvd_decode_window_set(window_, &ws) != bdvd_ok) {
            AppLogBare("%s: bdvd_decode_window_set failed", fn);
            givePEbdvdMutex();
            return false;
        }
        decoder_ = bdvd_decode_open(1, DecodeCallback, this);
        WexaDecode = decoder_.load();
    }
    // Covers both ways here: an open that just failed, and a window taken over without a decoder.
    if (!decoder_) {
        AppLogBare("%s: bdvd_decode_open failed", fn);
        givePEbdvdMutex();
        return false;
    }
    AppLogBare("%s:%d Give", fn, __LINE__);
    givePEbdvdMutex();
    (void)bdvd_override_stream_aspect_ratio(decoder_, false, 0);
    bdvd_playback_open_settings open{};
    open.buffer_count = bufferCount_;
    // An MP3 has no container around it, so it is opened as an elementary stream whatever
    // stream_type the header gives.
    if (header_->media_type == bdvd_repackage_media_mp3) {
        AppLogBare("%s: setup for mpeg elementary stream!!!!", fn);
        open.stream_type = bdvd_playback_stream_type_elementary;
    } else {
        AppLogBare("%s: setup for streamType=%d !!!", fn, static_cast<int>(header_->stream_type));
        open.stream_type = header_->stream_type;
    }
    playback_ = bdvd_playback_open(1, &open);
    if (!playback_) {
        AppLogBare("%s: bdvd_playback_open failed", fn);
        return false;
    }
    // Codec 0 means there is no audio to add. A stream that is present but cannot be added makes
    // the whole start fail.
    if (audioCodec_ != 0 && !addAudioStream()) return false;
    if (videoStreamId_ == -1) {
        AppLogBare("%s: No Video Stream!!!!", fn);
        unmuteAudio();
    } else {
        // The mute would blank the picture that the flush was asked to keep on screen.
        if (holdPicture_) {
            AppLogBare("%s: skipping bdvd_decode_force_picture_mute", fn);
        } else {
            AppLogBare("%s: force_picture_mute...", fn);
            (void)bdvd_decode_force_picture_mute(decoder_);
        }
        if (!addVideoStream()) return false;
    }
    // Audio alone registers too: its positions and its end of content are
    // the host's only news of the play.
    AppLogBare("%s: Register for events", fn);
    takePEbdvdMutex(__LINE__);
    // Events have to be armed one by one. The video decode error has a case in handleDecodeEvent
    // but is not armed here.
    for (const bdvd_decode_event_e e :
         {bdvd_decode_event_video_presentation_start, bdvd_decode_event_decode_done, bdvd_decode_event_marker,
          bdvd_decode_event_pts})
        (void)bdvd_decode_notify_wait(decoder_, e, bdvd_decode_notify_arm, 0);
    givePEbdvdMutex();
    // When playback finishes with a buffer, this sets dataEvent_, which wakes the worker or an
    // output call waiting for a free buffer before its 100 ms are over.
    const bdvd_playback_callback start{PlaybackBufferCallback, dataEvent_};
    if (bdvd_playback_start(playback_, &start) != bdvd_ok) {
        AppLogBare("%s: bdvd_playback_start failed", fn);
        return false;
    }
    // The state must be set before the thread exists: processMedia returns at once if it finds
    // Stopped.
    state_ = speed_ == 1000 ? MORV_PlaybackPlaying : MORV_PlaybackPaused;
    pthread_attr_t attr;
    (void)pthread_attr_init(&attr);
    (void)pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    // Explicit scheduling makes the thread use the priority in attr; by default it would inherit
    // the creator's and this value would be ignored. If the priority cannot be set, playback still
    // starts.
    if (MORV_setThreadAttrPriority(&attr, 192) != 0)
        AppLogBare("%s:%d StreamType MORV_setThreadAttrPriority Failed!!!!", fn, __LINE__);
    // Created before the thread, which gives it on its way out. Without the semaphore no thread is
    // started, and rc becomes -1 so that both failures take the same path.
    workerEnded_ = OS_SemBCreateNamed(0, 0, "MORV_PlaybackDevice ended");
    workerAttached_ = false;
    const int rc = workerEnded_ ? pthread_create(&worker_, &attr, PlaybackThread, this) : -1;
    (void)pthread_attr_destroy(&attr);
    if (rc != 0) {
        AppLogBare("%s:%d pthread_create Failed - errCode=%d !!!!", fn, __LINE__, rc);
        if (workerEnded_) (void)OS_SemDelete(workerEnded_);
        workerEnded_ = 0;
        return false;
    }
    // endOfStream accepts a request only while this is set, since the worker is the one who acts
    // on it.
    workerLive_ = true;
    // Until the worker is known to the OS layer, the virtual clock would run
    // on past the host's waits without it, however long a busy machine keeps
    // it from starting; a yield keeps this thread the one running.
    while (!workerAttached_.load()) {
        (void)OS_TaskYield();
        (void)usleep(100);
    }
    AppLogBare("%s: Success!!", fn);
    return true;
}

// ---- the worker ---------------------------------------------------------------------------------

void* MORV_PlaybackDevice::PlaybackThread(void* device) {
    if (!device) return nullptr;
    (void)prctl(PR_SET_NAME, "MORV_PlaybackDevice", 0, 0, 0);
    // Known to the OS layer, so that the virtual clock schedules its waits.
    OS_ThreadAttach("MORV_PlaybackDevice");
    auto* self = static_cast<MORV_PlaybackDevice*>(device);
    // This has to come before processMedia. The starting thread spins on the flag while its caller
    // still holds lock_, and the first thing processMedia does is take that lock; set any later,
    // the two would wait for each other.
    self->workerAttached_ = true;
    self->processMedia();
    // The closing thread waits for this in the OS layer, then joins; the
    // turn stays here until the detach hands it on.
    (void)OS_SemGive(self->workerEnded_);
    // Comes after the semaphore is given and is the last use of the OS layer on this thread.
    OS_ThreadDetach();
    return nullptr;
}

// The worker's loop. Each turn takes lock_, handles a pending unmute, looks for a dry decoder,
// feeds chunks and lets the repackager work, then unlocks and sleeps. The repackager's callbacks
// run inside these feed and process calls, so they find lock_ already held.
void MORV_PlaybackDevice::processMedia() {
    const char* fn = "processMedia";
    AppLogBare("%s: Start", fn);
    BKNI_AcquireMutex(lock_);
    if (repackager_) (void)repackager_->process(repackager_, false);
    BKNI_ReleaseMutex(lock_);
    // Once true it stays true until the worker ends, so later process calls keep telling the
    // repackager that no more input comes.
    bool eos = false;
    for (;;) {
        if (state_ == MORV_PlaybackStopped) {
            AppLogBare("%s:%d exited processing loop", fn, __LINE__);
            return;
        }
        BKNI_AcquireMutex(lock_);
        // Read again under the lock, as the state may have changed since the test above.
        MORV_PlaybackState s = state_.load();
        // In these states nothing is fed. EOCPaused is missing from the list on purpose of the
        // flow: the worker goes on draining, and the finish then turns it into MarkerPaused.
        if (s == MORV_PlaybackPaused || s == MORV_PlaybackMarkerPaused || s == MORV_PlaybackMarker ||
            s == MORV_PlaybackFailed || s == MORV_PlaybackStopped) {
            // A short clip can be handed on whole before its first picture is shown. The
            // presentation start then arrives when the state is already Marker, and without this
            // step the sound would stay muted.
            if (s == MORV_PlaybackMarker) {
                bool unmute = false;
                {
                    std::lock_guard<std::mutex> g(eventLock_);
                    unmute = unmutePending_;
                    unmutePending_ = false;
                }
                if (unmute) {
                    unmuteAudio();
                    AppLogBare("%s:%d unmuteAudio Done", fn, __LINE__);
                }
            }
            BKNI_ReleaseMutex(lock_);
            (void)BKNI_WaitForEvent(dataEvent_, kWaitMs);
            continue;
        }
        bool unmute = false;
        {
            // The flag is taken and cleared in one step, and unmuteAudio runs after eventLock_ is
            // free, so decoder events are not held up by it.
            std::lock_guard<std::mutex> g(eventLock_);
            unmute = unmutePending_;
            unmutePending_ = false;
        }
        if (unmute) {
            unmuteAudio();
            AppLogBare("%s:%d unmuteAudio Done", fn, __LINE__);
        }
        if (!repackager_) {
            // A start without a repackager fails; nothing is left to call.
            BKNI_ReleaseMutex(lock_);
            (void)BKNI_WaitForEvent(dataEvent_, kWaitMs);
            continue;
        }
        (void)repackager_->process(repackager_, false);

        bdvd_decode_status st{};
        takePEbdvdMutex(__LINE__);
        const bool haveStatus = decoder_ && bdvd_decode_get_status(decoder_, &st) == bdvd_ok;
        givePEbdvdMutex();
        // A failed query may leave the struct partly written, so it is cleared; haveStatus also
        // keeps the test below from passing on zeros.
        if (!haveStatus) st = bdvd_decode_status{};
        bool armed = false;
        {
            std::lock_guard<std::mutex> g(eventLock_);
            armed = noDataArmed_;
        }
        // Dry means video below 1/8 and audio below 1/32 of their fifos, both at once. With sizes
        // 800000 and 64000 that is under 100000 and under 2000 bytes. The products are 64 bits
        // wide so they cannot wrap. A size of 0 never passes.
        if (state_ == MORV_PlaybackPlaying && haveStatus &&
            u64{st.video_fifo_depth} * 8 < st.video_fifo_size &&
            u64{st.audio_fifo_depth} * 32 < st.audio_fifo_size && armed) {
            AppLogBare("%s:%d No DataAvailable", fn, __LINE__);
            AppLogBare("video depth %ld video cdb size %ld audio depth %ld audio cdb size %ld\n",
                       static_cast<long>(st.video_fifo_depth), static_cast<long>(st.video_fifo_size),
                       static_cast<long>(st.audio_fifo_depth), static_cast<long>(st.audio_fifo_size));
            {
                std::lock_guard<std::mutex> g(eventLock_);
                // One event per arming. The next pts report arms it again once enough reports have
                // been counted, so a lasting shortage does not flood the event queue.
                noDataArmed_ = false;
            }
            addEvent(MORV_PlaybackEventNoData, 0);
            // A decoder that runs dry while chunks wait in the ring needs
            // them now, not after a wait.
            if (pendingCount_ == 0) {
                BKNI_ReleaseMutex(lock_);
                (void)BKNI_WaitForEvent(dataEvent_, kWaitMs);
                continue;
            }
        }

        // While the play runs, up to a few chunks go on in one turn: one a
        // turn and the 1 ms between turns capped the device at 64 KiB a
        // millisecond.
        for (u32 turn = 1;; ++turn) {
            bool waited = false;
            if (pendingCount_ != 0) {
                // Must be set before the feed: the feed can call straight back into
                // receive_repackaged_data, which sizes its next buffer from this value.
                out_.chunkSize = ringSize_[ringRead_];
                // 0 means the chunk was accepted. Otherwise ringRead_ stays put, and the same
                // chunk is offered again after a wait.
                if (repackager_->feed(repackager_, ringData_[ringRead_], ringSize_[ringRead_], 0) == 0) {
                    ringRead_ = static_cast<u16>((ringRead_ + 1) % kRingSlots);
                } else {
                    s = state_.load();
                    // The lock is dropped for the wait so that feedData, setSpeed and close can
                    // get in. That is why the state is remembered before and compared after.
                    BKNI_ReleaseMutex(lock_);
                    (void)BKNI_WaitForEvent(dataEvent_, kWaitMs);
                    BKNI_AcquireMutex(lock_);
                    waited = true;
                    if (state_ != s) {
                        AppLogBare("%s:%d State Change - old=%d new=%d", fn, __LINE__, static_cast<int>(s),
                                   static_cast<int>(state_.load()));
                        AppLogBare("%s:%d exited processing loop", fn, __LINE__);
                        BKNI_ReleaseMutex(lock_);
                        return;
                    }
                }
            } else if (eosRequested_) {
                s = state_.load();
                // An end reached while paused stays paused: the finish then
                // sends the marker with the decoder still paused.
                if (s == MORV_PlaybackPlaying || s == MORV_PlaybackEOC) state_ = MORV_PlaybackEOC;
                eos = true;
            }
            // Lets the repackager work until it returns 0. A 1 means it must wait, here for the
            // event with the lock released; any other value is tried again at once.
            for (;;) {
                const int rc = repackager_->process(repackager_, eos);
                if (rc == 0) break;
                if (rc != 1) continue;
                waited = true;
                s = state_.load();
                BKNI_ReleaseMutex(lock_);
                (void)BKNI_WaitForEvent(dataEvent_, kWaitMs);
                BKNI_AcquireMutex(lock_);
                if (state_ != s) {
                    AppLogBare("%s:%d State Change - old=%d new=%d", fn, __LINE__, static_cast<int>(s),
                               static_cast<int>(state_.load()));
                    break;
                }
            }
            const MORV_PlaybackState now = state_.load();
            // Ends the turn on end of stream, after a wait, with an empty ring, at the chunk
            // limit, or as soon as the device is no longer running, so that a pause takes effect
            // between two chunks.
            if (eos || waited || pendingCount_ == 0 || turn >= kChunksPerTurn ||
                (now != MORV_PlaybackPlaying && now != MORV_PlaybackEOC))
                break;
        }
        if (eos) AppLogBare("%s:%d EOS=TRUE", fn, __LINE__);
        BKNI_ReleaseMutex(lock_);
        // Slept without the lock, which gives other threads a window to take it.
        BKNI_Sleep(1);
    }
}

// ---- the output ---------------------------------------------------------------------------------

u32 MORV_PlaybackDevice::receive_repackaged_data(const u8* data, u32 size, bool flush) {
    const char* fn = "receive_repackaged_data";
    // Copies the data into playback buffers, handing each full one on when space for the next byte
    // is needed. A buffer filled exactly to the end therefore waits for the next call or the
    // flush. The return value is the full size even when the device stops midway, so the
    // repackager never offers the rest again.
    u32 remaining = size;
    for (;;) {
        if (!(out_.current && out_.spaceLeft > 0 && !flush)) {
            // A flush skips an empty buffer, which would carry nothing. Without a flush, control
            // gets here with a current buffer only when that buffer is full.
            if (out_.current && (out_.filled > 0 || !flush)) {
                int attempts = 0;
                // The same buffer is offered until playback takes it, since dropping it would
                // leave a gap in the stream. The first ten refusals are silent. Called from the
                // worker, this waits with lock_ held, so only a change of state_ ends it early.
                for (;;) {
                    const bdvd_result rc = bdvd_playback_add_buffer(playback_, out_.current, out_.filled);
                    if (rc == bdvd_ok) break;
                    ++attempts;
                    if (attempts >= 11)
                        AppLogBare("APP --> bdvd_playback_add_buffer failed! %d/%d/%d ", static_cast<int>(rc),
                                   static_cast<int>(out_.filled), attempts);
                    if (!waitData()) {
                        AppLogBare("%s:%d deviced stopped or failed... bailing (size=%d)", fn, __LINE__,
                                   static_cast<int>(size));
                        return size;
                    }
                }
                // The buffer now belongs to playback and must not be written to; a new one is
                // taken below.
                out_.current = nullptr;
            }
            // The end-of-content flush only hands on what is filled.
            if (flush) return size;
            u32 waits = 0;
            // inUse counts the buffers handed out, the one being filled included. At bufferCount_
            // the next in turn may still be playing, so the loop waits until playback reports some
            // as done.
            while (out_.inUse >= bufferCount_) {
                if (!waitData()) {
                    AppLogBare("%s:%d deviced stopped or failed... bailing (size=%d)", fn, __LINE__,
                               static_cast<int>(size));
                    return size;
                }
                bdvd_buffer_done_info info{};
                if (bdvd_playback_check_buffers(playback_, &info) != bdvd_ok)
                    AppLogBare("APP --> bdvd_playback_check_buffers failed!");
                const u32 done = info.done_count;
                // With 8 in use and 3 done, 5 are left. With 9 done the subtraction would wrap, so
                // the largest value is used instead; it fails the next test, and the count starts
                // again from 0.
                const u32 left = done > out_.inUse ? 0xFFFFFFFFu : out_.inUse - done;
                if (left > bufferCount_ || left >= 111) {
                    AppLogBare("%s: Hosed-- busy_buffers=%u! doneCnt=%u", fn, left, done);
                    out_.inUse = 0;
                } else {
                    out_.inUse = left;
                }
                // At 100 ms a wait, this logs about once a second at the most.
                if (++waits % 10 == 0)
                    AppLogBare("APP -->bdvd_playback_check_buffers done_count=0 %d ",
                               static_cast<int>(waits));
            }
            // Buffers are used in a fixed circle, so the next index is the one handed out longest
            // ago. The space is limited to the chunk's size: with 4096-byte chunks and a larger
            // kBufferBytes, a buffer goes on after 4096 bytes instead of waiting to fill up.
            out_.current = out_.write = static_cast<u8*>(buffers_[out_.nextIndex]);
            ++out_.inUse;
            // A chunk size of 0 never came from the ring; a whole buffer then.
            out_.spaceLeft = out_.chunkSize && out_.chunkSize < kBufferBytes ? out_.chunkSize : kBufferBytes;
            out_.filled = 0;
            out_.nextIndex = (out_.nextIndex + 1) % bufferCount_;
        }
        if (remaining == 0) return size;
        // Example: 10000 bytes with 4096 of space per buffer are copied as 4096, 4096 and 1808.
        // Two buffers go to playback, and the third stays current with 2288 bytes free.
        const u32 n = remaining < out_.spaceLeft ? remaining : out_.spaceLeft;
        std::memcpy(out_.write, data, n);
        out_.write += n;
        out_.filled += n;
        out_.spaceLeft -= n;
        data += n;
        remaining -= n;
        if (remaining == 0) return size;
    }
}

// ---- the repackager's events ------------------------------------------------------------------------

void MORV_PlaybackDevice::RepackCallback(bdvd_repackage_api* repackager,
                                         bdvd_repackage_callback_params* record, void* context) {
    if (!context || !record) return;
    static_cast<MORV_PlaybackDevice*>(context)->repackCallback(repackager, record);
}

// Called by the repackager from inside its own feed and process. It changes the ring and its
// counts without locking, because the worker already holds lock_ around those calls.
void MORV_PlaybackDevice::repackCallback(bdvd_repackage_api* repackager, bdvd_repackage_callback_params* r) {
    const char* fn = "repackCallback";
    if (!repackager) AppLogBare("%s:%d InvalidArgs!", fn, __LINE__);
    switch (r->type) {
        case BDVD_REPACKAGE_INPUT_REQUEST:
            break;
        case BDVD_REPACKAGE_OUTPUT_DATA:
            r->u.output.consumed = receive_repackaged_data(r->u.output.data, r->u.output.length, false);
            break;
        case BDVD_REPACKAGE_MEMORY_REQUEST:
            // This memory comes back through the released case below, where it matches no ring
            // slot and is freed with BKNI_Free.
            r->u.memory_request.memory = BKNI_Malloc(r->u.memory_request.size);
            break;
        case BDVD_REPACKAGE_BUFFER_RELEASED: {
            void* p = r->u.buffer_released.data;
            // Chunks are expected back in the order they were pushed, so the slot after the last
            // released one is tried first. lastReleased_ is moved ahead here and set back at the
            // end of the case if the pointer does not match.
            const u16 expected = static_cast<u16>((lastReleased_ + 1) % kRingSlots);
            lastReleased_ = expected;
            if (ringData_[expected] == p && p) {
                // The host's chunk goes back through release_, and the slot is cleared so that the
                // same pointer cannot match it a second time.
                if (ringSize_[expected] != 0) {
                    if (release_) release_(p);
                    ringData_[expected] = nullptr;
                    --pendingCount_;
                    ringSize_[expected] = 0;
                } else {
                    AppLogBare("%s:%d BDVD_REPACKAGE_BUFFER_RELEASED skip free(datatype = 0)", fn, __LINE__);
                }
                if (busyCount_ > 0)
                    --busyCount_;
                else
                    AppLogBare("%s:%d BDVD_REPACKAGE_BUFFER_RELEASED busyDataBuffers ZERO)", fn, __LINE__);
                break;
            }
            // Searches the whole ring to tell a chunk that came back out of turn from memory the
            // repackager had asked for.
            u32 found = kRingSlots;
            for (u32 i = 0; i < kRingSlots && found == kRingSlots; ++i)
                if (ringData_[i] == p && p) found = i;
            if (found != kRingSlots) {
                AppLogBare("%s:%d BDVD_REPACKAGE_BUFFER_RELEASED OutOfOrderFree %d/%d %p", fn, __LINE__,
                           static_cast<int>(found), static_cast<int>(expected), p);
                if (ringSize_[found] && busyCount_ > 0) --busyCount_;
            } else {
                BKNI_Free(p);
            }
            // Undoes the step: expected 5 goes back to 4, and 0 goes back to the last slot, so the
            // next release tries the same slot again.
            lastReleased_ = static_cast<u16>(expected == 0 ? kRingSlots - 1 : expected - 1);
            break;
        }
        case BDVD_REPACKAGE_FINISHED: {
            AppLogBare("%s: FINISHED (busyDataBuffers=%d)", fn, busyCount_);
            ringWrite_ = ringRead_ = 0;
            // Gives back the chunks the repackager still had, oldest first, starting after the
            // last released slot. busyCount_ falls on each pass, also for an empty slot, so the
            // loop ends.
            while (busyCount_ != 0) {
                lastReleased_ = static_cast<u16>((lastReleased_ + 1) % kRingSlots);
                const u16 i = lastReleased_;
                if (ringSize_[i]) {
                    AppLogBare("\t\tReleasing(%d) %p size=%d index=%d", __LINE__, ringData_[i],
                               static_cast<int>(ringSize_[i]), i);
                    if (release_ && ringData_[i]) release_(ringData_[i]);
                    ringData_[i] = nullptr;
                    ringSize_[i] = 0;
                    if (pendingCount_ > 0) --pendingCount_;
                } else {
                    AppLogBare("\t\t Skip Releasing %p [%d] \n", ringData_[i], i);
                    ringSize_[i] = 0;
                }
                --busyCount_;
            }
            // The ring restarts at slot 0. The next release computes (0xFFFF + 1) % kRingSlots,
            // which is 65536 % kRingSlots and gives 0 as long as kRingSlots is a power of two.
            lastReleased_ = 0xFFFF;
            const MORV_PlaybackState s = state_.load();
            // Only a finish at the end of the stream sends a marker. The last, partly filled
            // buffer goes out first so the marker comes after all the data; the decoder's marker
            // event then becomes EndOfContent for the host.
            if (s == MORV_PlaybackEOC || s == MORV_PlaybackEOCPaused) {
                (void)receive_repackaged_data(nullptr, 0, true);
                state_ = s == MORV_PlaybackEOC ? MORV_PlaybackMarker : MORV_PlaybackMarkerPaused;
                AppLogBare("%s: State is MORV_PlaybackEOC Inject Marker", fn);
                bdvd_clip_info marker{};
                // Audio alone ends the clip its own step opened.
                marker.kind = videoStreamId_ != -1 ? bdvd_clip_info_video_post : bdvd_clip_info_audio_post;
                marker.clip_id = 1;
                marker.connection = bdvd_decode_connection_break;
                if (bdvd_decode_clip_info(decoder_, &marker) != bdvd_ok)
                    AppLogBare("%s: bdvd_decode_clip_info Failed!!!", fn);
            }
            break;
        }
        default:
            AppLogBare("ERROR: %s:%u - Unhandled repackager callback %d", kSourcePath, __LINE__,
                       static_cast<int>(r->type));
            break;
    }
}

// ---- speed, flush, end of stream ----------------------------------------------------------------------

bool MORV_PlaybackDevice::changePlayRate(long rate) {
    const char* fn = "changePlayRate";
    // Pausing must not lose the place at the end of the stream. From EOC a rate of 0 gives
    // EOCPaused, and 1000 then leads back to EOC, not to Playing. Stopped and Failed have no rate
    // and return false.
    const MORV_PlaybackState s = state_.load();
    MORV_PlaybackState next;
    switch (s) {
        case MORV_PlaybackEOCPaused:
            next = rate == 1000 ? MORV_PlaybackEOC : MORV_PlaybackPaused;
            break;
        case MORV_PlaybackMarkerPaused:
            next = rate == 1000 ? MORV_PlaybackMarker : MORV_PlaybackPaused;
            break;
        case MORV_PlaybackEOC:
            next = rate == 1000 ? MORV_PlaybackPlaying : MORV_PlaybackEOCPaused;
            break;
        case MORV_PlaybackMarker:
            next = rate == 1000 ? MORV_PlaybackPlaying : MORV_PlaybackMarkerPaused;
            break;
        case MORV_PlaybackPlaying:
        case MORV_PlaybackPaused:
            next = rate == 1000 ? MORV_PlaybackPlaying : MORV_PlaybackPaused;
            break;
        default:
            AppLogBare("%s: State (%d) in Transition", fn, static_cast<int>(s));
            return false;
    }
    // Set before the decoder is told, so the worker already sees the new state while the call is
    // under way.
    state_ = next;
    takePEbdvdMutex(__LINE__);
    AppLogBare("%s: Calling bdvd_decode_set_video_state ", fn);
    bdvd_decode_video_state vs{};
    vs.size = BDVD_DECODE_VIDEO_STATE_SIZE;
    vs.run = rate == 1000 ? 1 : 0;
    const bool ok = bdvd_decode_set_video_state(decoder_, &vs) == bdvd_ok;
    givePEbdvdMutex();
    if (!ok) {
        AppLogBare("%s: bdvd_decode_set_video_state FAILED", fn);
        return true;
    }
    // Follows only when the decoder accepted the change. Otherwise speed_ keeps the old value, and
    // a repeated setSpeed is not taken for a change already made.
    speed_ = rate;
    std::lock_guard<std::mutex> g(eventLock_);
    // Fifos that run low around a pause or resume are no shortage; NoData needs a new pts report
    // before it can be sent again.
    noDataArmed_ = false;
    return true;
}

// Accepts 0 for pause and 1000 for normal speed. The host has to push data first: until a push has
// created the repackager, 1000 is answered with MORV_NOT_NOW.
unsigned MORV_PlaybackDevice::setSpeed(long speed) {
    const char* fn = "setSpeed";
    AppLogBare("%s: START (%ld)", fn, speed);
    if (speed != 0 && speed != 1000) {
        AppLogBare("%s:%d Error unsupported speed %ld!", fn, __LINE__, speed);
        return MORV_INVALID;
    }
    if (!lock_) {
        AppLogBare("%s:%d Error Uninitialized!", fn, __LINE__);
        return MORV_NOT_OPEN;
    }
    BKNI_AcquireMutex(lock_);
    const MORV_PlaybackState s = state_.load();
    if (s == MORV_PlaybackFailed) {
        AppLogBare("%s:%d MORV_PlaybackFailed !", fn, __LINE__);
        BKNI_ReleaseMutex(lock_);
        return MORV_FAILED;
    }
    if (bufferCount_ == 0) {
        AppLogBare("%s:%d Error Uninitialized!", fn, __LINE__);
        BKNI_ReleaseMutex(lock_);
        return MORV_NOT_OPEN;
    }
    if (EocState(s)) AppLogBare("%s:%d changing speed after EOC", fn, __LINE__);
    unsigned result = MORV_OK;
    if (repackager_) {
        // Playback starts with speed_ 0, so a pause right after the first push ends here without
        // touching the decoder.
        if (speed == speed_) {
            BKNI_ReleaseMutex(lock_);
            return MORV_OK;
        }
        if (!started_) {
            if (!startPlayback()) {
                AppLogBare("%s: startPlayback FAILED!!!", fn);
                state_ = MORV_PlaybackFailed;
                BKNI_ReleaseMutex(lock_);
                return MORV_FAILED;
            }
            started_ = true;
            speed_ = speed;
            playing = true;
        } else if (!changePlayRate(speed)) {
            result = MORV_NOT_NOW;
        }
        BKNI_ReleaseMutex(lock_);
        if (result == MORV_OK) AppLogBare("%s: END", fn);
        return result;
    }
    // A pause before any data is a success with nothing to do, because playback starts paused
    // anyway.
    if (speed == 0) {
        AppLogBare("%s: setSpeed PAUSE harmless prior to feeding data", fn);
    } else {
        if (bytesFed_ > 0)
            AppLogBare("%s: setSpeed NORMAL Failed - repackager not created!!!", fn);
        else
            AppLogBare("%s: setSpeed NORMAL Failed - NoData", fn);
        result = MORV_NOT_NOW;
    }
    BKNI_ReleaseMutex(lock_);
    return result;
}

unsigned MORV_PlaybackDevice::flush() { return flush(false); }

// Closes the device and sets it up again for the same streams, so the host can go on pushing
// without opening anew. With holdPicture the window and decoder are carried over and the last
// picture stays visible.
unsigned MORV_PlaybackDevice::flush(bool holdPicture) {
    const char* fn = "flush";
    AppLogBare("%s: START hold_picture=%d", fn, holdPicture ? 1 : 0);
    if (!lock_) {
        AppLogBare("%s:%d constructor failed!!", fn, __LINE__);
        return MORV_NOT_OPEN;
    }
    // The streams the device played with, not entries 0 and 1 of the header:
    // a header the parser wrote lists its streams where the container has
    // them, and a stream missing at the open keeps its -1.
    const u32 count = bufferCount_;
    // Copied into locals before close(), and written back once the device is closed.
    const u32 frameRate = frameRate_;
    const i32 videoId = videoStreamId_, audioId = audioStreamId_;
    const u32 videoPes = videoPesId_, videoSub = videoSubId_, videoCodec = videoCodec_;
    const u32 audioPes = audioPesId_, audioSub = audioSubId_, audioCodec = audioCodec_;
    const u8 channels = audioChannels_;
    const u32 frequency = audioFrequency_, bitRate = audioBitRate_;
    close(holdPicture);
    holdPicture_ = holdPicture;
    // The device needs a new lock after close(). If none can be made, lock_ is null, and the
    // public calls that test it return MORV_NOT_OPEN.
    if (BKNI_CreateMutex(&lock_) != BKNI_SUCCESS) {
        lock_ = nullptr;
        AppLogBare("%s: PlaybackDevice BKNI_CreateMutex failed", fn);
        return MORV_FAILED;
    }
    BKNI_AcquireMutex(lock_);
    // Still or again non-zero after close() means the device is open, and restoring the old values
    // would overwrite its setup.
    if (bufferCount_ != 0) {
        AppLogBare("%s:%d playback device already opened!!", fn, __LINE__);
        BKNI_ReleaseMutex(lock_);
        return MORV_NOT_NOW;
    }
    bufferCount_ = count;
    videoStreamId_ = videoId;
    videoPesId_ = videoPes;
    videoSubId_ = videoSub;
    videoCodec_ = videoCodec;
    frameRate_ = frameRate;
    audioStreamId_ = audioId;
    audioPesId_ = audioPes;
    audioSubId_ = audioSub;
    audioCodec_ = audioCodec;
    audioChannels_ = channels;
    audioFrequency_ = frequency;
    audioBitRate_ = bitRate;
    clearDataBlock();
    AppLogBare("%s:%d hold_picture=%d", fn, __LINE__, holdPicture ? 1 : 0);
    if (holdPicture) {
        // With window_ set, the next play() skips opening both and also leaves out the picture
        // mute.
        window_ = WexaDecodeWindow.load();
        decoder_ = WexaDecode.load();
        AppLogBare("%s:%d WexaDecodeWindow=%p WexaDecode=%p ", fn, __LINE__, static_cast<void*>(window_),
                   static_cast<void*>(decoder_.load()));
    }
    return allocBuffers(fn);
}

// Only notes the request; the worker acts on it when the ring has run empty. The host learns of
// the real end through the EndOfContent event.
unsigned MORV_PlaybackDevice::endOfStream() {
    const char* fn = "endOfStream";
    AppLogBare("%s: START", fn);
    if (!lock_) {
        AppLogBare("%s:%d constructor failed!!", fn, __LINE__);
        return MORV_NOT_OPEN;
    }
    BKNI_AcquireMutex(lock_);
    unsigned result = MORV_OK;
    if (state_ == MORV_PlaybackFailed) {
        AppLogBare("%s:%d MORV_PlaybackFailed !", fn, __LINE__);
        result = MORV_FAILED;
    } else if (bufferCount_ == 0) {
        AppLogBare("%s:%d Error Uninitialized!", fn, __LINE__);
        result = MORV_NOT_OPEN;
    } else {
        // A whole stream shorter than the parse-mode start (a short MP3)
        // would otherwise never start: no more bytes will come.
        if (!started_ && parseMode_ && bytesFed_ > 0) result = startFromPush(fn);
        // Without a worker there is nothing to bring to an end, and the call still returns
        // MORV_OK.
        if (result == MORV_OK && workerLive_) eosRequested_ = true;
    }
    BKNI_ReleaseMutex(lock_);
    return result;
}

// ---- events and time -----------------------------------------------------------------------------------

int MORV_PlaybackDevice::DecodeCallback(bdvd_decode*, bdvd_decode_event_e event, u32, u32, u32, u32, u32, u32,
                                        const bdvd_decode_pts_report* report, void* context) {
    if (!context) {
        AppLogBare("%s:%d InvalidArgs!", "DecodeCallback", __LINE__);
        return 0;
    }
    static_cast<MORV_PlaybackDevice*>(context)->handleDecodeEvent(event, report);
    return 0;
}

// The context is the event handle itself, not the device.
void MORV_PlaybackDevice::PlaybackBufferCallback(void* context) {
    if (context) BKNI_SetEvent(static_cast<BKNI_EventObj*>(context));
}

void MORV_PlaybackDevice::handleDecodeEvent(u32 event, const bdvd_decode_pts_report* report) {
    const char* fn = "handleDecodeEvent";
    switch (event) {
        // Decode done and the marker both report EndOfContent, and neither checks for the other,
        // so the host should be ready for more than one.
        case bdvd_decode_event_decode_done:
            AppLogBare("%s:%d VideoDecodeDone (%d)", fn, __LINE__, 3);
            addEvent(MORV_PlaybackEventEndOfContent, 0);
            break;
        case bdvd_decode_event_marker:
            AppLogBare("%s:%d VideoMarker(%d)", fn, __LINE__, 8);
            addEvent(MORV_PlaybackEventEndOfContent, 0);
            break;
        case bdvd_decode_event_pts: {
            // Must come before the lock below: addEvent takes eventLock_ itself, and a std::mutex
            // cannot be locked twice by one thread.
            addEvent(MORV_PlaybackEventPosition, report ? report->pts : 0);
            std::lock_guard<std::mutex> g(eventLock_);
            // The NoData check is armed only after a long run of reports. Once a position has been
            // queued, the count rises to 601 and each later report arms the check, so the low
            // fifos of a starting play are not taken for a shortage.
            if (lastPosition_ != 0) {
                if (positionReports_ < 601)
                    ++positionReports_;
                else
                    noDataArmed_ = true;
            } else {
                ++positionReports_;
            }
            break;
        }
        case bdvd_decode_event_video_presentation_start: {
            AppLogBare("%s:%d VideoPresentationStart", fn, __LINE__);
            std::lock_guard<std::mutex> g(eventLock_);
            // Only a flag; the worker calls unmuteAudio on its next turn, so the decoder's
            // callback does not have to.
            unmutePending_ = true;
            break;
        }
        case bdvd_decode_event_video_decode_error:
            AppLogBare("%s:%d Video Decode Error!", fn, __LINE__);
            break;
        default:
            AppLogBare("%s:%d Unsupported Event=%d!", fn, __LINE__, static_cast<int>(event));
            break;
    }
}

// Adds to a fixed ring shared by the decoder's callback, the worker and getEvent, all under
// eventLock_. Positions are thinned out first; other events always go in.
void MORV_PlaybackDevice::addEvent(MORV_PlaybackEventID id, u64 value) {
    const char* fn = "addEvent";
    if (bufferCount_ == 0) AppLogBare("%s:%d Error Uninitialized!", fn, __LINE__);
    bool overwrote = false;
    {
        std::lock_guard<std::mutex> g(eventLock_);
        if (id == MORV_PlaybackEventPosition) {
            // Example: after a last position of 2000, a pts of 112455 gives 2499 and is dropped,
            // while 112500 gives 2500 and is queued. At the start lastPosition_ is 0, so positions
            // under 500 are not reported.
            value /= 45;
            // Unsigned: a position below the last one always passes.
            if (static_cast<u32>(value) - lastPosition_ < 500) return;
            lastPosition_ = static_cast<u32>(value);
        }
        events_[eventWrite_] = Event{id, value};
        eventWrite_ = static_cast<u16>((eventWrite_ + 1) % kEventSlots);
        // Equal indices mean empty, so a write that catches up with the reader drops the oldest
        // event. The ring therefore holds at most kEventSlots - 1 events, and a slow host loses
        // old ones, not new ones.
        if (eventWrite_ == eventRead_) {
            overwrote = true;
            eventRead_ = static_cast<u16>((eventRead_ + 1) % kEventSlots);
        }
    }
    if (overwrote) AppLogBare("%s:%d Overwrote an old Event!", fn, __LINE__);
}

// Takes the oldest event without waiting. When there is none, id and value are left as they were,
// so the caller must look at the result first.
unsigned MORV_PlaybackDevice::getEvent(MORV_PlaybackEventID& id, unsigned long long& value) {
    if (bufferCount_ == 0) {
        AppLogBare("%s:%d Error Uninitialized!", "getEvent", __LINE__);
        return MORV_NOT_OPEN;
    }
    std::lock_guard<std::mutex> g(eventLock_);
    if (eventRead_ == eventWrite_) return MORV_NO_EVENT;
    id = events_[eventRead_].id;
    value = events_[eventRead_].value;
    eventRead_ = static_cast<u16>((eventRead_ + 1) % kEventSlots);
    return MORV_OK;
}

unsigned MORV_PlaybackDevice::getPts(unsigned long& pts) {
    // Set first so the caller gets 0 on each path. MORV_OK together with 0 means the decoder
    // answered but has no time yet.
    pts = 0;
    if (!started_) return MORV_NOT_NOW;
    bdvd_decode_status st{};
    takePEbdvdMutex(__LINE__);
    // decoder_ is read once, under the mutex, so the pointer tested is the one used.
    bdvd_decode* decoder = decoder_.load();
    const bool ok = decoder && bdvd_decode_get_status(decoder, &st) == bdvd_ok;
    givePEbdvdMutex();
    if (!ok) {
        AppLogBare("%s:%d bdvd_decode_get_status!", "getPts", __LINE__);
        return MORV_NOT_NOW;
    }
    // Video time comes first. Audio is used when there is no video stream, and also while the
    // video has no time yet. The value is passed on as the decoder gives it, not divided by 45
    // like the position events.
    if (videoStreamId_ != -1 && st.video_pts != 0 && st.video_pts != kNoTimeStamp)
        pts = st.video_pts;
    else if (audioStreamId_ != -1 && st.audio_pts != 0 && st.audio_pts != kNoTimeStamp)
        pts = st.audio_pts;
    return MORV_OK;
}
