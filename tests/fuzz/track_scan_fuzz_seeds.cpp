// Writes track_scan_fuzz's seeds into the folder given: for each media file
// named after it, the engine's record of the header the repackager parses,
// behind the target's option bytes (a local item, no preferred languages;
// and for a file with subtitles, the same as an HTTP item).
#include <cstdio>
#include <fstream>
#include <string>

#include "decoder/bdvd_repackage.h"
#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"

namespace {

void Write(const std::string& path, unsigned char first, const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO& record) {
    std::ofstream out(path, std::ios::binary);
    const char options[9] = {static_cast<char>(first)};
    out.write(options, sizeof options);
    out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR MEDIA...\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        bdvd_repackage_parse_params params;
        bdvd_repackage_init_parse_params(&params);
        params.file_name = argv[i];
        static bdvd_repackage_header header;
        static _tagPE_ICONFIGURE_MEDIA_STREAM_INFO record;
        record = {};
        if (bdvd_repackage_parse_header(&params, &header) != 0 ||
            cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_media_info(&header, &record) != 0) {
            std::fprintf(stderr, "%s: no header\n", argv[i]);
            return 1;
        }
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        Write(dir + "/" + name, 0, record);
        Write(dir + "/" + name + "-http", 1, record);
    }
    return 0;
}
