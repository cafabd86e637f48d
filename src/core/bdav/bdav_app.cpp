// The application interface's start and end, its directories, the switches
// the host sets, and the validation every query shares.
#include "core/bdav/bdav_app.h"

#include <cstring>
#include <new>

#include "core/bdav/bdav_app_internal.h"
#include "core/bdav/database/bdav_clpinfodb.h"
#include "core/bdav/database/bdav_thumbdb.h"
#include "core/bdav/playback/bdav_command.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/bdav/playback/bdav_thumbnail.h"
#include "core/media/media_log.h"
#include "os/os.h"

tagBDAV_APP_BLOCK* g_bdavApp = nullptr;
std::atomic<u32> g_playlistID{kNoResumePoint};
std::atomic<u32> g_playlistDirectory{0};
std::atomic<u32> g_uiCurrMediaTime{0};
std::atomic<u32> bdav_rsm_state{0};

namespace {

void ForgetResumePoint() {
    g_playlistID = kNoResumePoint;
    g_playlistDirectory = 0;
    bdav_rsm_state = 0;
}

// Step 5 of the start: the directory's info, its menu thumbnail headers and
// its picture.
int LoadDirectoryInfo(unsigned char d) {
    static const char* const who = "BDAVAppInitialize";
    int r = BDAVInfoDBLoad(d);
    if (r != 0) return MediaLog(who, __LINE__, "Failed to load BDAV directory"), r;
    r = BDAVThumbDBLoadHeaders(d, BDAV_THUMBNAIL_MENU);
    if (r != 0) return MediaLog(who, __LINE__, "Failed to load menu thumbnail headers"), r;
    tagBDAV_INFO_UIAPP* ui = nullptr;
    r = BDAVInfoDBGetUIAppInfo(d, &ui);
    if (r != 0) return MediaLog(who, __LINE__, "Failed to get UI App Info"), r;
    if (ui->menu_thumbnail_index == kNoThumbnail) return 0;
    tagBDAV_THUMB_HEADER* header = nullptr;
    r = BDAVThumbDBGetHeader(d, BDAV_THUMBNAIL_MENU, ui->menu_thumbnail_index, &header);
    if (r != 0) return MediaLog(who, __LINE__, "Failed to get thumbnail header"), r;
    auto* picture = static_cast<unsigned char*>(OS_MemAlloc(header->picture_size));
    if (picture == nullptr) return MediaLog(who, __LINE__, "Failed to get thumbnail header"), -3;
    g_bdavApp->directoryPicture[d] = picture;
    r = BDAVThumbDBCopyPicture(d, BDAV_THUMBNAIL_MENU, ui->menu_thumbnail_index, header->picture_size, picture);
    if (r != 0) return MediaLog(who, __LINE__, "Failed to copy thumbnail"), r;
    return 0;
}

int StartDatabases() {
    static const char* const who = "BDAVAppInitialize";
    int r = BDAVInfoDBInitialize();
    if (r != 0) return MediaLog(who, __LINE__, "Failed to initialize BDAV Info database"), r;
    r = BDAVPlaylistDBInitialize();
    if (r != 0) return MediaLog(who, __LINE__, "Failed to initialize Playlist database"), r;
    r = BDAVThumbDBInitialize();
    if (r != 0) return MediaLog(who, __LINE__, "Failed to initialize Thumbnail database"), r;
    r = BDAVClpiDBManagerCreate();
    if (r != 0) return MediaLog(who, __LINE__, "Failed to initialize ClipInfo database"), r;
    return 0;
}

int StartModule(void* dr, void* pe) {
    static const char* const who = "BDAVAppInitialize";
    int r = StartDatabases();
    if (r != 0) return r;
    unsigned char count = 0;
    r = BDAVInfoDBGetNumberOfBDAV(&count);
    if (r != 0) return MediaLog(who, __LINE__, "Failed to get number of BDAV directories"), r;
    if (count == 0) return MediaLog(who, __LINE__, "there are no bdav directories on the disc"), -6;
    g_bdavApp->numberOfDirectories = count;
    for (unsigned char d = 0; d < count; ++d)
        if ((r = LoadDirectoryInfo(d)) != 0) return r;
    auto* listener = new (std::nothrow) BDAVEventListener;
    BDAVManager* manager = listener != nullptr ? BDAVManager::Create(pe, dr, listener) : nullptr;
    if (manager == nullptr) {
        delete listener;
        return MediaLog(who, __LINE__, "Failed to create bdav media manager"), -6;
    }
    return manager->CreateInterfaces();
}

// Each step's failure is logged and turns the result to -6; the later steps
// still run.
void Step(int& result, int r, unsigned line, const char* message) {
    if (r == 0) return;
    MediaLog("BDAVAppUninitialize", line, message);
    result = -6;
}

void EndManager(int& result) {
    BDAVManager* manager = BDAVManager::Instance();
    if (manager == nullptr) return;
    auto* cancel = new BDAVCancelThumbnailCommand;
    cancel->AddReference();
    if (manager->GetMessenger() != nullptr && manager->ProcessCommand(cancel, true) != 0) {
        MediaLog("BDAVAppUninitialize", __LINE__, "Failed to process command");
        result = -6;
    }
    cancel->DropReference();
    MediaListener* listener = manager->GetMediaListener();
    manager->DeleteInterfaces();
    delete static_cast<BDAVEventListener*>(listener);
    delete manager;
}

void ClearBlock() {
    if (g_bdavApp->playingSem != 0) OS_SemDelete(g_bdavApp->playingSem);
    g_bdavApp->~tagBDAV_APP_BLOCK();
    OS_MemFree(g_bdavApp);
    g_bdavApp = nullptr;
}

// The common tests of a call that takes a directory.
int DirectoryCall(const char* who, unsigned char directory, const void* out) {
    if (int r = bdavappCheckInitialised(who); r != 0) return r;
    if (int r = bdavappCheckValidDirectory(who, directory); r != 0) return r;
    return bdavappCheckPointer(who, out);
}

// The playlists of a directory released as by unloading; its loaded flag
// is left as it is.
void ReleaseDirectory(unsigned char d) {
    static const char* const who = "BDAVAppUnloadDirectory";
    if (BDAVThumbDBClearCache(d, BDAV_THUMBNAIL_MARK) != 0)
        MediaLog(who, __LINE__, "Failure while clearing mark thumbnail cache");
    if (BDAVThumbDBClearCache(d, BDAV_THUMBNAIL_MENU) != 0)
        MediaLog(who, __LINE__, "Failure while clearing menu thumbnail cache");
    if (BDAVThumbDBUnloadHeaders(d, BDAV_THUMBNAIL_MARK) != 0)
        MediaLog(who, __LINE__, "Failure while unloading mark thumbnail headers");
    void** handles = g_bdavApp->playlistHandles[d];
    if (handles == nullptr) return;
    for (u16 i = 0; i < g_bdavApp->numberOfPlaylists[d]; ++i) {
        if (handles[i] != nullptr && BDAVPlaylistDBUnload(handles[i]) != 0)
            MediaLog(who, __LINE__, "Failure while unloading playlist");
        handles[i] = nullptr;
    }
    OS_MemFree(handles);
    g_bdavApp->playlistHandles[d] = nullptr;
}

int LoadDirectoryPlaylists(unsigned char d) {
    static const char* const who = "BDAVAppLoadDirectory";
    tagBDAV_INFO_PLAYLIST_TABLE* table = nullptr;
    int r = BDAVInfoDBGetPlaylistTable(d, &table);
    if (r != 0) return MediaLog(who, __LINE__, "Failed to get playlist table"), r;
    g_bdavApp->numberOfPlaylists[d] = table->number_of_playlists;
    auto** handles = static_cast<void**>(OS_MemAlloc(sizeof(void*) * (table->number_of_playlists + 1u)));
    if (handles == nullptr) return MediaLog(who, __LINE__, "Failed to allocate memory"), -3;
    std::memset(handles, 0, sizeof(void*) * (table->number_of_playlists + 1u));
    g_bdavApp->playlistHandles[d] = handles;
    for (u16 i = 0; i < table->number_of_playlists; ++i) {
        r = BDAVPlaylistDBLoad(d, table->file_names[i], &handles[i]);
        if (r != 0) return MediaLog(who, __LINE__, "Failed to load playlist"), r;
    }
    r = BDAVThumbDBCachePictures(d, BDAV_THUMBNAIL_MENU);
    if (r != 0) return MediaLog(who, __LINE__, "Failed to cache menu thumbnails"), r;
    r = BDAVThumbDBLoadHeaders(d, BDAV_THUMBNAIL_MARK);
    if (r != 0) return MediaLog(who, __LINE__, "Failed to load mark thumbnail headers"), r;
    r = BDAVThumbDBCachePictures(d, BDAV_THUMBNAIL_MARK);
    if (r != 0) return MediaLog(who, __LINE__, "Failed to cache mark thumbnails"), r;
    return 0;
}

}  // namespace

