// The host's play-time query: time into and left in the current chapter and
// the title, and the title's duration, in whole seconds. Chapters are the
// loaded playlist's entry marks; a chapter that spans two play items is
// measured across the boundary from the neighbouring item's IN and OUT times.
// Unsigned 32-bit arithmetic throughout, as the 45 kHz clock wraps.
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_query.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"

namespace {

constexpr u32 kTicksPerSecond = 45000;
constexpr u8 kEntryMark = 1;

enum : u32 {
    kIntoChapter = 0,
    kLeftInChapter = 1,
    kIntoTitle = 2,
    kLeftInTitle = 3,
    kTitleDuration = 4,
};

// The chapter-th entry mark (from 1), or the list's first mark for chapter 0
// and for a chapter past the entry marks.
const tagPLAYLISTMARK_ENTRY_db& ChapterMark(const tagPLAYLISTMARK_db& marks, u32 chapter) {
    u32 seen = 0;
    const u32 count =
        marks.number_of_PlayList_marks < MPLS_MAX_MARKS ? marks.number_of_PlayList_marks : MPLS_MAX_MARKS;
    for (u32 i = 0; chapter != 0 && i < count; ++i)
        if (marks.mark[i].mark_type == kEntryMark && ++seen == chapter) return marks.mark[i];
    return marks.mark[0];
}

const tagPLAYITEM_db* PlayItem(u32 n) {
    tagPLAYITEM_db* item = nullptr;
    return MPLSGetPlayItem(u16(n), &item) == 0 ? item : nullptr;
}

// Mark of `chapter`, or null when the mark list cannot be fetched.
const tagPLAYLISTMARK_ENTRY_db* MarkOf(u32 chapter) {
    tagPLAYLISTMARK_db* marks = nullptr;
    if (MPLSGetPlayMark(&marks) != 0 || !marks) return nullptr;
    return &ChapterMark(*marks, chapter);
}

// The module manager is asked first: its queries may wait for playback
// control, which must never happen under the playlist reading guard.
u32 IntoChapter() {
    const u32 chapter = ModMgrGetChapter() & 0xFFFF;
    const u32 item = ModMgrGetPlayItem();
    const u32 position = ModMgrGetRawPTS();
    const MplsReading reading;
    const tagPLAYLISTMARK_ENTRY_db* mark = MarkOf(chapter);
    if (!mark) return 0;
    if (mark->ref_to_PlayItem_id == item) return (position - mark->mark_time_stamp) / kTicksPerSecond;
    const tagPLAYITEM_db* current = PlayItem(item);
    const tagPLAYITEM_db* before = PlayItem(item - 1);
    if (!current || !before) return 0;
    return (before->OUT_time - mark->mark_time_stamp + position - current->IN_time) / kTicksPerSecond;
}

u32 LeftInChapter() {
    const u32 chapter = ModMgrGetChapter() & 0xFFFF;
    if (chapter >= BDROMAppGetNumberOfChapters())
        return (ModMgrGetTitleDuration() - ModMgrGetPlayTime()) / kTicksPerSecond;
    const u32 item = ModMgrGetPlayItem();
    const u32 position = ModMgrGetRawPTS();
    const MplsReading reading;
    const tagPLAYLISTMARK_ENTRY_db* next = MarkOf(chapter + 1);
    if (!next) return 0;
    if (next->ref_to_PlayItem_id == item) return (next->mark_time_stamp - position) / kTicksPerSecond;
    const tagPLAYITEM_db* current = PlayItem(item);
    const tagPLAYITEM_db* after = PlayItem(item + 1);
    if (!current || !after) return 0;
    return (current->OUT_time - position + next->mark_time_stamp - after->IN_time) / kTicksPerSecond;
}

}  // namespace

extern "C" {

u32 BDROMAppGetPlayTime(u32 mode) {
    return bdromapp::Query<u32>("BDROMAppGetPlayTime", 0, [mode]() -> u32 {
        switch (mode) {
            case kIntoChapter:
                return IntoChapter();
            case kLeftInChapter:
                return LeftInChapter();
            case kIntoTitle:
                return ModMgrGetPlayTime() / kTicksPerSecond;
            case kLeftInTitle:
                return (ModMgrGetTitleDuration() - ModMgrGetPlayTime()) / kTicksPerSecond;
            case kTitleDuration:
                return ModMgrGetTitleDuration() / kTicksPerSecond;
            default:
                return 0;
        }
    });
}
}
