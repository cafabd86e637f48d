// The local metadata fetches: the format from the path, the extractor of
// that format into its own member of the host's record, then the callback.
#include "streaming/filereader/file_reader.h"
#include "streaming/metadata/records.h"

namespace cds {

void FileReader::fetchPictureMetadata(const PictureItem& item, MetadataPicture* record, void* buffer,
                                      int capacity, const void* context) {
    const std::string path = LocalPath(item);
    record->mediaFormat = PictureFormat(path);
    if (record->mediaFormat == 1) extractMetadata_EXIF(path.c_str(), &record->exif, buffer, capacity);
    m_callbacks.pictureMetadata(record, buffer, context);
}

void FileReader::fetchAudioMetadata(const MusicItem& item, MetadataAudio* record, void* buffer, int capacity,
                                    const void* context) {
    const std::string path = LocalPath(item);
    record->mediaFormat = AudioFormat(path);
    if (record->mediaFormat == 1) {
        extractMetadata_MP3(path.c_str(), &record->id3, buffer, capacity);
    } else if (record->mediaFormat == 2) {
        // A negative capacity would read as a huge one: no room at all.
        extractMetadata_ASF(path.c_str(), &record->asf, buffer,
                            capacity < 0 ? 0u : static_cast<unsigned>(capacity));
    }
    m_callbacks.audioMetadata(record, buffer, context);
}

}  // namespace cds
