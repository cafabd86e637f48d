// The container-subtitle manager: creation and deletion, the channel table,
// run, stop and flush, and the values the callers set for the task.
#include "mst/mst_app.h"

#include <cstring>
#include <mutex>
#include <new>

#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"
#include "util/maker_table.h"

namespace mst {

// These three values belong to the module, not to a manager. MSTStreamActivate,
// MSTStreamDeactivate, MSTUpdateTimeStamp and MSTShowHide ignore their handle and write here, so
// they take effect even with no manager created. An id of 0 means no stream is selected.
std::atomic<u32> gActiveStreamId{0};
// Starts as 1, hidden, and keeps the last value MSTShowHide stored: neither a run, a flush nor a
// stop resets it.
std::atomic<u32> gVisibility{1};
std::atomic<u32> gPresentationTime{MST_NO_TIME};

namespace {
// Guards gPendingAttributes alone. It is separate from a manager's lock, so the attributes can be
// set without a manager and without waiting for one.
std::mutex gPendingLock;
PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES gPendingAttributes{};
}  // namespace

void PendingRenderAttributes(PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* out) {
    std::lock_guard hold(gPendingLock);
    *out = gPendingAttributes;
}

namespace {
// Arrays are compared whole with memcmp and the other fields one by one. A field added to the font
// record must be added here too, or a change to it goes unnoticed.
bool SameFont(const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& a,
              const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& b) {
    return a.key[0] == b.key[0] && a.key[1] == b.key[1] &&
           std::memcmp(a.textColour, b.textColour, sizeof a.textColour) == 0 && a.reserved == b.reserved &&
           std::memcmp(a.fontDescription, b.fontDescription, sizeof a.fontDescription) == 0 &&
           std::memcmp(a.boxColour, b.boxColour, sizeof a.boxColour) == 0 &&
           a.boxVerticalPadding == b.boxVerticalPadding && a.boxHorizontalPadding == b.boxHorizontalPadding &&
           a.fontType == b.fontType && a.fontLocation == b.fontLocation && a.fontDataSize == b.fontDataSize;
}
}  // namespace

bool SameRenderAttributes(const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES& a,
                          const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES& b) {
    if (a.count != b.count || a.reserved != b.reserved) return false;
    // Every entry is compared, not just the first `count`, so a difference in an entry beyond the
    // count also makes the records differ.
    for (u32 i = 0; i < PE_ICONFIGURE_SUBTITLE_FONT_ENTRIES; ++i)
        if (!SameFont(a.fonts[i], b.fonts[i])) return false;
    return true;
}

// The result points into the manager's own table, so it must not be kept past MSTStop, which
// clears the channels. Null means no open channel has this id.
MST_DECODE_CHANNEL* GetChannel(MST_DECODE_MANAGER* manager, u32 streamId) {
    for (u32 i = 0; i < manager->channelCount && i < MST_MAX_CHANNELS; ++i)
        if (manager->channels[i].streamId == streamId) return &manager->channels[i];
    return nullptr;
}

// Waits without a timeout. MSTFlush takes this lock itself, so MSTStop calls it before its own
// Lock and not between Lock and Unlock.
void Lock(MST_DECODE_MANAGER* m) { (void)OS_SemTakeTrack(m->lock, OS_WAIT_FOREVER, __FILE__, __LINE__); }
void Unlock(MST_DECODE_MANAGER* m) { (void)OS_SemGive(m->lock); }

// Both fields are cleared before the release because that may free the atom. They hold no
// reference of their own: one release is made even when both name the frame.
void DropFrame(MST_DECODE_MANAGER* m, batom_t frame) {
    if (m->frameToShow == frame) m->frameToShow = nullptr;
    if (m->drawnFrame == frame) m->drawnFrame = nullptr;
    batom_release(frame);
}

}  // namespace mst

