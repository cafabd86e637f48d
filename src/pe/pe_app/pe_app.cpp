// Creation and deletion of the presentation-engine object: the platform, the
// two displays and the secondary display's decode window, the graphics
// extension with its three layers, and the engine's two mutexes.
#include "pe/pe_app/pe_app.h"

#include <atomic>
#include <cstring>
#include <new>

#include "decoder/bdvd.h"
#include "decoder/bdvd_audio.h"
#include "os/os.h"
#include "pe/pe_app/pe_app_internal.h"
#include "util/env.h"
#include "util/log.h"

// The push playback device opens the display itself when no engine did,
// from a host thread of its own.
std::atomic<bdvd_display*> WexaDisplay{nullptr};
extern "C" {
bdvd_display* WexaDisplay1 = nullptr;
bdvd_decode_window* WexaDecodeWindowDisplay1 = nullptr;
struct _IDirectFB* pDfb = nullptr;
u32 g_bdvdMutex = 0;
bdvd_dfb_ext_layer* dfb_spu_graphics_layer = nullptr;
void* pvPayloadBuffer = nullptr;
}

namespace {

// One engine per process.
std::atomic<bool> s_created{false};

// The secondary display's format for each platform format of the primary
// display, and whether the component output follows it there (the primary
// display cannot carry component video in that format).
struct SecondaryFormat {
    bdvd_video_format_e format;
    bool moveComponent;
};
constexpr SecondaryFormat kSecondaryFormat[] = {
    {bdvd_video_format_480i, false},  {bdvd_video_format_ntsc_japan, false},
    {bdvd_video_format_576i, false},  {bdvd_video_format_pal_m, false},
    {bdvd_video_format_pal_n, false}, {bdvd_video_format_pal_nc, false},
    {bdvd_video_format_secam, false}, {bdvd_video_format_480i, false},  // 480p
    {bdvd_video_format_576i, false},  {bdvd_video_format_480i, false},  // 576p, 1080i
    {bdvd_video_format_576i, false},  {bdvd_video_format_480i, true},   // 1080i50, 1080p60
    {bdvd_video_format_480i, true},   {bdvd_video_format_480i, true},   // 1080p24, 1080p30
    {bdvd_video_format_480i, false},  {bdvd_video_format_576i, false},  // 720p, 720p50
    {bdvd_video_format_576i, true},   {bdvd_video_format_576i, true},   // 1080p25, 1080p50
};
constexpr u32 kSecondaryFormats = sizeof kSecondaryFormat / sizeof kSecondaryFormat[0];
static_assert(kSecondaryFormats == 18);

// Both displays to the initial format at creation, the outputs
// the primary display cannot drive in it handed to the secondary one. False
// only for a format the secondary display cannot follow.
bool ConfigureDisplays(_tagPE_ICONFIGURE_VIDEO_FORMAT initialFormat) {
    bdvd_display_settings disp0{};
    bdvd_display_settings disp1{};
    (void)bdvd_display_get(WexaDisplay, &disp0);
    (void)bdvd_display_get(WexaDisplay1, &disp1);

    if (disp0.composite) {
        disp1.composite = disp0.composite;
        disp0.composite = nullptr;
    }
    if (disp0.svideo) {
        disp1.svideo = disp0.svideo;
        disp0.svideo = nullptr;
    }

    if (initialFormat == PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO)
        initialFormat = PE_ICONFIGURE_VIDEO_FORMAT_1080I;
    disp0.format = PE2bdvd_VideoFormat(initialFormat);
    AppLog("%s: initialFormat is %d, disp0.format is %d\n", "PECreate", static_cast<int>(initialFormat),
           static_cast<int>(disp0.format));

    const u32 code = static_cast<u32>(disp0.format);
    if (code >= kSecondaryFormats) {
        AppLog("%s: invalid initial format given\n", "PECreate");
        return false;
    }
    disp1.format = kSecondaryFormat[code].format;
    if (kSecondaryFormat[code].moveComponent && disp0.component) {
        disp1.component = disp0.component;
        disp0.component = nullptr;
    }

    // Display 1 first: it gives the moved outputs up before display 2 takes them.
    if (bdvd_display_set(WexaDisplay, &disp0) != bdvd_ok) AppLog("bdvd_display0_set failed");
    if (bdvd_display_set(WexaDisplay1, &disp1) != bdvd_ok) AppLog("bdvd_display1_set failed");
    return true;
}

void CloseLayer(bdvd_dfb_ext_layer*& layer) {
    if (!layer) return;
    (void)bdvd_dfb_ext_layer_close(layer);
    layer = nullptr;
}

// Everything PECreate made, in the order the deletion and the unwinding share;
// each item only when it exists. The PTS monitor is stopped by the caller.
void TearDown(tagPEHANDLE* pe) {
    if (pe) {
        if (pe->semEvent) {
            (void)OS_SemDelete(pe->semEvent);
            pe->semEvent = 0;
        }
        if (pe->semBdvdMutex) {
            (void)OS_SemDelete(pe->semBdvdMutex);
            pe->semBdvdMutex = 0;
        }
        g_bdvdMutex = 0;
        CloseLayer(pe->pPGLayer);
        CloseLayer(pe->pIGLayer);
        CloseLayer(pe->pSPULayer);
    }
    dfb_spu_graphics_layer = nullptr;
    if (pDfb) {
        bdvd_dfb_ext_close();
        pDfb = nullptr;
    }
    if (pe) {
        if (pe->pLoaderCaps) OS_MemFree(pe->pLoaderCaps);
        OS_MemFree(pe);
    }
    if (WexaDecodeWindowDisplay1) {
        (void)bdvd_decode_window_close(WexaDecodeWindowDisplay1);
        WexaDecodeWindowDisplay1 = nullptr;
    }
    if (WexaDisplay1) {
        (void)bdvd_display_close(WexaDisplay1);
        WexaDisplay1 = nullptr;
    }
    if (WexaDisplay) {
        (void)bdvd_display_close(WexaDisplay);
        WexaDisplay = nullptr;
    }
    bdvd_uninit();
    s_created = false;
}

bdvd_dfb_ext_layer* OpenLayer(bdvd_dfb_ext_layer_kind kind, const char* failure) {
    bdvd_dfb_ext_layer* layer = bdvd_dfb_ext_layer_open(kind);
    if (!layer) AppLog("%s", failure);
    return layer;
}

}  // namespace

