// The disc-file loaders and the table of contents, not built yet.
#include "core/vcd/vcd_con.h"
#include "util/not_built.h"

namespace vcd {

// Answers the disc-type, file-loading and table-of-contents calls without opening a file or
// filling the disc data, so the arrays in vcd_state.cpp keep what they held.
u32 find_vcd_type(char*, char*) { return NotBuiltYet<u32>("vcd::find_vcd_type", VCD_TYPE_UNKNOWN); }
i32 get_vcd_info() { return NotBuiltYet<i32>("vcd::get_vcd_info", -1); }
u8 load_vcd_info(const char*, const char*) { return NotBuiltYet<u8>("vcd::load_vcd_info", 0xFF); }
u8 load_vcd_entry(const char*, const char*) { return NotBuiltYet<u8>("vcd::load_vcd_entry", 0xFF); }
u8 load_vcd_lot(const char*, const char*) { return NotBuiltYet<u8>("vcd::load_vcd_lot", 0xFF); }
u8 load_vcd_psd(const char*, const char*) { return NotBuiltYet<u8>("vcd::load_vcd_psd", 0xFF); }
u8 load_tracks_svd() { return NotBuiltYet<u8>("vcd::load_tracks_svd", 0xFF); }
// Answers 1 where the other loaders answer 0xFF, so a caller cannot test them all against one
// value.
u8 load_cd_toc() { return NotBuiltYet<u8>("vcd::load_cd_toc", 1); }
u8 check_karifo() { return NotBuiltYet<u8>("vcd::check_karifo", 0xFF); }
u8 check_cdrom_cdda() { return NotBuiltYet<u8>("vcd::check_cdrom_cdda", 0); }
void set_map_value(u8, u8) { (void)NotBuiltYet<int>("vcd::set_map_value", 0); }

}  // namespace vcd
