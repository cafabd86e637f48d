// The stand-in's accumulators and pipes. An accumulator is a list of byte
// ranges, each holding a reference to its atom, at absolute offsets that
// only grow: a trim moves the start and lets go of the ranges wholly before
// it, so a partly trimmed range is never rewritten.
#include <algorithm>
#include <cstring>

#include "decoder/batom_internal.h"
#include "decoder/periph_log.h"

using standin::batom::Array;
using standin::batom::Range;
using standin::batom::Span;

namespace {

// One contiguous run of bytes that stay in the owner's memory. The accumulator copies pointers
// only, so the reference held on the owner is what keeps data valid.
struct Segment {
    const u8* data;
    size_t length;
    size_t start;  // absolute offset of data[0]
    batom_t owner;
};

}  // namespace

// Offsets are absolute, while callers give positions relative to base. The bytes held are those
// from base up to total, and segments before index first have already been released. The head has
// to stay the first member, because Locate reads the kind through an untyped pointer.
struct batom_accum {
    standin::batom::SourceHead head;
    batom_factory* factory;
    Array<Segment> segments;
    size_t first;  // the oldest segment still held
    size_t base;   // absolute offset of the accumulator's first byte
    size_t total;  // absolute offset just past its last byte
};

struct batom_pipe {
    batom_factory* factory;
    Array<batom_t> ring;
    size_t head;
    size_t count;
};

namespace standin::batom {

// Defined in batom_atom.cpp, where the layout of batom_atom is known.
Span LocateInAtom(const batom_atom* atom, size_t at);

// Finds the byte at position `at` of an atom or accumulator and returns it with the rest of its
// contiguous run. An empty span means the position is at or past the end. Example: with segments
// of 10 and 5 bytes starting at 0 and 10, and base 4, position 8 is absolute 12, so the second
// segment answers with offset 2 and 3 bytes left.
Span Locate(const void* source, size_t at) {
    if (!source) return {};
    const auto* head = static_cast<const SourceHead*>(source);
    if (head->kind == Kind::Atom) return LocateInAtom(static_cast<const batom_atom*>(source), at);
    const auto* accum = static_cast<const batom_accum*>(source);
    const size_t absolute = accum->base + at;
    if (absolute >= accum->total) return {};
    const Segment* begin = accum->segments.items + accum->first;
    const Segment* end = accum->segments.items + accum->segments.count;
    // The last segment that starts at or before the byte holds it.
    const Segment* hit =
        std::upper_bound(begin, end, absolute, [](size_t a, const Segment& s) { return a < s.start; });
    if (hit == begin) return {};
    --hit;
    const size_t offset = absolute - hit->start;
    if (offset >= hit->length) return {};
    return {hit->data + offset, hit->length - offset};
}

}  // namespace standin::batom

namespace {

// Releases segments from the front while they end at or before the given offset. One that
// straddles it stays whole, and base alone hides its trimmed bytes.
void DropBefore(batom_accum* accum, size_t absolute) {
    Array<Segment>& segments = accum->segments;
    while (accum->first < segments.count) {
        const Segment& s = segments.items[accum->first];
        if (s.start + s.length > absolute) break;
        batom_release(s.owner);
        accum->first++;
    }
    if (accum->first == segments.count) {
        segments.count = 0;
        accum->first = 0;
    } else if (accum->first >= 64 && accum->first * 2 >= segments.count) {
        // Compact now and then, so that a long-running accumulator's list stays
        // as long as what it holds.
        const size_t kept = segments.count - accum->first;
        // The regions can overlap, hence memmove. With 200 segments the move waits until at least
        // 100 are dropped, so its cost is spread over many trims.
        std::memmove(segments.items, segments.items + accum->first, kept * sizeof(Segment));
        segments.count = kept;
        accum->first = 0;
    }
}

}  // namespace

