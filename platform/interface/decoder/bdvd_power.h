/* Decoder chip platform: power states, interrupts, boot reason and the
 * hardware watchdog. */
#ifndef METANAV_DECODER_BDVD_POWER_H
#define METANAV_DECODER_BDVD_POWER_H

#include "decoder/bdvd.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Power state numbers: only full power has a value that callers test. */
#define BDVD_POWER_STATE_FULL 2u

/* Drowsy mode bits: bit 1 (2) keeps the HDMI CEC cable callbacks working. */
#define BDVD_DROWSY_KEEP_CEC 0x2u

bdvd_result bdvd_enter_full_power(void);
bdvd_result bdvd_enter_drowsy(u32 mode);
bdvd_result bdvd_enter_dark(void);
u32 bdvd_get_curr_pwr_state(void);

/* on false disables the platform's interrupts. */
bdvd_result bdvd_enable_disable_interrupts(bool on);

/* Why the player started: 0 to 12, the engine's boot reasons use the same
 * numbers; 12 the last of them. */
typedef u32 bdvd_boot_reason;
#define BDVD_BOOT_REASON_MAX 12u
bdvd_boot_reason bdvd_get_boot_reason(void);

/* With 0: re-arms a running watchdog and returns its timeout in seconds, or 0
 * when no watchdog runs. */
u32 bdvd_set_watchdog(u32 timeout);

#ifdef __cplusplus
}
#endif

#endif
