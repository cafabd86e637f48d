// The BD interactive-graphics decoder (menus, buttons, pop-ups) as the
// presentation engine and stream control use it. Results are IG status
// words: 0x70000 success.
//
// Not built yet: the user operations, IGReset and the
// queries log "<name>: not built yet" and fail (0x70001, or 0 for the
// queries).
#pragma once

#include "util/types.h"

struct _IDirectFB;
struct _IDirectFBDisplayLayer;
struct tag_IGInfo;

extern "C" {

enum : u32 {
    IG_STATUS_OK = 0x70000,
    IG_STATUS_FAILURE = 0x70001,
    IG_STATUS_RUN_REFUSED = 0x70002,  // IGRun while neither created nor stopped
    IG_STATUS_NOT_RUNNING = 0x70006,
    IG_STATUS_NOT_STOPPED = 0x70007,  // IGDelete on a running decoder
    IG_STATUS_INVALID_HANDLE = 0x70008,
    IG_STATUS_NOTHING = 0x70009,       // no active page, no selected button
    IG_STATUS_NO_INTERFACE = 0x7000A,  // missing DirectFB interface, layer or composition
};

// Events 1 to 8 of the decoder, reported on its own tasks; 0x70000: accepted.
typedef u32 (*IG_EVENT_CALLBACK)(void* context, u32 code, void* data);

// The argument of events 2 and 4: the activated page (null: none is active)
// and the receiver's answer, its selected-button register.
struct IG_PAGE_SELECT {
    void* page;
    u32 answer;
};

u32 IGCreate(tag_IGInfo** out, u32 width, u32 height, struct _IDirectFB* dfb,
             struct _IDirectFBDisplayLayer* layer, bool stereo);
u32 IGDelete(tag_IGInfo* decoder);
u32 IGAttachEvent(tag_IGInfo* decoder, void* context, IG_EVENT_CALLBACK callback);
u32 IGDetachEvent(tag_IGInfo* decoder);
// A piece of IG PES data of the base view or (2-plane runs) the dependent view.
u32 IGAddData(tag_IGInfo* decoder, const u8* data, u32 length, bool dependent);
u32 IGRun(tag_IGInfo* decoder, bool stereo);
u32 IGStop(tag_IGInfo* decoder);
u32 IGSynchronize(tag_IGInfo* decoder, u32 flag);
// time: 45 kHz.
u32 IGUpdateTimeStamp(tag_IGInfo* decoder, u32 time);

// User operations.
u32 IGPopupOn(tag_IGInfo* decoder);
u32 IGPopupOff(tag_IGInfo* decoder);
u32 IGButtonUp(tag_IGInfo* decoder);
u32 IGButtonDown(tag_IGInfo* decoder);
u32 IGButtonLeft(tag_IGInfo* decoder);
u32 IGButtonRight(tag_IGInfo* decoder);
u32 IGButtonActivate(tag_IGInfo* decoder);
u32 IGResetUserTimeout(tag_IGInfo* decoder);
u32 IGReset(tag_IGInfo* decoder);
u32 IGButtonDisable(tag_IGInfo* decoder, u16 button);
u32 IGButtonEnable(tag_IGInfo* decoder, u16 button);
u32 IGButtonSelect(tag_IGInfo* decoder, u16 button, u32 flag);
u32 IGSetButtonPage(tag_IGInfo* decoder, u32 page, u32 argument2, u8 flag);
u32 IGButtonActivateComplete(tag_IGInfo* decoder, u32 argument);
u32 IGAnimateActivatedButton(tag_IGInfo* decoder, u32 argument);
// 0 shows the plane, 1 hides it.
u32 IGShowHide(tag_IGInfo* decoder, u32 value);

// 1 when a button is selected, else 0.
u32 IGIsButtonSelected(tag_IGInfo* decoder);
// 1 while the pop-up menu is shown, else 0.
u32 IGIsPopupOn(tag_IGInfo* decoder);
// 0x70000 and the stream's UI model byte (bit 6: pop-up model); 0x70001 no
// stream parsed; 0x70008 null decoder.
u32 IGGetStreamAndUIModel(tag_IGInfo* decoder, u8* model);
u32 IGSetColorSpace(tag_IGInfo* decoder, u32 space);

// The PG decoder's run-length decoder and colour conversions under the IG
// names (pg_decode/pg_rle.h), defined by the same code; the mismatch log line
// names IGRLEDecode.
u32 IGRLEDecode(const u8* source, u32 length, u8* destination, u32 expected, u32 pitch, u32 width,
                u32 height);
u32 IGMakeARGBfromYCrCb601(u8 y, u8 cr, u8 cb, u8 t);
u32 IGMakeARGBfromYCrCb709(u8 y, u8 cr, u8 cb, u8 t);

}  // extern "C"
