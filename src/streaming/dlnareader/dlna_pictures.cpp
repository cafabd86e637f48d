// Pictures, thumbnails and album art of a server's items, read over HTTP
// straight into the host's buffer with the reader's one cHttpReader, and
// the picture and song metadata records filled from the item's DIDL-Lite.
#include <string>
#include <vector>

#include "dr/readers/http_reader.h"
#include "os/os.h"
#include "streaming/dlnareader/dlna_reader.h"
#include "streaming/metadata/records.h"
#include "util/log.h"

namespace cds {
namespace {

constexpr int kTries = 5;
constexpr u32 kRetryStepMsec = 1000;
constexpr int kReadEndOfFile = -7;

// cHttpReader takes a writable URL.
std::vector<char> Writable(const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return copy;
}

}  // namespace

void DlnaReader::fetchPicture(const PictureItem& item, void* buffer, int size, const void* context) {
    const DlnaServer* server = findServer(item.m_server);
    if (!server) {
        AppLog("%s: Server %s not found!\n", "fetchPicture", item.m_server.c_str());
    } else if (size < 0) {
        // No capacity to read into: the reader would take it as a huge one.
        AppLog("%s: invalid size %d\n", "fetchPicture", size);
    } else {
        ItemResources res;
        (void)getItemMetadata(*server, item.m_id, item.m_type, res);
        int chosen = -1;
        for (std::size_t i = 0; i < res.urls.size(); ++i) {
            if (res.formats[i] == 0) continue;
            if (chosen < 0 || res.formats[i] > res.formats[static_cast<std::size_t>(chosen)])
                chosen = static_cast<int>(i);
        }
        if (chosen >= 0) {
            const std::string& uri = res.urls[static_cast<std::size_t>(chosen)];
            AppLog("%s: reading %s!\n", "fetchPicture", uri.c_str());
            std::vector<char> url = Writable(uri);
            u32 delay = 0;
            for (int attempt = 0; attempt < kTries; ++attempt) {
                const int opened = m_httpReader->Open(url.data());
                if (opened != 0) {
                    AppLog("%s: openFailed=%d!\n", "fetchPicture", opened);
                    (void)m_httpReader->Close();
                    (void)OS_TaskDelayMsec(delay);
                    continue;
                }
                unsigned int count = 0;
                const int read = m_httpReader->Read(static_cast<unsigned>(size), buffer, &count);
                (void)m_httpReader->Close();
                if (read == 0 || count > 0) break;
                AppLog("%s: Read Failed! size=%d err=%d!\n", "fetchPicture", static_cast<int>(count), read);
                delay += kRetryStepMsec;
                (void)OS_TaskDelayMsec(delay);
            }
        }
    }
    if (m_callbacks.pictureData) m_callbacks.pictureData(buffer, size, context);
}

void DlnaReader::fetchPictureMetadata(const PictureItem& item, MetadataPicture* record, void* buffer,
                                      int size, const void* context) {
    const DlnaServer* server = findServer(item.m_server);
    if (!server) {
        AppLog("%s: Server %s not found!\n", "fetchPictureMetadata", item.m_server.c_str());
    } else if (record) {
        record->isDlna = true;
        ItemResources res;
        (void)getItemMetadata(*server, item.m_id, item.m_type, res);
        record->hasThumbnail = false;
        std::vector<std::size_t> thumbnails;
        int full = -1;
        for (std::size_t i = 0; i < res.urls.size(); ++i) {
            if (res.ranks[i] < 2)
                thumbnails.push_back(i);
            else if (full < 0)
                full = static_cast<int>(i);
            else
                AppLog("%s: WARNING: Multiple full pictures!\n", "fetchPictureMetadata");
        }
        // A negative capacity reads nothing: the reader would take it as a huge one.
        for (std::size_t t = 0; size >= 0 && t < thumbnails.size() && !record->hasThumbnail; ++t) {
            std::vector<char> url = Writable(res.urls[thumbnails[t]]);
            if (m_httpReader->Open(url.data()) == 0) {
                unsigned int count = 0;
                const int read = m_httpReader->Read(static_cast<unsigned>(size), buffer, &count);
                if (count > 0 && (read == 0 || read == kReadEndOfFile)) {
                    record->hasThumbnail = true;
                    record->thumbnailSize = static_cast<int>(count);
                }
            }
            (void)m_httpReader->Close();
        }
        if (full >= 0) record->mediaFormat = res.formats[static_cast<std::size_t>(full)];
        parsePictureMetadata(res.didl, record);
    }
    if (m_callbacks.pictureMetadata) m_callbacks.pictureMetadata(record, buffer, context);
}

void DlnaReader::fetchAudioMetadata(const MusicItem& item, MetadataAudio* record, void* buffer, int size,
                                    const void* context) {
    const DlnaServer* server = findServer(item.m_server);
    if (!server) {
        AppLog("%s: Server %s not found!\n", "fetchAudioMetadata", item.m_server.c_str());
    } else if (record) {
        record->isDlna = true;
        ItemResources res;
        (void)getItemMetadata(*server, item.m_id, item.m_type, res);
        for (std::size_t i = 0; i < res.urls.size(); ++i)
            if (res.formats[i] >= 0) {
                record->mediaFormat = res.formats[i];
                break;
            }
        parseMusicMetadata(res.didl, record);
        if (size >= 0 && record->albumArtURI.compare(0, 7, "http://") == 0) {
            std::vector<char> url = Writable(record->albumArtURI);
            (void)m_httpReader->Open(url.data());
            const int known = static_cast<int>(static_cast<u32>(m_httpReader->Size()));
            if (known <= size) {
                unsigned int count = 0;
                (void)m_httpReader->Read(static_cast<unsigned>(size), buffer, &count);
                record->hasAlbumArt = true;
                record->albumArtSize = static_cast<int>(count);
            }
            (void)m_httpReader->Close();
        }
    }
    if (m_callbacks.audioMetadata) m_callbacks.audioMetadata(record, buffer, context);
}

}  // namespace cds
