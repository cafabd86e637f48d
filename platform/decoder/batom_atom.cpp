// The stand-in's atom factory and atoms: a fixed table of entries taken from
// the factory's allocator once, a free list through it, and reference counts
// the owner serialises (no lock, as the interface says).
#include <atomic>
#include <cstring>

#include "decoder/batom_internal.h"
#include "decoder/bkni.h"
#include "decoder/periph_log.h"
#include "decoder/standin_batom.h"

using standin::batom::Range;

namespace {

// User data of up to 64 bytes lives in the entry itself; 65 bytes already need a block from the
// factory's allocator.
constexpr size_t kInlineUser = 64;
// An atom of one or two ranges needs no separate range list.
constexpr size_t kInlineRanges = 2;

// These totals span all factories and are atomic, unlike an atom's own reference count, which its
// owner has to serialise.
std::atomic<u32> gFactories{0};
std::atomic<u32> gAtoms{0};
std::atomic<u32> gAccums{0};
std::atomic<u32> gPipes{0};

void* BkniAlloc(size_t size) { return BKNI_Malloc(size); }
void BkniFree(void* memory) { BKNI_Free(memory); }

}  // namespace

extern "C" const batom_alloc_iface bkni_alloc = {BkniAlloc, BkniFree};

// One table entry, reused for atom after atom. ranges may point into the entry itself, so an entry
// can't be copied or moved. The head must stay first, since Locate identifies the source by it.
struct batom_atom {
    standin::batom::SourceHead head;
    batom_factory* factory;
    u32 references;  // 0: on the free list
    size_t length;
    Range inline_ranges[kInlineRanges];
    Range* ranges;
    size_t range_count;
    void (*on_free)(batom_t, void*);
    void* user_data;  // inline_user, an allocated block, or null
    alignas(max_align_t) u8 inline_user[kInlineUser];
    batom_atom* next_free;
};

// The table never grows: atom_count is the most atoms that can be alive at once. alive counts the
// entries taken from free_list.
struct batom_factory {
    const batom_alloc_iface* alloc;
    batom_atom* table;
    unsigned atom_count;
    unsigned alive;
    batom_atom* free_list;
};

namespace standin::batom {

// Four separate loads, so the numbers need not belong to one instant while other threads create or
// release objects.
Live LiveObjects() { return {gFactories.load(), gAtoms.load(), gAccums.load(), gPipes.load()}; }
// A delta of -1 becomes the largest unsigned value, and the addition wraps round to a subtraction:
// 3 becomes 2.
void CountFactory(int delta) { gFactories += delta; }
void CountAccum(int delta) { gAccums += delta; }
void CountPipe(int delta) { gPipes += delta; }
const batom_alloc_iface* AllocOf(batom_factory* factory) { return factory->alloc; }

}  // namespace standin::batom

namespace {

bool ValidAlloc(const batom_alloc_iface* alloc) { return alloc && alloc->alloc && alloc->free; }

// Takes an entry and gives it its user data; the ranges are the caller's.
batom_atom* TakeEntry(batom_factory* factory, const batom_user* user, const void* user_data) {
    // An exhausted table is an ordinary failure, which callers see as a null atom.
    if (!factory || !factory->free_list) return nullptr;
    batom_atom* atom = factory->free_list;
    const size_t user_size = user ? user->user_size : 0;
    void* block = nullptr;
    if (user_size > kInlineUser) {
        // Allocated before the entry leaves the free list, so a failure here changes nothing in
        // the factory.
        block = factory->alloc->alloc(user_size);
        if (!block) return nullptr;
    } else if (user_size) {
        block = atom->inline_user;
    }
    if (block) {
        // Without initial data the block is zeroed, so a reused entry doesn't show the previous
        // atom's user data.
        if (user_data)
            std::memcpy(block, user_data, user_size);
        else
            std::memset(block, 0, user_size);
    }
    factory->free_list = atom->next_free;
    atom->next_free = nullptr;
    atom->references = 1;
    atom->length = 0;
    atom->ranges = atom->inline_ranges;
    atom->range_count = 0;
    atom->on_free = user ? user->free : nullptr;
    // Null when the user size is zero, even if the caller passed user data; the free callback then
    // gets null too.
    atom->user_data = block;
    factory->alive++;
    gAtoms++;
    return atom;
}

// Returns the entry and whatever it had allocated; inline storage is part of the entry and must
// not reach the allocator. The entry goes to the front of the list, so it is the next one taken.
void GiveBack(batom_atom* atom) {
    batom_factory* factory = atom->factory;
    if (atom->user_data && atom->user_data != atom->inline_user) factory->alloc->free(atom->user_data);
    if (atom->ranges != atom->inline_ranges) factory->alloc->free(atom->ranges);
    atom->user_data = nullptr;
    atom->ranges = atom->inline_ranges;
    atom->range_count = 0;
    atom->next_free = factory->free_list;
    factory->free_list = atom;
    factory->alive--;
    gAtoms--;
}

}  // namespace

