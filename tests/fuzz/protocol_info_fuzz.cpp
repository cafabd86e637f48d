// A resource's protocol information from a server, parsed, classified and
// ranked for each object type, with a URI cut from the same bytes: the first
// byte picks the split.
#include <cstdint>
#include <string>

#include "quiet_log.h"
#include "streaming/dlnareader/dlna_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size == 0) return 0;
    const std::size_t split = data[0] % size;
    const std::string uri(reinterpret_cast<const char*>(data + 1), split > 0 ? split - 1 : 0);
    const std::string info(reinterpret_cast<const char*>(data + split), size - split);
    for (cds::ObjectType type : {cds::OBJECT_PICTURE, cds::OBJECT_MUSIC, cds::OBJECT_VIDEO}) {
        const cds::ResourceClass described = cds::DescribeResource(type, uri, info);
        (void)cds::mediaFormatFromMime(type, described.mime);
    }
    return 0;
}
