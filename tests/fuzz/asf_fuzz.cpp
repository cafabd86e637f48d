// The metadata parser on arbitrary bytes taken as a whole file: a WMA file's
// head (its ASF header object); the picture buffer is small for inputs of odd
// length.
#include <cstdint>
#include <vector>

#include "quiet_log.h"
#include "streaming/metadata/parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static std::vector<unsigned char> picture(1 << 16);
    const unsigned int capacity = size % 2 ? 100 : static_cast<unsigned int>(picture.size());
    cds::MetadataASF record;
    cds::media::ReadAsf(std::span<const u8>(data, size), &record, picture.data(), capacity);
    return 0;
}
