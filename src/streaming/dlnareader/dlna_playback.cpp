// How a player opens a server's item: the resource chosen by code and rank,
// its URL, size, byte-seek ability and PCM format; and the asset URL. Both
// run on the "DataReader" task, where the server list changes, so the server
// record they use cannot go away under them.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "os/os.h"
#include "streaming/dlnareader/dlna_reader.h"
#include "util/log.h"

namespace cds {
namespace {

// A player opens any other text as a local path: only these are chosen.
bool IsHttp(const std::string& uri) { return uri.compare(0, 7, "http://") == 0; }

// strtol's reading of the digits after `at`, 0 when there are none.
int NumberAfter(const std::string& text, std::size_t at) {
    const long value = std::strtol(text.c_str() + at, nullptr, 10);
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int>(value);
}

}  // namespace

class DlnaReader::FetchPlaybackInfoAction final : public DataReader::IAction {
public:
    FetchPlaybackInfoAction(std::shared_ptr<DlnaReader> reader, const Object& object, unsigned int semaphore,
                            PlaybackInfo* info)
        : m_reader(std::move(reader)), m_object(object), m_doneSem(semaphore), m_info(info) {}
    void call() override {
        (void)m_reader->fetchPlaybackInfo(m_object, m_info);
        if (m_doneSem) (void)OS_SemGive(m_doneSem);
        AppLog("%s: Done\n", "call");
    }

private:
    std::shared_ptr<DlnaReader> m_reader;
    Object m_object;
    unsigned int m_doneSem;
    PlaybackInfo* m_info;
};

// The caller waits on its own semaphore, which is given once: after the
// choice, or when the action is freed unrun.
class DlnaReader::AssetUrlAction final : public DataReader::IAction {
public:
    AssetUrlAction(std::shared_ptr<DlnaReader> reader, const Object& object, unsigned int semaphore,
                   std::string* url, bool* found)
        : m_reader(std::move(reader)), m_object(object), m_doneSem(semaphore), m_url(url), m_found(found) {}
    ~AssetUrlAction() override {
        if (!m_given) (void)OS_SemGive(m_doneSem);
    }
    void call() override {
        try {
            *m_found = m_reader->chooseAssetUrl(m_object, *m_url);
        } catch (...) {
            give();
            throw;
        }
        give();
    }
    void refused() { m_given = true; }

private:
    void give() {
        m_given = true;
        (void)OS_SemGive(m_doneSem);
    }

