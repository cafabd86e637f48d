// One BD-ROM play command on the prefetcher's task: the clip files of the
// command, the binding of the clip information, the DR_EVENT_PLAY
// handshake, the framing messages (begin of stream, font list, timing
// information, end of stream) and the dispatch to the linear, extent or
// entry-point read.
#include <cstdio>
#include <cstring>

#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr u32 kMaxClipNumber = 99999;  // five digits
constexpr u32 kPlayHandshakeNapMsec = 500;
constexpr u32 kDependentTimingCode = 8;
constexpr u32 kConnectionNoTiming = 7;

// The stream file or interleaved file of a clip; false (logged) for a clip
// number of more than five digits or a path that would not fit.
bool BuildPath(tagDR_FILE_INFO& file, u32 clip, bool interleaved) {
    file.clipNumber = clip;
    if (clip > kMaxClipNumber) {
        AppLog("dataRetrieve() -- clip number %u has more than five digits\n", clip);
        return false;
    }
    const int n = std::snprintf(
        file.path, sizeof file.path,
        interleaved ? "/mnt/cdrom/BDMV/STREAM/SSIF/%.5u.ssif" : "/mnt/cdrom/BDMV/STREAM/%.5u.m2ts", clip);
    if (n < 0 || static_cast<size_t>(n) >= sizeof file.path) {
        AppLog("dataRetrieve() -- clip path of %u does not fit\n", clip);
        return false;
    }
    if (OS_FileSize(file.path, &file.fileSize) != 0) file.fileSize = 0;
    return true;
}

// Binds a cursor to a loaded clip and sets its range; false (logged) when
// the clip information is not loaded or refuses the range.
bool BindClip(ClpInfo& cursor, bool& bound, u32 clip, int selector, u8 stcId, u32 in, u32 out) {
    if (bound) cursor.ClpInfoUnload();
    bound = cursor.ClpInfoLoad(clip, selector) == 0;
    if (!bound) {
        AppLog("dataRetrieve() -- no clip information for clip %.5u\n", clip);
        return false;
    }
    if (cursor.ClpInfoSet_InOut(stcId, in, out) != 0) {
        AppLog("dataRetrieve() -- clip %.5u refuses the range 0x%x - 0x%x\n", clip, in, out);
        return false;
    }
    return true;
}

}  // namespace

