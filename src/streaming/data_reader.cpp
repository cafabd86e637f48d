/*
 * Turns browse and fetch calls into heap-allocated actions, posts them as single pointers to a
 * queue, and runs them one at a time on a task that picks the file or the DLNA reader by the
 * object's protocol. Switching server browsing travels through the same queue as tagged text, so
 * it keeps its place among the requests. The URL, playback and server-list calls bypass the queue
 * and run on the caller's thread. Both sides reach the DLNA reader through a shared pointer copied
 * under the task lock. Destruction has to end the task before it releases the queue and the
 * readers.
 */
#include "streaming/data_reader.h"

#include <cstring>
#include <new>
#include <utility>

#include "message/task_loop.h"
#include "os/os.h"
#include "streaming/dlnareader/dlna_reader.h"
#include "streaming/filereader/file_reader.h"
#include "util/log.h"

namespace cds {

DataReader* cDataReader = nullptr;

namespace {

// Tags a message as text. Memory from new is aligned, so bit 0 of its address is free: a text at
// 0x1000 is posted as 0x1001 and masked back to 0x1000 before it is read or freed.
constexpr std::uintptr_t kTextBit = 1;
// These two texts are what handle() compares with, so the posting side and the task must go on
// using the same constants.
constexpr char kStartDlna[] = "StartDlna";
constexpr char kStopDlna[] = "StopDlna";
constexpr u32 kTaskPriority = 64;
constexpr u32 kTaskStack = 4096;
// How often the destructor looks for room for its exit request in a full
// queue, while the task works it down.
constexpr u32 kRoomPaceMsec = 10;

// The task gets the facade as its context and stays in dataReaderTask() until the loop returns or
// an exit request ends the task from within.
u32 DataReader_taskEntry(void* context) {
    if (context) static_cast<DataReader*>(context)->dataReaderTask();
    return 0;
}

void LogReceiveFailure(int) { AppLog("filereader_task() -- OS_MsgQReceive FAILED"); }

// Which reader serves an object: the text compared whole, "file" first.
enum class Source { File, Dlna, Invalid };

// The comparison is exact and case-sensitive: "file" gives File, while "File", "file:" or an empty
// protocol gives Invalid.
Source SourceOf(const Object& object) {
    if (object.m_protocol == "file") return Source::File;
    if (object.m_protocol == "dlna") return Source::Dlna;
    return Source::Invalid;
}

// Returns void, so a void call() can log and leave in one return statement.
void LogInvalid(const char* who, const Object& object) {
    AppLog("%s: invalid protocol %s!\n", who, object.m_protocol.c_str());
}

// Without a DLNA reader there is nobody to ask: the request ends here, as
// one for an unknown protocol does.
void LogBrowsingOff(const char* who) { AppLog("%s: server browsing is off\n", who); }

}  // namespace

// Control does not come back from here, so handle() never reaches its Free() for this message.
// That is what lets the destructor keep the request on its own stack.
void DataReader::ExitTask::call() { OS_TaskExit(); }

// ---- the actions ------------------------------------------------------------

class DataReader::BrowseRootAction final : public IAction {
public:
    // The context is handed on untouched. The facade is held as a plain pointer, which stays good
    // because the destructor joins the task before it lets go of the file reader.
    BrowseRootAction(DataReader* facade, ObjectType filter, int start, int count, const void* context)
        : m_facade(facade), m_filter(filter), m_start(start), m_count(count), m_context(context) {}
    // The root of the library is always a folder.
    void call() override { m_facade->m_fileReader->browseRoot(m_filter, m_start, m_count, m_context); }

private:
    DataReader* m_facade;
    ObjectType m_filter;
    int m_start;
    int m_count;
    const void* m_context;
};

class DataReader::BrowseAction final : public IAction {
public:
    // The container is copied, since the caller's reference may be gone by the time the task gets
    // to the request.
    BrowseAction(DataReader* facade, const Container& container, ObjectType filter, int start, int count,
                 const void* context)
        : m_facade(facade),
          m_container(container),
          m_filter(filter),
          m_start(start),
          m_count(count),
          m_context(context) {}
    void call() override {
        // The type is tested before the protocol, so a server entry goes to the DLNA reader even
        // if its protocol text would give File or Invalid.
        if (m_container.m_type == OBJECT_SERVER) {
            // Whatever the protocol: a server is only ever a DLNA one. The
            // reader reads nothing of it but the id.
            const std::shared_ptr<DlnaReader> dlna = m_facade->dlna();
            if (!dlna) return LogBrowsingOff("call");
            const Server server(m_container.m_id, m_container.m_title, m_container.m_protocol, false, false,
                                false, m_container.m_childCount);
            return dlna->browseServer(server, m_filter, m_start, m_count, m_context);
        }
        // An object that is neither a server nor a container ends here, with no callback.
        if (m_container.m_type != OBJECT_CONTAINER) return;
        switch (SourceOf(m_container)) {
            case Source::File:
                return m_facade->m_fileReader->browse(m_container, m_filter, m_start, m_count, m_context);
            case Source::Dlna:
                // The shared pointer lives in the if statement's scope, so the reader cannot be
                // destroyed before browse() returns.
                if (const std::shared_ptr<DlnaReader> dlna = m_facade->dlna())
                    return dlna->browse(m_container, m_filter, m_start, m_count, m_context);
                return LogBrowsingOff("call");
            case Source::Invalid:
                return LogInvalid("call", m_container);
        }
    }

private:
    DataReader* m_facade;
    Container m_container;
    ObjectType m_filter;
    int m_start;
    int m_count;
    const void* m_context;
};

class DataReader::PictureFetchAction final : public IAction {
public:
    // The item is copied but the buffer is only pointed to: it must stay valid, with at least size
    // bytes, until the request has run or been dropped.
    PictureFetchAction(DataReader* facade, const PictureItem& item, void* buffer, int size,
                       const void* context)
        : m_facade(facade), m_item(item), m_buffer(buffer), m_size(size), m_context(context) {}
    void call() override {
        switch (SourceOf(m_item)) {
            case Source::File:
                return m_facade->m_fileReader->fetchPicture(m_item, m_buffer, m_size, m_context);
            case Source::Dlna:
                if (const std::shared_ptr<DlnaReader> dlna = m_facade->dlna())
                    return dlna->fetchPicture(m_item, m_buffer, m_size, m_context);
                return LogBrowsingOff("call");
            case Source::Invalid:
                return LogInvalid("call", m_item);
        }
    }

private:
    DataReader* m_facade;
    PictureItem m_item;
    void* m_buffer;
    int m_size;
    const void* m_context;
};

// A picture's or a song's metadata, from the reader its object names.
template <class Item, class Record,
          void (FileReader::*FromFile)(const Item&, Record*, void*, int, const void*),
          void (DlnaReader::*FromServer)(const Item&, Record*, void*, int, const void*)>
class DataReader::MetadataFetchAction final : public IAction {
public:
    // The record and the buffer stay the caller's memory while the request waits; only the item is
    // copied. Both must outlive the wait in the queue.
    MetadataFetchAction(DataReader* facade, const Item& item, Record* record, void* buffer, int size,
                        const void* context)
        : m_facade(facade),
          m_item(item),
          m_record(record),
          m_buffer(buffer),
          m_size(size),
          m_context(context) {}
    void call() override {
        switch (SourceOf(m_item)) {
            case Source::File:
                // The reader's method is a template argument, so one class body serves pictures
                // and songs. The standard smart pointers have no ->* operator, hence the get()
                // before the member pointer is applied.
                return (m_facade->m_fileReader.get()->*FromFile)(m_item, m_record, m_buffer, m_size, m_context);
            case Source::Dlna:
                if (const std::shared_ptr<DlnaReader> dlna = m_facade->dlna())
                    return (dlna.get()->*FromServer)(m_item, m_record, m_buffer, m_size, m_context);
                return LogBrowsingOff("call");
            case Source::Invalid:
                return LogInvalid("call", m_item);
        }
    }

private:
    DataReader* m_facade;
    Item m_item;
    Record* m_record;
    void* m_buffer;
    int m_size;
    const void* m_context;
};

using PictureMetadataFetch = DataReader::MetadataFetchAction<PictureItem, MetadataPicture,
                                                             &FileReader::fetchPictureMetadata,
                                                             &DlnaReader::fetchPictureMetadata>;
using AudioMetadataFetch = DataReader::MetadataFetchAction<MusicItem, MetadataAudio,
                                                           &FileReader::fetchAudioMetadata,
                                                           &DlnaReader::fetchAudioMetadata>;

// ---- construction, the task, destruction -------------------------------------

DataReader::DataReader(const UiCallbacks& callbacks) : m_callbacks(callbacks) {
    // A failure leaves m_queue at 0, the value that the task, postExit() and freeQueued() test
    // before they rely on the queue.
    m_queue = OS_MsgQCreate(kQueueDepth, kMessageBytes, 0);
    if (!m_queue) AppLog("%s: OS_MsgQCreate failed!\n", "DataReader");
    // Made before the task, which may take a request as soon as it runs.
    m_fileReader = std::make_unique<FileReader>(m_callbacks);
    // The task may run before this assignment is done, so code on the task must not read m_task.
    // The other members are already initialised by then.
    m_task = OS_TaskSpawnParam("DataReader", kTaskPriority, kTaskStack, DataReader_taskEntry, this, 0);
    // With an invalid handle the destructor skips the exit request and the join, and goes straight
    // to freeing what was queued.
    if (m_task == OS_INVALID_HANDLE) AppLog("%s: OS_TaskSpawnParam failed!\n", "DataReader");
}

// Requests run strictly one after another here, so a slow fetch delays whatever is queued behind
// it, a browsing switch included.
void DataReader::dataReaderTask() {
    TaskLoopPolicy policy;
    policy.name = "DataReader";
    // A queue that was never made fails every wait at once: end rather than spin.
    policy.onFailure = m_queue ? ReceiveFailure::GoOn : ReceiveFailure::End;
    policy.logFailure = LogReceiveFailure;
    TaskLoop<Message> loop(m_queue, policy);
    (void)loop.Run([this](Message& message) { handle(message); });
}

// Owns the message from here on: whichever way the request ends, short of ending the task, it is
// freed once at the bottom. An action must therefore not delete itself in call().
void DataReader::handle(Message message) {
    try {
        if (message & kTextBit) {
            // The tag bit has to be cleared first, or the text would be read from its second
            // character. A text that matches neither constant does nothing and is just freed.
            const char* text = reinterpret_cast<const char*>(message & ~kTextBit);
            if (std::strcmp(text, kStartDlna) == 0)
                enableServerBrowsing();
            else if (std::strcmp(text, kStopDlna) == 0)
                disableServerBrowsing();
        } else {
            // An exit request ends the task inside call() and is never freed here.
            reinterpret_cast<IAction*>(message)->call();
        }
    } catch (const std::bad_alloc&) {
        // Out of memory in one request ends that request, not the process.
        AppLog("%s: out of memory, request dropped\n", "dataReaderTask");
    }
    // Reached after a normal run and after a caught bad_alloc alike, so a dropped request does not
    // leak.
    Free(message);
}

// The form of delete has to match the allocation: texts come from new char[], actions from a plain
// new. Deleting through IAction is valid because its destructor is virtual.
void DataReader::Free(Message message) {
    if (message & kTextBit)
        delete[] reinterpret_cast<char*>(message & ~kTextBit);
    else
        delete reinterpret_cast<IAction*>(message);
}

// The order matters. The exit request lives on this stack frame, so the task must be joined before
// the frame goes; the queue is emptied before it is deleted; and the readers go last, because a
// running action may still be using them.
DataReader::~DataReader() {
    ExitTask exit;
    if (m_task != OS_INVALID_HANDLE) {
        postExit(exit);
        (void)OS_TaskJoin(m_task);
        (void)OS_TaskDelete(m_task);
    }
    // Runs even when no task was ever spawned, since requests may have been posted to a queue that
    // nobody served.
    freeQueued(exit);
    if (m_queue) (void)OS_MsgQDelete(m_queue);
    m_fileReader.reset();
    // Does nothing if a queued "StopDlna" has already taken the reader away.
    disableServerBrowsing();
}

// The join below waits for the task to run the exit request, so it must be
// queued: with the queue full, wait for the task to make room. A task that
// ends meanwhile (or a queue that was never made) needs no request.
void DataReader::postExit(ExitTask& exit) {
    // The cast to IAction* comes first because handle() turns the number back into an IAction*, so
    // the number must be made from that very pointer type.
    const Message message = reinterpret_cast<Message>(static_cast<IAction*>(&exit));
    // Keeps the log to one line however many rounds the wait takes.
    bool waited = false;
    while (m_queue && !post(message)) {
        if (!waited) AppLog("%s: queue full, waiting for room to end the task\n", "~DataReader");
        waited = true;
        // The timed join is both the pause between attempts and the test for a task that has
        // already ended; in that case the request is not needed.
        if (OS_TaskJoinMsec(m_task, kRoomPaceMsec) == OS_OK) return;
    }
}

// After the join nothing runs them: free what is still queued unrun.
void DataReader::freeQueued(const ExitTask& exit) {
    if (!m_queue) return;
    // Built through the same casts as in postExit(), so that the two values compare equal.
    const Message exitMessage = reinterpret_cast<Message>(static_cast<const IAction*>(&exit));
    TaskLoop<Message> loop(m_queue, TaskLoopPolicy{});
    (void)loop.Drain([exitMessage](const Message& message) {
        // The exit request may still be queued if the task ended without taking it. It is an
        // object on the destructor's stack, so deleting it would corrupt memory.
        if (message != exitMessage) Free(message);
    });
}

// ---- posting ------------------------------------------------------------------

bool DataReader::post(Message message) {
    // Sends the pointer value itself, not what it points to. OS_NO_WAIT makes a full queue refuse
    // at once, so a posting thread is not held up; postExit() adds its own waiting for that
    // reason.
    return OS_MsgQSend(m_queue, &message, sizeof message, OS_NO_WAIT, 0) == OS_OK;
}

// After true the task owns the action and may already have run and deleted it, so the caller must
// not touch it again.
bool DataReader::queueAction(IAction* action) {
    if (post(reinterpret_cast<Message>(action))) return true;
    AppLog("DataReader::browse -- OS_MsgQSend FAILED");
    return false;
}

// A refused request is freed at once: nothing will run it.
void DataReader::queueRequest(IAction* action, const char* failure) {
    // Once the post succeeds, the action must not be used here either: the task may free it before
    // this returns.
    if (post(reinterpret_cast<Message>(action))) return;
    AppLog("%s", failure);
    delete action;
}

bool DataReader::postText(const char* text, const char* who) {
    // The extra byte is for the terminator that strcmp needs: "StopDlna" has 8 characters and
    // takes 9 bytes.
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    // The copy now belongs to the task, and Free() releases it after the text has been handled.
    if (post(reinterpret_cast<Message>(copy) | kTextBit)) return true;
    AppLog("%s: OS_MsgQSend FAILED\n", who);
    delete[] copy;
    return false;
}

// The result is dropped, so a refused switch shows up only in the log and browsing stays as it
// was.
void DataReader::startDLNA() { (void)postText(kStartDlna, "startDLNA"); }
void DataReader::stopDLNA() { (void)postText(kStopDlna, "stopDLNA"); }

// ---- server browsing ------------------------------------------------------------

std::shared_ptr<DlnaReader> DataReader::dlna() const {
    (void)OS_TaskLock();
    // The copy is made under the lock because another thread may swap the same shared_ptr at that
    // moment. It also raises the use count, which keeps the reader alive after the unlock.
    std::shared_ptr<DlnaReader> reader = m_dlnaReader;
    (void)OS_TaskUnlock();
    return reader;
}

// A snapshot: browsing may be switched before the caller acts on the answer. Code that needs the
// reader should take dlna() once and test that.
bool DataReader::serverBrowsingOn() const { return dlna() != nullptr; }

void DataReader::enableServerBrowsing() {
    // A second start while a reader exists changes nothing.
    if (dlna()) return;
    std::shared_ptr<DlnaReader> reader(MakeDlnaReader(this, m_callbacks));
    if (reader) {
        (void)OS_TaskLock();
        // The reader is visible to other threads before start() has run, so dlna() can hand it out
        // while it is still starting.
        m_dlnaReader = reader;
        (void)OS_TaskUnlock();
    }
    // Zero from start() means failure. The disable call then takes the published reader out again
    // and stops it; if no reader was made, it finds nothing to do.
    if (!reader || reader->start() == 0) {
        AppLog("%s: DlnaReader::start failed!\n", "enableServerBrowsing");
        disableServerBrowsing();
    }
}

// A synchronous request may still hold the reader: it is freed when the
// last holder lets go, after its stop().
void DataReader::disableServerBrowsing() {
    std::shared_ptr<DlnaReader> reader;
    (void)OS_TaskLock();
    // The swap leaves the member null in one step, so later calls to dlna() see browsing as off.
    // stop() is called only after the unlock, which keeps the locked stretch down to the swap.
    reader.swap(m_dlnaReader);
    (void)OS_TaskUnlock();
    if (reader) reader->stop();
}

// ---- the requests ---------------------------------------------------------------

void DataReader::browseRoot(ObjectType filter, int start, int count, const void* context) {
    // queueRequest() takes over the new action whether or not the post succeeds, so nothing is
    // left to free here.
    queueRequest(new BrowseRootAction(this, filter, start, count, context),
                 "DataReader::browseRoot -- OS_MsgQSend FAILED");
}

void DataReader::browse(const Container& container, ObjectType filter, int start, int count,
                        const void* context) {
    queueRequest(new BrowseAction(this, container, filter, start, count, context),
                 "DataReader::browse -- OS_MsgQSend FAILED");
}

void DataReader::fetchPicture(const PictureItem& item, void* buffer, int size, const void* context) {
    queueRequest(new PictureFetchAction(this, item, buffer, size, context),
                 "DataReader::fetchPicture -- OS_MsgQSend FAILED");
}

void DataReader::fetchPicture(std::string uri, void* buffer, int size, const void* context) {
    // The item made from the URI is a temporary. That is enough, because the action takes its own
    // copy before this call returns.
    fetchPicture(PictureItem(std::move(uri), OBJECT_PICTURE), buffer, size, context);
}

void DataReader::fetchPictureMetadata(const PictureItem& item, MetadataPicture* record, void* buffer,
                                      int size, const void* context) {
    queueRequest(new PictureMetadataFetch(this, item, record, buffer, size, context),
                 "DataReader::fetchPictureMetadata -- OS_MsgQSend FAILED");
}

void DataReader::fetchPictureMetadata(std::string uri, MetadataPicture* record, void* buffer, int size,
                                      const void* context) {
    fetchPictureMetadata(PictureItem(std::move(uri), OBJECT_PICTURE), record, buffer, size, context);
}

void DataReader::fetchAudioMetadata(const MusicItem& item, MetadataAudio* record, void* buffer, int size,
                                    const void* context) {
    queueRequest(new AudioMetadataFetch(this, item, record, buffer, size, context),
                 "DataReader::fetchAudioMetadata -- OS_MsgQSend FAILED");
}

void DataReader::fetchAudioMetadata(std::string uri, MetadataAudio* record, void* buffer, int size,
                                    const void* context) {
    fetchAudioMetadata(MusicItem(std::move(uri), OBJECT_MUSIC), record, buffer, size, context);
}

// The filter is not looked at. With browsing off the caller gets an empty list, the same as when
// no server is known.
ObjectList DataReader::getServers(ObjectType) {
    const std::shared_ptr<DlnaReader> reader = dlna();
    return reader ? reader->getServers() : ObjectList{};
}

// The first two sources return the reader's own answer. The paths that break out have no reader to
// ask and share the ending that empties the URL, so no earlier text is left in it.
bool DataReader::assetUrl(const Object& item, std::string& url) {
    switch (SourceOf(item)) {
        case Source::File:
            return m_fileReader->fetchAssetUrl(item, url);
        case Source::Dlna:
            if (const std::shared_ptr<DlnaReader> reader = dlna()) return reader->fetchAssetUrl(item, url);
            LogBrowsingOff("fetchAssetUrl");
            break;
        case Source::Invalid:
            LogInvalid("fetchAssetUrl", item);
            break;
    }
    url.clear();
    return false;
}

// The type decides which item class is built from the URI. For example, OBJECT_PICTURE matches
// neither test, so the URL is emptied and the result is false.
bool DataReader::fetchAssetUrl(std::string uri, ObjectType type, std::string& url) {
    if (type == OBJECT_MUSIC) return assetUrl(MusicItem(std::move(uri), type), url);
    if (type == OBJECT_VIDEO) return assetUrl(VideoItem(std::move(uri), type), url);
    url.clear();
    return false;
}

int DataReader::playbackInfo(const Object& item, unsigned int semaphore) {
    switch (SourceOf(item)) {
        case Source::File: {
            // A local file has no resource of its own: what a DLNA item left in
            // the record would make the players take its size and parse mode.
            m_playbackInfo.protocol.clear();
            m_playbackInfo.fileSize = 0;
            m_playbackInfo.mediaFormat = 0;
            // The URL goes straight into the facade's record, and found then decides the valid
            // flag, the semaphore and the return value together.
            const bool found = m_fileReader->fetchAssetUrl(item, m_playbackInfo.url);
            m_playbackInfo.valid = found;
            m_playbackInfo.rangeSupport = true;
            // Given only after the record is filled in, because a waiting player may read it at
            // once. When nothing was found it is not given, which matches the returned 0.
            if (found && semaphore) (void)OS_SemGive(semaphore);
            return found ? 1 : 0;
        }
        case Source::Dlna:
            // The reader gets the address of the facade's record and the semaphore, so from here
            // filling in the one and giving the other is up to it.
            if (const std::shared_ptr<DlnaReader> reader = dlna())
                return reader->sendPlaybackInfoAction(item, semaphore, &m_playbackInfo);
            LogBrowsingOff("sendPlaybackInfoAction");
            return 0;
        case Source::Invalid:
            LogInvalid("sendPlaybackInfoAction", item);
            return 0;
    }
    // The cases above all return; this keeps a value outside the enumeration from running off the
    // end of the function.
    return 0;
}

// Resets the flags and the audio format first, with -1 for unknown, so that values from the last
// item do not pass for this one's. The URL, protocol, size and media format are not reset here, so
// after a 0 the valid flag is what counts, not the URL.
int DataReader::sendPlaybackInfoAction(std::string uri, ObjectType type, unsigned int semaphore) {
    m_playbackInfo.valid = false;
    m_playbackInfo.rangeSupport = false;
    m_playbackInfo.isPcm = false;
    m_playbackInfo.bitsPerSample = -1;
    m_playbackInfo.sampleRate = -1;
    m_playbackInfo.channels = -1;
    if (type == OBJECT_MUSIC) return playbackInfo(MusicItem(std::move(uri), type), semaphore);
    if (type == OBJECT_VIDEO) return playbackInfo(VideoItem(std::move(uri), type), semaphore);
    return 0;
}

// Copies the whole record, strings included, so a later request does not alter what the caller
// holds. Call it once the semaphore has been given, as the record may still be filling before
// that.
void DataReader::fetchPlaybackInfo(PlaybackInfo& info) const { info = m_playbackInfo; }

}  // namespace cds
