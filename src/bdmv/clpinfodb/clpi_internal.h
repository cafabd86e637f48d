// Inside the clip-information database: the handle with its arena, the clip
// entry and the section readers the loader runs in order.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "bdmv/clpinfodb/clpinfodb.h"
#include "util/byte_reader.h"

inline constexpr u32 kClpiMaxClips = 1254;
inline constexpr u32 kClpiArenaBytes = 0x280000;
inline constexpr u8 kClpiAppTypeTextSubtitle = 6;
inline constexpr int kClpiWorkaroundCodingType = 13;

// The section start addresses after a clip file's header.
struct ClpiStarts {
    u32 SequenceInfo_start;
    u32 ProgramInfo_start;
    u32 CPI_start;
    u32 ClipMark_start;  // kept, never read
    u32 ExtensionData_start;
};

struct ClpiEntry {
    u32 clip_number;
    ClpiStarts starts;  // those of the copy whose header the load accepted
    tagCLIPINFO_db clip_info;
    tagSEQUENCEINFO_db sequence_info;
    tagPROGRAMINFO_db program_info;
    u32 CPI_length;  // 0: no EP map
    u8 CPI_type;     // the byte as stored: CPI_type in its low 4 bits
    tagEP_MAP ep_map;
    tagEXTENT_START_POINT_db extents;
    u32 SS_CPI_length;
    u8 SS_CPI_type;
    tagEP_MAP ss_ep_map;
};

// The arena's limit is what the 32-bit player's arena of 0x280000 bytes holds:
// every block is charged at its records' size there, so the same discs fit.
// The 64-bit records (wider pointers) and the 8-byte alignment of every block
// take more real memory; no block costs more than four times its charge
// (the smallest block is 4 bytes, no record more than doubles), so four
// arenas' worth of real memory always covers a full arena.
inline constexpr std::size_t kClpiArenaAlign = 8;
inline constexpr std::size_t kClpiArenaRealBytes = std::size_t{kClpiArenaBytes} * 4;

// Byte sizes of the records in the 32-bit layout (4-byte pointers, natural
// alignment).
template <class T>
inline constexpr u32 kClpiTargetSize = sizeof(T);
template <>
inline constexpr u32 kClpiTargetSize<ClpiAtcDeltaEntry> = 16;
template <>
inline constexpr u32 kClpiTargetSize<ClpiStcSequence> = 16;
template <>
inline constexpr u32 kClpiTargetSize<ClpiAtcSequence> = 12;
template <>
inline constexpr u32 kClpiTargetSize<ClpiStream> = 24;
template <>
inline constexpr u32 kClpiTargetSize<ClpiProgramSequence> = 12;
template <>
inline constexpr u32 kClpiTargetSize<tagSTREAM_PID_ENTRY> = 28;
template <>
inline constexpr u32 kClpiTargetSize<ClpiEntry> = 140;

// No record more than doubles in the 64-bit layout (the four-times bound above
// rests on it).
template <class T>
constexpr bool kClpiAtMostDoubled = sizeof(T) <= 2 * kClpiTargetSize<T>;
static_assert(kClpiAtMostDoubled<ClpiAtcDeltaEntry> && kClpiAtMostDoubled<ClpiStcSequence> &&
              kClpiAtMostDoubled<ClpiAtcSequence> && kClpiAtMostDoubled<ClpiStream> &&
              kClpiAtMostDoubled<ClpiProgramSequence> && kClpiAtMostDoubled<tagSTREAM_PID_ENTRY> &&
              kClpiAtMostDoubled<ClpiEntry>);

struct ClpInfoMgrHandle {
    std::array<ClpiEntry*, kClpiMaxClips> slots;
    u32 count;
    u8* arena;
    u32 fill;          // bytes charged, as the 32-bit arena counts them
    std::size_t used;  // real bytes handed out
};

extern ClpInfoMgrHandle* hClpInfo;

// The arena allocation: `charge` bytes against the limit, `real` bytes of
// memory (aligned, cleared). Null, with "clpinfoGetBuffer: Out of buffer
// space!", when fill + charge would reach the arena's end.
void* clpinfoGetBuffer(u64 charge, std::size_t real);

// Room for `count` records of T from the arena, cleared; null for a count of 0
// (no table) and when the arena is exhausted (`exhausted` then true).
template <class T>
T* clpinfoGetRecords(std::size_t count, bool& exhausted) {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= kClpiArenaAlign);
    exhausted = false;
    if (count == 0) return nullptr;
    void* block = clpinfoGetBuffer(u64{kClpiTargetSize<T>} * count, sizeof(T) * count);
    exhausted = block == nullptr;
    return static_cast<T*>(block);
}

// The section readers. Each takes the whole file and the start addresses of
// that same file, seeks to its section itself, fills its results aside and
// stores them into the entry only when the whole section was read.
// The header and the start addresses into `out`.
[[nodiscard]] DbResult clpinfoLoadMainData(std::span<const u8> file, ClpiStarts& out);
// The start addresses alone; false when the file ends before them.
[[nodiscard]] bool clpinfoReadStarts(std::span<const u8> file, ClpiStarts& out);
// ClipInfo lies at a fixed place.
[[nodiscard]] DbResult clpinfoLoadClipInfo(std::span<const u8> file, ClpiEntry& entry);
[[nodiscard]] DbResult clpinfoLoadSequenceInfo(std::span<const u8> file, const ClpiStarts& at,
                                               ClpiEntry& entry);
[[nodiscard]] DbResult clpinfoLoadProgramInfo(std::span<const u8> file, const ClpiStarts& at,
                                              ClpiEntry& entry);
// The CPI at `start` into (length, type, map): the main CPI and the CPI_SS.
[[nodiscard]] DbResult clpinfoLoadCPI(std::span<const u8> file, std::size_t start, u32& length, u8& type,
                                      tagEP_MAP& map);
[[nodiscard]] DbResult clpinfoLoadExtensionData(std::span<const u8> file, const ClpiStarts& at,
                                                ClpiEntry& entry);

// EP entry arithmetic on one stream PID entry's tables. The loader has checked
// that every coarse entry's first fine index lies in the fine table and grows
// from entry to entry, so first <= last < fine count for every coarse i.
inline u32 clpiFirstFine(const tagSTREAM_PID_ENTRY& m, u32 i) { return ClpiFirstFineOf(m.coarse[i]); }
inline u32 clpiLastFine(const tagSTREAM_PID_ENTRY& m, u32 i) {
    return i + 1u < m.number_of_EP_coarse_entries ? clpiFirstFine(m, i + 1) - 1
                                                  : m.number_of_EP_fine_entries - 1;
}
inline u32 clpiSpn(const tagSTREAM_PID_ENTRY& m, u32 i, u32 j) {
    return ClpiEntrySpn(m.coarse[i], m.fine[j]);
}
inline u32 clpiPts(const tagSTREAM_PID_ENTRY& m, u32 i, u32 j) {
    return ClpiEntryTime(m.coarse[i], m.fine[j]);
}
inline bool clpiHasTables(const tagSTREAM_PID_ENTRY* m) {
    return m && m->coarse && m->fine && m->number_of_EP_coarse_entries > 0 &&
           m->number_of_EP_fine_entries > 0;
}
