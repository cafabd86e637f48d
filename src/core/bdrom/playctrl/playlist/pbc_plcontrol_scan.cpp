// The whole-playlist scans of playlist start: picture-in-picture content
// and the clip files the playlist needs.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_scan.h"

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "util/log.h"

u32 pbcplctrlGetPipMode() {
    u16 items = 0;
    if (MPLSGetNumberOfPlayItems(&items) != 0) return kPbcPipUnreadable;
    u32 mode = 0;
    for (u16 i = 0; i < items; ++i) {
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetPlayItem(i, &item) != 0 || !item) return kPbcPipUnreadable;
        if (item->STN_table.number_of_secondary_audio_stream_entries) mode |= kPbcPipSecondaryAudio;
        if (item->STN_table.number_of_secondary_video_stream_entries) mode |= kPbcPipSecondaryVideo;
    }
    return mode;
}

namespace {

constexpr u16 kAddressableSubPaths = 256;

// The names of one play item: its clip, then the clips of its further angles.
bool VisitPlayItem(const tagPLAYITEM_db& item, const std::function<bool(const char*)>& take) {
    if (!take(item.Clip_Information_file_name)) return false;
    // The loader checked the angle count against the table (at most nine).
    const u32 angles = item.is_multi_angle ? item.number_of_angles : 1;
    for (u32 angle = 2; angle <= angles; ++angle)
        if (!take(item.angle[angle - 2].Clip_Information_file_name)) return false;
    return true;
}

// The names of one sub path's sub-play-items with their further clip entries.
bool VisitSubPath(const tagSUBPATH_db& path, const std::function<bool(const char*)>& take) {
    for (u32 k = 0; k < path.number_of_SubPlayItems && path.SubPlayItem; ++k) {
        const tagSUBPLAYITEM_db& sub = path.SubPlayItem[k];
        if (!take(sub.Clip_Information_file_name)) return false;
        // clip_entry holds the entries after the first.
        const u32 entries = sub.is_multi_Clip_entries && sub.clip_entry ? sub.number_of_Clip_entries : 1;
        for (u32 e = 1; e < entries; ++e)
            if (!take(sub.clip_entry[e - 1].Clip_Information_file_name)) return false;
    }
    return true;
}

}  // namespace

PbcClipWalk pbcPLCtrlWalkClips(const std::function<bool(const char* name)>& visit) {
    PbcClipWalk walk{0, PbcClipWalkFailure::None};
    const std::function<bool(const char*)> take = [&](const char* name) {
        if (!visit(name)) return false;
        ++walk.clips;
        return true;
    };
    const auto fail = [&](PbcClipWalkFailure failure) {
        walk.failure = failure;
        return walk;
    };
    u16 items = 0;
    if (MPLSGetNumberOfPlayItems(&items) != 0) return fail(PbcClipWalkFailure::PlayItemCount);
    for (u16 i = 0; i < items; ++i) {
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetPlayItem(i, &item) != 0 || !item) return fail(PbcClipWalkFailure::PlayItem);
        if (!VisitPlayItem(*item, take)) return fail(PbcClipWalkFailure::Visitor);
    }
    u16 subPaths = 0;
    if (MPLSGetNumberOfSubPaths(&subPaths) != 0) return fail(PbcClipWalkFailure::SubPathCount);
    // The database names sub paths by a byte: a count from the disc beyond
    // that would walk the first ones again.
    if (subPaths > kAddressableSubPaths) {
        AppLog("pbcPLCtrlWalkClips: %u sub paths, only the first %u are read", subPaths, kAddressableSubPaths);
        subPaths = kAddressableSubPaths;
    }
    for (u32 s = 0; s < subPaths; ++s) {
        tagSUBPATH_db* path = nullptr;
        if (MPLSGetSubPath(static_cast<u8>(s), &path) != 0 || !path) return fail(PbcClipWalkFailure::SubPath);
        if (!VisitSubPath(*path, take)) return fail(PbcClipWalkFailure::Visitor);
    }
    return walk;
}

u32 pbcPLCtrlGetNumberOfClips() {
    const PbcClipWalk walk = pbcPLCtrlWalkClips([](const char*) { return true; });
    switch (walk.failure) {
        case PbcClipWalkFailure::PlayItemCount:
            AppLog("pbcPLCtrlGetNumberOfClips: MPLSGetNumberOfPlayItems() FAILED!");
            break;
        case PbcClipWalkFailure::SubPathCount:
            AppLog("pbcPLCtrlGetNumberOfClips: MPLSGetNumberOfSubPaths() FAILED!");
            break;
        case PbcClipWalkFailure::PlayItem:
            AppLog("pbcPLCtrlGetNumberOfClips: MPLSGetPlayItem() FAILED!");
            break;
        case PbcClipWalkFailure::SubPath:
            AppLog("pbcPLCtrlGetNumberOfClips: MPLSGetSubPath() FAILED!");
            break;
        case PbcClipWalkFailure::None:
        case PbcClipWalkFailure::Visitor:
            break;
    }
    return walk.clips;
}
