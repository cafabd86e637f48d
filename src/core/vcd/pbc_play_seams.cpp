// The play requests to the disc reader and the stream set-up, not built yet.
#include "core/vcd/pbc.h"
#include "util/not_built.h"

namespace vcd {

u16 pbc_track_play(u16, u16) { return NotBuiltYet<u16>("vcd::pbc_track_play", 0xFFFF); }
u16 pbc_entry_play(u16, u16) { return NotBuiltYet<u16>("vcd::pbc_entry_play", 0xFFFF); }
u16 pbc_seg_play(u16) { return NotBuiltYet<u16>("vcd::pbc_seg_play", 0xFFFF); }
void pbc_fe_playcd_req(u8, u8, u8, const u8*, const u8*) {
    (void)NotBuiltYet<int>("vcd::pbc_fe_playcd_req", 0);
}
void pbc_fe_playcd(u8, u32, u8) { (void)NotBuiltYet<int>("vcd::pbc_fe_playcd", 0); }
void cd_set_req(u8, u8) { (void)NotBuiltYet<int>("vcd::cd_set_req", 0); }
void update_audio_stream(u8) { (void)NotBuiltYet<int>("vcd::update_audio_stream", 0); }
void set_audio_mono_mode() { (void)NotBuiltYet<int>("vcd::set_audio_mono_mode", 0); }

}  // namespace vcd
