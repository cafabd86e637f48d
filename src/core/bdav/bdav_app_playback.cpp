// Which playlist plays: host playback commands, starts from the beginning,
// from the resume point, the next or previous playlist across a chapter
// boundary, and the next one when a playlist has played to its end.
#include "core/bdav/bdav_app.h"
#include "core/bdav/bdav_app_internal.h"
#include "core/bdav/playback/bdav_command.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/bdav/playback/bdav_model_guard.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_log.h"
#include "usrapi/usrapi.h"

namespace {

constexpr char kSource[] = "src/core/bdav/bdav_app";
constexpr u32 kSplashAtStop = 4;
constexpr u32 kSelectPlaylist = 30;
constexpr u32 kNext = 1;
constexpr u32 kPrevious = 0;

// The clip and playmark managers let go of the playlist they play, on the
// messenger task where they are loaded.
class UnloadModelCommand : public MediaCommand {
public:
    void operator()() override {
        MarkExecuted();
        bdavappUnloadModel(true);
        SetResult(0);
    }
};

bool Playing() {
    BDAVPlayingLock hold;
    return g_bdavApp->playingPlaylist != nullptr;
}

// Step 6 of a start: the playlist now playing is stopped and released.
int StopPrevious(bool sync) {
    static const char* const who = "bdavapppStartPlaylist";
    if (!Playing()) return 0;
    BDAVManager* manager = BDAVManager::Instance();
    Messenger* messenger = manager->GetMessenger();
    if (messenger == nullptr) {
        AppLog("%s: Failed to get messenger interface\n", who);
        return -6;
    }
    auto* stop = new BDAVStopCommand;
    stop->AddReference();
    if (messenger->SendMsg(stop, sync) != 0 || (sync && stop->executed == 0))
        MediaLog(who, __LINE__, "Failed to process command");
    stop->DropReference();
    bdavappReleasePlaying(!sync);
    return 0;
}

// Steps 3 to 5 of a start: 1 when protection holds the playlist back (the
// host has been told), else 0 or the failure.
int CheckPlayable(unsigned char directory, void* handle) {
    static const char* const who = "bdavapppStartPlaylist";
    tagBDAV_INFO_UIAPP* directoryInfo = nullptr;
    if (int r = BDAVInfoDBGetUIAppInfo(directory, &directoryInfo); r != 0)
        return MediaLog(who, __LINE__, "Failed to get directory UI App Info"), r;
    tagBDAV_PLS_UIAPP* playlistInfo = nullptr;
    if (int r = BDAVPlaylistDBGetUIAppInfo(handle, &playlistInfo); r != 0)
        return MediaLog(who, __LINE__, "Failed to get playlist UI App Info"), r;
    if ((directoryInfo->is_protected == 1 || playlistInfo->is_protected == 1) &&
        g_bdavApp->protectedEnabled[directory] == 0) {
        (void)UsrSendStatusEvent(USR_EVENT_PROTECTED_CONTENT);
        MediaLog(who, __LINE__, "Content is protected, cannot play unless it is enabled");
        return 1;
    }
    tagBDAV_PLS_PLAYLIST* playlist = nullptr;
    if (BDAVPlaylistDBGetPlaylist(handle, &playlist) != 0)
        return MediaLog(who, __LINE__, "Failed to get playlist info"), -5;
    if (bdavappIsDV(*playlist)) return AppLog("%s: DV Stream not supported\n", who), -1;
    return 0;
}

// A start that 5, 9, 10 and 30 asked for and that failed.
int Refused(int result) {
    if (result != 0) (void)UsrSendProhibitedEvent(0, 0);
    return result;
}

int PlayOrResume(u32 parameter) {
    int r;
    if (g_playlistID == kNoResumePoint) {
        r = bdavapppStartPlaylist(0, 0, 0, true);
    } else {
        // The point resumes where it was recorded, whatever directory the
        // parameter names: playlist numbers are per directory.
        (void)parameter;
        r = bdavappResumePlaylist(static_cast<unsigned char>(g_playlistDirectory.load()), g_playlistID);
    }
    g_playlistID = kNoResumePoint;
    bdav_rsm_state = 0;
    return Refused(r);
}

int SelectPlaylist(u32 parameter) {
    const u32 playlist = (parameter & 0xFFFF) - 1;
    const auto directory = static_cast<unsigned char>((parameter >> 16) & 0xFF);
    const bool resume = g_playlistID != kNoResumePoint && g_playlistID == playlist &&
                        g_playlistDirectory == directory;
    const int r = resume ? bdavappResumePlaylist(directory, playlist)
                         : bdavapppStartPlaylist(directory, playlist, 0, true);
    g_playlistID = kNoResumePoint;
    bdav_rsm_state = 0;
    return Refused(r);
}

int CommonRoad(ZEBU_COMMAND code, u32 parameter) {
    static const char* const who = "BDAVAppSendPlaybackCommand";
    BDAVManager* manager = BDAVManager::Instance();
    MediaCommand* command = manager->GetCommand(code, parameter);
    if (command == nullptr) return MediaLog(who, __LINE__, "Failed to get command interface"), -6;
    command->AddReference();
    const int r = manager->ProcessCommand(command, true);
    command->DropReference();
    if (r != 0) return MediaLog(who, __LINE__, "Failed to process command"), -6;
    return 0;
}

int Stop() {
    if (bdav_rsm_state == 1)
        g_playlistID = kNoResumePoint, bdav_rsm_state = 0;
    else
        (void)BDAVAppSetResumePoint();
    (void)UsrSendSplashScreenEvent(kSplashAtStop);
    const int r = CommonRoad(ZEBU_COMMAND_STOP, 0);
    bdavappReleasePlaying(false);
    return r;
}

// NEXT in the last chapter and PREVIOUS in the first move to the neighbour
// playlist; elsewhere they skip chapters.
int Skip(ZEBU_COMMAND code, u32 parameter) {
    const bool next = code == ZEBU_COMMAND_NEXT_CHAPTER;
    const bool atBoundary = next ? BDAVAppGetCurrentChapter() == BDAVAppGetNumberOfChapters()
                                 : BDAVAppGetCurrentChapter() == 1;
    const int neighbour = atBoundary ? bdavappGetNextPlaylist(next ? kNext : kPrevious) : -1;
    if (neighbour < 0) return CommonRoad(code, parameter);
    if (bdavapppStartPlaylist(static_cast<unsigned char>(g_bdavApp->currentDirectory.load()),
                              static_cast<u32>(neighbour), 0, true) != 0) {
        MediaLog("BDAVAppSendPlaybackCommand", __LINE__,
                 next ? "Failed to start the next playlist" : "Failed to start the previous playlist");
        (void)UsrSendProhibitedEvent(0, 0);
        return -6;
    }
    return 0;
}

}  // namespace

