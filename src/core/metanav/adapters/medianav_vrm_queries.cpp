// The host's queries as the DVD-VR navigator answers them: one row per
// query id; an id without a row is logged and answered 4 with `out` as it was.
#include <algorithm>
#include <array>

#include "core/metanav/adapters/medianav_query_table.h"
#include "core/metanav/adapters/medianav_vrm.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "core/vrm/vrm_app.h"
#include "util/log.h"

namespace {

using medianav::Fixed;
using medianav::QueryRow;

// The host's codes for what a number refers to: Titles gets one as its parameter, the other
// queries find it in tagZEBU_VRM_INFO::kind.
constexpr u32 kProgramKind = 1;
constexpr u32 kPlaylistKind = 2;

// Drops the frames: 1:02:03 and 20 frames gives 3723. PlayTime adds the frames up separately for
// that reason.
u32 Seconds(const IFO_HMSF& t) { return t.ucHours * 3600u + t.ucMinutes * 60u + t.ucSeconds; }

// The line is the format string itself, so it may hold at most one integer conversion. A line
// without one simply ignores the number.
u32 Fail(const char* line, u32 number = 0) {
    AppLog(line, static_cast<int>(number));
    return NAVGET_FAILED;
}

// 25 frames a second on 625-line recordings, else 30.
u32 FrameRate() {
    // Starts zeroed and the result is ignored, so a query that writes nothing leads to 30 frames.
    u32 video[4]{};
    (void)VrmAppGetVideoStreamInformation(video);
    return video[2] != 0 ? 25u : 30u;
}

// The record may be used only when this returns true.
bool Playing(tagVRM_PLAYBACK_INFO& info) { return VrmAppGetCurrentPlaybackInformation(&info) == 0; }

// A template because the slow and the fast tables differ in length.
template <size_t N>
bool OneOf(const std::array<i32, N>& rates, i32 rate) {
    return std::ranges::find(rates, rate) != rates.end();
}

// The host's state during a scan, by its rate.
u32 TrickState(i32 rate) {
    // Rate 250 gives 6, 4000 gives 8 and -4000 gives 9. There is no table of slow backward rates,
    // and 0 and 1000 are in none of the tables, so they end in the log line and 67.
    static constexpr std::array<i32, 4> kSlow{62, 125, 250, 500};
    static constexpr std::array<i32, 7> kFast{2000, 4000, 8000, 16000, 32000, 64000, 128000};
    static constexpr std::array<i32, 7> kFastBack{-2000, -4000, -8000, -16000, -32000, -64000, -128000};
    if (OneOf(kSlow, rate)) return 6;
    if (OneOf(kFast, rate)) return 8;
    if (OneOf(kFastBack, rate)) return 9;
    if (rate == 1 || rate == -1) return 1;
    AppLog("cMediaNav_VRM::NavGet: *** ERROR - Unknown speed (%d)\n", static_cast<int>(rate));
    return 67;
}

u32 NavState(void*, uintptr_t, u32& out) {
    const u32 state = VrmAppGetState();
    // Indexed by the navigator's state: 0 gives 56, 1 gives 3, 2 gives 2 and 3 gives 1.
    static constexpr std::array<u32, 4> kStates{56, 3, 2, 1};
    if (state < kStates.size()) {
        out = kStates[state];
        return NAVGET_OK;
    }
    // Set before the check, so that an unknown state is answered with 67 and still NAVGET_OK. Only
    // state 4, a scan, goes on to be told apart by its rate.
    out = 67;
    if (state != 4) {
        AppLog("cMediaNav_VRM::NavGet: *** ERROR - Unknown state (%d)\n", static_cast<int>(state));
        return NAVGET_OK;
    }
    out = TrickState(VrmAppGetPlayRate());
    return NAVGET_OK;
}

// Any kind other than a playlist is counted as a program. The result is the navigator's own code,
// 0 for success, and the count comes back in `n`.
u32 EntryPointCount(u32 kind, u8 number, u16& n) {
    return kind == kPlaylistKind ? VrmAppGetPlaylistEntryPointNumbers(number, &n)
                                 : VrmAppGetProgramEntryPointNumbers(number, &n);
}

// Seconds into the current entry point: the current time less the entry
// points before it, their frames rounded to the nearest second.
u32 PlayTime(void*, uintptr_t mode, u32& out) {
    tagVRM_PLAYBACK_INFO info{};
    if (!Playing(info)) return NAVGET_FAILED;
    const u32 now = Seconds(info.sTime);
    // Mode 2 gives the current time as the navigator reports it; mode 0 goes on to take off the
    // earlier entry points.
    if (mode == 2) {
        out = now;
        return NAVGET_OK;
    }
    if (mode != 0) {
        AppLog("cMediaNav_VRM::NavGet: PLAY TIME - Unknown TimeMode[%d] \n", static_cast<int>(mode));
        // An unknown mode still counts as answered, with the 0 that NavGet put into the value
        // beforehand.
        return NAVGET_OK;
    }
    u32 seconds = 0, frames = 0;
    // Entry points count from 1 and the current one is left out, so with entry point 0 or 1
    // nothing is subtracted.
    for (u16 k = 1; k < info.usEp; ++k) {
        // A fresh zeroed record for each turn: a query that fails without writing adds nothing
        // instead of the previous duration once more.
        IFO_HMSF t{};
        (void)(info.ulMode == VRM_PII_MODE_PL ? VrmAppGetPlaylistEntryPointDuration(info.ucNumber, k, &t)
                                              : VrmAppGetProgramEntryPointDuration(info.ucNumber, k, &t));
        seconds += Seconds(t);
        frames += t.ucFrames;
    }
    const u32 fps = FrameRate();
    // The frames are rounded once, over the whole sum, so that the error does not grow with each
    // entry point. At 30 frames a second, 45 frames give 1 second and a rest of 15, which reaches
    // the half and makes it 2. At 25 the half is 12, by integer division.
    seconds += frames / fps + (frames % fps >= fps / 2 ? 1u : 0u);
    // Rounding up can put the sum ahead of the current time. The unsigned difference would then
    // wrap to a huge number, so 10 less 11 is answered as 0.
    out = now > seconds ? now - seconds : 0u;
    return NAVGET_OK;
}

u32 CurrentNumber(void*, uintptr_t, u32& out) {
    tagVRM_PLAYBACK_INFO info{};
    if (!Playing(info)) return NAVGET_FAILED;
    // The number alone does not tell a program from a playlist; PlaybackKind answers that.
    out = info.ucNumber;
    return NAVGET_OK;
}

u32 TitleInfo(void*, uintptr_t, u32& out) {
    tagVRM_PLAYBACK_INFO info{};
    if (!Playing(info)) return NAVGET_FAILED;
    // Only cell kinds 0 and 1 have a host value; any other gives 0 and still counts as answered.
    out = info.ulCellKind == 0 ? 0x2000u : (info.ulCellKind == 1 ? 0x4000u : 0u);
    return NAVGET_OK;
}

// The parameter selects what is counted, whatever is playing at the moment.
u32 Titles(void*, uintptr_t kind, u32& out) {
    if (kind == kProgramKind) {
        out = VrmAppGetProgramNumbers();
    } else if (kind == kPlaylistKind) {
        out = VrmAppGetPlaylistNumbers();
    } else {
        return Fail(
            "cMediaNav_VRM::NavGet: *** ERROR - NAVGET_NUMBER_OF_TITLES failed as not of PROGRAM or "
            "PLAYLIST type");
    }
    return NAVGET_OK;
}

u32 CurrentChapter(void*, uintptr_t, u32& out) {
    tagVRM_PLAYBACK_INFO info{};
    if (!Playing(info)) return NAVGET_FAILED;
    // The host counts chapters from 1, so entry point 0 is reported as chapter 1.
    out = info.usEp == 0 ? 1u : info.usEp;
    return NAVGET_OK;
}

u32 Chapters(void*, uintptr_t, u32& out) {
    tagVRM_PLAYBACK_INFO info{};
    if (!Playing(info)) return Fail("cMediaNav_VRM::NavGet: *** ERROR - NAVGET_NUMBER_OF_CHAPTERS failed");
    u16 n = 0;
    // The playing mode decides whether the current number names a playlist or a program, and with
    // that which of the two counts is asked for.
    if (info.ulMode == VRM_PII_MODE_PL) {
        if (VrmAppGetPlaylistEntryPointNumbers(info.ucNumber, &n) != 0)
            return Fail(
                "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetPlaylistEntryPointNumbers failed for Playlist "
                "number = %d\n",
                info.ucNumber);
    } else if (info.ulMode <= VRM_PII_MODE_ALL_PG) {
        // Reached for one program and for all programs. In both the count is that of the current
        // program, not of the whole disc.
        if (VrmAppGetProgramEntryPointNumbers(info.ucNumber, &n) != 0)
            return Fail(
                "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetProgramEntryPointNumbers failed for program "
                "number = %d\n",
                info.ucNumber);
    } else {
        return Fail("cMediaNav_VRM::NavGet: *** ERROR - NAVGET_NUMBER_OF_CHAPTERS invalid playback type");
    }
    // A count of 0 is passed on as it is here, whereas EntryPoints turns it into 1.
    out = n;
    return NAVGET_OK;
}

u32 SubtitleStreams(void*, uintptr_t, u32& out) {
    u32 present = 0;
    if (VrmAppIsSubpictureStreamPresent(&present) != 0)
        return Fail("cMediaNav_VRM::NavGet: *** ERROR - NAVGET_NUMBER_OF_SUBTITLE_STREAMS failed");
    // The navigator tells only whether a subpicture stream is present, so the count is 0 or 1.
    out = present == 1 ? 1u : 0u;
    return NAVGET_OK;
}

u32 RepeatMode(void*, uintptr_t, u32& out) {
    const u32 mode = VrmAppGetRepeatMode();
    // The host's codes are one higher: navigator mode 0 gives 1 and 5 gives 6. Anything above 5
    // gives 0.
    out = mode <= 5 ? mode + 1 : 0u;
    return NAVGET_OK;
}

u32 AudioStreams(void*, uintptr_t, u32& out) {
    u8 count = 0;
    // The call fills the records along with the count; only the count is used here.
    VRM_AUDIO_RECORDS records{};
    if (VrmAppGetAudioStreamInformation(&count, records) != 0) return NAVGET_FAILED;
    out = count;
    return NAVGET_OK;
}

// The host's choice number: a dual-mono stream offers three choices (left,
// right, both; channel mode + 1), any other stream one.
u32 SelectedAudio(void*, uintptr_t, u32& out) {
    u32 stream = 0, mode = 0;
    if (VrmAppGetCurrentAudioStreamInfo(&stream, &mode) != 0) return NAVGET_FAILED;
    if (stream == 0) {
        // Channel modes 0, 1 and 2 become choices 1, 2 and 3. Mode 4 is answered as choice 1.
        out = mode == 4 ? 1u : mode + 1;
        return NAVGET_OK;
    }
    // A stream number other than 0 and 1 leaves the value at 0 and still counts as answered, as
    // does a failed query of the records below.
    if (stream != 1) return NAVGET_OK;
    u8 count = 0;
    VRM_AUDIO_RECORDS records{};
    if (VrmAppGetAudioStreamInformation(&count, records) != 0) return NAVGET_OK;
    // The second stream's choices follow those of the first: a dual-mono first stream takes 1 to
    // 3, so the second begins at 4, otherwise at 2. With both dual mono, channel mode 2 of the
    // second stream is choice 6.
    const u32 base = records[0][1] == 1 ? 4u : 2u;
    out = records[1][1] == 1 ? base + mode : base;
    return NAVGET_OK;
}

// Codes 2 and 3 fall together as 1, and 4 becomes 2. Every other code but 0, so 1 as well, gives
// 14.
u32 Coding(u32 code) {
    if (code == 0) return 0;
    if (code == 2 || code == 3) return 1;
    return code == 4 ? 2u : 14u;
}

// The host's choice to one of the two streams the navigator reports. With
// neither stream dual mono, choice 1 is stream 0 and 2 stream 1; any other
// choice names no stream.
u32 AudioAttributes(void* argument, uintptr_t choice, u32& out) {
    u8 count = 0;
    VRM_AUDIO_RECORDS records{};
    if (VrmAppGetAudioStreamInformation(&count, records) != 0)
        return Fail(
            "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetAudioStreamInformation failed for stream number = "
            "%d\n",
            static_cast<u32>(choice));
    // Stored before the choice is checked. NavGet hands the value on even after a failure, so a
    // host whose choice is refused still receives the count.
    out = count;
    if (choice > count)
        return Fail("cMediaNav_VRM::NavGet: *** ERROR - Unknown stream number = %d\n",
                    static_cast<u32>(choice));
    // The reverse of the numbering in SelectedAudio. With a dual-mono first stream, choice 3 is
    // still stream 0 and 4 is stream 1; with only the second one dual mono, 1 is stream 0 and
    // everything from 2 up is stream 1.
    u32 stream;
    if (records[0][1] == 1)
        stream = choice <= 3 ? 0u : 1u;
    else if (records[1][1] == 1)
        stream = choice == 1 ? 0u : 1u;
    else if (choice == 1 || choice == 2)
        stream = static_cast<u32>(choice - 1);
    else
        return Fail("cMediaNav_VRM::NavGet: *** ERROR - Unknown stream number = %d\n",
                    static_cast<u32>(choice));
    auto* attr = static_cast<tagZEBU_AUDIO_ATTR*>(argument);
    if (attr == nullptr) return NAVGET_FAILED;
    *attr = {Coding(records[stream][0]), records[stream][1], 7, 0};
    // On success the answer is in the caller's record, and the count set above is replaced by 0.
    out = 0;
    return NAVGET_OK;
}

u32 PlaybackKind(void*, uintptr_t, u32& out) {
    tagVRM_PLAYBACK_INFO info{};
    if (!Playing(info)) return NAVGET_FAILED;
    static constexpr std::array<u32, 3> kKinds{3, 1, 2};  // one program, all programs, a playlist
    // The play mode is the index, so the bound has to be checked first; a mode past the table
    // gives 0.
    out = info.ulMode < kKinds.size() ? kKinds[info.ulMode] : 0u;
    return NAVGET_OK;
}

// For these queries the integer parameter carries the address of the caller's record. It is only
// read, and each caller of this function checks it for null.
const tagZEBU_VRM_INFO* VrmInfo(uintptr_t parameter) {
    return reinterpret_cast<const tagZEBU_VRM_INFO*>(parameter);
}

u32 EntryPoints(void*, uintptr_t parameter, u32& out) {
    const tagZEBU_VRM_INFO* info = VrmInfo(parameter);
    // A host that passes no record gets a failure without a log line.
    if (info == nullptr) return NAVGET_FAILED;
    u16 n = 0;
    if (info->kind == kProgramKind) {
        if (VrmAppGetProgramEntryPointNumbers(info->number, &n) != 0)
            return Fail(
                "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetProgramEntryPointNumbers failed for program "
                "number = %d\n",
                info->number);
    } else if (info->kind == kPlaylistKind) {
        if (VrmAppGetPlaylistEntryPointNumbers(info->number, &n) != 0)
            return Fail(
                "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetPlaylistEntryPointNumbers failed for Playlist "
                "number = %d\n",
                info->number);
    } else {
        return Fail(
            "cMediaNav_VRM::NavGet: *** ERROR - NAVGET_NUMBER_OF_ENTRYPOINTS failed as not of PROGRAM or "
            "PLAYLIST type");
    }
    // A program or playlist without entry points counts as one chapter, which agrees with
    // CurrentChapter never answering 0.
    out = n == 0 ? 1u : n;
    return NAVGET_OK;
}

u32 Bookmarks(void*, uintptr_t parameter, u32& out) {
    const tagZEBU_VRM_INFO* info = VrmInfo(parameter);
    if (info == nullptr) return NAVGET_FAILED;
    u16 n = 0;
    // The kind is passed as a yes or no: everything that is not a playlist is asked for as a
    // program, without the refusal that EntryPoints has for other kinds.
    if (VrmAppGetBookmarkNumbers(info->kind == kPlaylistKind, info->number, &n) != 0)
        return Fail(
            "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetBookmarkNumbers failed program/playlist number = "
            "%d\n",
            info->number);
    out = n;
    return NAVGET_OK;
}

// The text goes straight into the caller's buffer. The value is not used, so the host reads 0 in
// it.
u32 BookmarkText(void* text, uintptr_t parameter, u32&) {
    const tagZEBU_VRM_INFO* info = VrmInfo(parameter);
    if (info == nullptr) return NAVGET_FAILED;
    if (VrmAppGetBookmarkPrimaryText(info->kind == kPlaylistKind, info->number, info->entry,
                                     static_cast<i32>(info->textSelector), static_cast<u8*>(text)) != 0)
        return Fail(
            "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetBookmarkPrimaryText failed for program/playlist "
            "number = %d\n",
            info->number);
    return NAVGET_OK;
}

// The navigator's query is a template argument, so that programs and playlists share this body.
// The failure line is a format that receives the number.
template <u32 (*Query)(u8, i32, u8*)>
u32 PrimaryText(void* text, uintptr_t parameter, const char* failure) {
    const tagZEBU_VRM_INFO* info = VrmInfo(parameter);
    if (info == nullptr) return NAVGET_FAILED;
    if (Query(info->number, static_cast<i32>(info->textSelector), static_cast<u8*>(text)) != 0)
        return Fail(failure, info->number);
    return NAVGET_OK;
}

// Shared by the four duration queries of a program or playlist, which differ only in the
// navigator's function and the failure line.
template <u32 (*Query)(u8, IFO_HMSF*)>
u32 DurationOf(uintptr_t parameter, u32& out, const char* failure) {
    IFO_HMSF t{};
    // Here the parameter is the number itself and not the address of a record. Only its low byte
    // counts, so 0x105 asks for number 5.
    const u8 number = static_cast<u8>(parameter & 0xFF);
    if (Query(number, &t) != 0) return Fail(failure, number);
    out = Seconds(t);
    return NAVGET_OK;
}

u32 TotalDuration(void*, uintptr_t, u32& out) {
    IFO_HMSF t{};
    if (VrmAppGetTotalDuration(&t) != 0)
        return Fail("cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetTotalDuration failed");
    out = Seconds(t);
    return NAVGET_OK;
}

// Two decimal digits, one in each half of a byte: 47 becomes 0x47. Hundreds are dropped, so 123
// becomes 0x23.
u32 Bcd(u32 value) { return ((value / 10) % 10) << 4 | value % 10; }

// The entry point's duration as a BCD time code with the frame-rate bits.
u32 EntryPointDuration(void*, uintptr_t parameter, u32& out) {
    const tagZEBU_VRM_INFO* info = VrmInfo(parameter);
    if (info == nullptr) return NAVGET_FAILED;
    u16 n = 0;
    if (EntryPointCount(info->kind, info->number, n) != 0)
        return Fail("cMediaNav_VRM::NavGet: *** ERROR - Get number of EPs failed for PG = %d\n",
                    info->number);
    // Without any entry points the host's number cannot name one, so 0 is asked for instead. A
    // host gets here with number 1 because EntryPoints answers 1 for such a program.
    const u16 ep = n == 0 ? 0 : info->entry;
    IFO_HMSF t{};
    const u32 r = info->kind == kPlaylistKind ? VrmAppGetPlaylistEntryPointDuration(info->number, ep, &t)
                                              : VrmAppGetProgramEntryPointDuration(info->number, ep, &t);
    if (r != 0) {
        AppLog(
            "cMediaNav_VRM::NavGet: *** ERROR - Get EP Duration failed for entrypoint number = %d in PG = "
            "%d\n",
            static_cast<int>(ep), static_cast<int>(info->number));
        return NAVGET_FAILED;
    }
    // The frame count stays below 30, at most 0x29 in BCD, which leaves the two top bits of its
    // byte free for the rate.
    const u32 rateBits = FrameRate() == 25 ? 0x40u : 0xC0u;
    // Hours are in the top byte and frames in the lowest. 0:12:34 and 10 frames gives 0x001234D0
    // at 30 frames a second and 0x00123450 at 25.
    out =
        Bcd(t.ucHours) << 24 | Bcd(t.ucMinutes) << 16 | Bcd(t.ucSeconds) << 8 | (Bcd(t.ucFrames) | rateBits);
    return NAVGET_OK;
}

u32 BookmarkDuration(void*, uintptr_t parameter, u32& out) {
    const tagZEBU_VRM_INFO* info = VrmInfo(parameter);
    if (info == nullptr) return NAVGET_FAILED;
    IFO_HMSF t{};
    // Unlike the bookmark count, this query refuses a kind that is neither program nor playlist.
    if (info->kind == kProgramKind) {
        if (VrmAppGetProgramBookmarkDuration(info->number, info->entry, &t) != 0) {
            AppLog(
                "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetProgramBookmarkDuration failed for bookmark "
                "number = "
                "%d in PG = %d\n",
                static_cast<int>(info->entry), static_cast<int>(info->number));
            return NAVGET_FAILED;
        }
    } else if (info->kind == kPlaylistKind) {
        if (VrmAppGetPlaylistBookmarkDuration(info->number, info->entry, &t) != 0) {
            AppLog(
                "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetPlaylistBookmarkDuration failed for bookmark "
                "number = "
                "%d in PG = %d\n",
                static_cast<int>(info->entry), static_cast<int>(info->number));
            return NAVGET_FAILED;
        }
    } else {
        return Fail(
            "cMediaNav_VRM::NavGet: *** ERROR - NAVGET_BOOKMARK_DURATION failed for PROGRAM or PLAYLIST");
    }
    // Whole seconds, not the BCD time code that EntryPointDuration gives.
    out = Seconds(t);
    return NAVGET_OK;
}

// The question comes in through the parameter and the date goes out through the argument, so both
// addresses are needed.
u32 CreationTime(void* argument, uintptr_t parameter, u32&) {
    const auto* ask = reinterpret_cast<const tagZEBU_CREATION_TIME_INFO*>(parameter);
    auto* when = static_cast<tagZEBU_DATE_TIME*>(argument);
    if (ask == nullptr || when == nullptr) return NAVGET_FAILED;
    const u8 playlist = static_cast<u8>(ask->playlist & 0xFF);
    u8 t[8]{};
    if (VrmAppGetPlaylistCreationTime(playlist, ask->timeMode, t) != 0)
        return Fail(
            "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetPlaylistCreationTime failed for Playlist no. = %d\n",
            playlist);
    *when = {};
    // The year is stored low byte first: 0xD7 and 0x07 make 0x07D7, which is 2007. The other
    // fields take one byte each.
    when->year = static_cast<u16>(t[0] | t[1] << 8);
    when->month = t[2];
    when->day = t[3];
    when->hour = t[4];
    when->minute = t[5];
    when->second = t[6];
    return NAVGET_OK;
}

u32 CancelThumbnail(void*, uintptr_t, u32&) {
    if (VrmAppCancelThumbnail() == 0) return NAVGET_OK;
    return Fail("cMediaNav_VRM::NavGet: *** ERROR - VrmAppCancelThumbnail failed");
}

// Searched from the front by id, so the order of the rows has no meaning, but a second row with
// the same id would never be reached. Lambdas stand where a navigator function needs an adapted
// signature or a failure line of its own.
constexpr std::array kQueries{
    QueryRow{NAVGET_NAV_STATE, NavState},
    QueryRow{NAVGET_PLAY_RATE,
             [](void*, uintptr_t, u32& out) {
                 // The rate goes through the same table as the host's commands, so a rate outside
                 // it reads as 0 and a negative one as its 32-bit pattern.
                 out = MediaNavVrmRate(VrmAppGetPlayRate());
                 // The braces fix the lambda's return type at u32, whatever the type of the
                 // constant, so that it matches the named answer functions.
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_PLAY_TIME, PlayTime},
    QueryRow{NAVGET_CURRENT_TITLE, CurrentNumber},
    QueryRow{NAVGET_TITLE_INFO, TitleInfo},
    QueryRow{NAVGET_NUMBER_OF_TITLES, Titles},
    QueryRow{NAVGET_CURRENT_CHAPTER, CurrentChapter},
    QueryRow{NAVGET_NUMBER_OF_CHAPTERS, Chapters},
    QueryRow{NAVGET_NUMBER_OF_SUBTITLE_STREAMS, SubtitleStreams},
    // The host's position display asks it of every navigator; a recording
    // always plays a program or playlist.
    QueryRow{NAVGET_IS_UNBOUND, Fixed<0>},
    QueryRow{NAVGET_NUMBER_OF_PIP_SUBTITLE_STREAMS, Fixed<0>},
    QueryRow{NAVGET_SUBTITLE_LANG_CODE, Fixed<0>},
    QueryRow{NAVGET_PIP_SUBTITLE_LANG_CODE, Fixed<0>},
    QueryRow{NAVGET_IS_SUBTITLE_STREAM_ON, medianav::Value<VrmAppIsSubPictureOn>},
    QueryRow{NAVGET_SELECTED_SUBTITLE_STREAM, Fixed<1>},
    QueryRow{NAVGET_TIME_DISPLAY_STATE, Fixed<1>},
    QueryRow{NAVGET_REPEAT_MODE, RepeatMode},
    QueryRow{NAVGET_NUMBER_OF_AUDIO_STREAMS, AudioStreams},
    QueryRow{NAVGET_SELECTED_AUDIO_STREAM, SelectedAudio},
    QueryRow{NAVGET_PRIMARY_AUDIO_ATTRIBUTES, AudioAttributes},
    QueryRow{NAVGET_PLAYBACK_INFO, PlaybackKind},
    QueryRow{NAVGET_NUMBER_OF_ENTRYPOINTS, EntryPoints},
    QueryRow{NAVGET_NUMBER_OF_BOOKMARKS, Bookmarks},
    QueryRow{NAVGET_BOOKMARK_PRIMARY_TEXT, BookmarkText},
    QueryRow{NAVGET_PROGRAM_PRIMARY_TEXT,
             [](void* text, uintptr_t parameter, u32&) {
                 // The row has room for a function only, so the lambda binds the navigator's query
                 // and its failure line to the shared body.
                 return PrimaryText<VrmAppGetProgramPrimaryText>(
                     text, parameter,
                     "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetProgramPrimaryText failed for program "
                     "number = %d\n");
             }},
    QueryRow{NAVGET_PLAYLIST_PRIMARY_TEXT,
             [](void* text, uintptr_t parameter, u32&) {
                 return PrimaryText<VrmAppGetPlaylistPrimaryText>(
                     text, parameter,
                     "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetPlaylistPrimaryText failed for Playlist "
                     "number = "
                     "%d\n");
             }},
    QueryRow{NAVGET_CHARACTER_SET_CODE, medianav::Value<VrmAppGetCharacterSetCode>},
    QueryRow{NAVGET_PLAYLIST_DURATION,
             [](void*, uintptr_t p, u32& out) {
                 return DurationOf<VrmAppGetPlaylistDuration>(
                     p, out,
                     "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetPlaylistDuration failed for Playlist "
                     "number = %d\n");
             }},
    QueryRow{NAVGET_PROGRAM_DURATION,
             [](void*, uintptr_t p, u32& out) {
                 return DurationOf<VrmAppGetProgramDuration>(
                     p, out,
                     "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetProgramDuration failed for Program number "
                     "= %d\n");
             }},
    QueryRow{NAVGET_TOTAL_DURATION, TotalDuration},
    QueryRow{NAVGET_PROGRAM_MOVIE_DURATION,
             [](void*, uintptr_t p, u32& out) {
                 return DurationOf<VrmAppGetProgramMovieDuration>(
                     p, out,
                     "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetProgramMovieDuration failed for Program "
                     "number = "
                     "%d\n");
             }},
    QueryRow{NAVGET_PLAYLIST_MOVIE_DURATION,
             [](void*, uintptr_t p, u32& out) {
                 return DurationOf<VrmAppGetPlaylistMovieDuration>(
                     p, out,
                     "cMediaNav_VRM::NavGet: *** ERROR - VrmAppGetPlaylistMovieDuration failed for Playlist "
                     "number = "
                     "%d\n");
             }},
    QueryRow{NAVGET_ENTRYPOINT_DURATION, EntryPointDuration},
    QueryRow{NAVGET_BOOKMARK_DURATION, BookmarkDuration},
    QueryRow{NAVGET_PLAYLIST_CREATION_TIME, CreationTime},
    QueryRow{NAVGET_IS_ORIGINAL_AUDIO_ON,
             [](void*, uintptr_t, u32& out) {
                 out = VrmAppGetOriginalAudioPreference() == 0 ? 1u : 0u;
                 return u32{NAVGET_OK};
             }},
    QueryRow{NAVGET_REQUEST_THUMBNAIL, [](void* record, uintptr_t context,
                                          u32&) { return MediaNavVrmRequestThumbnail(record, context); }},
    QueryRow{NAVGET_CANCEL_THUMBNAIL, CancelThumbnail},
    QueryRow{NAVGET_IS_TEMP_ERASED_CELLS_ON,
             medianav::Value<VrmAppGetTemporarilyErasedCellPlaybackPreference>},
};

}  // namespace

u32 cMediaNav_VRM::NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) {
    // Checked before the lookup, so that without a place for the value no query runs, not even
    // those that answer through another record or only cancel something.
    if (out == nullptr) return NAVGET_FAILED;
    const auto row = std::ranges::find(kQueries, id, &QueryRow::id);
    if (row == kQueries.end()) {
        AppLog("cMediaNav_VRM::NavGet: *** ERROR - Command not implemented (%d)\n", static_cast<int>(id));
        // Leaves before the value is stored, which is why the host's variable keeps its old
        // content for an unknown id.
        return NAVGET_NOT_ANSWERED;
    }
    // Starts at 0 and is stored below whatever the code says. An answer that fails early therefore
    // gives the host 0, not what its variable held before.
    u32 value = 0;
    const u32 code = row->answer(argument, parameter, value);
    *out = value;
    return code;
}
