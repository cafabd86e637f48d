// mst_pes_fuzz's own seeds: PES packets of the two streams it registers,
// with the test plug-in's payloads, whole and cut inside their headers.
#include <cstdio>
#include <string>
#include <vector>

#include "doubles/mst_test_plugin.h"
#include "fixtures/bd_pes_writer.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Packet(u8 id, int pts, char command, u32 duration, const std::string& label) {
    bdpes::Header h;
    h.streamId = id;
    h.pts = pts;
    return bdpes::Packet(msttest::Payload(command, duration, 0xFFFF0000, label), h);
}

void Write(const std::string& path, u8 flags, const std::vector<u16>& cuts, const Bytes& pes) {
    Bytes input{flags, static_cast<u8>(cuts.size())};
    for (u16 cut : cuts) input.insert(input.end(), {static_cast<u8>(cut >> 8), static_cast<u8>(cut)});
    input.insert(input.end(), pes.begin(), pes.end());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mst_pes_fuzz_seeds OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    Bytes stream;
    for (int i = 0; i < 6; ++i) {
        const Bytes p =
            Packet(i % 2 ? 0xC0 : 0xBD, 1000 + 500 * i, "DDRDPS"[i], 1500, "seed" + std::to_string(i));
        stream.insert(stream.end(), p.begin(), p.end());
    }
    const Bytes other = Packet(0xE0, 2000, 'D', 10, "video");
    stream.insert(stream.end(), other.begin(), other.end());
    Write(dir + "/whole", 0, {}, stream);
    Write(dir + "/cut_in_headers", 0, {7, 30, 2, 40}, stream);
    Write(dir + "/hidden_other_stream", 4 | 1, {1, 1, 1}, stream);
    Write(dir + "/small_budget_no_time", 8 | 16, {20, 20, 20}, stream);
    return 0;
}
