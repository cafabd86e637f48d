// What the playback manager's files share among themselves.
#pragma once

#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm_streams.h"
#include "core/vrm/vrm_sru.h"
#include "pe/pe_app/pe_events.h"

// The engine events the navigator handles. The RDI pack (0x20000000) is left
// out: nothing here reads it.
inline constexpr u64 kVrmPeEventMask = PE_EVENT_BEG_OF_STREAM | PE_EVENT_END_OF_STREAM |
                                       PE_EVENT_STREAM_HOOK | PE_EVENT_ASYNC_PREFILL | PE_EVENT_PTS |
                                       PE_EVENT_DECODE_DONE | PE_EVENT_PRES_START | PE_EVENT_BOS_HOLD |
                                       PE_EVENT_THUMBNAIL_DONE | PE_EVENT_THUMBNAIL_FAILED;

u32 pbmUpdateSearchInfo(const VRM_SEARCH_RESULT* result);
// Adds the audio of `attributes` (from VRM_SRU_GetAudioAttributes) on an input.
u32 pbmAddAudio(u32 stream, u32 input, const u32 attributes[4]);
// The disc marks the stream of movie stream information `sti` as dual mono.
bool pbmStreamMarkedDualMono(u8 sti, u32 stream);

struct tagPE_ISTREAMCTRL_PTS_RECORD;
u32 pbmRunStreamWhenReady(tagVRM_PLAY_CONTEXT* context, u32 input);
u32 pbmHandleVsyncEvent(tagVRM_PLAY_CONTEXT* context, const tagPE_ISTREAMCTRL_PTS_RECORD* record);
