// The media navigators' file sources for the disc reader's file layer: one
// set for sources that serve byte ranges (mediaNavOpen and its companions,
// with a read-ahead cache for HTTP), one for HTTP servers that refuse ranges
// (mediaNavOpenTask and its companions, over a download into the cache), the
// HTTP flags through which the navigators steer them, and the cache's owner.
#pragma once

#include "os/os_types.h"

// The loader handle given to readerOpenX; each navigator stores its own here
// before it installs the file source.
extern void* mediaNavLoaderHandle;

// ---- range-capable sources -----------------------------------------------------

int mediaNavOpen(char* path, int* handle);
int mediaNavClose(int handle);
int mediaNavRead(int handle, unsigned size, void* destination, unsigned* bytesRead);
int mediaNavSeek(int handle, int origin, long long offset);
int mediaNavTell(int handle, unsigned long long* position);
int mediaNavSize(int handle, long long* size);

void mediaNavSetHttpNormalPlay(bool on);
bool mediaNavGetHttpNormalPlay();
void mediaNavSetHttpDisableTrickPlay(bool on);
bool mediaNavGetHttpDisableTrickPlay();
void mediaNavSetHttpParsingHeader(bool on);
bool mediaNavGetHttpParsingHeader();
void mediaNavSetHttpInitCache(bool on);
bool mediaNavGetHttpInitCache();
void mediaNavSetHttpFileSize(long long size);

// ---- the cache and the cached download ------------------------------------------

// 1 when the cache exists afterwards (objects of 512 KiB for video, 64 KiB
// for music, 24 of them in one block of graphics memory), 0 on failure.
int mediaNavCreateHttpCache(void* peHandle, bool video);
void mediaNavDestroyHttpCache(void* peHandle);

int mediaNavOpenTask(char* path, int* handle);
int mediaNavCloseTask(int handle);
int mediaNavReadTask(int handle, unsigned size, void* destination, unsigned* bytesRead);
int mediaNavSeekTask(int handle, int origin, long long offset);
int mediaNavTellTask(int handle, unsigned long long* position);
int mediaNavDestroyHttpReaderTask();

// For tests: the substitute size of a resource nobody knows the size of, the
// cache's object count, and what the owner holds now.
inline constexpr long long kMediaNavUnknownSize = 25165824;
inline constexpr u32 kMediaNavCacheObjects = 24;
struct MediaNavCacheView {
    const class cDataCache* cache;
    u32 objectSize;
    long long httpFileSize;
    bool downloadRunning;
};
MediaNavCacheView mediaNavCacheView();
