// The host's chapters of a BDAV playlist: its chapter marks (types 4 and 5)
// in table order, numbered from 0 when the first one lies at the playlist's
// start and from 1 otherwise, 0 then naming the start itself ("First
// Chapter", mark index kFirstChapter).
#include "core/metanav/adapters/medianav_bdav_playmarks.h"

#include <algorithm>
#include <cstring>

#include "core/bdav/bdav_app.h"
#include "util/log.h"

namespace {

constexpr u32 kChapterMark = 4, kChapterEndMark = 5;

bool IsChapter(u32 type) { return type == kChapterMark || type == kChapterEndMark; }

unsigned char DirectoryOf(const tagZEBU_PLAYMARK_INFO& info) {
    return static_cast<unsigned char>(info.directory & 0xFF);
}

}  // namespace

namespace medianav::bdav {

Chapters ChaptersOf(const tagZEBU_PLAYMARK_INFO& info, u32 limit, const char* caller) {
    Chapters result;
    const unsigned char directory = DirectoryOf(info);
    u32 count = 0;
    if (BDAVAppGetNumberOfMarks(directory, info.playlist, &count) != 0) {
        AppLog("%s: Failed to get number of marks\n", caller);
        result.outcome = Outcome::kNoCount;
        return result;
    }
    // Mark indexes travel as 16 bits, the last value standing for the start.
    const u32 marks = std::min<u32>(count, cMediaNav_BDAV::kFirstChapter);
    for (u32 k = 0; k < marks && result.marks.size() <= limit; ++k) {
        u32 type = 0;
        if (BDAVAppGetMarkType(directory, info.playlist, k, &type) != 0) {
            AppLog("%s: Failed to get mark type\n", caller);
            result.outcome = Outcome::kQueryFailed;
            return result;
        }
        if (!IsChapter(type)) continue;
        if (result.marks.empty()) {
            u32 time = 0;
            if (BDAVAppGetMarkTime(directory, info.playlist, k, &time) != 0) {
                AppLog("%s: Failed to get mark time\n", caller);
                result.outcome = Outcome::kQueryFailed;
                return result;
            }
            if (time != 0) result.marks.push_back(cMediaNav_BDAV::kFirstChapter);
        }
        result.marks.push_back(static_cast<u16>(k));
    }
    return result;
}

void CopyName(const char* name, void* buffer) {
    if (name == nullptr) return;
    auto* out = static_cast<char*>(buffer);
    const size_t length = strnlen(name, kZebuNameBytes - 1);
    std::memcpy(out, name, length);
    out[length] = '\0';
}

}  // namespace medianav::bdav

i32 cMediaNav_BDAV::translatePlaymarkID(const tagZEBU_PLAYMARK_INFO& info, u16& index) {
    if (info.markType != 0) {
        AppLog("%s: Invalid mark type\n", "translatePlaymarkID");
        return -6;
    }
    const auto chapters = medianav::bdav::ChaptersOf(info, info.playmark, "translatePlaymarkID");
    if (chapters.outcome == medianav::bdav::Outcome::kNoCount) return -6;
    if (chapters.outcome != medianav::bdav::Outcome::kComplete || info.playmark >= chapters.marks.size())
        return 1;
    index = chapters.marks[info.playmark];
    return 0;
}
