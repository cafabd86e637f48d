// The generic play command that DRPlay builds from a format's parameter record
// and the prefetch task hands by value to the prefetcher's dataRetrieve. It is
// the context (the third argument of DRPlay) followed by the fields of one
// format; fields that a variant does not list are zero. On the 32-bit target
// it is 268 words (1,072 bytes); here the pointer fields widen it, so code
// uses sizeof.
#pragma once

#include <type_traits>

#include "cStream.h"
#include "util/types.h"

// Four-byte aligned so that a 64-bit time keeps its word position on a
// 32-bit target, as the command's word layout has it.
typedef u64 u64_w __attribute__((aligned(4)));

// Audio CD and Video CD (_tagDR_PARAMS_CD).
struct tagPlayCmd_CD {
    u32 start;
    u32 end;
    u32 sectorKind;
    u32 mode;
    u32 addressFormat;
    i16 speed;
    u16 unused6;
    u32 trick;
};

// DVD-Video (_tagDR_PARAMS_DVD).
struct tagPlayCmd_DVD {
    u32 firstSector;
    u32 lastSector;
    u32 trickSector;
    u32 mode;
    u32 kind;
    u32 cellFlag;
    u32 lastCellFlag;
};

// DVD-VR (_tagDR_PARAMS_VRM).
struct tagPlayCmd_VRM {
    u32 vobuSkip;
    u32 mode;  // 2, or 1 for a movie that continues the previous one seamlessly
    u32 stream;
    u32 playType;
    struct VRM_TRICK_TABLE* trickTable;  // the DVD-VR navigator's record (core/vrm/vrm_sru.h)
    u32 backward;
    u32 trickRead;
    u32 startSector;
    u32 sectorExtent;
    u64_w startTime;
    u64_w endTime;
    u32 seamlessGap;  // movies only
};

// BDAV (_tagDR_PARAMS_BDAV).
struct tagPlayCmd_BDAV {
    u8 directory;
    u8 unused1[3];
    u32 clipNumber;
    u32 inTime;
    u32 outTime;
    u8 stcId;
    u8 unused5[3];
    u32 connection;
    u32 stream;
    u32 bridgeAfter;       // a bridge clip follows the clip
    u32 bridgeBefore;      // a bridge clip precedes the clip
    i32 bridgeClipNumber;  // -1 without a bridge
    u32 reverse;
    u8 trickSpeed;
};

// BD-ROM (_tagDR_PARAMS_BDROM).
struct tagPlayCmd_BDROM {
    u32 clipNumber;
    u32 inTime;  // normal play: IN and OUT times; SPN play: first and last SPN
    u32 outTime;
    u32 playFlag;  // 0 from DRPlay; 1 and 2 SPN plays of the prefetcher itself
    u8 stcId;
    u8 unused5[3];
    u32 connection;
    u32 stream;
    u32 direction;
    u8 speed;
    u8 unused9[3];
    u32 playItem;
    u32 playlist;
    u32 title;
    u8 stereoscopic;
    u8 force2D;
    u8 unused13[2];
    i32 dependentClipNumber;   // -1 unless stereoscopic
    cStream* dependentStream;  // the stream attached for stream 1, null unless stereoscopic
    i32 dependentSelector;     // -1 unless stereoscopic
    void* dependentContext;    // null unless stereoscopic
};

// Media files (_tagDR_PARAMS_REPACKAGED_PES and _tagDR_INFO_PARAMS_REPACKAGED_PES).
struct tagPlayCmd_REPACKAGED {
    const char* fileName;
    u32 informationOnly;  // 1 from DRStreamInfo: report the stream information instead of playing
    u32 noSeek;
    u32 multiplex;
    u32 mediaFormat;
    u32 blockSize;
    u32 startPosition;
    i32 readInterval;
    u32 word9;
    u32 word10;
    u32 word11;
    u32 word12;
    void* navigatorContext;
    void* mediaHeader;
    u32 extraValue;
};

// DivX (_tagDR_PARAMS_DIVX).
struct tagPlayCmd_DIVX {
    const char* fileName;
    u16 videoStream;
    u16 audioStream;
    u16 subtitleStream;
    u16 unused3;
    u32 startPosition;
    u32 readInterval;
    void* mediaHeader;
    u32 value7;
    u32 value8;
};

// ASF (_tagDR_PARAMS_ASF).
struct tagPlayCmd_ASF {
    const char* fileName;
    u16 videoStream;
    u16 audioStream;
    u32 unused3;
    u32 startPosition;
    u32 readInterval;
    void* mediaHeader;
    u32 value7;
    u32 value8;
    u32 value9;
    u32 value10;
};

// HD DVD: standard content by the DVD's fields, advanced content by an EVO
// file's URI with in and out points (no DRPlay variant builds either; the
// HD DVD prefetchers take them as they are).
struct tagPlayCmd_HDDVD_ADV {
    char uri[1024];
    u32 playType;  // _tagDR_HDDVD_PLAYTYPE: 2 effect audio, 1 packs in .. out, else by the time map
    u32 inType;    // of `in` and `out`: 1 pack offsets, else times
    u32 in;
    u32 outType;
    u32 out;
    u32 angle;  // the time map's search pointer
};
struct tagPlayCmd_HDDVD {
    union {
        tagPlayCmd_DVD standard;
        tagPlayCmd_HDDVD_ADV advanced;
    };
};

inline constexpr u32 kPlayCmdFormatBytes = 267 * 4;  // every word after the context

struct tagPlayCmd {
    void* context;  // GetContext and GetNextContext report it
    union {
        u8 reserved[kPlayCmdFormatBytes];  // first, so that {} clears every byte
        tagPlayCmd_CD cd;
        tagPlayCmd_DVD dvd;
        tagPlayCmd_VRM vrm;
        tagPlayCmd_BDAV bdav;
        tagPlayCmd_BDROM bdrom;
        tagPlayCmd_REPACKAGED repackaged;
        tagPlayCmd_DIVX divx;
        tagPlayCmd_ASF asf;
        tagPlayCmd_HDDVD hddvd;
    };
};

static_assert(std::is_trivially_copyable_v<tagPlayCmd>, "commands are copied as bytes through the queue");
static_assert(sizeof(void*) != 4 || sizeof(tagPlayCmd) == 1072, "268 words on a 32-bit target");
static_assert(sizeof(tagPlayCmd_VRM) <= kPlayCmdFormatBytes &&
                  sizeof(tagPlayCmd_BDROM) <= kPlayCmdFormatBytes &&
                  sizeof(tagPlayCmd_REPACKAGED) <= kPlayCmdFormatBytes &&
                  sizeof(tagPlayCmd_HDDVD) <= kPlayCmdFormatBytes,
              "formats fit behind the context");

// DRSetDVDSpeed and DRSetDVDAngle hand these to the DVD prefetcher.
struct tagSpeedCmd {
    u32 skip_vobu;
    u32 read_until_ref;
};

struct tagAngleCmd {
    u32 angle;
    u32 first;
    u32 second;
};
