// BDAV clips, the clip paths that hold them and the clip manager that makes
// the paths from a playlist: each play item is a clip of the primary clip
// path, laid end to end on the media time line (45 kHz ticks from 0); each
// sub play item a clip of the auxiliary audio sub path, placed where it is
// synchronised with a play item. A clip binds its clip information, holds one
// streams array per program sequence its IN/OUT window touches, converts
// between media time and its own clip points, and plays a range through the
// disc reader.
//
// Every clip names the directory of its playlist (0 for BDAV, 1 to 4 for
// BDAV1 to BDAV4) in its clip-information calls and play requests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/bdav/database/bdav_clpinfodb.h"
#include "core/bdav/database/bdav_playlistdb.h"
#include "core/bdav/playback/bdav_stream.h"
#include "core/media/media_clip.h"
#include "core/media/media_listener.h"
#include "dr/dr_base/dr.h"

// The number that five decimal digits name.
unsigned int bdavClipNumber(const char* name);

class BDAVClip : public MediaClip {
public:
    ~BDAVClip() override;

    int Play(unsigned int start, unsigned int end, int freshStart, int reverse, unsigned char trickLevel) override;
    unsigned int MediaTimeToClipPoint(unsigned int mediaTime) override;
    unsigned int ClipPointToMediaTime(unsigned int point) override;
    BDAVStreamsArray* GetStreams(unsigned int point) override;
    bool IsSeamless() override;

    virtual unsigned int GetConnectionType() = 0;
    virtual unsigned char GetSTCid() = 0;
    virtual int GetDRParams(_tagDR_PARAMS_BDAV& params);
    virtual BDAVStreamsArray* CreateStreamArray(tagBDAV_CLPI_PROGRAM_SEQUENCE* sequence) = 0;

    int LoadPrograms();
    int IsLastProgramSequence(unsigned int mediaTime);
    unsigned int GetStartTimeOfNextProgramSequence(unsigned int mediaTime);

    unsigned char GetDirectory() const { return directory_; }
    unsigned int GetMediaBegin() const { return mediaBegin_; }
    unsigned int GetMediaEnd() const { return mediaEnd_; }
    const char* GetClipName() const { return clipName_; }
    // The clip's number: its five digits read as a decimal number.
    unsigned int GetClipNumber() const { return bdavClipNumber(clipName_); }

protected:
    BDAVClip(unsigned int index, MediaClipPath* path, const char* clipName, unsigned char directory,
             unsigned int mediaBegin, unsigned int mediaEnd);

private:
    // The clip information with its window set to one clip point, on a copy:
    // the engine's callback and the messenger task ask at once.
    int WindowAt(unsigned int point, BDAV_ClpInfo& window);

    const char* clipName_;
    unsigned char directory_;
    unsigned int mediaBegin_;
    unsigned int mediaEnd_;
    BDAV_ClpInfo clipInfo_;
    std::vector<std::unique_ptr<BDAVStreamsArray>> streams_;
};

class BDAVPrimaryClip : public BDAVClip {
public:
    BDAVPrimaryClip(unsigned int index, MediaClipPath* path, tagBDAV_PLS_PLAYITEM* playItem, unsigned char directory,
                    unsigned int mediaBegin, unsigned int mediaEnd);

    unsigned int GetBegin() override;
    unsigned int GetEnd() override;
    unsigned int GetConnectionType() override;
    unsigned char GetSTCid() override;
    int GetDRParams(_tagDR_PARAMS_BDAV& params) override;
    BDAVStreamsArray* CreateStreamArray(tagBDAV_CLPI_PROGRAM_SEQUENCE* sequence) override;

    const tagBDAV_PLS_PLAYITEM* GetPlayItem() const { return playItem_; }

private:
    tagBDAV_PLS_PLAYITEM* playItem_;
};

