// Primary video (with the stereoscopic dependent view when it is to be
// played) and secondary video of a play item into the demultiplexer.
#include "core/bdrom/playctrl/streamconfig/pbc_config_internal.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_internal.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// Starts from a zeroed structure, so the attributes are defined even if the engine call fails
// without filling them.
_tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES DefaultVideoAttributes(void* pe) {
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES attributes{};
    (void)PEiStreamCtrlGetDefaultVideoAttributes(pe, &attributes);
    return attributes;
}

// The dependent view's PID of a play item, from the playlist's stereoscopic
// STN table; false when the table has no such entry.
bool DependentViewPid(u16 playItem, u32* pid) {
    tagSTN_TABLE_SS_db* table = nullptr;
    // The stereoscopic table has its own entry count, so the play item number is checked against
    // that count before it is used as an index.
    if (MPLSGetStnTableSS(&table) != 0 || !table || !table->entry || playItem >= table->number_of_entries)
        return false;
    const tagSTN_TABLE_SS_ENTRY_db& entry = table->entry[playItem];
    // The first dependent view is the one used, to match the first primary video entry that the
    // caller plays.
    if (entry.number_of_primary_video_stream_entries == 0 || !entry.dependent_view_video) return false;
    *pid = entry.dependent_view_video[0].stream_entry.stream_PID;
    return true;
}

}  // namespace

// Adds the first primary video entry of the play item, either alone or with its dependent view.
// handle->sourceVideoFormat must already be set, because the choice depends on it. A non-zero
// baseViewOnly forces the flat path.
int PbcPLCtrlSelectVideo(tagPBC_HANDLE* handle, u16 playItem, u8 baseViewOnly) {
    static constexpr const char* fn = "PbcPLCtrlSelectVideo";
    const tagPLAYITEM_db* item = pbccfg::PlayItem(fn, playItem);
    if (!item) return -1;
    const tagSTN_TABLE_db& table = item->STN_table;
    _tagPE_ISTREAMCTRL_VIDEO_TYPE type = 0;
    // The entry count is tested first, which is what makes reading element 0 valid. The coding
    // type must also be one the engine has a video type for, even when the stereoscopic path later
    // passes its own type.
    if (pbcstn::entries(table.number_of_primary_video_stream_entries, table.primary_video) == 0 ||
        !pbccfg::VideoType(table.primary_video[0].stream_attributes.stream_coding_type, &type)) {
        AppLog("%s(): Invalid video format!\n", fn);
        return -1;
    }
    const u32 pid = table.primary_video[0].stream_entry.stream_PID;
    const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES attributes = DefaultVideoAttributes(handle->peHandle);
    if (baseViewOnly != 0 || PbcPLCtrlDoPlaySSVideo(handle->sourceVideoFormat) == 0) {
        if (PEiStreamCtrlDemuxAddVideoTS(handle->peHandle, pid, PE_ISTREAMCTRL_INPUT_MAIN, type,
                                         PE_ISTREAMCTRL_SYNC_MODE_1, 0, &attributes) != 0) {
            AppLog("%s: PEiStreamCtrlDemuxAddVideoTS() FAILED!\n", fn);
            return -1;
        }
        return 0;
    }
    // Once stereoscopic play is decided, a missing dependent view is an error. There is no fall
    // back to the base view alone.
    u32 dependentPid = 0;
    if (!DependentViewPid(playItem, &dependentPid)) {
        AppLog("%s(): Could not retrieve STN table for SS\n", fn);
        return -1;
    }
    _tagPE_ISTREAMCTRL_INPUT dependentInput = 0;
    // Asks for the input of stream 1, in step with DependentViewPid, which takes element 0 of the
    // same list.
    if (!pbccfg::InputOf(fn, handle, PBC_KIND_DEPENDENT_VIEW, playItem, 1, PBC_DR_STREAM_SUBPATH,
                         &dependentInput))
        return -1;
    // The pair goes in with one call that carries both PIDs. The stereo video type replaces the
    // type found for the base view, and the base view uses input 0.
    if (PEiStreamCtrlDemuxAddSSVideoTS(handle->peHandle, pid, 0, dependentPid, dependentInput,
                                       PE_ISTREAMCTRL_VIDEO_TYPE_STEREO, PE_ISTREAMCTRL_SYNC_MODE_1, 0,
                                       &attributes) != 0) {
        AppLog("%s: PEiStreamCtrlDemuxAddSSVideoTS() FAILED!\n", fn);
        return -1;
    }
    return 0;
}

