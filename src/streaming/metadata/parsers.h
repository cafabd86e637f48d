// The three extractors' parsers over bytes in memory, without the file or
// the guard: what the extractors run on their mapping, for tests and fuzz
// targets. Each fills the record as its extractor would once the file is
// mapped.
#ifndef METANAV_STREAMING_METADATA_PARSERS_H
#define METANAV_STREAMING_METADATA_PARSERS_H

#include <span>

#include "streaming/metadata/records.h"
#include "util/types.h"

namespace cds::media {

void ReadExif(std::span<const u8> file, MetadataExif* exif, void* thumbnail, int capacity);
// The MP3 extractor's choice: an ID3v2 tag at the start, else TAG+ or TAG
// at the end.
void ReadMp3(std::span<const u8> file, MetadataID3* record, void* picture, int capacity);
void ReadAsf(std::span<const u8> file, MetadataASF* record, void* picture, unsigned int capacity);

}  // namespace cds::media

#endif