extern "C" {

batom_factory* batom_factory_create(const batom_alloc_iface* alloc, unsigned atom_count) {
    if (!ValidAlloc(alloc) || atom_count == 0) {
        standin::PeriphLog("batom_factory_create: no allocator or no atoms asked for");
        return nullptr;
    }
    auto* factory = static_cast<batom_factory*>(alloc->alloc(sizeof(batom_factory)));
    if (!factory) return nullptr;
    auto* table = static_cast<batom_atom*>(alloc->alloc(sizeof(batom_atom) * atom_count));
    if (!table) {
        alloc->free(factory);
        return nullptr;
    }
    // Allocator memory isn't assumed to be zeroed. Zero references mark an entry as free, which
    // both batom_lock and batom_release test.
    std::memset(table, 0, sizeof(batom_atom) * atom_count);
    *factory = {alloc, table, atom_count, 0, nullptr};
    // Free list in table order, so that the first atoms taken are the first entries.
    for (unsigned i = atom_count; i-- > 0;) {
        table[i].head.kind = standin::batom::Kind::Atom;
        table[i].factory = factory;
        table[i].ranges = table[i].inline_ranges;
        table[i].next_free = factory->free_list;
        factory->free_list = &table[i];
    }
    gFactories++;
    return factory;
}

// Atoms live in the table, so no atom pointer may be used after this. For atoms still alive, only
// their allocated blocks are freed: no free callback runs and their owners aren't released.
void batom_factory_destroy(batom_factory* factory) {
    if (!factory) return;
    if (factory->alive) {
        standin::PeriphLog("batom_factory_destroy: %u atoms still alive", factory->alive);
        for (unsigned i = 0; i < factory->atom_count; ++i) {
            batom_atom& atom = factory->table[i];
            if (!atom.references) continue;
            if (atom.user_data && atom.user_data != atom.inline_user) factory->alloc->free(atom.user_data);
            if (atom.ranges != atom.inline_ranges) factory->alloc->free(atom.ranges);
            gAtoms--;
        }
    }
    const batom_alloc_iface* alloc = factory->alloc;
    alloc->free(factory->table);
    alloc->free(factory);
    gFactories--;
}

// Wraps the caller's bytes without copying them, so they must stay valid until the atom is freed;
// the free callback is the moment to let them go. Null data is accepted only with length zero,
// which gives an atom without ranges.
batom_t batom_from_range(batom_factory* factory, const void* data, size_t length, const batom_user* user,
                         const void* user_data) {
    if (!data && length) return nullptr;
    batom_atom* atom = TakeEntry(factory, user, user_data);
    if (!atom) return nullptr;
    if (length) {
        atom->inline_ranges[0] = {static_cast<const u8*>(data), length, nullptr};
        atom->range_count = 1;
    }
    atom->length = length;
    return atom;
}

// An atom at zero references can't be revived. That includes one whose free callback is running,
// so the callback can't keep its atom by locking it.
void batom_lock(batom_t atom) {
    if (atom && atom->references) atom->references++;
}

void batom_release(batom_t atom) {
    if (!atom || atom->references == 0) return;
    if (--atom->references) return;
    // The callback sees the atom whole; it may release other atoms, this
    // one's owners among them, which is why the owners go only afterwards.
    if (atom->on_free) atom->on_free(atom, atom->user_data);
    // A range from batom_from_range has no owner, and releasing null does nothing. An owner losing
    // its last reference here is freed in turn, so chains of atoms built from atoms unwind
    // recursively.
    for (size_t i = 0; i < atom->range_count; ++i) batom_release(atom->ranges[i].owner);
    // Last, because the callback and the loop above still read the entry, and from here on it can
    // be taken again.
    GiveBack(atom);
}

size_t batom_len(batom_t atom) { return atom ? atom->length : 0; }

void* batom_userdata(batom_t atom) { return atom ? atom->user_data : nullptr; }

}  // extern "C"

namespace standin::batom {

// Builds an atom over ranges of other atoms, copying the range list but not the bytes.
batom_t FromRanges(batom_factory* factory, const Range* ranges, size_t count, const batom_user* user,
                   const void* user_data) {
    batom_atom* atom = TakeEntry(factory, user, user_data);
    if (!atom) return nullptr;
    if (count > kInlineRanges) {
        auto* list = static_cast<Range*>(factory->alloc->alloc(count * sizeof(Range)));
        if (!list) {
            // Nothing was locked yet: the entry goes back without its callback.
            atom->on_free = nullptr;
            GiveBack(atom);
            return nullptr;
        }
        atom->ranges = list;
    }
    size_t length = 0;
    for (size_t i = 0; i < count; ++i) {
        atom->ranges[i] = ranges[i];
        // One lock per range, even when two ranges share an owner, to match the one release per
        // range in batom_release.
        batom_lock(ranges[i].owner);
        length += ranges[i].length;
    }
    atom->range_count = count;
    atom->length = length;
    return atom;
}

// Walks the ranges, making the position relative to each in turn. With ranges of 10 and 5 bytes,
// position 12 becomes 2 in the second, with 3 bytes left; position 15 runs off the end and gives
// an empty span.
Span LocateInAtom(const batom_atom* atom, size_t at) {
    for (size_t i = 0; i < atom->range_count; ++i) {
        const Range& r = atom->ranges[i];
        if (at < r.length) return {r.data + at, r.length - at};
        at -= r.length;
    }
    return {};
}

}  // namespace standin::batom
