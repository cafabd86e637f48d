// PG and text subtitles of a play item into the demultiplexer, as the
// graphics presentation decides (flat, a stereoscopic pair, or one stream
// with an offset), with the subtitle window that moves the video.
#include "core/bdrom/playctrl/streamconfig/pbc_config_internal.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_internal.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc_subtitle_rule.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "PbcPLCtrlConfigPGandTextST";
constexpr u8 kTextSubtitle = 0x92;

// Adds a PG stream in one of two ways: as a plain stream for presentation 0, or through the
// stereoscopic call for the others. The caller has checked that gp.first is set, and gp.second too
// for a pair.
int AddPresentationGraphics(tagPBC_HANDLE* handle, u16 playItem, u32 stream,
                            const tagPBC_GRAPHICS_PRESENTATION& gp) {
    _tagPE_ISTREAMCTRL_INPUT input = 0;
    // The input is worked out for the stream number, while the PID comes from the presentation,
    // which may have picked an alternative stream for the same number.
    if (!pbccfg::InputOf(kFn, handle, PBC_KIND_PG_TEXTST, playItem, stream, PBC_DR_STREAM_SUBPATH, &input))
        return -1;
    if (gp.presentation == 0) {
        if (PEiStreamCtrlDemuxAddPGTS(handle->peHandle, gp.first->stream_PID, input) != 0) {
            AppLog("%s: PEiStreamCtrlDemuxAddPGTS() FAILED!", kFn);
            return -1;
        }
        return 0;
    }
    // These "none" values stay in force for a single stream with an offset. Just presentation 1,
    // the pair, replaces them with a real second PID and input.
    u32 secondPid = pbccfg::kNoDependentPid;
    _tagPE_ISTREAMCTRL_INPUT secondInput = pbccfg::kNoDependentInput;
    if (gp.presentation == 1) {
        if (!pbccfg::InputOf(kFn, handle, PBC_KIND_PG_SECOND, playItem, stream, PBC_DR_STREAM_SUBPATH,
                             &secondInput))
            return -1;
        secondPid = gp.second->stream_PID;
    }
    if (PEiStreamCtrlDemuxAddSSPGTS(handle->peHandle, gp.first->stream_PID, input, gp.offsetId, secondPid,
                                    secondInput) != 0) {
        AppLog("%s: PEiStreamCtrlDemuxAddSSPGTS() FAILED!", kFn);
        return -1;
    }
    return 0;
}

// Text subtitles are timed on the playlist's time line: the offset is where
// the sub path's first sub-play-item starts in it.
int AddTextSubtitle(tagPBC_HANDLE* handle, const tagSTN_ENTRY_db& stn,
                    const tagPBC_GRAPHICS_PRESENTATION& gp) {
    const tagSUBPATH_db* path =
        pbccfg::SubPath(*gp.first, "PbcPLCtrlConfigPGandTextST: MPLSGetSubPath() FAILED!");
    if (!path) return -1;
    // The timing below is taken from sub-play-item 0, so a sub path without one cannot be used.
    if (path->number_of_SubPlayItems == 0 || !path->SubPlayItem) {
        AppLog("%s: MPLSGetSubPath() FAILED!", kFn);
        return -1;
    }
    const tagSUBPLAYITEM_db& first = path->SubPlayItem[0];
    const tagPLAYITEM_db* sync = pbccfg::PlayItem(kFn, first.sync_PlayItem_id,
                                                  "PbcPLCtrlConfigPGandTextST: MPLSGetPlayItem() FAILED!");
    if (!sync) return -1;
    u32 titleOffset = 0;
    // Sums the play items before the synchronised one, then adds how far into that item the
    // subtitle starts. With sync item 2, durations 100 and 200, a start of 1500 and an IN time of
    // 1000, the offset is 300 + 500 = 800. For sync item 0 the sum is empty.
    for (u16 i = 0; i < first.sync_PlayItem_id; ++i) titleOffset += PlayCtrlGetPlayItemDuration(i);
    titleOffset += first.sync_start_PTS_of_PlayItem - sync->IN_time;
    // The engine's defaults are fetched first, so the region flag set below for stereoscopic
    // output is not overwritten by them.
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES attributes{};
    (void)PEiStreamCtrlGetDefaultSubtitleAttributes(handle->peHandle, &attributes);
    const u8 characterCode = stn.stream_attributes.attr.text.character_code;
    // Here any presentation other than 0 takes the stereoscopic call with its offset id. Text has
    // no second stream to pass, so a pair is not told apart.
    if (gp.presentation != 0) {
        attributes.regionOffsetFlag = gp.flagB;
        if (PEiStreamCtrlDemuxAddSSSubtextTS(handle->peHandle, gp.first->stream_PID, PE_ISTREAMCTRL_INPUT_TS,
                                             characterCode, titleOffset, gp.offsetId, &attributes) != 0) {
            AppLog("%s: PEiStreamCtrlDemuxAddSSSubtextTS() FAILED!", kFn);
            return -1;
        }
    } else if (PEiStreamCtrlDemuxAddSubtextTS(handle->peHandle, gp.first->stream_PID, PE_ISTREAMCTRL_INPUT_TS,
                                              characterCode, titleOffset, &attributes) != 0) {
        AppLog("%s: PEiStreamCtrlDemuxAddSubtextTS() FAILED!", kFn);
        return -1;
    }
    return 0;
}

}  // namespace