// One short clip of a frame capture, or a stored-picture request that never
// plays. It leaves the clip-information database to the playlist start, which
// resets it: a reset here would unbind the playing playlist's clips.
class BDAVThumbnailClip : public BDAVPrimaryClip {
public:
    BDAVThumbnailClip(uintptr_t context, tag_ZEBU_THUMBNAIL_TYPE kind, int index, tagBDAV_PLS_PLAYITEM* playItem,
                      int playItemNumber, unsigned char directory, unsigned int mediaBegin, unsigned int mediaEnd);
    // A stored picture's request: nothing bound, nothing loaded.
    BDAVThumbnailClip(uintptr_t context, tag_ZEBU_THUMBNAIL_TYPE kind, int index);
    ~BDAVThumbnailClip() override;

    // A capture reads its own clip alone: no bridge clip before or after it.
    int GetDRParams(_tagDR_PARAMS_BDAV& params) override;

    uintptr_t GetContext() const { return context_; }
    tag_ZEBU_THUMBNAIL_TYPE GetKind() const { return kind_; }
    int GetRequestIndex() const { return requestIndex_; }

private:
    uintptr_t context_;
    tag_ZEBU_THUMBNAIL_TYPE kind_;
    int requestIndex_;
};

class BDAVAuxAudioClip : public BDAVClip {
public:
    BDAVAuxAudioClip(unsigned int index, MediaClipPath* path, tagBDAV_PLS_SUBPLAYITEM* subPlayItem,
                     unsigned char directory, unsigned int mediaBegin, unsigned int mediaEnd);

    unsigned int GetBegin() override;
    unsigned int GetEnd() override;
    unsigned int GetConnectionType() override;
    unsigned char GetSTCid() override;
    int GetDRParams(_tagDR_PARAMS_BDAV& params) override;
    BDAVStreamsArray* CreateStreamArray(tagBDAV_CLPI_PROGRAM_SEQUENCE* sequence) override;

    const tagBDAV_PLS_SUBPLAYITEM* GetSubPlayItem() const { return subPlayItem_; }

private:
    tagBDAV_PLS_SUBPLAYITEM* subPlayItem_;
};

// Logs "Invalid clip ID" for a clip index past its path.
void bdavLogInvalidClip();

// What both paths share: their clips, clip i at position i, owned.
template <class Clip>
class BDAVClipPathOf : public MediaClipPath {
public:
    unsigned int GetNumberOfClips() override { return static_cast<unsigned int>(clips_.size()); }
    Clip* GetClip(unsigned int index) override {
        if (index < clips_.size()) return clips_[index].get();
        bdavLogInvalidClip();
        return nullptr;
    }

protected:
    void Add(std::unique_ptr<Clip> clip) { clips_.push_back(std::move(clip)); }
    const std::vector<std::unique_ptr<Clip>>& All() const { return clips_; }
    // In list order.
    void Clear() {
        for (auto& clip : clips_) clip.reset();
        clips_.clear();
    }

private:
    std::vector<std::unique_ptr<Clip>> clips_;
};

class BDAVPrimaryClipPath : public BDAVClipPathOf<BDAVPrimaryClip> {
public:
    BDAVPrimaryClipPath(void* playlistHandle, unsigned char directory);
    ~BDAVPrimaryClipPath() override;
    BDAVPrimaryClip* GetClipAtTime(unsigned int mediaTime) override;
};

class BDAVAudioSubpath : public BDAVClipPathOf<BDAVAuxAudioClip> {
public:
    BDAVAudioSubpath(void* playlistHandle, unsigned char directory);
    ~BDAVAudioSubpath() override;
    BDAVAuxAudioClip* GetClipAtTime(unsigned int mediaTime) override;
};

// Load and Unload hold the model guard exclusive (bdav_model_guard.h); the
// getters are read under the caller's hold.
class BDAVClipManager : public MediaClipManager {
public:
    BDAVClipManager();
    ~BDAVClipManager() override;

    BDAVPrimaryClipPath* GetPrimaryClipPath() override;

    // The playlist's directory comes with it: its clips are that directory's.
    void Load(void* playlistHandle, unsigned char directory);
    void Unload();
    BDAVAudioSubpath* GetAudioSubpath();
    int IsEPMapAvailable();

private:
    void UnloadPaths();

    std::unique_ptr<BDAVPrimaryClipPath> primary_;
    std::unique_ptr<BDAVAudioSubpath> subpath_;
    void* playlist_ = nullptr;
};
