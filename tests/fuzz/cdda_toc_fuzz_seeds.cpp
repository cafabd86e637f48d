// Writes cdda_toc_fuzz's seeds: for each CUE sheet given, the virtual
// drive's full-TOC and CD-Text responses of that disc in the target's input
// layout (a 2-byte big-endian TOC length, the TOC, the CD-Text).
//   cdda_toc_fuzz_seeds OUTDIR SHEET.cue...
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drive/drive_control.h"
#include "drive/loader.h"
#include "sys/sys.h"

namespace {

// The whole response of a format: its header's length, then that much.
std::vector<u8> Response(LOADER_HANDLE h, u32 format) {
    u8 header[4] = {};
    if (LoaderGetTOC(h, format, 0, LOADER_TOC_FORM_MMC, header, 4) != LOADER_SUCCESS) return {};
    std::vector<u8> r((header[0] << 8 | header[1]) + 2u);
    if (LoaderGetTOC(h, format, 0, LOADER_TOC_FORM_MMC, r.data(), static_cast<u32>(r.size())) !=
        LOADER_SUCCESS)
        return {};
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR SHEET.cue...\n", argv[0]);
        return 2;
    }
    char root[] = "/tmp/cdda_toc_seeds_XXXXXX";
    if (!mkdtemp(root)) return 1;
    SysSetRootDir(root);
    DriveSetTimings(0, 0, 0);
    LOADER_HANDLE h = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
    if (!h || LoaderStart(h) != LOADER_SUCCESS) return 1;
    int written = 0;
    for (int i = 2; i < argc; ++i) {
        if (DriveInsertDisc(argv[i]) != DRIVE_OK) continue;
        const std::vector<u8> toc = Response(h, LOADER_TOC_FORMAT_FULL);
        const std::vector<u8> text = Response(h, LOADER_TOC_FORMAT_CDTEXT);
        if (toc.empty() || toc.size() > 0xFFFF) continue;
        std::ofstream out(std::string(argv[1]) + "/" + std::filesystem::path(argv[i]).stem().string(),
                          std::ios::binary);
        const char length[2] = {static_cast<char>(toc.size() >> 8), static_cast<char>(toc.size())};
        out.write(length, 2);
        out.write(reinterpret_cast<const char*>(toc.data()), static_cast<std::streamsize>(toc.size()));
        out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size()));
        ++written;
    }
    DriveEject();
    LoaderDestroy(h);
    SysSetRootDir("");
    std::filesystem::remove_all(root);
    return written > 0 ? 0 : 1;
}
