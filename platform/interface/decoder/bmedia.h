/* Decoder chip platform media helpers: the PES header writer of the
 * packetizer. */
#ifndef METANAV_DECODER_BMEDIA_H
#define METANAV_DECODER_BMEDIA_H

#include <stdbool.h>
#include <stddef.h>

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define BMEDIA_PES_HEADER_MAX 14u /* the longest header bmedia_pes_header_init writes */

typedef struct bmedia_pes_info {
    u8 stream_id;
    bool pts_valid;
    u32 pts; /* the header's time stamp as given (low 32 of the 33 bits), written when pts_valid */
} bmedia_pes_info;

/* For stream_id, no time stamp. */
void bmedia_pes_info_init(bmedia_pes_info* info, u8 stream_id);
/* Writes the PES header of a packet of payload_length bytes at header (room
 * for BMEDIA_PES_HEADER_MAX bytes) and returns its length. */
size_t bmedia_pes_header_init(u8* header, size_t payload_length, const bmedia_pes_info* info);

#ifdef __cplusplus
}
#endif

#endif
