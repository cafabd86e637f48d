// The metadata parser on arbitrary bytes taken as a whole file: an EXIF JPEG's
// head; the thumbnail buffer is small for inputs of odd length, so both
// capacity paths run.
#include <cstdint>
#include <vector>

#include "quiet_log.h"
#include "streaming/metadata/parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static std::vector<unsigned char> picture(1 << 16);
    const int capacity = size % 2 ? 100 : static_cast<int>(picture.size());
    cds::MetadataExif record;
    cds::media::ReadExif(std::span<const u8>(data, size), &record, picture.data(), capacity);
    return 0;
}
