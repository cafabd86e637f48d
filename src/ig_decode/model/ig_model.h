// The interactive composition model: what the IG loaders build from the
// palette, object and interactive composition segments, and what the
// renderer and the navigator read. Segment bytes are read through one
// bounds-checked reader; every count is checked against the bytes present
// and the tables here before anything is allocated or indexed.
#pragma once

#include <directfb.h>

#include <span>

#include "bd_graphics/bdg_composition_object.h"
#include "util/byte_reader.h"
#include "util/types.h"

struct tag_IGInfo;

constexpr u32 kIgObjectSlots = 4096;
constexpr u32 kIgObjectPixelBudget = 0x1000000;  // width x height summed, per view
constexpr u32 kIgWindows = 2;
constexpr u32 kIgCompositionObjects = 2;
constexpr u32 kIgEffects = 128;
constexpr u32 kIgNavigationCommands = 255;
constexpr u32 kIgNavigationCommandBytes = 12;
constexpr u16 kIgNoObject = 0xFFFF;

// Composition states.
constexpr u8 kIgNormalCase = 0;
constexpr u8 kIgAcquisitionPoint = 1;
constexpr u8 kIgEpochStart = 2;
constexpr u8 kIgEpochContinue = 3;

constexpr u8 kIgStreamModelPreloaded = 0x80;
constexpr u8 kIgPopupModel = 0x40;

struct IGWindow {
    u16 x;
    u16 y;
    u16 width;
    u16 height;
};

struct IGEffect {
    u32 duration;  // 90 kHz, 24 bits
    u8 paletteId;
    u8 objectCount;
    tag_CompositionObject objects[kIgCompositionObjects];
    u8 index;
    u8 pageId;
    u8 inEffect;  // 1 in-effects, 0 out-effects
};

struct IGEffectSequence {
    u8 windowCount;
    IGWindow windows[kIgWindows];  // by window id
    u8 effectCount;
    IGEffect effects[kIgEffects];
};

struct _tag_Button {
    u16 buttonId;
    u16 numericSelectValue;
    u8 autoAction;
    u16 x;
    u16 y;
    u16 upperButtonId;
    u16 lowerButtonId;
    u16 leftButtonId;
    u16 rightButtonId;
    u16 normalStartObjectId;
    u16 normalEndObjectId;
    u8 normalRepeat;
    u8 selectedSoundId;
    u16 selectedStartObjectId;
    u16 selectedEndObjectId;
    u8 selectedRepeat;
    u8 activatedSoundId;
    u16 activatedStartObjectId;
    u16 activatedEndObjectId;
    u16 commandCount;
    u8 commands[kIgNavigationCommands][kIgNavigationCommandBytes];  // as on the disc
    u16 currentObjectId;                                            // kIgNoObject: nothing drawn
    u32 state;                                                      // 0 hidden at load
    u8 pageId;
    u8 indexInGroup;
    u8 groupIndex;
};

struct IGButtonOverlapGroup {
    u16 defaultValidButtonId;
    u8 buttonCount;
    _tag_Button* buttons;
};

struct IGPage {
    u8 pageId;
    u8 version;
    u64 uoMask;  // in host order: least significant byte first in memory
    IGEffectSequence inEffects;
    IGEffectSequence outEffects;
    u8 animationFrameRateCode;
    u16 defaultSelectedButtonId;
    u16 defaultActivatedButtonId;
    u8 paletteId;
    u8 groupCount;
    IGButtonOverlapGroup* groups;
};

struct tag_InteractiveCompositionSegment {
    u16 videoWidth;
    u16 videoHeight;
    u8 frameRateCode;
    u16 compositionNumber;
    u8 compositionState;
    u32 dataLength;
    u8 model;                 // bit 7 stream model, bit 6 user-interface model
    u32 compositionTimeout;   // 45 kHz; 0 with the preloaded model
    u32 selectionTimeout;     // 45 kHz; 0 with the preloaded model
    u32 userTimeoutDuration;  // 24 bits
    u8 pageCount;
    IGPage* pages;
    u32 presentationTime;  // 45 kHz; 0 without a PTS
};

struct tag_Object_Definition_Segment {
    u8 version;
    u8 firstInSequence;
    u8 lastInSequence;
    u32 dataLength;
    u16 width;
    u16 height;
    u8 present;
    IDirectFBSurface* surface;
    u32 pitch;
};

// The fields of one object segment, with its run-length code inside the body.
struct IGObjectSegment {
    u16 objectId;
    u8 version;
    u8 firstInSequence;
    u8 lastInSequence;
    u32 dataLength;
    u16 width;
    u16 height;
    std::span<const u8> code;
};

struct IGPaletteSegment {
    u8 paletteId;
    u8 version;
    u32 entryCount;
    std::span<const u8> entries;  // 5 bytes each: entry id, Y, Cr, Cb, T
};

// The fields up to the composition state (the ones the epoch decisions
// need). 0x70001 when the body is shorter than them.
[[nodiscard]] u32 IGReadICSIdentity(const u8* body, u32 length, tag_InteractiveCompositionSegment* ics);

// Everything from the data length to the last page. On failure nothing is
// left allocated below `ics` (pages null, count 0) and 0x70001 is returned.
[[nodiscard]] u32 IGReadICSPages(const u8* body, u32 length, tag_InteractiveCompositionSegment* ics);

// One effect sequence from `in`; `consumed` gets the bytes read.
[[nodiscard]] u32 IGLoadICSPageEffects(tag_IGInfo* info, ByteReader& in, IGEffectSequence* sequence,
                                       u8 pageId, bool inEffects, u32* consumed);

// Frees the pages of `ics` and everything below them.
void IGFreeICSPages(tag_InteractiveCompositionSegment* ics);

// 0x70001 (logged) for an id of 4096 or more, a data length below 4 or code
// that runs past the body.
[[nodiscard]] u32 IGReadObjectSegment(const u8* body, u32 length, IGObjectSegment* out);

enum class IGObjectUpdate { Ignore, Refuse, Decode };
// What to do with a segment for a present object: only the next version
// (modulo 256) of the same size is decoded into its surface.
IGObjectUpdate IGCheckObjectUpdate(const tag_Object_Definition_Segment& stored,
                                   const IGObjectSegment& segment);

// Releases every present object of the view, clears the records and sets the
// view's pixel bytes in use to 0.
void IGFreeObjects(tag_IGInfo* info, u32 view);

// 0x70001 (logged) when a new object would take the view past its budget.
[[nodiscard]] u32 IGCheckObjectBudget(const IGObjectSegment& segment, u32 objectId, u32 bytesInUse);

// `length` is the segment length. 0x70001 (logged) when the entries are not
// whole; `out` then holds the id and version (which the loader still stores)
// and no entries, or is untouched when even those are missing.
[[nodiscard]] u32 IGReadPaletteSegment(const u8* body, u32 length, IGPaletteSegment* out);

// Converts `count` palette-segment entries into palette `palette` of the
// decoder (BT.709 when `space` is 1, else BT.601), first setting all 256
// entries to 0 when `reset`; entries the segment does not name keep their
// colours. The count is a full word: a segment may carry all 256 entries.
[[nodiscard]] u32 IGGraphicsSetPaletteColors(tag_IGInfo* info, int palette, const u8* entries, u32 count,
                                             u8 reset, u32 space);

// The palette segment's body loaded into its palette record: the version
// always, the entries when they are whole.
void IGLoadPalette(tag_IGInfo* info, const u8* body, u32 length);