namespace {

using namespace mst;

// Turns null and a manager that is not initialised into null, which the callers report as
// MST_STATUS_BAD_HANDLE. The flag is read from the record itself, so the handle must not have been
// deleted yet.
MST_DECODE_MANAGER* Manager(void* handle) {
    auto* m = static_cast<MST_DECODE_MANAGER*>(handle);
    return m && m->initialised.load() ? m : nullptr;
}

// Indexed by subtitleType: 0 and 1 make the Divx decoder, 2 the UTF-8 one, 3 and 4 the SSA one.
// The size of 5 goes with the `type > 4` check in MSTStreamInitialize; the two must change
// together.
MakerTable<MST_PLUGIN_CREATOR, 5> gCreators{
    {&InitializeSubtitleHeader_Divx, &InitializeSubtitleHeader_Divx, &InitializeSubtitleDecoder_MkvUTF8,
     &InitializeSubtitleDecoder_MkvSSA, &InitializeSubtitleDecoder_MkvSSA}};

// Takes the pointer by reference so that the manager's field ends up null. A failed Release is
// only logged, and the rest of the teardown goes on.
template <class T>
void ReleaseInterface(T*& object, const char* function, int line) {
    if (!object) return;
    if (object->Release(object) != DR_OK) AppLog("%s[%u]: error in Release!\n", function, line);
    object = nullptr;
}

// Also serves a manager that MSTCreate built only in part: the record starts zeroed and each
// object is tested before it goes. Channels and the accumulator are not handled here, so MSTStop
// must have run first if there are any. The IDirectFB object is the caller's and is not released.
void FreeManager(MST_DECODE_MANAGER* m) {
    m->initialised = 0;
    if (m->factory) batom_factory_destroy(m->factory);
    m->factory = nullptr;
    // The surface goes before the layer it was obtained from.
    ReleaseInterface(m->layerSurface, "MSTDelete", __LINE__);
    ReleaseInterface(m->layer, "MSTDelete", __LINE__);
    if (m->lock) (void)OS_SemDelete(m->lock);
    m->lock = 0;
    ReleaseInterface(m->channelSurface, "MSTDelete", __LINE__);
    ReleaseInterface(m->palette, "MSTDelete", __LINE__);
    if (m->surfaceManager && bdvd_dfb_surface_manager_release(m->surfaceManager) != 0)
        AppLog("%s[%u]: error in Release!\n", "MSTDelete", __LINE__);
    m->surfaceManager = nullptr;
    delete m;
}

// The layer and the DirectFB objects of a new manager; false after logging
// the step that failed.
bool SetUpGraphics(MST_DECODE_MANAGER* m) {
    bdvd_dfb_ext_layer_info info{};
    if (bdvd_dfb_ext_layer_get(bdvd_dfb_ext_layer_find(bdvd_dfb_ext_layer_subpicture), &info) != bdvd_ok) {
        AppLogBare("ERROR: Subpiclayer get failed!");
        return false;
    }
    IDirectFB* dfb = m->dfb;
    if (dfb->GetDisplayLayer(dfb, info.layer_id, &m->layer) != DFB_OK) {
        // After a failed call the pointer is set back to null, so that FreeManager does not
        // release something that was never obtained. The surface, surface manager and palette
        // below follow the same rule.
        m->layer = nullptr;
        AppLog("%s[%u]: error in GetDisplayLayer!\n", "MSTCreate", __LINE__);
        return false;
    }
    IDirectFBDisplayLayer* layer = m->layer;
    // DirectFB refuses changes to a layer's background, configuration and level at the default
    // shared level, so this comes before them.
    if (layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE) != DFB_OK) {
        AppLog("%s[%u]: error in SetCooperativeLevel!\n", "MSTCreate", __LINE__);
        return false;
    }
    if (layer->SetBackgroundColor(layer, 0, 0, 0, 0) != DFB_OK) {
        AppLog("%s[%u]: error in SetBackgroundColor!\n", "MSTCreate", __LINE__);
        return false;
    }
    if (layer->SetBackgroundMode(layer, DLBM_COLOR) != DFB_OK) {
        AppLog("%s[%u]: error in SetBackgroundMode!\n", "MSTCreate", __LINE__);
        return false;
    }
    DFBDisplayLayerConfig config{};
    // DirectFB reads only the fields named in the flags; the layer keeps its other settings.
    config.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT);
    config.width = MST_LAYER_WIDTH;
    config.height = MST_LAYER_HEIGHT;
    config.pixelformat = DSPF_ARGB;
    if (layer->SetConfiguration(layer, &config) != DFB_OK) {
        AppLog("%s[%u]: error in SetConfiguration!\n", "MSTCreate", __LINE__);
        return false;
    }
    if (layer->GetSurface(layer, &m->layerSurface) != DFB_OK) {
        m->layerSurface = nullptr;
        AppLog("%s[%u]: error in GetSurface!\n", "MSTCreate", __LINE__);
        return false;
    }
    // Alpha 0 makes the whole layer transparent, so nothing is seen until something is drawn.
    if (m->layerSurface->Clear(m->layerSurface, 0, 0, 0, 0) != DFB_OK) {
        AppLog("%s[%u]: error in Clear()!\n", "MSTCreate", __LINE__);
        return false;
    }
    // DirectFB counts levels from the primary layer at 0, so 1 puts this layer above it.
    if (layer->SetLevel(layer, 1) != DFB_OK) {
        AppLog("%s[%u]: error in SetLevel!\n", "MSTCreate", __LINE__);
        return false;
    }
    // 1920 * 1080 = 2073600, one byte for each pixel of the layer.
    constexpr u32 kLayerBytes = MST_LAYER_WIDTH * MST_LAYER_HEIGHT;
    if (bdvd_dfb_ext_create_surface_manager(dfb, kLayerBytes, kLayerBytes, 0, &m->surfaceManager) != 0) {
        m->surfaceManager = nullptr;
        AppLog("%s[%u]: error in CreateSurfaceManager!\n", "MSTCreate", __LINE__);
        return false;
    }
    if (dfb->CreatePalette(dfb, nullptr, &m->palette) != DFB_OK) {
        m->palette = nullptr;
        AppLog("%s[%u]: error in CreatePalette!\n", "MSTCreate", __LINE__);
        return false;
    }
    return true;
}

