// The recorded-disc fuzz targets' seeds, from the fixture writers' encoders,
// each in the layout its target reads: clip information (an EP map of two
// streams with a bridge part, a TU map, a clip whose program changes
// mid-clip) alone and with a copy; a real and a virtual playlist with
// marks; info.bdav with makers private data; thumbnail indexes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bdav_clpi_file.h"
#include "bdav_info_file.h"
#include "bdav_playlist_file.h"
#include "bdav_tidx_file.h"

namespace {

using namespace bdavclpi;

// The control byte comes first and the copy follows the primary with no length or separator
// between them. The targets cut what follows the control byte in half, so a copy must be as long
// as its primary for both to come out whole.
void Write(const std::string& dir, const std::string& name, u8 control, const Bytes& primary,
           const Bytes* copy = nullptr) {
    Bytes seed{control};
    seed.insert(seed.end(), primary.begin(), primary.end());
    if (copy) seed.insert(seed.end(), copy->begin(), copy->end());
    if (FILE* f = std::fopen((dir + "/" + name).c_str(), "wb")) {
        std::fwrite(seed.data(), 1, seed.size(), f);
        std::fclose(f);
    }
}

std::vector<Clip> Clips() {
    Clip bridge;
    bridge.appType = 2;
    bridge.atcs = {Atc{0, 0, {Stc{0x1001, 0, 0x1000, 0x20000}}},
                   Atc{0x300, 1, {Stc{0x1001, 0x300, 0x30000, 0x40000}}}};
    std::vector<Entry> entries;
    // The second value runs from 0x10 to 0x10 + 11 * 0x40 = 0x2D0, just below the 0x300 where the
    // second Atc starts; the third wraps after 7, so entries 8 to 11 carry 0 to 3.
    for (u32 i = 0; i < 12; ++i)
        entries.push_back({0x1000 + i * 0x1000, 0x10 + i * 0x40, static_cast<u8>(i % 8)});
    bridge.epStreams = {EpStream{0x1011, 1, Grouped(entries)},
                        EpStream{0x1012, 1, Grouped({{0x30000, 0x300}})}};
    // Two groups, because bdav_clpi_fuzz reads the stream groups only when a program sequence has
    // at least two.
    bridge.programs[0].groups = {{0}, {0}};

    Clip tu;
    tu.cpiType = 2;
    tu.tu = {{5, {0, 0x20, 0x40}}};

    Clip programs;
    programs.programs = {
        Program{0, 0x100, {Stream{0x1011, 0x02, {0x31, 0}}, Stream{0x1100, 0x81, {0x31, 0}}}, {}},
        Program{0x100, 0x100, {Stream{0x1012, 0x1B, {0x31, 0x45, 0x61, 0}}}, {}}};
    // The entries of 0x1011 (0 and 0x50) lie before the program change at 0x100, those of 0x1012
    // (0x100 and 0x150) from it on.
    programs.epStreams = {EpStream{0x1011, 1, Grouped({{0x10000, 0}, {0x11000, 0x50}})},
                          EpStream{0x1012, 1, Grouped({{0x40000, 0x100}, {0x41000, 0x150}})}};
    return {bridge, tu, programs};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    // Made up front, since fopen creates no folders and Write skips a file it cannot open.
    for (const char* t : {"bdav_clpi_fuzz", "bdav_playlist_fuzz", "bdav_info_fuzz", "bdav_tidx_fuzz"})
        std::filesystem::create_directories(out + "/" + t);
    const std::string dir = out + "/bdav_clpi_fuzz";
    int n = 0;
    for (const Clip& c : Clips()) {
        const Bytes file = File(c);
        Write(dir, "clip" + std::to_string(n), 0x00, file);
        // 0x81 sets bit 7, which asks for the split, and picks STC id 1; the plain seed's 0x00
        // picks id 0 and leaves the file whole.
        Write(dir, "clip" + std::to_string(n) + "-copy", 0x81, file, &file);
        ++n;
    }
    bdavpls::Playlist real;
    real.marks = {bdavpls::Mark{1, 0, 900, 3, "a"}, bdavpls::Mark{2, 0, 100, 4, "b"}};
    // Copied before the additions, so the real playlist keeps only its marks while the virtual one
    // has these, a further item and a sub item.
    bdavpls::Playlist edited = real;
    edited.isVirtual = true;
    bdavpls::PlayItem bridge;
    bridge.condition = 3;
    edited.items.push_back(bridge);
    edited.subs = {bdavpls::SubPlayItem{}};
    Write(out + "/bdav_playlist_fuzz", "rpls", 0x00, bdavpls::File(real));
    Write(out + "/bdav_playlist_fuzz", "vpls", 0x01, bdavpls::File(edited));
    bdavinfo::Info info;
    info.playlists = {"00001.rpls", "00002.vpls"};
    info.withMakers = true;
    info.makers = {bdavinfo::Maker{1, 2, {1, 2, 3}}};
    const Bytes infoFile = bdavinfo::File(info);
    Write(out + "/bdav_info_fuzz", "info", 0x00, infoFile);
    // In this target bit 0 asks for the split, not bit 7 as for clips.
    Write(out + "/bdav_info_fuzz", "info-copy", 0x01, infoFile, &infoFile);
    bdavtidx::Family family;
    family.first = {{1, 0, Bytes(100, 1)}, {2, 2, Bytes(16384, 2)}};
    family.second = {{3, 1, Bytes(50, 3)}};
    const Bytes index = bdavtidx::Index(family);
    // Written without Write, because bdav_tidx_fuzz takes its whole input as the index and a
    // control byte would shift it.
    if (FILE* f = std::fopen((out + "/bdav_tidx_fuzz/menu").c_str(), "wb")) {
        std::fwrite(index.data(), 1, index.size(), f);
        std::fclose(f);
    }
    return 0;
}
