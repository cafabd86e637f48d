// The keys of every playback mode, not built yet.
#include "core/vcd/pbc.h"
#include "util/not_built.h"

namespace vcd {

// Answers the key handlers, selection, time search, shuffle and location play without acting on
// them. Their parameters are unnamed because none is read, and no playback state changes here.
void pbc_key_proc(const VcdMessage&) { (void)NotBuiltYet<int>("vcd::pbc_key_proc", 0); }
void pbc_key_proc_play(tagNAV_COMMAND, uintptr_t, uintptr_t) {
    (void)NotBuiltYet<int>("vcd::pbc_key_proc_play", 0);
}
void pbc_key_proc_play_play() { (void)NotBuiltYet<int>("vcd::pbc_key_proc_play_play", 0); }
void pbc_key_proc_stop(tagNAV_COMMAND, uintptr_t, uintptr_t) {
    (void)NotBuiltYet<int>("vcd::pbc_key_proc_stop", 0);
}
void pbc_key_proc_end(tagNAV_COMMAND, uintptr_t, uintptr_t) {
    (void)NotBuiltYet<int>("vcd::pbc_key_proc_end", 0);
}
void pbc_key_proc_halt(tagNAV_COMMAND, uintptr_t, uintptr_t) {
    (void)NotBuiltYet<int>("vcd::pbc_key_proc_halt", 0);
}
// Answers 1 whatever number is passed, so the result says nothing about the selection.
u8 pbc_make_selection(u8) { return NotBuiltYet<u8>("vcd::pbc_make_selection", 1); }
void pbc_timesearch(i32, u32) { (void)NotBuiltYet<int>("vcd::pbc_timesearch", 0); }
void pbc_shuffle() { (void)NotBuiltYet<int>("vcd::pbc_shuffle", 0); }
// The location is neither read nor released here; it stays with the caller.
void play_location(tagNAV_VCD_LOCATION*) { (void)NotBuiltYet<int>("vcd::play_location", 0); }

}  // namespace vcd
