// The runtime services' questions about the loaded playlist (its number,
// stereoscopic data, subtitle alignment, marks, STN tables, duration and
// playback type), the PlayItem count of any playlist, and the load of one.
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/runtime/rt_internal.h"
#include "core/bdrom/runtime/rt_services.h"
#include "util/log.h"

namespace {

// Playlist files are named by five digits.
constexpr u32 kLastPlaylist = 99999;
// The play items' IN and OUT times count a 45 kHz clock, so 45 ticks make one millisecond.
constexpr u32 kTicksPerMs = 45;
constexpr u32 kPsrPlayItem = 7;

// The loaded playlist's number; false when the database holds none (not
// created, or nothing loaded yet).
bool LoadedNumber(u32& loaded) {
    // Both tests are needed: the call can succeed and still report that no playlist is loaded.
    return MPLSGetLoadedPlaylistNumber(&loaded) == 0 && loaded != MPLS_NO_PLAYLIST;
}

}  // namespace

// Callers that go on to read records take MplsReading first, so that the number compared here and
// the records read next belong to the same load.
bool rt::LoadedPlaylistIs(const char* function, u32 playlist) {
    u32 loaded = 0;
    if (!LoadedNumber(loaded)) return false;
    if (loaded == playlist) return true;
    AppLog(" %s: Loaded playlist %u does not match %u", function, loaded, playlist);
    return false;
}

// Returns 1 with the number, or 0 with the caller's word untouched. Playlist 0 is a valid number,
// so the return value has to be checked.
int RT_GetLoadedPlaylistNum(unsigned int* number) {
    u32 loaded = 0;
    if (!number || !LoadedNumber(loaded)) return 0;
    *number = loaded;
    return 1;
}

// Returns 1 on success and 0 on failure. 99999 is still passed on, while 100000 is refused before
// the database is asked.
int RT_LoadPlaylist(unsigned int playlist) {
    if (playlist > kLastPlaylist) {
        AppLog("RT_LoadPlaylist: playlist %u is above %u", playlist, kLastPlaylist);
        return 0;
    }
    if (MPLSLoad(playlist, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/") != 0) {
        AppLog("%s: ERROR! failed to get load MVPlaylistdb for %d!", "RT_LoadPlaylist", static_cast<int>(playlist));
        return 0;
    }
    return 1;
}

int RT_DBGetPlaylistSS(int playlist) {
    // The records read here belong to the playlist database: the engine task
    // may load another playlist meanwhile.
    const MplsReading reading;
    static const char* const kName = "RT_DBGetPlaylistSS";
    if (!rt::LoadedPlaylistIs(kName, static_cast<u32>(playlist))) return 0;
    tagSTN_TABLE_SS_db* table = nullptr;
    if (MPLSGetStnTableSS(&table) != 0 || !table) {
        AppLog("%s: ERROR! failed to get STN Table SS!", kName);
        return 0;
    }
    // A table without entries gives 0, the same answer as a failure; only the log tells them
    // apart.
    return table->number_of_entries > 0 ? 1 : 0;
}

// Checks the alignment against the PlayItem now playing, which PSR 7 names, and not against one
// the caller chooses.
int RT_ValidateAlignment(unsigned int stream, int alignment) {
    // Held until the return, because the entry and stream references below point into the
    // database's records.
    const MplsReading reading;
    static const char* const kName = "RT_ValidateAlignment";
    tagSTN_TABLE_SS_db* table = nullptr;
    if (MPLSGetStnTableSS(&table) != 0 || !table) {
        AppLog("%s: ERROR! failed to get STN Table SS!", kName);
        return 0;
    }
    u32 psr7 = 0;
    if (PlayCtrlGetPSR(kPsrPlayItem, &psr7) != 0) {
        AppLog("%s: ERROR! could not read PSR %u!", kName, kPsrPlayItem);
        return 0;
    }
    // Just the low 16 bits carry the PlayItem number, which counts from 0: with 3 entries, 0 to 2
    // pass the next test.
    const u32 playItem = psr7 & 0xFFFF;
    if (playItem >= table->number_of_entries || !table->entry) {
        AppLog("%s: ERROR! bad playitem number %u!", kName, playItem);
        return 0;
    }
    const tagSTN_TABLE_SS_ENTRY_db& entry = table->entry[playItem];
    // Streams count from 1, so 0 is refused here before the subtraction below could wrap. Stream 1
    // reads element 0.
    if (stream == 0 || stream > entry.number_of_PG_textST_stream_entries || !entry.PG_textST) {
        AppLog("%s: ERROR! Invalid subtitle stream %u!", kName, stream);
        return 0;
    }
    const tagSS_PG_ENTRY_db& pg = entry.PG_textST[stream - 1];
    // Alignments 2 and 3 need the stream's own flag. Any other value is accepted, but only once
    // the table, PlayItem and stream have passed the checks above.
    switch (alignment) {
        case 2:
            return pg.is_top_AS_PG ? 1 : 0;
        case 3:
            return pg.is_bottom_AS_PG ? 1 : 0;
        default:
            return 1;
    }
}

int RT_GetMarkType(int mark) {
    const MplsReading reading;
    tagPLAYLISTMARK_db* marks = nullptr;
    if (MPLSGetPlayMark(&marks) != 0 || !marks) return -1;
    // Marks count from 0, so a playlist with 5 marks accepts 0 to 4.
    if (mark < 0 || mark >= marks->number_of_PlayList_marks) return -1;
    return marks->mark[mark].mark_type;
}

int RT_DBGetSTNTable(unsigned int playlist, int playItem, void** table) {
    const MplsReading reading;
    if (!table || !rt::LoadedPlaylistIs("RT_DBGetSTNTable", playlist)) return -1;
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(static_cast<u16>(playItem & 0xFFFF), &item) != 0 || !item) return -1;
    *table = &item->STN_table;
    return 0;
}