BDAVStateManager* bdavappStateManager() {
    BDAVManager* manager = BDAVManager::Instance();
    return manager != nullptr ? manager->GetStateManager() : nullptr;
}

unsigned int bdavappGetMediaTimeInTicks() {
    BDAVStateManager* state = bdavappStateManager();
    if (state == nullptr) return MediaLog(kSource, __LINE__, "Failed to get state manager interface"), 0;
    // The state's clip is looked up in the primary path, which the
    // messenger task may be replacing.
    BDAVModelSharedLock shared;
    return shared.held() ? media_steps::LockedMediaTime(*state) : 0;
}

void bdavappReleasePlaylist(void* handle) {
    if (BDAVPlaylistDBUnload(handle) != 0) MediaLog("bdavapppStartPlaylist", __LINE__, "Failed to unload playlist");
}

void bdavappUnloadModel(bool onMessenger) {
    BDAVManager* manager = BDAVManager::Instance();
    if (manager == nullptr) return;
    if (!onMessenger) {
        auto* unload = new UnloadModelCommand;
        unload->AddReference();
        if (manager->ProcessCommand(unload, true) != 0) MediaLog(kSource, __LINE__, "Failed to process command");
        unload->DropReference();
        return;
    }
    if (BDAVClipManager* clips = manager->GetClipManager()) clips->Unload();
    if (BDAVPlaymarkManager* marks = manager->GetPlaymarkManager()) marks->Unload();
}

