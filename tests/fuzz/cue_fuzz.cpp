// The drive's CUE sheet reader on arbitrary sheets, next to a small BIN file
// that sheets may name.
//
// Below 1,000 inputs a second (about 400 alone): the sheet reader fills a
// 1 MiB buffer before it reads each sheet, and the fresh pages of that buffer
// are two thirds of an input's time; the target itself only writes the sheet.
// The reader's buffer is the place to win it back, not this target.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "drive/disc.h"
#include "quiet_log.h"
#include "scratch_folder.h"

namespace {

std::string Directory() {
    static const std::string dir = [] {
        const std::string d = fuzz::ScratchFolder("cue_fuzz");
        if (FILE* bin = std::fopen((d + "/a.bin").c_str(), "wb")) {
            static const unsigned char sector[2352] = {};
            for (int i = 0; i < 8; ++i) std::fwrite(sector, 1, sizeof sector, bin);
            std::fclose(bin);
        }
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    const std::string path = Directory() + "/disc.cue";
    FILE* cue = std::fopen(path.c_str(), "wb");
    if (!cue) return 0;
    std::fwrite(data, 1, size, cue);
    std::fclose(cue);
    std::unique_ptr<drive::Disc> disc;
    drive::OpenCueDisc(path, disc);
    return 0;
}