// Works for a playlist that is not loaded, so there is no comparison with the loaded number. The
// count has 16 bits and cannot be mistaken for the -1 of a failure.
int RT_DBGetPlayItemCount(int playlist) {
    u16 count = 0;
    if (MPLSGetNumberOfPlayItemsInPL(static_cast<unsigned long>(static_cast<u32>(playlist)), &count) != 0)
        return -1;
    return count;
}

int RT_DBGetPlayListDuration(unsigned int playlist) {
    const MplsReading reading;
    if (!rt::LoadedPlaylistIs("RT_DBGetPlayListDuration", playlist)) return -1;
    u16 count = 0;
    if (MPLSGetNumberOfPlayItems(&count) != 0) return -1;
    u32 ticks = 0;
    for (u16 n = 0; n < count; ++n) {
        tagPLAYITEM_db* item = nullptr;
        // One unreadable item fails the whole call; a partial sum is not returned.
        if (MPLSGetPlayItem(n, &item) != 0 || !item) return -1;
        ticks += item->OUT_time - item->IN_time;
    }
    // Divided once, after the sum, so that fractions of a millisecond are not lost per item: two
    // items of 70 ticks give 140 / 45 = 3, where dividing each first would give 1 + 1 = 2.
    return static_cast<int>(ticks / kTicksPerMs);
}

int RT_DBGetPlayListPlayBackType(unsigned int playlist) {
    const MplsReading reading;
    // Failure is 255 here, not the -1 or 0 of the other queries, so a caller must test for that
    // value.
    constexpr int kFailed = 255;
    if (!rt::LoadedPlaylistIs("RT_DBGetPlayListPlayBackType", playlist)) return kFailed;
    tagAPPINFOPLAYLIST_db* info = nullptr;
    if (MPLSGetAppInfo(&info) != 0 || !info) return kFailed;
    return info->PlayList_playback_type;
}
