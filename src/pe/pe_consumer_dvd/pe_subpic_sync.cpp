/*
 * Blocks a sub-picture decoder's task until presentation reaches the time it asked for, then hands
 * back the time reached. Each look in peSubpicSyncWait checks that timing is still wanted, reads
 * the video clock and copies the last pack's sync state under the pack-state semaphore.
 * SubpicSyncEstimate turns that copy into a decision without touching the consumer; the loop then
 * stores the chosen clock mode and either returns or sleeps and looks again. The previous clock,
 * the first clock, the overflow mark and the increment pass from look to look in one
 * SubpicSyncLook.
 */
#include "pe/pe_consumer_dvd/pe_subpic_sync.h"

#include <algorithm>

#include "os/os.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "spu/spu.h"
#include "util/log.h"

namespace {

constexpr u32 kNormalSpeed = 1000;
// One sixtieth of a second: away from normal speed a sub-picture due within
// it shows at once rather than a look later.
constexpr u32 kOffSpeedMargin = 1500;
constexpr u32 kLookMsec = 20;
constexpr u32 kClipTransitionMsec = 50;
// Compared with the raw word, not with cur: doubled in 32 bits it becomes 0xFFFFFFFE, which would
// pass for a clock beyond any ordinary target.
constexpr u32 kNoVideoPts = 0xFFFFFFFF;
constexpr const char* kName = "SubpicSyncCallback";

// The video clock's progress since the last pack; the clocks wrap as 32-bit
// values, so the difference is taken on the low words.
i32 VideoProgress(const SubpicSyncLook& look) {
    // With V at 0xFFFFFF00 and cur at 0x100 the result is 512, not a large negative step.
    return static_cast<i32>(static_cast<u32>(look.cur) - static_cast<u32>(look.lastPackVideoPts));
}

i32 WallClockProgress(const SubpicSyncLook& look) { return static_cast<i32>(90u * look.msSincePack); }

// A video clock that reads behind V counts as no progress, so it cannot pull the estimate below
// the last pack's sync time.
i32 ForwardVideoProgress(const SubpicSyncLook& look) { return std::max(0, VideoProgress(look)); }

SubpicSyncDecision Return(SubpicSyncDecision decision, i64 outTime,
                          SubpicSyncNote note = SubpicSyncNote::kNone) {
    decision.verdict = SubpicSyncVerdict::kReturn;
    decision.outTime = outTime;
    decision.note = note;
    return decision;
}

// A pending change of time base: only a target inside the VOBU before it is
// honoured now; any other waits until the pack wait has seen the new base.
SubpicSyncDecision EstimateAcrossEstd(const SubpicSyncLook& look, SubpicSyncDecision decision) {
    // With marks 40000 and 60000, L 45000 and normal speed, a target of 50000 sleeps 40 ms after
    // the pack (45000 + 3600 = 48600) and returns 50400 at 60 ms. A target of 70000 lies past the
    // end mark and sleeps whatever the estimate.
    const i64 target = look.target;
    if (target > static_cast<i64>(look.estdEndPtm) || target < 0 ||
        target < static_cast<i64>(look.estdStartPtm))
        return decision;
    decision.delta = look.speed == kNormalSpeed ? WallClockProgress(look) : VideoProgress(look);
    const i64 estimate = look.lastPackSyncPts + decision.delta;
    return estimate < target ? decision : Return(decision, estimate);
}

}  // namespace

SubpicSyncDecision SubpicSyncEstimate(const SubpicSyncLook& look, const SubpicSyncProfile& profile) {
    // Starts from the previous look's increment, so a branch that computes none reuses it; on the
    // first look that is 0 and the estimate is L itself.
    SubpicSyncDecision decision{.delta = look.delta};
    if (look.estdEndPtm != 0) return EstimateAcrossEstd(look, decision);

    const i64 lastPack = look.lastPackSyncPts;
    if (look.speed != kNormalSpeed) {
        // The wall clock since the pack includes the pause or the slow play.
        decision.delta = static_cast<i32>(static_cast<u32>(ForwardVideoProgress(look)) + kOffSpeedMargin);
        // Remembers which pack the clock was tied to. Once speed is normal again, the wall clock
        // stays unused until a different pack arrives, since its count still includes the slow or
        // paused time.
        decision.clockMode = SubpicSyncClockMode::kSet;
    } else if (look.useDecoderClock) {
        // Only the low 32 bits of L were stored, so an L with high bits set must not match by its
        // low word alone.
        const bool noPackSince =
            look.useDecoderClockPts == static_cast<u32>(lastPack) && (lastPack >> 32) == 0;
        if (noPackSince)
            decision.delta = ForwardVideoProgress(look);
        else
            decision.clockMode = SubpicSyncClockMode::kClear;
    } else {
        decision.delta = WallClockProgress(look);
    }
    const i64 estimate = lastPack + decision.delta;
    const i64 target = look.target;

    if (estimate >= target) return Return(decision, estimate);
    if (look.cur >= target && look.videoPtsWord != kNoVideoPts) return Return(decision, look.cur);
    if (profile.watchClockJumps) {
        if (look.overflowed && look.cur < target && look.first < target)
            return Return(decision, look.cur, SubpicSyncNote::kAlreadyOverflowed);
        // The loop marks the overflow before this runs, so a backward step gets here only when the
        // call's first clock was already at or past the target, for instance when the first look
        // had no video PTS. The target itself is then returned.
        if (look.cur < look.prev) return Return(decision, target, SubpicSyncNote::kDiscontinuity);
    }
    return decision;
}

