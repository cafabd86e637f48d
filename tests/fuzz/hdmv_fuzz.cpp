// HDMV programs over arbitrary commands: each 12-byte command (three
// big-endian words, as a movie object holds them) is decoded and listed,
// then the commands run through the command processor as a movie program,
// as a movie program resumed at a command the input picks, and as a button
// program while the movie program waits at its first play command. No
// playback engine is created: every playback-control call, register reads
// and writes among them, fails as it does before the engine exists.
//
// Input: one byte that picks the resume command (modulo the count), then up
// to 255 commands (the button program's limit); a cut last command is
// dropped.
//
// A disc program may loop for ever; the processor pauses after every 1001
// commands, and this target ends the running program at that pause, so that
// one input runs at most a little over a thousand commands per run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/bdrom/hdmvmod/cmdproc.h"
#include "core/bdrom/hdmvmod/navcmd.h"
#include "core/bdrom/hdmvmod/navtotext.h"
#include "doubles/next_symbol.h"
#include "os/os.h"
#include "quiet_log.h"

// The processor's pause: the running programs end here instead of sleeping.
int OS_TaskDelayMsec(u32 ms) {
    if (tagCMDPROC_HANDLE* h = hCmdProc;
        h && (h->state == CMDPROC_STATE_MOVIE || h->state == CMDPROC_STATE_BUTTON)) {
        // The loop steps past the command it paused after and finds the end.
        h->movieProgram.commandIndex = h->movieProgram.commandCount;
        h->buttonProgram.commandIndex = h->buttonProgram.commandCount;
        return 0;
    }
    static const auto next = NextSymbol<int (*)(u32)>("OS_TaskDelayMsec");
    return next(ms);
}

namespace {

bool Ready() {
    // The listing's lines go to standard output; libFuzzer reports on
    // standard error.
    if (!std::freopen("/dev/null", "w", stdout)) std::exit(1);
    if (CmdProcInitialize() != 0) {
        std::fprintf(stderr, "hdmv_fuzz: the command processor could not be created\n");
        std::exit(1);
    }
    return true;
}

u32 Be32(const uint8_t* p) { return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3]; }

bool IsPlay(u32 row) {
    return row == NAVCMD_TYPE_PLAY_PL || row == NAVCMD_TYPE_PLAY_PL_AT_PI || row == NAVCMD_TYPE_PLAY_PL_AT_MK;
}

// Whatever a run left (a jump or call status keeps the movie program, a
// button run leaves it waiting): suspended as the module does before a call,
// else terminated, so that the next run starts from idle.
void Settle() {
    if (hCmdProc->state == CMDPROC_STATE_IDLE) return;
    u32 at = 0;
    if (CmdProcSuspendMovieProgram(&at) != 0) (void)CmdProcTerminateMovieProgram();
    if (hCmdProc->state != CMDPROC_STATE_IDLE) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static const bool ready = Ready();
    (void)ready;
    if (size < 1) return 0;
    static tagMVOBJ_NAV_COMMAND commands[kCmdProcMaxButtonCommands];
    u32 count = 0;
    for (size_t at = 1; at + sizeof(tagMVOBJ_NAV_COMMAND) <= size && count < kCmdProcMaxButtonCommands;
         at += sizeof(tagMVOBJ_NAV_COMMAND)) {
        tagMVOBJ_NAV_COMMAND& c = commands[count++];
        c = {Be32(data + at), Be32(data + at + 4), Be32(data + at + 8)};
        const u32 row = NavCmdGetCommandType(&c);
        if (row >= NAVCMD_TYPE_COUNT && row != NAVCMD_TYPE_INVALID) __builtin_trap();
        (void)NavToText(&c);
    }

    u32 status = 0;
    (void)CmdProcProcessMovieProgram(commands, count, &status);
    Settle();
    if (count > 0) {
        (void)CmdProcResumeMovieProgram(commands, count, data[0] % count, &status);
        Settle();
    }
    for (u32 i = 0; i < count; ++i) {
        if (!IsPlay(NavCmdGetCommandType(&commands[i]))) continue;
        if (CmdProcLoadMovieProgram(commands, count, i) == CMDPROC_STATUS_PLAYING &&
            CmdProcProcessButtonProgram(commands, count, &status) == CMDPROC_STATUS_PL_TERMINATED)
            (void)CmdProcPlaybackComplete(&status);
        Settle();
        break;
    }
    return 0;
}
