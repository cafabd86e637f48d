/*
 * The kernel power-management device "/dev/power": one read-write request
 * carrying a five-word record. The player opens the device and passes its
 * requests through SysIoctl("/dev/power", POWER_IOCTL_REQUEST, &record); the
 * stand-in answers them (power_control.h).
 */
#ifndef METANAV_POWER_DEVICE_H
#define METANAV_POWER_DEVICE_H

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define POWER_DEVICE_PATH "/dev/power"
/* Read-write request, type 'P', number 1, a 20-byte record. */
#define POWER_IOCTL_REQUEST 0xC0145001ul

#define POWER_GO_ACTIVE 2u
#define POWER_GO_STANDBY 3u
#define POWER_GO_DARK 4u
#define POWER_SET_MASK 6u

/* GO_ACTIVE argument: the wake-up is for an eject. */
#define POWER_ACTIVE_FOR_EJECT 2u

/* Wake events reported by GO_STANDBY. */
#define POWER_EVENT_UPG 0x10u
#define POWER_EVENT_TIMER 0x20u
#define POWER_EVENT_HDMI 0x2000u

typedef struct {
    u32 request;
    u32 argument; /* GO_ACTIVE: POWER_ACTIVE_FOR_EJECT or 0 */
    u32 events;   /* GO_STANDBY: 0 on the way in, the wake events on return */
    u32 mask;     /* SET_MASK: wake-source mask */
    u32 flag;     /* SET_MASK: 1 when start-up to full power is forced */
} PowerRequest;

#ifdef __cplusplus
}
static_assert(sizeof(PowerRequest) == 20, "power request record");
#endif

#endif
