// The media library's reader of local and USB folders: one page of a folder
// as objects, and a local item's picture, metadata and path. It runs on the
// facade's "DataReader" task (fetchAssetUrl on any thread) and keeps nothing
// between calls but the host's callbacks.
#ifndef METANAV_STREAMING_FILEREADER_FILE_READER_H
#define METANAV_STREAMING_FILEREADER_FILE_READER_H

#include <string>

#include "streaming/data_reader.h"
#include "streaming/objects/object.h"

namespace cds {

class FileReader {
public:
    explicit FileReader(const UiCallbacks& callbacks);

    // Each calls the object-list callback once with a new list (empty when
    // the folder cannot be examined) and the context.
    void browseRoot(ObjectType filter, int start, int count, const void* context);
    void browse(const Container& container, ObjectType filter, int start, int count, const void* context);
    void browse(const char* path, ObjectType filter, int start, int count, const void* context);

    // Each calls its callback once, also when the file is missing.
    void fetchPicture(const PictureItem& item, void* buffer, int capacity, const void* context);
    void fetchPictureMetadata(const PictureItem& item, MetadataPicture* record, void* buffer, int capacity,
                              const void* context);
    void fetchAudioMetadata(const MusicItem& item, MetadataAudio* record, void* buffer, int capacity,
                            const void* context);
    // The item's path; always true, the file is not looked at.
    bool fetchAssetUrl(const Object& object, std::string& url);

    // parent + "/" + id, as it stands.
    static std::string LocalPath(const Object& object);
    // The format code of the first row whose extension occurs anywhere in
    // the lower-cased path (".jpg" 1, ".jpeg" 1, ".png" 2, ".gif" 3; ".mp3",
    // ".mp2", ".m4a" 1, ".wma" 2), in row order; 0 for none.
    static int PictureFormat(const std::string& path);
    static int AudioFormat(const std::string& path);

    static constexpr const char* kRoot = "/mnt";

private:
    UiCallbacks m_callbacks;
};

}  // namespace cds

#endif