BDAVPlayingLock::BDAVPlayingLock() : sem_(g_bdavApp != nullptr ? g_bdavApp->playingSem : 0) {
    if (sem_ != 0 && OS_SemTakeTrack(sem_, OS_WAIT_FOREVER, __FILE__, __LINE__) != 0) sem_ = 0;
}

BDAVPlayingLock::~BDAVPlayingLock() {
    if (sem_ != 0) OS_SemGive(sem_);
}

int bdavappCheckInitialised(const char* who) {
    if (g_bdavApp != nullptr) return 0;
    MediaLog(who, __LINE__, "BDAV App has not been initialized");
    return -5;
}

int bdavappCheckValidDirectory(const char* who, unsigned char directory) {
    if (directory < g_bdavApp->numberOfDirectories) return 0;
    MediaLog(who, __LINE__, "Invalid directory ID");
    return -2;
}

int bdavappCheckPointer(const char* who, const void* out) {
    if (out != nullptr) return 0;
    MediaLog(who, __LINE__, "NULL pointer");
    return -2;
}

int bdavappCheckValidPlaylist(const char* who, unsigned char directory, u32 playlist) {
    if (int r = bdavappCheckValidDirectory(who, directory); r != 0) return r;
    if (g_bdavApp->loaded[directory] == 0) {
        AppLog("%s, %u: Specified directory [%d] is not loaded\n", who, unsigned{__LINE__}, int{directory});
        return -5;
    }
    if (playlist < g_bdavApp->numberOfPlaylists[directory]) return 0;
    MediaLog(who, __LINE__, "Invalid playlist ID");
    return -2;
}

