// The playback queries: play state, rate, chapters, times and streams of
// the playing playlist, read off the messenger task under the model's shared
// guard, and the audio polling task's output channel layout.
#include "core/bdav/bdav_app.h"
#include "core/bdav/bdav_app_internal.h"
#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/bdav/playback/bdav_model_guard.h"
#include "core/media/media_command.h"
#include "core/media/media_log.h"
#include "core/media/media_stream.h"
#include "core/media/media_streams_array.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_tasks.h"

namespace {

constexpr char kSource[] = "src/core/bdav/bdav_app";
constexpr u32 kStateUnknown = 67;
constexpr int kNormalRate = 1000;
constexpr u32 kBackward = 1;

// The answer is a snapshot: the semaphore is released on return, so the playlist may end right
// afterwards. Callers therefore take the model guard and check each pointer they fetch, even after
// a true result. The message changes only the log text.
bool Playing(const char* who, const char* message = "Playlist is not playing") {
    if (g_bdavApp != nullptr) {
        BDAVPlayingLock hold;
        if (g_bdavApp->playingPlaylist != nullptr) return true;
    }
    MediaLog(who, __LINE__, message);
    return false;
}

// Fetches only the manager pointer; callers read the playmarks themselves under
// BDAVModelSharedLock. A null result is already logged, so callers just return their neutral
// value.
BDAVPlaymarkManager* Playmarks() {
    BDAVManager* manager = BDAVManager::Instance();
    BDAVPlaymarkManager* marks = manager != nullptr ? manager->GetPlaymarkManager() : nullptr;
    if (marks == nullptr) MediaLog(kSource, __LINE__, "Failed to get playmark manager");
    return marks;
}

// The streams of the clip at the present time; the caller holds the guard.
MediaStreamsArray* StreamsNow() {
    BDAVManager* manager = BDAVManager::Instance();
    MediaStreamsArray* streams = manager != nullptr ? manager->GetStreamsAtTime(bdavappGetMediaTimeInTicks()) : nullptr;
    if (streams == nullptr) MediaLog(kSource, __LINE__, "Failed to get streams");
    return streams;
}

// Audio stream `n` of the clip at the present time, reached as the design
// reaches it: the clip manager's primary path, its clip and its streams.
MediaAudioStreamTS* AudioStreamNow(u32 n) {
    BDAVManager* manager = BDAVManager::Instance();
    BDAVClipManager* clips = manager != nullptr ? manager->GetClipManager() : nullptr;
    BDAVPrimaryClipPath* path = clips != nullptr ? clips->GetPrimaryClipPath() : nullptr;
    // The time is read once, so the clip lookup and the conversion to a clip point below use the
    // same instant even when playback crosses into the next clip meanwhile.
    const unsigned int now = bdavappGetMediaTimeInTicks();
    MediaClip* clip = path != nullptr ? path->GetClipAtTime(now) : nullptr;
    // One message covers a missing manager, clip manager, path or clip, because the chain above
    // passes null along instead of returning early.
    if (clip == nullptr) return MediaLog(kSource, __LINE__, "Failed to get clip manager"), nullptr;
    MediaStreamsArray* streams = clip->GetStreams(clip->MediaTimeToClipPoint(now));
    if (streams == nullptr) return MediaLog(kSource, __LINE__, "Failed to get streams"), nullptr;
    // Only the low byte of n counts, so 256 asks for stream 0. The cast gives null for a missing
    // stream and also for one of another class, and both end as not found.
    auto* audio = dynamic_cast<MediaAudioStreamTS*>(streams->GetAudioStream(static_cast<unsigned char>(n & 0xFF)));
    if (audio == nullptr) MediaLog(kSource, __LINE__, "Failed to get audio stream");
    return audio;
}

// The stream chosen, on the messenger task: the polling task must not wait
// on stream control while the messenger unloads the clip it would select.
class SelectAudioChannelsCommand : public MediaCommand {
public:
    // Only the channel layout is carried. Which stream it applies to is worked out when the
    // command runs, so a clip or stream change between posting and running is followed.
    explicit SelectAudioChannelsCommand(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels) : channels_(channels) {}
    void operator()() override {
        MarkExecuted();
        // BDAVAppGetCurrentAudio counts from 1 and AudioStreamNow from 0, hence the subtraction.
        // An answer of 0 (no stream) wraps to 255 through the u8 cast.
        MediaAudioStreamTS* audio = AudioStreamNow(static_cast<u8>(BDAVAppGetCurrentAudio() - 1));
        SetResult(audio != nullptr ? audio->Select(channels_) : -1);
    }

private:
    _tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels_;
};

// What the play-time modes measure, in ticks; 0 when a step fails.
unsigned int PlayTimeTicks(unsigned char mode, unsigned int duration) {
    // Works from three points: t is now, c the start of the present chapter, n its end. With
    // chapters at 0, 60 and 150 s, a duration of 200 s and the time at 80 s, mode 0 gives 20, 1
    // gives 70, 3 gives 120, 4 gives 200 and 5 gives 90, each times 45000. The present playmark is
    // looked up first for every mode, so even modes 2 and 4 give 0 when it cannot be found.
    BDAVPlaymarkManager* marks = Playmarks();
    if (marks == nullptr) return 0;
    BDAVModelSharedLock shared;
    if (!shared.held()) return MediaLog(kSource, __LINE__, "Failed to get playmark manager"), 0;
    const unsigned int t = bdavappGetMediaTimeInTicks();
    MediaPlaymark* at = marks->GetPlaymarkAtTime(t);
    if (at == nullptr) return MediaLog(kSource, __LINE__, "Failed to get playmark interface"), 0;
    const unsigned int c = at->GetMediaTime();
    // The last chapter has no following playmark and so ends with the playlist.
    unsigned int n = duration;
    if (at->index + 1 < marks->GetNumberOfPlaymarks()) {
        MediaPlaymark* following = marks->GetPlaymark(at->index + 1);
        if (following == nullptr) return MediaLog(kSource, __LINE__, "Failed to get playmark interface"), 0;
        n = following->GetMediaTime();
    }
    switch (mode) {
        case 0:
            return t - c;
        case 1:
            return n - t;
        case 3:
            return duration - t;
        case 4:
            return duration;
        case 5:
            return n - c;
        // Covers mode 2 as well as 6 and every higher value.
        default:
            return t;
    }
}

// Takes a plain function pointer, so the lambdas passed in must not capture anything. The neutral
// value is returned only when there is no state manager.
u32 FromState(u32 (*read)(BDAVStateManager&), u32 neutral) {
    BDAVStateManager* state = bdavappStateManager();
    if (state == nullptr) return MediaLog(kSource, __LINE__, "Failed to get state manager"), neutral;
    return read(*state);
}

// The number of streams of a kind and the state manager's choice of it.
u32 CurrentStream(unsigned char (MediaStreamsArray::*count)(), unsigned char (MediaStateManager::*chosen)()) {
    // Member pointers let audio and subtitles share these steps. The count is tested before the
    // choice is read, because the state manager's number means nothing for a clip without such
    // streams. Choice 0 is returned as 1; a choice of 255 wraps to 0 in the u8 cast and reads as
    // no stream.
    if (!Playing(kSource)) return 0;
    BDAVModelSharedLock shared;
    if (!shared.held()) return 0;
    MediaStreamsArray* streams = StreamsNow();
    if (streams == nullptr || (streams->*count)() == 0) return 0;
    BDAVStateManager* state = bdavappStateManager();
    if (state == nullptr) return MediaLog(kSource, __LINE__, "Failed to get state manager"), 0;
    return static_cast<u8>((state->*chosen)() + 1);
}

u32 NumberOfStreams(unsigned char (MediaStreamsArray::*count)()) {
    if (!Playing(kSource)) return 0;
    BDAVModelSharedLock shared;
    // Without the guard the clip's streams must not be touched, so the neutral 0 is returned,
    // without a log entry.
    if (!shared.held()) return 0;
    MediaStreamsArray* streams = StreamsNow();
    return streams != nullptr ? (streams->*count)() : 0;
}

}  // namespace

