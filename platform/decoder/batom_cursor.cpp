// The stand-in's cursors and bit reader. A cursor keeps a pointer into the
// range it stands in and how many bytes of it remain before its end, so that
// a byte read is a pointer step; crossing into the next range looks the
// position up again. Nothing reads past `end`.
#include <algorithm>
#include <cstring>

#include "decoder/batom_internal.h"

namespace {

// Looks the position up in the source again and caches the contiguous run found there. The run is
// clipped to the cursor's end: with 40 bytes left in the range but 10 before the end, cached_left
// becomes 10.
void Refill(batom_cursor* cursor) {
    if (cursor->position >= cursor->end) {
        cursor->cached = nullptr;
        cursor->cached_left = 0;
        return;
    }
    const standin::batom::Span span = standin::batom::Locate(cursor->source, cursor->position);
    cursor->cached = span.data;
    cursor->cached_left = std::min(span.left, cursor->end - cursor->position);
}

// The length is taken once, here, so bytes added to an accumulator afterwards lie past this
// cursor's end.
void Start(batom_cursor* cursor, const void* source, size_t length) {
    cursor->source = source;
    cursor->position = 0;
    cursor->end = length;
    Refill(cursor);
}

// Missing bytes read as zeros; the value's width is whatever was asked.
u32 ReadBytes(batom_cursor* cursor, unsigned count, bool little_endian) {
    u32 value = 0;
    for (unsigned i = 0; i < count; ++i) {
        const int b = batom_cursor_next(cursor);
        const u32 byte = b == BATOM_EOF ? 0u : static_cast<u32>(b);
        // Bytes 12 34 (hex) give 0x3412 little-endian and 0x1234 big-endian. With only 12 left,
        // the zero padding makes that 0x0012 and 0x1200.
        value = little_endian ? value | byte << (8 * i) : value << 8 | byte;
    }
    return value;
}

}  // namespace

extern "C" {

void batom_cursor_from_atom(batom_cursor* cursor, batom_t atom) {
    if (cursor) Start(cursor, atom, batom_len(atom));
}

void batom_cursor_from_accum(batom_cursor* cursor, batom_accum* accum) {
    if (cursor) Start(cursor, accum, batom_accum_len(accum));
}

int batom_cursor_next(batom_cursor* cursor) {
    if (!cursor || cursor->position >= cursor->end) return BATOM_EOF;
    // An empty cache before the end means that a range was used up, so the next one is looked up.
    // If the lookup finds no byte either, the read ends here instead of following a null pointer.
    if (!cursor->cached_left) {
        Refill(cursor);
        if (!cursor->cached_left) return BATOM_EOF;
    }
    const u8 byte = *cursor->cached++;
    cursor->cached_left--;
    cursor->position++;
    return byte;
}

size_t batom_cursor_skip(batom_cursor* cursor, size_t count) {
    if (!cursor) return 0;
    // The inner min keeps the subtraction from wrapping if the position is past the end. At
    // position 6 of 10, a skip of 9 moves 4 and returns 4.
    const size_t n = std::min(count, cursor->end - std::min(cursor->position, cursor->end));
    // Inside the cached run a skip is only a pointer step. Using the run up exactly leaves
    // cached_left at 0, and the next read does the lookup.
    if (n <= cursor->cached_left) {
        cursor->cached += n;
        cursor->cached_left -= n;
        cursor->position += n;
    } else {
        cursor->position += n;
        Refill(cursor);
    }
    return n;
}

size_t batom_cursor_copy(batom_cursor* cursor, void* destination, size_t count) {
    if (!cursor || (!destination && count)) return 0;
    auto* out = static_cast<u8*>(destination);
    size_t copied = 0;
    // One memcpy per contiguous run: 10 bytes over runs of 4 and 20 are copied as 4, then 6. The
    // result is less than count when the data ends first.
    while (copied < count && cursor->position < cursor->end) {
        if (!cursor->cached_left) {
            Refill(cursor);
            if (!cursor->cached_left) break;
        }
        const size_t n = std::min(count - copied, cursor->cached_left);
        std::memcpy(out + copied, cursor->cached, n);
        cursor->cached += n;
        cursor->cached_left -= n;
        cursor->position += n;
        copied += n;
    }
    return copied;
}

u16 batom_cursor_uint16_le(batom_cursor* cursor) { return static_cast<u16>(ReadBytes(cursor, 2, true)); }
u16 batom_cursor_uint16_be(batom_cursor* cursor) { return static_cast<u16>(ReadBytes(cursor, 2, false)); }
u32 batom_cursor_uint32_be(batom_cursor* cursor) { return ReadBytes(cursor, 4, false); }

bool batom_cursor_eof(const batom_cursor* cursor) { return !cursor || cursor->position >= cursor->end; }

size_t batom_cursor_size(const batom_cursor* cursor) {
    return cursor && cursor->position < cursor->end ? cursor->end - cursor->position : 0;
}

size_t batom_cursor_pos(const batom_cursor* cursor) { return cursor ? cursor->position : 0; }

// Only positions are compared, so the result means something only for two cursors over the same
// source. It is 0 when `to` stands before `from`.
size_t batom_cursor_distance(const batom_cursor* from, const batom_cursor* to) {
    if (!from || !to || to->position < from->position) return 0;
    return to->position - from->position;
}

void batom_cursor_save(const batom_cursor* cursor, batom_checkpoint* checkpoint) {
    // Only the position is saved; rollback finds the cached pointer again by lookup. A checkpoint
    // therefore belongs with a cursor over the same source.
    if (cursor && checkpoint) checkpoint->position = cursor->position;
}

void batom_cursor_rollback(batom_cursor* cursor, const batom_checkpoint* checkpoint) {
    if (!cursor || !checkpoint) return;
    cursor->position = std::min(checkpoint->position, cursor->end);
    Refill(cursor);
}

// Reads through a copy, so the caller's cursor stays where it is. Too few bytes or a null argument
// also give -1, which thus doesn't always mean "sorts before".
int batom_cursor_compare(const batom_cursor* cursor, const void* bytes, size_t count) {
    if (!cursor || (!bytes && count)) return -1;
    if (batom_cursor_size(cursor) < count) return -1;
    batom_cursor copy = *cursor;
    const auto* want = static_cast<const u8*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        const int b = batom_cursor_next(&copy);
        if (b != want[i]) return b < want[i] ? -1 : 1;
    }
    return 0;
}

