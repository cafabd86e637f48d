// The presentation-engine object: the root of the presentation engine and its
// stream control. One exists per process; every PE and stream-control call
// takes its handle.
//
// The engine core builds it in steps (PECreate, PERegisterForEvents,
// PECreateiConfigure, PESetLoaderCapabilities, PECreateiStreamCtrl) and takes
// it down in the reverse order (PEDetachEvent, PEDeleteiStreamCtrl,
// PEDeleteiConfigure, PEDelete). PEDelete deletes neither sub-handle.
//
// Decisions recorded here:
// - The PE handle travels as void* (the form every caller of the interface
//   uses); it points to a tagPEHANDLE.
// - PERegisterForEvents takes the mask as one u64; callers that describe it as
//   a low and a high word pass the combined value.
#pragma once

#include <atomic>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_graphics.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/callback_calls.h"
#include "util/types.h"

struct tagICONFIGUREHANDLE;
struct tagISTREAMCTRLHANDLE;
class cPayloadManager;

enum { PE_EVENT_SLOTS = 3 };

// Built in OS_MemAlloc memory by PECreate, every field zero.
struct tagPEHANDLE {
    tagICONFIGUREHANDLE* hIConfigure;  // set by PECreateiConfigure
    // The real handle or the placeholder block. Atomic: the configuration's
    // tasks (the audio poll among them) read it while the engine core creates
    // stream control.
    std::atomic<tagISTREAMCTRLHANDLE*> hIStreamCtrl;
    u32 semEvent;                        // guards the three callback slots
    PE_EVENT_CALLBACK pfnEventCallback[PE_EVENT_SLOTS];
    void* pEventContext[PE_EVENT_SLOTS];
    u64 ullEventMask[PE_EVENT_SLOTS];
    CallbackCalls eventCalls[PE_EVENT_SLOTS];  // a detach waits for the slot's calls to end
    u32 semBdvdMutex;               // serialises every platform decoder and playback call
    bdvd_dfb_ext_layer* pPGLayer;   // graphics layer 4
    bdvd_dfb_ext_layer* pIGLayer;   // graphics layer 5
    bdvd_dfb_ext_layer* pSPULayer;  // graphics layer 3
    u32* pLoaderCaps;               // five words copied by PESetLoaderCapabilities, or null
};

// Words of the drive loader's capability record.
enum { PE_LOADER_CAPS_WORDS = 5, PE_LOADER_CAPS_FAST_START = 3 };

// The payload pool: one platform playback buffer cut into equal payloads.
enum : u32 {
    PE_PAYLOAD_SIZE = 49152,
    PE_PAYLOAD_COUNT_MODE5 = 181,  // video memory mode 5
    PE_PAYLOAD_COUNT = 110,        // every other mode
    PE_PAYLOAD_BUFFER_KIND = 11
};

// Platform display 1 (primary). Written by PECreate/PEDelete, and by the push
// playback device when no engine opened it; its readers load it.
extern std::atomic<bdvd_display*> WexaDisplay;

extern "C" {

// Process-wide state of the engine object. Written by PECreate/PEDelete on
// the engine core's thread, before and after any task that reads them.
extern bdvd_display* WexaDisplay1;                    // platform display 2 (secondary)
extern bdvd_decode_window* WexaDecodeWindowDisplay1;  // decode window 3, on WexaDisplay1
extern struct _IDirectFB* pDfb;                       // the platform's graphics extension
extern u32 g_bdvdMutex;                               // copy of tagPEHANDLE::semBdvdMutex
extern bdvd_dfb_ext_layer* dfb_spu_graphics_layer;    // copy of tagPEHANDLE::pSPULayer
extern void* pvPayloadBuffer;                         // the payload pool's memory

// ---- the object -------------------------------------------------------------

// 0 and the handle in *out; PE_FAILURE and a null *out on a failure (nothing
// is left behind). While an engine exists: PE_FAILURE, *out untouched.
[[nodiscard]] u32 PECreate(void** out, _tagPE_ICONFIGURE_VIDEO_FORMAT initialFormat);
// PE_INVALID_HANDLE for null, else 0.
u32 PEDelete(void* pe);

// PE_FAILURE when the configuration handle cannot be made.
[[nodiscard]] u32 PECreateiConfigure(void* pe);
u32 PEDeleteiConfigure(void* pe);  // always 0; pe must be valid

// Payload pool, loader mode, stream-control handle, PTS monitor; PE_FAILURE
// leaves none of them.
[[nodiscard]] u32 PECreateiStreamCtrl(void* pe);
u32 PEDeleteiStreamCtrl(void* pe);  // always 0; pe must be valid

// The placeholder stream-control block between two navigations.
[[nodiscard]] u32 PECreateFakeiStreamCtrl(void* pe);
u32 PEDeleteFakeiStreamCtrl(void* pe);

// Copies the five words; a second call replaces the copy.
[[nodiscard]] u32 PESetLoaderCapabilities(void* pe, const u32* pLoaderCaps);

// 0; PE_OBJECT_MISSING without playback memory; PE_FAILURE without a manager
// (the memory then stays until PEDeletePayload).
[[nodiscard]] u32 PECreatePayload(void);
void PEDeletePayload(void);

// The PTS monitor (environment "bdvd_show_av_pts"): both always 0.
u32 PECreatePtsMonTaskThread(void* pe);
u32 PEKillPtsMonTaskThread(void* pe);
u32 PEDbgTogglePtsMon(void);  // for the host: flips the enabled flag

// ---- events -----------------------------------------------------------------

// 0; PE_INVALID_HANDLE for null; PE_FAILURE when all three slots are taken.
[[nodiscard]] u32 PERegisterForEvents(void* pe, PE_EVENT_CALLBACK fn, u64 mask, void* context);
// 0; PE_INVALID_HANDLE for null; PE_FAILURE when no slot holds fn.
u32 PEDetachEvent(void* pe, PE_EVENT_CALLBACK fn);
// The result of the first callback whose mask meets the event (called on
// this thread, outside the registry's lock); PE_FAILURE when none does.
u32 peSendEvent(void* pe, u64 event, void* data);

}  // extern "C"
