// The presentation controller's own state, shared by its files.
#pragma once

#include <atomic>

#include "textst/textst_info.h"

struct tag_TextSTPresCtrlInfo {
    u32 task;
    u32 compQueue;  // tag_TextSTCompInfo* messages; null wakes the task
    std::atomic<u32> quit;
    std::atomic<u32> suspend;
    u32 resumeSem;
    u32 suspendAckSem;
    u32 presentSem;
    tag_TextSTInfo* info;
};

// The one controller; null when none exists.
extern tag_TextSTPresCtrlInfo* g_textstPresCtrl;

inline constexpr u32 kTextSTPresCtrlQueueDepth = 20;

int textstpresctrlClearRectangle(u32 x, u32 y, u32 width, u32 height);
// Writes the size and entries of `from` into the surface's own palette; the
// log lines name `who`.
int textstpresctrlCopyPalette(_IDirectFBPalette* from, _IDirectFBSurface* surface, const char* who);
// Returns every composition still queued to the pool; wake-ups are dropped.
void textstpresctrlDrainQueue(tag_TextSTPresCtrlInfo* ctrl);
u32 TextSTPresCtrlTask(void* argument);