extern "C" u32 PECreate(void** out, _tagPE_ICONFIGURE_VIDEO_FORMAT initialFormat) {
    if (!out) {
        AppLog("PECreate: PE_FAILURE, null handle pointer given");
        return PE_FAILURE;
    }
    if (s_created.exchange(true)) return PE_FAILURE;
    (void)bdvd_init(bdvd_init_engine);

    void* memory = OS_MemAlloc(sizeof(tagPEHANDLE));
    if (!memory) {
        TearDown(nullptr);
        *out = nullptr;
        return PE_FAILURE;
    }
    auto* pe = new (memory) tagPEHANDLE{};

    WexaDisplay = bdvd_display_open(bdvd_display_primary);
    if (!WexaDisplay) AppLog("PECreate: bdvd_display_open for primary failed!");
    WexaDisplay1 = bdvd_display_open(bdvd_display_secondary);
    if (!WexaDisplay1) AppLog("PECreate: bdvd_display_open for secondary failed!");
    WexaDecodeWindowDisplay1 = bdvd_decode_window_open(bdvd_decode_window_secondary_display, WexaDisplay1);
    bdvd_decode_window_settings window{};
    if (WexaDecodeWindowDisplay1 && bdvd_decode_window_get(WexaDecodeWindowDisplay1, &window) == bdvd_ok) {
        window.layer = 0;
        window.restore_flag = 0;
        (void)bdvd_decode_window_set(WexaDecodeWindowDisplay1, &window);
    }

    bool ok = initialFormat == PE_ICONFIGURE_VIDEO_FORMAT_INVALID || ConfigureDisplays(initialFormat);

    if (ok) {
        pDfb = bdvd_dfb_ext_open(EnvIsSet("MemoryMode256MB") ? 12 : 256);
        pe->pPGLayer = OpenLayer(bdvd_dfb_ext_layer_pg, "PECreate -- COULD NOT OPEN PG DISPLAY LAYER!");
        pe->pIGLayer = OpenLayer(bdvd_dfb_ext_layer_ig, "PECreate -- COULD NOT OPEN IG DISPLAY LAYER!");
        pe->pSPULayer = OpenLayer(bdvd_dfb_ext_layer_subpicture,
                                  "PECreate -- COULD NOT OPEN HDDVD/DVD SPU DISPLAY LAYER!");
        dfb_spu_graphics_layer = pe->pSPULayer;

        pe->semBdvdMutex = OS_SemBCreate(0, 1);
        g_bdvdMutex = pe->semBdvdMutex;
        pe->semEvent = OS_SemBCreate(0, 1);
        ok = pe->semBdvdMutex && pe->semEvent;
    }
    if (!ok) {
        TearDown(pe);
        *out = nullptr;
        return PE_FAILURE;
    }
    *out = pe;
    return PE_SUCCESS;
}

extern "C" u32 PEDelete(void* handle) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) return PE_INVALID_HANDLE;
    (void)PEKillPtsMonTaskThread(pe);
    PeForgetPlaceholder(pe);
    TearDown(pe);
    return PE_SUCCESS;
}

extern "C" u32 PECreateiConfigure(void* handle) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) return PE_INVALID_HANDLE;
    pe->hIConfigure = localPECreateiConfigure(pe);
    return pe->hIConfigure ? PE_SUCCESS : PE_FAILURE;
}

extern "C" u32 PEDeleteiConfigure(void* handle) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) return PE_INVALID_HANDLE;
    if (pe->hIConfigure) {
        (void)localPEDeleteiConfigure(pe->hIConfigure);
        pe->hIConfigure = nullptr;
    }
    // The configuration closes them too; a failed creation may have left them open.
    bdvd_audio_output_close();
    return PE_SUCCESS;
}
