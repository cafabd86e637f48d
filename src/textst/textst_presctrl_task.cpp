// "TextSTPresCtrlTask": takes the decoder's compositions in dialog order,
// publishes the start time of each, waits until the module's time stamp
// says it has come, then shows it (or, for a palette update, changes the
// colours of the dialog on screen) and makes it the shown composition.
#include "message/task_loop.h"
#include "os/os.h"
#include "textst/textst_presctrl.h"
#include "textst/textst_presctrl_state.h"
#include "util/log.h"

namespace {

bool Interrupted(const tag_TextSTPresCtrlInfo* ctrl) { return ctrl->quit || ctrl->suspend; }

// The start time is published for the module's time stamp, which answers
// through the present semaphore (a suspend or a delete does too). The start
// is withdrawn once the wait is over, so that a wait ended by a suspend
// leaves no start behind for a later time stamp to answer.
void WaitForStart(tag_TextSTPresCtrlInfo* ctrl, const tag_TextSTCompInfo* comp) {
    ctrl->info->nextDialogStart = comp->startPts;
    OS_SemTakeTrack(ctrl->presentSem, OS_WAIT_FOREVER, __FILE__, __LINE__);
    ctrl->info->nextDialogStart = kTextSTNoTime;
}

void PublishEnd(tag_TextSTInfo* info, const tag_TextSTCompInfo* comp) {
    info->shownDialogEnd = comp->continuous ? kTextSTNoTime : comp->endPts;
}

// Under the draw lock: the composition on screen until now is given back.
void Record(tag_TextSTInfo* info, tag_TextSTCompInfo* comp) {
    (void)TextSTPresCtrlReleaseCompInfo(info->shownComposition);
    info->shownComposition = comp;
}

void LoadPalette(tag_TextSTInfo* info, const tag_TextSTCompInfo* comp) {
    if (TextSTPresCtrlLoadPalette(&comp->palette, info->palette) != 0)
        AppLog("TextSTPresCtrlTask: Failure loading palette!");
    if (TextSTPresCtrlSetPalette(info->palette) != 0) AppLog("TextSTPresCtrlTask: Failure setting palette!");
}

void Draw(tag_TextSTInfo* info, tag_TextSTCompInfo* comp) {
    (void)TextSTPresCtrlSetPalette(info->palette);
    for (_IDirectFBSurface* bitmap : comp->regionBitmaps)
        if (bitmap) (void)textstpresctrlCopyPalette(info->palette, bitmap, "TextSTPresCtrlTask");
    if (TextSTPresCtrlDisplayDPS(comp) != 0) AppLog("TextSTPresCtrlTask: Failed to display DPS!");
}

void TakeDrawLock(tag_TextSTInfo* info) {
    OS_SemTakeTrack(info->drawLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
}

// A palette update after the first composition of a decoder start changes
// the colours of the dialog on screen at its start time, without drawing.
void UpdatePalette(tag_TextSTPresCtrlInfo* ctrl, tag_TextSTCompInfo* comp) {
    tag_TextSTInfo* info = ctrl->info;
    WaitForStart(ctrl, comp);
    TakeDrawLock(info);
    PublishEnd(info, comp);
    // A suspend that ended the wait came before the start time: the colours
    // must not change early.
    if (!Interrupted(ctrl)) {
        LoadPalette(info, comp);
        (void)TextSTPresCtrlFlip();
    }
    Record(info, comp);
    OS_SemGive(info->drawLock);
}

void Show(tag_TextSTPresCtrlInfo* ctrl, tag_TextSTCompInfo* comp) {
    tag_TextSTInfo* info = ctrl->info;
    const bool waited = !Interrupted(ctrl);
    if (waited) WaitForStart(ctrl, comp);
    TakeDrawLock(info);
    if (comp->paletteUpdate == 1) LoadPalette(info, comp);
    if (waited) PublishEnd(info, comp);
    if (!Interrupted(ctrl)) Draw(info, comp);
    Record(info, comp);
    OS_SemGive(info->drawLock);
}

}  // namespace

u32 TextSTPresCtrlTask(void* argument) {
    auto* ctrl = static_cast<tag_TextSTPresCtrlInfo*>(argument);
    TaskLoop<tag_TextSTCompInfo*> loop(
        ctrl->compQueue,
        {.name = "TextSTPresCtrlTask", .onFailure = ReceiveFailure::End, .logFailure = [](int) {
             AppLog("TextSTPresCtrlTask: Failure receiving message!");
         }});
    const LoopEnd end = loop.Run(
        [ctrl](tag_TextSTCompInfo* comp) {
            if (!comp) return;
            if (comp->paletteUpdate == 1 && !comp->firstAfterStart)
                UpdatePalette(ctrl, comp);
            else
                Show(ctrl, comp);
        },
        // A suspend is answered between compositions, before the next wait.
        [ctrl] {
            while (!ctrl->quit && ctrl->suspend) {
                OS_SemGive(ctrl->suspendAckSem);
                OS_SemTakeTrack(ctrl->resumeSem, OS_WAIT_FOREVER, __FILE__, __LINE__);
            }
            return ReceiveStep{.stop = ctrl->quit != 0};
        });
    if (end != LoopEnd::Handler) ctrl->quit = 1;
    return 0;
}
