// The script the BDAV adapter's application doubles answer from.
#pragma once

#include <string>
#include <vector>

#include "core/metanav/facade/metanav_facade_types.h"
#include "util/types.h"

struct BdavMark {
    u32 type;
    u32 seconds;
    const char* name = nullptr;
};

struct BdavThumbnailCall {
    u32 kind;
    u32 directory, playlist, mark;
    tag_ZEBU_THUMBNAIL_INFO* info;
    void* context;
    bool operator==(const BdavThumbnailCall&) const = default;
};

struct BdavStatusEvent {
    u32 type;
    uintptr_t p1, p2, p3;
    bool operator==(const BdavStatusEvent&) const = default;
};

struct BdavScript {
    int initResult = 0;
    int uninitResult = 0;
    int commandResult = 0;
    int setResult = 0;  // the enable, load, unload and unlock calls
    int uninitCalls = 0;
    std::vector<std::pair<u32, u32>> commands;
    std::vector<std::string> settings;  // "aux 0", "load 3", "unload 3", "protected 3 1"

    std::vector<BdavMark> marks;  // of every playlist
    int markCountResult = 0;
    int markTypeFailsAt = -1;  // the mark whose type query fails
    int markTimeResult = 0;
    std::vector<std::string> markQueries;  // "type K", "time K", "name K"
    u32 playlistDuration = 0;

    int auxiliary = 1;
    unsigned char pin[4] = {'0', '0', '0', '0'};
    int pinResult = 0;
    int protectedMode = 0, enabled = 0;
    const char* directoryName = nullptr;
    const char* playlistName = nullptr;
    std::vector<std::string> namesAsked;  // "directory D", "playlist D P"

    // The playlist and playback queries: what they were asked, and the value
    // each gives back (its argument words added, so a test sees them arrive).
    std::vector<std::string> asked;
    int queryResult = 0;

    std::vector<BdavThumbnailCall> thumbnails;
    int cancels = 0;
    std::vector<BdavStatusEvent> events;
};

extern BdavScript gBdav;
