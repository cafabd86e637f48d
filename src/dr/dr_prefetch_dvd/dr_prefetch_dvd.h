// The DVD-Video prefetcher: carries out the cell play commands of
// DRPlay(_tagDR_PARAMS_DVD). It reads one cell (or one angle of an
// interleaved block) VOBU by VOBU in chunks of at most 16 sectors, recognises
// every NAV pack, keeps the DSI of the current VOBU and chooses from it where
// to read next: the next VOBU in normal play, a search entry in trick play, the
// target angle's interleaved unit after an angle change. The sectors go out in
// pool buffers, with one timing message per command and one VOBU-information
// message per NAV pack in the same stream.
//
// Whatever a NAV pack says, no sector outside the cell being played (after an
// angle jump, the target angle's cell) is read: a next sector outside it, or
// one whose address would wrap around, ends the command.
#pragma once

#include <atomic>

#include "dr/dr_base/dr_prefetch.h"
#include "dr/dr_prefetch_dvd/dvd_nav_pack.h"

inline constexpr u32 kDvdChunkSectors = 16;

class DRPrefetch_DVD : public DRPrefetch {
public:
    DRPrefetch_DVD();
    ~DRPrefetch_DVD() override;

    static DRPrefetch* Make() { return new DRPrefetch_DVD; }

    // (read-until-reference << 16) | skip index.
    u32 GetPlayRate() override;
    // (VOB number << 16) | cell number of the last NAV pack.
    u32 GetCellPosition() override;
    // The 49,152-byte pool buffers that 0.31 s of the stream fills at its
    // measured data rate.
    u32 GetBufferingLevel() override;
    void ResetParams() override;
    // {angle 1..9, first, last sector of the target angle's cell}: 0 stored
    // until the next interleaved-unit end that lands in that cell; -1 for an
    // angle outside 1..9, or in a backward scan whose next jump would leave
    // the target cell (nothing stored).
    i32 AngleChange(tagAngleCmd* command) override;
    // Skip index 0..41 and read-until-reference 0..3 (DRSetDVDSpeed checked
    // them); 0.
    i32 SetSpeed(tagSpeedCmd* command) override;
    i32 dataRetrieve(tagPlayCmd command) override;

protected:
    struct tagAngleRequest {
        u32 angle;
        u32 first;
        u32 last;
        u32 pending;
    };

    // What one command carries from chunk to chunk.
    struct tagDvdWalk {
        tagPlayCmd_DVD command;
        void* context;
        u32 first;  // the cell played; an angle jump moves it to the target's
        u32 last;
        u32 current;  // the next sector to read
        u32 floor;    // where the current run of reading began: a backward jump must land below it
        bool navSeen;
        bool timingSent;
        bool flush;
        bool firstMessage;
        bool trick;
        bool sequenceEnd;  // the current VOBU's PCI has a sequence-end PTM
        u8 pictureKind;
        bool regionValid;
        u32 regionEnd;  // last sector to read of the current VOBU
        bool regionReached;
        bool hasNext;
        u32 next;
        bool readFailed;  // a read failed: send what is held and end
        bool pastLast;    // the reading has passed the last sector: end
        bool lastChunkFailed;
    };

    // found = 1 and index of the first sector that starts a VOBU.
    void ScanForVobuStart(const u8* buffer, u32 sectors, u32& found, u32& index);
    // The kind-3 record {3, number, cell flag}, in a message that carries the
    // command's context; 0, or -1 when a stop ended the wait for a pool buffer.
    i32 drSendVobuInfo(u32 number, u32 cellFlag, void* context);

    // The NAV-pack steps of the walk, which a NAV-pack layout of its own
    // replaces: which sectors start a VOBU (when a read does not begin on one)
    // and which are NAV packs (while walking a chunk), what a NAV pack sets
    // (the steering record, the read region, the data rate, the information
    // messages), and the choice of the next sector at the region's end (under
    // the angle semaphore).
    virtual bool IsVobuStart(const u8* sector) const;
    virtual bool IsNavPack(const u8* sector) const;
    virtual void OnNavPack(tagDvdWalk& walk, const u8* sector, u32 at);
    virtual void ChooseNextSector(tagDvdWalk& walk);
    // The lines of a chunk read that failed or did not start with a pack.
    virtual void LogBadRead(bool badData, u32 sector) const;

    // What the NAV-pack steps share. The trick-play marking of a VOBU whose
    // region end is reached outside normal play (or that ends a sequence).
    void MarkTrick(tagDvdWalk& walk, bool normalPlay);
    // The search-entry rules of the next sector, with a pending angle change
    // carried out at an interleaved unit's end.
    void ForwardRule(tagDvdWalk& walk, u32 skip, int misauthored);
    void BackwardRule(tagDvdWalk& walk, u32 skip);
    // Jumps to the target angle when its entry lands in the target cell;
    // otherwise applies the request check. True when it jumped.
    bool TryAngleJump(tagDvdWalk& walk);
    void RequestCheck(const tagDvdWalk& walk);
    // The timing information of the command's first NAV pack: the pack's SCR,
    // the VOBU's start PTM and the VOB's video end PTM (90 kHz; 0 none).
    // Sent without the angle semaphore.
    void SendTimingInfo(const tagDvdWalk& walk, u32 scr, u32 startPtm, u32 videoEndPtm);
    // The data rate of a VOBU of `vobuEnd` sectors that lasts `duration` 45 kHz
    // ticks, bounded to 32 bits.
    void SetDataRate(u32 vobuEnd, u32 duration);

    void LockAngle();
    void UnlockAngle();

    tagVobuSteering steer_{};
    tagAngleRequest angleRequest_{};
    u32 vobuCounter_ = 0;
    std::atomic<u32> skipIndex_{kNormalPlaySkip};
    std::atomic<u32> readUntilReference_{0};
    std::atomic<u32> cellPosition_{0};
    u32 navPackSector_ = 0;

private:
    // dvd_retrieve.cpp
    void StartSector(tagDvdWalk& walk);
    void PrintClip(const tagDvdWalk& walk) const;
    // Fills one pool buffer; false once the command has ended.
    bool FillAndSend(tagDvdWalk& walk, cPayload* payload);
    // Reads one chunk into `into` (room for `room` sectors); the sectors it
    // added to the buffer.
    u32 ReadChunk(tagDvdWalk& walk, u8* into, u32 room);
    u32 DropBeforeVobuStart(tagDvdWalk& walk, u8* chunk, u32 count);
    u32 WalkChunk(tagDvdWalk& walk, const u8* chunk, u32 count);
    // Moves walk.current on, or marks the walk as past its last sector.
    void Advance(tagDvdWalk& walk, u32 sectors);
    void SendData(tagDvdWalk& walk, cPayload* payload, u32 sectors, bool endOfStream);

    // dvd_next_sector.cpp: the BAD_SRI repair, which gives up the angle
    // semaphore for its read.
    void RepairMissingNext(tagDvdWalk& walk, int misauthored);

    u32 errorFlag_ = 0;
    u32 angleSemaphore_ = 0;            // "AngleChg"; 0 when it could not be made
    u8 scratch_[kDvdSectorBytes] = {};  // the one sector the BAD_SRI repair reads
};
