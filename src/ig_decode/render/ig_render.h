// The calls the IG decoder's loaders, drawing, renderer, buttons, effects and
// time-outs make of one another. Everything here runs with the locks its
// comment names already held by the caller.
#pragma once

#include <directfb.h>

#include "ig_decode/api/ig_info.h"
#include "ig_decode/model/ig_model.h"

// Button states.
constexpr u32 kIgButtonHidden = 0;
constexpr u32 kIgButtonNormal = 1;
constexpr u32 kIgButtonSelected = 2;
constexpr u32 kIgButtonActivated = 3;

// Ids from here on name no button; a page's default activated button may
// also be one of the two values below.
constexpr u16 kIgButtonIdLimit = 0x1FE0;
constexpr u16 kIgNoButton = 0xFFFF;
constexpr u16 kIgSelectedButton = 0xFFFE;

// IGRenderButtonMove directions: the left, right, upper or lower neighbour.
constexpr u32 kIgMoveLeft = 0;
constexpr u32 kIgMoveRight = 1;
constexpr u32 kIgMoveUp = 2;
constexpr u32 kIgMoveDown = 3;

// IGRenderButton / IGGraphicsRenderButton modes.
constexpr int kIgDrawButton = 0;
constexpr int kIgClearButton = 1;

struct IGActivation {
    tag_InteractiveCompositionSegment* composition;
    _tag_Button* button;
    IGPage* page;
    // A page update may replace the button records while the navigator
    // holds this: the completion finds the button again by its id.
    u16 buttonId;
};

// An activation of `button` on what is shown now; null (logged by the
// caller) when there is no memory. Freed with IGFreeActivation.
IGActivation* IGNewActivation(tag_IGInfo* info, _tag_Button* button);
void IGFreeActivation(IGActivation* activation);

// Buttons of a page, in group order then button order.
_tag_Button* IGFindButton(IGPage* page, u16 buttonId);
_tag_Button* IGFindButtonByNumber(IGPage* page, u16 numericSelectValue);
// The group a button of `page` lies in.
IGButtonOverlapGroup* IGButtonGroup(IGPage* page, const _tag_Button* button);
// States 1 to 3 with that state's start object; state 0 leaves the object.
void IGSetButtonState(_tag_Button* button, u32 state);
// Every button of `page` hidden, with no object.
void IGHidePageButtons(IGPage* page);

// Loaders, on the parse task (ig_parse_ics.cpp, ig_parse_object.cpp).
u32 IGLoadICS(tag_IGInfo* info, const u8* body, u32 length, u32 pts, u8 ptsDtsFlags, bool dependent);
u32 IGLoadObject(tag_IGInfo* info, const u8* body, u32 length, bool dependent);
// Every palette back to version 0 with every colour byte 0xFF (epoch start,
// flush; ig_parse_flush.cpp).
void IGResetAllPalettes(tag_IGInfo* info);

// Drawing, under the Blit lock (ig_graphics_*.cpp).
u32 IGGraphicsSetPalette(tag_IGInfo* info, tag_Palette* palette);
u32 IGGraphicsClearButton(tag_IGInfo* info, _tag_Button* button, bool dependent);
u32 IGGraphicsSetFlipRegion(tag_IGInfo* info, int x1, int y1, int x2, int y2);
u32 IGGraphicsClearFlipRegion(tag_IGInfo* info);
u32 IGAddtoCleanupList(tag_IGInfo* info, int x, int y, int width, int height, bool dependent);
u32 IGGraphicsCreateLUT8Surface(tag_IGInfo* info, DFBSurfaceDescription* description,
                                tag_Object_Definition_Segment* object, bool dependent);
u32 IGGraphicsRenderButton(tag_IGInfo* info, _tag_Button* button, int mode, bool dependent);
u32 IGGraphicsDrawCompObj(tag_IGInfo* info, tag_CompositionObject* object, int clear, bool dependent);

