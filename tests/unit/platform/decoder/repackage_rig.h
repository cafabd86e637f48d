// Plays a file through the stand-in repackager the way its one caller, the
// repackaged-media prefetcher, does: header through the I/O callbacks, then
// input requests served from the file in blocks, fed and pumped, until the
// repackager reports the end. Records every event, and holds every buffer it
// handed over until the repackager releases it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "decoder/bdvd_repackage.h"
#include "util/pes.h"

namespace repackage_rig {

inline std::string Media(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/media/" + name;
}

struct FileIo {
    FILE* file = nullptr;
    static u32 Read(void* buffer, u32 size, void* context) {
        return static_cast<u32>(std::fread(buffer, 1, size, static_cast<FileIo*>(context)->file));
    }
    static i64 Seek(i64 offset, int origin, void* context) {
        FILE* f = static_cast<FileIo*>(context)->file;
        const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
        if (fseeko(f, offset, whence) != 0) return -1;
        return ftello(f);
    }
    static int Bounds(i64* first, i64* last, void* context) {
        FILE* f = static_cast<FileIo*>(context)->file;
        const off_t at = ftello(f);
        *first = 0;
        if (fseeko(f, 0, SEEK_END) != 0) return -1;
        *last = ftello(f);
        return fseeko(f, at, SEEK_SET) == 0 ? 0 : -1;
    }
    bdvd_repackage_io io() { return {Read, Seek, Bounds, this}; }
};

struct Player {
    // What the caller does with output: how many bytes of each offer it takes
    // (0: all of them).
    u32 takeAtMost = 0;
    u32 blockSize = 32768;
    // Pieces (by file offset) the caller cannot read: stepped over unfed,
    // the rest of the request served behind them, as the prefetcher does.
    std::set<i64> unreadable;

    std::vector<u8> output;
    std::vector<u8> subtitles;
    std::vector<u32> subtitleStreams;  // one a subtitle event
    std::vector<int> events;
    std::vector<bdvd_repackage_callback_params> requests;
    std::set<void*> outstanding;  // buffers fed or memory given, not yet released
    int inputErrors = 0;
    bool finished = false;
    bool pendingRequest = false;
    bdvd_repackage_callback_params pending{};
    u64 bytesFed = 0;

    static void Callback(bdvd_repackage_api*, bdvd_repackage_callback_params* p, void* context) {
        auto* self = static_cast<Player*>(context);
        self->events.push_back(static_cast<int>(p->type));
        switch (p->type) {
            case BDVD_REPACKAGE_INPUT_REQUEST:
                self->pending = *p;
                self->pendingRequest = true;
                self->requests.push_back(*p);
                break;
            case BDVD_REPACKAGE_OUTPUT_DATA: {
                const u32 take =
                    self->takeAtMost ? std::min(self->takeAtMost, p->u.output.length) : p->u.output.length;
                self->output.insert(self->output.end(), p->u.output.data, p->u.output.data + take);
                p->u.output.consumed = take;
                break;
            }
            case BDVD_REPACKAGE_SUBTITLE_DATA:
                self->subtitles.insert(self->subtitles.end(), p->u.subtitle.data,
                                       p->u.subtitle.data + p->u.subtitle.length);
                self->subtitleStreams.push_back(p->u.subtitle.stream);
                p->u.subtitle.consumed = static_cast<i32>(p->u.subtitle.length);
                break;
            case BDVD_REPACKAGE_MEMORY_REQUEST:
                p->u.memory_request.memory = std::malloc(p->u.memory_request.size);
                self->outstanding.insert(p->u.memory_request.memory);
                break;
            case BDVD_REPACKAGE_BUFFER_RELEASED:
                EXPECT_EQ(self->outstanding.erase(p->u.buffer_released.data), 1u)
                    << "released a buffer not handed over";
                std::free(p->u.buffer_released.data);
                break;
            case BDVD_REPACKAGE_INPUT_ERROR:
                ++self->inputErrors;
                break;
            case BDVD_REPACKAGE_FINISHED:
                self->finished = true;
                break;
            default:
                break;
        }
    }

