// The video mode of the VOB set up last takes effect: the display's aspect
// handling for the picture, the source aspect, and the host is told.
#include <algorithm>
#include <array>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_event.h"
#include "core/dvd/pgc/pgc_play.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kSprmVideoConfig = 14;
constexpr u8 kWide = 3;
constexpr u8 kResolutionIgnored = 3;

// Bits 1-0 of the first video attribute byte.
enum : u8 { PERMIT_BOTH = 0, PERMIT_PAN_SCAN = 1, PERMIT_LETTERBOX = 2 };
// Bits 11-8 of SPRM 14: the 4:3 display's preference.
enum : u8 { PREFER_PAN_SCAN = 1, PREFER_LETTERBOX = 2 };
// Aspect-ratio codes of the output configuration.
constexpr u32 ASPECT_4X3_PAN_SCAN = 0;
constexpr u32 ASPECT_4X3_LETTERBOX = 1;
constexpr u32 ASPECT_16X9 = 3;

// A 16:9 picture on a 4:3 display: what the picture permits and the display
// prefers decide; any other pairing falls back to the display setting.
struct AspectRow {
    u8 permitted;
    u8 preference;
    u32 code;
};
constexpr std::array kWidePictureOn4x3{
    AspectRow{PERMIT_LETTERBOX, PREFER_LETTERBOX, ASPECT_4X3_LETTERBOX},
    AspectRow{PERMIT_LETTERBOX, PREFER_PAN_SCAN, ASPECT_4X3_LETTERBOX},
    AspectRow{PERMIT_BOTH, PREFER_LETTERBOX, ASPECT_4X3_LETTERBOX},
    AspectRow{PERMIT_PAN_SCAN, PREFER_PAN_SCAN, ASPECT_4X3_PAN_SCAN},
    AspectRow{PERMIT_PAN_SCAN, PREFER_LETTERBOX, ASPECT_4X3_PAN_SCAN},
    AspectRow{PERMIT_BOTH, PREFER_PAN_SCAN, ASPECT_4X3_PAN_SCAN},
};

// The display aspect setting as a code: 0, 1, 2 and 4 as they are, others wide.
u32 SettingCode(u8 setting) { return setting <= 2 || setting == 4 ? u32{setting} : ASPECT_16X9; }

}  // namespace

void change_video_mode() {
    video_mode[0] = temp_video_mode[0];
    video_mode[1] = temp_video_mode[1];
    const u8 preference = get_sprm(kSprmVideoConfig) >> 8 & 0x0F;
    if (zoom_on) {
        LX = P_H_SIZE / 4;
        LY = P_V_SIZE / 4;
        zoom_on = 0;
    }
    if ((video_mode[1] >> 3 & 0x07) == kResolutionIgnored) return;

    const bool wide = (video_mode[0] >> 2 & 0x03) == kWide;
    const u8 permitted = video_mode[0] & 0x03;
    const auto row = std::ranges::find_if(kWidePictureOn4x3, [&](const AspectRow& r) {
        return r.permitted == permitted && r.preference == preference;
    });
    const bool fromTable = wide && row != kWidePictureOn4x3.end();
    const u8 setting = dvd_system_params.aspect_ratio;
    const u32 code = fromTable ? row->code : SettingCode(setting);
    if (PEiConfigureSetAspectRatio(tPE, code, 1) != 0) AppLog("PEiConfigureSetAspectRatio() -- FAILED");
    (void)PEiStreamCtrlSetVideoSrcAspectRatio(tPE, wide ? 3 : 2);
    NavReport({USR_EVENT_VIDEO_SETUP, fromTable ? code : setting, 0, 0}, "src/core/dvd/hw_init", __LINE__);
}
