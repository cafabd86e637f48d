// The media library's reader of the home network's media servers: made and
// started by "StartDlna", stopped and deleted by "StopDlna", asked for
// everything whose object says "dlna". It brings the host's DLNA stack up on
// the interface whose link is up, keeps the list of servers the stack
// reports, lists their containers, and reads an item's resources, pictures,
// metadata and playback information.
//
// Everything but getServers, fetchAssetUrl, sendPlaybackInfoAction and the
// device callbacks runs on the facade's "DataReader" task.
#ifndef METANAV_STREAMING_DLNAREADER_DLNA_READER_H
#define METANAV_STREAMING_DLNAREADER_DLNA_READER_H

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dlna/bdlna.h"
#include "streaming/data_reader.h"
#include "streaming/objects/object.h"
#include "util/types.h"

class cHttpReader;

// The highest resource rank the resource choices accept. The host may change
// it at any time; every choice reads it afresh.
extern std::atomic<i32> BDLNA_MaxPlaySpeed;

namespace cds {

struct MetadataAudio;
struct MetadataPicture;

// One resource of a server's item.
struct ResourceDescription {
    std::string protocolInfo;  // whole, as the server gave it, also when refused for its length
    i64 size = 0;              // bytes; 0 when the server gave none
};

// An item's resources as parallel lists (entry i of each is resource i, in
// the server's order) and its DIDL-Lite text.
struct ItemResources {
    std::vector<std::string> urls;
    std::vector<int> formats;  // media-format codes; -1 not classified
    std::vector<int> ranks;    // for pictures the size class
    std::vector<bool> rangeFlags;
    std::vector<std::string> mimes;  // as the server wrote them
    std::vector<ResourceDescription> resources;
    std::string didl;
};

// What one protocol-information text says of its resource.
struct ResourceClass {
    int format = -1;
    int rank = 0;
    bool rangeFlag = false;
    std::string mime;
};

// A container listing reads no more entries than this in all: a server
// that answers every page, whatever its start, would page for ever.
constexpr u32 kMostPerListing = 1u << 20;

// Texts this long or longer are not parsed.
constexpr std::size_t kProtocolInfoLimit = 1024;

// The media-format code of a type text for an object type (pictures: 1
// JPEG, 2 PNG, 3 GIF; music and video as the local side numbers them).
int mediaFormatFromMime(ObjectType type, std::string text);
// Classification and rank of a parsed protocol-information record's parts.
int ClassifyResource(ObjectType type, const std::string& mime, const std::string& protocolInfo,
                     const std::string& uri);
int RankResource(const char* numberText, const std::string& protocolInfo);
// The whole of one resource's description: parse (through the stack), code,
// rank, range flag and MIME type; a text of kProtocolInfoLimit or more gives
// the starting values.
ResourceClass DescribeResource(ObjectType type, const std::string& uri, const std::string& protocolInfo);

// One discovered server: complete when it enters the list, never changed
// while listed. Deleting it does not release its device.
class DlnaServer {
public:
    DlnaServer(std::string deviceId, BDlna_DeviceHandle device)
        : m_deviceId(std::move(deviceId)), m_device(device) {}
    virtual ~DlnaServer() = default;
    DlnaServer(const DlnaServer&) = delete;
    DlnaServer& operator=(const DlnaServer&) = delete;

    std::string m_deviceId;
    BDlna_DeviceHandle m_device = nullptr;
    std::string m_name;
    bool m_searchSupported = false;  // never set: the counts come from search()
    int m_musicCount = 0;
    int m_pictureCount = 0;
    int m_videoCount = 0;
    int m_rootCount = 0;
};

class DlnaReader : public std::enable_shared_from_this<DlnaReader> {
public:
    class DlnaReaderOpaqueContext {
    public:
        DlnaReaderOpaqueContext();
        ~DlnaReaderOpaqueContext();
        DlnaReaderOpaqueContext(const DlnaReaderOpaqueContext&) = delete;
        DlnaReaderOpaqueContext& operator=(const DlnaReaderOpaqueContext&) = delete;
        // Takes m_serversMutex without limit; a failed take is logged and the
        // caller goes on (and gives it back either way).
        void lockMutex();
        void unlockMutex();

        BDlna_DmpHandle m_dmp = nullptr;
        std::vector<DlnaServer*> m_servers;
        u32 m_serversMutex = 0;
        // Stands in for the servers mutex when it could not be made, so the
        // host's getServers and the task still keep apart.
        std::mutex m_fallback;
    };
    class ReportAction;
    class AddServerAction;
    class RemoveServerAction;
    class FetchPlaybackInfoAction;
    class AssetUrlAction;

    DlnaReader(DataReader* facade, const UiCallbacks& callbacks);
    virtual ~DlnaReader();
    DlnaReader(const DlnaReader&) = delete;
    DlnaReader& operator=(const DlnaReader&) = delete;

