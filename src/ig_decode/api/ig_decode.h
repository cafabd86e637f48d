// The BD interactive-graphics decoder (menus, buttons, pop-ups) as the
// presentation engine and stream control use it. Results are IG status
// words: 0x70000 success.
//
#pragma once

#include "util/types.h"

struct _IDirectFB;
struct _IDirectFBDisplayLayer;
struct tag_IGInfo;
// What a button's activation hands the navigator with events 6 and 7 and gets
// back with IGButtonActivateComplete.
struct IGActivation;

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

// Events of the decoder, reported on its own tasks and timers.
enum : u32 {
    IG_EVENT_ICS_INVALID = 1,
    IG_EVENT_ACTIVATE_PAGE = 2,           // IG_PAGE_SELECT
    IG_EVENT_SELECT_BUTTON = 3,           // the button record, or null
    IG_EVENT_ACTIVATE_PAGE_REPORTED = 4,  // as 2, a page asked for and not shown
    IG_EVENT_SELECT_BUTTON_SILENT = 5,    // as 3, without the selection sound
    IG_EVENT_BUTTON_ACTIVATED = 6,        // IG_BUTTON_ACTIVATE
    IG_EVENT_RUN_COMMANDS = 7,            // IG_BUTTON_ACTIVATE
    IG_EVENT_USER_TIMEOUT = 8,
};

// 0x70000: accepted.
typedef u32 (*IG_EVENT_CALLBACK)(void* context, u32 code, void* data);

// The argument of events 2 and 4: the activated page (null: none is active)
// and the receiver's answer, its selected-button register.
struct IG_PAGE_SELECT {
    void* page;
    u32 answer;
};

// The argument of events 6 and 7.
struct IG_BUTTON_ACTIVATE {
    void* button;
    IGActivation* activation;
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
// The low 16 bits of `button` are the id.
u32 IGButtonDisable(tag_IGInfo* decoder, u32 button);
u32 IGButtonEnable(tag_IGInfo* decoder, u32 button);
// type 0: by button id, 1: by numeric select value.
u32 IGButtonSelect(tag_IGInfo* decoder, u32 value, u32 type);
// page: the low 8 bits the page id, negative without out-effects; flags: bit 0
// sets the page, bit 1 the button.
u32 IGSetButtonPage(tag_IGInfo* decoder, u32 button, i32 page, u32 flags);
// The record of events 6 and 7, handed back.
u32 IGButtonActivateComplete(tag_IGInfo* decoder, IGActivation* activation);
u32 IGAnimateActivatedButton(tag_IGInfo* decoder, IGActivation* activation);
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

// The shared run-length decoder and colour conversions (bd_graphics) under
// the IG names; the mismatch log line names IGRLEDecode.
u32 IGRLEDecode(const u8* source, u32 length, u8* destination, u32 expected, u32 pitch, u32 width,
                u32 height);
u32 IGMakeARGBfromYCrCb601(u8 y, u8 cr, u8 cb, u8 t);
u32 IGMakeARGBfromYCrCb709(u8 y, u8 cr, u8 cb, u8 t);

}  // extern "C"