int bdavappCheckValidPlaylistMark(const char* who, unsigned char directory, u32 playlist, u32 mark) {
    if (int r = bdavappCheckValidDirectory(who, directory); r != 0) return r;
    if (g_bdavApp->loaded[directory] == 0) {
        MediaLog(who, __LINE__, "Specified directory is not loaded");
        return -5;
    }
    if (playlist >= g_bdavApp->numberOfPlaylists[directory]) {
        MediaLog(who, __LINE__, "Invalid playlist ID");
        return -2;
    }
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    if (int r = BDAVPlaylistDBGetPlaylistMarkTable(bdavappPlaylistHandle(directory, playlist), &marks); r != 0) {
        MediaLog(who, __LINE__, "Failed to get number of playlist marks");
        return r;
    }
    if (mark < marks->number_of_marks) return 0;
    MediaLog(who, __LINE__, "Invalid playlist mark ID");
    return -2;
}

void* bdavappPlaylistHandle(unsigned char directory, u32 playlist) {
    return g_bdavApp->playlistHandles[directory][playlist];
}

bool bdavappIsDV(const tagBDAV_PLS_PLAYLIST& playlist) {
    return playlist.number_of_play_items > 0 &&
           std::memcmp(playlist.play_items[0].codec_identifier, "DVSD", 4) == 0;
}