    // Nonzero when started.
    virtual int start();
    virtual void stop();

    // On the "DataReader" task; each delivers through one callback.
    virtual void browseServer(const Server& server, ObjectType filter, int start, int count,
                              const void* context);
    virtual void browse(const Container& container, ObjectType filter, int start, int count,
                        const void* context);
    virtual void fetchPicture(const PictureItem& item, void* buffer, int size, const void* context);
    virtual void fetchPictureMetadata(const PictureItem& item, MetadataPicture* record, void* buffer,
                                      int size, const void* context);
    virtual void fetchAudioMetadata(const MusicItem& item, MetadataAudio* record, void* buffer, int size,
                                    const void* context);

    // On the caller's thread, never the "DataReader" task's: fetchAssetUrl
    // waits for that task to do the work.
    virtual ObjectList getServers();
    virtual bool fetchAssetUrl(const Object& object, std::string& url);
    // Queues the filling of `info`, which gives `semaphore` when done; 1 when
    // queued, 0 when not (no semaphore is given then).
    virtual int sendPlaybackInfoAction(const Object& object, unsigned int semaphore, PlaybackInfo* info);

    // ---- the parts, on the "DataReader" task -----------------------------
    void addServer(const std::string& udn, unsigned int semaphore);
    void removeServer(const std::string& udn, unsigned int semaphore);
    void removeAllServers();
    // Root listing: accepted entries, -1 on failure; `list` may be null.
    int browseServer(DlnaServer& server, ObjectType filter, int start, int count, ObjectList* list);
    // Container listing, page after page to the container's end.
    int browse(DlnaServer& server, const std::string& containerId, ObjectType filter, int start, int count,
               ObjectList* list);
    int parseObject(BDlna_DidlHandle didl, unsigned index, DlnaServer& server, const std::string& parentId,
                    ObjectType filter, ObjectList* list);
    int search(const DlnaServer& server, const std::string& containerId, ObjectType kind);
    // Appends one entry per resource; the number of resources, 0 on failure.
    int getItemMetadata(const DlnaServer& server, const std::string& id, ObjectType type, ItemResources& out);
    int fetchPlaybackInfo(const Object& item, PlaybackInfo* info);
    // The asset-URL choice itself; the public fetchAssetUrl runs it on the task.
    bool chooseAssetUrl(const Object& item, std::string& url);
    // The first listed server of that device id, or null. Task side only.
    DlnaServer* findServer(const std::string& deviceId) const;

    // DIDL-Lite text into the record's text fields; nothing else is touched.
    static void parseMusicMetadata(const std::string& didl, MetadataAudio* record);
    static void parsePictureMetadata(const std::string& didl, MetadataPicture* record);

    // A device report of the stack, on one of its threads: waits until the
    // change has been taken in, or until stop() lets it go.
    void report(const char* udn, bool added);

    int state() const { return m_state; }
    const DlnaReaderOpaqueContext& context() const { return *m_context; }

private:
    struct PendingReport {
        u32 semaphore;
        bool released;
    };
    using ReportRef = std::list<PendingReport>::iterator;
    // Under m_reportsMutex: the report's action may go on (not released by
    // stop()); it is taken off the pending list either way.
    bool takeReport(ReportRef ref);
    void releaseReports();
    void announce(const DlnaServer& record, int change, unsigned int semaphore);
    int rootRequest(DlnaServer& server, int start, int count, u32* returned, BDlna_DidlHandle didl);

    DataReader* m_dataReader;
    UiCallbacks m_callbacks;
    std::unique_ptr<DlnaReaderOpaqueContext> m_context;
    std::unique_ptr<cHttpReader> m_httpReader;
    int m_state = 0;  // 0 idle, 1 stack initialised, 2 stack started

    std::mutex m_reportsMutex;
    bool m_stopping = false;
    std::list<PendingReport> m_pending;
};

// Registered with the stack by start(); `context` is the reader.
void deviceAddedCb(void* context, const char* udn);
void deviceRemovedCb(void* context, const char* udn);

// The name of the interface whose link is up (0 before 1) into `buffer`;
// 1 when given, 0 when none is up or its name does not fit.
int bdlnaGetNetworkInterface(char* buffer, std::size_t capacity);

// What "StartDlna" makes the reader with. A test puts its own subclass's
// maker in and restores the one returned; null puts the built-in one back.
using DlnaReaderMaker = DlnaReader* (*)(DataReader* facade, const UiCallbacks& callbacks);
DlnaReaderMaker SetDlnaReaderMaker(DlnaReaderMaker maker);
DlnaReader* MakeDlnaReader(DataReader* facade, const UiCallbacks& callbacks);

}  // namespace cds

#endif
