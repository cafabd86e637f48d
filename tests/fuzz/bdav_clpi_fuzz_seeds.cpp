// bdav_clpi_fuzz's own seeds: recorded-disc clip-information files of the
// fixture writers' clip encoder (an EP map of two streams with a bridge
// part, a TU map, a clip whose program changes mid-clip), alone and with a
// copy, each behind the target's control byte.
#include <cstdio>
#include <string>
#include <vector>

#include "bdav_clpi_file.h"

namespace {

using namespace bdavclpi;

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
    for (u32 i = 0; i < 12; ++i)
        entries.push_back({0x1000 + i * 0x1000, 0x10 + i * 0x40, static_cast<u8>(i % 8)});
    bridge.epStreams = {EpStream{0x1011, 1, Grouped(entries)},
                        EpStream{0x1012, 1, Grouped({{0x30000, 0x300}})}};
    bridge.programs[0].groups = {{0}, {0}};

    Clip tu;
    tu.cpiType = 2;
    tu.tu = {{5, {0, 0x20, 0x40}}};

    Clip programs;
    programs.programs = {
        Program{0, 0x100, {Stream{0x1011, 0x02, {0x31, 0}}, Stream{0x1100, 0x81, {0x31, 0}}}, {}},
        Program{0x100, 0x100, {Stream{0x1012, 0x1B, {0x31, 0x45, 0x61, 0}}}, {}}};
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
    const std::string dir = argv[1];
    int n = 0;
    for (const Clip& c : Clips()) {
        const Bytes file = File(c);
        Write(dir, "clip" + std::to_string(n), 0x00, file);
        Write(dir, "clip" + std::to_string(n) + "-copy", 0x81, file, &file);
        ++n;
    }
    return 0;
}
