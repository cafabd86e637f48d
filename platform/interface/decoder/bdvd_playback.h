/* Decoder chip platform: playback channels and packet channels.
 *
 * A playback channel takes the caller's buffers in order and feeds the
 * decoders whose streams name its index; each buffer stays the caller's memory
 * and is only read until the channel reports it finished (buffer-done callback,
 * then the count of bdvd_playback_check_buffers). Buffers come back in the
 * order they were given.
 *
 * A packet channel, opened with the index of a playback, filters the streams
 * bound to it out of that playback's data into a ring of its own; it signals
 * each batch with the ready callback and keeps the bytes until they are given
 * back with bdvd_packet_done. */
#ifndef METANAV_DECODER_BDVD_PLAYBACK_H
#define METANAV_DECODER_BDVD_PLAYBACK_H

#include "decoder/bdvd.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct bdvd_playback bdvd_playback;
typedef struct bdvd_packet bdvd_packet;

/* Memory for playback data (the payload pool, the push device's buffers);
 * the engine passes kind 11. */
void* bdvd_playback_alloc_buffer(u32 size, u32 kind);
void bdvd_playback_free_buffer(void* buffer);

typedef struct bdvd_playback_open_settings {
    u32 reserved[2];  /* the engine writes 0 */
    u32 buffer_count; /* buffers the caller keeps in flight at most */
    bdvd_playback_stream_type_e stream_type;
} bdvd_playback_open_settings;

/* Called on a platform thread whenever the channel has finished with a buffer. */
typedef struct bdvd_playback_callback {
    void (*buffer_done)(void* context);
    void* context;
} bdvd_playback_callback;

bdvd_playback* bdvd_playback_open(bdvd_playback_index index, const bdvd_playback_open_settings* settings);
bdvd_result bdvd_playback_close(bdvd_playback* playback);
bdvd_result bdvd_playback_start(bdvd_playback* playback, const bdvd_playback_callback* callback);
bdvd_result bdvd_playback_stop(bdvd_playback* playback);
/* Drops what is buffered; buffers given before count as finished. */
bdvd_result bdvd_playback_flush(bdvd_playback* playback);
/* bdvd_err_no_room or bdvd_err_full: not taken now, offer it again after a buffer-done. */
bdvd_result bdvd_playback_add_buffer(bdvd_playback* playback, const void* data, u32 size);
/* Buffers finished since the last call. */
bdvd_result bdvd_playback_check_buffers(bdvd_playback* playback, bdvd_buffer_done_info* info);

/* Callbacks of a packet channel, on a platform thread; they return what
 * posting their notice returned. */
typedef int (*bdvd_packet_callback_fn)(void* context);

typedef struct bdvd_packet_settings {
    u32 buffer_size; /* the channel's ring: 512 KiB for graphics, 512000 for media subtitles */
    bdvd_packet_callback_fn ready;
    bdvd_packet_callback_fn overflow;
    void* context;
} bdvd_packet_settings;

/* One stream to deliver: a PID of a transport stream, or a PES stream id of
 * repackaged media (then pid is 0). */
typedef struct bdvd_packet_pid_channel {
    u16 pid;
    u8 stream_id;
    u8 reserved;
} bdvd_packet_pid_channel;

/* index: the playback index whose data is filtered; 0 none. */
bdvd_packet* bdvd_packet_open(bdvd_playback_index index, const bdvd_packet_settings* settings);
bdvd_packet* bdvd_packet_open_divx(bdvd_playback_index index, const bdvd_packet_settings* settings);
/* mode: the engine passes 2. A stopped channel keeps its bindings; binding
 * again adds one. */
bdvd_result bdvd_packet_add_pid_channel(bdvd_packet* packet, const bdvd_packet_pid_channel* channel,
                                        u32 mode);
bdvd_result bdvd_packet_add_pid_channel_divx(bdvd_packet* packet, const bdvd_packet_pid_channel* channel,
                                             u32 mode);
bdvd_result bdvd_packet_start(bdvd_packet* packet);
bdvd_result bdvd_packet_stop(bdvd_packet* packet);
bdvd_result bdvd_packet_close(bdvd_packet* packet);
/* The next batch of PES bytes: for a PID binding the transport payloads of
 * the PID joined in order, for a PES-id binding whole PES packets of that id.
 * Non-zero when nothing is there. */
bdvd_result bdvd_packet_recv(bdvd_packet* packet, u8** data, u32* length);
/* Gives length bytes of the oldest batch back to the ring. */
bdvd_result bdvd_packet_done(bdvd_packet* packet, u32 length);

#ifdef __cplusplus
}
#endif

#endif
