// The metadata parser on arbitrary bytes taken as a whole file: an MP3 file:
// an ID3v2 tag when it begins with ID3, else an ID3v1 or TAG+ tag at its end;
// the picture buffer is small for inputs of odd length.
#include <cstdint>
#include <vector>

#include "quiet_log.h"
#include "streaming/metadata/parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static std::vector<unsigned char> picture(1 << 16);
    const int capacity = size % 2 ? 100 : static_cast<int>(picture.size());
    cds::MetadataID3 record;
    cds::media::ReadMp3(std::span<const u8>(data, size), &record, picture.data(), capacity);
    return 0;
}
