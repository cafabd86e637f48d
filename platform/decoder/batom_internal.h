// The stand-in's batom objects. Atoms live in the fixed table of their
// factory; an atom is a list of byte ranges (one for an atom over a caller's
// range, several for an extract across atoms), each range holding a
// reference to the atom it lies in. Cursors read any of these through one
// lookup: which range holds the byte at a position.
#pragma once

#include <cstddef>
#include <cstring>

#include "decoder/batom.h"

namespace standin::batom {

// Both atoms and accumulators begin with this, so that a cursor's source
// tells which one it reads.
enum class Kind : u32 { Atom = 0xa70a, Accum = 0xacc0 };
struct SourceHead {
    Kind kind;
};

// A growable array whose memory comes from the factory's allocator, so that
// BKNI's block count sees every byte the objects hold. Trivially copyable
// elements only.
template <typename T>
struct Array {
    T* items = nullptr;
    size_t count = 0;
    size_t capacity = 0;

    bool reserve(const batom_alloc_iface* alloc, size_t wanted) {
        if (wanted <= capacity) return true;
        size_t grown = capacity ? capacity * 2 : 8;
        while (grown < wanted) grown *= 2;
        auto* fresh = static_cast<T*>(alloc->alloc(grown * sizeof(T)));
        if (!fresh) return false;
        if (count) std::memcpy(fresh, items, count * sizeof(T));
        if (items) alloc->free(items);
        items = fresh;
        capacity = grown;
        return true;
    }
    void release(const batom_alloc_iface* alloc) {
        if (items) alloc->free(items);
        items = nullptr;
        count = capacity = 0;
    }
};

// A range of bytes and the atom whose reference keeps them (null for the
// caller's own bytes under an atom made by batom_from_range).
struct Range {
    const u8* data;
    size_t length;
    batom_t owner;
};

// The position at which byte `at` of a source lies: a pointer to it and the
// bytes that follow it contiguously. Null and 0 at or past the end.
struct Span {
    const u8* data = nullptr;
    size_t left = 0;
};
Span Locate(const void* source, size_t at);

const batom_alloc_iface* AllocOf(batom_factory* factory);

// Counters behind standin_batom.h.
void CountFactory(int delta);
void CountAccum(int delta);
void CountPipe(int delta);

// An atom over several ranges, each locking its owner; the factory's
// exhaustion and the allocator's refusal both give null. Used by extract.
batom_t FromRanges(batom_factory* factory, const Range* ranges, size_t count, const batom_user* user,
                   const void* user_data);

}  // namespace standin::batom
