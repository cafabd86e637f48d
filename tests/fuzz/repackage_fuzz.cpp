// libFuzzer target: the stand-in repackager on an arbitrary file, as its
// caller drives it: the header parsed through the I/O callbacks, then a play
// whose input requests are answered from the same bytes. Containers are
// untrusted: whatever the bytes, the header's counts stay within its tables,
// the output is whole PES packets (whole transport packets for a transport
// stream), the play ends, and every buffer fed comes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <span>
#include <vector>

#include "decoder/bdvd_repackage.h"
#include "decoder/repackage_control_script.h"
#include "os/os.h"
#include "quiet_log.h"
#include "util/pes.h"

namespace {

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    static u32 Read(void* out, u32 n, void* c) {
        auto* m = static_cast<Memory*>(c);
        const size_t k = std::min<size_t>(n, m->size - m->at);
        std::memcpy(out, m->data + m->at, k);
        m->at += k;
        return static_cast<u32>(k);
    }
    static i64 Seek(i64 offset, int origin, void* c) {
        auto* m = static_cast<Memory*>(c);
        const i64 base = origin == 0 ? 0 : origin == 1 ? static_cast<i64>(m->at) : static_cast<i64>(m->size);
        const i64 to = base + offset;
        if (to < 0 || to > static_cast<i64>(m->size)) return -1;
        m->at = static_cast<size_t>(to);
        return to;
    }
    static int Bounds(i64* first, i64* last, void* c) {
        *first = 0;
        *last = static_cast<i64>(static_cast<Memory*>(c)->size);
        return 0;
    }
};

struct Caller {
    std::vector<u8> output;
    std::set<void*> outstanding;
    bool finished = false;
    bool requested = false;
    i64 offset = 0;
    u32 size = 0;
    static void Event(bdvd_repackage_api*, bdvd_repackage_callback_params* p, void* c) {
        auto* me = static_cast<Caller*>(c);
        switch (p->type) {
            case BDVD_REPACKAGE_INPUT_REQUEST:
                me->requested = true;
                me->offset = p->u.input_request.offset;
                me->size = p->u.input_request.size;
                break;
            case BDVD_REPACKAGE_OUTPUT_DATA:
                me->output.insert(me->output.end(), p->u.output.data, p->u.output.data + p->u.output.length);
                p->u.output.consumed = p->u.output.length;
                break;
            case BDVD_REPACKAGE_BUFFER_RELEASED:
                if (me->outstanding.erase(p->u.buffer_released.data) != 1) std::abort();
                std::free(p->u.buffer_released.data);
                break;
            case BDVD_REPACKAGE_FINISHED:
                me->finished = true;
                break;
            default:
                break;
        }
    }
};

bool WholePes(const std::vector<u8>& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const PesView v(std::span<const u8>(bytes).subspan(at));
        if (!v.prefixOk() || !v.complete() || v.packetLength() == 0 || at + v.packetBytes() > bytes.size())
            return false;
        at += v.packetBytes();
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    // The scripted engine does what its text says, however long: a test
    // tool, not a reader of outside files.
    constexpr size_t kControlMagic = sizeof standin::kRepackageControlScriptMagic - 1;
    if (size >= kControlMagic && std::memcmp(data, standin::kRepackageControlScriptMagic, kControlMagic) == 0)
        return 0;
    static const bool attached = [] {
        OS_SetClock(OS_CLOCK_REAL);
        OS_ThreadAttach("fuzz");
        return true;
    }();
    (void)attached;
    Memory m{data, size};
    const bdvd_repackage_io io{Memory::Read, Memory::Seek, Memory::Bounds, &m};
    bdvd_repackage_parse_params pp;
    bdvd_repackage_init_parse_params(&pp);
    pp.io = &io;
    bdvd_repackage_header h{};
    if (bdvd_repackage_parse_header(&pp, &h) != 0) return 0;
    if (h.stream_count > BDVD_REPACKAGE_MAX_STREAMS || h.segment_count > BDVD_REPACKAGE_MAX_SEGMENTS ||
        h.audio_count + h.video_count + h.subtitle_count > h.stream_count)
        std::abort();
    for (u32 i = 0; i < h.segment_count; ++i)
        if (h.segments[i].value[1] + h.segments[i].value[2] > size) std::abort();  // a font outside the file

    Caller caller;
    bdvd_repackage_bmedia_open_params op;
    bdvd_repackage_init_bmedia_open_params(&op);
    op.callback = Caller::Event;
    op.callback_context = &caller;
    op.io = io;
    op.header = &h;
    op.media_type = h.media_type;
    bdvd_repackage_api* r = bdvd_repackage_api_bmedia_open(&op);
    if (!r) return 0;
    if (r->start(r) != 0) std::abort();
    bool eoi = false;
    // Each call moves the play on; a play that needs more than this for a
    // file of at most a few hundred KiB hangs.
    for (int calls = 0; !caller.finished; ++calls) {
        if (calls > 200000) std::abort();
        const int rc = r->process(r, eoi);
        if (rc != 0 || caller.finished) continue;
        if (!caller.requested) {
            if (eoi) std::abort();  // idle at the end with nothing asked
            eoi = true;
            continue;
        }
        caller.requested = false;
        if (caller.offset < 0 || static_cast<u64>(caller.offset) > size) {
            eoi = true;
            continue;
        }
        const size_t n = std::min<size_t>(caller.size, size - static_cast<size_t>(caller.offset));
        if (n < caller.size) eoi = true;
        if (n == 0) continue;
        void* buf = std::malloc(n);
        std::memcpy(buf, data + caller.offset, n);
        caller.outstanding.insert(buf);
        if (r->feed(r, buf, static_cast<u32>(n), 0) != 0) std::abort();
    }
    r->stop(r);
    r->close(r);
    if (!caller.outstanding.empty()) std::abort();
    if (h.media_type == bdvd_repackage_media_mpeg_8 ? caller.output.size() % 188 != 0
                                                    : !WholePes(caller.output))
        std::abort();
    return 0;
}