// Depends on its arguments alone and always returns a filled structure: an unlisted type is logged
// and becomes coding 14.
tagZEBU_AUDIO_ATTR bdavappAudioAttributes(u32 type, u32 sampling, i32 layout) {
    tagZEBU_AUDIO_ATTR attr{};
    switch (type) {
        case 0:
        case 1:
            attr.coding = 1;
            break;
        case 2:
        case 3:
            attr.coding = 2;
            break;
        case 5:
            attr.coding = 0;
            break;
        case 6:
            attr.coding = 9;
            break;
        case 18:
            attr.coding = 13;
            break;
        default:
            attr.coding = 14;
            AppLog("%s: Invalid Audio Coding Type %d\n", kSource, static_cast<int>(type));
    }
    // Layouts 0, 1, 2 and 5 pass through unchanged; any other, such as 3 or a negative one, is
    // reported as 2.
    attr.channelMode = layout == 0 || layout == 1 || layout == 2 || layout == 5 ? static_cast<u32>(layout) : 2;
    if (sampling >= 5 && sampling <= 9) {
        attr.samplingFrequency = sampling;
    } else {
        attr.samplingFrequency = 23;
        // Code 11 also becomes 23 but counts as expected, so it is not logged.
        if (sampling != 11) AppLog("%s, Invalid Audio Sampling Frequency %d\n", kSource, static_cast<int>(sampling));
    }
    return attr;
}

