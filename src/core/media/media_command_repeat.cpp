// The repeat command: off, the whole playlist, the chapter, points A and B.
#include "core/media/media_command.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "core/media/media_playmark.h"
#include "core/media/media_state.h"

namespace {

constexpr char kSource[] = "src/core/media/media_command_repeat";

// A stretch of the media time line, both ends in media time; an end of kMediaTimeOpenEnd means no
// later playmark closes it.
struct Range {
    unsigned int start;
    unsigned int end;
};

// The range of the chapter playing: from its playmark to the next one, or
// open at the last. False (logged) when a playmark is missing.
bool ChapterRange(MediaStateManager& state, Range& range) {
    MediaPlaymarkManager* marks = media_steps::PlaymarkManager({kSource, __LINE__});
    if (marks == nullptr) return false;
    MediaPlaymark* current = marks->GetPlaymarkAtTime(state.GetMediaTime());
    if (current == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get current playmark");
        return false;
    }
    range = {current->GetMediaTime(), kMediaTimeOpenEnd};
    // Playmark indexes start at 0. Of five playmarks, index 3 ends where index 4 begins; for index
    // 4 the test is 5 < 5, so the end stays open.
    if (current->index + 1 < marks->GetNumberOfPlaymarks()) {
        MediaPlaymark* next = marks->GetPlaymark(current->index + 1);
        if (next == nullptr) {
            MediaLog(kSource, __LINE__, "Failed to get next playmark");
            return false;
        }
        range.end = next->GetMediaTime();
    }
    return true;
}

}  // namespace

void MediaRepeatCommand::operator()() {
    MarkExecuted();
    // Failure is the preset result, so a missing manager, a missing playmark or a refused mode
    // needs no assignment of its own; each accepted mode sets 0.
    SetResult(-6);
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr) return;
    Range chapter{};
    // The chapter is looked up before the lock is taken. This early return therefore has no lock
    // to give back, and it leaves the earlier repeat settings in place.
    if (mode_ == ZEBU_INFO_REPEAT_CHAPTER && !ChapterRange(*state, chapter)) return;

    state->TakeLock();
    switch (mode_) {
        case ZEBU_INFO_REPEAT_OFF:
            // Only the mode changes; the stored start and end keep their old values.
            state->SetRepeatMode(ZEBU_INFO_REPEAT_OFF);
            SetResult(0);
            break;
        case ZEBU_INFO_REPEAT_ALL:
            state->SetRepeatMode(ZEBU_INFO_REPEAT_ALL);
            state->SetRepeatStart(0);
            state->SetRepeatEnd(kMediaTimeOpenEnd);
            SetResult(0);
            break;
        case ZEBU_INFO_REPEAT_CHAPTER:
            state->SetRepeatMode(ZEBU_INFO_REPEAT_CHAPTER);
            state->SetRepeatStart(chapter.start);
            state->SetRepeatEnd(chapter.end);
            SetResult(0);
            break;
        case ZEBU_INFO_REPEAT_A:
            state->SetRepeatMode(ZEBU_INFO_REPEAT_A);
            // Point A is the present media time. The end is left as it was until point B sets it.
            state->SetRepeatStart(state->GetMediaTime());
            SetResult(0);
            break;
        case ZEBU_INFO_REPEAT_AB:
            // B is accepted only directly after A. With A set at 12000 and B at 30000 the range is
            // 12000 to 30000; a second B finds the mode already AB and is refused with -6.
            if (state->GetRepeatMode() == ZEBU_INFO_REPEAT_A) {
                state->SetRepeatMode(ZEBU_INFO_REPEAT_AB);
                state->SetRepeatEnd(state->GetMediaTime());
                SetResult(0);
                break;
            }
            MediaLog(kSource, __LINE__, "Invalid repeat mode");
            break;
        default:
            MediaLog(kSource, __LINE__, "Invalid repeat mode");
            break;
    }
    // Every case leaves through break to reach this line. A return inside the switch would keep
    // the state locked.
    state->GiveLock();
}
