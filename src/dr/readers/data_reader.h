// One way to read a resource named by a path, whatever holds it: an HTTP
// server, a USB medium mounted under "/mnt/removable/usb", or a file reached
// through the host's file calls. Callers hold a reader as a cDataReader*
// (readerOpen and its companions) or as an int handle (readerOpenX and its
// companions, the navigators' file sources).
#pragma once

#include "os/os_types.h"

// Result codes of the readers' own operations (the host-file reader passes
// the host's codes on instead).
enum : int {
    kReaderOk = 0,
    kReaderFailed = -1,        // not opened, already opened, invalid path, set-up or seek failed
    kReaderBadParams = -2,     // invalid parameters or origin
    kReaderNoFile = -3,        // no open file: a null reader, a 0 or stale handle
    kReaderNoMemory = -4,      // no memory for the path copy
    kReaderNoSizeForEnd = -5,  // seek from the end without a size
    kReaderReadFailed = -6,    // read or file-status failure; an HTTP reply that is not the range asked for,
                               // or a transfer that broke off (the bytes that arrived are counted)
    kReaderEndOfData = -7,     // fewer bytes than asked, or the position at or past the end
};

class cDataReader {
public:
    virtual ~cDataReader() = default;
    virtual int Open(char* path) = 0;
    virtual int Close() = 0;
    virtual int Read(unsigned int size, void* buffer, unsigned int* got) = 0;
    // origin 0 from the start, 1 from the current position, 2 from the end.
    virtual int Seek(int origin, long long offset) = 0;
    virtual int Tell(unsigned long long* position) = 0;
    virtual long long Size() = 0;
    virtual void SetSize(long long size) = 0;
    virtual char* GetName() = 0;
};

bool isHttp(char const* path);
bool isUsb(char const* path);

int readerOpen(cDataReader** reader, char* path, void* drive);
int readerClose(cDataReader** reader);
int readerRead(cDataReader* reader, unsigned int size, void* buffer, unsigned int* got);
int readerSeek(cDataReader* reader, int origin, long long offset);
int readerTell(cDataReader* reader, unsigned long long* position);
int readerGetHttpHeader(char const* url, char* header, unsigned int size);

// A handle names a slot of the table of open readers and that slot's
// generation: 0 is never a reader, and a handle whose reader was closed
// answers -3 even when its slot holds a newer reader.
int readerOpenX(int* handle, char* path, void* drive);
int readerCloseX(int handle);
int readerReadX(int handle, unsigned int size, void* buffer, unsigned int* got);
int readerSeekX(int handle, int origin, long long offset);
int readerTellX(int handle, unsigned long long* position);
int readerSizeX(int handle, long long* size);
int readerSetSizeX(int handle, long long size);

// For tests: readers open through the handle family.
u32 readerOpenCountX();