extern "C" {

u32 BDAVAppGetCurrentPlaylist(void) {
    // Does not ask whether something plays, so the number remains after playback has ended. The
    // sum is made in 32 bits, so 65535 gives 65536 and not 0.
    return g_bdavApp != nullptr ? g_bdavApp->currentPlaylist + 1u : 0;
}

int BDAVAppGetPlayRate(void) {
    if (!Playing(__func__)) return 0;
    BDAVStateManager* state = bdavappStateManager();
    if (state == nullptr) return MediaLog(kSource, __LINE__, "Failed to get state manager interface"), kNormalRate;
    const _tagPE_ISTREAMCTRL_PLAYRATE rate = state->GetPlaybackRate();
    const int thousandths = static_cast<int>(rate.rate);
    // A rate of 2000 with direction 1 is returned as -2000.
    return rate.direction == kBackward ? -thousandths : thousandths;
}

u32 BDAVAppGetPlayState(void) {
    // Tests the module block and not Playing, so that the stopped state can still be reported when
    // no playlist is held.
    if (g_bdavApp == nullptr) return MediaLog(__func__, __LINE__, "Playlist is not playing"), 0;
    BDAVStateManager* state = bdavappStateManager();
    if (state == nullptr) return MediaLog(kSource, __LINE__, "Failed to get state manager interface"), kStateUnknown;
    switch (state->GetPlaybackState()) {
        case MEDIA_PLAYBACK_PLAYING: {
            // The order of the tests sets the limits: -2000 gives 9, -1000 gives 7, 500 gives 6,
            // 1000 gives 2 and 2000 gives 8.
            const int r = BDAVAppGetPlayRate();
            if (r < -kNormalRate) return 9;
            if (r < 0) return 7;
            if (r < kNormalRate) return 6;
            return r == kNormalRate ? 2 : 8;
        }
        case MEDIA_PLAYBACK_PAUSED:
            return 1;
        case MEDIA_PLAYBACK_STOPPED:
            return 3;
        default:
            return kStateUnknown;
    }
}

u32 BDAVAppGetRepeatMode(void) {
    if (!Playing(__func__)) return 0;
    return FromState([](BDAVStateManager& s) { return s.GetRepeatMode() & 0xFFFFu; }, 0);
}

u32 BDAVAppIsSubtitleOn(void) {
    if (!Playing(__func__)) return 0;
    return FromState([](BDAVStateManager& s) { return static_cast<u32>(s.GetSubtitleDisplay()); }, 0);
}

u32 BDAVAppGetNumberOfChapters(void) {
    if (!Playing(__func__, "Playlist is not active")) return 0;
    BDAVPlaymarkManager* marks = Playmarks();
    if (marks == nullptr) return 0;
    BDAVModelSharedLock shared;
    return shared.held() ? marks->GetNumberOfPlaymarks() : 0;
}

u32 BDAVAppGetCurrentChapter(void) {
    if (!Playing(__func__)) return 0;
    BDAVPlaymarkManager* marks = Playmarks();
    if (marks == nullptr) return 0;
    BDAVModelSharedLock shared;
    if (!shared.held()) return 0;
    MediaPlaymark* at = marks->GetPlaymarkAtTime(bdavappGetMediaTimeInTicks());
    if (at == nullptr) return MediaLog(kSource, __LINE__, "Failed to get playmark interface"), 0;
    return at->index + 1;
}

u32 BDAVAppGetPlayTime(unsigned char mode) {
    unsigned int duration = 0;
    {
        if (g_bdavApp == nullptr) return MediaLog(__func__, __LINE__, "Playlist is not playing"), 0;
        // The semaphore is held from the null test until the duration has been copied, since ui
        // points to data of a record that may be released afterwards. Playing would let go of it
        // too early. The scope ends before PlayTimeTicks takes the model guard, so the two are not
        // held together here.
        BDAVPlayingLock hold;
        if (g_bdavApp->playingPlaylist == nullptr) return MediaLog(__func__, __LINE__, "Playlist is not playing"), 0;
        tagBDAV_PLS_UIAPP* ui = nullptr;
        if (BDAVPlaylistDBGetUIAppInfo(g_bdavApp->playingPlaylist, &ui) != 0)
            return MediaLog(__func__, __LINE__, "Failed to get playlist UI App Info"), 0;
        duration = ui->duration * kTicksPerSecond;
    }
    // Whole seconds, rounded down: 89999 ticks give 1.
    return PlayTimeTicks(mode, duration) / kTicksPerSecond;
}

u32 BDAVAppGetNumberOfAudio(void) { return NumberOfStreams(&MediaStreamsArray::GetNumberOfAudio); }

u32 BDAVAppGetNumberOfSubtitle(void) { return NumberOfStreams(&MediaStreamsArray::GetNumberOfSubtitle); }

u32 BDAVAppGetCurrentAudio(void) {
    return CurrentStream(&MediaStreamsArray::GetNumberOfAudio, &MediaStateManager::GetAudioStream);
}

u32 BDAVAppGetCurrentSubtitle(void) {
    return CurrentStream(&MediaStreamsArray::GetNumberOfSubtitle, &MediaStateManager::GetSubtitleStream);
}

int BDAVAppGetPrimaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attr) {
    // Tested before the pointer, so a null attr gives -1 when nothing plays and -2 only during
    // playback.
    if (!Playing(__func__)) return -1;
    if (attr == nullptr) return bdavappCheckPointer(__func__, attr);
    // Held to the end of the function, because the codec and sampling frequency are read from a
    // stream belonging to the clip. The caller's structure is written only on success.
    BDAVModelSharedLock shared;
    if (!shared.held()) return MediaLog(kSource, __LINE__, "Failed to get clip manager"), -1;
    MediaAudioStreamTS* audio = AudioStreamNow(stream);
    if (audio == nullptr) return -1;
    // The channel mode comes from the configured output layout and not from the stream. The call's
    // result is ignored, so 0 stands if it stores nothing.
    u32 layout = 0;
    (void)PEiConfigureGetCurrentBdavAudioChannels(&layout);
    *attr = bdavappAudioAttributes(static_cast<u32>(audio->getCodec()), audio->getSamplingFrequency(),
                                   static_cast<i32>(layout));
    return 0;
}

int BDAVAppSetPrimaryAudioAttributes(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels) {
    if (!Playing(__func__)) return -1;
    {
        // A trial lookup, so that a missing clip or stream is reported to the caller at once; the
        // command repeats it later. The guard ends with this scope, so the polling task does not
        // hold the model while it posts.
        BDAVModelSharedLock shared;
        if (!shared.held()) return MediaLog(kSource, __LINE__, "Failed to get clip manager"), -1;
        if (AudioStreamNow(static_cast<u8>(BDAVAppGetCurrentAudio() - 1)) == nullptr) return -1;
    }
    BDAVManager* manager = BDAVManager::Instance();
    if (manager == nullptr) return -1;
    auto* select = new SelectAudioChannelsCommand(channels);
    // The reference keeps the command alive across ProcessCommand, whatever the messenger does
    // with it meanwhile. After the drop it must not be used here, so a failure of the selection
    // itself stays in the command's result and is not returned.
    select->AddReference();
    const int r = manager->ProcessCommand(select, false);
    select->DropReference();
    if (r != 0) return MediaLog(kSource, __LINE__, "Failed to process command"), -1;
    return 0;
}

}  // extern "C"