namespace {

// The tests that end a call at once without a time: nothing is to be timed
// while flushing, in trick or backward play, while not running, while the
// decoder is not running, or while the consumer's tasks are being ended.
template <class Consumer>
bool SyncWanted(Consumer& consumer, const _tagPE_ISTREAMCTRL_PLAYRATE& rate) {
    // False makes the wait return PE_SUCCESS with *outTime unwritten, so the caller cannot tell
    // from the result alone that no time was given.
    if (consumer.m_bExitTasks.load() || consumer.m_bFlushing.load()) return false;
    if (rate.direction == 1 || rate.trickFlag == 1) return false;
    const i32 state = consumer.m_ConsumerState.load();
    if (state != 3 && state != 4) return false;
    unsigned int status = 0;
    if (SPUGetStatus(consumer.m_hSubpicDecoder, &status) != 0) return false;
    return (status & SPU_STATUS_STATE_MASK) >= SPU_STATE_RUNNING;
}

template <class Consumer>
void ReadPackState(Consumer& consumer, SubpicSyncLook& look) {
    // A tick rate below 1000 would divide to 0, so at least one tick per millisecond is assumed.
    const u32 ticksPerMsec = std::max(1u, OS_GetTickRate() / 1000);
    look.msSincePack = OS_TickDiff(OS_GetTicks(), consumer.m_LastPackTicks.load()) / ticksPerMsec;
    look.lastPackSyncPts = consumer.m_LastPackSyncPts.load();
    look.lastPackVideoPts = consumer.m_LastPackVideoPts.load();
    look.useDecoderClock = consumer.m_bSpuUseDecoderClock.load() != 0;
    look.useDecoderClockPts = consumer.m_SpuUseDecoderClockPts.load();
    look.estdStartPtm = consumer.m_EstdStartPtm.load();
    look.estdEndPtm = consumer.m_EstdEndPtm.load();
}

template <class Consumer>
void ApplyClockMode(Consumer& consumer, SubpicSyncClockMode mode, i64 lastPackSyncPts) {
    if (mode == SubpicSyncClockMode::kSet) {
        consumer.m_bSpuUseDecoderClock.store(1);
        consumer.m_SpuUseDecoderClockPts.store(static_cast<u32>(lastPackSyncPts));
    } else if (mode == SubpicSyncClockMode::kClear) {
        consumer.m_bSpuUseDecoderClock.store(0);
        consumer.m_SpuUseDecoderClockPts.store(0);
    }
}

void PrintNote(SubpicSyncNote note, const SubpicSyncLook& look) {
    if (note == SubpicSyncNote::kAlreadyOverflowed)
        AppLog("%s: Current PTS has already overflowed, current=%lu, first=%lu, target=%lu\n", kName,
               static_cast<unsigned long>(look.cur), static_cast<unsigned long>(look.first),
               static_cast<unsigned long>(look.target));
    else if (note == SubpicSyncNote::kDiscontinuity)
        AppLog("\n>>> SubpicSyncCallback:  PTS discontinuity, stop waiting <<<\n");
}

}  // namespace

template <class Consumer>
u32 peSubpicSyncWait(Consumer& consumer, const SubpicSyncProfile& profile, long long target,
                     long long* outTime) {
    if (!outTime) return PE_NULL_POINTER;
    SubpicSyncLook look{.target = target};
    bool firstLook = true;
    for (;;) {
        const _tagPE_ISTREAMCTRL_PLAYRATE rate = consumer.PlayRate();
        if (!SyncWanted(consumer, rate)) return PE_SUCCESS;
        // Starting the loop again repeats the SyncWanted test, so a flush or task exit also ends
        // this wait. The clock is not read meanwhile, so first and prev stay untouched.
        if (profile.watchClockJumps && consumer.GetClipState() == CLIP_STATE_TRANSITIONING) {
            OS_TaskDelayMsec(kClipTransitionMsec);
            continue;
        }
        u32 pts = 0;
        u32 stc = 0;
        if (consumer.GetVidPTS(&pts, &stc) != PE_SUCCESS) return PE_FAILURE;
        look.videoPtsWord = pts;
        look.cur = static_cast<u32>(pts << 1);
        look.speed = rate.rate;
        if (profile.watchClockJumps) {
            if (firstLook) look.first = look.cur;
            if (look.cur < look.prev) {
                AppLog("%s: PTS overflowed!! prev=%lu, curr=%lu\n", kName,
                       static_cast<unsigned long>(look.prev), static_cast<unsigned long>(look.cur));
                look.overflowed = true;
            }
        }
        firstLook = false;

        // Held across the read, the estimate and the clock mode's write-back, so the mode is
        // stored for the same L it was decided on. It is given back before logging and sleeping.
        const u32 packState = consumer.PackStateSem();
        if (OS_SemTakeTrack(packState, OS_WAIT_FOREVER, __FILE__, __LINE__) != OS_OK) {
            AppLog("%s: pack state semaphore unavailable\n", kName);
            return PE_FAILURE;
        }
        ReadPackState(consumer, look);
        const SubpicSyncDecision decision = SubpicSyncEstimate(look, profile);
        ApplyClockMode(consumer, decision.clockMode, look.lastPackSyncPts);
        OS_SemGive(packState);

        look.delta = decision.delta;
        if (decision.verdict == SubpicSyncVerdict::kReturn) {
            PrintNote(decision.note, look);
            *outTime = decision.outTime;
            return PE_SUCCESS;
        }
        look.prev = look.cur;
        OS_TaskDelayMsec(kLookMsec);
    }
}

// The template body is visible only here, so a further consumer type needs its own instantiation
// to link.
template u32 peSubpicSyncWait<cPEConsumer_DVD>(cPEConsumer_DVD&, const SubpicSyncProfile&, long long,
                                               long long*);
template u32 peSubpicSyncWait<cPEConsumer_VRM>(cPEConsumer_VRM&, const SubpicSyncProfile&, long long,
                                               long long*);
