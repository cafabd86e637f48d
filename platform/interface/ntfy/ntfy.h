/*
 * The host's notification queue: mount and unmount notices of removable media
 * and the appearance of WiFi interfaces, as the host's mount daemon sends them.
 *
 * A notice is one block from malloc: the receiver owns what it receives and
 * releases it with free(). A notice has a type (NTFY_TYPE_*) and parameters
 * numbered from 1: a mount or unmount notice carries {device, mount path}, a
 * WiFi notice {interface name}. Sending copies the notice; the sender keeps
 * (and frees) its own.
 *
 * A receive waits through the OS layer, so it works on either clock.
 */
#ifndef METANAV_NTFY_H
#define METANAV_NTFY_H

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NTFY_OK 0
#define NTFY_ERR_INVALID (-1) /* a bad queue id, a null pointer, a malformed notice */
#define NTFY_ERR_EMPTY (-2)   /* nothing queued and the receive was not to wait */
#define NTFY_ERR_NOMEM (-3)

#define NTFY_TYPE_NONE 0 /* an empty notice (what a receiver is stopped with) */
#define NTFY_TYPE_MOUNT 1
#define NTFY_TYPE_UNMOUNT 2
#define NTFY_TYPE_WIFI_UP 3
#define NTFY_TYPE_WIFI_DOWN 4

#define NTFY_MAX_PARAMS 16
#define NTFY_MAX_TEXT 4096 /* bytes of parameter text in one notice */

typedef struct ntfy_sysv_msg ntfy_sysv_msg;

/* The id of the host's one notification queue (never 0). */
int ntfy_get_mqid(void);
/* Takes the oldest notice: with `wait` non-zero waits until one comes, else
 * NTFY_ERR_EMPTY when none is queued. *msg is the caller's to free(). */
int ntfy_recv_sysv_msg(int mqid, int wait, ntfy_sysv_msg** msg);
int ntfy_send_sysv_msg(int mqid, const ntfy_sysv_msg* msg);
/* Builds a notice of `type` from `count` strings (null strings count as "").
 * count 0 with null strings builds an empty notice. */
int ntfy_convert_strings_to_sysv_msg(u32 type, u32 count, const char* const* strings, ntfy_sysv_msg** msg);
/* The notice's type; NTFY_TYPE_NONE for null. */
u32 ntfy_get_mtype_from_sysv_msg(const ntfy_sysv_msg* msg);
/* The number of parameters; 0 for null. */
u32 ntfy_get_param_count_from_sysv_msg(const ntfy_sysv_msg* msg);
/* Parameter `index` (1 to the count), NUL-terminated inside the notice; null
 * outside that range. */
const char* ntfy_get_param_from_sysv_msg(const ntfy_sysv_msg* msg, u32 index);

/* ---- control and inspection, for the host and tests ---------------------- */

/* Post a notice as the host's mount daemon would. */
int NtfyPostMount(const char* device, const char* path);
int NtfyPostUnmount(const char* device, const char* path);
int NtfyPostWifi(int appeared, const char* name);
/* Any notice, also malformed ones: `count` parameters, any type. */
int NtfyPost(u32 type, u32 count, const char* const* params);
/* Notices queued and not yet received. */
u32 NtfyPending(void);
/* Drops every queued notice. */
void NtfyReset(void);

#ifdef __cplusplus
}
#endif

#endif