// The bit reader keeps the pointer and takes whole bytes from the cursor, so the cursor must
// outlive it and moves eight bits ahead at a time.
void batom_bitstream_init(batom_bitstream* bits, batom_cursor* cursor) {
    if (!bits) return;
    bits->cursor = cursor;
    bits->cache = 0;
    bits->cache_bits = 0;
}

// Bits come out highest first: from byte 0xB5, a read of 3 gives 5 (101) and a following read of 5
// gives 21 (10101). A count of 0 or over 32 gives 0 and reads nothing.
u32 batom_bitstream_bits(batom_bitstream* bits, unsigned count) {
    if (!bits || count == 0 || count > 32) return 0;
    u32 value = 0;
    unsigned need = count;
    while (need) {
        if (bits->cache_bits == 0) {
            const int b = batom_cursor_next(bits->cursor);
            // With only byte 0xAB left, a 12-bit read gives 0xAB0. A need of 32 is handled apart
            // because shifting a u32 by 32 is undefined.
            if (b == BATOM_EOF) {
                // Past the end: the rest of the value is zeros.
                return need == 32 ? 0 : value << need;
            }
            bits->cache = static_cast<u32>(b);
            bits->cache_bits = 8;
        }
        const unsigned take = std::min<unsigned>(need, static_cast<unsigned>(bits->cache_bits));
        const u32 mask = (1u << take) - 1u;
        value = value << take | ((bits->cache >> (bits->cache_bits - take)) & mask);
        bits->cache_bits -= static_cast<int>(take);
        need -= take;
    }
    return value;
}

// Drops what is left of the current byte. The cursor already stands on the next one, so aligning
// twice loses nothing more.
void batom_bitstream_align(batom_bitstream* bits) {
    if (bits) bits->cache_bits = 0;
}

bool batom_bitstream_eof(const batom_bitstream* bits) {
    return !bits || (bits->cache_bits == 0 && batom_cursor_eof(bits->cursor));
}

}  // extern "C"
