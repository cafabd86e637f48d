// The HD DVD time-map store: one process-wide arena into which the host loads
// time-map files (TMAP) through the file-access layer, and the small TmapDb
// object that binds one loaded map and answers position questions on it:
// which entry holds a time or a pack offset, where an entry or its
// interleaved unit starts and ends, at what bit rate it runs.
//
// The store takes no lock: loads, unloads and searches must not overlap.
// Nothing is freed until TmapMgrUnload; a TmapDb bound before an unload
// answers as an unbound one afterwards.
#pragma once

#include <cstddef>

#include "util/types.h"

inline constexpr std::size_t kTmapNameBytes = 1024;
inline constexpr u32 kTmapMaxEntries = 1998;
inline constexpr std::size_t kTmapArenaBytes = 2621440;

// The time base of a map's durations: 60 counts 60,000/1,001 ticks per second,
// any other value that many ticks per second.
enum _tagDR_VIDEO_SYSTEM : u32 { DR_VIDEO_SYSTEM_50 = 50, DR_VIDEO_SYSTEM_60 = 60 };

// How a play names its in and out points.
enum _tagDR_HDDVD_PLAYTYPE : u32 {
    DR_HDDVD_PLAYTYPE_TIME = 0,          // ticks of the video system
    DR_HDDVD_PLAYTYPE_PACK = 1,          // pack offsets in the file
    DR_HDDVD_PLAYTYPE_EFFECT_AUDIO = 2,  // a WAVE file, played whole
};

// Where ReadSRPfromIndex puts the end.
enum tagTMAP_END_POINT : u32 {
    TMAP_END_FIRST_REFERENCE = 0,   // the end of the entry's first reference picture
    TMAP_END_ENTRY = 1,             // the end of the entry
    TMAP_END_INTERLEAVED_UNIT = 2,  // the end of the interleaved unit holding the entry
};

// The general information, as stored (integers in host order, names terminated).
struct tagTMAP_GI {
    char identifier[13];
    u32 word12;
    u16 word18;
    u8 type;  // high nibble 4: the EVOB-attribute layout
    u8 byte21;
    u16 searchPointerCount;
    u32 interleavedUnitAddress;  // 0xFFFFFFFF: none
    u32 evobAttributeAddress;    // 0xFFFFFFFF: none
    // Cut from the arena to their length (at most 255 characters), so that
    // the 1,998 maps the store counts fit in it: empty strings when absent.
    const char* name;
    const char* secondName;    // EVOB-attribute layout only
    u32 pair[2];               // EVOB-attribute layout only
    u32 interleavedUnitCount;  // interleaved-unit layout only
};

struct tagTMAP_SRP {
    u32 address;  // of the entry words, from the start of the file
    u16 word;
    u16 entryCount;
};

struct tagTMAP_ILVU {
    u32 start;  // pack offset in the file
    u16 entryCount;
};

struct tagTMAP_EVOB_ATR {
    u8 byte1;
    u32 word2;
    u32 word6;
    u16 half10;
    u16 half14;
    u8 block16[32];
    u8 block48[144];
    u16 half192;
    u8 block194[32];
};

// One loaded file, cut from the arena. An entry word: bits 0-12 the size in
// 2,048-byte packs, 13-20 the duration, 21-31 the end of the first reference
// picture in packs from the entry's start.
struct tagTMAP_DATABASE {
    char fileName[kTmapNameBytes];
    tagTMAP_GI gi;
    tagTMAP_SRP* searchPointers;
    u32** entries;                   // per search pointer
    tagTMAP_ILVU* interleavedUnits;  // interleaved-unit layout with a table
    tagTMAP_EVOB_ATR* evobAttributes;
    u32 videoSystem;
};

inline constexpr u32 TmapEntrySize(u32 word) { return word & 0x1FFF; }
inline constexpr u32 TmapEntryDuration(u32 word) { return word >> 13 & 0xFF; }
inline constexpr u32 TmapEntryFirstReference(u32 word) { return word >> 21; }