i32 DRPrefetch_BDROM::dataRetrieve(tagPlayCmd command) {
    const tagPlayCmd_BDROM& c = command.bdrom;
    void* const context = command.context;
    const bool stereoscopic = c.stereoscopic != 0;
    const bool normalPlay = c.playFlag == 0;

    RunState run{};
    run.context = context;
    run.dependentContext = c.dependentContext;
    run.stream = c.stream;
    run.normalPlay = normalPlay;
    run.stereoscopic = stereoscopic;

    // The files of the command.
    dependentStream_ = stereoscopic ? c.dependentStream : nullptr;
    extentPhase_ = 0;
    force2D_ = 0;
    bool pathsMade = BuildPath(run.main, c.clipNumber, false);
    if (stereoscopic) {
        force2D_ = c.force2D;
        if (force2D_) AppLog("DR -- forcing SSIF 2D playback");
        pathsMade = BuildPath(run.dependent, static_cast<u32>(c.dependentClipNumber), false) && pathsMade;
        pathsMade = BuildPath(run.interleaved, c.clipNumber, true) && pathsMade;
    }

    // SPN play continues in the clip of the last normal command.
    if (!normalPlay) {
        if (stereoscopic) {
            OpenQueueGate();
            AppLog("%s(): ERROR!!!! SSIF playback currently unsupported for this playflag\n", "dataRetrieve");
            return 0;
        }
        if (dependentBound_) dependentClip_.ClpInfoUnload();
        dependentBound_ = false;
        run.main.firstSpn = c.inTime;
        run.main.lastSpn = c.outTime;
        run.endDue = c.playFlag == 2;
        if (!pathsMade || !mainBound_) {
            if (!mainBound_) AppLog("dataRetrieve() -- SPN play without a bound clip\n");
            OpenQueueGate();
            return Fail(run);
        }
    } else {
        run.flush = c.connection < 2 || c.connection == 8;
        run.beginPending = true;
        run.endDue = true;
        bool bound =
            pathsMade && BindClip(mainClip_, mainBound_, c.clipNumber, -1, c.stcId, c.inTime, c.outTime);
        if (bound) {
            run.main.firstSpn = mainClip_.ClpInfoGet_spnFirst();
            run.main.lastSpn = mainClip_.ClpInfoGet_spnLast();
            (void)TakeRingEntry(context, run.main.firstSpn);
        }
        direction_ = c.direction;
        speed_ = c.speed;
        if (bound && stereoscopic) {
            // The flag is atomic (StopAtChangePoint reads it on another task).
            bool dependentBound = dependentBound_;
            bound = BindClip(dependentClip_, dependentBound, static_cast<u32>(c.dependentClipNumber),
                             c.dependentSelector, c.stcId, c.inTime, c.outTime);
            dependentBound_ = dependentBound;
            if (bound) {
                run.dependent.firstSpn = dependentClip_.ClpInfoGet_spnFirst();
                run.dependent.lastSpn = dependentClip_.ClpInfoGet_spnLast();
                run.interleaved.firstSpn = run.main.firstSpn + run.dependent.firstSpn;
                run.interleaved.lastSpn = run.main.lastSpn + run.dependent.lastSpn;
            }
        } else if (!stereoscopic) {
            if (dependentBound_) dependentClip_.ClpInfoUnload();
            dependentBound_ = false;
        }
        if (!bound) {
            OpenQueueGate();
            return Fail(run);
        }
    }

    // What the clip information says about the clip.
    tagCLIPINFO_db* info = nullptr;
    if (mainClip_.ClpInfoGet_ClipInfo(&info) != 0 || !info) {
        AppLog("dataRetrieve() -- no ClipInfo for clip %.5u\n", c.clipNumber);
        OpenQueueGate();
        return Fail(run);
    }
    const u8 applicationType = mainClip_.ClpInfoGet_ubAppType();
    if (normalPlay) applicationType_ = applicationType;
    recordingRate_ = info->TS_recording_rate;

    if (EnvIsSet("ZEBU_DR_PRINTCLIPS")) PrintCommand(run, c, applicationType);

    OS_TaskYield();
    OpenQueueGate();

    // Playback control may hold the command back while data is queued.
    if (callback_) {
        tagDR_PLAY_REQUEST request{context, 0};
        drNotify(DR_EVENT_PLAY, reinterpret_cast<intptr_t>(&request));
        if (c.connection != 0 && request.reply == 1) {
            while (OS_MsgQNumMsgs(output_->fullList_) != 0 && !abort_) {
                OS_TaskDelayMsec(kPlayHandshakeNapMsec);
                request.reply = 0;
                drNotify(DR_EVENT_PLAY, reinterpret_cast<intptr_t>(&request));
                if (request.reply != 1) break;
            }
        }
        if (request.reply != 0) {
            AppLog("dataRetrieve cancelled due to DR_EVENT_PLAY status");
            (void)Fail(run);
            return 0;
        }
    }

    tagDR_FILE_INFO& file = stereoscopic ? run.interleaved : run.main;
    if (file.lastSpn < file.firstSpn) {
        AppLog("%s(): dataRetrieve -- error on disk - boFirst larger than boLast\n", "dataRetrieve");
        return Fail(run);
    }
    if (abort_) return -1;
    if (normalPlay) {
        cPEStreamMessage begin{};
        begin.beginOfStream = 1;
        (void)drSendStreamCopy(begin, nullptr, output_, dependentStream_, context, run.dependentContext);
        run.beginPending = false;
    }
    // A text-subtitle clip's fonts go first.
    if (c.stream == 3) {
        u8 count = 0;
        u8* fonts = nullptr;
        if (mainClip_.ClpInfoGet_FontInfo(&count, &fonts) != 0) count = 0;
        (void)drSendSubtextInfo(count, fonts, context);
    }
    // Application type 2 is played from the clip's first picture.
    u32 inTime = c.inTime;
    if (applicationType == 2) inTime = mainClip_.ClpInfoGet_ptsFirst();
    if (normalPlay && c.connection != kConnectionNoTiming) {
        (void)drSendTimingInfo(applicationType, static_cast<u8>(c.connection), inTime, c.outTime, context,
                               output_);
        if (stereoscopic)
            (void)drSendTimingInfo(kDependentTimingCode, static_cast<u8>(c.connection), inTime, c.outTime,
                                   run.dependentContext, dependentStream_);
    }
    if (abort_) return -1;

    if (!Open(file, c.stream)) return Fail(run);
    run.open = &file;

    const bool trick = applicationType == 2 || c.speed != 0 || c.direction != 0;
    if (trick && mainClip_.ClpInfoIsEPMapped() && normalPlay) {
        if (stereoscopic) {
            AppLog("dataRetrieve(): Not currently supported SSIF trick mode");
            return Fail(run);
        }
        if (drReadEntryPoints(file, inTime, applicationType, context) < 0) return Fail(run);
    } else {
        LinearRead(run);
    }

    if (run.endDue && !abort_) SendEnd(run);
    Close(run);
    return 0;
}

