/* Decoder chip platform buffer atoms: reference-counted views of memory that
 * are never copied, accumulators that join atoms into one byte sequence,
 * cursors and bit readers over them, and pipes (queues) of atoms. An atom's
 * free callback runs when its last reference goes, on the thread that drops
 * it. None of these objects locks: their owner serialises the calls. */
#ifndef METANAV_DECODER_BATOM_H
#define METANAV_DECODER_BATOM_H

#include <stdbool.h>
#include <stddef.h>

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct batom_factory batom_factory;
typedef struct batom_atom* batom_t;
typedef struct batom_accum batom_accum;
typedef struct batom_pipe batom_pipe;

/* Where a factory takes its memory from. */
typedef struct batom_alloc_iface {
    void* (*alloc)(size_t size);
    void (*free)(void* memory);
} batom_alloc_iface;
/* Allocates through BKNI_Malloc and BKNI_Free. */
extern const batom_alloc_iface bkni_alloc;

batom_factory* batom_factory_create(const batom_alloc_iface* alloc, unsigned atom_count);
void batom_factory_destroy(batom_factory* factory);

/* User data of an atom: user_size bytes copied in at creation, handed to the
 * free callback (may be null) with the atom when its last reference goes. */
typedef struct batom_user {
    void (*free)(batom_t atom, void* user_data);
    size_t user_size;
} batom_user;

/* An atom over the caller's bytes, no copy; null when the factory is exhausted. */
batom_t batom_from_range(batom_factory* factory, const void* data, size_t length, const batom_user* user,
                         const void* user_data);
void batom_lock(batom_t atom);    /* one more reference */
void batom_release(batom_t atom); /* one reference less */
size_t batom_len(batom_t atom);
void* batom_userdata(batom_t atom);

/* A read position over an atom or an accumulator. Cursors are copied by
 * assignment; the fields are the platform's. */
typedef struct batom_cursor {
    const void* source;
    size_t position;
    size_t end;
    const u8* cached;
    size_t cached_left;
} batom_cursor;
#define BATOM_EOF (-1)

typedef struct batom_checkpoint {
    size_t position;
} batom_checkpoint;

void batom_cursor_from_atom(batom_cursor* cursor, batom_t atom);
void batom_cursor_from_accum(batom_cursor* cursor, batom_accum* accum);
int batom_cursor_next(batom_cursor* cursor);                  /* the next byte, or BATOM_EOF */
size_t batom_cursor_skip(batom_cursor* cursor, size_t count); /* bytes skipped */
size_t batom_cursor_copy(batom_cursor* cursor, void* destination, size_t count); /* bytes copied */
u16 batom_cursor_uint16_le(batom_cursor* cursor);
u16 batom_cursor_uint16_be(batom_cursor* cursor);
u32 batom_cursor_uint32_be(batom_cursor* cursor);
bool batom_cursor_eof(const batom_cursor* cursor);
size_t batom_cursor_size(const batom_cursor* cursor); /* bytes left */
size_t batom_cursor_pos(const batom_cursor* cursor);
size_t batom_cursor_distance(const batom_cursor* from, const batom_cursor* to);
void batom_cursor_save(const batom_cursor* cursor, batom_checkpoint* checkpoint);
void batom_cursor_rollback(batom_cursor* cursor, const batom_checkpoint* checkpoint);
/* 0 when the next count bytes equal bytes; the cursor does not move. */
int batom_cursor_compare(const batom_cursor* cursor, const void* bytes, size_t count);

batom_accum* batom_accum_create(batom_factory* factory);
void batom_accum_destroy(batom_accum* accum);
void batom_accum_add_atom(batom_accum* accum, batom_t atom); /* takes its own reference */
void batom_accum_clear(batom_accum* accum);
size_t batom_accum_len(batom_accum* accum);
/* Drops every byte before the cursor's position. */
void batom_accum_trim(batom_accum* accum, const batom_cursor* position);
/* An atom of the bytes from first up to last, referencing the atoms they lie
 * in (no copy), with its own user data; null when the factory is exhausted. */
batom_t batom_accum_extract(batom_accum* accum, const batom_cursor* first, const batom_cursor* last,
                            const batom_user* user, const void* user_data);

batom_pipe* batom_pipe_create(batom_factory* factory);
void batom_pipe_destroy(batom_pipe* pipe);
void batom_pipe_push(batom_pipe* pipe, batom_t atom); /* takes the caller's reference */
batom_t batom_pipe_peek(batom_pipe* pipe);            /* the oldest atom or null; no reference */
batom_t batom_pipe_pop(batom_pipe* pipe);             /* the oldest atom with its reference */
void batom_pipe_flush(batom_pipe* pipe);              /* releases every atom */

/* Bit reader over a cursor, most significant bit first; past the end it
 * returns zeros. */
typedef struct batom_bitstream {
    batom_cursor* cursor;
    u32 cache;
    int cache_bits;
} batom_bitstream;

void batom_bitstream_init(batom_bitstream* bits, batom_cursor* cursor);
u32 batom_bitstream_bits(batom_bitstream* bits, unsigned count); /* 1 to 32 */
void batom_bitstream_align(batom_bitstream* bits);               /* to the next byte boundary */
bool batom_bitstream_eof(const batom_bitstream* bits);

#ifdef __cplusplus
}
#endif

#endif
