#include "host_media.h"

#include <array>

#include "core/metanav/engine/metanav.h"
#include "core/metanav/streaming_playlist/media_scanner.h"
#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "host_library.h"
#include "host_output.h"
#include "host_platform.h"
#include "streaming/filereader/scanner.h"

namespace {

// Folders waiting to be visited while the scanner walks the stick.
constexpr unsigned int kScanMaxDirs = 256;

// The playlist's item type for a file name, by the scanner's type codes
// (video: 1 AVI, 2 WMV, 3 MPEG, 4 MP4, 5 Matroska; music: 2 WMA, else MP3).
constexpr std::array<StreamingMediaType, 6> kVideoTypes{STREAMING_MEDIA_AVI, STREAMING_MEDIA_AVI,
                                                        STREAMING_MEDIA_WMV, STREAMING_MEDIA_MPG,
                                                        STREAMING_MEDIA_MP4, STREAMING_MEDIA_MKV};
StreamingMediaType ItemType(const std::string& uri, bool music) {
    if (music) return cds::Scanner::getMusicType(uri) == 2 ? STREAMING_MEDIA_WMA : STREAMING_MEDIA_MP3;
    const int code = cds::Scanner::getVideoType(uri);
    return code > 0 && code < static_cast<int>(kVideoTypes.size()) ? kVideoTypes[static_cast<size_t>(code)]
                                                                    : STREAMING_MEDIA_AVI;
}

}  // namespace

std::vector<std::string> HostPlaylistUris(StreamingPlaylist& playlist) {
    std::vector<std::string> uris;
    std::string uri;
    StreamingMediaType type{};
    playlist.jumpToItem(0);
    while (playlist.getNextItem(&uri, &type) == 0) uris.push_back(uri);
    // The walk leaves its last item as the current one, which a navigator
    // would name as playing before its first item starts: back to a new
    // list's state, no current item and the first one next (each jump makes
    // the item that was next the current one).
    playlist.jumpToItem(-1);
    playlist.jumpToItem(0);
    return uris;
}

bool HostIsMediaFormat(u32 format) { return format == MEDIA_FORMAT_STREAM_VIDEO || format == MEDIA_FORMAT_MUSIC; }

std::unique_ptr<StreamingPlaylist> HostMediaPlaylist(u32 format, std::string& error) {
    auto playlist = std::make_unique<StreamingPlaylist>();
    const bool music = format == MEDIA_FORMAT_MUSIC;
    if (music)
        MediaScanner::createMusicPlaylist(HostPlatform::kUsbMountPath, playlist.get(), kScanMaxDirs);
    else
        MediaScanner::createVideoPlaylist(HostPlatform::kUsbMountPath, playlist.get(), kScanMaxDirs);
    if (playlist->numItems() == 0) {
        error = std::string("no ") + (music ? "music" : "video") + " files on the USB folder";
        return nullptr;
    }
    return playlist;
}

HostMediaItem HostMediaItemPlaylist(const std::string& uri, bool music, std::string& error) {
    HostMediaItem item;
    if (uri.empty()) {
        error = "the item has no URI";
        return item;
    }
    item.uri = uri;
    item.format = music ? MEDIA_FORMAT_MUSIC : MEDIA_FORMAT_STREAM_VIDEO;
    item.playlist = std::make_unique<StreamingPlaylist>();
    item.playlist->addItem(uri, ItemType(uri, music));
    return item;
}

void HostPrintMediaItem(cMetaNav& engine, u32 item, const std::string& uri, HostLibrary* library) {
    const std::string head = "item " + std::to_string(item);
    HostPrint(head + " " + uri);
    if (engine.m_ActiveFormat.load() == MEDIA_FORMAT_MUSIC) {
        if (!library) return;
        HostLibraryCall call;
        call.word = HostLibraryCall::Word::kMeta;
        call.target = uri;
        // A song without tags the library can read says so on standard error; the play goes on.
        (void)library->Run(call);
        return;
    }
    const u32 audio = engine.GetNumberOfAudioStreams();
    for (u32 n = 1; n <= audio; ++n) {
        tagZEBU_AUDIO_ATTR a{};
        if (engine.GetPrimaryAudioAttributes(n, &a) != 0) continue;
        HostPrint(head + " audio " + std::to_string(n) + " coding=" + std::to_string(a.coding) +
                  " channels=" + std::to_string(a.channelMode) + " frequency=" + std::to_string(a.samplingFrequency));
    }
    HostPrint(head + " subtitles " + std::to_string(engine.GetNumberOfSubtitleStreams()));
}
