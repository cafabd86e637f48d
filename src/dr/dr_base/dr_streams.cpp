// Attaching and detaching reader streams: one prefetcher per stream.
#include "dr/dr_base/dr_handle.h"
#include "dr/dr_base/dr_prefetch_factory.h"
#include "util/log.h"

extern "C" {

// Runs under the handle's mutex from the state check to the final state change. The prefetcher
// comes from the maker chosen by the state's prefetch class, goes into the stream's slot, and is
// then configured with the loader and the output stream. Refusals after the two null checks are
// also reported through CommandError.
i32 DRAttachStream(void* handle, cStream* output, _tagDR_STREAM stream) {
    if (!handle) {
        AppLog("%s: NULL DR_HANDLE\n", "DRAttachStream");
        return -4;
    }
    if (!output) {
        AppLog("%s: NULL STREAM_HANDLE\n", "DRAttachStream");
        return -4;
    }
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    const u32 state = h.state.load();
    const u32 index = static_cast<u32>(stream);
    if (StateFree(state) == 0) {
        AppLog("%s: attach stream: Invalid State\n", "DRAttachStream");
        CommandError(handle, DR_ATTACH_STREAM);
        return -3;
    }
    // Stream 0 has to be attached first: with nothing attached, index 1 is refused. The range test
    // also keeps the slot accesses below inside the array.
    if ((StateAttached(state) == 0 && index != 0) || index >= DR_STREAMS) {
        AppLog("%s: attach stream: Invalid Parameter\n", "DRAttachStream");
        CommandError(handle, DR_ATTACH_STREAM);
        return -4;
    }
    if (SlotOf(h, index)) {
        AppLog("%s: attach stream: already attached\n", "DRAttachStream");
        CommandError(handle, DR_ATTACH_STREAM);
        return -5;
    }
    const DRPrefetchMaker maker = DRPrefetchMakerFor(StatePrefetchClass(state));
    DRPrefetch* prefetch = maker ? maker() : nullptr;
    if (!prefetch) {
        AppLog("Error with drNewPrefetchForState");
        CommandError(handle, DR_ATTACH_STREAM);
        return -1;
    }
    // The slot is filled before Configure runs, so a failed Configure has to empty it again.
    h.prefetchers[index].store(prefetch, std::memory_order_release);
    // An entry that a stereoscopic BD-ROM play made before the attach is
    // still empty: it takes the stream now.
    auto [entry, added] = h.streams.emplace(stream, output);
    // At most one of `added` and `filled` is true, and the failure path undoes just that change.
    // An entry that already held a stream keeps it.
    const bool filled = !added && !entry->second;
    if (filled) entry->second = output;
    if (prefetch->Configure(h.loader, output, &drNotifyEvent, handle) != 0) {
        // Without its task and command queue the prefetcher could never play:
        // the attach does not keep it.
        AppLog("%s: attach stream: could not configure the prefetcher\n", "DRAttachStream");
        // Emptied before the delete, so that the slot never holds a pointer to a destroyed
        // prefetcher.
        h.prefetchers[index].store(nullptr, std::memory_order_release);
        delete prefetch;
        if (added) h.streams.erase(entry);
        if (filled) entry->second = nullptr;
        CommandError(handle, DR_ATTACH_STREAM);
        return -1;
    }
    prefetch->SetCapabilities(h.capabilities);
    // Reached only on full success, so a failed attach leaves the state word unchanged.
    h.state = state + kStateStreamStep;
    return 0;
}

i32 DRDetachStream(void* handle, _tagDR_STREAM stream) {
    if (!handle) {
        AppLog("%s: NULL DR_HANDLE\n", "DRDetachStream");
        return -1;
    }
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    const u32 state = h.state.load();
    const u32 index = static_cast<u32>(stream);
    if (StateAttached(state) == 0) {
        CommandError(handle, DR_DETACH_STREAM);
        return -3;
    }
    // Stream 0 leaves last, mirroring the attach order: with streams 0 and 1 attached, detaching 0
    // answers -4 until 1 is gone.
    if (index == 0) {
        for (u32 other = 1; other < DR_STREAMS; ++other) {
            if (!SlotOf(h, other)) continue;
            AppLog("%s: detach stream: Invalid Parameter\n", "DRDetachStream");
            CommandError(handle, DR_DETACH_STREAM);
            return -4;
        }
    }
    // Erased before the slot is looked at, so an entry without a prefetcher goes too, although the
    // call then answers -4.
    h.streams.erase(stream);
    DRPrefetch* prefetch = SlotOf(h, index);
    if (!prefetch) {
        AppLog("%s: dettach stream: nothing attached to detach\n", "DRDetachStream");
        CommandError(handle, DR_DETACH_STREAM);
        return -4;
    }
    h.prefetchers[index].store(nullptr, std::memory_order_release);
    delete prefetch;  // its destructor ends its task
    // Takes back the one step that the attach added.
    h.state = state - kStateStreamStep;
    return 0;
}

}  // extern "C"