// Presentation, under the ICS lock (ig_render_*.cpp).
void IGFreeICS(tag_InteractiveCompositionSegment* ics);
void IGICSReset(tag_IGInfo* info);
u32 RenderICS(tag_IGInfo* info, IGRenderMessage* message);
// Also under the Blit lock.
u32 IGRenderHelper(tag_IGInfo* info, IGPage* page, bool inEffects);
u32 IGUpdateOverOldPAGE(IGPage* newPage, IGPage* currentPage);
// IG_EVENT_ACTIVATE_PAGE for `page` (null: none); the navigator's answer,
// its selected-button register (kIgNoButton when it gives none).
u16 IGSendActivatePage(tag_IGInfo* info, IGPage* page);

// Buttons, under the ICS lock (ig_render_button*.cpp).
u32 IGRenderButton(tag_IGInfo* info, _tag_Button* button, int mode);
// Takes the Blit lock itself.
void IGDisableBog(tag_IGInfo* info, IGButtonOverlapGroup* group, u32 count, u16 keep);
u32 IGDoButtonSelection(tag_IGInfo* info, IGPage* page, u16 navigatorButton);
u32 IGToPEButtonSelect(tag_IGInfo* info, _tag_Button* button, bool noSound);
u32 IGToPEButtonActivate(tag_IGInfo* info, _tag_Button* button, IGActivation* activation);
// IG_EVENT_RUN_COMMANDS {button, activation}: the navigator runs the
// button's commands and completes the activation. Without a callback the
// record is freed and 0x70001 returned.
u32 IGToPERunCommands(tag_IGInfo* info, _tag_Button* button, IGActivation* activation);

// The renderer's side of the user operations, on "IGMessengerTask"; each
// takes the ICS lock itself.
u32 IGRenderButtonSelect(tag_IGInfo* info, u16 value, u32 type);
u32 IGButtonSelectAndActivate(tag_IGInfo* info, u16 value, u32 type);
// direction: one of the kIgMove* below, the neighbour the move follows.
u32 IGRenderButtonMove(tag_IGInfo* info, u32 direction);
u32 IGRenderButtonActivate(tag_IGInfo* info);
u32 IGRenderButtonActivateComplete(tag_IGInfo* info, IGActivation* activation);
u32 IGRenderButtonEnable(tag_IGInfo* info, u16 buttonId);
u32 IGRenderButtonDisable(tag_IGInfo* info, u16 buttonId);
u32 IGRenderSetButtonPage(tag_IGInfo* info, u16 buttonId, i32 page, i8 flags);
u32 IGRenderPopupOn(tag_IGInfo* info);
u32 IGRenderPopupOff(tag_IGInfo* info);
// Pop-up off for a pop-up menu under the ICS lock: its out-effects or a
// cleared plane, the plane hidden, the selection and the active page
// dropped, events 2 (no page) and 1. The user time-out closes it the same
// way; `caller` names the operation in the log.
void IGClosePopup(tag_IGInfo* info, const char* caller);
u32 IGRenderAnimateActivatedButton(tag_IGInfo* info, IGActivation* activation);
u32 IGRenderResetUserTimeout(tag_IGInfo* info);

// Effects and animation (ig_render_effects*.cpp, ig_render_animation*.cpp).
extern const float VideoFrameRates[16];
// One step of `page`'s animation in ticks: (ticks per second / the
// composition's rate, truncated) x the page's animation frame rate code; 0
// when either code gives no rate.
u32 IGFrameTicks(const tag_InteractiveCompositionSegment* ics, const IGPage* page);
// Under the ICS and Blit locks.
u32 IGRenderEffectsSequence(tag_IGInfo* info, IGEffectSequence* sequence);
// Starts the animation timer for the active page when it animates.
void IGStartAnimationTimer(tag_IGInfo* info);

// Time-outs (ig_render_timeouts*.cpp). `due`: 1 the selection time-out,
// 2 the composition time-out.
u32 IGOnCompSelTimeout(tag_IGInfo* info, u32 due);
// The user time-out of the current composition, under the ICS lock: started
// afresh, paused (the time left saved; `readFailed` is logged when it cannot
// be read) and resumed from what was saved.
void IGStartUserTimeout(tag_IGInfo* info);
void IGPauseUserTimeout(tag_IGInfo* info, const char* readFailed);
void IGResumeUserTimeout(tag_IGInfo* info);
