// The file-access layer of the media-file prefetchers: one file interface
// whatever the file's source is. The navigator that plays a file installs the
// five functions of its source (one source at a time, process-wide); the
// prefetchers then open, read, seek, query and close files through the calls
// below, which check their arguments, keep a per-file handle with the file's
// name and map the source's status codes onto their own.
//
// Results: 0; -1 failed operation; -2 layer not initialised; -3 already
// initialised; -4 invalid argument; -5 open failed; -6 read error; -7 end of
// file. Every refusal writes one line naming the call.
//
// No locking: the navigator installs and removes the table while no prefetcher
// reads, and each open file is used by one prefetch task at a time.
#pragma once

#include "util/types.h"

#ifdef __cplusplus
#define DRDI_NODISCARD [[nodiscard]]
#else
#define DRDI_NODISCARD
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define DRDI_SUCCESS 0
#define DRDI_FAILURE (-1)
#define DRDI_NOT_INITIALIZED (-2)
#define DRDI_ALREADY_INITIALIZED (-3)
#define DRDI_INVALID_ARGUMENT (-4)
#define DRDI_OPEN_FAILED (-5)
#define DRDI_READ_ERROR (-6)
#define DRDI_END_OF_FILE (-7)

// What the source's read answers besides 0.
#define DRDI_SOURCE_EOF (-7)
#define DRDI_SOURCE_ERROR (-6)
#define DRDI_SOURCE_NULL_PTR (-3)

#define DRDI_NAME_SIZE 1024
// Source types 0 to 3 may be installed; the navigators of this system use 3.
#define DRDI_SOURCE_TYPES 4
#define DRDI_SOURCE_NONE 4

// Seek origins, passed to the source unchanged.
#define DRDI_SEEK_SET 0
#define DRDI_SEEK_CUR 1
#define DRDI_SEEK_END 2

typedef i32 (*DRDI_OPEN_FN)(char* name, i32* file);
typedef i32 (*DRDI_CLOSE_FN)(i32 file);
typedef i32 (*DRDI_READ_FN)(i32 file, u32 size, void* buffer, u32* got);
typedef i32 (*DRDI_SEEK_FN)(i32 file, i32 origin, i64 offset);
typedef i32 (*DRDI_TELL_FN)(i32 file, u64* position);

// Given to DRDIInitialize. The first two words are not used by the layer (the
// navigators pass 0 and 3).
typedef struct {
    u32 word0;
    u32 word1;
    DRDI_OPEN_FN open;
    DRDI_CLOSE_FN close;
    DRDI_READ_FN read;
    DRDI_SEEK_FN seek;
    DRDI_TELL_FN tell;
} DRDI_CONFIG;

// One per open file. The name comes first so that the handle can stand where
// a file name is expected (DRDIFileGetInformation gives it to OS_FileSize).
typedef struct {
    char name[DRDI_NAME_SIZE];
    u32 mode;
    u32 position;
    i32 file;  // the source's file id
} DRDI_FILE_HANDLE;

typedef struct {
    DRDI_FILE_HANDLE* handle;
    u64 size;
    u64 position;
    u32 mode;
    u32 handlePosition;  // the handle's position field
} DRDI_FILE_INFO;

// 0; -3 already initialised (the first table stays); -4 type 4 or more, or a
// null record, or a record with a missing function.
DRDI_NODISCARD i32 DRDIInitialize(u32 sourceType, const DRDI_CONFIG* config);
// 0; -2 when not initialised. Open handles are not touched.
DRDI_NODISCARD i32 DRDIUninitialize(void);
DRDI_NODISCARD i32 DRDIGetSourceType(u32* type);
// Modes 0 and 1 (reading); 0 and the handle, -1 no memory, -4, -5.
DRDI_NODISCARD i32 DRDIFileOpen(char* name, u32 mode, DRDI_FILE_HANDLE** out);
// On success the handle is freed; a failed close (-1) leaves it to the caller.
DRDI_NODISCARD i32 DRDIFileClose(DRDI_FILE_HANDLE* handle);
// A size of 0 answers 0 at once. The bytes read are stored in `got` (when not
// null) whatever the result.
DRDI_NODISCARD i32 DRDIFileRead(DRDI_FILE_HANDLE* handle, u32 size, void* buffer, u32* got);
DRDI_NODISCARD i32 DRDIFileSeek(DRDI_FILE_HANDLE* handle, i32 origin, i64 offset);
DRDI_NODISCARD i32 DRDIFileTell(DRDI_FILE_HANDLE* handle, u64* position);
DRDI_NODISCARD i32 DRDIFileGetInformation(DRDI_FILE_HANDLE* handle, DRDI_FILE_INFO* info);

#ifdef __cplusplus
}
#endif
