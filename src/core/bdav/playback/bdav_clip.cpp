/*
 * Carries what the kinds of BDAV clip share: starting a range on the disc reader, converting
 * between media time and clip points, and filling the common part of a play request. The clip
 * window and connection type come from virtual methods of the derived kinds. Play stores the
 * request in members first, and GetDRParams then builds the parameters from them.
 */
#include "core/bdav/playback/bdav_clip.h"

#include "core/bdav/playback/bdav_model_host.h"
#include "core/media/media_manager.h"
#include "core/media/media_log.h"

namespace {

constexpr const char* kSource = "src/core/bdav/playback/bdav_clip";

// Connection conditions 1 to 4 join their predecessor with a gap.
bool JoinsWithGap(unsigned int condition) { return condition >= 1 && condition <= 4; }

}  // namespace

// Only the pointer to the name is kept, so the text must outlive the clip.
BDAVClip::BDAVClip(unsigned int index, MediaClipPath* path, const char* clipName, unsigned char directory,
                   unsigned int mediaBegin, unsigned int mediaEnd)
    : clipName_{clipName}, directory_{directory}, mediaBegin_{mediaBegin}, mediaEnd_{mediaEnd} {
    this->index = index;
    this->path = path;
}

// The streams arrays take the engine's video and audio out as they go.
BDAVClip::~BDAVClip() = default;

// The name must have at least five characters, all digits, as neither is tested: "00123" gives
// 123. Null gives 0.
unsigned int bdavClipNumber(const char* name) {
    if (!name) return 0;
    unsigned int number = 0;
    for (int i = 0; i < 5; ++i) number = number * 10 + static_cast<unsigned int>(name[i] - '0');
    return number;
}

int BDAVClip::Play(unsigned int start, unsigned int end, int freshStart, int reverse, unsigned char trickLevel) {
    if (start < GetBegin() || start > GetEnd() || end < GetBegin() || end > GetEnd()) {
        MediaLog(kSource, __LINE__, "Invalid start/stop time");
        return -6;
    }
    this->trickLevel = trickLevel;
    this->start = start;
    this->freshStart = freshStart;
    this->end = end;
    this->reverse = reverse;
    // Each play may log one point outside the clip again.
    pointOutsideLogged_.store(false, std::memory_order_relaxed);
    _tagDR_PARAMS_BDAV params{};
    if (GetDRParams(params) != 0) {
        MediaLog(kSource, __LINE__, "Failed to get DR params");
        return -6;
    }
    if (BDAVModelHost* host = BDAVModelHost::Instance()) host->ResetPositionTracking();
    MediaManager* manager = MediaManager::Instance();
    if (DRPlay(manager ? manager->GetDR() : nullptr, &params, this) != 0) {
        MediaLog(kSource, __LINE__, "DRPlay failed");
        return -6;
    }
    return 0;
}

// Both ends count as inside. With mediaBegin_ 90000 and a clip beginning at 450000, time 135000
// becomes 45000 + 450000 = 495000.
unsigned int BDAVClip::MediaTimeToClipPoint(unsigned int mediaTime) {
    if (mediaTime < mediaBegin_ || mediaTime > mediaEnd_) {
        MediaLog(kSource, __LINE__, "Playlist time outside of this clip");
        return 0;
    }
    return mediaTime - mediaBegin_ + GetBegin();
}

unsigned int BDAVClip::ClipPointToMediaTime(unsigned int point) {
    if (point < GetBegin() || point > GetEnd()) {
        // The exchange lets a single caller log, even if several arrive at once; later points
        // outside the window return 0 silently.
        if (!pointOutsideLogged_.exchange(true, std::memory_order_relaxed))
            MediaLog(kSource, __LINE__, "PTS outside of this clip");
        return 0;
    }
    return point - GetBegin() + mediaBegin_;
}

// Types 1 to 4 give false; 5 and 6 give true.
bool BDAVClip::IsSeamless() { return !JoinsWithGap(GetConnectionType()); }

int BDAVClip::GetDRParams(_tagDR_PARAMS_BDAV& params) {
    // A fresh start has no predecessor to join, so the clip's own connection type is replaced by
    // 0.
    params.connection = freshStart ? 0 : GetConnectionType();
    params.directory = directory_;
    params.clipName = clipName_;
    params.inTime = start;
    params.outTime = end;
    params.stcId = STCidOfRequest();
    // Cleared here, so a derived kind has to set its bridge fields after calling this method.
    params.bridgeBeforeNext = 0;
    params.bridgeBeforeThis = 0;
    params.reverse = static_cast<u32>(reverse);
    params.trickLevel = trickLevel;
    return 0;
}