    // process until it answers 0 or the end comes; false when it never settles.
    bool Pump(bdvd_repackage_api* r, bool eoi, int* calls) {
        for (int i = 0; i < 100000; ++i) {
            ++*calls;
            const int rc = r->process(r, eoi);
            if (rc == 0 || finished) return true;
        }
        return false;
    }

    // The prefetcher's data loop over `path`. False on a hang (too many calls).
    bool Play(bdvd_repackage_api* r, const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        bool eoi = false;
        int calls = 0;
        bool ok = true;
        while (ok && !finished && calls < 2000000) {
            ok = Pump(r, eoi, &calls);
            if (!ok || finished) break;
            if (!pendingRequest) {
                if (eoi) break;  // idle at the end of the input with nothing to ask: a hang
                continue;
            }
            pendingRequest = false;
            i64 remaining = pending.u.input_request.size;
            if (fseeko(f, pending.u.input_request.offset, SEEK_SET) != 0) break;
            while (remaining > 0 && !eoi && !finished) {
                const u32 n = static_cast<u32>(std::min<i64>(blockSize, remaining));
                if (unreadable.count(ftello(f))) {
                    remaining -= n;
                    if (fseeko(f, n, SEEK_CUR) != 0) break;
                    continue;
                }
                void* buf = std::malloc(n);
                const size_t got = std::fread(buf, 1, n, f);
                if (got < n) eoi = true;
                if (got == 0) {
                    std::free(buf);
                    break;
                }
                outstanding.insert(buf);
                bytesFed += got;
                if (r->feed(r, buf, static_cast<u32>(got), 0) != 0) {
                    ADD_FAILURE() << "feed refused";
                    ok = false;
                    break;
                }
                remaining -= static_cast<i64>(got);
                ok = Pump(r, eoi, &calls);
            }
        }
        std::fclose(f);
        return ok && finished;
    }
};

// Opens the repackager over `path` as the prefetcher does (header parsed
// through the callbacks, then handed to the open).
struct Session {
    FileIo io;
    Player player;
    bdvd_repackage_header header{};
    bdvd_repackage_api* api = nullptr;
    int parseResult = -1;

    explicit Session(const std::string& path, bdvd_repackage_media_type type = bdvd_repackage_media_none) {
        io.file = std::fopen(path.c_str(), "rb");
        if (!io.file) return;
        bdvd_repackage_parse_params pp;
        bdvd_repackage_init_parse_params(&pp);
        const bdvd_repackage_io callbacks = io.io();
        pp.io = &callbacks;
        pp.stream_type = type;
        parseResult = bdvd_repackage_parse_header(&pp, &header);
        if (parseResult != 0) return;
        bdvd_repackage_bmedia_open_params op;
        bdvd_repackage_init_bmedia_open_params(&op);
        op.callback = Player::Callback;
        op.callback_context = &player;
        op.media_type = header.media_type;
        op.io = callbacks;
        op.header = &header;
        api = bdvd_repackage_api_bmedia_open(&op);
    }
    ~Session() {
        if (api) {
            api->stop(api);
            api->close(api);
        }
        if (io.file) std::fclose(io.file);
        for (void* p : player.outstanding) std::free(p);
    }
};

// One PES packet of the output.
struct Pes {
    u8 id = 0;
    u8 sub = 0;
    bool hasPts = false;
    u64 pts = 0;
    std::vector<u8> payload;
};

// Splits a PES output; false when it is not a clean run of packets.
inline bool SplitPes(const std::vector<u8>& bytes, std::vector<Pes>* out) {
    size_t at = 0;
    while (at < bytes.size()) {
        PesView v(std::span<const u8>(bytes).subspan(at));
        if (!v.prefixOk() || !v.complete() || v.packetLength() == 0) return false;
        if (at + v.packetBytes() > bytes.size()) return false;
        Pes p;
        p.id = v.streamId();
        p.hasPts = v.hasPts();
        p.pts = v.pts();
        PesView whole(std::span<const u8>(bytes).subspan(at, v.packetBytes()));
        const auto payload = whole.payload();
        p.payload.assign(payload.begin(), payload.end());
        if (p.id == 0xBD && !p.payload.empty()) {
            p.sub = p.payload[0];
            p.payload.erase(p.payload.begin());
        }
        out->push_back(std::move(p));
        at += v.packetBytes();
    }
    return true;
}

}  // namespace repackage_rig
