// Which containers and codecs a product lets the file navigators play: each
// predicate reads its own environment switches on its first call and keeps
// them for the life of the process, so a product turns a format off without
// a new build, and a switch changed during play has no effect.
//
// Decisions recorded here:
// - A negative type or stream type counts as out of range (unplayable): the
//   comparisons are made unsigned.
// - The switch states are one atomic word per predicate, so two first calls
//   on two navigator tasks race cleanly; both store the same states.
#pragma once

#include "pe/pe_consumer/pe_types.h"

extern "C" {

// "codec_disable_mp3", "codec_disable_aac" (types 18 to 21), "codec_disable_wma"
// (22 and 24); 26 (unrecognised) and above never play.
bool mediaNavIsAudioCodecPlayable(_tagPE_ISTREAMCTRL_AUDIO_TYPE type);

// "file_browser_disable_*" per container; WMA and WMV share format 2, which
// is off only when both are set. Every format but 0 also needs a stream type
// below 18.
bool mediaNavIsMediaFilePlayable(_tagZEBU_REPACKAGED_MEDIA_FORMAT format,
                                 _tagPE_ISTREAMCTRL_STREAM_TYPE streamType);

// "codec_disable_wmv" (types 2 and 8) and "codec_disable_divx" (content
// affiliation 1); 12 (no video) and above never play.
bool mediaNavIsVideoCodecPlayable(_tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                  _tagPE_ICONFIGURE_MEDIA_CONTENT_AFFILIATION affiliation);

}  // extern "C"