bool DRPrefetch_BDROM::Open(tagDR_FILE_INFO& file, u32 stream) {
    if (stream == 2) {
        if (OS_FileOpen(file.path, &file.handle) == 0) return true;
        AppLog("dataRetrieve() -- Error Opening File");
    } else {
        if (OS_FileOpenAV(file.path, &file.handle) == 0) return true;
        AppLog("dataRetrieve() -- OS_FileOpenAV(%s) fails, trying OS_FileOpen()\n", file.path);
        if (OS_FileOpen(file.path, &file.handle) == 0) return true;
        AppLog("dataRetrieve() -- Error Opening File: %s\n", file.path);
    }
    file.handle = 0;
    return false;
}

void DRPrefetch_BDROM::Close(RunState& run) {
    if (run.open && run.open->handle) {
        if (OS_FileClose(run.open->handle) != 0)
            AppLog("\ndataRetrieve() -- ERROR Closing File: 0x%x\n\n", run.open->handle);
        run.open->handle = 0;
    }
    run.open = nullptr;
    extentPhase_ = 0;
}

void DRPrefetch_BDROM::SendEnd(RunState& run) {
    cPEStreamMessage end{};
    end.endOfStream = 1;
    (void)drSendStreamCopy(end, nullptr, output_, dependentStream_, run.context, run.dependentContext);
}

i32 DRPrefetch_BDROM::Fail(RunState& run) {
    if (!abort_) {
        if (run.beginPending && run.normalPlay) {
            cPEStreamMessage begin{};
            begin.beginOfStream = 1;
            (void)drSendStreamCopy(begin, nullptr, output_, dependentStream_, run.context,
                                   run.dependentContext);
            run.beginPending = false;
        }
        if (run.endDue) SendEnd(run);
        drNotify(DR_EVENT_COMMAND_ERROR, DR_PLAY_BDROM);
    }
    Close(run);
    return -1;
}

void DRPrefetch_BDROM::PrintCommand(const RunState& run, const tagPlayCmd_BDROM& c, u8 applicationType) {
    unsigned int clipSize = 0;
    if (mainClip_.ClpInfoGet_ClipSize(&clipSize) != 0) clipSize = 0;
    AppLogBare("\n\n************");
    if (run.normalPlay)
        AppLogBare("*Normal Play - dr_id: %u\n", instance_);
    else
        AppLogBare("*SPN Play - dr_id: %u\n", instance_);
    AppLogBare("MAIN FILE:");
    drPrintClipFileInfo(&run.main);
    if (run.stereoscopic) {
        AppLogBare("DEPENDENT FILE:");
        drPrintClipFileInfo(&run.dependent);
        AppLogBare("SSIF FILE:");
        drPrintClipFileInfo(&run.interleaved);
    }
    AppLogBare("CLIP INFO:");
    AppLogBare("\tPlayItem:");
    AppLogBare("\tlength of main (from clip info):  %llu\n", static_cast<unsigned long long>(clipSize));
    AppLogBare("\tt/spn in:  0x%x\n", c.inTime);
    AppLogBare("\tt/spn out: 0x%x\n", c.outTime);
    AppLogBare("\tconnection condition: %u\n", c.connection);
    AppLogBare("\tapplication type: %u\n", applicationType);
    AppLogBare("\tTS_recording_rate: %u\n\n", recordingRate_);
}
