// The video set-up at the start of a playlist: the display's aspect mode,
// the source aspect ratio from the clip's program info, the source video
// format from the play item's video entry (or the fixed format of old
// content), the video window, and the primary video itself.
#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "usrapi/usrapi.h"
#include "core/bdrom/playctrl/playlist/pbc_clip_name.h"
#include "core/bdrom/playctrl/streamconfig/pbc_config_internal.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_internal.h"
#include "os/os.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "pbcplctrlConfigVideo";
// Stands for "no video stream found" in the aspect value. A stream that itself carries 4 is
// handled the same way, and the caller gives up on it.
constexpr u8 kNoAspect = 4;
// Playlists older than version "0096" carry no usable video format.
constexpr u32 kFirstVersionWithFormat = 96;
constexpr u8 kOldContentFormat = 9;

// The stream coding types for MPEG-2, H.264 and VC-1 video. A stream of another type is passed
// over when the clip's aspect ratio is looked up.
bool IsVideoCoding(u8 coding) { return coding == 0x02 || coding == 0x1B || coding == 0xEA; }

// The aspect ratio of the clip's first video stream, kNoAspect when it has
// none; false when the clip information cannot be read.
bool ClipAspectRatio(tagPBC_HANDLE* handle, u32 clip, u8* aspect) {
    (void)OS_SemTakeTrack(handle->clipInfoMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    // The mutex is held from here to the single exit at the bottom. The failure branches below
    // fall through to the give instead of returning, since an early return would leave the clip
    // information locked.
    bool ok = false;
    tagPROGRAMINFO_db* program = nullptr;
    // The load comes first because the program info read next is that of the loaded clip. Both
    // calls stay under the mutex, as does the walk through the returned pointer.
    if (!handle->clipInfo || handle->clipInfo->ClpInfoLoad(clip, -1) != 0) {
        AppLog("%s: Failed to load clip info", kFn);
    } else if (handle->clipInfo->ClpInfoGet_ProgramInfo(&program) != 0 || !program) {
        AppLog("%s: Failed to get program info", kFn);
    } else {
        // Reading succeeded, even if no video stream turns up below. The caller tells that case by
        // kNoAspect, not by the return value.
        ok = true;
        *aspect = kNoAspect;
        bool found = false;
        // Both loops test found, so the first video stream in sequence order wins. A null array
        // with a non-zero count is treated as empty.
        for (u32 s = 0; s < program->number_of_program_sequences && program->program_sequences && !found;
             ++s) {
            const ClpiProgramSequence& sequence = program->program_sequences[s];
            for (u32 i = 0; i < sequence.number_of_streams_in_ps && sequence.streams && !found; ++i) {
                if (!IsVideoCoding(sequence.streams[i].coding_info.stream_coding_type)) continue;
                *aspect = sequence.streams[i].coding_info.aspect_ratio;
                found = true;
            }
        }
    }
    (void)OS_SemGive(handle->clipInfoMutex);
    return ok;
}

}  // namespace

// Works in a fixed order: aspect first, then format, then window, then the video itself, because
// the later calls read what the earlier steps stored in the handle. A return of -1 part way leaves
// the earlier settings and events in place.
int pbcplctrlConfigVideo(tagPBC_HANDLE* handle, u32, u16 playItem, u32 index) {
    const tagPLAYITEM_db* item = pbccfg::PlayItem(kFn, playItem);
    if (!item) return -1;
    const tagSTN_TABLE_db& table = item->STN_table;
    // The index counts from 0 here, so an index equal to the entry count is already refused.
    if (index >= pbcstn::entries(table.number_of_primary_video_stream_entries, table.primary_video)) {
        AppLog("%s: Invalid stream number", kFn);
        return -1;
    }
    // Display codes 0 and 1 both become mode 1, and 2 to 4 pass through unchanged. For a code
    // above 4 the engine's mode is left alone here, while the status event is sent in any case.
    const u32 display = handle->displayAspectRatio;
    if (display <= 4 && PEiConfigureSetAspectRatio(handle->peHandle, display <= 1 ? 1 : display, 1) != 0)
        AppLog("%s() -- SetAspectRatio FAILED", kFn);
    UsrSendStatusEvent(USR_EVENT_VIDEO_SETUP, display);

    u32 clip = 0;
    if (!PbcClipNumber(item->Clip_Information_file_name, &clip)) {
        AppLog("%s: clip name is not five digits", kFn);
        return -1;
    }
    u8 aspect = kNoAspect;
    if (!ClipAspectRatio(handle, clip, &aspect)) return -1;
    // Stored before the test, so after a clip without video the handle holds kNoAspect rather than
    // the previous clip's ratio.
    handle->sourceAspectRatio = aspect;
    if (aspect == kNoAspect) {
        AppLog("%s: Could not set source aspect ratio!", kFn);
        return -1;
    }
    (void)PEiStreamCtrlSetVideoSrcAspectRatio(handle->peHandle, aspect);
    u32 aspectEvent = aspect;
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_VIDEO_ASPECT, &aspectEvent);

    u32 version = 0;
    if (MPLSGetVersion(&version) != 0) {
        AppLog("%s: MPLSGetVersion() FAILED!", kFn);
        return -1;
    }
    if (version < kFirstVersionWithFormat) {
        AppLog("%s: THIS IS OLD CONTENT!!!", kFn);
        (void)PEiStreamCtrlSetVideoSrcFormat(handle->peHandle, kOldContentFormat);
        // Old content gets the same number for the engine and the handle. In the other branch the
        // two come from separate fields of the format.
        handle->sourceVideoFormat = kOldContentFormat;
    } else {
        const tagSTREAM_ATTRIBUTES_db& video = table.primary_video[index].stream_attributes;
        const pbccfg::SourceFormat format =
            pbccfg::SourceFormatOf(video.attr.video.video_format, video.attr.video.frame_rate);
        UsrSendStatusEvent(USR_EVENT_VIDEO_SETUP, format.code);
        (void)PEiStreamCtrlSetVideoSrcFormat(handle->peHandle, format.engine);
        // The handle keeps the code, not the engine's value. The stereoscopic decision and the
        // format event below both work from this field.
        handle->sourceVideoFormat = format.code;
    }
    u32 formatEvent = handle->sourceVideoFormat;
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_VIDEO_FORMAT, &formatEvent);
    // A failure here is logged and the set-up goes on. The call also sets the aspect mode again by
    // its own rule: display code 0 gives mode 1 above, but 2 here when not in full-screen mode.
    if (PbcPLCtrlConfigVideoDisplay(handle) != 0) AppLog("%s: Failed to config video display", kFn);
    // Must follow the format step, since it chooses between flat and stereoscopic video from
    // sourceVideoFormat. The 0 permits the dependent view.
    if (PbcPLCtrlSelectVideo(handle, playItem, 0) != 0) {
        AppLog("%s: Failed to select video stream", kFn);
        return -1;
    }
    return 0;
}
