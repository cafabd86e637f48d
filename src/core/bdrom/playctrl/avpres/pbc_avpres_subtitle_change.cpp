// The subtitle stream changes of a playing playlist: the PG/TextST stream
// with its alignment, the same stream under another alignment, and the
// picture-in-picture subtitle stream. While nothing plays they only record
// the choice, which the next play-item start then loads.
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_internal.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrAlignment = 22;
constexpr u32 kAlignmentBits = 3u << 1;  // PSR 22 bits 1-2
constexpr u32 kAlignmentFromPsr = 4;
constexpr u32 kPsrSecondaryVideo = 14;
constexpr u32 kSubtitleDisplayOn = 1u << 31;  // PSR 2

// The two subtitle numbers of PSR 2 and what goes with each.
struct Field {
    const char* fn;
    u32 shift;  // where the 12-bit number sits in PSR 2
    u32 tagPBC_STREAM_CONTEXT::*stream;
    PLAYCTRL_EVENT event;
    u32 pip;
};

constexpr Field kMain{"PbcAvPresSubtitleChange", 0, &tagPBC_STREAM_CONTEXT::subtitleStream,
                      PLAYCTRL_EVENT_PG_TEXTST_CHANGE, 0};
constexpr Field kPip{"PbcAvPresPIPSubtitleChange", 16, &tagPBC_STREAM_CONTEXT::pipSubtitleStream,
                     PLAYCTRL_EVENT_PIP_PG_TEXTST_CHANGE, 1};

bool Stopped(const tagPBC_HANDLE* handle) {
    const u32 state = handle->engineState.load();
    return state == PBC_STATE_STOPPED || state == PBC_STATE_HELD;
}

u32 Number(const Field& f, u32 psr2) { return (psr2 >> f.shift) & kPbcNoSubtitleStream; }

void Raise(tagPBC_HANDLE* handle, PLAYCTRL_EVENT event, u32 value) {
    (void)PbcRaiseEvent(handle, event, &value);
}

// Writes the field under the lock; the number it held.
u32 WriteNumber(tagPBC_HANDLE* handle, const Field& f, u32 stream) {
    PbcRegisterLock lock{*handle};
    u32 psr2 = 0;
    (void)PbcRegGetPSR(2, &psr2);
    const u32 mask = kPbcNoSubtitleStream << f.shift;
    (void)PbcRegSetPSR(2, (psr2 & ~mask) | (stream << f.shift));
    return Number(f, psr2);
}

void WriteAlignment(tagPBC_HANDLE* handle, u32 alignment) {
    PbcRegisterLock lock{*handle};
    u32 psr22 = 0;
    (void)PbcRegGetPSR(kPsrAlignment, &psr22);
    (void)PbcRegSetPSR(kPsrAlignment, (psr22 & ~kAlignmentBits) | ((alignment << 1) & kAlignmentBits));
}

// While stopped or held only the registers take the choice; a changed
// number makes the next play-item start load the text subtitles again.
int Record(tagPBC_HANDLE* handle, const Field& f, u32 stream, u32 alignment) {
    if (stream > kPbcNoSubtitleStream) {
        AppLog("%s: Invalid Param!", f.fn);
        return -1;
    }
    if (WriteNumber(handle, f, stream) != stream) handle->textSubtitleReloadPending = 1;
    if (alignment != kAlignmentFromPsr) WriteAlignment(handle, alignment);
    Raise(handle, f.event, stream);
    return 0;
}

// What a change while playing works on: the play item in PSR 7 and the
// numbers in force.
struct Playing {
    u16 itemNumber = 0;
    const tagPLAYITEM_db* item = nullptr;
    u32 psr2 = 0;
    u32 secondaryVideo = 0;
};

bool ReadPlaying(const Field& f, Playing* p) {
    u32 psr7 = 0, psr14 = 0;
    tagPLAYITEM_db* item = nullptr;
    if (PbcRegGetPSR(7, &psr7) != 0 || PbcRegGetPSR(2, &p->psr2) != 0 ||
        PbcRegGetPSR(kPsrSecondaryVideo, &psr14) != 0 ||
        MPLSGetPlayItem(static_cast<u16>(psr7 & 0xFFFF), &item) != 0 || !item) {
        AppLog("%s: Failed to get playitem!", f.fn);
        return false;
    }
    p->itemNumber = static_cast<u16>(psr7 & 0xFFFF);
    p->item = item;
    p->secondaryVideo = (psr14 >> 8) & 0xFF;
    return true;
}

