/*
 * Allocates and frees the memory behind a playlist's tables. The unload functions nest from the
 * whole content down to single tables and free inner arrays before the array that holds them,
 * since the inner pointers live in it. They leave pointers and counts at zero, so a second unload
 * finds nothing to free.
 */
#include <limits>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "os/os.h"

void* mplsAllocBytes(std::size_t bytes) {
    // OS_MemAlloc is given a u32, so the cast would cut a larger size: 0x100000010 would ask for
    // only 16 bytes. A request for zero bytes also returns null, which looks the same as a failed
    // allocation.
    if (bytes == 0 || bytes > std::numeric_limits<u32>::max()) return nullptr;
    return OS_MemAlloc(static_cast<u32>(bytes));
}

void mplsFree(void* block) {
    if (block) OS_MemFree(block);
}

void mplsUnloadStnTable(tagSTN_TABLE_db& table) {
    mplsFree(table.primary_video);
    mplsFree(table.primary_audio);
    // The PiP PG/textST entries share this block, so they need no free of their own.
    mplsFree(table.PG_textST);
    mplsFree(table.IG);
    mplsFree(table.secondary_audio);
    mplsFree(table.secondary_video);
    table = tagSTN_TABLE_db{};
}

void mplsUnloadSubPaths(tagSUBPATH_db*& subPaths, u16& count) {
    if (subPaths) {
        for (u16 i = 0; i < count; ++i) {
            tagSUBPATH_db& path = subPaths[i];
            // The pointer is tested before the count is used, so a SubPath that has a count but no
            // item array can still be released.
            if (path.SubPlayItem)
                for (u8 k = 0; k < path.number_of_SubPlayItems; ++k) mplsFree(path.SubPlayItem[k].clip_entry);
            mplsFree(path.SubPlayItem);
        }
        mplsFree(subPaths);
    }
    subPaths = nullptr;
    count = 0;
}

void mplsUnloadPlayList(MplsPlayList& playList) {
    if (playList.PlayItem) {
        for (u16 i = 0; i < playList.number_of_PlayItems; ++i)
            mplsUnloadStnTable(playList.PlayItem[i].STN_table);
        mplsFree(playList.PlayItem);
    }
    playList.PlayItem = nullptr;
    playList.number_of_PlayItems = 0;
    mplsUnloadSubPaths(playList.SubPath, playList.number_of_SubPaths);
}

void mplsUnloadPipMetadata(tagPIP_METADATA_db& pip) {
    if (pip.block)
        for (u16 i = 0; i < pip.number_of_metadata_block_entries; ++i) mplsFree(pip.block[i].entry);
    mplsFree(pip.block);
    mplsFree(pip.header);
    pip = tagPIP_METADATA_db{};
}

void mplsUnloadStnTableSS(tagSTN_TABLE_SS_db& table) {
    if (table.entry) {
        for (u16 i = 0; i < table.number_of_entries; ++i) {
            tagSTN_TABLE_SS_ENTRY_db& e = table.entry[i];
            mplsFree(e.dependent_view_video);
            if (e.PG_textST) {
                for (u8 k = 0; k < e.number_of_PG_textST_stream_entries; ++k) {
                    // These are freed without looking at the is_SS_PG, is_top_AS_PG and
                    // is_bottom_AS_PG flags, because mplsFree ignores a null pointer.
                    mplsFree(e.PG_textST[k].SS_PG);
                    mplsFree(e.PG_textST[k].top_AS_PG);
                    mplsFree(e.PG_textST[k].bottom_AS_PG);
                }
                mplsFree(e.PG_textST);
            }
            if (e.IG) {
                for (u8 k = 0; k < e.number_of_IG_stream_entries; ++k) mplsFree(e.IG[k].SS_IG);
                mplsFree(e.IG);
            }
        }
        mplsFree(table.entry);
    }
    table = tagSTN_TABLE_SS_db{};
}

void mplsUnloadSubpathBlockExtension(MplsExtension& extension) {
    mplsUnloadSubPaths(extension.SubPathExtension, extension.number_of_SubPath_extensions);
}

void mplsUnloadActiveVideoWindow(MplsExtension& extension) {
    mplsFree(extension.ActiveVideoWindow);
    extension.ActiveVideoWindow = nullptr;
}

void mplsUnloadExtensionData(MplsExtension& extension) {
    mplsUnloadPipMetadata(extension.PipMetadata);
    mplsUnloadStnTableSS(extension.StnTableSS);
    mplsUnloadSubpathBlockExtension(extension);
    mplsUnloadActiveVideoWindow(extension);
}

void mplsUnloadContent(MplsContent& playlist) {
    mplsUnloadPlayList(playlist.PlayList);
    mplsUnloadExtensionData(playlist.Extension);
}
