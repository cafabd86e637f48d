/* Decoder chip platform kernel interface: memory, events, mutexes, sleep and
 * the failure routine. Usable from any thread, including platform callbacks. */
#ifndef METANAV_DECODER_BKNI_H
#define METANAV_DECODER_BKNI_H

#include <stddef.h>

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int BKNI_Result;
#define BKNI_SUCCESS 0
#define BKNI_FAILURE 1
#define BKNI_TIMEOUT 2     /* a timed wait ended without the event */
#define BKNI_INFINITE (-1) /* wait without limit */

void* BKNI_Malloc(size_t size);
void BKNI_Free(void* memory);

/* An auto-reset event: a set event wakes one wait and is then clear again; a
 * set without a waiter is remembered until the next wait. */
typedef struct BKNI_EventObj BKNI_EventObj;
BKNI_Result BKNI_CreateEvent(BKNI_EventObj** event);
void BKNI_DestroyEvent(BKNI_EventObj* event);
void BKNI_SetEvent(BKNI_EventObj* event);
/* timeout in milliseconds, or BKNI_INFINITE. */
BKNI_Result BKNI_WaitForEvent(BKNI_EventObj* event, int timeout);

typedef struct BKNI_MutexObj BKNI_MutexObj;
BKNI_Result BKNI_CreateMutex(BKNI_MutexObj** mutex);
void BKNI_DestroyMutex(BKNI_MutexObj* mutex);
BKNI_Result BKNI_AcquireMutex(BKNI_MutexObj* mutex);
void BKNI_ReleaseMutex(BKNI_MutexObj* mutex);

void BKNI_Sleep(u32 milliseconds);

/* Reports a failed internal check; returns to the caller, which goes on. */
void BKNI_Fail(void);

#ifdef __cplusplus
}
#endif

#endif
