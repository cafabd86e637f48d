// The media-container subtitle manager as the presentation engine and stream
// control use it. Results: 0x70000 success, 0x70001 refused, 0x70002 the
// manager is null or not initialised.
//
// MSTStreamInitialize takes the subtitle record itself: the consumer hands
// over the subtitle part of a media sub-stream record, which is this record.
#pragma once

#include "util/types.h"

struct _IDirectFB;
struct PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES;  // pe/pe_iconfig/windows/pe_iconfig_subpic.h
struct _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES;    // pe/pe_consumer/pe_types.h

extern "C" {

enum : u32 { MST_STATUS_OK = 0x70000, MST_STATUS_REFUSED = 0x70001, MST_STATUS_BAD_HANDLE = 0x70002 };

// Subtitle bytes handed to the manager; release is called once it no longer
// needs them, piece by piece and in the order the bytes were handed in.
struct MST_DATA_ITEM {
    const u8* data;
    u32 size;
    void* context;
    void* packet;
    void (*release)(const u8* data, u32 size, void* context, void* packet);
};

u32 MSTCreate(void** out, u32 width, u32 height, struct _IDirectFB* dfb);
// Stops the manager first when it still runs.
u32 MSTDelete(void* manager);
u32 MSTStreamInitialize(void* manager, unsigned int streamId,
                        const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* settings);
u32 MSTStreamActivate(void* manager, unsigned int streamId);
u32 MSTStreamDeactivate(void* manager);
u32 MSTRun(void* manager, unsigned int accumulatorSize);
u32 MSTFlush(void* manager);
u32 MSTStop(void* manager);
u32 MSTAddData(void* manager, const MST_DATA_ITEM* item);
u32 MSTUpdateTimeStamp(void* manager, u32 pts);
// visibility: 0 shown, 1 hidden, 2 hidden because forced subtitles are off.
u32 MSTShowHide(void* manager, u32 visibility);
// Copies the record; it takes effect at the task's next pass.
u32 MSTSetSubtitleRenderAttributes(void* manager, const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* attributes);

}  // extern "C"
