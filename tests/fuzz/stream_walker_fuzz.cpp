// The stand-in decoder's stream walker over arbitrary bytes: every framing,
// fed in pieces the input itself chooses, into the PES assembler and every
// picture and frame reader, as a playback channel would.
//
// Below 1,000 inputs a second (180 to 240 alone): the time is the readers'
// own: every PES payload goes through all eight picture and frame readers
// (three video, five audio codecs), which is what the target is for.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "decoder/decode_es.h"
#include "decoder/decode_pes.h"
#include "decoder/decode_walker.h"
#include "quiet_log.h"

using namespace standin::decode;

namespace {

struct Reader : EsSink {
    std::unique_ptr<EsScanner> scanner;
    void unitStart(const EsUnit&) override {}
    void unitBytes(u32) override {}
};

struct Everything : WalkerSink, PesSink {
    std::vector<Reader> readers;
    PesAssembler assembler;
    u16 pid = 0;

    Everything() {
        for (auto codec : {bdvd_video_codec_mpeg2, bdvd_video_codec_avc, bdvd_video_codec_vc1}) {
            readers.emplace_back();
            readers.back().scanner = MakeVideoScanner(codec);
        }
        for (auto format : {bdvd_audio_format_ac3, bdvd_audio_format_mpeg, bdvd_audio_format_lpcm_dvd,
                            bdvd_audio_format_lpcm_bd, bdvd_audio_format_dts}) {
            readers.emplace_back();
            readers.back().scanner = MakeAudioScanner(format);
        }
    }
    void transportPayload(u16 p, bool start, std::span<const u8> payload) override {
        // Follow the first PID seen, as a decoder follows its selected one.
        if (pid == 0) pid = p;
        if (p == pid) assembler.transport(start, payload, *this);
    }
    void programPes(const PesHeader& h, std::span<const u8> packet) override {
        pesStart(h);
        auto payload = packet.subspan(h.header_bytes);
        if (h.stream_id == kPrivateStream1 && !payload.empty())
            payload = payload.subspan(std::min<size_t>(PrivateStreamHeaderBytes(payload[0]), payload.size()));
        pesPayload(payload);
        pesEnd(true);
    }
    void elementary(std::span<const u8> bytes) override {
        pesStart(PesHeader{});
        pesPayload(bytes);
        pesEnd(true);
    }
    void pesStart(const PesHeader& h) override {
        for (auto& r : readers) r.scanner->pesStart(h.has_pts, h.pts);
    }
    void pesPayload(std::span<const u8> b) override {
        for (auto& r : readers) r.scanner->data(b, r);
    }
    void pesEnd(bool) override {
        for (auto& r : readers) r.scanner->pesEnd(r);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 2) return 0;
    // First byte: framing; second: the piece size the rest is fed in.
    const Framing framings[] = {Framing::SourcePackets, Framing::Transport, Framing::Program,
                                Framing::Elementary};
    const Framing framing = framings[data[0] % 4];
    const size_t piece = 1 + data[1] * 37u;
    std::span<const u8> rest(data + 2, size - 2);
    StreamWalker walker(framing);
    Everything sink;
    // Each piece is copied so that a read past its end is caught.
    for (size_t at = 0; at < rest.size(); at += piece) {
        const auto part = rest.subspan(at, std::min(piece, rest.size() - at));
        std::vector<u8> copy(part.begin(), part.end());
        walker.feed(copy, sink);
    }
    sink.assembler.reset(sink);
    walker.reset();
    return 0;
}
