// Running one assembled unit: its display-control sequences in order, each at
// its time on the consumer's clock, with their commands and the drawing they
// lead to. Every offset and operand is checked to lie inside the unit.
#include "spu/spu_decoder.h"

#include <cstring>
#include <span>

#include "os/os.h"
#include "spu/spu_render/spu_render.h"
#include "spu/spu_task.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

constexpr u32 kStandardHeaderBytes = 4;    // size, first sequence
constexpr u32 kExtendedHeaderBytes = 10;   // 0, size, first sequence
constexpr u32 kStandardSequenceBytes = 4;  // delay, next sequence
constexpr u32 kExtendedSequenceBytes = 6;
constexpr u32 kDelayTicks = 1024;  // 90 kHz ticks per unit of a sequence's delay
// A start this far behind the clock is not drawn unless nothing follows it.
constexpr u32 kLateTicks = 12012;

enum : u8 {
    kSetColour = 0x03,
    kSetContrast = 0x04,
    kSetArea = 0x05,
    kSetFieldOffsets = 0x06,
    kChangeColourContrast = 0x07,
    kLastDisplayCommand = SPU_CMD_STOP,
    kEndOfCommands = 0xFF,
};
constexpr int kNoCommand = -1;

// What carries over from one sequence of a unit to the next.
struct Walk {
    int command = kNoCommand;
    bool pending = false;        // a change not yet shown
    bool bitmapChanged = false;  // the area or the field offsets moved
    long long now = 0;           // the clock as the sync callback last gave it
};

bool Stopping(const _tagSPU_DECODER* d) {
    const u32 state = d->state.load();
    return state == SPU_STATE_STOPPING || state == SPU_STATE_FLUSHING;
}

void BadValue(u32 next, u32 last, u32 size) {
    AppLog("SPUDecoderDecodeSPU(): BAD VALUE, ulNextOffset=%ld, ulLastOffset=%ld, ulSPUSize=%ld\n",
           static_cast<long>(next), static_cast<long>(last), static_cast<long>(size));
}

// A stored value that the set display area or set pixel data addresses
// command changes marks the bitmap for decoding again.
void Store(u32& field, u32 value, Walk& w) {
    if (field == value) return;
    field = value;
    w.pending = true;
    w.bitmapChanged = true;
}

// An end before its start gives an empty span: the width would wrap.
u32 Span(u32 start, u32 end) { return end >= start ? end - start + 1 : 0; }

void SetArea(_tagSPU_DECODER* d, std::span<const u8> b, Walk& w) {
    const u32 xStart = (static_cast<u32>(b[0]) << 8 | b[1]) >> 4 & 0x7FF;
    const u32 xEnd = (static_cast<u32>(b[1]) << 8 | b[2]) & 0x7FF;
    const u32 yStart = (static_cast<u32>(b[3]) << 8 | b[4]) >> 4 & 0x7FF;
    const u32 yEnd = (static_cast<u32>(b[4]) << 8 | b[5]) & 0x7FF;
    Store(d->area[0], xStart, w);
    Store(d->area[1], yStart, w);
    Store(d->area[2], Span(xStart, xEnd), w);
    Store(d->area[3], Span(yStart, yEnd), w);
}

// Runs the commands of [from, end) of the unit; "spusem" held. A command
// whose operands do not fit before the end ends the list. Returns where the
// command pointer stopped.
u32 RunCommands(_tagSPU_DECODER* d, Walk& w, std::span<const u8> unit, u32 from, u32 end) {
    ByteReader in(unit.first(end));
    in.seek(from);
    while (in.left() >= 2) {  // a command byte counts only with a byte after it
        const u8 code = in.be8();
        if (code == kEndOfCommands) break;
        if (code <= kLastDisplayCommand) {
            w.command = code;
            continue;
        }
        switch (code) {
            case kSetColour: {
                const u16 colours = in.be16();
                if (!in.ok()) break;
                SPURenderSetColor(d, colours);
                w.pending = true;
                continue;
            }
            case kSetContrast: {
                const u16 contrasts = in.be16();
                if (!in.ok()) break;
                SPURenderSetContrast(d, contrasts);
                w.pending = true;
                continue;
            }
            case kSetArea: {
                const std::span<const u8> area = in.bytes(6);
                if (!in.ok()) break;
                SetArea(d, area, w);
                continue;
            }
            case kSetFieldOffsets: {
                const u16 top = in.be16();
                const u16 bottom = in.be16();
                if (!in.ok()) break;
                Store(d->topFieldOffset, top, w);
                Store(d->bottomFieldOffset, bottom, w);
                continue;
            }
            case kChangeColourContrast: {
                // The size counts its own two bytes.
                const u16 size = in.be16();
                if (in.ok() && size < 2) {
                    AppLog("SPUDecoderDecodeSPU() -- ERROR: BAD CHG_COLCON SIZE - %u\n", size);
                    return static_cast<u32>(in.pos());
                }
                const std::span<const u8> data = in.bytes(size - 2u);
                if (!in.ok()) break;
                (void)SPURenderSetPixelControlData(d, data.data(), size - 2u);
                w.pending = true;
                continue;
            }
            default:
                AppLog("SPUDecoderDecodeSPU() -- ERROR: COMMAND UNKNOWN - %i\n", code);
                continue;
        }
        AppLog("SPUDecoderDecodeSPU() -- ERROR: COMMAND %i RUNS PAST THE SEQUENCE\n", code);
        return end;
    }
    return static_cast<u32>(in.pos());
}

