// Placeholders of the navigation task's module until its real definitions land.
#include "core/dvd/hw_init.h"
#include "core/dvd/nav_keys.h"
#include "core/dvd/nav_task.h"
#include "core/dvd/parstask.h"
#include "core/dvd/trickmode.h"
#include "util/not_built.h"

// The navigation task's shared state is defined here with its starting values, and the task, timer
// and parser calls do nothing beyond NotBuiltYet. Of these variables only nav_state starts at
// something other than zero, and no function here moves it on. Two small getters do return live
// values.
std::atomic<u32> nav_state{2};
std::atomic<u8> player_state{0};
std::atomic<u16> pgc_domain{0};
std::atomic<u8> disc_error_flag{0};
std::atomic<u8> disc_type{0};
std::atomic<u16> wait_for_button_hl{0};
std::atomic<u8> WAIT_NEXT_CMD{0};
tagNAV_DVD_LOCATION parental_location{};
tagNAV_DVD_LOCATION resume_location{};
tagNAV_DVD_LOCATION stop_location{};
// Both paths start as empty strings.
char rsm_file_path[kResumePathBytes]{};
char rsm_tmp_file_path[kResumePathBytes]{};
u8 save_rsm_on_exit = 0;
u32 wait_decode_done = 0;
u16 pre_stop_pgc_mode = 0;
u8 power_on_flag = 0;
u32 prev_menu_key = 0;
u8 TV_TYPE = 0;
std::atomic<u32> TV_Type_Changed{0};
u8 fParental_Play = 0;
u8 fWaiting_Parental_Play = 0;

void nav_task() { NotBuiltYet("nav_task", 0); }
void CreateNavCmdTimer() { NotBuiltYet("CreateNavCmdTimer", 0); }
void CreateNavTimer() { NotBuiltYet("CreateNavTimer", 0); }
void DisableNavCmdTimer() { NotBuiltYet("DisableNavCmdTimer", 0); }
void DeleteNavCmdTimer() { NotBuiltYet("DeleteNavCmdTimer", 0); }
void DeleteNavTimer() { NotBuiltYet("DeleteNavTimer", 0); }
void clear_nav_timers() { NotBuiltYet("clear_nav_timers", 0); }
void clear_all_timers() { NotBuiltYet("clear_all_timers", 0); }
void init_dvddisptimer() { NotBuiltYet("init_dvddisptimer", 0); }
// The pack parser answers 1 while the PCI and DSI parsers answer 0, so their results cannot be
// tested alike.
int parse_nvpck(const u8*, const u8*) { return NotBuiltYet("parse_nvpck", 1); }
int parse_pci(const u8*) { return NotBuiltYet("parse_pci", 0); }
int parse_dsi(const u8*) { return NotBuiltYet("parse_dsi", 0); }
void uop_prohibited_msg(u32) { NotBuiltYet("uop_prohibited_msg", 0); }
// Returns the current sub-stream number, not a fallback.
u8 spu_get_id() { return gSPUSubStreamID; }
void stop_spu_decode() { NotBuiltYet("stop_spu_decode", 0); }
// The conversion is an atomic load, so the caller gets a snapshot that another task may outdate at
// once.
u32 get_nav_state() { return nav_state; }
int start_drive(u32) { return NotBuiltYet("start_drive", 0); }
