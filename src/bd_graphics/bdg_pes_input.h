// The segment assembler of the BD graphics inputs: PES packets arriving in
// pieces of any size are found by their start codes, their headers gathered
// and read, the first bytes of their payload (a segment's header) looked at
// and the rest handed on, never past the packet's stated end.
//
// What the bytes mean (which segments join over packets, how much room a
// unit takes, what is refused and how) stays with each decoder: it drives
// BdgFeed with its own hooks.
#pragma once

#include <algorithm>
#include <cstring>

#include "bd_graphics/bdg_pes_header.h"
#include "bd_graphics/bdg_start_code.h"
#include "util/types.h"

// The most a decoder looks at before it decides where a payload goes: an IG
// composition's first 15 bytes.
inline constexpr u32 kBdgLookAheadBytes = 15;

// Where the feeder is in the data of one call.
struct BdgCursor {
    const u8* data;
    u32 left;
    void advance(u32 n) {
        data += n;
        left -= n;
    }
};

// One view's packet in progress.
struct BdgPesInput {
    PesStartCodeCarry carry;
    u8 inPes;
    u8 headerDone;
    PesHeaderAssembly header;
    PesHeaderFields fields;
    u32 payloadLeft;
    u32 lookAheadNeeded;
    u32 lookAheadCount;
    u8 lookAhead[kBdgLookAheadBytes];

    // At a start code: everything but the carry starts again.
    void startPacket() {
        const PesStartCodeCarry kept = carry;
        *this = BdgPesInput{};
        carry = kept;
        inPes = 1;
        header.needed = kPesFixedHeaderBytes;
    }
    // The next `n` payload bytes go to `lookAhead` first.
    void expectLookAhead(u32 n) {
        lookAheadNeeded = std::min(n, kBdgLookAheadBytes);
        lookAheadCount = 0;
    }
};

enum class BdgStep { Continue, NeedMore, Done };

// A hook drops a packet by clearing `in` (inPes 0): the loop then looks for
// the next start code.
//
// Feeds `c` through `in` until the data is used up (NeedMore) or a hook ends
// the call (Done). The hooks, each returning a BdgStep but the last:
//   onStartCode()      a start code was found (before the packet starts)
//   onHeaderBroken()   the header said nothing is to come
//   onHeader(fits)     header read; `fits` false when longer than its packet
//   onLookAhead()      the bytes asked for by expectLookAhead are in
//   onData(data, n)    payload bytes, taken unless the hook ended the call or
//                      dropped the packet (inPes 0)
//   onPacketEnd()      the packet's last payload byte was taken
template <class Hooks>
BdgStep BdgFeed(BdgPesInput& in, BdgCursor& c, Hooks& hooks) {
    while (true) {
        BdgStep step = BdgStep::Continue;
        if (!in.inPes) {
            if (c.left == 0 || !PesScanForStartCode(in.carry, c.data, c.left)) return BdgStep::NeedMore;
            step = hooks.onStartCode();
            if (step == BdgStep::Continue) in.startPacket();
        } else if (!in.headerDone) {
            switch (PesAssembleHeader(in.header, c.data, c.left)) {
                case PesHeaderStep::NeedMore:
                    return BdgStep::NeedMore;
                case PesHeaderStep::Broken:
                    step = hooks.onHeaderBroken();
                    break;
                case PesHeaderStep::Complete: {
                    in.headerDone = 1;
                    const bool fits = PesReadHeader(in.header, &in.fields);
                    in.payloadLeft = in.fields.payloadLeft;
                    step = hooks.onHeader(fits);
                    break;
                }
            }
        } else if (in.lookAheadNeeded) {
            if (c.left == 0) return BdgStep::NeedMore;
            const u32 n = std::min(in.lookAheadNeeded, c.left);
            std::memcpy(in.lookAhead + in.lookAheadCount, c.data, n);
            c.advance(n);
            in.lookAheadCount += n;
            in.lookAheadNeeded -= n;
            in.payloadLeft -= n;
            if (in.lookAheadNeeded) return BdgStep::NeedMore;
            step = hooks.onLookAhead();
        } else {
            const u32 n = std::min(in.payloadLeft, c.left);
            if (n) {
                step = hooks.onData(c.data, n);
                if (step != BdgStep::Continue) return step;
                if (!in.inPes) continue;  // dropped: the bytes are the next scan's
                c.advance(n);
                in.payloadLeft -= n;
            }
            if (in.payloadLeft) return BdgStep::NeedMore;
            in.inPes = 0;
            hooks.onPacketEnd();
        }
        if (step != BdgStep::Continue) return step;
    }
}