// Decodes the bitmap when it changed, then applies the display command;
// "spusem" held. False when the bitmap cannot be decoded.
bool Present(_tagSPU_DECODER* d, Walk& w) {
    if (w.bitmapChanged) {
        if (SPURenderRLEDecodePxd(d) != 0) return false;
        w.bitmapChanged = false;
    }
    SPUDecoderProcessData(d, static_cast<u8>(w.command));
    w.pending = false;
    return true;
}

bool IsStart(const Walk& w) { return w.command == SPU_CMD_FORCED_START || w.command == SPU_CMD_START; }

}  // namespace

extern "C" {

int SPUDecoderDecodeSPU(_tagSPU_DECODER* d) {
    ByteReader header(std::span<const u8>(d->buffer, kSpuBufferSize));
    const u16 lead = header.be16();
    const bool extended = lead == 0;
    const u32 size = extended ? header.be32() : lead;
    const u32 first = extended ? header.be32() : header.be16();
    const u32 headerBytes = extended ? kExtendedHeaderBytes : kStandardHeaderBytes;
    const u32 sequenceBytes = extended ? kExtendedSequenceBytes : kStandardSequenceBytes;
    {
        SpuSemGuard hold(d);
        d->extended = extended ? 1 : 0;
        d->lineWidthLimit = extended ? kSpuExtendedLineLimit : kSpuStandardLineLimit;
        (void)SPURenderSetPixelControlData(d, nullptr, 0);
    }
    if (size < headerBytes || size > kSpuBufferSize || first > size || size - first < sequenceBytes) {
        BadValue(first, 0, size);
        return -7;
    }
    {
        // The unit on screen again (a menu's colours changing): its bitmap
        // is decoded again only if its area or field offsets differ.
        SpuSemGuard hold(d);
        const bool same =
            first == d->dcsqOffset && size == d->unitSize && d->displayState.load() != SPU_DISPLAY_NONE;
        if (!same) {
            d->dcsqOffset = first;
            d->unitSize = size;
            std::memset(d->area, 0, sizeof d->area);
            d->topFieldOffset = 0;
            d->bottomFieldOffset = 0;
        }
    }
    if (Stopping(d)) return -1;

    const std::span<const u8> unit(d->buffer, size);
    Walk w;
    u32 current = first;
    for (;;) {
        ByteReader sequence(unit);
        sequence.seek(current);
        const u16 delay = sequence.be16();
        const u32 next = extended ? sequence.be32() : sequence.be16();
        // The last sequence points at itself; any other must lie after this
        // one with its own delay and next offset inside the unit.
        if (next < current || next > size || (next != current && size - next < sequenceBytes)) {
            BadValue(next, current, size);
            return -7;
        }
        const bool last = next == current;
        const u64 due = static_cast<u32>(d->unitPts + u32{delay} * kDelayTicks);

        // A start left undrawn because it came late is drawn before this
        // sequence is waited for.
        if (w.pending && w.now < static_cast<long long>(due) && IsStart(w)) {
            SpuSemGuard hold(d);
            if (!Present(d, w)) return -7;
        }
        // Without a callback (started before one was bound) nothing is waited
        // for. The pair is bound from another task: read under "spusem", the
        // wait itself outside it.
        SPU_SYNC_CALLBACK callback = nullptr;
        void* context = nullptr;
        {
            SpuSemGuard hold(d);
            callback = d->syncCallback;
            context = d->syncContext;
        }
        if (d->sync && callback) {
            long long now = 0;
            (void)callback(context, static_cast<long long>(due), &now);
            w.now = now;
        } else {
            w.now = static_cast<long long>(due);
        }
        if (Stopping(d)) return -1;

        u32 reached = 0;
        {
            SpuSemGuard hold(d);
            reached = RunCommands(d, w, unit, current + sequenceBytes, last ? size : next);
            if (IsStart(w)) {
                const bool late = w.now >= static_cast<long long>(due + kLateTicks);
                if ((!late || last) && !Present(d, w)) return -7;
            } else if (w.command == SPU_CMD_STOP) {
                SPUDecoderProcessData(d, SPU_CMD_STOP);
                d->highlight = 0;
                w.pending = false;
            }
        }
        (void)OS_TaskYield();
        if (last || reached >= size) return 0;
        if (Stopping(d)) return -1;
        current = next;
    }
}

}  // extern "C"
