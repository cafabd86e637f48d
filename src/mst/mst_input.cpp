// The manager's input: the caller's bytes as atoms without a copy, and their
// release strictly in the order they came, whichever frame holds them.
//
// Each input atom's creation reference is parked in the ring slot of the
// atom before it, so an atom cannot be freed before its predecessor: the
// predecessor's free releases it.
#include "mst/mst_app.h"
#include "util/log.h"

namespace {

using namespace mst;

constexpr u32 kRingCapacity = MST_INPUT_RING_SLOTS - 1;  // one slot stays free for the newest atom

// Under the lock, as every release.
void Release(const MST_DATA_ITEM& item) {
    if (item.release) item.release(item.data, item.size, item.context, item.packet);
}

// The refused buffers that waited for the input atom at `index`, oldest first.
void ReleaseDeferredAfter(MST_DECODE_MANAGER* m, u32 index) {
    u32 kept = 0;
    for (u32 i = 0; i < m->deferredCount; ++i) {
        if (m->deferred[i].afterIndex == index)
            Release(m->deferred[i].item);
        else
            m->deferred[kept++] = m->deferred[i];
    }
    m->deferredCount = kept;
}

// A buffer that is not queued goes back once, after every piece queued
// before it.
void GiveBack(MST_DECODE_MANAGER* m, const MST_DATA_ITEM& item) {
    if (m->PreviousInputAtomIndex == MST_NO_INDEX) {
        Release(item);
        return;
    }
    if (m->deferredCount == MST_DEFERRED_RELEASES) {
        AppLog("%s[%u]: ERROR: too many refused buffers waiting; %u bytes given back at once\n", "MSTAddData",
               __LINE__, item.size);
        Release(item);
        return;
    }
    m->deferred[m->deferredCount++] = {item, m->PreviousInputAtomIndex};
}

void InputAtomFree(batom_t, void* userData) {
    const MST_INPUT_ATOM in = *static_cast<const MST_INPUT_ATOM*>(userData);
    MST_DECODE_MANAGER* m = in.manager;
    m->BufferedBytes -= in.size;
    --m->liveInputAtoms;
    if (in.release) in.release(in.data, in.size, in.context, in.packet);
    ReleaseDeferredAfter(m, in.ringIndex);
    if (batom_t successor = m->inputRing[in.ringIndex]) {
        m->inputRing[in.ringIndex] = nullptr;
        batom_release(successor);
    } else {
        m->PreviousInputAtomIndex = MST_NO_INDEX;
        m->PendingInputAtomIndex = 0;
    }
}

const batom_user kInputAtomUser{&InputAtomFree, sizeof(MST_INPUT_ATOM)};

// False when the factory could not make the atom.
bool QueuePiece(MST_DECODE_MANAGER* m, const MST_DATA_ITEM& item, u32 offset, u32 length) {
    const MST_INPUT_ATOM user{item.data + offset,      length, item.context, item.packet, item.release, m,
                              m->PendingInputAtomIndex};
    batom_t atom = batom_from_range(m->factory, item.data + offset, length, &kInputAtomUser, &user);
    if (!atom) return false;
    ++m->liveInputAtoms;
    m->BufferedBytes += length;
    batom_accum_add_atom(m->accumulator, atom);
    if (m->PreviousInputAtomIndex != MST_NO_INDEX)
        m->inputRing[m->PreviousInputAtomIndex] = atom;
    else
        batom_release(atom);
    m->PreviousInputAtomIndex = m->PendingInputAtomIndex;
    m->PendingInputAtomIndex = (m->PendingInputAtomIndex + 1) % MST_INPUT_RING_SLOTS;
    if (batom_t held = m->inputRing[m->PendingInputAtomIndex])
        AppLog("%s[%u]: ERROR: index %u is set to %p!!\n", "MSTAddData", __LINE__, m->PendingInputAtomIndex,
               static_cast<void*>(held));
    return true;
}

}  // namespace

extern "C" u32 MSTAddData(void* manager, const MST_DATA_ITEM* item) {
    auto* m = static_cast<MST_DECODE_MANAGER*>(manager);
    if (!m || !m->initialised.load()) return MST_STATUS_BAD_HANDLE;
    if (!item) {
        AppLog("%s[%u]: no data item!\n", __func__, __LINE__);
        return MST_STATUS_REFUSED;
    }
    Lock(m);
    if (!m->accumulator) {
        AppLog("%s[%u]: the MST is not running; %u bytes given back\n", __func__, __LINE__, item->size);
        GiveBack(m, *item);
        Unlock(m);
        return MST_STATUS_REFUSED;
    }
    const u64 pieces = (u64{item->size} + MST_PIECE_BYTES - 1) / MST_PIECE_BYTES;
    // All pieces or none: a half-queued buffer would come back in two parts,
    // and a full ring would have a live slot overwritten.
    if (m->liveInputAtoms + pieces > kRingCapacity ||
        m->liveInputAtoms + m->liveFrameAtoms + pieces > MST_FACTORY_ATOMS) {
        AppLog("%s[%u]: ERROR: no room for %u bytes (%u input atoms, %u frames alive); given back\n",
               __func__, __LINE__, item->size, m->liveInputAtoms, m->liveFrameAtoms);
        GiveBack(m, *item);
        Unlock(m);
        return MST_STATUS_REFUSED;
    }
    if (pieces == 0) GiveBack(m, *item);
    for (u32 offset = 0; offset < item->size; offset += MST_PIECE_BYTES) {
        const u32 length = item->size - offset < MST_PIECE_BYTES ? item->size - offset : MST_PIECE_BYTES;
        if (!QueuePiece(m, *item, offset, length)) {
            AppLog("%s[%u]: ERROR: batom_from_range failed; the last %u bytes given back\n", __func__,
                   __LINE__, item->size - offset);
            MST_DATA_ITEM rest = *item;
            rest.data += offset;
            rest.size -= offset;
            GiveBack(m, rest);
            Unlock(m);
            return MST_STATUS_REFUSED;
        }
    }
    Unlock(m);
    return MST_STATUS_OK;
}
