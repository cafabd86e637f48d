// The reader requests: a BCD time range played from the disc reader, and the
// restart at the current sector for trick play and back to normal speed.
// A request the reader refuses ends playback: no end of play would follow.
#include <algorithm>

#include "core/vcd/pbc/pbc.h"
#include "core/vcd/pbc/pbc_play_range.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace vcd {

namespace {

// Turns BCD time ranges into reader requests and keeps the mode and the accepted sector range in
// step with them. request_range either replaces what is playing, stopping reader and engine before
// it sets up streams, or with queue 1 leaves the running play alone. pbc_fe_playcd restarts from
// the engine's current sector at another speed or direction. Both start the reader through
// reader_play, so after a refusal stop_on_error has already run when they return.
enum : u32 { kSectorsAudioCd = 1, kSectorsMpeg = 5 };
constexpr i32 kStatePrefilled = 3;

bool reader_play(_tagDR_PARAMS_CD& params) {
    const i32 result = DRPlay(tDR.load(), &params, nullptr);
    if (result == 0) return true;
    AppLog("DRPlay returned error = %d\n", result);
    stop_on_error();
    return false;
}

// Only logs a failed engine call and lets the caller go on, whereas reader_play ends playback.
void checked(const char* call, u32 result) {
    if (result != 0)
        AppLog("%s(): ERROR (0x%X): Call to %s failed.\n", "pbc_fe_playcd", static_cast<unsigned>(result),
               call);
}

}  // namespace

bool request_range(u8 kind, u8 content, u8 queue, const u8* start, const u8* end) {
    void* const engine = tPE.load();
    if (queue != 1) {
        g_track_prev = 0;
        (void)DRStop(tDR.load());
        (void)PEiStreamCtrlStop(engine, 1);
        // Kind 0 asks for no stream setup; further down it counts as MPEG, since only kind 1
        // selects audio CD sectors.
        if (kind != 0) cd_set_req(kind, content);
        ulPlaySpeed = 1000;
        (void)PEiStreamCtrlResume(engine);
    }
    i32 state = 0;
    (void)PEiStreamCtrlGetState(engine, &state);
    if (state < kStatePrefilled) (void)PEiStreamCtrlPrefill(engine, 0, 0);
    _tagDR_PARAMS_CD params{};
    params.addressFormat = 1;
    params.mode = queue == 1 ? 1 : 0;
    params.start = bcd_time_sector(start);
    params.end = bcd_time_sector(end);
    params.sectorKind = kind == 1 ? kSectorsAudioCd : kSectorsMpeg;
    params.speed = 1;
    params.trick = 0;
    if (!reader_play(params)) return false;
    if (queue != 1) {
        g_range_first = params.start;
        g_range_last = params.end;
        // The times show the new range from its request on, not the last
        // position of the one given up until the first report comes.
        pbc_set_position(params.start, false);
    } else {
        // Reports of the range still playing keep coming, so a queued range widens the window
        // pbc_fe_msf_rcv accepts: 1000 to 2000 with 2001 to 3000 queued gives 1000 to 3000.
        g_range_first = std::min(g_range_first.load(), params.start);
        g_range_last = std::max(g_range_last.load(), params.end);
    }
    // pbc_list_play counts started lists here and gives up above kLotEntries; an accepted request
    // proves that the chain of lists does play something.
    g_lists_unplayed = 0;
    pbc_mode = MODE_PLAYING;
    return true;
}

void pbc_fe_playcd_req(u8 kind, u8 content, u8 queue, const u8* start, const u8* end) {
    (void)request_range(kind, content, queue, start, end);
}

void pbc_fe_playcd(u8 mode, u32 speed, u8 play_kind) {
    void* const engine = tPE.load();
    (void)PEiStreamCtrlStop(engine, 1);
    (void)DRStop(tDR.load());
    u8 start[3];
    u8 end[3];
    // Engine and reader have been stopped by now, so a track without times must end playback
    // instead of just returning.
    if (com_tno_time_get(CdBinToBcd(g_track), start, end) != 0) {
        AppLog("pbc_fe_playcd: track %u is not on the disc\n", static_cast<unsigned>(g_track.load()));
        stop_on_error();
        return;
    }
    ulPlaySpeed = speed;
    const bool backward = play_kind == KIND_BACKWARD;
    // Speed is in thousandths: 2000 backward gives a multiple of 2 and a reader speed of -2.
    const i16 multiple = static_cast<i16>(speed / 1000);
    _tagDR_PARAMS_CD params{};
    params.addressFormat = 1;
    params.mode = mode == 1 ? 1 : 0;
    params.start = ulCurrentPESector;
    params.end = bcd_time_sector(backward ? start : end);
    params.sectorKind = cdda_track == 1 ? kSectorsAudioCd : kSectorsMpeg;
    params.speed = backward ? static_cast<i16>(-multiple) : multiple;
    params.trick = backward || play_kind == KIND_FAST_SKIP ? 1 : 0;
    if (!reader_play(params)) return;
    // The window covers the whole track, because backward play reports sectors before the one it
    // started from.
    g_range_first = bcd_time_sector(start);
    g_range_last = bcd_time_sector(end);
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    checked("PEiStreamCtrlConfigPlayRateParam",
            PEiStreamCtrlConfigPlayRateParam(engine, speed, backward ? 1 : 0, &rate));
    checked("PEiStreamCtrlSetRate", static_cast<u32>(PEiStreamCtrlSetRate(engine, &rate)));
    checked("PEiStreamCtrlRun", static_cast<u32>(PEiStreamCtrlRun(engine)));
    pbc_mode = MODE_PLAYING;
}

}  // namespace vcd
