/* Decoder chip platform settop services used by the output configuration. */
#ifndef METANAV_DECODER_BSETTOP_H
#define METANAV_DECODER_BSETTOP_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Switches the warning about missed vertical syncs of the displays on or off. */
void bsettop_isr_enable_missed_vsync_warning(bool on);

#ifdef __cplusplus
}
#endif

#endif
