// The three kinds of BDAV clip: a play item's, a thumbnail capture's and a
// sub play item's.
#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_model_host.h"
#include "core/media/media_log.h"

namespace {

constexpr const char* kSource = "src/core/bdav/playback/bdav_clip_kinds";

// The only connection condition that goes through a bridge clip.
constexpr unsigned int kBridgeConnection = 3;
// Lies outside the accepted 1 to 6, so it can match neither a gap nor the bridge connection.
constexpr unsigned int kInvalidConnection = 9;
// Every continuation of the sub path joins with a gap.
constexpr unsigned int kAuxConnection = 1;

constexpr unsigned int kPrimaryStream = 0;
constexpr unsigned int kAuxStream = 1;

}  // namespace

// The play item is not owned and must outlive the clip, since the clip name points into it. A null
// item is allowed: the name is then null and the window is 0 to 0.
BDAVPrimaryClip::BDAVPrimaryClip(unsigned int index, MediaClipPath* path, tagBDAV_PLS_PLAYITEM* playItem,
                                 unsigned char directory, unsigned int mediaBegin, unsigned int mediaEnd)
    : BDAVClip(index, path, playItem ? playItem->clip_name : nullptr, directory, mediaBegin, mediaEnd),
      playItem_{playItem} {}

unsigned int BDAVPrimaryClip::GetBegin() { return playItem_ ? playItem_->IN_time : 0; }

unsigned int BDAVPrimaryClip::GetEnd() { return playItem_ ? playItem_->OUT_time : 0; }

unsigned char BDAVPrimaryClip::GetSTCid() { return playItem_ ? playItem_->STC_id : 0; }

// A null item counts as condition 0 and so takes the invalid path, as does 7 or more.
unsigned int BDAVPrimaryClip::GetConnectionType() {
    const unsigned int condition = playItem_ ? playItem_->connection_condition : 0;
    if (condition >= 1 && condition <= 6) return condition;
    MediaLog(kSource, __LINE__, "Invalid connection");
    return kInvalidConnection;
}

// The reader gets the bridge clip both with the clip that follows a bridge
// and with the clip before it.
int BDAVPrimaryClip::GetDRParams(_tagDR_PARAMS_BDAV& params) {
    (void)BDAVClip::GetDRParams(params);
    params.stream = kPrimaryStream;
    // The type is asked for again because params.connection is 0 on a fresh start, and the bridge
    // is handed over even then. Type 3 also proves that playItem_ is not null. This clip's own
    // bridge takes the name field, so the next clip is not looked at.
    if (GetConnectionType() == kBridgeConnection) {
        params.bridgeClipName = playItem_->bridge_clip_name;
        params.bridgeBeforeThis = 1;
        return 0;
    }
    BDAVModelHost* host = BDAVModelHost::Instance();
    BDAVClipManager* manager = host ? host->GetClipManager() : nullptr;
    // Without a manager the following clip cannot be found, so the request fails and Play returns
    // -6.
    if (!manager) {
        MediaLog(kSource, __LINE__, "Failed to get clip manager");
        return -6;
    }
    BDAVPrimaryClipPath* path = manager->GetPrimaryClipPath();
    if (!path) return 0;
    // The last clip has no successor: with 3 clips, index 2 gives 3 < 3, and no bridge is set.
    if (index + 1 < path->GetNumberOfClips()) {
        BDAVPrimaryClip* next = path->GetClip(index + 1);
        if (!next) {
            MediaLog(kSource, __LINE__, "Failed to get clip interface");
            return -6;
        }
        // As above, type 3 can only come from a clip with a play item, so reading its bridge name
        // needs no null test.
        if (next->GetConnectionType() == kBridgeConnection) {
            params.bridgeClipName = next->playItem_->bridge_clip_name;
            params.bridgeBeforeNext = 1;
        }
    }
    return 0;
}

// The new array belongs to the caller.
BDAVStreamsArray* BDAVPrimaryClip::CreateStreamArray(tagBDAV_CLPI_PROGRAM_SEQUENCE* sequence) {
    return new BDAVPrimaryStreamsArray(sequence);
}

// The clip belongs to no path, hence the null. Its clip index is the low 16 bits of the play item
// number, while `index` is the request's own number and is kept apart in requestIndex_. A failed
// load is only logged, and the clip is still built.
BDAVThumbnailClip::BDAVThumbnailClip(uintptr_t context, tag_ZEBU_THUMBNAIL_TYPE kind, int index,
                                     tagBDAV_PLS_PLAYITEM* playItem, int playItemNumber, unsigned char directory,
                                     unsigned int mediaBegin, unsigned int mediaEnd)
    : BDAVPrimaryClip(static_cast<unsigned int>(playItemNumber) & 0xFFFF, nullptr, playItem, directory, mediaBegin,
                      mediaEnd),
      context_{context},
      kind_{kind},
      requestIndex_{index} {
    // Loads are deduplicated, so a clip of the playing playlist is not read
    // twice.
    if (BDAVClpiDBManagerLoadClip(directory, GetClipNumber()) != 0) MediaLog(kSource, __LINE__, "Failed to preload clip info");
}

BDAVThumbnailClip::BDAVThumbnailClip(uintptr_t context, tag_ZEBU_THUMBNAIL_TYPE kind, int index)
    : BDAVPrimaryClip(0, nullptr, nullptr, 0, 0, 0), context_{context}, kind_{kind}, requestIndex_{index} {}

BDAVThumbnailClip::~BDAVThumbnailClip() = default;

// Calls the base version directly, past BDAVPrimaryClip's. That one would look up index + 1 in the
// clip manager's path, to which this clip does not belong.
int BDAVThumbnailClip::GetDRParams(_tagDR_PARAMS_BDAV& params) {
    (void)BDAVClip::GetDRParams(params);
    params.stream = kPrimaryStream;
    return 0;
}

// Unlike a primary clip, this one needs a sub play item that is not null: it is read here and in
// the getters without a test.
BDAVAuxAudioClip::BDAVAuxAudioClip(unsigned int index, MediaClipPath* path, tagBDAV_PLS_SUBPLAYITEM* subPlayItem,
                                   unsigned char directory, unsigned int mediaBegin, unsigned int mediaEnd)
    : BDAVClip(index, path, subPlayItem->clip_name, directory, mediaBegin, mediaEnd), subPlayItem_{subPlayItem} {}

unsigned int BDAVAuxAudioClip::GetBegin() { return subPlayItem_->IN_time; }

unsigned int BDAVAuxAudioClip::GetEnd() { return subPlayItem_->OUT_time; }

// The STC id of a sub play item is taken from the second element of `stored`.
unsigned char BDAVAuxAudioClip::GetSTCid() { return subPlayItem_->stored[1]; }

// A constant 1 means that IsSeamless is false for every auxiliary clip, the first one included. On
// a fresh start the request still carries 0.
unsigned int BDAVAuxAudioClip::GetConnectionType() { return kAuxConnection; }

int BDAVAuxAudioClip::GetDRParams(_tagDR_PARAMS_BDAV& params) {
    (void)BDAVClip::GetDRParams(params);
    // Set after the base call, and the only difference from the common request: this kind has no
    // bridge clips.
    params.stream = kAuxStream;
    return 0;
}

BDAVStreamsArray* BDAVAuxAudioClip::CreateStreamArray(tagBDAV_CLPI_PROGRAM_SEQUENCE* sequence) {
    return new BDAVAuxAudioStreamsArray(sequence);
}
