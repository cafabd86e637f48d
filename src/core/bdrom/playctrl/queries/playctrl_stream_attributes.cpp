// The attributes of the current play item's streams, by kind and 0-based
// index, as the STN table gives them; for video the aspect ratio comes from
// the clip that carries the stream.
#include <algorithm>
#include <array>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/queries/playctrl_clip_binding.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"

namespace {

constexpr u32 kPsrPlayItem = 7;
constexpr u8 kSubPathMuxedWithMain = 3;

tagPLAYITEM_db* CurrentPlayItem() {
    u32 psr = 0;
    (void)PbcRegGetPSR(kPsrPlayItem, &psr);
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(static_cast<u16>(psr), &item) != 0) return nullptr;
    return item;
}

tagPBC_HANDLE* EngineFor(const char* fn, const char* missing) {
    tagPBC_HANDLE* handle = PbcGetHandle();
    if (!handle) AppLog("%s: %s\n", fn, missing);
    return handle;
}

constexpr const char* kNoPbce = "PBCE not created!";
constexpr const char* kNoEngine = "playback control engine not created!";

// The attributes of entry `index` of a kind, or null beyond its entries.
using AttributesOf = const tagSTREAM_ATTRIBUTES_db* (*)(const tagSTN_TABLE_db&, u32 index);

// A caller that needs to know whether the record was filled compares the
// index with the entry count first: a missing item or entry leaves it as it
// was and still answers 0.
int CopyAttributes(const char* fn, const char* missing, u32 index, tagSTREAM_ATTRIBUTES_db* out,
                   AttributesOf of) {
    // The records read here belong to the playlist database; a load on the
    // engine task must not free them meanwhile.
    const MplsReading reading;
    if (!EngineFor(fn, missing)) return -1;
    if (!out) {
        AppLog("%s: NULL pointer!\n", fn);
        return -2;
    }
    const tagPLAYITEM_db* item = CurrentPlayItem();
    if (!item) return 0;
    if (const tagSTREAM_ATTRIBUTES_db* attributes = of(item->STN_table, index & 0xFFFF)) *out = *attributes;
    return 0;
}

// The clip's aspect ratio of the stream `pid` in its first program sequence,
// written to byte 3 of `out`. -1 when the clip or its program info cannot
// be had, or (primary video) it has no program sequence.
int TakeAspectRatio(tagPBC_HANDLE& handle, const char* fn, const char* clip, u16 pid, bool needSequence,
                    tagSTREAM_ATTRIBUTES_db* out) {
    bool haveProgram = false;
    bool haveSequence = false;
    const ClipBinding bound = PlayCtrlReadClip(handle, fn, clip, [&](ClpInfo& info) {
        tagPROGRAMINFO_db* program = nullptr;
        if (info.ClpInfoGet_ProgramInfo(&program) != 0 || !program) return;
        haveProgram = true;
        if (program->number_of_program_sequences == 0 || !program->program_sequences) return;
        haveSequence = true;
        const ClpiProgramSequence& sequence = program->program_sequences[0];
        for (u32 k = 0; sequence.streams && k < sequence.number_of_streams_in_ps; ++k) {
            if (sequence.streams[k].stream_PID != pid) continue;
            out->attr.video.video_flags = sequence.streams[k].coding_info.aspect_ratio;
            return;
        }
    });
    if (bound == ClipBinding::BadName) return -1;
    if (bound == ClipBinding::NotLoaded) {
        AppLog("%s: Failed to load clip info\n", fn);
        return -1;
    }
    if (!haveProgram) {
        AppLog("%s: Failed to get program info\n", fn);
        return -1;
    }
    if (needSequence && !haveSequence) {
        AppLog("%s: program info is NULL\n", fn);
        return -1;
    }
    return 0;
}

const tagSTN_ENTRY_db* PrimaryVideoEntry(const tagSTN_TABLE_db& stn, u32 index) {
    return stn.primary_video && index < stn.number_of_primary_video_stream_entries ? &stn.primary_video[index]
                                                                                   : nullptr;
}

const tagSEC_VIDEO_ENTRY_db* SecondaryVideoEntry(const tagSTN_TABLE_db& stn, u32 index) {
    return stn.secondary_video && index < stn.number_of_secondary_video_stream_entries
               ? &stn.secondary_video[index]
               : nullptr;
}