// Stream numbers count from 1. A number outside the play item's subtitles means "no subtitle":
// both kinds are removed and the call still succeeds, after the display rule and window have been
// brought up to date.
int PbcPLCtrlConfigPGandTextST(tagPBC_HANDLE* handle, u32, u16 playItem, u32 stream) {
    const tagPLAYITEM_db* item = pbccfg::PlayItem(kFn, playItem);
    if (!item) return -1;
    u8 window = 0;
    if (!pbcstn::inRange(stream, pbcstn::subtitleCount(item->STN_table))) {
        (void)PEiStreamCtrlDemuxRemovePG(handle->peHandle);
        (void)PEiStreamCtrlDemuxRemoveSubtext(handle->peHandle);
    } else {
        tagPBC_GRAPHICS_PRESENTATION gp{};
        // Mode 4 makes the presentation take the subtitle alignment from bits 1 and 2 of PSR 22.
        // The pointer tests matter because the helpers above use first, and for a pair second,
        // without checking them again.
        if (PbcPLCtrlGetGraphicsPresentation(handle, PBC_KIND_PG_TEXTST, playItem, stream, &gp, 4) != 0 ||
            !gp.first || (gp.presentation == 1 && !gp.second)) {
            AppLog("%s: PbcPLCtrlGetGraphicsPresentation() FAILED!", kFn);
            return -1;
        }
        const tagSTN_ENTRY_db& stn = item->STN_table.PG_textST[stream - 1];
        const int added = stn.stream_attributes.stream_coding_type == kTextSubtitle
                              ? AddTextSubtitle(handle, stn, gp)
                              : AddPresentationGraphics(handle, playItem, stream, gp);
        if (added != 0) return -1;
        u32 mode = 0;
        // Presentation 3 is the top window and 4 the bottom one, reported to the host as modes 2
        // and 3. Flat, pair and offset presentations report mode 0 and leave window at 0.
        if (gp.presentation == 3 || gp.presentation == 4) {
            window = 1;
            handle->subtitleWindowTop = gp.presentation == 3 ? 1 : 0;
            mode = gp.presentation == 3 ? 2 : 3;
        }
        (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_SUBTITLE_3D_MODE, &mode);
    }
    PbcApplySubtitleDisplayRule(handle, kFn);
    // The window needs an update when one is wanted now, or when one was in force and must be
    // undone. Going from 1 to 0 therefore sets activeWindowUpdate and stores 0, while 0 to 0
    // touches neither field.
    if (window == 1 || handle->subtitleWindowMode == 1) {
        handle->activeWindowUpdate = 1;
        handle->subtitleWindowMode = window;
    }
    return 0;
}
