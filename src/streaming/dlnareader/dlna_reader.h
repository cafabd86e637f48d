// The media library's reader of the home network's media servers, as far as
// the facade drives it: made and started by "StartDlna", stopped and deleted
// by "StopDlna", asked for everything whose object says "dlna". Until the
// reader itself is built its operations say so in the log, and start()
// answers 0, so server browsing stays off.
#ifndef METANAV_STREAMING_DLNAREADER_DLNA_READER_H
#define METANAV_STREAMING_DLNAREADER_DLNA_READER_H

#include <string>

#include "streaming/data_reader.h"
#include "streaming/objects/object.h"

namespace cds {

class DlnaReader {
public:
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

    // On the caller's thread, while the facade holds the reader for the call.
    virtual ObjectList getServers();
    virtual bool fetchAssetUrl(const Object& object, std::string& url);
    // Queues the filling of `info`, which gives `semaphore` when done; 1 when
    // queued, 0 when not (no semaphore is given then).
    virtual int sendPlaybackInfoAction(const Object& object, unsigned int semaphore, PlaybackInfo* info);

protected:
    DataReader* m_facade;
    UiCallbacks m_callbacks;
};

// What "StartDlna" makes the reader with. A test puts its own subclass's
// maker in and restores the one returned; null puts the built-in one back.
using DlnaReaderMaker = DlnaReader* (*)(DataReader* facade, const UiCallbacks& callbacks);
DlnaReaderMaker SetDlnaReaderMaker(DlnaReaderMaker maker);
DlnaReader* MakeDlnaReader(DataReader* facade, const UiCallbacks& callbacks);

}  // namespace cds

#endif