// A video attribute getter: the STN bytes of entry `index` of the current
// play item, with byte 3 from the clip that clipOf names for the entry (null:
// logged, -1).
template <class Entry, class ClipOf>
int VideoAttributes(const char* fn, u32 index, tagSTREAM_ATTRIBUTES_db* out,
                    const Entry* (*entryOf)(const tagSTN_TABLE_db&, u32 index), bool needSequence,
                    ClipOf clipOf) {
    tagPBC_HANDLE* handle = EngineFor(fn, kNoPbce);
    if (!handle) return -1;
    if (!out) {
        AppLog("%s: NULL pointer!\n", fn);
        return -2;
    }
    // The entry and its clip's name are copied under the reading guard; the
    // clip is read after the guard is given back.
    std::array<char, sizeof(tagPLAYITEM_db::Clip_Information_file_name)> clip{};
    u16 pid = 0;
    {
        const MplsReading reading;
        const tagPLAYITEM_db* item = CurrentPlayItem();
        if (!item) {
            AppLog("%s: Failed to get playitem info!\n", fn);
            return -1;
        }
        const Entry* entry = entryOf(item->STN_table, index & 0xFFFF);
        if (!entry) {
            AppLog("%s: Invalid stream ID!\n", fn);
            return -1;
        }
        *out = entry->stream_attributes;
        const char* name = clipOf(fn, *item, *entry);
        if (!name) return -1;
        std::copy_n(name, clip.size(), clip.begin());
        pid = entry->stream_entry.stream_PID;
    }
    return TakeAspectRatio(*handle, fn, clip.data(), pid, needSequence, out);
}

}  // namespace

int PlayCtrlGetIGAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out) {
    return CopyAttributes(
        "PlayCtrlGetIGAttributes", kNoEngine, index, out,
        [](const tagSTN_TABLE_db& stn, u32 k) -> const tagSTREAM_ATTRIBUTES_db* {
            return stn.IG && k < stn.number_of_IG_stream_entries ? &stn.IG[k].stream_attributes : nullptr;
        });
}

int PlayCtrlGetPGTextSTAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out) {
    return CopyAttributes("PlayCtrlGetPGTextSTAttributes", kNoEngine, index, out,
                          [](const tagSTN_TABLE_db& stn, u32 k) -> const tagSTREAM_ATTRIBUTES_db* {
                              // The PiP entries follow the PG/TextST entries in one array.
                              const u32 count = stn.number_of_PG_textST_stream_entries +
                                                stn.number_of_PiP_PG_textST_stream_entries;
                              return stn.PG_textST && k < count ? &stn.PG_textST[k].stream_attributes
                                                                : nullptr;
                          });
}

int PlayCtrlGetPrimaryAudioAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out) {
    return CopyAttributes("PlayCtrlGetPrimaryAudioAttributes", kNoPbce, index, out,
                          [](const tagSTN_TABLE_db& stn, u32 k) -> const tagSTREAM_ATTRIBUTES_db* {
                              return stn.primary_audio && k < stn.number_of_primary_audio_stream_entries
                                         ? &stn.primary_audio[k].stream_attributes
                                         : nullptr;
                          });
}

int PlayCtrlGetSecondaryAudioAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out) {
    return CopyAttributes("PlayCtrlGetSecondaryAudioAttributes", kNoPbce, index, out,
                          [](const tagSTN_TABLE_db& stn, u32 k) -> const tagSTREAM_ATTRIBUTES_db* {
                              return stn.secondary_audio && k < stn.number_of_secondary_audio_stream_entries
                                         ? &stn.secondary_audio[k].stream_attributes
                                         : nullptr;
                          });
}

int PlayCtrlGetPrimaryVideoAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out) {
    return VideoAttributes(
        "PlayCtrlGetPrimaryVideoAttributes", index, out, PrimaryVideoEntry, true,
        [](const char*, const tagPLAYITEM_db& item, const tagSTN_ENTRY_db&) -> const char* {
            return item.Clip_Information_file_name;
        });
}

int PlayCtrlGetSecondaryVideoAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out) {
    return VideoAttributes(
        "PlayCtrlGetSecondaryVideoAttributes", index, out, SecondaryVideoEntry, false,
        [](const char* fn, const tagPLAYITEM_db& item, const tagSEC_VIDEO_ENTRY_db& entry) -> const char* {
            if (entry.stream_entry.stream_type == kSubPathMuxedWithMain)
                return item.Clip_Information_file_name;
            tagSUBPATH_db* subPath = nullptr;
            if (MPLSGetSubPath(entry.stream_entry.ref_to_SubPath_id, &subPath) != 0 || !subPath) {
                AppLog("%s: MPLSGetSubPath() FAILED!\n", fn);
                return nullptr;
            }
            if (subPath->number_of_SubPlayItems == 0 || !subPath->SubPlayItem) {
                AppLog("%s: sub path %u has no sub-play-items!\n", fn,
                       static_cast<unsigned>(entry.stream_entry.ref_to_SubPath_id));
                return nullptr;
            }
            return subPath->SubPlayItem[0].Clip_Information_file_name;
        });
}
