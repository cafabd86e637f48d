// What the management-information reader keeps beside gsIfoHandle: the two
// copies of the file, the search-pointer tables and the cell lists with
// their hidden-cell marks. Private to src/core/vrm.
#pragma once

#include <cstring>
#include <span>
#include <vector>

#include "core/vrm/vrm_ifo.h"
#include "os/os.h"
#include "util/byte_reader.h"

struct IfoCellList {
    u16 count = 0;
    u32* ptrs = nullptr;  // relative to the table that holds the list
    u8* marks = nullptr;  // 1: hidden from cell numbering
};

struct IfoReaderState {
    u32 file[2]{};  // primary, backup
    bool open[2]{};
    u64 size = 0;  // the larger copy: nothing past it can be read
    u32 loaded = 0;

    u16 mVobiNs = 0;
    u32* mVobiPtr = nullptr;
    u16 sVogiNs = 0;
    u32* sVogiPtr = nullptr;
    u8 mVobStiNs = 0, sVobStiNs = 0, sAaStiNs = 0;
    u16 sAagiNs = 0;
    u32* sAagiPtr = nullptr;

    u8 orgPgNs = 0;
    u16 orgCellNs = 0;
    u16 pgCellNs[IFO_MAX_PGPL]{};
    IfoCellList org;

    u8 udByte0 = 0;
    u8 udPgcNs = 0;
    u32 udWord = 0;
    u32 udPgcPtr[IFO_MAX_PGPL]{};
    IfoCellList ud[IFO_MAX_PGPL];
};

extern IfoReaderState gIfoState;

// Zeroed blocks from the OS layer, so the accounting sees every one; none for
// a count of 0.
template <typename T>
T* ifoAlloc(u32 count) {
    if (count == 0) return nullptr;
    void* p = OS_MemAlloc(static_cast<u32>(sizeof(T) * count));
    if (p) std::memset(p, 0, sizeof(T) * count);
    return static_cast<T*>(p);
}
template <typename T>
void ifoFree(T*& p) {
    if (p) OS_MemFree(p);
    p = nullptr;
}

// Whether `count` records of `each` bytes at `offset` lie inside the file;
// checked before anything is allocated for them.
bool ifoFits(u64 offset, u64 count, u64 each);

// Reads `length` bytes at `offset` into `out`; the read's code.
u32 ifoReadInto(std::vector<u8>& out, u32 length, u64 offset);

// Frees every on-demand slot and table, closing nothing.
void ifoFreeAll();
void ifoFreeMVobiArrays(IFO_MVOBI* vob);

// The display time of stills first .. last of a group (1-based, inclusive):
// still time for pictures without audio, their own or additional audio
// otherwise; `shown` counts the pictures that took part. With `skipErased`
// temporarily erased pictures are passed over. 2 for numbers outside the
// group or the tables they name.
u32 ifoStillSum(const IFO_SVOGI& group, u32 first, u32 last, bool skipErased, u64& ticks, u32* shown);
// Whether still `n` (1-based) of the group is temporarily erased; false for a
// number outside the group, which callers check first.
bool ifoStillErased(const IFO_SVOGI& group, u32 n);

// The summaries (program and playlist) under a preference.
u32 ifoUpdatePgMetadata(u32 pref);
u32 ifoUpdatePlMetadata(u32 pref);
