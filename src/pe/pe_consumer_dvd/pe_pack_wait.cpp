#include "pe/pe_consumer_dvd/pe_pack_wait.h"

#include "os/os.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"

namespace {

constexpr u32 kLookMsec = 20;
constexpr i64 kClockAgreement = 15000;   // PTS and STC a sixth of a second apart
constexpr i64 kVideoWallMargin = 22500;  // a quarter second
constexpr i64 kAudioWallMargin = 9000;   // a tenth of a second
constexpr u32 kNormalSpeed = 1000;

// 90 kHz time since the start tick count, from 32-bit integer arithmetic
// (wrap-safe difference, truncating divisions, the product as a signed word).
i64 Elapsed90k(const tPackWaitInput& in, u32 startTicks, u32 speedFactor) {
    const u32 ticksPerMsec = in.tickRate / 1000 ? in.tickRate / 1000 : 1;
    const u32 msec = (in.now - startTicks) / ticksPerMsec;
    return static_cast<i32>(90u * speedFactor * msec);
}

tPackWaitVerdict DecoderRule(const tPackWaitInput& in) {
    if (in.cur < in.target) return tPackWaitVerdict::Sleep;
    // A clock far beyond T is still in an earlier, higher time base.
    return in.cur < in.target + in.window ? tPackWaitVerdict::Leave : tPackWaitVerdict::Sleep;
}

tPackWaitVerdict LeaveIf(bool leave, const tPackWaitInput& in) {
    return leave ? tPackWaitVerdict::Leave : DecoderRule(in);
}

}  // namespace

tPackWaitLook PackWaitLook(const tPackWaitInput& in) {
    using enum tPackWaitVerdict;
    const i64 T = in.target;
    const i64 L = in.lastSyncPts;
    u32 startTicks = in.startTicks;

    if (in.estdEndPtm != 0 && !in.trick) {
        if (in.backward == 1) return {ClearEstdAndLeave, startTicks};
        // The decoder clock stepped back into the new time base since the previous look.
        if (in.waited && in.cur < in.prevDecoderPts) return {ClearEstdAndLeave, startTicks};
        return {Sleep, startTicks};
    }
    if (T == 0 && in.backward == 0) return {Leave, startTicks};

    if (in.trick) {
        if (in.now < startTicks) return {Leave, startTicks};  // the tick counter wrapped
        if (in.speed == 1 && in.backward == 1) return {Leave, startTicks};
        const i64 el = Elapsed90k(in, startTicks, in.speed / 1000);
        if (in.backward) return {T + el > L ? Leave : Sleep, startTicks};
        return {L + el >= T ? Leave : Sleep, startTicks};
    }

    if (in.useVideoClock && in.speed != kNormalSpeed) {
        // A pause: later wall-clock estimates count only the time spent playing.
        if (in.speed == 0) startTicks = in.now;
        const i32 moved = static_cast<i32>(static_cast<u32>(in.cur) - static_cast<u32>(in.lastVideoPts));
        return {LeaveIf(L + moved > T, in), startTicks};
    }

    const i64 el = Elapsed90k(in, startTicks, 1);
    const bool pictureStill = in.cur == in.prevDecoderPts;
    if (in.useVideoClock) {
        const bool clocksAgree = in.cur < in.stc + kClockAgreement && in.stc < in.cur + kClockAgreement;
        if (in.packSyncState == 0 || clocksAgree)
            return {LeaveIf(L + el > T + kVideoWallMargin, in), startTicks};
        if (pictureStill) return {LeaveIf(L + el > T, in), startTicks};
        return {DecoderRule(in), startTicks};
    }
    if (in.speed == kNormalSpeed && pictureStill && in.waited)
        return {LeaveIf(L + el > T + kAudioWallMargin, in), startTicks};
    return {DecoderRule(in), startTicks};
}

template <class Consumer>
void PackAVSync(Consumer& consumer, const tPackWaitProfile& profile, std::atomic<i64>& prevDecoderPts,
                long long syncPts, unsigned int startTicks, int useVideoClock) {
    if (consumer.m_PackSyncState.load() == 1) return;
    tPackWaitInput in{};
    in.target = syncPts;
    in.startTicks = startTicks;
    in.useVideoClock = useVideoClock == 1;
    in.window = profile.window;
    in.tickRate = OS_GetTickRate();
    in.cur = prevDecoderPts.load();  // what a leave before the first reading stores
    for (;;) {
        // A reset ends the wait like a flush, so that the task can take its termination message.
        if (consumer.PackFlushPending().load() || consumer.m_bExitTasks.load()) break;
        const _tagPE_ISTREAMCTRL_PLAYRATE rate = consumer.PlayRate();
        in.backward = rate.direction;
        in.trick = rate.trickFlag;
        in.speed = rate.rate;
        in.packSyncState = consumer.m_PackSyncState.load();
        in.lastSyncPts = consumer.m_LastPackSyncPts.load();
        in.lastVideoPts = consumer.m_LastPackVideoPts.load();
        in.estdEndPtm = consumer.m_EstdEndPtm.load();
        in.cur = in.stc = 0;
        if (!in.trick) {
            bdvd_decode* decoder = consumer.m_hVideoDecoder.load();
            if (!decoder) decoder = consumer.m_hSecondaryVideoDecoder.load();
            if (!decoder) decoder = consumer.m_hAudioDecoder.load();
            if (!decoder) decoder = consumer.m_hSecondaryAudioDecoder.load();
            // Cleared first: a failed call or no open decoder reads as clock 0.
            bdvd_decode_status status{};
            if (decoder) {
                OS_SemTakeTrack(consumer.m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
                (void)bdvd_decode_get_status(decoder, &status);
                OS_SemGive(consumer.m_bdvdMutex);
            }
            in.cur = PackWaitClock90k(in.useVideoClock ? status.video_pts : status.audio_pts);
            in.stc = PackWaitClock90k(in.useVideoClock ? status.video_stc : status.audio_stc);
        }
        in.now = OS_GetTicks();
        // Shared by the class's consumers: the two DVD-VR pack tasks both move it.
        in.prevDecoderPts = prevDecoderPts.load();
        const tPackWaitLook look = PackWaitLook(in);
        in.startTicks = look.startTicks;
        if (look.verdict == tPackWaitVerdict::ClearEstdAndLeave) {
            consumer.m_EstdEndPtm = 0;
            if (profile.clearsEstdStart) consumer.m_EstdStartPtm = 0;
        }
        if (look.verdict != tPackWaitVerdict::Sleep) break;
        OS_TaskDelayMsec(kLookMsec);
        in.waited = true;
        prevDecoderPts = in.cur;
    }
    prevDecoderPts = in.cur;
}

template void PackAVSync(cPEConsumer_DVD&, const tPackWaitProfile&, std::atomic<i64>&, long long,
                         unsigned int, int);
template void PackAVSync(cPEConsumer_VRM&, const tPackWaitProfile&, std::atomic<i64>&, long long,
                         unsigned int, int);

std::atomic<i64> cPEConsumer_DVD::s_PrevDecoderPts{0};
std::atomic<i64> cPEConsumer_VRM::s_PrevDecoderPts{0};

void cPEConsumer_DVD::NavPackAVSync(long long syncPts, unsigned int startTicks, int useVideoClock) {
    PackAVSync(*this, kNavPackWait, s_PrevDecoderPts, syncPts, startTicks, useVideoClock);
}

void cPEConsumer_VRM::RdiPackAVSync(long long syncPts, unsigned int startTicks, int useVideoClock) {
    PackAVSync(*this, kRdiPackWait, s_PrevDecoderPts, syncPts, startTicks, useVideoClock);
}
