// Entry points of the audio CD navigator's task, commands, events and
// queries that are not built yet.
#include "core/cdda/cdda_app_internal.h"
#include "util/not_built.h"

extern "C" {
// Each entry point here ignores its arguments and hands NotBuiltYet its own name and a fixed
// fallback value of its return type. The fallbacks differ by function: -1 for the two initialize
// calls and the event handler, 0 for the queries, and a value with the top bit set for the two
// callbacks.
i32 CddaAppInitialize(void*, void*, void*) { return NotBuiltYet<i32>("CddaAppInitialize", -1); }
i32 CddaAppInitialize_Stop(void*, void*, void*) { return NotBuiltYet<i32>("CddaAppInitialize_Stop", -1); }
i32 CddaAppUnInitialize(void) { return NotBuiltYet<i32>("CddaAppUnInitialize", 0); }
i32 CddaAppCommandHandler(ZEBU_COMMAND, u32) { return NotBuiltYet<i32>("CddaAppCommandHandler", 0); }
u32 CddaAppGetState(void) { return NotBuiltYet<u32>("CddaAppGetState", 0); }
i32 CddaAppGetPlayRate(void) { return NotBuiltYet<i32>("CddaAppGetPlayRate", 0); }
u32 CddaAppGetRepeatMode(void) { return NotBuiltYet<u32>("CddaAppGetRepeatMode", 0); }
u32 CddaAppIsRandomPlaybackOn(void) { return NotBuiltYet<u32>("CddaAppIsRandomPlaybackOn", 0); }
u32 CddaAppGetCurrentTrack(void) { return NotBuiltYet<u32>("CddaAppGetCurrentTrack", 0); }
// 0 is also what the play time in cdda_app_play_time.cpp gives for a stopped disc or an unknown
// mode.
u32 CddaAppGetPlayTime(u8) { return NotBuiltYet<u32>("CddaAppGetPlayTime", 0); }
i32 CddaAppEventHandler(tagCDDAAPPEVENTSOURCE, u32, void*) {
    return NotBuiltYet<i32>("CddaAppEventHandler", -1);
}
u32 cddaDrEventCallback(void*, _tagDR_EVENT_CODE, void*) {
    return NotBuiltYet<u32>("cddaDrEventCallback", 0xFFFFFFFF);
}
u32 cddaPEEventCallback(void*, u64, void*) { return NotBuiltYet<u32>("cddaPEEventCallback", 0x80000001); }
}