    std::shared_ptr<DlnaReader> m_reader;
    Object m_object;
    unsigned int m_doneSem;
    std::string* m_url;
    bool* m_found;
    bool m_given = false;
};

int DlnaReader::sendPlaybackInfoAction(const Object& object, unsigned int semaphore, PlaybackInfo* info) {
    std::shared_ptr<DlnaReader> self = weak_from_this().lock();
    if (!self || !m_dataReader) return 0;
    auto* action = new FetchPlaybackInfoAction(std::move(self), object, semaphore, info);
    if (m_dataReader->queueAction(action)) return 1;
    delete action;
    return 0;
}

bool DlnaReader::fetchAssetUrl(const Object& object, std::string& url) {
    std::shared_ptr<DlnaReader> self = weak_from_this().lock();
    if (!self || !m_dataReader) return false;
    const u32 done = OS_SemBCreate(0, 0);
    if (!done) return false;
    std::string chosen;
    bool found = false;
    auto* action = new AssetUrlAction(std::move(self), object, done, &chosen, &found);
    if (m_dataReader->queueAction(action)) {
        (void)OS_SemTakeTrack(done, OS_WAIT_FOREVER, __FILE__, __LINE__);
    } else {
        action->refused();
        delete action;
    }
    (void)OS_SemDelete(done);
    if (found) url = chosen;
    return found;
}

int DlnaReader::fetchPlaybackInfo(const Object& item, PlaybackInfo* info) {
    const DlnaServer* server = findServer(item.m_server);
    if (!server) {
        AppLog("%s: Server %s not found!\n", "fetchPlaybackInfo", item.m_server.c_str());
        return 0;
    }
    ItemResources res;
    (void)getItemMetadata(*server, item.m_id, item.m_type, res);
    int chosen = -1;
    int firstHttp = -1;
    int best = -1;
    const int most = BDLNA_MaxPlaySpeed.load();
    for (std::size_t i = 0; i < res.urls.size(); ++i) {
        if (!IsHttp(res.urls[i])) continue;
        if (firstHttp < 0) firstHttp = static_cast<int>(i);
        if (res.rangeFlags[i]) info->rangeSupport = true;
        if (res.formats[i] <= 0) continue;
        if (chosen < 0) chosen = static_cast<int>(i);
        if (res.ranks[i] > best && res.ranks[i] <= most) {
            chosen = static_cast<int>(i);
            best = res.ranks[i];
        }
    }
    if (chosen < 0) chosen = firstHttp;
    if (chosen < 0) {
        AppLog("%s: No Assets Found!!\n", "fetchPlaybackInfo");
        return 0;
    }
    const std::size_t c = static_cast<std::size_t>(chosen);
    int result = 1;
    info->valid = true;
    info->url = res.urls[c];
    const std::string& mime = res.mimes[c];
    if (item.m_type == OBJECT_MUSIC &&
        (mime.find("audio/L16") != std::string::npos || mime.find("audio/l16") != std::string::npos)) {
        AppLog("%s: PCM!!\n", "fetchPlaybackInfo");
        info->isPcm = true;
        info->bitsPerSample = 16;
        const std::size_t rate = mime.find("rate=");
        const std::size_t channels = mime.find("channels=");
        // The music player divides by both: a missing or non-positive one
        // leaves the item unplayable rather than a division by zero.
        const int rateValue = rate == std::string::npos ? 0 : NumberAfter(mime, rate + 5);
        const int channelValue = channels == std::string::npos ? 0 : NumberAfter(mime, channels + 9);
        if (mime.find(";channels") == std::string::npos || rateValue <= 0 || channelValue <= 0) {
            info->valid = false;
            result = 0;
        } else {
            info->sampleRate = rateValue;
            info->channels = channelValue;
        }
    }
    info->mediaFormat = res.formats[c];
    info->protocol = res.resources[c].protocolInfo;
    info->fileSize = res.resources[c].size;
    // The stack writes into what it parses: a copy of our own, never the
    // record's text.
    std::vector<char> copy;
    bool copied = true;
    try {
        copy.assign(info->protocol.begin(), info->protocol.end());
        copy.push_back('\0');
    } catch (const std::bad_alloc&) {
        copied = false;
    }
    if (copied) {
        BDlna_ProtocolInfo parsed{};
        (void)BDlna_Didl_ParseProtocolInfo(copy.data(), &parsed);
        if (parsed.hasOperations == 0 || parsed.byteSeek != 0) {
            AppLog("%s: Enable Byte Seek\n", "fetchPlaybackInfo");
            info->rangeSupport = true;
        } else {
            AppLog("%s: Disable Byte Seek\n", "fetchPlaybackInfo");
            info->rangeSupport = false;
        }
    }
    return result;
}

bool DlnaReader::chooseAssetUrl(const Object& item, std::string& url) {
    const DlnaServer* server = findServer(item.m_server);
    if (!server) {
        AppLog("%s: Server %s not found!\n", "fetchAssetUrl", item.m_server.c_str());
        return false;
    }
    ItemResources res;
    (void)getItemMetadata(*server, item.m_id, item.m_type, res);
    if (res.urls.empty()) {
        AppLog("%s: No Assets Found!!\n", "fetchAssetUrl");
        return false;
    }
    const int most = BDLNA_MaxPlaySpeed.load();
    int best = -1;
    bool set = false;
    for (std::size_t i = 0; i < res.urls.size(); ++i) {
        if (!IsHttp(res.urls[i]) || res.formats[i] < 0) continue;
        if (res.ranks[i] > best && res.ranks[i] <= most) {
            url = res.urls[i];
            best = res.ranks[i];
            set = true;
        }
    }
    if (!set)
        for (std::size_t i = 0; i < res.urls.size(); ++i) {
            if (!IsHttp(res.urls[i]) || res.formats[i] < 0) continue;
            url = res.urls[i];
            set = true;
        }
    return set;
}

}  // namespace cds
