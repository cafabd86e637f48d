// The packetizer's parser list as the header parser reads it, over arbitrary
// pushes: buffers linked as the sends link them, the end of the stream,
// reads, seeks and bounds in any order, more data linked while a read waits.
// Every read is checked against the bytes linked so far (a model kept here):
// never past the parse limit, never past the end mark, the right bytes; at
// the end every buffer is back in the pool.
//
// Input: byte 0 picks the parse limit ((b + 1) x 512 bytes); then records of
// one op byte and a big-endian u16 argument: op % 5 is 0 push (the next
// argument bytes, at most one buffer), 1 end, 2 read (argument bytes), 3 seek
// (argument as a signed offset, origin op / 5 % 4), 4 bounds. A read that
// finds no linked entry takes the next push record of the input, or stops
// when the next record is anything else.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cPayload.h"
#include "os/os.h"
#include "pcktzr/pcktzr_parser_list.h"
#include "quiet_log.h"

namespace {

constexpr u32 kBuffers = 64;
constexpr u32 kBufferSize = 4096;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Input {
    const u8* data;
    size_t size;
    size_t at = 0;
    bool more(size_t n) const { return size - at >= n; }
    u8 byte() { return data[at++]; }
    u16 be16() {
        const u16 v = static_cast<u16>(data[at] << 8 | data[at + 1]);
        at += 2;
        return v;
    }
};

struct Fuzz {
    Input in;
    cPayloadManager* pool;
    PcktzrParserList list;
    std::vector<u8> model;  // the bytes the list keeps, in order
    u64 linkedWhole = 0;    // bytes linked, whether kept or not

    // One push record at the input's position: a pool buffer with its
    // bytes, linked, and the sender's own handle given back.
    void Push() {
        const u16 n = static_cast<u16>(in.be16() % (kBufferSize + 1));
        const size_t take = std::min<size_t>(n, in.size - in.at);
        cPayload* p = pool->GetPayload();
        if (p) {
            std::memcpy(p->wr_ptr(), in.data + in.at, take);
            (void)p->advance_wr_ptr(static_cast<u32>(take));
            const bool kept = !list.ended() && linkedWhole < list.limit();
            list.Link(p);
            if (kept) {
                model.insert(model.end(), in.data + in.at, in.data + in.at + take);
                linkedWhole += take;
            }
            pool->ReleasePayload(p);
        }
        in.at += take;
    }

    static bool Wait(void* self) {
        auto* f = static_cast<Fuzz*>(self);
        if (!f->in.more(3) || f->in.data[f->in.at] % 5 != 0) return false;
        ++f->in.at;
        f->Push();
        return true;
    }

    void Read(u16 n) {
        std::vector<u8> out(n);
        const i64 from = list.position();
        const u32 got = list.Read(out.data(), n, &Wait, this);
        Check(got <= n);
        Check(from < 0 || static_cast<u64>(from) + got <= list.limit());
        if (got > 0) {
            Check(static_cast<u64>(from) + got <= model.size());
            Check(std::memcmp(out.data(), model.data() + from, got) == 0);
        }
        Check(got == n || list.position() == static_cast<i64>(list.limit()));
    }

    void Run() {
        while (in.more(3)) {
            const u8 op = in.byte();
            const u16 arg = in.be16();
            switch (op % 5) {
                case 0:
                    in.at -= 2;
                    Push();
                    break;
                case 1:
                    list.End();
                    break;
                case 2:
                    Read(arg);
                    break;
                case 3: {
                    const i64 before = list.position();
                    const i64 to = list.Seek(static_cast<i16>(arg), op / 5 % 4);
                    Check(to == -1 || (to >= 0 && static_cast<u64>(to) <= list.limit()));
                    Check(to != -1 || list.position() == before);
                    break;
                }
                default: {
                    i64 first = -1, last = -1;
                    Check(list.Bounds(&first, &last) == 0);
                    Check(first == 0 && (last == 0 || static_cast<u64>(last) == list.limit()));
                }
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 1) return 0;
    static std::vector<u8> memory(static_cast<size_t>(kBuffers) * kBufferSize);
    static cPayloadManager* pool = CreatePayloadMgr(memory.data(), kBuffers, kBufferSize);
    Check(pool != nullptr);
    {
        Fuzz f{Input{data, size, 1}, pool, PcktzrParserList((static_cast<u64>(data[0]) + 1) * 512), {}};
        f.Run();
        f.list.ReleaseAll();
        Check(f.list.empty());
    }
    Check(pool->GetPayloadStatus() == 0);
    for (u32 i = 0; i < kBuffers; ++i) Check(pool->bases[i].refCount.load() == 0);
    return 0;
}
