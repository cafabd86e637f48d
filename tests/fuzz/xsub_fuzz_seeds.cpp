// xsub_fuzz's seeds: every packet of the fixture AVI's XSUB track, and the
// tests' writer's packets (every code length, the fill code, a 16-bit code
// with a short run, a run past the line end, a field cut short, the alpha
// form, corrupt time texts, every header limit), each behind the byte that
// hands it to the plug-in.
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/xsub_packet_writer.h"
#include "oracles/ffmpeg_xsub_oracle.h"

namespace {

int written = 0;

// choice: bit 0 the alpha form, the rest the video size's index.
void WritePlugin(const std::string& dir, const std::string& name, u8 choice, const std::vector<u8>& packet) {
    std::vector<u8> input{static_cast<u8>(1 | choice << 1)};
    input.insert(input.end(), packet.begin(), packet.end());
    if (FILE* f = std::fopen((dir + "/plugin-" + name).c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
        ++written;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xsub_fuzz_seeds OUTDIR XSUB.AVI\n");
        return 2;
    }
    const std::string dir = argv[1];
    try {
        const ffxsub::Track t = ffxsub::ReadTrack(argv[2]);
        for (std::size_t i = 0; i < t.packets.size(); ++i) {
            // 720 x 576 and 1280 x 720 (the fuzz target's sizes 0 and 3).
            WritePlugin(dir, "avi" + std::to_string(i), 0, t.packets[i].data);
            WritePlugin(dir, "avi" + std::to_string(i) + "-720p", 3 << 1, t.packets[i].data);
        }
        if (t.packets.empty()) throw std::runtime_error(std::string("no XSUB packet in ") + argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xsub_fuzz_seeds: %s\n", e.what());
        return 1;
    }

    using xsub::Code;
    using xsub::Line;
    const xsub::Packet sample = xsub::FromBitmap(xsub::SampleBitmap());
    WritePlugin(dir, "sample", 0, sample.Bytes());
    WritePlugin(dir, "sample-fill", 0, xsub::FromBitmap(xsub::SampleBitmap(), 0, 0, true).Bytes());
    WritePlugin(dir, "sample-alpha", 1, xsub::InsertAlpha(sample.Bytes(), {0, 128, 255, 64}));
    const std::vector<Line> codes = {{{1, 1, 1}, {4, 2, 2}, {16, 3, 3}, {64, 1, 4}, {5, 2, 4}, {0, 3, 4}}};
    WritePlugin(dir, "codes", 0, xsub::FromLines(100, 2, codes, codes).Bytes());
    const std::vector<Line> past = {{{6, 1, 2}, {3, 2, 1}}};
    WritePlugin(dir, "past-the-line", 0, xsub::FromLines(8, 2, past, past).Bytes());
    xsub::Packet cut = xsub::FromLines(8, 4, {{{8, 1, 2}}, {{8, 2, 2}}}, {{{8, 3, 2}}, {{8, 1, 2}}});
    cut.bottom.pop_back();
    WritePlugin(dir, "bottom-cut", 0, cut.Bytes());
    for (const xsub::CorruptTime& c : xsub::kCorruptTimes) {
        xsub::Packet p = sample;
        p.duration = xsub::DurationText(c.time, xsub::TimeText(3000));
        WritePlugin(dir, std::string("time-") + c.check + "-" + std::to_string(written), 0, p.Bytes());
    }
    for (const xsub::Limit& l : xsub::kHeaderLimits) {
        xsub::Packet p = sample;
        p[l.word] = l.lastGood;
        WritePlugin(dir, std::string("limit-") + std::to_string(written), 2 << 1, p.Bytes());
        p[l.word] = l.firstBad;
        WritePlugin(dir, std::string("past-limit-") + std::to_string(written), 0, p.Bytes());
    }
    std::printf("xsub_fuzz_seeds: %d seeds in %s\n", written, dir.c_str());
    return 0;
}
