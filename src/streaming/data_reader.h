// The media library's one entry point: the host browses local folders and
// media servers, fetches pictures and metadata, and the players ask how to
// open an item. Every browse and fetch runs on the facade's "DataReader" task
// and ends in one of the host's callbacks, called on that task.
#ifndef METANAV_STREAMING_DATA_READER_H
#define METANAV_STREAMING_DATA_READER_H

#include <cstdint>
#include <memory>
#include <string>

#include "streaming/objects/object.h"
#include "util/types.h"

namespace cds {

struct MetadataAudio;
struct MetadataPicture;
class DlnaReader;
class FileReader;

// The host's five callbacks; the facade and each reader keep a copy. None is
// tested for null and no result is used. What a callback receives passes to
// the receiver: the list of objectList and the server of serverList are then
// the host's to delete, and a nonzero semaphore of serverList is the host's to
// give once it has taken the change in.
struct UiCallbacks {
    void (*serverList)(Server* server, int change /* 0 added, 1 removed */, unsigned int semaphore);
    void (*objectList)(ObjectList* list, const void* context);
    // size: the bytes read, or -1 when the picture did not fit or could not be read.
    void (*pictureData)(void* buffer, int size, const void* context);
    void (*audioMetadata)(MetadataAudio* record, void* picture, const void* context);
    void (*pictureMetadata)(MetadataPicture* record, void* picture, const void* context);
};

// What a player needs to open an item.
struct PlaybackInfo {
    std::string url;       // a local file's path, or the chosen resource's URL
    std::string protocol;  // the chosen resource's DLNA protocol information
    i64 fileSize = 0;      // 0 when the size is not known
    bool valid = false;
    bool rangeSupport = false;
    bool isPcm = false;  // raw "audio/L16"
    i32 bitsPerSample = -1;
    i32 sampleRate = -1;
    i32 channels = -1;
    // The resource's media-format code; 3 and 4 tell the players to parse the
    // stream from the cache, so a local item leaves it 0.
    i32 mediaFormat = 0;
};

class DataReader {
public:
    // A request that the task runs once and then destroys.
    class IAction {
    public:
        virtual ~IAction() = default;
        virtual void call() = 0;
    };
    // Ends the task that runs it; stays with whoever posted it.
    class ExitTask final : public IAction {
    public:
        void call() override;
    };

    static constexpr u32 kQueueDepth = 16;
    static constexpr u32 kMessageBytes = 128;

    // Failures to make the queue or the task are logged; the facade is made
    // all the same, and requests then fail to post or never run.
    explicit DataReader(const UiCallbacks& callbacks);
    // Runs what was queued before it, ends the task, then frees the rest
    // (messages still queued are freed unrun) and stops server browsing.
    ~DataReader();
    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;

    // Gives the action to the queue; false when refused (logged), and the
    // action stays the caller's. Any thread.
    bool queueAction(IAction* action);

    // Server browsing on and off, in queue order on the task.
    void startDLNA();
    void stopDLNA();
    // The switches themselves: the task runs them, the destructor the second.
    void enableServerBrowsing();
    void disableServerBrowsing();
    bool serverBrowsingOn() const;

    // Queued requests: each ends in one callback, unless its post is refused
    // (logged) or its object leads to no reader (logged, no callback).
    void browseRoot(ObjectType filter, int start, int count, const void* context);
    void browse(const Container& container, ObjectType filter, int start, int count, const void* context);
    void fetchPicture(const PictureItem& item, void* buffer, int size, const void* context);
    void fetchPicture(std::string uri, void* buffer, int size, const void* context);
    void fetchPictureMetadata(const PictureItem& item, MetadataPicture* record, void* buffer, int size,
                              const void* context);
    void fetchPictureMetadata(std::string uri, MetadataPicture* record, void* buffer, int size,
                              const void* context);
    void fetchAudioMetadata(const MusicItem& item, MetadataAudio* record, void* buffer, int size,
                            const void* context);
    void fetchAudioMetadata(std::string uri, MetadataAudio* record, void* buffer, int size,
                            const void* context);

    // On the caller's thread.
    ObjectList getServers(ObjectType unused);
    // type 5 or 6; false with an empty URL otherwise.
    bool fetchAssetUrl(std::string uri, ObjectType type, std::string& url);
    // type 5 or 6. 1 when taken: the record is ready once `semaphore` (when
    // not 0) has been given. 0 gives no semaphore and the caller must not wait.
    int sendPlaybackInfoAction(std::string uri, ObjectType type, unsigned int semaphore);
    // One request at a time: the facade keeps a single record.
    void fetchPlaybackInfo(PlaybackInfo& info) const;

    // The task's body; returns when the task ends.
    void dataReaderTask();

    class BrowseRootAction;
    class BrowseAction;
    class PictureFetchAction;
    template <class Item, class Record,
              void (FileReader::*FromFile)(const Item&, Record*, void*, int, const void*),
              void (DlnaReader::*FromServer)(const Item&, Record*, void*, int, const void*)>
    class MetadataFetchAction;

private:
    // A message is one pointer: an action, or a heap text with its low bit
    // set ("StartDlna", "StopDlna"), which no action's address has.
    using Message = std::uintptr_t;
    bool post(Message message);
    bool postText(const char* text, const char* who);
    void queueRequest(IAction* action, const char* failure);
    bool assetUrl(const Object& item, std::string& url);
    int playbackInfo(const Object& item, unsigned int semaphore);
    void handle(Message message);
    static void Free(Message message);
    void postExit(ExitTask& exit);
    void freeQueued(const ExitTask& exit);

    // The DLNA reader for one call, kept alive for it even if "StopDlna"
    // runs meanwhile; null with server browsing off.
    std::shared_ptr<DlnaReader> dlna() const;

    UiCallbacks m_callbacks;
    std::unique_ptr<FileReader> m_fileReader;
    std::shared_ptr<DlnaReader> m_dlnaReader;  // swapped under OS_TaskLock
    u32 m_queue = 0;
    u32 m_task = 0xFFFFFFFFu;
    PlaybackInfo m_playbackInfo;
};

// The host's facade for the players: null until the host sets it, and set
// back to null before the host deletes the facade.
extern DataReader* cDataReader;

}  // namespace cds

#endif
