// Task "mst_subtitle": every 5 ms it applies what the API changed, puts the
// chosen frame on the layer or takes it off, frames the queued bytes, keeps
// them within the budget and lets the plug-ins parse and draw the frames of
// the active stream in time with the presentation time.
//
// The whole pass holds the manager's lock: MSTFlush releases frames and
// clears the channel surface from the caller's thread, and the display step
// reads the frame it shows.
#include "message/task_loop.h"
#include "mst/mst_app.h"
#include "os/os.h"
#include "util/log.h"

namespace mst {

namespace {

// The layer keeps a reference to the source of its last blit, so that is dropped first and the
// channel surface's own release follows. The pointer is cleared even when Release fails, and a
// null pointer is what makes DrawFrame create the next surface.
void ReleaseChannelSurface(MST_DECODE_MANAGER* m) {
    if (!m->channelSurface) return;
    (void)m->layerSurface->ReleaseSource(m->layerSurface);
    if (m->channelSurface->Release(m->channelSurface) != DR_OK)
        AppLog("%s[%u]: error in Release!\n", "ProcessThreadsafeUpdate", __LINE__);
    m->channelSurface = nullptr;
}

// Values set from other threads are read once here, so the rest of the pass works with one time
// and one active stream. Each is compared with what was last applied, and an unchanged value costs
// nothing more.
void ProcessThreadsafeUpdate(MST_DECODE_MANAGER* m) {
    m->time = gPresentationTime.load();
    const u32 active = gActiveStreamId.load();
    if (active != m->appliedActiveId) {
        m->appliedActiveId = active;
        m->activeChannel = GetChannel(m, active);
        // The next stream's plug-in may want another surface.
        ReleaseChannelSurface(m);
        // The drawn pixels went with the surface. Were the pointer kept, DrawFrame would take a
        // frame of a stream switched back to as already drawn and skip making a surface for it.
        m->drawnFrame = nullptr;
    }
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES pending;
    PendingRenderAttributes(&pending);
    // Plug-ins hear of attributes only when they differ, since the text plug-ins create a font on
    // each call. Inactive channels are told too, so a later stream switch needs no second round.
    if (!SameRenderAttributes(pending, m->renderAttributes)) {
        m->renderAttributes = pending;
        for (u32 i = 0; i < m->channelCount; ++i) {
            MST_DECODER_PLUGIN* plugin = m->channels[i].plugin;
            if (plugin && plugin->SetRenderAttributes)
                (void)plugin->SetRenderAttributes(plugin, &m->renderAttributes);
        }
    }
}

// Brings the layer in line with the frame ProcessFrames chose. With no frame chosen, or a
// visibility other than 0, the clear and the flip alone still run, and that is how a subtitle
// disappears.
u32 ProcessDisplay(MST_DECODE_MANAGER* m) {
    if (!m || !m->layerSurface) {
        AppLog("%s[%u]: invalid params!\n", __func__, __LINE__);
        return MST_STATUS_BAD_HANDLE;
    }
    const u32 visibility = gVisibility.load();
    if (m->frameToShow == m->shownFrame && visibility == m->shownVisibility) return MST_STATUS_OK;
    IDirectFBSurface* layer = m->layerSurface;
    bool ok = true;
    if (layer->Clear(layer, 0, 0, 0, 0) != DFB_OK) {
        AppLog("%s[%u]: error in Clear!\n", __func__, __LINE__);
        ok = false;
    }
    if (ok && visibility == 0 && m->frameToShow && m->drawnFrame) {
        const MST_FRAME_RECORD* record = MstFrameRecord(m->frameToShow);
        if (!record || !record->parsed) {
            // The channel surface holds the pixels of drawnFrame only, so a different frame is
            // logged and the layer stays empty instead of showing the wrong text.
            AppLog("%s[%u]: Trying to render invalid frame!\n", __func__, __LINE__);
        } else if (m->frameToShow != m->drawnFrame) {
            AppLog("%s[%u]: Trying to render a frame thats different from the drawn frame!\n", __func__,
                   __LINE__);
        } else if (m->activeChannel && m->channelSurface) {
            const MST_DECODER_PLUGIN* plugin = m->activeChannel->plugin;
            if (layer->SetBlittingFlags(layer, plugin->blittingFlags) != DFB_OK) {
                AppLog("%s[%u]: error in SetBlittingFlags!\n", __func__, __LINE__);
                ok = false;
            } else if (layer->StretchBlit(layer, m->channelSurface, &plugin->sourceRect,
                                          &plugin->destinationRect) != DFB_OK) {
                AppLog("%s[%u]: error in StretchBlit!\n", __func__, __LINE__);
                ok = false;
            }
        }
    }
    if (layer->Flip(layer, nullptr, DSFLIP_NONE) != DFB_OK) {
        AppLog("%s[%u]: error in Flip!\n", __func__, __LINE__);
        ok = false;
    }
    // Recorded even after a failure: no retry until something changes.
    m->shownFrame = m->frameToShow;
    m->shownVisibility = visibility;
    return ok ? MST_STATUS_OK : MST_STATUS_REFUSED;
}

// Takes the oldest frame out of the pipe and keeps the live count in step; an empty pipe gives
// null and leaves the count alone. The caller then has to hand the frame to DropFrame.
batom_t PopFrame(MST_DECODE_MANAGER* m, MST_DECODE_CHANNEL& channel) {
    batom_t frame = batom_pipe_pop(channel.framePipe);
    if (frame) --m->liveFrameAtoms;
    return frame;
}

// Inactive streams' frames give way while more than half the budget is held;
// the active stream's never do.
void KeepToBudget(MST_DECODE_MANAGER* m) {
    // Each round takes one frame from every inactive channel, so no single stream loses all of its
    // frames first. The level is tested between rounds: with a budget of 1000 bytes, rounds stop
    // once 500 or fewer are held, or when a round found nothing to drop.
    for (bool dropped = true; dropped && m->BufferedBytes > m->budget / 2;) {
        dropped = false;
        for (u32 i = 0; i < m->channelCount; ++i) {
            MST_DECODE_CHANNEL& channel = m->channels[i];
            if (&channel == m->activeChannel) continue;
            if (batom_t frame = PopFrame(m, channel)) {
                DropFrame(m, frame);
                dropped = true;
            }
        }
    }
}

// False when the channel surface could not be made: the pass ends there.
bool DrawFrame(MST_DECODE_MANAGER* m, MST_DECODE_CHANNEL& channel, batom_t frame, bool& drawn) {
    MST_DECODER_PLUGIN* plugin = channel.plugin;
    drawn = true;
    // The same frame stays at the head of its pipe for many passes, so it is rendered once and its
    // pixels are reused.
    if (frame == m->drawnFrame || !plugin->Render) return true;
    if (!m->channelSurface && bdvd_dfb_surface_manager_create_surface(
                                  m->surfaceManager, &plugin->surfaceDescription, &m->channelSurface) != 0) {
        m->channelSurface = nullptr;
        AppLog("%s[%u]: error in CreateSurface!\n", "ProcessFrames", __LINE__);
        return false;
    }
    (void)m->channelSurface->Clear(m->channelSurface, 0, 0, 0, 0);
    if (plugin->Render(plugin, m->channelSurface, m->palette, frame) == MST_STATUS_OK) {
        m->drawnFrame = frame;
        return true;
    }
    AppLogBare("Channel %p: Failed to draw frame %p. Dropping\n", static_cast<void*>(&channel),
               static_cast<void*>(frame));
    // The surface was cleared and may be partly drawn, so it no longer stands for any frame.
    // Setting drawn to false makes ProcessFrames drop this frame and try the next one.
    m->drawnFrame = nullptr;
    drawn = false;
    return true;
}

// Works on the head of each pipe until a frame stays there or the pipe is empty. At time 1000, a
// frame from 900 to 1200 is drawn and chosen, one starting at 1100 is drawn ahead but not yet
// chosen, and one ending at 999 is dropped. An end of exactly 1000 still counts as current.
u32 ProcessFrames(MST_DECODE_MANAGER* m) {
    // Reset before any frame is dropped, so the choice of the last pass cannot outlive its frame.
    m->frameToShow = nullptr;
    u32 result = MST_STATUS_OK;
    if (!m->activeChannel || m->channelCount == 0) return result;
    const u32 time = m->time;
    for (u32 i = 0; i < m->channelCount; ++i) {
        MST_DECODE_CHANNEL& channel = m->channels[i];
        for (batom_t frame; (frame = batom_pipe_peek(channel.framePipe));) {
            MST_FRAME_RECORD* record = MstFrameRecord(frame);
            bool drop = false;
            if (!record->parsed) {
                result = channel.plugin->Parse(channel.plugin, frame);
                if (result == MST_STATUS_OK)
                    record->parsed = 1;
                else
                    drop = true;
            }
            // A frame that parsed well but has no start or no end can't be timed, for example a
            // text packet without a duration record.
            if (!drop && (record->start == MST_NO_TIME || record->end == MST_NO_TIME)) drop = true;
            if (!drop && time != MST_NO_TIME && record->end < time) drop = true;
            if (!drop) {
                // Parsed and not expired, the head of an inactive stream waits undrawn, as does
                // the active one's while there is no presentation time.
                if (&channel != m->activeChannel || time == MST_NO_TIME) break;
                bool drawn = true;
                if (!DrawFrame(m, channel, frame, drawn)) return result;
                if (drawn) {
                    if (time >= record->start) m->frameToShow = frame;
                    break;
                }
            }
            DropFrame(m, PopFrame(m, channel));
        }
    }
    return result;
}

}  // namespace

// The display step comes before the frames are processed, so it shows the choice of the pass
// before, and a new choice reaches the layer one pass later. The budget is applied after the
// queued bytes have been framed and before time is spent on parsing them.
void Pass(MST_DECODE_MANAGER* m) {
    Lock(m);
    ProcessThreadsafeUpdate(m);
    (void)ProcessDisplay(m);
    ParseAccumulated(m);
    KeepToBudget(m);
    (void)ProcessFrames(m);
    Unlock(m);
}

u32 SubtitleTask(void* manager) {
    auto* m = static_cast<MST_DECODE_MANAGER*>(manager);
    if (!m) {
        AppLog("%s[%u]: invalid initialize values provided!\n", __func__, __LINE__);
        return static_cast<u32>(-1);
    }
    // At 1000 ticks per second this is 5 ticks.
    const i32 period = static_cast<i32>(OS_GetTickRate() / 200);  // 5 ms
    TaskLoop<TaskMessage> loop(
        m->wakeQueue,
        {.name = "mst_subtitle", .onFailure = ReceiveFailure::End, .logFailure = [](int status) {
             AppLog("%s[%u]: receive failed (%d)\n", "SubtitleTask", __LINE__, status);
         }});
    // One pass runs at once, before the first wait on the queue.
    Pass(m);
    (void)loop.Run(
        [](const TaskMessage& message) { return message.code == kTaskExit ? LoopStep::End : LoopStep::Next; },
        [m, period] { return ReceiveStep{.wait = period, .stop = m->running.load() == 0}; },
        [m] {
            Pass(m);
            return LoopStep::Next;
        });
    // A subtitle still on the layer is taken off.
    Lock(m);
    // With no frame chosen, ProcessDisplay clears the layer if one was shown and returns early
    // otherwise.
    m->frameToShow = nullptr;
    (void)ProcessDisplay(m);
    Unlock(m);
    return 0;
}

}  // namespace mst