extern "C" {

// No segment storage is taken here; the first atom added reserves it.
batom_accum* batom_accum_create(batom_factory* factory) {
    if (!factory) return nullptr;
    const batom_alloc_iface* alloc = standin::batom::AllocOf(factory);
    auto* accum = static_cast<batom_accum*>(alloc->alloc(sizeof(batom_accum)));
    if (!accum) return nullptr;
    *accum = {{standin::batom::Kind::Accum}, factory, {}, 0, 0, 0};
    standin::batom::CountAccum(1);
    return accum;
}

// The factory must still exist at this point, as its allocator frees both the segment list and the
// accumulator.
void batom_accum_destroy(batom_accum* accum) {
    if (!accum) return;
    batom_accum_clear(accum);
    const batom_alloc_iface* alloc = standin::batom::AllocOf(accum->factory);
    accum->segments.release(alloc);
    alloc->free(accum);
    standin::batom::CountAccum(-1);
}

// The caller keeps its own reference; the accumulator takes one more for each range, so an atom of
// three ranges is locked three times. An atom without bytes adds nothing.
void batom_accum_add_atom(batom_accum* accum, batom_t atom) {
    if (!accum || !atom) return;
    batom_cursor walk;
    batom_cursor_from_atom(&walk, atom);
    // One segment per range of the atom, each with its own reference.
    const batom_alloc_iface* alloc = standin::batom::AllocOf(accum->factory);
    while (!batom_cursor_eof(&walk)) {
        const Span span = standin::batom::Locate(atom, walk.position);
        if (!span.left) break;
        if (!accum->segments.reserve(alloc, accum->segments.count + 1)) {
            standin::PeriphLog("batom_accum_add_atom: out of memory, %zu bytes not added",
                               batom_cursor_size(&walk));
            // Ranges added before the failure stay, so the accumulator may end up holding only the
            // front of the atom.
            return;
        }
        // Locked only once there is room for the segment, so a failed reserve leaves no reference
        // behind. DropBefore gives this one back.
        batom_lock(atom);
        accum->segments.items[accum->segments.count++] = {span.data, span.left, accum->total, atom};
        accum->total += span.left;
        batom_cursor_skip(&walk, span.left);
    }
}

// Every segment ends at or before total, so this drops them all, and offsets can start again from
// zero.
void batom_accum_clear(batom_accum* accum) {
    if (!accum) return;
    DropBefore(accum, accum->total);
    accum->base = accum->total = 0;
}

size_t batom_accum_len(batom_accum* accum) { return accum ? accum->total - accum->base : 0; }

// Discards the bytes before the cursor, which must belong to this accumulator. The cursor itself
// isn't moved: positions count from base, so after a trim at 12 the same cursor stands 12 bytes
// past the new start.
void batom_accum_trim(batom_accum* accum, const batom_cursor* position) {
    if (!accum || !position || position->source != accum) return;
    const size_t by = std::min(position->position, accum->total - accum->base);
    accum->base += by;
    DropBefore(accum, accum->base);
    // With nothing held, no segment depends on the old offsets and they can restart at zero.
    if (accum->base == accum->total) accum->base = accum->total = 0;
}

// Makes an atom of the bytes from first up to, but not including, last, without copying them. The
// accumulator keeps its contents. The new atom locks the owners itself, so it outlives a later
// trim or clear. Equal cursors give an atom of length zero.
batom_t batom_accum_extract(batom_accum* accum, const batom_cursor* first, const batom_cursor* last,
                            const batom_user* user, const void* user_data) {
    if (!accum || !first || !last || first->source != accum || last->source != accum) return nullptr;
    const size_t held = accum->total - accum->base;
    if (first->position > last->position || last->position > held) return nullptr;
    const batom_alloc_iface* alloc = standin::batom::AllocOf(accum->factory);
    Array<Range> ranges;
    size_t at = first->position;
    bool ok = true;
    while (at < last->position) {
        const Span span = standin::batom::Locate(accum, at);
        if (!span.left) break;
        // Cuts the run at the end of the request. With segments of 10 and 5 bytes, base 4 and
        // positions 2 to 9, the first pass takes 4 bytes and the second 3.
        const size_t take = std::min(span.left, last->position - at);
        // The segment holding `at` is the one Locate found: find its owner.
        const size_t absolute = accum->base + at;
        const Segment* s = std::upper_bound(accum->segments.items + accum->first,
                                            accum->segments.items + accum->segments.count, absolute,
                                            [](size_t a, const Segment& seg) { return a < seg.start; }) -
                           1;
        if (!ranges.reserve(alloc, ranges.count + 1)) {
            ok = false;
            break;
        }
        // No reference is taken for this temporary list; FromRanges locks each owner while the
        // accumulator still holds it.
        ranges.items[ranges.count++] = {span.data, take, s->owner};
        at += take;
    }
    batom_t atom =
        ok ? standin::batom::FromRanges(accum->factory, ranges.items, ranges.count, user, user_data)
           : nullptr;
    ranges.release(alloc);
    return atom;
}

batom_pipe* batom_pipe_create(batom_factory* factory) {
    if (!factory) return nullptr;
    const batom_alloc_iface* alloc = standin::batom::AllocOf(factory);
    auto* pipe = static_cast<batom_pipe*>(alloc->alloc(sizeof(batom_pipe)));
    if (!pipe) return nullptr;
    *pipe = {factory, {}, 0, 0};
    if (!pipe->ring.reserve(alloc, 16)) {
        alloc->free(pipe);
        return nullptr;
    }
    standin::batom::CountPipe(1);
    return pipe;
}

void batom_pipe_destroy(batom_pipe* pipe) {
    if (!pipe) return;
    batom_pipe_flush(pipe);
    const batom_alloc_iface* alloc = standin::batom::AllocOf(pipe->factory);
    pipe->ring.release(alloc);
    alloc->free(pipe);
    standin::batom::CountPipe(-1);
}

// The pipe takes over the caller's reference instead of adding one, which is why the atom is
// released when the ring can't grow.
void batom_pipe_push(batom_pipe* pipe, batom_t atom) {
    if (!pipe || !atom) return;
    Array<batom_t>& ring = pipe->ring;
    if (pipe->count == ring.capacity) {
        // Unroll the ring into a larger one, oldest first.
        Array<batom_t> grown;
        const batom_alloc_iface* alloc = standin::batom::AllocOf(pipe->factory);
        if (!grown.reserve(alloc, ring.capacity * 2)) {
            standin::PeriphLog("batom_pipe_push: out of memory, atom released");
            batom_release(atom);
            return;
        }
        // With capacity 16 and head 5, old slot 5 moves to 0 and old slot 4 to 15, which is why
        // head restarts at 0.
        for (size_t i = 0; i < pipe->count; ++i)
            grown.items[i] = ring.items[(pipe->head + i) % ring.capacity];
        ring.release(alloc);
        ring = grown;
        pipe->head = 0;
    }
    // The first slot after the newest atom, wrapping round: capacity 16, head 14 and count 3 give
    // slot 1.
    ring.items[(pipe->head + pipe->count) % ring.capacity] = atom;
    pipe->count++;
}

// The pipe keeps its reference; a caller that needs the atom after it leaves the pipe must lock
// it.
batom_t batom_pipe_peek(batom_pipe* pipe) {
    return pipe && pipe->count ? pipe->ring.items[pipe->head] : nullptr;
}

// Hands the pipe's reference to the caller, who then has to release the atom. Null means the pipe
// is empty.
batom_t batom_pipe_pop(batom_pipe* pipe) {
    if (!pipe || !pipe->count) return nullptr;
    batom_t atom = pipe->ring.items[pipe->head];
    pipe->head = (pipe->head + 1) % pipe->ring.capacity;
    pipe->count--;
    return atom;
}

void batom_pipe_flush(batom_pipe* pipe) {
    // Popped one at a time: a free callback may look at the pipe.
    while (batom_t atom = batom_pipe_pop(pipe)) batom_release(atom);
}

}  // extern "C"
