// The play order of the loaded playlist: the next and previous play item of
// a sequential playlist, and the drawn order of a random or shuffle playlist
// with its history, its candidates, the copy kept across suspend and resume,
// and playback control's own random generator.
#include <algorithm>
#include <mutex>
#include <random>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u8 kRandom = 2;
constexpr u8 kShuffle = 3;
constexpr u16 kNoHistoryIndex = 65535;
constexpr u16 kVacant = 255;

tagPBC_RANDOM_SHUFFLE g_order{};
tagPBC_RANDOM_SHUFFLE g_orderBackup{};

// Its own generator, so that the command processor's draws and ours do not
// change each other's sequences. Seeded once, from the OS layer's time of day,
// unless a caller seeded it first.
class Generator {
public:
    void seed(u32 value) {
        std::lock_guard lock{mutex_};
        engine_.seed(value);
        seeded_ = true;
    }
    u32 draw() {
        std::lock_guard lock{mutex_};
        if (!seeded_) {
            timeval now{};
            (void)OS_GetTimeOfDay(&now);
            engine_.seed(static_cast<u32>(now.tv_sec) ^ static_cast<u32>(now.tv_usec));
            seeded_ = true;
        }
        return engine_();
    }

private:
    std::mutex mutex_;
    std::mt19937 engine_;
    bool seeded_ = false;
};

Generator g_generator;

// The playback type of the loaded playlist; 0 when it cannot be read.
u8 PlaybackType(const char* fn, u16* playbackCount = nullptr) {
    tagAPPINFOPLAYLIST_db* info = nullptr;
    if (MPLSGetAppInfo(&info) != 0 || !info) {
        AppLog("%s: MPLSGetAppInfo() Failed!\n", fn);
        return 0;
    }
    if (playbackCount) *playbackCount = info->playback_count;
    return info->PlayList_playback_type;
}

bool IsRandomOrShuffle(u8 type) { return type == kRandom || type == kShuffle; }

// item when it is a play item of the loaded playlist, else 65535.
u16 IfPlayItem(const char* fn, u16 item) {
    u16 count = 0;
    if (MPLSGetNumberOfPlayItems(&count) != 0) {
        AppLog("%s: Failed to get number of playitems!\n", fn);
        return kPbcNoPlayItem;
    }
    return item < count ? item : kPbcNoPlayItem;
}

// The history entry at index, 65535 beyond the recorded history.
u16 HistoryAt(u32 index) {
    return index < g_order.historyLength && index < kPbcMaxShuffleItems ? g_order.history[index]
                                                                        : kPbcNoPlayItem;
}

}  // namespace

u16 PbcPLCtrlGetNextPlayitem(tagPBC_HANDLE* handle, u16 playItem, u32 backward) {
    static constexpr const char* fn = "PbcPLCtrlGetNextPlayitem";
    if (!handle) return kPbcNoPlayItem;
    u16 playbackCount = 0;
    const u8 type = PlaybackType(fn, &playbackCount);
    if (type == 0) return kPbcNoPlayItem;
    if (!IsRandomOrShuffle(type))
        return IfPlayItem(fn, static_cast<u16>(backward ? playItem - 1 : playItem + 1));
    // 16-bit arithmetic: before the first item (index 65535) the next one is drawn.
    const u16 following = static_cast<u16>(g_order.historyIndex + 1);
    if (g_order.historyLength == following && !backward) {
        if (following == playbackCount || g_order.candidateCount == 0) return kPbcNoPlayItem;
        const u32 count = std::min<u32>(g_order.candidateCount, kPbcMaxShuffleItems);
        return g_order.candidates[g_generator.draw() % count];
    }
    if (backward) {
        if (g_order.historyIndex == 0 || g_order.historyIndex == kNoHistoryIndex) return kPbcNoPlayItem;
        return HistoryAt(g_order.historyIndex - 1u);
    }
    return HistoryAt(following);
}

u16 PbcPLCtrlGetPrevPlayitem(tagPBC_HANDLE* handle, u16 playItem) {
    static constexpr const char* fn = "PbcPLCtrlGetPrevPlayitem";
    if (!handle) return kPbcNoPlayItem;
    const u8 type = PlaybackType(fn);
    if (type == 0) return kPbcNoPlayItem;
    if (!IsRandomOrShuffle(type))
        return IfPlayItem(fn, static_cast<u16>(handle->playBackward.load() ? playItem + 1 : playItem - 1));
    if (g_order.historyIndex == 0 || g_order.historyIndex == kNoHistoryIndex) return kPbcNoPlayItem;
    return HistoryAt(g_order.historyIndex - 1u);
}

u16 PbcPLCtrlInitRandomShuffle() {
    static constexpr const char* fn = "PbcPLCtrlInitRandomShuffle";
    u16 count = 0;
    if (MPLSGetNumberOfPlayItems(&count) != 0 || count == 0) {
        AppLog("%s: playlist has no playitems to draw from!\n", fn);
        return kPbcNoPlayItem;
    }
    if (count > kPbcMaxShuffleItems) {
        AppLog("%s: %u playitems, more than a random or shuffle order holds!\n", fn,
               static_cast<unsigned>(count));
        return kPbcNoPlayItem;
    }
    g_order = {};
    g_order.historyIndex = kNoHistoryIndex;
    g_order.candidateCount = count;
    for (u16 i = 0; i < count; ++i) g_order.candidates[i] = i;
    return g_order.candidates[g_generator.draw() % count];
}

u8 PbcPLCtrlGetRandomShuffleIndex(tagPBC_HANDLE* handle) {
    static constexpr const char* fn = "PbcPLCtrlGetRandomShuffleIndex";
    if (!handle) {
        AppLog("%s: NULL pointer!\n", fn);
        return 255;
    }
    const u8 type = PlaybackType(fn);
    if (type == 0) return 255;
    if (!IsRandomOrShuffle(type)) {
        AppLog("%s: Playlist is not random/shuffle!\n", fn);
        return 255;
    }
    return static_cast<u8>(g_order.historyIndex);
}

void PbcPLCtrlBackupRandomShuffle() { g_orderBackup = g_order; }

void PbcPLCtrlRestoreRandomShuffle() { g_order = g_orderBackup; }

void PbcPLCtrlRecordRandomShuffleItem(u8 shuffleIndex, u16 playItem, u32 shuffle) {
    g_order.historyIndex = shuffleIndex;
    if (shuffleIndex != g_order.historyLength || g_order.historyLength >= kPbcMaxShuffleItems) return;
    g_order.history[g_order.historyLength++] = playItem;
    if (!shuffle) return;
    const u32 count = std::min<u32>(g_order.candidateCount, kPbcMaxShuffleItems);
    for (u32 k = 0; k < count; ++k) {
        if (g_order.candidates[k] != playItem) continue;
        g_order.candidates[k] = g_order.candidates[count - 1];
        g_order.candidates[count - 1] = kVacant;
        g_order.candidateCount = static_cast<u16>(count - 1);
        return;
    }
}

const tagPBC_RANDOM_SHUFFLE& PbcPLCtrlGetRandomShuffleState() { return g_order; }

void PbcPLCtrlSeedRandom(u32 seed) { g_generator.seed(seed); }