// Sets the source format, finds the input and sync mode from where the stream is stored, and then
// adds the stream. Stream numbers count from 1.
int PbcPLCtrlConfigSecondaryVideo(tagPBC_HANDLE* handle, u16 playItem, u32 stream) {
    static constexpr const char* fn = "PbcPLCtrlConfigSecondaryVideo";
    const tagPLAYITEM_db* item =
        pbccfg::PlayItem(fn, playItem, "PbcPLCtrlConfigSecondaryVideo: Failed to get playitem info");
    if (!item) return -1;
    const tagSTN_TABLE_db& table = item->STN_table;
    // A number outside the table means "no secondary video". The running one is removed and the
    // call succeeds, so callers can use it to switch the picture off.
    if (!pbcstn::inRange(stream, pbcstn::secondaryVideoCount(table))) {
        (void)PEiStreamCtrlDemuxRemoveSecondaryVideo(handle->peHandle);
        return 0;
    }
    const tagSEC_VIDEO_ENTRY_db& entry = table.secondary_video[stream - 1];
    // The secondary video runs at the primary video's frame rate.
    const u8 rate = pbcstn::entries(table.number_of_primary_video_stream_entries, table.primary_video) != 0
                        ? table.primary_video[0].stream_attributes.attr.video.frame_rate
                        : 0;
    // The size comes from the secondary entry and the rate from the first primary entry. Without a
    // primary video the rate passed is 0.
    const pbccfg::SourceFormat format =
        pbccfg::SourceFormatOf(entry.stream_attributes.attr.video.video_format, rate);
    (void)PEiStreamCtrlSetSecondaryVideoSrcFormat(handle->peHandle, format.engine);
    _tagPE_ISTREAMCTRL_VIDEO_TYPE type = 0;
    if (!pbccfg::VideoType(entry.stream_attributes.stream_coding_type, &type)) {
        AppLog("%s: Invalid video format!", fn);
        return -1;
    }
    // Holds for stream types 1 and 3, which are read from the main input. Other types replace both
    // values below.
    _tagPE_ISTREAMCTRL_INPUT input = PE_ISTREAMCTRL_INPUT_MAIN;
    _tagPE_ISTREAMCTRL_SYNC_MODE sync = PE_ISTREAMCTRL_SYNC_MODE_2;
    if (entry.stream_entry.stream_type != 1 && entry.stream_entry.stream_type != 3) {
        const tagSUBPATH_db* path =
            pbccfg::SubPath(entry.stream_entry, "PbcPLCtrlConfigSecondaryVideo: Failed to get subpath!");
        // A stream of another type cannot be placed without its sub path, so the call fails here
        // before anything is added to the demultiplexer. The source format has already been set by
        // then.
        if (!path) return -1;
        input = PE_ISTREAMCTRL_INPUT_PG;
        // A synchronous picture-in-picture sub path gets the same sync mode as a stream from the
        // main input. Other sub path types get mode 1.
        sync = path->SubPath_type == pbccfg::kSubPathSynchronousPip ? PE_ISTREAMCTRL_SYNC_MODE_2
                                                                    : PE_ISTREAMCTRL_SYNC_MODE_1;
    }
    const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES attributes = DefaultVideoAttributes(handle->peHandle);
    if (PEiStreamCtrlDemuxAddSecondaryVideoTS(handle->peHandle, entry.stream_entry.stream_PID, input, type,
                                              sync, 0, &attributes) != 0) {
        AppLog("%s: PEiStreamCtrlDemuxAddSecondaryVideoTS() FAILED!", fn);
        return -1;
    }
    return 0;
}