// Takes no lock, since it runs before the task is spawned. Ring slots are overwritten without a
// release, so atoms of an earlier run must be gone by now. The counts of live atoms and deferred
// buffers are left alone.
void ResetRunState(MST_DECODE_MANAGER* m) {
    gPresentationTime = MST_NO_TIME;
    m->frameToShow = nullptr;
    m->shownFrame = nullptr;
    m->time = MST_NO_TIME;
    ResetParser(m);
    m->PendingInputAtomIndex = 0;
    // No index means no input atom is alive, so the first piece queued is not parked behind a
    // predecessor.
    m->PreviousInputAtomIndex = MST_NO_INDEX;
    m->BufferedBytes = 0;
    for (batom_t& slot : m->inputRing) slot = nullptr;
    // Plug-ins registered for this run get the attributes at its first pass.
    m->renderAttributes = {};
}

}  // namespace

// On failure `running` is already 1, so the caller must undo it with MSTStop, as MSTRun does. The
// accumulator comes last: MSTAddData refuses data while it is null and takes data once it is set,
// even before the task exists.
bool mst::PrepareRun(MST_DECODE_MANAGER* m, u32 budget) {
    ResetRunState(m);
    m->budget = budget;
    m->running = 1;
    m->accumulator = batom_accum_create(m->factory);
    return m->accumulator != nullptr;
}

// Affects streams initialised afterwards; channels already open keep the plug-in they have.
MST_PLUGIN_CREATOR mst::ExchangePluginCreator(u32 type, MST_PLUGIN_CREATOR creator) {
    return gCreators.Exchange(type, creator);
}

