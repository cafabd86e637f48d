/*
 * Turns the chapter marks of a playlist's mark table into an ordered list of playmarks and answers
 * lookups in it by index or by time. Load filters the table and may put a start playmark in front,
 * and the getters then read that list. No time is stored: GetMediaTime works it out through the
 * registered host's clip manager, so the clips have to be reachable whenever a time is needed,
 * Load included.
 */
#include "core/bdav/playback/bdav_playmark.h"

#include <optional>

#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_model_guard.h"
#include "core/bdav/playback/bdav_model_host.h"
#include "core/media/media_log.h"

namespace {

constexpr const char* kSource = "src/core/bdav/playback/bdav_playmark";

constexpr u8 kChapterMarks[] = {4, 5};

bool IsChapter(const tagBDAV_PLS_PLAYLIST_MARK& m) {
    for (u8 type : kChapterMarks)
        if (m.mark_type == type) return true;
    return false;
}

// The mark's time stamp on the media time line, through the clip of its play
// item; nullopt (logged) when a step is missing.
std::optional<unsigned int> MarkMediaTime(const tagBDAV_PLS_PLAYLIST_MARK& m) {
    BDAVModelHost* host = BDAVModelHost::Instance();
    BDAVClipManager* manager = host ? host->GetClipManager() : nullptr;
    if (!manager) {
        MediaLog(kSource, __LINE__, "Failed to get clip manager interface");
        return std::nullopt;
    }
    MediaClipPath* path = manager->GetPrimaryClipPath();
    if (!path) {
        MediaLog(kSource, __LINE__, "Failed to get clip path interface");
        return std::nullopt;
    }
    // A time stamp has meaning only within the clip of its own play item, so the item picks the
    // clip that converts it.
    MediaClip* clip = path->GetClip(m.play_item);
    if (!clip) {
        MediaLog(kSource, __LINE__, "Failed to get clip interface");
        return std::nullopt;
    }
    return clip->ClipPointToMediaTime(m.time_stamp);
}

}  // namespace

BDAVPlaymark::BDAVPlaymark(tagBDAV_PLS_PLAYLIST_MARK* mark, unsigned int index) : mark_{mark} { this->index = index; }

// 0 stands both for the start playmark and for a mark whose clip cannot be reached; only the log
// tells the two apart.
unsigned int BDAVPlaymark::GetMediaTime() const { return mark_ ? MarkMediaTime(*mark_).value_or(0) : 0; }

BDAVPlaymarkManager::BDAVPlaymarkManager() { BDAVModelGuard::Attach(); }

BDAVPlaymarkManager::~BDAVPlaymarkManager() {
    // Unload takes the exclusive lock, so it runs while this manager is still attached to the
    // guard.
    Unload();
    BDAVModelGuard::Detach();
}

unsigned int BDAVPlaymarkManager::GetNumberOfPlaymarks() { return static_cast<unsigned int>(playmarks_.size()); }

MediaPlaymark* BDAVPlaymarkManager::GetPlaymark(unsigned int index) {
    if (index < playmarks_.size()) return playmarks_[index].get();
    MediaLog(kSource, __LINE__, "Invalid playmark ID");
    return nullptr;
}

MediaPlaymark* BDAVPlaymarkManager::GetPlaymarkAtTime(unsigned int mediaTime) {
    // Searched from the back, so the last playmark that has begun wins; this relies on the table
    // listing the marks in ascending time. With playmarks at 0, 9000 and 18000, time 10000 gives
    // the one at 9000.
    for (auto p = playmarks_.rbegin(); p != playmarks_.rend(); ++p)
        if (mediaTime >= (*p)->GetMediaTime()) return p->get();
    return nullptr;
}

void BDAVPlaymarkManager::Load(void* playlist) {
    BDAVModelExclusiveLock exclusive;
    playmarks_.clear();  // marks of an earlier playlist would point into its released table
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* table = nullptr;
    if (BDAVPlaylistDBGetPlaylistMarkTable(playlist, &table) != 0 || !table) {
        MediaLog(kSource, __LINE__, "Failed to get playlist mark table");
        return;
    }
    unsigned int k = 0;
    for (u16 i = 0; i < table->number_of_marks; ++i) {
        tagBDAV_PLS_PLAYLIST_MARK* mark = &table->marks[i];
        if (!IsChapter(*mark)) continue;
        // k numbers the playmarks kept, not the table's entries, and is 0 only until the first
        // chapter is stored. A first chapter at 9000 yields a start playmark with index 0 and the
        // chapter with index 1; one at 0, or one whose time is unknown, becomes index 0 itself.
        if (k == 0) {
            const std::optional<unsigned int> first = MarkMediaTime(*mark);
            if (first && *first != 0) playmarks_.push_back(std::make_unique<BDAVPlaymark>(nullptr, k++));
        }
        playmarks_.push_back(std::make_unique<BDAVPlaymark>(mark, k++));
    }
    // A playlist without chapters still gets one playmark, at its start. A missing mark table
    // returns earlier and leaves the list empty.
    if (playmarks_.empty()) playmarks_.push_back(std::make_unique<BDAVPlaymark>(nullptr, 0));
}

void BDAVPlaymarkManager::Unload() {
    BDAVModelExclusiveLock exclusive;
    playmarks_.clear();
}