// The managers point into the playlist's record: they let go of it first, so
// that a late engine event finds no clip rather than a freed one.
void bdavappReleasePlaying(bool onMessenger) {
    if (!Playing()) return;
    bdavappUnloadModel(onMessenger);
    BDAVPlayingLock hold;
    if (g_bdavApp->playingPlaylist != nullptr) bdavappReleasePlaylist(g_bdavApp->playingPlaylist);
    g_bdavApp->playingPlaylist = nullptr;
}

int bdavappLoadSinglePlaylist(unsigned char directory, u32 playlist, void** handle) {
    static const char* const who = "bdavappLoadSinglePlaylist";
    *handle = nullptr;
    if (int r = bdavappCheckValidDirectory(who, directory); r != 0) return r;
    tagBDAV_INFO_PLAYLIST_TABLE* table = nullptr;
    if (int r = BDAVInfoDBGetPlaylistTable(directory, &table); r != 0)
        return MediaLog(who, __LINE__, "Failed to get playlist table"), r;
    if (playlist >= table->number_of_playlists) return MediaLog(who, __LINE__, "Invalid playlist ID"), -2;
    if (int r = BDAVPlaylistDBLoad(directory, table->file_names[playlist], handle); r != 0) {
        MediaLog(who, __LINE__, "Failed to load playlist");
        *handle = nullptr;
        return r;
    }
    return 0;
}

int bdavappTakePlaylist(const char* who, unsigned char directory, u32 playlist, void** handle) {
    *handle = nullptr;
    if (directory < g_bdavApp->numberOfDirectories && g_bdavApp->loaded[directory] != 0) {
        if (int r = bdavappCheckValidPlaylist(who, directory, playlist); r != 0) return r;
        void* h = bdavappPlaylistHandle(directory, playlist);
        if (int r = BDAVPlaylistDBAddRef(h); r != 0)
            return MediaLog(who, __LINE__, "Failed to add a reference to the playlist"), r;
        *handle = h;
        return 0;
    }
    if (int r = bdavappLoadSinglePlaylist(directory, playlist, handle); r != 0)
        return MediaLog(who, __LINE__, "Error loading single playlist"), r;
    return 0;
}

int bdavapppStartPlaylist(unsigned char directory, u32 playlist, u32 startSeconds, bool sync) {
    static const char* const who = "bdavapppStartPlaylist";
    if (int r = bdavappCheckInitialised(who); r != 0) return r;
    void* handle = nullptr;
    if (int r = bdavappTakePlaylist(who, directory, playlist, &handle); r != 0) return r;
    int r = CheckPlayable(directory, handle);
    if (r == 0) r = StopPrevious(sync);
    if (r != 0) {
        bdavappReleasePlaylist(handle);
        return r == 1 ? 0 : r;
    }
    auto* start = new BDAVStartPlaylistCommand(startSeconds * kTicksPerSecond, handle, directory);
    start->AddReference();
    r = BDAVManager::Instance()->ProcessCommand(start, sync);
    start->DropReference();
    if (r != 0) {
        // The start may have loaded the managers before it failed.
        MediaLog(who, __LINE__, "Failed to process command");
        bdavappUnloadModel(!sync);
        bdavappReleasePlaylist(handle);
        return -6;
    }
    BDAVPlayingLock hold;
    g_bdavApp->currentDirectory = directory;
    g_bdavApp->playingPlaylist = handle;
    g_bdavApp->currentPlaylist = static_cast<u16>(playlist);
    return 0;
}

