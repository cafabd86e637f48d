// Inside the playlist database: the handle, the section readers and the
// helpers they share. Every section reader parses from the file's bytes,
// fills its result aside and stores it only on success, so that a failed
// attempt leaves its output as it was and a retry from the twin starts clean.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "util/byte_reader.h"
#include "util/types.h"

struct MplsPlayList {
    u16 number_of_PlayItems = 0;
    u16 number_of_SubPaths = 0;
    tagPLAYITEM_db* PlayItem = nullptr;
    tagSUBPATH_db* SubPath = nullptr;
};

struct MplsExtension {
    tagPIP_METADATA_db PipMetadata{};
    tagSTN_TABLE_SS_db StnTableSS{};
    u16 number_of_SubPath_extensions = 0;
    tagSUBPATH_db* SubPathExtension = nullptr;
    tagACTIVE_VIDEO_WINDOW_db* ActiveVideoWindow = nullptr;  // null: the playlist has none
};

// Everything one load replaces.
struct MplsContent {
    char type_indicator[4]{};
    char version_number[4]{};
    tagAPPINFOPLAYLIST_db AppInfoPlayList{};
    MplsPlayList PlayList{};
    tagPLAYLISTMARK_db PlayListMark{};
    MplsExtension Extension{};
};

struct tagMPLS_HANDLE {
    MplsContent playlist{};
    u32 loaded_playlist_number = MPLS_NO_PLAYLIST;
    u32 semaphore = 0;
};

extern tagMPLS_HANDLE* hMPLS;

// The reading guard's takes with the waiting place named for a deadlock
// report; every lock inside the database goes through them.
void mplsReadBegin(const char* file, int line);
void mplsReadEnd();

// ---- tables from OS memory ----

// A cleared array of `count` records from OS_MemAlloc; a count of 0 gives a
// null array. false when memory is exhausted.
template <class T>
[[nodiscard]] bool mplsAllocArray(T*& out, std::size_t count);
void mplsFree(void* block);

// ---- section readers ----

// The 8 header bytes: type indicator and version are stored in `out` before
// they are checked.
[[nodiscard]] DbResult mplsLoadIndicator(std::span<const u8> file, MplsContent& out);
// The header checked without logging: whether it passes, and (whenever the
// file holds a header) its decimal version in `version`.
[[nodiscard]] bool mplsHeaderPasses(std::span<const u8> file, i32& version);
[[nodiscard]] DbResult mplsLoadAppInfoPlayList(std::span<const u8> file, tagAPPINFOPLAYLIST_db& out);
// `version` is the decimal version of the playlist (89 for "0089").
[[nodiscard]] DbResult mplsLoadPlayList(std::span<const u8> file, u32 start, i32 version, MplsPlayList& out);
[[nodiscard]] DbResult mplsLoadPlayList_PlayItem(ByteReader& in, i32 version, tagPLAYITEM_db& out);
[[nodiscard]] DbResult mplsLoadPlayList_STN_table(ByteReader& in, i32 version, tagSTN_TABLE_db& out);
[[nodiscard]] DbResult mplsLoadPlayList_SubPlayItem(ByteReader& in, tagSUBPLAYITEM_db& out);
[[nodiscard]] DbResult mplsLoadStreamEntry(ByteReader& in, tagSTREAM_ENTRY_db& out);
[[nodiscard]] DbResult mplsLoadStreamAttributes(ByteReader& in, tagSTREAM_ATTRIBUTES_db& out);
[[nodiscard]] DbResult mplsLoadPlayListMark(std::span<const u8> file, u32 start, tagPLAYLISTMARK_db& out);

// The 10 bytes in front of a SubPath's SubPlayItems.
struct MplsSubPathHeader {
    u8 SubPath_type = 0;
    u8 is_repeat_SubPath = 0;
    u8 number_of_SubPlayItems = 0;
};
[[nodiscard]] bool mplsReadSubPathHeader(ByteReader& in, MplsSubPathHeader& out);
// Allocates and reads the SubPlayItems of `out` as `header` announces them.
[[nodiscard]] DbResult mplsLoadSubPlayItems(ByteReader& in, const MplsSubPathHeader& header,
                                            tagSUBPATH_db& out);

// The ExtensionData section: Io only when its own header or entry table cannot
// be read; an entry that fails is logged and leaves its part empty.
[[nodiscard]] DbResult mplsLoadExtensionData(std::span<const u8> file, u32 start,
                                             const MplsPlayList& playList, MplsExtension& out);
// Each reader of one extension entry; `start` is the entry's offset from the
// ExtensionData start (0: nothing to load), `base` the ExtensionData start.
[[nodiscard]] DbResult mplsLoadPipMetadata(std::span<const u8> file, u64 base, u32 start,
                                           tagPIP_METADATA_db& out);
[[nodiscard]] DbResult mplsLoadStnTableSS(std::span<const u8> file, u64 base, u32 start,
                                          const MplsPlayList& playList, tagSTN_TABLE_SS_db& out);
[[nodiscard]] DbResult mplsLoadSubpathBlockExtension(std::span<const u8> file, u64 base, u32 start,
                                                     MplsExtension& out);
[[nodiscard]] DbResult mplsLoadActiveVideoWindow(std::span<const u8> file, u64 base, u32 start,
                                                 tagACTIVE_VIDEO_WINDOW_db*& out);

// The whole load over a file pair: the fresh playlist in `out` on success.
[[nodiscard]] DbResult mplsLoadFiles(BdmvFilePair& files, MplsContent& out);
// The PlayItem count of a playlist without loading it into the database.
[[nodiscard]] DbResult mplsCountPlayItems(BdmvFilePair& files, u16& out);
// The changes for known misauthored discs, after a successful load.
void mplsApplyDiscWorkarounds(MplsContent& playlist, u32 playlistNumber, int misauthored);

// ---- unloading ----

void mplsUnloadStnTable(tagSTN_TABLE_db& table);
void mplsUnloadSubPaths(tagSUBPATH_db*& subPaths, u16& count);
void mplsUnloadPlayList(MplsPlayList& playList);
void mplsUnloadPipMetadata(tagPIP_METADATA_db& pip);
void mplsUnloadStnTableSS(tagSTN_TABLE_SS_db& table);
void mplsUnloadSubpathBlockExtension(MplsExtension& extension);
void mplsUnloadActiveVideoWindow(MplsExtension& extension);
void mplsUnloadExtensionData(MplsExtension& extension);
void mplsUnloadContent(MplsContent& playlist);

// ---- implementation of the template ----

void* mplsAllocBytes(std::size_t bytes);

template <class T>
bool mplsAllocArray(T*& out, std::size_t count) {
    out = nullptr;
    if (count == 0) return true;
    void* block = mplsAllocBytes(count * sizeof(T));
    if (!block) return false;
    out = static_cast<T*>(block);
    std::uninitialized_value_construct_n(out, count);
    return true;
}
