// mst_pes_fuzz's own seeds: PES packets of the two streams it registers,
// carrying text records as the stand-in repackager writes them (0xBD plain
// UTF-8 lines, 0xC0 an ASS script header and Matroska's event columns),
// whole and cut inside their headers.
#include <cstdio>
#include <string>
#include <vector>

#include "decoder/repackage_text_records.h"
#include "fixtures/bd_pes_writer.h"

namespace {

using Bytes = std::vector<u8>;

// Stops after the Events section's Format line, since the events travel in the packets' own text
// records.
const std::string kScript =
    "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 384\r\nPlayResY: 288\r\n\r\n"
    "[V4+ Styles]\r\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
    "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
    "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\r\n"
    "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\r\n\r\n"
    "[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";

Bytes Bytes_(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Packet(u8 id, int pts, u32 durationMs, const std::string& text, bool header) {
    Bytes payload;
    standin::AppendTextRecords(header ? Bytes_(kScript) : Bytes{}, durationMs, Bytes_(text), &payload);
    bdpes::Header h;
    h.streamId = id;
    h.pts = pts;
    return bdpes::Packet(payload, h);
}

// Follows the layout the fuzz target reads, with each cut as two big-endian bytes (300 becomes
// 0x01 0x2C). Pass at most 16 cuts: the target takes the count modulo 17, so 17 would read as none
// and the cut bytes would be fed as PES data.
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
    const char* const lines[] = {"One line", "Two\\Nlines", "<i>Markup</i>\r\nand CR LF",
                                 "caf\xc3\xa9 \xe2\x82\xac \xff invalid"};
    // Eight commas precede the text, so the one in "Top, with commas" belongs to the text itself.
    const char* const events[] = {"0,0,Default,,0,0,0,,{\\an8}Top, with commas",
                                  "1,0,Default,,0,0,0,,Two\\Nlines {\\i1}later{\\i0}"};
    Bytes stream;
    for (int i = 0; i < 6; ++i) {
        // Even turns give UTF-8 and odd ones ASS: i = 3 takes events[1] with pts 2500. Each ASS
        // packet repeats the script header.
        const Bytes p = i % 2 ? Packet(0xC0, 1000 + 500 * i, 1500, events[i / 2 % 2], true)
                              : Packet(0xBD, 1000 + 500 * i, 1500, lines[i / 2], false);
        stream.insert(stream.end(), p.begin(), p.end());
    }
    // The target registers only 0xBD and 0xC0, so this packet's stream is one the manager was not
    // told of.
    const Bytes other = Packet(0xE0, 2000, 10, "video", false);
    stream.insert(stream.end(), other.begin(), other.end());
    Write(dir + "/whole", 0, {}, stream);
    // The cut calls end at bytes 7, 37, 39 and 79, the first inside the nine fixed bytes of a PES
    // header.
    Write(dir + "/cut_in_headers", 0, {7, 30, 2, 40}, stream);
    Write(dir + "/ssa_active_cut_in_records", 4, {20, 9, 1, 300}, stream);
    // Three one-byte calls split the 00 00 01 prefix, so the last call begins at the stream id.
    Write(dir + "/hidden_other_stream", 4 | 1, {1, 1, 1}, stream);
    Write(dir + "/small_budget_no_time", 8 | 16, {20, 20, 20}, stream);
    return 0;
}