// The number of the requested stream for one play item: the selection of
// stream selection, or 4095 when nothing qualifies. -1 when it fails.
int Select(const Field& f, const tagSTN_TABLE_db& table, u32 stream, u32 secondaryVideo, u32* out) {
    if (PbcStnSelectPGandST(stream, &table, out, f.pip, secondaryVideo) != 0) {
        AppLog("%s: Failed to select stream number", f.fn);
        return -1;
    }
    return 0;
}

// A context takes the chosen number when it plays the same play item, else
// the number chosen for its own item. -1 when that item cannot be read.
int SetContext(const Field& f, tagPBC_STREAM_CONTEXT* context, u16 itemNumber, u32 chosen) {
    if (!context) return 0;
    if (context->playItem == itemNumber) {
        context->*f.stream = chosen;
        return 0;
    }
    tagPLAYITEM_db* own = nullptr;
    if (MPLSGetPlayItem(context->playItem, &own) != 0 || !own) {
        AppLog("%s: Failed to get playitem!", f.fn);
        return -1;
    }
    u32 number = kPbcNoSubtitleStream;
    if (Select(f, own->STN_table, chosen, context->secondaryVideoStream, &number) != 0) return -1;
    context->*f.stream = number;
    return 0;
}

// Event 27 tells that a subtitle now shows: a real stream other than the
// old one was asked for while the display is on and the item has subtitles.
void RaiseShown(tagPBC_HANDLE* handle, const Playing& p, const Field& f, u32 requested) {
    const tagSTN_TABLE_db& stn = p.item->STN_table;
    const bool hasSubtitles =
        stn.number_of_PG_textST_stream_entries != 0 || stn.number_of_PiP_PG_textST_stream_entries != 0;
    if (requested != Number(f, p.psr2) && requested != kPbcNoSubtitleStream &&
        (p.psr2 & kSubtitleDisplayOn) && hasSubtitles)
        (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_SUBTITLE_ON, nullptr);
}

// The number the change is to make current, or false when the request is
// ignored: beyond the table (the automatic 4095 aside), or a specific
// stream that the selection would not present.
bool Chosen(const Field& f, const Playing& p, u32 stream, u32 count, u32* chosen, int* result) {
    *result = 0;
    if (stream != kPbcNoSubtitleStream && stream > count) return false;
    if (Select(f, p.item->STN_table, stream, p.secondaryVideo, chosen) != 0) {
        *result = -1;
        return false;
    }
    return stream == kPbcNoSubtitleStream || *chosen == stream;
}

// The presentation and both contexts take the new number; the decoders
// follow only outside trick play, and only when this field is the one
// presented.
int Apply(tagPBC_HANDLE* handle, const Field& f, const Playing& p, u32 chosen) {
    tagPBC_STREAM_CONTEXT* current = nullptr;
    tagPBC_STREAM_CONTEXT* next = nullptr;
    if (pbcAvPresGetContexts(handle, f.fn, &current, &next) != 0) return -1;
    if (!pbcAvPresInTrickMode(handle)) {
        if (PbcAvPresIsPipSTValid(handle) == f.pip &&
            pbcAvPresSubtitlePresentationChange(handle, f.pip, chosen) != 0) {
            AppLog("%s: Failed to change subtitle presentation!", f.fn);
            return -1;
        }
        if (SetContext(f, current, p.itemNumber, chosen) != 0) return -1;
    }
    (void)WriteNumber(handle, f, chosen);
    return SetContext(f, next, p.itemNumber, chosen);
}

bool PresentationOf(tagPBC_HANDLE* handle, u16 item, u32 stream, u32 alignment,
                    tagPBC_GRAPHICS_PRESENTATION* gp) {
    return PbcPLCtrlGetGraphicsPresentation(handle, PBC_KIND_PG_TEXTST, item, stream, gp, alignment) == 0;
}

