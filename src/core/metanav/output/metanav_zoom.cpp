// Zoom with panning, run on the command task for the zoom command: the source
// window shrinks to 1/level of the picture, stays centred across a change of
// level and pans by a tenth of the picture.
#include <algorithm>
#include <array>

#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

enum : u32 { kPanUp = 1, kPanDown = 2, kPanLeft = 3, kPanRight = 4 };

struct PictureSize {
    i32 width;
    i32 height;
};

constexpr PictureSize kSD480{720, 480}, kSD576{720, 576}, kHD720{1280, 720}, kHD1080{1920, 1080};

// Picture size by host video format; 17 (HDMI automatic) has none.
constexpr std::array<PictureSize, 21> kPictureOf{
    kSD480, kSD480, kSD576, kSD480, kSD480,  kSD480,  kSD576,  kHD1080, kHD1080,
    kHD720, kHD720, kHD720, kHD720, kHD1080, kHD1080, kHD1080, kHD1080, PictureSize{0, 0},
    kSD480, kSD576, kSD576};

// Keeps a window of `extent` inside a picture of `whole`: recentring from a
// deeper zoom would otherwise move it before the start or past the end.
i32 Inside(i32 origin, i32 extent, i32 whole) { return std::clamp(origin, 0, whole - extent); }

}  // namespace

u32 cMetaNav::ProcessZoom(tagZEBU_ZOOM_LEVEL level, tagZEBU_ZOOM_DIRECTION direction) {
    if (level < 1 || level > 4) {
        AppLog("cMetaNav::%s Invalid zoom level. \n", "ProcessZoom");
        return 1;
    }
    // A DVD menu highlight would no longer match its buttons.
    if (IsSubpicHighlightOn() == 1) return 0;

    tagZEBU_VIDEO_ATTR attributes{};
    if (!m_MediaNav.load() || GetPrimaryVideoAttributes(0, &attributes) != 0) {
        AppLog("cMetaNav::%s Failed to get attributes \n", "ProcessZoom");
        return 1;
    }
    const PictureSize picture =
        attributes.videoFormat < kPictureOf.size() ? kPictureOf[attributes.videoFormat] : PictureSize{0, 0};
    if (picture.width == 0) {
        AppLog("PslExternalPrivateDVDZoom: Invalid Video Resolution");
        return 1;
    }

    const tagZEBU_ZOOM_LEVEL previous = m_ZoomLevel;
    _tagZEBU_SCALING_RECT source{};
    _tagZEBU_SCALING_RECT destination{};
    if (level == 1) {
        m_ZoomX = 0;
        m_ZoomY = 0;
    } else {
        const i32 W = picture.width;
        const i32 H = picture.height;
        const i32 L = static_cast<i32>(level);
        const i32 P = static_cast<i32>(previous);
        const i32 w = W / L;
        const i32 h = H / L;
        i32 x = Inside(m_ZoomX + (W / P - w) / 2, w, W);
        i32 y = Inside(m_ZoomY + (H / P - h) / 2, h, H);
        switch (direction) {
            case kPanUp:
                y = std::max(y - H / 10, 0);
                break;
            case kPanDown:
                y = std::min(y + H / 10, H - h);
                break;
            case kPanLeft:
                x = std::max(x - W / 10, 0);
                break;
            case kPanRight:
                x = std::min(x + W / 10, W - w);
                break;
            default:
                break;
        }
        m_ZoomX = static_cast<u16>(x);
        m_ZoomY = static_cast<u16>(y);
        source = {static_cast<u32>(x), static_cast<u32>(y), static_cast<u32>(w), static_cast<u32>(h)};
    }

    if (ScaleSourceWindowToDestination(1, &source, &destination) != 0) {
        AppLog("cMetaNav::ProcessCommands -- ZEBU_COMMAND_ZOOM FAIL!");
        return 1;
    }
    (void)UsrSendStatusEvent(USR_EVENT_ZOOM_ON, level, previous);
    m_ZoomLevel = level;
    return 0;
}