extern "C" {

int BDAVAppInitialize(void* loader, void* dr, void* pe) {
    if (loader == nullptr || dr == nullptr || pe == nullptr) return bdavappCheckPointer(__func__, nullptr);
    if (g_bdavApp != nullptr) return MediaLog(__func__, __LINE__, "BDAV App has already been initialized"), -5;
    void* memory = OS_MemAlloc(sizeof(tagBDAV_APP_BLOCK));
    if (memory == nullptr) return MediaLog(__func__, __LINE__, "Failed to create private data handle"), -3;
    g_bdavApp = new (memory) tagBDAV_APP_BLOCK{};
    g_bdavApp->initialised = 1;
    g_bdavApp->playingSem = OS_SemBCreateNamed(0, 1, "BDAVAppPlaying");
    if (g_bdavApp->playingSem == 0) {
        (void)BDAVAppUninitialize();
        return MediaLog(__func__, __LINE__, "Failed to create private data handle"), -3;
    }
    if (int r = StartModule(dr, pe); r != 0) {
        (void)BDAVAppUninitialize();
        return r;
    }
    ForgetResumePoint();
    return 0;
}

int BDAVAppUninitialize(void) {
    if (int r = bdavappCheckInitialised(__func__); r != 0) return r;
    int result = 0;
    EndManager(result);
    {
        BDAVPlayingLock hold;
        if (g_bdavApp->playingPlaylist != nullptr) bdavappReleasePlaylist(g_bdavApp->playingPlaylist);
        g_bdavApp->playingPlaylist = nullptr;
    }
    for (unsigned char d = 0; d < g_bdavApp->numberOfDirectories; ++d) {
        if (g_bdavApp->loaded[d] != 0) (void)BDAVAppUnloadDirectory(d);
        OS_MemFree(g_bdavApp->directoryPicture[d]);
        g_bdavApp->directoryPicture[d] = nullptr;
    }
    Step(result, BDAVClpiDBManagerReset(), __LINE__, "Failed to reset ClipInfo database");
    Step(result, BDAVThumbDBReset(), __LINE__, "Failed to reset thumbnail database");
    Step(result, BDAVPlaylistDBReset(), __LINE__, "Failed to reset playlist database");
    Step(result, BDAVInfoDBReset(), __LINE__, "Failed to reset info database");
    Step(result, BDAVClpiDBManagerDelete(), __LINE__, "Failure while uninitializing ClipInfo database");
    Step(result, BDAVThumbDBUninitialize(), __LINE__, "Failure while uninitializing thumbnail database");
    Step(result, BDAVPlaylistDBUninitialize(), __LINE__, "Failure while uninitializing playlist database");
    Step(result, BDAVInfoDBUninitialize(), __LINE__, "Failure while uninitializing info database");
    ClearBlock();
    ForgetResumePoint();
    return result;
}

int BDAVAppLoadDirectory(unsigned char directory) {
    if (int r = DirectoryCall(__func__, directory, &directory); r != 0) return r;
    if (g_bdavApp->loaded[directory] != 0)
        return MediaLog(__func__, __LINE__, "The specified directory is already loaded"), -5;
    if (int r = LoadDirectoryPlaylists(directory); r != 0) {
        ReleaseDirectory(directory);
        return r;
    }
    g_bdavApp->loaded[directory] = 1;
    return 0;
}

int BDAVAppUnloadDirectory(unsigned char directory) {
    if (int r = DirectoryCall(__func__, directory, &directory); r != 0) return r;
    if (g_bdavApp->loaded[directory] == 0)
        return MediaLog(__func__, __LINE__, "The specified directory is not loaded"), -5;
    g_bdavApp->loaded[directory] = 0;
    ReleaseDirectory(directory);
    return 0;
}

int BDAVAppGetDirectoryState(unsigned char directory, int* loaded) {
    if (int r = DirectoryCall(__func__, directory, loaded); r != 0) return r;
    *loaded = static_cast<int>(g_bdavApp->loaded[directory].load());
    return 0;
}

int BDAVAppEnableProtected(unsigned char directory, int enable) {
    if (int r = DirectoryCall(__func__, directory, &enable); r != 0) return r;
    g_bdavApp->protectedEnabled[directory] = static_cast<u32>(enable);
    return 0;
}

int BDAVAppGetEnableProtected(unsigned char directory, int* enabled) {
    if (int r = DirectoryCall(__func__, directory, enabled); r != 0) return r;
    *enabled = static_cast<int>(g_bdavApp->protectedEnabled[directory].load());
    return 0;
}

int BDAVAppCancelThumbnailRequest(void) {
    if (int r = bdavappCheckInitialised(__func__); r != 0) return r;
    auto* cancel = new BDAVCancelThumbnailCommand;
    cancel->AddReference();
    const int r = BDAVManager::Instance()->ProcessCommand(cancel, false);
    cancel->DropReference();
    if (r != 0) return MediaLog(__func__, __LINE__, "Failed to process command"), -6;
    return 0;
}

int BDAVAppEnableAuxiliaryAudio(int enable) {
    if (int r = bdavappCheckInitialised(__func__); r != 0) return r;
    BDAVStateManager* state = bdavappStateManager();
    if (state == nullptr) return MediaLog(__func__, __LINE__, "Failed to get state manager"), -6;
    state->SetAuxiliaryAudioEnabled(enable);
    auto* select = new BDAVSelectAudioSubpathCommand(enable);
    select->AddReference();
    const int r = BDAVManager::Instance()->ProcessCommand(select, true);
    select->DropReference();
    if (r != 0) return MediaLog(__func__, __LINE__, "Failed to process command"), -6;
    return 0;
}

int BDAVAppGetEnableAuxiliaryAudio(int* enabled) {
    if (int r = bdavappCheckInitialised(__func__); r != 0) return r;
    if (int r = bdavappCheckPointer(__func__, enabled); r != 0) return r;
    BDAVStateManager* state = bdavappStateManager();
    if (state == nullptr) return MediaLog(__func__, __LINE__, "Failed to get state manager"), -6;
    *enabled = state->GetAuxiliaryAudioEnabled();
    return 0;
}

}  // extern "C"
