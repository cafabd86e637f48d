/*
 * The host's network status service: which of the player's two network
 * interfaces (0 wired, 1 wireless) exist, their names and whether their link
 * is up.
 */
#ifndef METANAV_NETAPP_H
#define METANAV_NETAPP_H

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NetAppSession* NetAppHandle;

#define NETAPP_INTERFACES 2
#define NETAPP_LINK_DOWN 0
#define NETAPP_LINK_UP 1

#define NETAPP_OK 0
#define NETAPP_ERR_INVALID (-1) /* a bad handle, index or pointer */
#define NETAPP_ERR_NONE (-2)    /* no interface in that slot */
#define NETAPP_ERR_FAILED (-3)  /* the service refused (or a test made it) */

/* `options` is 0. */
int NetAppOpen(NetAppHandle* handle, u32 options);
/* *state is NETAPP_LINK_UP or NETAPP_LINK_DOWN (also for an empty slot). */
int NetAppGetLinkState(NetAppHandle handle, u32 index, int* state);
/* *name is a copy from malloc that the caller frees with free(). */
int NetAppGetIfaceName(NetAppHandle handle, u32 index, char** name);
int NetAppClose(NetAppHandle handle);

#ifdef __cplusplus
}
#endif

#endif
