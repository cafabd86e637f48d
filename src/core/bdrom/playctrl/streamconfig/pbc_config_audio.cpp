// Primary and secondary audio of a play item into the demultiplexer: from
// the main clip on input 0, or from a sub path's clip on input 1.
#include "core/bdrom/playctrl/streamconfig/pbc_config_internal.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_internal.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

using AddAudio = i32 (*)(void*, u32, _tagPE_ISTREAMCTRL_INPUT, _tagPE_ISTREAMCTRL_AUDIO_TYPE,
                         const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*, _tagPE_ISTREAMCTRL_SYNC_MODE, u32);

// What differs between the two kinds: where an entry of each type is read
// from, and with which sync mode.
struct AudioKind {
    const char* fn;
    AddAudio add;
    i32 (*remove)(void*);
    bool mainClipMuxed;  // entry type 3 comes from input 0
    _tagPE_ISTREAMCTRL_SYNC_MODE mainSync;
    _tagPE_ISTREAMCTRL_SYNC_MODE subPathSync;  // on a sub path of another type than 5
    const char* subPathFailure;
    const char* addFailure;
};

constexpr AudioKind kPrimary{"PbcPLCtrlConfigPrimaryAudio",
                             PEiStreamCtrlDemuxAddAudioTS,
                             PEiStreamCtrlDemuxRemoveAudio,
                             false,
                             PE_ISTREAMCTRL_SYNC_MODE_1,
                             PE_ISTREAMCTRL_SYNC_MODE_0,
                             "PbcPLCtrlConfigPrimaryAudio: MPLSGetSubPath() FAILED!",
                             "PbcPLCtrlConfigPrimaryAudio: PEiStreamCtrlDemuxAddAudioTS() FAILED!"};
constexpr AudioKind kSecondary{"PbcPLCtrlConfigSecondaryAudio",
                               PEiStreamCtrlDemuxAddSecondaryAudioTS,
                               PEiStreamCtrlDemuxRemoveSecondaryAudio,
                               true,
                               PE_ISTREAMCTRL_SYNC_MODE_2,
                               PE_ISTREAMCTRL_SYNC_MODE_1,
                               "PbcPLCtrlConfigSecondaryAudio: Failed to get subpath!",
                               "PbcPLCtrlConfigSecondaryAudio: PEiStreamCtrlDemuxAddAudioTS() FAILED!"};

template <typename Entries>
int ConfigAudio(const AudioKind& kind, tagPBC_HANDLE* handle, u16 playItem, u32 stream, Entries entries,
                u32 (*countOf)(const tagSTN_TABLE_db&)) {
    const tagPLAYITEM_db* item = pbccfg::PlayItem(kind.fn, playItem);
    if (!item) return -1;
    if (!pbcstn::inRange(stream, countOf(item->STN_table))) {
        (void)kind.remove(handle->peHandle);
        return 0;
    }
    const auto& chosen = entries(item->STN_table)[stream - 1];
    const tagSTREAM_ENTRY_db& entry = chosen.stream_entry;
    const tagSTREAM_ATTRIBUTES_db& attributes = chosen.stream_attributes;
    _tagPE_ISTREAMCTRL_INPUT input = PE_ISTREAMCTRL_INPUT_MAIN;
    _tagPE_ISTREAMCTRL_SYNC_MODE sync = kind.mainSync;
    if (entry.stream_type == 2) {
        const tagSUBPATH_db* path = pbccfg::SubPath(entry, kind.subPathFailure);
        if (!path) return -1;
        input = PE_ISTREAMCTRL_INPUT_PG;
        sync = path->SubPath_type == pbccfg::kSubPathSynchronousPip ? PE_ISTREAMCTRL_SYNC_MODE_2
                                                                    : kind.subPathSync;
    } else if (!(entry.stream_type == 1 || (kind.mainClipMuxed && entry.stream_type == 3))) {
        return 0;
    }
    const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES record = pbccfg::AudioAttributes(handle->peHandle, attributes);
    if (kind.add(handle->peHandle, entry.stream_PID, input, pbccfg::AudioType(attributes.stream_coding_type),
                 &record, sync, 0) != 0) {
        AppLog("%s", kind.addFailure);
        return -1;
    }
    return 0;
}

}  // namespace

int PbcPLCtrlConfigPrimaryAudio(tagPBC_HANDLE* handle, u32, u16 playItem, u32 stream) {
    return ConfigAudio(
        kPrimary, handle, playItem, stream, [](const tagSTN_TABLE_db& t) { return t.primary_audio; },
        pbcstn::audioCount);
}

int PbcPLCtrlConfigSecondaryAudio(tagPBC_HANDLE* handle, u16 playItem, u32 stream) {
    return ConfigAudio(
        kSecondary, handle, playItem, stream, [](const tagSTN_TABLE_db& t) { return t.secondary_audio; },
        pbcstn::secondaryAudioCount);
}