int bdavappResumePlaylist(unsigned char directory, u32 playlist) {
    static const char* const who = "bdavappResumePlaylist";
    void* handle = nullptr;
    if (int r = bdavappTakePlaylist(who, directory, playlist, &handle); r != 0) return r;
    tagBDAV_PLS_PLAYLIST* record = nullptr;
    const int got = BDAVPlaylistDBGetPlaylist(handle, &record);
    bdavappReleasePlaylist(handle);
    if (got != 0) return MediaLog(who, __LINE__, "Failed to get playlist info"), -5;
    const u32 start = g_playlistID != kNoResumePoint ? g_uiCurrMediaTime.load() : 0;
    if (int r = bdavapppStartPlaylist(directory, playlist, start, true); r != 0)
        return MediaLog(who, __LINE__, "Failed to play resume location"), r;
    return 0;
}

int bdavappGetNextPlaylist(int direction) {
    static const char* const who = "bdavappGetNextPlaylist";
    const auto directory = static_cast<unsigned char>(g_bdavApp->currentDirectory.load());
    tagBDAV_INFO_PLAYLIST_TABLE* table = nullptr;
    if (BDAVInfoDBGetPlaylistTable(directory, &table) != 0)
        return MediaLog(who, __LINE__, "Failed to get playlist table"), -1;
    const u32 step = direction == 1 ? 1u : 0xFFFFFFFFu;
    for (u32 candidate = g_bdavApp->currentPlaylist + step; candidate < table->number_of_playlists;
         candidate += step) {
        void* handle = nullptr;
        if (bdavappTakePlaylist(who, directory, candidate, &handle) != 0) continue;
        tagBDAV_PLS_PLAYLIST* playlist = nullptr;
        const bool playable = BDAVPlaylistDBGetPlaylist(handle, &playlist) == 0 && !bdavappIsDV(*playlist);
        bdavappReleasePlaylist(handle);
        if (playable) return static_cast<int>(candidate);
    }
    return -1;
}

int BDAVAppSetResumePoint() {
    BDAVStateManager* state = bdavappStateManager();
    if (state == nullptr) return MediaLog(kSource, __LINE__, "Failed to get state manager"), -5;
    g_uiCurrMediaTime = bdavappGetMediaTimeInTicks() / kTicksPerSecond;
    if (g_bdavApp == nullptr) return MediaLog(__func__, __LINE__, "BDAV App has not been initialized"), -6;
    g_playlistID = g_bdavApp->currentPlaylist.load();
    g_playlistDirectory = g_bdavApp->currentDirectory.load();
    bdav_rsm_state = 1;
    return 0;
}

void BDAVEventListener::NotifyPlaybackComplete() {
    static const char* const who = "NotifyPlaybackComplete";
    if (g_bdavApp == nullptr) return;
    bdavappReleasePlaying(true);
    const int next = bdavappGetNextPlaylist(kNext);
    if (next >= 0) {
        if (bdavapppStartPlaylist(static_cast<unsigned char>(g_bdavApp->currentDirectory.load()),
                                  static_cast<u32>(next), 0, false) == 0)
            return;
        MediaLog(who, __LINE__, "Failed to start the next playlist");
    }
    (void)UsrSendSplashScreenEvent(kSplashAtStop);
    (void)UsrSendStatusEvent(USR_EVENT_STOPPED, 1, 0, 0);
}

extern "C" int BDAVAppSendPlaybackCommand(ZEBU_COMMAND code, u32 parameter) {
    if (int r = bdavappCheckInitialised(__func__); r != 0) return r;
    switch (static_cast<u32>(code)) {
        case ZEBU_COMMAND_PLAY:
            return Playing() ? CommonRoad(code, parameter) : PlayOrResume(parameter);
        case ZEBU_COMMAND_STOP:
            return Stop();
        case ZEBU_COMMAND_NEXT_CHAPTER:
        case ZEBU_COMMAND_PREV_CHAPTER:
            return Skip(code, parameter);
        case kSelectPlaylist:
            return SelectPlaylist(parameter);
        case ZEBU_COMMAND_GOTO_TIME:
            return CommonRoad(code, parameter * kTicksPerSecond);
        default:
            return CommonRoad(code, parameter);
    }
}
