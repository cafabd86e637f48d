// What the stream configuration of each kind shares: the play item and sub
// path it reads, the coding tables that turn playlist codes into the
// presentation engine's, and the check that a reader stream is one the
// engine has an input for.
#pragma once

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "pe/pe_consumer/pe_types.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"

namespace pbccfg {

// The play item, or null after "<fn>: MPLSGetPlayItem() FAILED!" (or the
// line given).
const tagPLAYITEM_db* PlayItem(const char* fn, u16 item, const char* failure = nullptr);
// The sub path an entry of type 2 or 3 refers to, or null after the line given.
const tagSUBPATH_db* SubPath(const tagSTREAM_ENTRY_db& entry, const char* failureLine);

inline constexpr u8 kSubPathSynchronousPip = 5;  // sub path type 5: in step with the main path

// The reader stream of an elementary stream when it is one of the inputs
// [0, last]; false after "<fn>(): Could not determine DR stream".
bool InputOf(const char* fn, tagPBC_HANDLE* handle, u32 kind, u16 item, u32 stream, u32 last,
             _tagPE_ISTREAMCTRL_INPUT* input);

// Audio coding type to the engine's audio type (26 for any other), and the
// attribute record for an audio entry.
_tagPE_ISTREAMCTRL_AUDIO_TYPE AudioType(u8 codingType);
_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES AudioAttributes(void* pe, const tagSTREAM_ATTRIBUTES_db& attributes);

// Video coding type to the engine's video type; false for a coding type the
// engine does not decode.
bool VideoType(u8 codingType, _tagPE_ISTREAMCTRL_VIDEO_TYPE* type);

// A video format with its frame rate: the host's code kept in
// `sourceVideoFormat` and the source format handed to the engine.
struct SourceFormat {
    u8 code;
    _tagPE_ICONFIGURE_VIDEO_FORMAT engine;
};
SourceFormat SourceFormatOf(u8 videoFormat, u8 frameRate);

inline constexpr u32 kNoDependentPid = 0xFFFFFFFF;
inline constexpr _tagPE_ISTREAMCTRL_INPUT kNoDependentInput = 4;

}  // namespace pbccfg