extern "C" {
// 0; -1 when it exists already or memory is short.
[[nodiscard]] int TmapMgrCreate(void);
// 0 loaded, or loaded already (same name, case-sensitive); -1 no store, 1,998
// loaded, arena full; -3 file missing, unreadable or malformed (main file and
// its .BUP twin alike).
[[nodiscard]] int TmapMgrLoad(char* fileName, _tagDR_VIDEO_SYSTEM videoSystem);
// 0; -1 no store. Forgets every entry.
int TmapMgrUnload(void);
// 0; -1 no store.
int TmapMgrDelete(void);
}

// `out` (1,024 bytes) gets `name` up to its first '.', then `extension`, cut
// to fit and terminated.
char* ChangeExtension(char* out, const char* name, const char* extension);
// Every character after the first '.' turned to lower case, in place.
char* ExtentionToLower(char* name);

class TmapDb {
public:
    // 0 bound; -1 no store; -5 no loaded map of that name (case-insensitive).
    [[nodiscard]] i32 TmapDbLoad(const char* name);
    // The map of that name, or the bound one for null; null when absent.
    tagTMAP_DATABASE* TmapDbGet_TmapDatabase(const char* name);
    // Type 1 points are pack offsets, others times. 0, or -1 (nothing changed)
    // when a search fails, the search pointer is not the map's or out < in.
    [[nodiscard]] i32 TmapDbSet_InOut(_tagDR_HDDVD_PLAYTYPE inType, u32 in, _tagDR_HDDVD_PLAYTYPE outType,
                                      u32 out, u8 searchPointer);
    // Entry indexes count from 1. 0xFFFFFFFF names the last entry.
    [[nodiscard]] i32 tmapdbSearch_IndexFromTime(u32 time, u32* index);
    [[nodiscard]] i32 TmapDbSearch_IndexFromOffset(u32 packOffset, u32* index);
    [[nodiscard]] i32 TmapDbSearch_TimefromIndex(u32 index, u32* time);
    // Start and end packs of entry `index` (the end is the first pack after);
    // the interleaved unit holding it (0 without a table); the entry after the
    // end point.
    [[nodiscard]] i32 TmapDbSearch_ReadSRPfromIndex(u32 index, tagTMAP_END_POINT endPoint, u32* start,
                                                    u32* end, u32* interleavedUnit, u32* nextIndex);
    // Bytes per second of the entry; 0 for a bad index or a duration of 0.
    u32 TmapDbGet_Bitrate(u32 index);
    // 0 with the pack's offset within unit `unit`; -1 outside the table or before the unit.
    [[nodiscard]] i32 TmapDbSearch_ILVUDataRead(u32 unit, u32 packOffset, u32* offsetInUnit);
    u32 TmapDbGet_InIndex() const { return inIndex_; }
    u32 TmapDbGet_OutIndex() const { return outIndex_; }
    u8 TmapDbGet_SearchPointer() const { return searchPointer_; }
    u32 TmapDbGet_VideoSystem();
    // The bound clip's name into `out` (1,024 bytes).
    void TmapDbGet_ClipURI(char* out) const;

private:
    // The bound map while it is still loaded, else null.
    tagTMAP_DATABASE* Bound();
    // The entry words of the current search pointer.
    struct AngleEntries {
        const tagTMAP_DATABASE* map = nullptr;
        const u32* words = nullptr;
        u32 count = 0;
        bool holds(u32 index) const { return index >= 1 && index <= count; }
    };
    // False when unbound, or the search pointer has no entries.
    bool Entries(AngleEntries& a);

    tagTMAP_DATABASE* data_ = nullptr;
    u32 generation_ = 0;  // the store's load generation when bound
    char clipName_[kTmapNameBytes] = {};
    u32 inIndex_ = 0;
    u32 outIndex_ = 0;
    u8 searchPointer_ = 0;
};
