// The application interface, its callbacks and the location slots, not built yet.
#include "core/vcd/vcd_app.h"
#include "util/not_built.h"

namespace vcd {

// Gives the host's application calls, the two event callbacks and the location slots fixed
// answers, without starting a navigator or keeping any state. Initialize, StartNav and GetLocation
// answer -1, while the other calls that return i32 answer 0. The host interface has C linkage and
// sits outside the namespace; the slot functions and the two task handlers are inside it.
tagNAV_VCD_LOCATION* location_slot_take(const tagNAV_VCD_LOCATION*) {
    return NotBuiltYet<tagNAV_VCD_LOCATION*>("vcd::location_slot_take", nullptr);
}
// location_slot_take gives out only null, so there is nothing to release or reset. Both bodies are
// empty and report nothing.
void location_slot_release(tagNAV_VCD_LOCATION*) {}
void location_slots_reset() {}
void pbc_auto_pause() { (void)NotBuiltYet<int>("vcd::pbc_auto_pause", 0); }
void pbc_end_of_stream() { (void)NotBuiltYet<int>("vcd::pbc_end_of_stream", 0); }

}  // namespace vcd

extern "C" {

i32 VcdAppInitialize(void*, void*, void*) { return NotBuiltYet<i32>("VcdAppInitialize", -1); }
i32 VcdAppStartNav(void) { return NotBuiltYet<i32>("VcdAppStartNav", -1); }
// 0 rather than the -1 of the start calls, so a host that shuts down after a failed start gets no
// second error.
i32 VcdAppUnInitialize(void) { return NotBuiltYet<i32>("VcdAppUnInitialize", 0); }
i32 VcdAppCommandHandler(ZEBU_COMMAND, uintptr_t) { return NotBuiltYet<i32>("VcdAppCommandHandler", 0); }
void VcdAppSetPBCMode(u8) { (void)NotBuiltYet<int>("VcdAppSetPBCMode", 0); }
u8 VcdAppIsPBCOn(void) { return NotBuiltYet<u8>("VcdAppIsPBCOn", 0); }
u8 VcdAppGetRandomMode(void) { return NotBuiltYet<u8>("VcdAppGetRandomMode", 0); }
u32 VcdAppGetRepeatMode(void) { return NotBuiltYet<u32>("VcdAppGetRepeatMode", 0); }
u16 VcdAppGetNumberOfChapters(void) { return NotBuiltYet<u16>("VcdAppGetNumberOfChapters", 0); }
u16 VcdAppGetCurrentChapter(void) { return NotBuiltYet<u16>("VcdAppGetCurrentChapter", 0); }
u8 VcdAppGetCurrentAudio(void) { return NotBuiltYet<u8>("VcdAppGetCurrentAudio", 0); }
i32 VcdAppGetNumberOfAudio(u32* count) {
    // Written before the report, so the caller reads 0 streams and not an uninitialised value. A
    // null pointer is skipped.
    if (count) *count = 0;
    return NotBuiltYet<i32>("VcdAppGetNumberOfAudio", 0);
}
u32 VcdAppGetTitleInfo(void) { return NotBuiltYet<u32>("VcdAppGetTitleInfo", 0); }
u32 VcdAppGetLocationHandleSize(void) { return NotBuiltYet<u32>("VcdAppGetLocationHandleSize", 0); }
// The caller's buffer is not filled, and VcdAppGetLocationHandleSize answers a size of 0 to match.
i32 VcdAppGetLocation(vcd::tagNAV_VCD_LOCATION*, u32) { return NotBuiltYet<i32>("VcdAppGetLocation", -1); }
u32 VcdAppGetPlayTime(u8) { return NotBuiltYet<u32>("VcdAppGetPlayTime", 0); }
i32 VcdAppGetPlayRate(void) { return NotBuiltYet<i32>("VcdAppGetPlayRate", 0); }
u32 VcdAppGetPlayState(void) { return NotBuiltYet<u32>("VcdAppGetPlayState", 0); }
u32 VcdAppGetNumberOfTitles(void) { return NotBuiltYet<u32>("VcdAppGetNumberOfTitles", 0); }
u32 VcdAppGetCurrentTitle(void) { return NotBuiltYet<u32>("VcdAppGetCurrentTitle", 0); }
i32 VcdAppSetDigitalAudioOutput(u8) { return NotBuiltYet<i32>("VcdAppSetDigitalAudioOutput", 0); }
i32 VcdAppSetAspectRatio(u8) { return NotBuiltYet<i32>("VcdAppSetAspectRatio", 0); }
i32 VcdAppSetVideoFormat(u8) { return NotBuiltYet<i32>("VcdAppSetVideoFormat", 0); }
// The cast turns -1 into 0xFFFFFFFF, the largest u32.
u32 DrEventCallback(void*, _tagDR_EVENT_CODE, void*) { return NotBuiltYet<u32>("DrEventCallback", u32(-1)); }
u32 vcdappPEEventCallback(void*, u64, void*) { return NotBuiltYet<u32>("vcdappPEEventCallback", 0x80000001); }

}  // extern "C"