extern "C" {

u32 MSTCreate(void** out, u32 width, u32 height, struct _IDirectFB* dfb) {
    if (!out || !width || !height || !dfb) {
        AppLog("%s[%u]: invalid initialize values provided!\n", __func__, __LINE__);
        return MST_STATUS_REFUSED;
    }
    *out = nullptr;
    // The braces zero the record, which FreeManager relies on when a later step fails.
    auto* m = new (std::nothrow) MST_DECODE_MANAGER{};
    if (!m) {
        AppLog("%s[%u]: error allocating subtitle MST manager!\n", __func__, __LINE__);
        return MST_STATUS_REFUSED;
    }
    m->dfb = dfb;
    m->PreviousInputAtomIndex = MST_NO_INDEX;
    m->shownVisibility = gVisibility.load();
    m->lock = OS_SemBCreate(0, 1);
    if (!m->lock || !SetUpGraphics(m)) {
        FreeManager(m);
        return MST_STATUS_REFUSED;
    }
    // Input pieces and frames share these 256 atoms, which is why MSTAddData counts both before it
    // accepts a buffer.
    m->factory = batom_factory_create(&bkni_alloc, MST_FACTORY_ATOMS);
    if (!m->factory) {
        AppLog("%s[%u]: error in batom_factory_create!\n", __func__, __LINE__);
        FreeManager(m);
        return MST_STATUS_REFUSED;
    }
    m->appliedActiveId = 0;
    // Set last, so Manager() accepts the handle only when every part exists.
    m->initialised = 1;
    *out = m;
    return MST_STATUS_OK;
}

// Null gives MST_STATUS_REFUSED here, unlike the calls that go through Manager(), which give
// MST_STATUS_BAD_HANDLE.
u32 MSTDelete(void* manager) {
    auto* m = static_cast<MST_DECODE_MANAGER*>(manager);
    if (!m) {
        AppLog("%s[%u]: cannot delete NULL handle!\n", __func__, __LINE__);
        return MST_STATUS_REFUSED;
    }
    // A task left running here would go on over freed memory.
    if (m->initialised.load()) (void)MSTStop(m);
    FreeManager(m);
    return MST_STATUS_OK;
}

// Fills the next free slot but counts it only when the plug-in exists, so a failed attempt leaves
// the table as it was. With two channels open, slot 2 is filled and the count becomes 3 on
// success.
u32 MSTStreamInitialize(void* manager, unsigned int streamId,
                        const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* settings) {
    MST_DECODE_MANAGER* m = Manager(manager);
    if (!m) return MST_STATUS_BAD_HANDLE;
    if (!settings) {
        AppLog("%s[%u]: settings not provided!\n", __func__, __LINE__);
        return MST_STATUS_REFUSED;
    }
    if (m->running.load()) {
        AppLog("%s[%u]: all streams must be initialized before starting the MST!\n", __func__, __LINE__);
        return MST_STATUS_REFUSED;
    }
    if (GetChannel(m, streamId)) {
        AppLog("%s[%u]: Trying to add a channel which is already open\n", __func__, __LINE__);
        return MST_STATUS_REFUSED;
    }
    if (m->channelCount >= MST_MAX_CHANNELS) {
        AppLog("%s[%u]: no free channel for stream %u!\n", __func__, __LINE__, streamId);
        return MST_STATUS_REFUSED;
    }
    const u32 index = m->channelCount;
    MST_DECODE_CHANNEL& channel = m->channels[index];
    channel = {};
    channel.streamId = streamId;
    // The plug-in is created from this copy, not from the caller's record, so the address it
    // receives lasts until MSTStop clears the channel.
    channel.streamAttributes = *settings;
    channel.framePipe = batom_pipe_create(m->factory);
    if (!channel.framePipe) {
        AppLog("%s[%u]: failed to allocate the atom pipe\n", __func__, __LINE__);
        return MST_STATUS_REFUSED;
    }
    const u32 type = channel.streamAttributes.subtitleType;
    if (type > 4) {
        AppLog("%s[%u]: Unsupported subtitle type %u!\n", __func__, __LINE__, type);
    } else if (MST_PLUGIN_CREATOR create = gCreators.At(type);
               create && (channel.plugin = create(&channel.streamAttributes, m->dfb, index))) {
        ++m->channelCount;
        return MST_STATUS_OK;
    } else {
        AppLog("%s[%u]: Failed to allocate subtitle decoder!\n", __func__, __LINE__);
    }
    // Undoes the half-made channel; the count was not raised, so the next call uses the same slot.
    batom_pipe_destroy(channel.framePipe);
    channel = {};
    return MST_STATUS_REFUSED;
}

// The id is not checked against the channel table, so a stream may be chosen before it is
// initialised. The choice survives MSTRun and MSTFlush, but MSTStop sets it back to 0.
u32 MSTStreamActivate(void*, unsigned int streamId) {
    if (streamId == 0) {
        AppLog("%s[%u]: cannot set stream 0 active!\n", __func__, __LINE__);
        return MST_STATUS_REFUSED;
    }
    gActiveStreamId = streamId;
    return MST_STATUS_OK;
}

u32 MSTStreamDeactivate(void*) {
    gActiveStreamId = 0;
    return MST_STATUS_OK;
}

u32 MSTRun(void* manager, unsigned int accumulatorSize) {
    MST_DECODE_MANAGER* m = Manager(manager);
    if (!m) return MST_STATUS_BAD_HANDLE;
    if (m->running.load()) return MST_STATUS_REFUSED;
    // MSTStop in this and the next failure path also closes the channels, so streams must be
    // initialised again before another MSTRun.
    if (!PrepareRun(m, accumulatorSize)) {
        AppLog("%s[%u]: error in batom_accum_create!\n", __func__, __LINE__);
        (void)MSTStop(m);
        return MST_STATUS_REFUSED;
    }
    // One slot is enough, as the stop message is the only one sent.
    m->wakeQueue = OS_MsgQCreate(1, sizeof(TaskMessage), 0);
    const u32 task =
        m->wakeQueue ? OS_TaskSpawnParam("mst_subtitle", 127, 32768, &SubtitleTask, m) : 0xFFFFFFFF;
    // A missing queue is turned into the same value as a failed spawn, so both share this path.
    // Zero counts as failure too, because MSTStop reads a task of 0 as no task.
    if (task == 0 || task == 0xFFFFFFFF) {
        AppLog("%s[%u]: error in OS_TaskSpawnParam!\n", __func__, __LINE__);
        (void)MSTStop(m);
        return MST_STATUS_REFUSED;
    }
    m->task = task;
    return MST_STATUS_OK;
}

// Also closes the channels of a manager that was initialised but never run. The order matters:
// flush, end the task, delete its queue, and only then take apart what the task was using.
u32 MSTStop(void* manager) {
    MST_DECODE_MANAGER* m = Manager(manager);
    if (!m) return MST_STATUS_BAD_HANDLE;
    (void)MSTFlush(m);
    m->running = 0;
    if (m->task) {
        const TaskMessage exit{kTaskExit};
        (void)OS_MsgQSend(m->wakeQueue, &exit, sizeof exit, OS_NO_WAIT, OS_MSG_PRI_URGENT);
        // Nothing below may happen before the task has ended, since it still uses the queue, the
        // plug-ins and the pipes.
        if (OS_TaskJoin(m->task) != 0) AppLog("%s[%u]: error in OS_TaskJoin!\n", __func__, __LINE__);
        (void)OS_TaskDelete(m->task);
        m->task = 0;
    }
    if (m->wakeQueue) (void)OS_MsgQDelete(m->wakeQueue);
    m->wakeQueue = 0;
    // The task has ended: the plug-ins and pipes are nobody else's now.
    Lock(m);
    for (u32 i = 0; i < m->channelCount; ++i) {
        MST_DECODE_CHANNEL& channel = m->channels[i];
        // The pipe is emptied first, so the frames in it are released while the plug-in still
        // exists.
        batom_pipe_flush(channel.framePipe);
        if (channel.plugin && channel.plugin->Delete) (void)channel.plugin->Delete(channel.plugin);
        batom_pipe_destroy(channel.framePipe);
        channel = {};
    }
    m->channelCount = 0;
    // Pointed into the table just cleared.
    m->activeChannel = nullptr;
    m->drawnFrame = nullptr;
    m->frameToShow = nullptr;
    // Done under the lock, so MSTAddData finds either a usable accumulator or null, never one
    // being destroyed.
    if (m->accumulator) batom_accum_destroy(m->accumulator);
    m->accumulator = nullptr;
    Unlock(m);
    m->appliedActiveId = 0;
    gActiveStreamId = 0;
    return MST_STATUS_OK;
}

// Drops queued input and frames but keeps the channels, plug-ins and task, so a run can go on
// afterwards. The callers' release functions can run from here with the manager's lock held.
u32 MSTFlush(void* manager) {
    MST_DECODE_MANAGER* m = Manager(manager);
    if (!m || !m->lock) return MST_STATUS_BAD_HANDLE;
    Lock(m);
    gPresentationTime = MST_NO_TIME;
    // The frame fields are cleared before the pipes are flushed, because flushing can free the
    // atoms they name.
    m->frameToShow = nullptr;
    m->drawnFrame = nullptr;
    ResetParser(m);
    if (m->channelSurface) (void)m->channelSurface->Clear(m->channelSurface, 0, 0, 0, 0);
    if (m->accumulator) batom_accum_clear(m->accumulator);
    for (u32 i = 0; i < m->channelCount; ++i) batom_pipe_flush(m->channels[i].framePipe);
    // Read after the accumulator and all pipes are emptied, since frames can hold input too, and
    // copied so that the logging happens outside the lock.
    const u32 buffered = m->BufferedBytes, previous = m->PreviousInputAtomIndex,
              pending = m->PendingInputAtomIndex;
    Unlock(m);
    // Freeing the last input atom puts these back to 0, 0 and MST_NO_INDEX. If a single 100-byte
    // buffer queued in slot 0 were still held, they would read 100 bytes, pending 1 and previous
    // 0.
    if (buffered != 0 || pending != 0 || previous != MST_NO_INDEX)
        AppLog(
            "%s[%u]: ERROR: MST memory leak detected! BufferedBytes:%d PreviousInputAtomIndex:%d "
            "PendingInputAtomIndex:%d\n",
            __func__, __LINE__, static_cast<int>(buffered), static_cast<int>(previous),
            static_cast<int>(pending));
    return MST_STATUS_OK;
}

u32 MSTUpdateTimeStamp(void*, u32 pts) {
    // The limit itself is accepted: 0x80000000 passes, 0x80000001 is refused and the earlier time
    // stays in force.
    if (pts > MST_LATEST_TIME) return MST_STATUS_REFUSED;
    gPresentationTime = pts;
    return MST_STATUS_OK;
}

u32 MSTShowHide(void*, u32 visibility) {
    if (visibility > 2) {
        AppLog("%s[%u]: invalid visibility value %u!\n", __func__, __LINE__, visibility);
        return MST_STATUS_REFUSED;
    }
    gVisibility = visibility;
    return MST_STATUS_OK;
}

u32 MSTSetSubtitleRenderAttributes(void*, const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* attributes) {
    if (!attributes) {
        AppLog("%s[%u]: font attributes must be provided!\n", __func__, __LINE__);
        return MST_STATUS_REFUSED;
    }
    // Held for the whole copy, so PendingRenderAttributes cannot see a half-written record. A
    // second call before the task's next pass replaces the first.
    std::lock_guard hold(gPendingLock);
    gPendingAttributes = *attributes;
    return MST_STATUS_OK;
}

}  // extern "C"
