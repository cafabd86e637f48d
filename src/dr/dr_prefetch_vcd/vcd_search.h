// The two scans of an MPEG program stream that Video CD trick play runs over
// each buffer it reads: a start-code search (00 00 01 xx, found across buffer
// boundaries) and, on top of it, an I-frame search that finds the buffer in
// which an I-frame begins and where its pack ends. Both are table-driven state
// machines whose state lives in a VcdSearch object, one per prefetcher, so the
// state carries from buffer to buffer of one stream and never between streams.
#pragma once

#include "cPayload.h"
#include "dr/dr_base/dr_play_cmd.h"
#include "util/types.h"

// Start codes that the I-frame search tells apart.
inline constexpr u8 kPackStartCode = 0xBA;
inline constexpr u8 kSequenceHeaderCode = 0xB3;
inline constexpr u8 kPictureStartCode = 0x00;

// Trick play moves this many sectors per unit of speed from one I-frame to the next.
inline constexpr i64 kTrickSectorsPerSpeed = 100;

class VcdSearch {
public:
    enum StartCodeState : u8 { kNothing = 0, kOneZero = 1, kZeros = 2, kPrefix = 3 };
    enum IFrameState : u8 {
        kSearchPack = 0,
        kPackSeen = 1,
        kIFrame = 2,
        kFirstPicture = 3,
        kSecondPicture = 4
    };

    // 1 when a start code was completed in the buffer (its value in *code, the
    // read position just behind it); 0 at the buffer's end (read position there).
    int FindStartCode(cPayload* payload, unsigned char* code);

    // Scans the buffer, which holds the `sectors` sectors that took *position
    // to where it is now. Returns the found flag: an I-frame began in the
    // buffers scanned since the search started. At the end of an I-frame the
    // buffer is cut behind the pack start code that follows it and *position
    // becomes the search's first buffer's sector + speed x 100; a buffer
    // without an I-frame at negative speed moves *position one buffer back.
    // The read position returns to where it was.
    u32 FindIFrame(cPayload* payload, const tagPlayCmd* command, u32 sectors, i64* position);

    // Both searches start over.
    void Reset() {
        startCode_ = kNothing;
        iframe_ = kSearchPack;
        found_ = 0;
        bufferStart_ = 0;
    }

    StartCodeState startCodeState() const { return startCode_; }
    IFrameState iframeState() const { return iframe_; }
    i64 bufferStart() const { return bufferStart_; }

private:
    using StartCodeEntry = int (VcdSearch::*)();
    using IFrameEntry = int (VcdSearch::*)(cPayload* payload, const tagPlayCmd* command, i64 bufferStart,
                                           i64* position, u32 unused, u32* found);

    // Start-code entries: 0 go on, 1 found.
    int SCSNop();
    int Goto00();
    int Goto0000();
    int Goto000001();
    int FoundSC();
    int SCSReset();

    // I-frame entries: 1 go on scanning, 0 stop.
    int IFSNop(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*);
    int FindSeqHdr(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*);
    int FindIStart(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32* found);
    int FindIEnd(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*);
    int FindEndPack(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*);
    int NextIFrame(cPayload* payload, const tagPlayCmd* command, i64 bufferStart, i64* position, u32, u32*);
    int NextPayload(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*);
    int IFSReset(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*);

    static const StartCodeEntry SCSSem[4][3];
    static const IFrameEntry IFSSem[5][5];

    StartCodeState startCode_ = kNothing;
    u8 byte_ = 0;  // the byte the start-code entry is called for
    IFrameState iframe_ = kSearchPack;
    u32 found_ = 0;
    i64 bufferStart_ = 0;
};
