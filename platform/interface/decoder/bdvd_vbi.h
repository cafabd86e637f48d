/* Decoder chip platform: closed captions carried in the primary video and
 * put out on the analog outputs' vertical blanking interval. */
#ifndef METANAV_DECODER_BDVD_VBI_H
#define METANAV_DECODER_BDVD_VBI_H

#include "decoder/bdvd.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Captions are extracted from the primary video while enabled ... */
bdvd_result bdvd_enable_cc(bool enable);
/* ... and put out while not muted. */
bdvd_result bdvd_vbi_cc_mute(bool mute);

#ifdef __cplusplus
}
#endif

#endif
