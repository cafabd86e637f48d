/*
 * The host's DLNA protocol stack: a control point for media servers (the
 * DMP) and a DIDL-Lite reader for their answers.
 *
 * Results are 0 for success unless a call says otherwise; handles are opaque.
 * Texts that a call returns belong to the stack and live as long as the handle
 * they came from (a device's texts as long as the device, an answer's as long
 * as its DIDL handle). Entries and resources count from 0; the resource calls
 * read the resources of entry 0, which is the object itself after a
 * BDlna_Dmp_BrowseMetaData.
 *
 * The device callbacks run on the stack's own threads, one call per UDN and
 * change; the UDN text is valid during the call only. BDlna_Stop waits for
 * every callback that is running, so a callback that waits on its caller's
 * task must be released before the stack is stopped.
 *
 * Which implementation answers (a control point on the network, or a scripted
 * one for tests) is chosen through the stand-in's "dlna/dlna_control.h".
 */
#ifndef METANAV_BDLNA_H
#define METANAV_BDLNA_H

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BDlna_Dmp* BDlna_DmpHandle;
typedef struct BDlna_Device* BDlna_DeviceHandle;
typedef struct BDlna_Didl* BDlna_DidlHandle;

/* Longest interface name taken from the open settings; a longer one counts as
 * none and BDlna_Initialize refuses it. */
#define BDLNA_INTERFACE_NAME_MAX 15

#define BDLNA_ERR_INVALID (-1) /* a bad handle, argument or state */
#define BDLNA_ERR_NETWORK (-2) /* no answer, or the interface is unusable */
#define BDLNA_ERR_ANSWER (-3)  /* an answer that could not be read */
#define BDLNA_ERR_REFUSED (-4) /* the server answered with a fault */

typedef struct {
    const char* interfaceName; /* the network interface the stack binds to */
    u16 port;                  /* 0: any */
    u8 controlPoint;           /* 1: run as a control point (what a player does) */
    u8 reserved[5];
} BDlna_OpenSettings;

typedef void (*BDlna_DeviceCallback)(void* context, const char* udn);

typedef struct {
    BDlna_DeviceCallback deviceAdded;
    BDlna_DeviceCallback deviceRemoved;
    void* context;
    u32 searchSeconds; /* the M-SEARCH answer window (MX) */
} BDlna_DmpSettings;

typedef struct {
    const char* friendlyName;
    const char* manufacturer;
    const char* modelName;
    const char* udn;
    const char* location;   /* the description's URL */
    const char* controlUrl; /* the ContentDirectory's control URL, resolved */
} BDlna_DeviceInfo;

/* What BDlna_Didl_ParseProtocolInfo reads from
 * "protocol:network:contentFormat:additionalInfo". Its texts point into the
 * text parsed, so that text must outlive the record. */
typedef struct {
    u8 hasOperations; /* the fourth field carries DLNA.ORG_OP */
    u8 timeSeek;      /* DLNA.ORG_OP's first digit */
    u8 byteSeek;      /* DLNA.ORG_OP's second digit: ranged requests work */
    u8 reserved;
    const char* protocol; /* "http-get", ... */
    const char* network;
    const char* numberText;    /* a rank the server gives; this stack gives none (null) */
    const char* contentFormat; /* the MIME type */
    const char* profile;       /* DLNA.ORG_PN's value, or null */
} BDlna_ProtocolInfo;

void BDlna_GetDefaultOpenSettings(BDlna_OpenSettings* settings);
int BDlna_Initialize(const BDlna_OpenSettings* settings);
int BDlna_Start(void);
void BDlna_Stop(void);
void BDlna_Uninitialize(void);

void BDlna_Dmp_GetDefaultSettings(BDlna_DmpSettings* settings);
/* Null on failure. The callbacks are called from BDlna_Start on, for the
 * servers present then and those that come and go later. */
BDlna_DmpHandle BDlna_Dmp_Create(const BDlna_DmpSettings* settings);
void BDlna_Dmp_Destroy(BDlna_DmpHandle dmp);

/* A handle on a reported server; null when the UDN is not known. */
BDlna_DeviceHandle BDlna_Dmp_CreateDevice(const char* udn);
void BDlna_Dmp_DestroyDevice(BDlna_DeviceHandle device);
/* The server's GetSearchCapabilities answer; *text is "" when empty. */
int BDlna_Dmp_GetSearchCapabilities(BDlna_DmpHandle dmp, BDlna_DeviceHandle device, const char** text);
int BDlna_Dmp_GetDeviceInfo(BDlna_DmpHandle dmp, BDlna_DeviceHandle device, BDlna_DeviceInfo* info);

/* Browse requests: `count` 0 asks for every entry from `start`. On success
 * the answer's entries are in `didl` (replacing what it held) and
 * *numberReturned says how many. */
int BDlna_Dmp_BrowseRootContainer(BDlna_DmpHandle dmp, BDlna_DeviceHandle device, u32 start, u32 count,
                                  u32* numberReturned, u32* totalMatches, u32* updateId,
                                  BDlna_DidlHandle didl);
int BDlna_Dmp_BrowseDirectChildren(BDlna_DmpHandle dmp, BDlna_DeviceHandle device, const char* containerId,
                                   u32 start, u32 count, u32* numberReturned, u32* totalMatches,
                                   u32* updateId, BDlna_DidlHandle didl);
int BDlna_Dmp_BrowseMetaData(BDlna_DmpHandle dmp, BDlna_DeviceHandle device, const char* objectId,
                             BDlna_DidlHandle didl);

BDlna_DidlHandle BDlna_Didl_Create(void); /* null on failure */
void BDlna_Didl_Destroy(BDlna_DidlHandle didl);
/* Null when absent (or no such entry). */
const char* BDlna_Didl_GetId(BDlna_DidlHandle didl, u32 entry);
const char* BDlna_Didl_GetTitle(BDlna_DidlHandle didl, u32 entry);
const char* BDlna_Didl_GetClass(BDlna_DidlHandle didl, u32 entry);
/* 0 a container, 1 an item, -1 no such entry. */
int BDlna_Didl_GetMediaType(BDlna_DidlHandle didl, u32 entry);
/* 0 with the count; nonzero when the entry has no childCount or it is not a
 * number. */
int BDlna_Didl_GetChildrenCount(BDlna_DidlHandle didl, u32 entry, u32* count);
u32 BDlna_Didl_GetResourceCount(BDlna_DidlHandle didl, u32 entry);
/* Of entry 0's resource; null when absent. */
const char* BDlna_Didl_GetContentUri(BDlna_DidlHandle didl, u32 resource);
const char* BDlna_Didl_GetProtocolInfo(BDlna_DidlHandle didl, u32 resource);
/* The resource's size in bytes; 0 when absent or not a number. Sizes of 2 GiB
 * and more are common for video, so the answer is 64 bits. */
i64 BDlna_Didl_GetSize(BDlna_DidlHandle didl, u32 resource);
/* The answer's DIDL-Lite text, or null when there is no such entry. */
const char* BDlna_Didl_GetMetaData(BDlna_DidlHandle didl, u32 entry);
/* Splits `text` in place (it is written to) and fills `info`; nonzero when
 * the text has fewer than four fields (the record is then filled as far as
 * it goes). */
int BDlna_Didl_ParseProtocolInfo(char* text, BDlna_ProtocolInfo* info);

#ifdef __cplusplus
}
#endif

#endif
