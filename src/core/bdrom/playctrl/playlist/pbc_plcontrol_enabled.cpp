// Whether the clip a play item or sub-play-item would read has been
// downloaded into the BD virtual package, so that the reader may start it.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_enabled.h"

#include <cstdio>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "util/log.h"
#include "vfs/ns_vfs.h"

namespace {

constexpr u32 kAnglePsr = 3;

// `clip`: the five digits of a clip name (not terminated).
u32 IsEnabledClip(const char* clip) {
    char path[40];
    std::snprintf(path, sizeof path, "/mnt/cdrom/BDMV/STREAM/%c%c%c%c%c.m2ts", clip[0], clip[1], clip[2],
                  clip[3], clip[4]);
    return NS_VFS::IsEnabledClip(path) ? 1 : 0;
}

// The clip the reader plays for the angle in PSR 3. PSR 3 is written by the
// disc's own commands: an angle the play item does not have reads the first.
const char* ClipOfAngle(const tagPLAYITEM_db& item, u32 angle) {
    if (item.is_multi_angle && angle >= 2 && angle <= item.number_of_angles &&
        angle - 2 < MPLS_MAX_ANGLES - 1)
        return item.angle[angle - 2].Clip_Information_file_name;
    return item.Clip_Information_file_name;
}

}  // namespace

int PbcPLCtrlIsEnabledPlayitem(tagPBC_HANDLE*, u16 playItem, u32* enabled) {
    if (!enabled) {
        AppLog("PbcPLCtrlIsEnabledPlayitem: NULL pointer!");
        return -2;
    }
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
        AppLog("PbcPLCtrlIsEnabledPlayitem: MPLSGetPlayItem failed");
        return -1;
    }
    u32 psr3 = 0;
    if (PbcRegGetPSR(kAnglePsr, &psr3) != 0) {
        AppLog("PbcPLCtrlIsEnabledPlayitem: PbcRegGetPSR failed");
        return -1;
    }
    *enabled = IsEnabledClip(ClipOfAngle(*item, psr3 & 0xFF));
    return 0;
}

int PbcPLCtrlIsEnabledSubPlayitem(tagPBC_HANDLE*, u8 subPathId, u8 subPlayItem, u32* enabled) {
    if (!enabled) {
        AppLog("PbcPLCtrlIsEnabledSubPlayitem: NULL pointer!");
        return -2;
    }
    tagSUBPATH_db* subPath = nullptr;
    if (MPLSGetSubPath(subPathId, &subPath) != 0 || !subPath) {
        AppLog("PbcPLCtrlIsEnabledSubPlayitem: MPLSGetSubPath failed");
        return -1;
    }
    if (subPlayItem >= subPath->number_of_SubPlayItems || !subPath->SubPlayItem) {
        AppLog("PbcPLCtrlIsEnabledSubPlayitem: sub play item %u of sub path %u out of range (%u)",
               subPlayItem, subPathId, subPath->number_of_SubPlayItems);
        return -1;
    }
    *enabled = IsEnabledClip(subPath->SubPlayItem[subPlayItem].Clip_Information_file_name);
    return 0;
}