int ChangeWhilePlaying(tagPBC_HANDLE* handle, u32 stream, u32 alignment, u32 force) {
    Playing p;
    if (!ReadPlaying(kMain, &p)) return -1;
    u32 chosen = 0;
    int result = 0;
    if (!Chosen(kMain, p, stream, pbcstn::mainSubtitleCount(p.item->STN_table), &chosen, &result))
        return result;
    const PbcAvPresQueueHold hold(handle,
                                  PbcPLCtrlGetDRStreamType(handle, PBC_KIND_PG_TEXTST, p.itemNumber, chosen));
    const u32 old = Number(kMain, p.psr2);
    tagPBC_GRAPHICS_PRESENTATION before{}, after{};
    if (!PresentationOf(handle, p.itemNumber, old, kAlignmentFromPsr, &before) ||
        !PresentationOf(handle, p.itemNumber, chosen, alignment, &after)) {
        AppLog("PbcAvPresSubtitleChange: PbcPLCtrlGetGraphicsPresentation() FAILED!");
        return 0;
    }
    // The pop-up's fixed offset changes how the same stream is to be shown.
    if (chosen == old && before.presentation == after.presentation && !(force && after.flagA)) return 0;
    WriteAlignment(handle, after.presentation == 3 ? 2 : after.presentation == 4 ? 3 : 0);
    if (Apply(handle, kMain, p, chosen) != 0) return -1;
    RaiseShown(handle, p, kMain, stream);
    Raise(handle, PLAYCTRL_EVENT_PG_TEXTST_CHANGE, chosen);
    return 0;
}

int PipChangeWhilePlaying(tagPBC_HANDLE* handle, u32 stream) {
    Playing p;
    if (!ReadPlaying(kPip, &p)) return -1;
    u32 chosen = 0;
    int result = 0;
    if (!Chosen(kPip, p, stream, pbcstn::subtitleCount(p.item->STN_table), &chosen, &result)) return result;
    const PbcAvPresQueueHold hold(handle,
                                  PbcPLCtrlGetDRStreamType(handle, PBC_KIND_PG_TEXTST, p.itemNumber, chosen));
    if (chosen != Number(kPip, p.psr2) && Apply(handle, kPip, p, chosen) != 0) return -1;
    RaiseShown(handle, p, kPip, stream);
    Raise(handle, PLAYCTRL_EVENT_PIP_PG_TEXTST_CHANGE, chosen);
    return 0;
}

bool Refused(const tagPBC_HANDLE* handle, const Field& f, PbcParam stream) {
    if (!handle) {
        AppLog("%s: NULL handle!", f.fn);
        return true;
    }
    if (stream == 0) {
        AppLog("%s: Invalid Param!", f.fn);
        return true;
    }
    return false;
}

}  // namespace

int PbcAvPresSubtitleChange(tagPBC_HANDLE* handle, PbcParam stream, PbcParam alignment, PbcParam force) {
    if (Refused(handle, kMain, stream)) return handle ? -1 : -2;
    const u32 align =
        alignment == 0 || alignment == 2 || alignment == 3 ? static_cast<u32>(alignment) : kAlignmentFromPsr;
    const u32 number = stream > kPbcNoSubtitleStream ? kPbcNoSubtitleStream + 1 : static_cast<u32>(stream);
    if (Stopped(handle)) return Record(handle, kMain, number, align);
    return ChangeWhilePlaying(handle, number, align, force != 0);
}

int PbcAvPresSetAlignedSubtitle(tagPBC_HANDLE* handle, PbcParam mode, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcAvPresSetAlignedSubtitle: NULL handle!");
        return -2;
    }
    u32 psr2 = 0;
    {
        PbcRegisterLock lock{*handle};
        (void)PbcRegGetPSR(2, &psr2);
    }
    return PbcAvPresSubtitleChange(handle, Number(kMain, psr2), mode, 0);
}

int PbcAvPresPIPSubtitleChange(tagPBC_HANDLE* handle, PbcParam stream, PbcParam, PbcParam) {
    if (Refused(handle, kPip, stream)) return handle ? -1 : -2;
    const u32 number = stream > kPbcNoSubtitleStream ? kPbcNoSubtitleStream + 1 : static_cast<u32>(stream);
    if (Stopped(handle)) return Record(handle, kPip, number, kAlignmentFromPsr);
    return PipChangeWhilePlaying(handle, number);
}
