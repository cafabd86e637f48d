// Mark navigation: skip to the next or previous mark, or back to the start
// of the current one, in playlist order or, in a random or shuffle
// playlist, in the order the items were drawn.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/scenario/pbc_pbscenario.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "util/log.h"

namespace {

constexpr u8 kEveryMark = 3;

enum class Skip { Next, Previous, Restart };

struct Names {
    const char* handler;
    const char* notPlaying;
    const char* noItem;
    const char* linkFailed;
};

Names NamesOf(Skip skip) {
    switch (skip) {
        case Skip::Next:
            return {"PbcPbScenarioSkipNext", "PbcPbScenarioSkipNext: not playing!",
                    "PbcPbScenarioSkipNext: Failed to get playitem info",
                    "PbcPbScenarioSkipNext: pbcpbscenarioLink() FAILED!"};
        case Skip::Previous:
            return {"PbcPbScenarioSkipPrev", "PbcPbScenarioSkipPrev: not playing!",
                    "PbcPbScenarioSkipPrev: Failed to get playitem info",
                    "PbcPbScenarioSkipPrev: pbcpbscenarioLink() FAILED!"};
        case Skip::Restart:
            break;
    }
    return {"PbcPbScenarioRestartPoint", "PbcPbScenarioRestartPoint: not playing!",
            "PbcPbScenarioRestartPoint: Failed to get playitem info",
            "PbcPbScenarioRestartPoint: pbcpbscenarioLink() FAILED!"};
}

u32 MarkCount(const tagPLAYLISTMARK_db& marks) {
    return marks.number_of_PlayList_marks < MPLS_MAX_MARKS ? marks.number_of_PlayList_marks : MPLS_MAX_MARKS;
}

// The ordinal under `mask` of the mark at table position `at`.
i32 OrdinalOf(const tagPLAYLISTMARK_db& marks, int at, u8 mask) {
    i32 ordinal = 0;
    for (int k = 0; k < at; ++k)
        if (marks.mark[k].mark_type & mask) ++ordinal;
    return ordinal;
}

// The last mark before table position `before` that the mask selects; -1 none.
int LastSelectedBefore(const tagPLAYLISTMARK_db& marks, int before, u8 mask) {
    for (int k = before - 1; k >= 0; --k)
        if (marks.mark[k].mark_type & mask) return k;
    return -1;
}

// The first (or last) mark of `playItem` that the mask selects; -1 none.
int MarkOfItem(const tagPLAYLISTMARK_db& marks, u16 playItem, u8 mask, bool last) {
    const int count = static_cast<int>(MarkCount(marks));
    for (int n = 0; n < count; ++n) {
        const int k = last ? count - 1 - n : n;
        if ((marks.mark[k].mark_type & mask) && marks.mark[k].ref_to_PlayItem_id == playItem) return k;
    }
    return -1;
}

bool InItem(const tagPLAYLISTMARK_db& marks, int at, u16 playItem) {
    return at >= 0 && marks.mark[at].ref_to_PlayItem_id == playItem;
}

// A mark found, the random/shuffle index to jump with, and what the result
// pointer receives.
struct Choice {
    int at = -1;
    u8 index = kPbcNotRandom;
    i32 reported = 0;
};

Choice Choose(tagPBC_HANDLE* handle, Skip skip, const tagAPPINFOPLAYLIST_db& app,
              const tagPLAYLISTMARK_db& marks, u16 playItem, u32 time, u8 mask) {
    const i32 c =
        PbcPLCtrlCalculatePLMark(&marks, playItem, time, skip == Skip::Previous ? kEveryMark : mask);
    // For previous: the marks before the current one in table order.
    int previous = -1;
    if (skip == Skip::Previous) {
        const int current = pbcScenarioMarkAt(marks, c, kEveryMark);
        if (current >= 0) previous = LastSelectedBefore(marks, current, mask);
    }
    if (!pbcScenarioIsRandom(app)) {
        switch (skip) {
            case Skip::Next:
                return {pbcScenarioMarkAt(marks, c + 1, mask), kPbcNotRandom, c + 1};
            case Skip::Previous:
                return {previous, kPbcNotRandom, previous >= 0 ? OrdinalOf(marks, previous, mask) : 0};
            case Skip::Restart:
                return {pbcScenarioMarkAt(marks, c, mask), kPbcNotRandom, c};
        }
    }
    const u8 i = PbcPLCtrlGetRandomShuffleIndex(handle);
    if (i == kPbcNotRandom) return {};
    if (skip == Skip::Next) {
        const int next = pbcScenarioMarkAt(marks, c + 1, mask);
        if (InItem(marks, next, playItem)) return {next, i, c + 1};
        const u16 item = PbcPLCtrlGetNextPlayitem(handle, playItem, handle->playBackward);
        if (item == kPbcNoPlayItem) return {};
        return {MarkOfItem(marks, item, mask, false), static_cast<u8>(i + 1), c + 1};
    }
    // Previous and restart: within the item now playing, else the last mark
    // of the item drawn before it.
    Choice choice{skip == Skip::Previous ? previous : pbcScenarioMarkAt(marks, c, mask), i};
    if (!InItem(marks, choice.at, playItem)) {
        const u16 item = i == 0 ? kPbcNoPlayItem : PbcPLCtrlGetPrevPlayitem(handle, playItem);
        if (item == kPbcNoPlayItem) return {};
        choice = {MarkOfItem(marks, item, mask, true), static_cast<u8>(i - 1)};
    }
    if (skip == Skip::Restart)
        choice.reported = c;
    else
        choice.reported = c == 0 ? 1 : (choice.at >= 0 ? OrdinalOf(marks, choice.at, mask) : 0);
    return choice;
}

int SkipTo(tagPBC_HANDLE* handle, Skip skip, PbcParam result, PbcParam markTypes) {
    const Names names = NamesOf(skip);
    if (!handle) {
        AppLog("%s: NULL handle!", names.handler);
        return -2;
    }
    if (handle->engineState == PBC_STATE_STOPPED) {
        AppLog("%s", names.notPlaying);
        return -1;
    }
    tagAPPINFOPLAYLIST_db* app = nullptr;
    tagPLAYLISTMARK_db* marks = nullptr;
    if (pbcScenarioPlaylistTables(names.handler, &app, &marks) != 0) return -1;
    u16 playItem = 0;
    u32 time = 0;
    if (pbcScenarioPosition(handle, &playItem, &time) != 0) return -1;

    const Choice choice = Choose(handle, skip, *app, *marks, playItem, time, static_cast<u8>(markTypes));
    if (choice.at < 0) return -1;  // no such mark: playback goes on untouched
    const tagPLAYLISTMARK_ENTRY_db& mark = marks->mark[choice.at];
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(mark.ref_to_PlayItem_id, &item) != 0 || !item) {
        AppLog("%s", names.noItem);
        return -1;
    }
    const u32 target = item->PlayItem_random_access_flag == 1 ? item->IN_time : mark.mark_time_stamp;
    if (pbcpbscenarioLink(handle, mark.ref_to_PlayItem_id, target, choice.index, 0, 0) != 0) {
        AppLog("%s", names.linkFailed);
        return -1;
    }
    if (result) *reinterpret_cast<u32*>(result) = static_cast<u32>(choice.reported);
    return 0;
}

}  // namespace

int PbcPbScenarioSkipNext(tagPBC_HANDLE* handle, PbcParam result, PbcParam markTypes, PbcParam) {
    return SkipTo(handle, Skip::Next, result, markTypes);
}

int PbcPbScenarioSkipPrev(tagPBC_HANDLE* handle, PbcParam result, PbcParam markTypes, PbcParam) {
    return SkipTo(handle, Skip::Previous, result, markTypes);
}

int PbcPbScenarioRestartPoint(tagPBC_HANDLE* handle, PbcParam result, PbcParam markTypes, PbcParam) {
    return SkipTo(handle, Skip::Restart, result, markTypes);
}
