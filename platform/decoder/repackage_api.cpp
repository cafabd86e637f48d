// The platform's repackager calls: parse a header, open a demuxer or a
// multiplexer. Bytes come through the caller's I/O callbacks (on the
// caller's thread, inside these calls) or from the named file, opened
// through the OS layer (repackage_by_name.h). An input that
// begins with the control header goes to the scripted engine, before the
// demuxer looks at it; the multiplexer is the scripted engine's.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "decoder/bdvd_repackage.h"
#include "decoder/repackage_control_script.h"
#include "repackage_by_name.h"
#include "repackage_fed.h"
#include "repackage_libav.h"
#include "repackage_object.h"

namespace standin {
namespace {

static_assert(sizeof(bdvd_repackage_header) == BDVD_REPACKAGE_HEADER_BYTES);
static_assert(sizeof(bdvd_repackage_sub_stream_info) == 200);
static_assert(offsetof(bdvd_repackage_header, segment_count) == 3656);
static_assert(offsetof(bdvd_repackage_header, header_data_count) == 4240);

class IoSource final : public MediaSource {
public:
    explicit IoSource(const bdvd_repackage_io& io) : io_{io} {}
    int Read(u8* out, int size) override {
        if (size <= 0) return 0;
        const u32 n = io_.read(out, static_cast<u32>(size), io_.context);
        return n > static_cast<u32>(size) ? -1 : static_cast<int>(n);  // never more than asked
    }
    i64 Seek(i64 offset) override { return io_.seek ? io_.seek(offset, 0, io_.context) : -1; }
    i64 Size() override {
        if (!io_.bounds) return -1;
        i64 first = 0, last = 0;
        return io_.bounds(&first, &last, io_.context) == 0 && last >= 0 ? last : -1;
    }

private:
    bdvd_repackage_io io_;
};

// The source a parse or an open reads: the callbacks when given, else the
// file by its name.
std::unique_ptr<MediaSource> SourceOf(const bdvd_repackage_io* io, const char* fileName) {
    if (io && io->read) return std::make_unique<IoSource>(*io);
    return OpenByName(fileName);
}

int Parse(MediaSource* source, bdvd_repackage_media_type wanted, bdvd_repackage_header* header) {
    LibavInput input;
    if (!input.Open(source)) return -1;
    return FillHeader(input, source, wanted, header);
}

// The demuxer over the header given, else the one parsed here. Null on a
// failure, with a log line.
Repackager* OpenDemuxer(const bdvd_repackage_bmedia_open_params& p) {
    std::unique_ptr<MediaSource> source;
    if ((p.io.read) || p.file_name) source = SourceOf(p.io.read ? &p.io : nullptr, p.file_name);
    bdvd_repackage_header header{};
    if (p.header) {
        header = *p.header;
    } else if (!source || Parse(source.get(), p.media_type, &header) != 0) {
        RepackageLog("bdvd_repackage_open: no header to play with\n");
        return nullptr;
    }
    const i64 size = source ? source->Size() : -1;
    return OpenLibavEngine(p, header, size);
}

}  // namespace
}  // namespace standin

extern "C" {

void bdvd_repackage_init_bmedia_open_params(bdvd_repackage_bmedia_open_params* params) {
    if (params) std::memset(params, 0, sizeof *params);
}

void bdvd_repackage_init_multiplex_open_params(bdvd_repackage_multiplex_open_params* params) {
    if (params) std::memset(params, 0, sizeof *params);
}

void bdvd_repackage_init_parse_params(bdvd_repackage_parse_params* params) {
    if (params) std::memset(params, 0, sizeof *params);
}

bdvd_result bdvd_repackage_parse_header(const bdvd_repackage_parse_params* params,
                                        bdvd_repackage_header* header) {
    if (!params || !header) return -1;
    if (standin::RepackageScriptDetect(params->io, params->file_name))
        return standin::RepackageScriptParseHeader(params, header);
    std::memset(header, 0, sizeof *header);
    auto source = standin::SourceOf(params->io, params->file_name);
    if (!source) {
        standin::RepackageLog("bdvd_repackage_parse_header: no input\n");
        return -1;
    }
    const int rc = standin::Parse(source.get(), params->stream_type, header);
    if (rc != 0) {
        std::memset(header, 0, sizeof *header);
        standin::RepackageLog("bdvd_repackage_parse_header: not a container the repackager plays\n");
        return -1;
    }
    return 0;
}

bdvd_repackage_api* bdvd_repackage_api_bmedia_open(const bdvd_repackage_bmedia_open_params* params) {
    if (!params) return nullptr;
    if (standin::RepackageScriptDetect(params->io.read ? &params->io : nullptr, params->file_name))
        return standin::RepackageScriptOpen(params);
    if (standin::IsFedOpen(*params)) return standin::OpenFedEngine(*params);
    standin::Repackager* r = standin::OpenDemuxer(*params);
    return r ? r->api() : nullptr;
}

bdvd_repackage_api* bdvd_repackage_api_multiplex_open(const bdvd_repackage_multiplex_open_params* params) {
    return standin::RepackageScriptMultiplexOpen(params);
}

}  // extern "C"
