// xsub_fuzz's seeds: every packet of the fixture AVI's DXSB track (as
// ffprobe gives its bytes), in both forms and both modes, and the tests'
// writer's packets: every code length, the fill code, a short 16-bit run, a
// run past the line end, a cut field, corrupted time texts and every header
// limit. Byte 0 of each seed is the target's flags byte.
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/xsub_packet_writer.h"
#include "oracles/ffmpeg_xsub_oracle.h"

namespace {

using Bytes = std::vector<u8>;

int written = 0;

void Write(const std::string& dir, u8 flags, const Bytes& packet) {
    Bytes input{flags};
    input.insert(input.end(), packet.begin(), packet.end());
    const std::string path = dir + "/seed_" + std::to_string(written++);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
}

// The plain form as flags 0 and 2, its alpha form as 1 and 3.
void WriteBothForms(const std::string& dir, const Bytes& plain) {
    Write(dir, 0, plain);
    Write(dir, 2, plain);
    const Bytes alpha = xsub::InsertAlpha(plain, {0, 128, 255, 64});
    Write(dir, 1, alpha);
    Write(dir, 3, alpha);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xsub_fuzz_seeds OUTDIR XSUB_AVI\n");
        return 2;
    }
    const std::string dir = argv[1];
    try {
        for (const ffxsub::Packet& p : ffxsub::ReadTrack(argv[2]).packets) WriteBothForms(dir, p.data);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xsub_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    const xsub::Bitmap sample = xsub::SampleBitmap();
    WriteBothForms(dir, xsub::FromBitmap(sample, 10, 20).Bytes());
    WriteBothForms(dir, xsub::FromBitmap(sample, 0, 0, true).Bytes());
    using C = xsub::Code;
    // A short 16-bit run, a run past the line end, and a field cut short.
    WriteBothForms(dir, xsub::FromLines(40, 2, {{C{5, 1, 4}}}, {{C{50, 2, 3}}}).Bytes());
    WriteBothForms(dir, xsub::FromLines(8, 2, {{C{12, 1, 2}}}, {{C{8, 3, 2}}}).Bytes());
    xsub::Packet cut = xsub::FromBitmap(sample);
    cut.bottom.resize(cut.bottom.size() / 2);
    WriteBothForms(dir, cut.Bytes());
    for (const xsub::CorruptTime& t : xsub::kCorruptTimes) {
        xsub::Packet p = xsub::FromBitmap(xsub::Bitmap(16, 3, 1));
        p.duration = xsub::DurationText(t.time, xsub::TimeText(3000));
        WriteBothForms(dir, p.Bytes());
    }
    for (const xsub::Limit& l : xsub::kHeaderLimits) {
        xsub::Packet p = xsub::FromBitmap(xsub::Bitmap(16, 3, 2));
        p[l.word] = l.firstBad;
        WriteBothForms(dir, p.Bytes());
        p[l.word] = l.lastGood;
        WriteBothForms(dir, p.Bytes());
    }
    return 0;
}
