/*
 * The device-identity service: the chip's 16-byte identifier. A caller
 * creates a service object, asks it, and releases it.
 */
#ifndef METANAV_IDENT_H
#define METANAV_IDENT_H

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IDENT_CHIP_ID_SIZE 16
#define IDENT_OK 0
#define IDENT_ERR_INVALID (-1)

typedef struct IdentService IdentService;

/* A service object, or null when the service is unavailable. */
IdentService* IdentServiceCreate(void);
/* Fills the 16 identifier bytes; 0, or the service's non-zero failure code
 * (the buffer is then left as it was). */
int IdentServiceGetChipId(IdentService* service, u8 id[IDENT_CHIP_ID_SIZE]);
void IdentServiceRelease(IdentService* service);

/* ---- control and inspection, for the host and tests ---------------------- */

/* The identifier the service reports (default 00 11 22 ... ff). */
void IdentSetChipId(const u8 id[IDENT_CHIP_ID_SIZE]);
/* While set, IdentServiceCreate answers null. */
void IdentSetCreateFails(int fails);
/* A non-zero code makes IdentServiceGetChipId fail with it; 0 clears it. */
void IdentSetFailure(int code);
/* Service objects created and not yet released. */
u32 IdentLiveServices(void);
/* Default identifier, no faults. */
void IdentReset(void);

#ifdef __cplusplus
}
#endif

#endif
