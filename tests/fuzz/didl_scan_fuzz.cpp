// The DIDL-Lite text scanner on arbitrary text, into both records.
#include <cstdint>
#include <string>

#include "quiet_log.h"
#include "streaming/dlnareader/dlna_reader.h"
#include "streaming/metadata/records.h"

// Runs the music scan and then the picture scan over one copy of the input, ignoring their
// results, so only a crash or sanitizer report fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    // Built with an explicit length, since the input has no terminator and may contain zero bytes.
    const std::string didl(reinterpret_cast<const char*>(data), size);
    cds::MetadataAudio audio;
    cds::DlnaReader::parseMusicMetadata(didl, &audio);
    cds::MetadataPicture picture;
    cds::DlnaReader::parsePictureMetadata(didl, &picture);
    return 0;
}
