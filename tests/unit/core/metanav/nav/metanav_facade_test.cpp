/*
 * Pins down what the engine's host-facing getters and setters do with and without a running
 * navigator. Getters are described in a table whose rule says how the navigator's result and
 * written value become the answer and the log line; one test plays the same rounds against each
 * row and compares with a small model of those rules. Setters have a table of their own, covering
 * what is stored, what a new navigator receives at its start and what a running one is told.
 * Methods that fit neither table have separate tests. The navigator is a scripted double that
 * journals what reaches it, so tests clear the journal before the call they examine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "decoder/standin_bmem.h"
#include "nav_fixture.h"
#include "pe/pe_app/pe_app.h"

namespace {

using navtest::GetAnswer;
using navtest::GetCall;
using navtest::JournalOf;
using Strings = std::vector<std::string>;

// How a getter turns the navigator's answer into its own.
enum class Rule {
    // Value and Kept part ways just when the navigator writes and then fails: with 3 written, a
    // Value getter answers 0 and a Kept getter answers 3. State differs from Value in its starting
    // word, which shows when the navigator succeeds without writing. Choosing a rule for a new
    // getter therefore means checking these two rounds first.
    Value,       // `out` cleared; failure: 0, logged; no navigator: 0
    Kept,        // `out` cleared; failure: what the navigator wrote, logged; no navigator: 0
    State,       // `out` starts at the no-navigator answer; failure: 0, logged
    Attributes,  // status; failure: 1, logged; no navigator: 0
    Custom,      // status; 1 also when `out` is set; silent; no navigator: 1
    CdText,      // status; 1 also when `out` is set; logged, also with no navigator
    Text,        // status; failure: 1, logged, also with no navigator
    Silent,      // status; failure: 1, silent; no navigator: 1
    CharSet,     // `out` cleared, or 1; silent; no navigator: 1
};

// What a getter hands the navigator in one of NavGet's two words.
struct Word {
    // Exactly compares the word as a plain number. CopyOf wants a pointer to a different object
    // with the same bytes, and AddressOf wants the caller's own object. The last two keep a
    // pointer to the expected record, so that record has to outlive the Word.
    enum Kind { Exactly, CopyOf, AddressOf } kind = Exactly;
    uintptr_t value = 0;
    const void* record = nullptr;
    std::size_t size = 0;
};
// These helpers let a table row read like the expected call. A plain pointer goes through Exactly,
// since for an output buffer the address alone matters and its contents are not compared.
Word Exactly(uintptr_t value) { return {Word::Exactly, value, nullptr, 0}; }
Word Pointer(const void* p) { return Exactly(reinterpret_cast<uintptr_t>(p)); }
template <class T>
Word CopyOf(const T& record) {
    // value stays 0 because the address of the copy cannot be known in advance; the original's
    // address is kept so that its bytes can be compared and its identity ruled out.
    return {Word::CopyOf, 0, &record, sizeof record};
}
template <class T>
Word AddressOf(const T& record) {
    // Takes the record by reference, so the address stored is that of the caller's object and not
    // of a parameter copy.
    return {Word::AddressOf, reinterpret_cast<uintptr_t>(&record), &record, sizeof record};
}
std::vector<u8> BytesOf(const void* p, std::size_t size) {
    const auto* b = static_cast<const u8*>(p);
    // With two pointers the braces select vector's iterator constructor, so this holds size bytes
    // and not two elements.
    return {b, b + size};
}

// One row of the getter table. call binds the engine method to fixed host arguments, id, argument
// and parameter say what must reach the navigator for them, and method doubles as the name
// expected in the log line, so it has to match the engine's spelling.
struct GetterCase {
    const char* method;
    std::function<u32(cMetaNav&)> call;
    _tagNAVGET id;
    Word argument;
    Word parameter;
    Rule rule;
    // Read for the State rule alone, both as the answer with no navigator and as the word the
    // navigator finds on entry. Rows that leave it out get 0.
    u32 idle = 0;         // State: the answer with no navigator
    bool secret = false;  // the value must never reach the log
};

// What the navigator does in one round.
struct Round {
    // name goes into the trace message. result and writes vary independently, since a navigator
    // can write a value and still fail, or succeed and leave the word alone; out counts just when
    // writes is true.
    const char* name;
    u32 result;
    bool writes;
    u32 out;
};

// Says whether a rule may log at all. The sweep uses it to demand that the silent groups log
// nothing containing "failed", a wider check than looking for the method's own line.
bool Logs(Rule rule) { return rule != Rule::Custom && rule != Rule::Silent && rule != Rule::CharSet; }

u32 NoNavigatorAnswer(const GetterCase& c) {
    switch (c.rule) {
        case Rule::Value:
        case Rule::Kept:
        case Rule::Attributes:
            return 0;
        case Rule::State:
            return c.idle;
        // Covers Custom, CdText, Text, Silent and CharSet, for which having no navigator is a
        // failure.
        default:
            return 1;
    }
}

// The word the navigator finds before it writes. GetTimeDisplayState has idle 1, so its navigator
// sees 1, whereas a Value getter's navigator sees 0.
u32 OutOnEntry(const GetterCase& c) { return c.rule == Rule::State ? c.idle : 0; }

// The getter's answer to a round, and whether it logs "<method> failed!".
std::pair<u32, bool> Expected(const GetterCase& c, const Round& r) {
    const bool ok = r.result == NAVGET_OK;
    // The word after the round: what was written, or else the entry value. For
    // GetTimeDisplayState, success without writing leaves 1 and answers 1, while failure without
    // writing answers 0 because State discards the word on failure.
    const u32 out = r.writes ? r.out : OutOnEntry(c);
    switch (c.rule) {
        case Rule::Value:
            return {ok ? out : 0, !ok};
        case Rule::Kept:
            return {out, !ok};
        case Rule::State:
            return {ok ? out : 0, !ok};
        case Rule::Attributes:
        case Rule::Text:
            return {ok ? 0 : 1, !ok};
        case Rule::Silent:
            return {ok ? 0 : 1, false};
        case Rule::Custom:
            // The status alone is not enough here: NAVGET_OK with 7001 written still answers 1,
            // and NAVGET_OK with 0 written answers 0. CdText below uses the same test and also
            // logs in each case that answers 1.
            return {ok && out == 0 ? 0 : 1, false};
        case Rule::CdText:
            return {ok && out == 0 ? 0 : 1, !(ok && out == 0)};
        case Rule::CharSet:
            // The failure answer is 1, so a navigator that writes 3 and then fails yields 1 and
            // not 3.
            return {ok ? out : 1, false};
    }
    // Not reached for the enumerators above, each of which returns inside the switch; it gives the
    // function a value on the path after it.
    return {0, false};
}

// Checks one captured word against its expectation. bytes is what the double read through the
// pointer while the call was under way, which allows a temporary copy to be compared after the
// getter has returned.
void ExpectWord(const char* what, const Word& want, uintptr_t got, const std::vector<u8>& bytes) {
    switch (want.kind) {
        case Word::Exactly:
            EXPECT_EQ(got, want.value) << what;
            break;
        // Identity is enough for this kind: the same address means the same record, so the bytes
        // are not compared.
        case Word::AddressOf:
            EXPECT_EQ(got, want.value) << what << ": the caller's own record";
            break;
        case Word::CopyOf:
            EXPECT_NE(got, 0u) << what;
            // A copy must have an address of its own. Passing the host's record straight through
            // would satisfy the byte comparison below but fail here.
            EXPECT_NE(got, reinterpret_cast<uintptr_t>(want.record)) << what << ": a copy, not the original";
            EXPECT_EQ(bytes, BytesOf(want.record, want.size)) << what << ": the record's bytes";
            break;
    }
}

// Tells the double how many bytes to read through a word. For Exactly it must be 0, because the
// word may be a plain number: GetChapterTime passes 17, which is no address to read from.
std::size_t RecordBytes(const Word& w) { return w.kind == Word::Exactly ? 0 : w.size; }

// Holds the host's records and buffers as members because the table's lambdas use them through
// this and its Words keep their addresses. They need to stay in place from the building of the
// table until the last comparison.
class Facade : public NavTest {
protected:
    // What the host hands the getters: records by value or reference, and
    // buffers for the navigator to fill.
    tagZEBU_VRM_INFO vrm_{2, 7, 9, 0, 300};
    // Nonzero, differing field values make a byte comparison meaningful for the records passed by
    // copy; this one is expected to arrive by address.
    tagZEBU_PLAYMARK_INFO mark_{0, 5, 3, 12};
    tagZEBU_CDTEXT_INFO cdText_{4, 11};
    tagZEBU_CREATION_TIME_INFO created_{1, 42};
    tag_ZEBU_THUMBNAIL_INFO thumbnail_{};
    tagZEBU_VIDEO_ATTR video_{};
    tagZEBU_AUDIO_ATTR audio_{};
    tagZEBU_DATE_TIME when_{};
    u8 text_[64] = {};
    char name_[64] = {};
    char custom_[32] = {};
    int context_ = 0;
    // Passed to GetTotalPlayTime as the base value and expected at the navigator as a pointer to a
    // copy, so it needs storage that the expected Word can point to.
    u32 base_ = 0x00BA5E00;

    std::vector<GetterCase> Getters() {
        using R = Rule;
        // Models how two numbers share one word: the first argument goes in the upper half, the
        // second in the lower 16 bits. packed(0x56, 0x1234) gives 0x561234. The order at the
        // getter varies, as GetPlaylistDuration(0x1234, 0x56) expects packed(0x56, 0x1234), while
        // GetPlaylistCreationTime(0x21, 0x4321) expects packed(0x21, 0x4321). Widening to
        // uintptr_t comes before the shift.
        const auto packed = [](u32 d, u32 p) { return Exactly(uintptr_t{d} << 16 | p); };
        // Rows are grouped by rule. A navigator id can serve two getters: GetPlayTime and
        // GetTotalPlayTime both ask NAVGET_PLAY_TIME, and the argument tells them apart, null for
        // the first and a pointer to the base for the second. GetPlaylistCreationTime appears
        // twice because its two overloads send a packed number and a copied record.
        return {
            {"GetLocationHandleSize", [](cMetaNav& e) { return e.GetLocationHandleSize(MEDIA_FORMAT_BDROM); },
             NAVGET_LOCATION_HANDLE_SIZE, Exactly(0), Exactly(0), R::Value},
            {"GetChapterTime", [](cMetaNav& e) { return e.GetChapterTime(17); }, NAVGET_CHAPTER_TIME,
             Exactly(0), Exactly(17), R::Value},
            {"GetPlayTime", [](cMetaNav& e) { return e.GetPlayTime(3); }, NAVGET_PLAY_TIME, Exactly(0),
             Exactly(3), R::Value},
            {"GetTotalPlayTime", [this](cMetaNav& e) { return e.GetTotalPlayTime(base_, 2); },
             NAVGET_PLAY_TIME, CopyOf(base_), Exactly(2), R::Value},
            {"GetCurrentTitle", [](cMetaNav& e) { return e.GetCurrentTitle(); }, NAVGET_CURRENT_TITLE,
             Exactly(0), Exactly(0), R::Value},
            {"GetTitleInfo", [](cMetaNav& e) { return e.GetTitleInfo(); }, NAVGET_TITLE_INFO, Exactly(0),
             Exactly(0), R::Value},
            {"GetNumberOfTitles", [](cMetaNav& e) { return e.GetNumberOfTitles(2); }, NAVGET_NUMBER_OF_TITLES,
             Exactly(0), Exactly(2), R::Value},
            {"GetCurrentChapter", [](cMetaNav& e) { return e.GetCurrentChapter(); }, NAVGET_CURRENT_CHAPTER,
             Exactly(0), Exactly(0), R::Value},
            {"GetNumberOfChapters", [](cMetaNav& e) { return e.GetNumberOfChapters(); },
             NAVGET_NUMBER_OF_CHAPTERS, Exactly(0), Exactly(0), R::Value},
            {"GetNumberOfSubtitleStreams", [](cMetaNav& e) { return e.GetNumberOfSubtitleStreams(); },
             NAVGET_NUMBER_OF_SUBTITLE_STREAMS, Exactly(0), Exactly(0), R::Value},
            {"GetNumberOfPipSubtitleStreams", [](cMetaNav& e) { return e.GetNumberOfPipSubtitleStreams(); },
             NAVGET_NUMBER_OF_PIP_SUBTITLE_STREAMS, Exactly(0), Exactly(0), R::Value},
            {"GetSelectedSubtitleStream", [](cMetaNav& e) { return e.GetSelectedSubtitleStream(); },
             NAVGET_SELECTED_SUBTITLE_STREAM, Exactly(0), Exactly(0), R::Value},
            {"GetSelectedPipSubtitleStream", [](cMetaNav& e) { return e.GetSelectedPipSubtitleStream(); },
             NAVGET_SELECTED_PIP_SUBTITLE_STREAM, Exactly(0), Exactly(0), R::Value},
            {"GetNumberOfSubtitleUserStyles", [](cMetaNav& e) { return e.GetNumberOfSubtitleUserStyles(); },
             NAVGET_NUMBER_OF_SUBTITLE_USER_STYLES, Exactly(0), Exactly(0), R::Value},
            {"GetSelectedSubtitleUserStyle", [](cMetaNav& e) { return e.GetSelectedSubtitleUserStyle(); },
             NAVGET_SELECTED_SUBTITLE_USER_STYLE, Exactly(0), Exactly(0), R::Value},
            {"GetSubtitleLangCode", [](cMetaNav& e) { return e.GetSubtitleLangCode(4); },
             NAVGET_SUBTITLE_LANG_CODE, Exactly(0), Exactly(4), R::Value},
            {"GetPiPSubtitleLangCode", [](cMetaNav& e) { return e.GetPiPSubtitleLangCode(5); },
             NAVGET_PIP_SUBTITLE_LANG_CODE, Exactly(0), Exactly(5), R::Value},
            {"GetNumberOfAngles", [](cMetaNav& e) { return e.GetNumberOfAngles(); }, NAVGET_NUMBER_OF_ANGLES,
             Exactly(0), Exactly(0), R::Value},
            {"GetNumberOfAvailableAngles", [](cMetaNav& e) { return e.GetNumberOfAvailableAngles(); },
             NAVGET_NUMBER_OF_AVAILABLE_ANGLES, Exactly(0), Exactly(0), R::Value},
            {"GetCurrentAngle", [](cMetaNav& e) { return e.GetCurrentAngle(); }, NAVGET_CURRENT_ANGLE,
             Exactly(0), Exactly(0), R::Value},
            {"GetRepeatMode", [](cMetaNav& e) { return e.GetRepeatMode(); }, NAVGET_REPEAT_MODE, Exactly(0),
             Exactly(0), R::Value},
            {"GetNumberOfAudioStreams", [](cMetaNav& e) { return e.GetNumberOfAudioStreams(); },
             NAVGET_NUMBER_OF_AUDIO_STREAMS, Exactly(0), Exactly(0), R::Value},
            {"GetSelectedAudioStream", [](cMetaNav& e) { return e.GetSelectedAudioStream(); },
             NAVGET_SELECTED_AUDIO_STREAM, Exactly(0), Exactly(0), R::Value},
            {"GetAudioLangCode", [](cMetaNav& e) { return e.GetAudioLangCode(6); }, NAVGET_AUDIO_LANG_CODE,
             Exactly(0), Exactly(6), R::Value},
            {"GetSecondaryAudioLangCode", [](cMetaNav& e) { return e.GetSecondaryAudioLangCode(7); },
             NAVGET_SECONDARY_AUDIO_LANG_CODE, Exactly(0), Exactly(7), R::Value},
            {"GetNumberOfSecondaryVideo", [](cMetaNav& e) { return e.GetNumberOfSecondaryVideo(); },
             NAVGET_NUMBER_OF_SECONDARY_VIDEO, Exactly(0), Exactly(0), R::Value},
            {"GetCurrentSecondaryVideo", [](cMetaNav& e) { return e.GetCurrentSecondaryVideo(); },
             NAVGET_CURRENT_SECONDARY_VIDEO, Exactly(0), Exactly(0), R::Value},
            {"GetNumberOfSecondaryAudio", [](cMetaNav& e) { return e.GetNumberOfSecondaryAudio(); },
             NAVGET_NUMBER_OF_SECONDARY_AUDIO, Exactly(0), Exactly(0), R::Value},
            {"GetCurrentSecondaryAudio", [](cMetaNav& e) { return e.GetCurrentSecondaryAudio(); },
             NAVGET_CURRENT_SECONDARY_AUDIO, Exactly(0), Exactly(0), R::Value},
            {"IsRandomPlaybackOn", [](cMetaNav& e) { return e.IsRandomPlaybackOn(); },
             NAVGET_IS_RANDOM_PLAYBACK_ON, Exactly(0), Exactly(0), R::Value},
            {"GetPlaybackInfo", [](cMetaNav& e) { return e.GetPlaybackInfo(); }, NAVGET_PLAYBACK_INFO,
             Exactly(0), Exactly(0), R::Value},
            {"GetNumberOfEntryPoints", [this](cMetaNav& e) { return e.GetNumberOfEntryPoints(vrm_); },
             NAVGET_NUMBER_OF_ENTRYPOINTS, Exactly(0), CopyOf(vrm_), R::Value},
            {"GetNumberOfBookmarks", [this](cMetaNav& e) { return e.GetNumberOfBookmarks(vrm_); },
             NAVGET_NUMBER_OF_BOOKMARKS, Exactly(0), CopyOf(vrm_), R::Value},
            {"GetCharacterSetCode", [](cMetaNav& e) { return e.GetCharacterSetCode(); },
             NAVGET_CHARACTER_SET_CODE, Exactly(0), Exactly(0), R::Value},
            {"GetPlaylistDuration", [](cMetaNav& e) { return e.GetPlaylistDuration(0x1234, 0x56); },
             NAVGET_PLAYLIST_DURATION, Exactly(0), packed(0x56, 0x1234), R::Value},
            {"GetProgramDuration", [](cMetaNav& e) { return e.GetProgramDuration(8); },
             NAVGET_PROGRAM_DURATION, Exactly(0), Exactly(8), R::Value},
            {"GetTotalDuration", [](cMetaNav& e) { return e.GetTotalDuration(); }, NAVGET_TOTAL_DURATION,
             Exactly(0), Exactly(0), R::Value},
            {"GetProgramMovieDuration", [](cMetaNav& e) { return e.GetProgramMovieDuration(9); },
             NAVGET_PROGRAM_MOVIE_DURATION, Exactly(0), Exactly(9), R::Value},
            {"GetPlaylistMovieDuration", [](cMetaNav& e) { return e.GetPlaylistMovieDuration(10); },
             NAVGET_PLAYLIST_MOVIE_DURATION, Exactly(0), Exactly(10), R::Value},
            {"GetEntryPointDuration", [this](cMetaNav& e) { return e.GetEntryPointDuration(vrm_); },
             NAVGET_ENTRYPOINT_DURATION, Exactly(0), CopyOf(vrm_), R::Value},
            {"GetBookmarkDuration", [this](cMetaNav& e) { return e.GetBookmarkDuration(vrm_); },
             NAVGET_BOOKMARK_DURATION, Exactly(0), CopyOf(vrm_), R::Value},

            {"GetNumberOfDirectories", [](cMetaNav& e) { return e.GetNumberOfDirectories(); },
             NAVGET_NUMBER_OF_DIRECTORIES, Exactly(0), Exactly(0), R::Kept},
            {"GetDirectoryPIN", [](cMetaNav& e) { return e.GetDirectoryPIN(12); }, NAVGET_DIRECTORY_PIN,
             Exactly(0), Exactly(12), R::Kept, 0, true},
            {"IsDirectoryLoaded", [](cMetaNav& e) { return e.IsDirectoryLoaded(13); },
             NAVGET_IS_DIRECTORY_LOADED, Exactly(0), Exactly(13), R::Kept},
            {"IsDirectoryLocked", [](cMetaNav& e) { return e.IsDirectoryLocked(255); },
             NAVGET_IS_DIRECTORY_LOCKED, Exactly(0), Exactly(255), R::Kept},
            {"GetNumberOfPlaylists", [](cMetaNav& e) { return e.GetNumberOfPlaylists(14); },
             NAVGET_NUMBER_OF_PLAYLISTS, Exactly(0), Exactly(14), R::Kept},
            {"GetNumberOfPlaymarks", [this](cMetaNav& e) { return e.GetNumberOfPlaymarks(mark_); },
             NAVGET_NUMBER_OF_PLAYMARKS, Exactly(0), AddressOf(mark_), R::Kept},
            {"GetPlaymarkTime", [this](cMetaNav& e) { return e.GetPlaymarkTime(mark_); },
             NAVGET_PLAYMARK_TIME, Exactly(0), AddressOf(mark_), R::Kept},
            {"GetPlaymarkDuration", [this](cMetaNav& e) { return e.GetPlaymarkDuration(mark_); },
             NAVGET_PLAYMARK_DURATION, Exactly(0), AddressOf(mark_), R::Kept},

            {"IsUnbound", [](cMetaNav& e) { return e.IsUnbound(); }, NAVGET_IS_UNBOUND, Exactly(0),
             Exactly(0), R::State},
            {"IsPopupOn", [](cMetaNav& e) { return e.IsPopupOn(); }, NAVGET_IS_POPUP_ON, Exactly(0),
             Exactly(0), R::State},
            {"IsSubtitleStreamOn", [](cMetaNav& e) { return e.IsSubtitleStreamOn(); },
             NAVGET_IS_SUBTITLE_STREAM_ON, Exactly(0), Exactly(0), R::State},
            {"IsPipSubtitleValid", [](cMetaNav& e) { return e.IsPipSubtitleValid(); },
             NAVGET_IS_PIP_SUBTITLE_VALID, Exactly(0), Exactly(0), R::State},
            {"GetSubtitleState", [](cMetaNav& e) { return e.GetSubtitleState(); }, NAVGET_SUBTITLE_STATE,
             Exactly(0), Exactly(0), R::State},
            {"GetTimeDisplayState", [](cMetaNav& e) { return e.GetTimeDisplayState(); },
             NAVGET_TIME_DISPLAY_STATE, Exactly(0), Exactly(0), R::State, 1},
            {"IsSecondaryVideoOn", [](cMetaNav& e) { return e.IsSecondaryVideoOn(); },
             NAVGET_IS_SECONDARY_VIDEO_ON, Exactly(0), Exactly(0), R::State},
            {"IsSecondaryAudioOn", [](cMetaNav& e) { return e.IsSecondaryAudioOn(); },
             NAVGET_IS_SECONDARY_AUDIO_ON, Exactly(0), Exactly(0), R::State},
            {"IsPBCOn", [](cMetaNav& e) { return e.IsPBCOn(); }, NAVGET_IS_PBC_ON, Exactly(0), Exactly(0),
             R::State},
            {"IsOriginalAudioOnOff", [](cMetaNav& e) { return e.IsOriginalAudioOnOff(); },
             NAVGET_IS_ORIGINAL_AUDIO_ON, Exactly(0), Exactly(0), R::State},
            {"IsTemporarilyErasedCellsPlaybackOnOff",
             [](cMetaNav& e) { return e.IsTemporarilyErasedCellsPlaybackOnOff(); },
             NAVGET_IS_TEMP_ERASED_CELLS_ON, Exactly(0), Exactly(0), R::State},

            {"GetPrimaryVideoAttributes",
             [this](cMetaNav& e) { return e.GetPrimaryVideoAttributes(2, &video_); },
             NAVGET_PRIMARY_VIDEO_ATTRIBUTES, Pointer(&video_), Exactly(2), R::Attributes},
            {"GetSecondaryVideoAttributes",
             [this](cMetaNav& e) { return e.GetSecondaryVideoAttributes(3, &video_); },
             NAVGET_SECONDARY_VIDEO_ATTRIBUTES, Pointer(&video_), Exactly(3), R::Attributes},
            {"GetPrimaryAudioAttributes",
             [this](cMetaNav& e) { return e.GetPrimaryAudioAttributes(4, &audio_); },
             NAVGET_PRIMARY_AUDIO_ATTRIBUTES, Pointer(&audio_), Exactly(4), R::Attributes},
            {"GetSecondaryAudioAttributes",
             [this](cMetaNav& e) { return e.GetSecondaryAudioAttributes(5, &audio_); },
             NAVGET_SECONDARY_AUDIO_ATTRIBUTES, Pointer(&audio_), Exactly(5), R::Attributes},
            {"GetCustomInfo", [this](cMetaNav& e) { return e.GetCustomInfo(custom_, sizeof custom_); },
             NAVGET_CUSTOM_INFO, Pointer(custom_), Exactly(sizeof custom_), R::Custom},
            {"GetCDText", [this](cMetaNav& e) { return e.GetCDText(cdText_, text_); }, NAVGET_CD_TEXT,
             Pointer(text_), CopyOf(cdText_), R::CdText},
            {"GetBookmarkPrimaryText", [this](cMetaNav& e) { return e.GetBookmarkPrimaryText(vrm_, text_); },
             NAVGET_BOOKMARK_PRIMARY_TEXT, Pointer(text_), CopyOf(vrm_), R::Text},
            {"GetProgramPrimaryText", [this](cMetaNav& e) { return e.GetProgramPrimaryText(vrm_, text_); },
             NAVGET_PROGRAM_PRIMARY_TEXT, Pointer(text_), CopyOf(vrm_), R::Text},
            {"GetPlaylistPrimaryText", [this](cMetaNav& e) { return e.GetPlaylistPrimaryText(vrm_, text_); },
             NAVGET_PLAYLIST_PRIMARY_TEXT, Pointer(text_), CopyOf(vrm_), R::Text},
            {"GetPlaylistCreationTime",
             [this](cMetaNav& e) { return e.GetPlaylistCreationTime(0x21, 0x4321, &when_); },
             NAVGET_PLAYLIST_CREATION_TIME, Pointer(&when_), packed(0x21, 0x4321), R::Text},
            {"GetPlaylistCreationTime",
             [this](cMetaNav& e) { return e.GetPlaylistCreationTime(created_, &when_); },
             NAVGET_PLAYLIST_CREATION_TIME, Pointer(&when_), CopyOf(created_), R::Text},
            {"RequestThumbnail", [this](cMetaNav& e) { return e.RequestThumbnail(&thumbnail_, &context_); },
             NAVGET_REQUEST_THUMBNAIL, Pointer(&thumbnail_), Pointer(&context_), R::Silent},
            {"CancelThumbnail", [](cMetaNav& e) { return e.CancelThumbnail(); }, NAVGET_CANCEL_THUMBNAIL,
             Exactly(0), Exactly(0), R::Silent},
            {"GetDirectoryName", [this](cMetaNav& e) { return e.GetDirectoryName(200, name_); },
             NAVGET_DIRECTORY_NAME, Pointer(name_), Exactly(200), R::Silent},
            {"GetPlaylistName", [this](cMetaNav& e) { return e.GetPlaylistName(0xBEEF, name_, 0x7F); },
             NAVGET_PLAYLIST_NAME, Pointer(name_), packed(0x7F, 0xBEEF), R::Silent},
            {"GetPlaymarkName", [this](cMetaNav& e) { return e.GetPlaymarkName(mark_, name_); },
             NAVGET_PLAYMARK_NAME, Pointer(name_), AddressOf(mark_), R::Silent},
            {"GetCharSetCode", [](cMetaNav& e) { return e.GetCharSetCode(0x0102, 0xFF); },
             NAVGET_CHAR_SET_CODE, Exactly(0), packed(0xFF, 0x0102), R::CharSet},
        };
    }
};

// Sweeps the getter table twice: first with no navigator, then through the scripted rounds with
// one running. A getter added to the table is covered by both passes without further code.
TEST_F(Facade, EveryForwardingGetterAsksItsIdWithTheHostsArgumentsAndFollowsItsGroupsRule) {
    const std::vector<GetterCase> getters = Getters();
    for (const GetterCase& c : getters) {
        SCOPED_TRACE(c.method);
        log_.clear();
        EXPECT_EQ(c.call(engine()), NoNavigatorAnswer(c));
        // With no navigator, CdText and Text are the two groups that log. The space before the
        // method name in the search makes the whole name match, so a longer name ending in the
        // same letters is not taken for it.
        const bool logsIdle = c.rule == Rule::CdText || c.rule == Rule::Text;
        EXPECT_EQ(log_.contains(std::string(" ") + c.method + " failed!"), logsIdle);
    }

    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    // The rounds combine result and writing so that the rules come apart. The nonzero 7001 exposes
    // getters that treat a set word as failure, writing 3 before failing separates Kept from
    // Value, and the last round checks that an unanswered request counts as not OK.
    const Round rounds[] = {
        {"answers", NAVGET_OK, true, 7001},
        {"answers zero", NAVGET_OK, true, 0},
        {"answers without writing", NAVGET_OK, false, 0},
        {"fails after writing", NAVGET_FAILED, true, 3},
        {"fails without writing", NAVGET_FAILED, false, 0},
        {"does not answer", NAVGET_NOT_ANSWERED, true, 0},
    };
    for (const GetterCase& c : getters) {
        for (const Round& r : rounds) {
            SCOPED_TRACE(std::string(c.method) + ": the navigator " + r.name);
            // The script is set anew for each round and id. The byte counts make the double
            // capture the records behind pointer words during the call, for ExpectWord to compare
            // afterwards.
            navtest::ScriptGet(c.id, GetAnswer{.result = r.result,
                                               .writesOut = r.writes,
                                               .out = r.out,
                                               .parameterBytes = RecordBytes(c.parameter),
                                               .argumentBytes = RecordBytes(c.argument)});
            // Journal and log are emptied for each round; otherwise the single-call check and the
            // log checks would see leftovers from the round before.
            navtest::ClearJournal();
            log_.clear();
            const auto [answer, logged] = Expected(c, r);
            EXPECT_EQ(c.call(engine()), answer);
            EXPECT_EQ(log_.contains(std::string(" ") + c.method + " failed!"), logged);
            if (!Logs(c.rule)) {
                EXPECT_FALSE(log_.contains("failed")) << log_.text();
            }
            // Applies to GetDirectoryPIN in its failing rounds. One of them writes 3 before
            // failing, so a log line that added the value after the method name, or a second line
            // carrying it, would be caught here.
            if (c.secret && logged) {
                // One line, and it names the method only.
                const std::string text = log_.text();
                EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
                EXPECT_TRUE(text.ends_with(std::string(" ") + c.method + " failed!\n")) << text;
            }

            const std::vector<GetCall> calls = navtest::GetCalls();
            // Has to be an ASSERT, because the lines below index the first call. It also shows
            // that a getter asks once and does not retry after a failure.
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].id, c.id);
            EXPECT_EQ(calls[0].outOnEntry, OutOnEntry(c));
            // The argument arrives as a pointer and the parameter as an integer, so the pointer is
            // converted for both to go through the same check.
            ExpectWord("argument", c.argument, reinterpret_cast<uintptr_t>(calls[0].argument),
                       calls[0].argumentBytes);
            ExpectWord("parameter", c.parameter, calls[0].parameter, calls[0].parameterBytes);
        }
    }
}

TEST_F(Facade, AttributeGettersRefuseANullRecordOnlyWhileANavigatorRuns) {
    const std::function<u32(cMetaNav&)> calls[] = {
        [](cMetaNav& e) { return e.GetPrimaryVideoAttributes(0, nullptr); },
        [](cMetaNav& e) { return e.GetSecondaryVideoAttributes(0, nullptr); },
        [](cMetaNav& e) { return e.GetPrimaryAudioAttributes(0, nullptr); },
        [](cMetaNav& e) { return e.GetSecondaryAudioAttributes(0, nullptr); },
    };
    // With no navigator the answer is 0 before the record is looked at, so a null record is no
    // error here. The same calls answer 1 once a navigator runs.
    for (const auto& call : calls) EXPECT_EQ(call(engine()), 0u);
    ASSERT_EQ(Start(MEDIA_FORMAT_BDROM), 0u);
    navtest::ClearJournal();
    for (const auto& call : calls) EXPECT_EQ(call(engine()), 1u);
    EXPECT_TRUE(navtest::GetCalls().empty());  // the navigator never sees the null record
    EXPECT_TRUE(log_.contains("GetSecondaryAudioAttributes: Invalid parameter(s)"));
}

// ---- setters ----

std::optional<u32> LastSent(u32 id) {
    // Journal entries have the form "set <id>=<value>". Including the equals sign keeps id 5 from
    // matching an entry such as "set 51=1".
    const Strings sets = JournalOf("set " + std::to_string(id) + "=");
    if (sets.empty()) return std::nullopt;
    // Takes the newest entry and parses what follows the equals sign, so "set 5=255" gives 255. An
    // empty optional means that nothing was sent, which differs from a sent 0.
    return static_cast<u32>(std::stoul(sets.back().substr(sets.back().find('=') + 1)));
}

// One row of the setter table. A value can be stored, handed to a new navigator and told to a
// running one, and the fields describe these three effects separately because a setter may have
// just some of them.
struct SetterCase {
    const char* name;
    std::function<u32(cMetaNav&, u32)> set;
    u32 id;                                      // told to a running navigator under this id; 0: never
    std::function<u32(const cMetaNav&)> stored;  // null: nothing kept
    u32 startFormat;                             // the start that hands the stored value on; 0: none
    // Reads back what the new navigator received, either from the journal with Sent() or from the
    // arguments it was built with through LastArgs(). It is called just for rows with a
    // startFormat, so the others may leave it null.
    std::function<std::optional<u32>()> handedOver;
    // first is set before the start and second while the navigator runs. The two must differ, or
    // the check after the second call could not tell a new value from the old one.
    u32 first = 7;
    u32 second = 9;
};

std::function<std::optional<u32>()> Sent(u32 id) {
    // Captures the id by value, since the returned function is called long after this one has
    // ended.
    return [id] { return LastSent(id); };
}

TEST_F(Facade, SettersStoreWhatANewNavigatorNeedsAndTellTheRunningOne) {
    // The last group of rows has id 0 and tells a running navigator nothing. Some of them still
    // reach the next one: SetOptiAutoPlay as a NAVSET_AUTO_PLAY entry at a CDDA start, the two
    // update settings and the BD profile in the construction arguments. The sharpness row casts
    // -12 to u32 in both directions, so a negative offset compares equal.
    const SetterCase setters[] = {
        {"SetMenuLanguage", [](cMetaNav& e, u32 v) { return e.SetMenuLanguage(static_cast<u8>(v)); },
         NAVSET_MENU_LANGUAGE, [](const cMetaNav& e) { return u32{e.m_MenuLang}; }, MEDIA_FORMAT_DVD_V,
         Sent(NAVSET_MENU_LANGUAGE)},
        {"SetAudioLanguage", [](cMetaNav& e, u32 v) { return e.SetAudioLanguage(static_cast<u8>(v)); },
         NAVSET_AUDIO_LANGUAGE, [](const cMetaNav& e) { return u32{e.m_AudioLang}; }, MEDIA_FORMAT_DVD_V,
         Sent(NAVSET_AUDIO_LANGUAGE)},
        {"SetSubtitleLanguage", [](cMetaNav& e, u32 v) { return e.SetSubtitleLanguage(static_cast<u8>(v)); },
         NAVSET_SUBTITLE_LANGUAGE, [](const cMetaNav& e) { return u32{e.m_SubtitleLang}; }, MEDIA_FORMAT_VRM,
         Sent(NAVSET_SUBTITLE_LANGUAGE)},
        {"SetParentalCountryCode", [](cMetaNav& e, u32 v) { return e.SetParentalCountryCode(v); },
         NAVSET_COUNTRY_CODE, [](const cMetaNav& e) { return u32{e.m_ParentalCountry.load()}; },
         MEDIA_FORMAT_DVD_V, Sent(NAVSET_COUNTRY_CODE), 0x5553, 0x4652},
        {"SetSecondaryVideoStream", [](cMetaNav& e, u32 v) { return e.SetSecondaryVideoStream(v); },
         NAVSET_SECONDARY_VIDEO_STREAM, nullptr, 0, nullptr},
        {"SetSecondaryAudioStream", [](cMetaNav& e, u32 v) { return e.SetSecondaryAudioStream(v); },
         NAVSET_SECONDARY_AUDIO_STREAM, nullptr, 0, nullptr},
        {"SetSecondaryVideoStreamOnOff",
         [](cMetaNav& e, u32 v) { return e.SetSecondaryVideoStreamOnOff(static_cast<int>(v)); },
         NAVSET_SECONDARY_VIDEO_ON_OFF, nullptr, 0, nullptr, 1, 0},
        {"SetSecondaryAudioStreamOnOff",
         [](cMetaNav& e, u32 v) { return e.SetSecondaryAudioStreamOnOff(static_cast<int>(v)); },
         NAVSET_SECONDARY_AUDIO_ON_OFF, nullptr, 0, nullptr, 1, 0},
        {"SetPBCMode", [](cMetaNav& e, u32 v) { return e.SetPBCMode(static_cast<int>(v)); }, NAVSET_PBC_MODE,
         [](const cMetaNav& e) { return u32{e.m_PBCMode.load()}; }, MEDIA_FORMAT_VCD, Sent(NAVSET_PBC_MODE),
         1, 0},
        {"SetOriginalAudioMode",
         [](cMetaNav& e, u32 v) { return e.SetOriginalAudioMode(static_cast<int>(v)); },
         NAVSET_ORIGINAL_AUDIO, nullptr, 0, nullptr, 1, 0},
        {"SetTemporarilyErasedCellPlaybackMode",
         [](cMetaNav& e, u32 v) { return e.SetTemporarilyErasedCellPlaybackMode(static_cast<int>(v)); },
         NAVSET_TEMP_ERASED_CELLS, nullptr, 0, nullptr, 1, 0},
        {"LoadDirectory", [](cMetaNav& e, u32 v) { return e.LoadDirectory(static_cast<u8>(v)); },
         NAVSET_LOAD_DIRECTORY, nullptr, 0, nullptr, 0, 255},
        {"UnloadDirectory", [](cMetaNav& e, u32 v) { return e.UnloadDirectory(static_cast<u8>(v)); },
         NAVSET_UNLOAD_DIRECTORY, nullptr, 0, nullptr},
        {"UnlockDirectory", [](cMetaNav& e, u32 v) { return e.UnlockDirectory(static_cast<u8>(v)); },
         NAVSET_UNLOCK_DIRECTORY, nullptr, 0, nullptr},
        {"SetBD3DMode", [](cMetaNav& e, u32 v) { return e.SetBD3DMode(v); }, NAVSET_BD3D_MODE,
         [](const cMetaNav& e) { return u32{e.m_BD3DMode.load()}; }, MEDIA_FORMAT_BDROM,
         Sent(NAVSET_BD3D_MODE), 1, 2},
        {"SetNetworkAccessSetting", [](cMetaNav& e, u32 v) { return e.SetNetworkAccessSetting(v); },
         NAVSET_NETWORK_ACCESS, [](const cMetaNav& e) { return u32{e.m_NetworkAccess.load()}; },
         MEDIA_FORMAT_BDROM, Sent(NAVSET_NETWORK_ACCESS), 3, 1},

        {"SetRCCountryCode", [](cMetaNav& e, u32 v) { return e.SetRCCountryCode(v); }, 0,
         [](const cMetaNav& e) { return u32{e.m_RCCountry.load()}; }, 0, nullptr},
        {"SetBDSharpnessOffset",
         [](cMetaNav& e, u32 v) { return e.SetBDSharpnessOffset(static_cast<int>(v)); }, 0,
         [](const cMetaNav& e) { return static_cast<u32>(e.m_SharpnessOffset); }, 0, nullptr,
         static_cast<u32>(-12), 30},
        {"SetOptiAutoPlay", [](cMetaNav& e, u32 v) { return e.SetOptiAutoPlay(static_cast<int>(v)); }, 0,
         [](const cMetaNav& e) { return u32{e.m_OptiAutoPlay.load()}; }, MEDIA_FORMAT_CDDA,
         Sent(NAVSET_AUTO_PLAY), 1, 0},
        {"SetAllowFirmwareRollback",
         [](cMetaNav& e, u32 v) { return e.SetAllowFirmwareRollback(static_cast<int>(v)); }, 0,
         [](const cMetaNav& e) { return u32{e.m_AllowRollback.load()}; }, MEDIA_FORMAT_UPDATE,
         [] { return std::optional<u32>(navtest::LastArgs().allowRollback); }, 1, 0},
        {"SetIgnoreDeviceNameInUpdate",
         [](cMetaNav& e, u32 v) { return e.SetIgnoreDeviceNameInUpdate(static_cast<int>(v)); }, 0,
         [](const cMetaNav& e) { return u32{e.m_IgnoreDeviceName.load()}; }, MEDIA_FORMAT_UPDATE,
         [] { return std::optional<u32>(navtest::LastArgs().ignoreDeviceName); }, 1, 0},
        {"SetPlayerBDProfile", [](cMetaNav& e, u32 v) { return e.SetPlayerBDProfile(static_cast<int>(v)); },
         0, [](const cMetaNav& e) { return u32{e.m_BDProfile.load()}; }, MEDIA_FORMAT_BDROM,
         [] { return std::optional<u32>(navtest::LastArgs().bdProfile); }, 0x80200, 0x200},
    };
    for (const SetterCase& c : setters) {
        SCOPED_TRACE(c.name);
        navtest::ClearJournal();
        // At this point no navigator runs, since each round ends with LocalStopNav. The setter
        // must still report success, and the empty journal below shows that nothing was sent.
        EXPECT_EQ(c.set(engine(), c.first), 0u);  // no navigator: only kept
        if (c.stored) {
            EXPECT_EQ(c.stored(engine()), c.first);
        }
        EXPECT_TRUE(JournalOf("set ").empty());

        // Rows with no hand-over still need a running navigator for the second half, and a BD-ROM
        // one is used for them. It also suits SetNetworkAccessSetting, which does not reach a DVD
        // navigator.
        const u32 format = c.startFormat ? c.startFormat : MEDIA_FORMAT_BDROM;
        ASSERT_EQ(Start(format), 0u);
        if (c.startFormat) {
            EXPECT_EQ(c.handedOver(), std::optional<u32>(c.first));
        }

        // Clearing after the start drops the settings handed over during it, so the journal then
        // holds just what the setter itself sends.
        navtest::ClearJournal();
        // The navigator's refusal must neither reach the host as an error nor undo the stored
        // value. setResult goes back to 0 right after the call, so the next start meets a
        // navigator that accepts its settings.
        navtest::script().setResult = 1;  // a refusal changes nothing
        EXPECT_EQ(c.set(engine(), c.second), 0u);
        navtest::script().setResult = 0;
        if (c.stored) {
            EXPECT_EQ(c.stored(engine()), c.second);
        }
        // Compares the complete list of set entries, so a second message or one under another id
        // fails as well. For id 0 the list has to be empty.
        EXPECT_EQ(JournalOf("set "),
                  c.id ? Strings{"set " + std::to_string(c.id) + "=" + std::to_string(c.second)} : Strings{});
        ASSERT_EQ(engine().LocalStopNav(), 0u);
    }
}

TEST_F(Facade, TheNavigatorSeesTheParentalLevelOnlyWhileParentalControlIsOn) {
    // Set directly on the engine, so that the level stored next is already hidden from the
    // navigator when it starts: it receives 255 and not 3.
    engine().m_ParentalOn = 0;
    EXPECT_EQ(engine().SetParentalLevel(3), 0u);
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    EXPECT_EQ(LastSent(NAVSET_PARENTAL_LEVEL), 255u);

    // The steps build on each other and cannot be reordered. The 4 stored while control is off is
    // what switching it on sends; the 6 stored afterwards is hidden by 255 when control goes off
    // and comes back with state 2.
    struct {
        std::function<u32(cMetaNav&)> call;
        u32 sent;
    } const steps[] = {
        {[](cMetaNav& e) { return e.SetParentalLevel(4); }, 255},  // still off
        {[](cMetaNav& e) { return e.SetParentalControlOnOff(1); }, 4},
        {[](cMetaNav& e) { return e.SetParentalLevel(6); }, 6},
        {[](cMetaNav& e) { return e.SetParentalControlOnOff(0); }, 255},
        {[](cMetaNav& e) { return e.SetParentalControlOnOff(2); }, 6},  // any non-zero state is on
    };
    for (const auto& step : steps) {
        navtest::ClearJournal();
        EXPECT_EQ(step.call(engine()), 0u);
        // Each step sends exactly one entry, even when the navigator's effective level stays at
        // 255, as in the first step.
        EXPECT_EQ(JournalOf("set "), Strings{"set 5=" + std::to_string(step.sent)});
    }
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    navtest::ClearJournal();
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    // The restart shows that the level and the on state outlive the navigator: the new one starts
    // with 6.
    EXPECT_EQ(LastSent(NAVSET_PARENTAL_LEVEL), 6u);
}

TEST_F(Facade, NetworkAccessReachesOnlyABdRomNavigatorAndWaitsForTheNextOne) {
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    navtest::ClearJournal();
    // The setter succeeds and stores 3 while a DVD navigator runs, but sends nothing. The BD-ROM
    // start further down is what delivers the stored value.
    EXPECT_EQ(engine().SetNetworkAccessSetting(3), 0u);
    EXPECT_TRUE(JournalOf("set ").empty());
    EXPECT_EQ(engine().m_NetworkAccess, 3u);
    EXPECT_TRUE(log_.contains("cMetaNav::SetNetworkAccessSetting: networkAccessSetting: (3)."));
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    ASSERT_EQ(Start(MEDIA_FORMAT_BDROM), 0u);
    EXPECT_EQ(LastSent(NAVSET_NETWORK_ACCESS), 3u);
}

TEST_F(Facade, OnlyTheKnownBdProfilesAreTaken) {
    for (u32 profile : {0x200u, 0x10200u, 0x30200u, 0x80200u, 0x130240u}) {
        EXPECT_EQ(engine().SetPlayerBDProfile(static_cast<int>(profile)), 0u) << profile;
        EXPECT_EQ(engine().m_BDProfile, profile);
    }
    // Sets a known profile first, so that the loop can show a refused value leaving it in place.
    ASSERT_EQ(engine().SetPlayerBDProfile(0x80200), 0u);
    // 0x130241 is one more than the accepted 0x130240, so the check has to be an exact match and
    // not a range. The value is logged as a signed number, which makes the last case read -1.
    for (int profile : {0, 0x130241, 0x100, -1}) {
        log_.clear();
        EXPECT_EQ(engine().SetPlayerBDProfile(profile), 1u) << profile;
        EXPECT_EQ(engine().m_BDProfile, 0x80200u);
        EXPECT_TRUE(
            log_.contains("SetPlayerBDProfile: IGNORE INVALID BDROM PROFILE " + std::to_string(profile)));
    }
}

// ---- getters with a rule of their own ----

TEST_F(Facade, NavigationStateFollowsThePowerStateBeforeTheNavigator) {
    // Without a navigator the answer depends on the power state alone: 0 and 1 give 67, while 2, 3
    // and 4 give 27, 28 and 29.
    struct {
        u32 power;
        u32 idle;
    } const powers[] = {{0, 67}, {1, 67}, {2, 27}, {3, 28}, {4, 29}};
    for (const auto& p : powers) {
        engine().m_PowerState = p.power;
        EXPECT_EQ(engine().GetNavState(), p.idle) << "power " << p.power;
    }

    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    // Repeats these three states with a navigator running, because they must still win. The answer
    // is 25 + power, so power 3 gives 28, and the navigator is not consulted.
    for (u32 power : {2u, 3u, 4u}) {
        engine().m_PowerState = power;
        navtest::ClearJournal();
        EXPECT_EQ(engine().GetNavState(), 25 + power);
        EXPECT_TRUE(navtest::GetCalls().empty());  // the navigator is not asked
    }
    engine().m_PowerState = 1;
    const Round rounds[] = {
        {"answers", NAVGET_OK, true, 12},
        {"answers without writing", NAVGET_OK, false, 0},
        {"fails after writing", NAVGET_FAILED, true, 13},
        {"fails without writing", NAVGET_FAILED, false, 0},
        {"does not answer", NAVGET_NOT_ANSWERED, true, 14},
    };
    // Matches the rounds by index. The word starts at 67, so both rounds without writing answer
    // 67; a failure after writing keeps the written 13; an unanswered request gives 59 even though
    // 14 was written.
    const u32 expected[] = {12, 67, 13, 67, 59};
    for (std::size_t i = 0; i < std::size(rounds); ++i) {
        SCOPED_TRACE(rounds[i].name);
        navtest::ScriptGet(NAVGET_NAV_STATE, {rounds[i].result, rounds[i].writes, rounds[i].out});
        navtest::ClearJournal();
        EXPECT_EQ(engine().GetNavState(), expected[i]);
        ASSERT_EQ(navtest::GetCalls().size(), 1u);
        EXPECT_EQ(navtest::GetCalls()[0].outOnEntry, 67u);
    }
    // Checked once for the whole test, since none of the rounds, failures included, may log.
    EXPECT_FALSE(log_.contains("failed"));
}

TEST_F(Facade, PowerManagementStateNamesEveryPowerStateAndFullPowerForAnUnknownOne) {
    struct {
        u32 power;
        u32 state;
        bool logged;
    } const cases[] = {{1, 26, false}, {2, 27, false}, {3, 28, false},
                       {4, 29, false}, {0, 26, true},  {9, 26, true}};
    // States 1, 0 and 9 all answer 26, so the log line is what separates the valid state from the
    // two unknown ones. That is why the log is cleared for each case and its absence is checked
    // too.
    for (const auto& c : cases) {
        log_.clear();
        engine().m_PowerState = c.power;
        EXPECT_EQ(engine().GetPMState(), c.state) << c.power;
        EXPECT_EQ(log_.contains("GetPMState: Invalid standby state (" + std::to_string(c.power) + ")!"),
                  c.logged);
    }
}

TEST_F(Facade, PlayRateFallsBackToStreamControlOnlyWhenTheNavigatorHasNone) {
    EXPECT_EQ(engine().GetPlayRate(), 0);
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);

    // Stream control reports an unsigned rate and a separate direction, whereas the getter answers
    // with a signed number: direction 1 with rate 2000 becomes -2000.
    _tagPE_ISTREAMCTRL_PLAYRATE backwards{};
    backwards.direction = 1;
    backwards.rate = 2000;
    _tagPE_ISTREAMCTRL_PLAYRATE slow{};
    slow.rate = 500;
    // 0x80000000 is 2147483648, one more than the largest i32. The expected backward result is
    // -2147483647, so the rate is capped at 2147483647 before the sign is applied. The forward
    // 0xFFFFFFFF is capped at the same value.
    _tagPE_ISTREAMCTRL_PLAYRATE hugeBackwards = backwards;
    hugeBackwards.rate = 0x80000000u;  // beyond what a signed rate holds
    _tagPE_ISTREAMCTRL_PLAYRATE hugeForwards = slow;
    hugeForwards.rate = 0xFFFFFFFFu;
    struct {
        const char* name;
        u32 result;
        u32 out;
        // The status picks the source. NAVGET_OK uses the navigator's value and NAVGET_FAILED
        // answers 0 without falling back, which the scripted backward rate would reveal as -2000.
        // Just NAVGET_NOT_ANSWERED asks stream control, and a failure there gives 0 as well.
        std::optional<std::pair<i32, _tagPE_ISTREAMCTRL_PLAYRATE>> stream;  // none: the real stream control
        i32 rate;
        Strings logged;
    } const cases[] = {
        // First, while stream control is not scripted yet.
        {"nothing plays in stream control",
         NAVGET_NOT_ANSWERED,
         0,
         std::nullopt,
         0,
         {"cMetaNav::GetPlayRate -- PEiStreamCtrlGetRate() failed!"}},
        {"navigator's own rate", NAVGET_OK, 1500, std::pair{0, backwards}, 1500, {}},
        {"navigator's own backward rate", NAVGET_OK, static_cast<u32>(-3000), std::pair{0, slow}, -3000, {}},
        {"navigator fails", NAVGET_FAILED, 1500, std::pair{0, backwards}, 0, {"GetPlayRate failed!"}},
        {"backwards at double speed",
         NAVGET_NOT_ANSWERED,
         0,
         std::pair{0, backwards},
         -2000,
         {"GetPlayRate failed!"}},
        {"forwards at half speed", NAVGET_NOT_ANSWERED, 0, std::pair{0, slow}, 500, {"GetPlayRate failed!"}},
        {"a backward rate beyond the signed range saturates",
         NAVGET_NOT_ANSWERED,
         0,
         std::pair{0, hugeBackwards},
         -2147483647,
         {"GetPlayRate failed!"}},
        {"a forward rate beyond the signed range saturates",
         NAVGET_NOT_ANSWERED,
         0,
         std::pair{0, hugeForwards},
         2147483647,
         {"GetPlayRate failed!"}},
        {"stream control fails",
         NAVGET_NOT_ANSWERED,
         0,
         std::pair{static_cast<int>(PE_FAILURE), backwards},
         0,
         {"GetPlayRate failed!", "cMetaNav::GetPlayRate -- PEiStreamCtrlGetRate() failed!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navtest::ScriptGet(NAVGET_PLAY_RATE, {c.result, true, c.out});
        // A row without a stream entry leaves stream control as it is, so the unscripted row has
        // to stay at the head of the table: nothing in the loop takes a script away again.
        if (c.stream) faults::ScriptStreamRate(c.stream->first, c.stream->second);
        log_.clear();
        EXPECT_EQ(engine().GetPlayRate(), c.rate);
        for (const auto& line : c.logged) EXPECT_TRUE(log_.contains(line)) << line;
        // Rows that expect no lines must log no failure at all, which also shows that stream
        // control was not asked in vain.
        if (c.logged.empty()) {
            EXPECT_FALSE(log_.contains("failed")) << log_.text();
        }
    }
}

TEST_F(Facade, LocationNeedsABufferAndReportsNothingToReportForANavigatorWithout) {
    u8 buffer[100] = {};
    // The null check comes before the navigator check: a null buffer gives 1 here, while a valid
    // buffer with no navigator gives 5 on the next line.
    EXPECT_EQ(engine().GetLocation(nullptr, 100), 1u);
    EXPECT_EQ(engine().GetLocation(buffer, sizeof buffer), 5u);
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    navtest::ClearJournal();
    EXPECT_EQ(engine().GetLocation(nullptr, 100), 1u);
    EXPECT_TRUE(navtest::GetCalls().empty());
    EXPECT_TRUE(log_.contains("cMetaNav::GetLocation -- null pointer!"));

    const struct {
        u32 result;
        u32 answer;
    } cases[] = {{NAVGET_OK, 0}, {NAVGET_FAILED, 1}, {NAVGET_NOT_ANSWERED, 5}, {NAVGET_NOTHING_TO_REPORT, 5}};
    for (const auto& c : cases) {
        navtest::ScriptGet(NAVGET_LOCATION, {c.result, true, 0});
        navtest::ClearJournal();
        EXPECT_EQ(engine().GetLocation(buffer, sizeof buffer), c.answer) << c.result;
        ASSERT_EQ(navtest::GetCalls().size(), 1u);
        EXPECT_EQ(navtest::GetCalls()[0].argument, buffer);
        EXPECT_EQ(navtest::GetCalls()[0].parameter, sizeof buffer);
    }
    // Unlike most table getters, this one stays silent when the navigator fails, so the loop must
    // leave no such line behind.
    EXPECT_FALSE(log_.contains(" GetLocation failed!"));
}

TEST_F(Facade, ThreeDModeStartsFromTheStoredModeAndCapabilityIsAYesOrNo) {
    // Mode 1 is stored before the start. It is the answer while no navigator runs and the entry
    // word once one does, whereas capability starts from 0 in both situations.
    ASSERT_EQ(engine().SetBD3DMode(1), 0u);
    EXPECT_EQ(engine().GetBD3DMode(), 1u);
    EXPECT_EQ(engine().IsBD3DCapable(), 0u);
    ASSERT_EQ(Start(MEDIA_FORMAT_BDROM), 0u);

    const struct {
        const char* name;
        Round round;
        // The same round gives the two getters different answers. A written 3 stays mode 3 but
        // becomes capability 1; with nothing written the mode keeps the stored 1 and the
        // capability stays 0. On failure the written 1 is dropped, and the answers are the fixed 2
        // and 0.
        u32 mode;
        u32 capable;
    } cases[] = {
        {"writes", {"", NAVGET_OK, true, 3}, 3, 1},
        {"writes zero", {"", NAVGET_OK, true, 0}, 0, 0},
        {"keeps", {"", NAVGET_OK, false, 0}, 1, 0},
        {"fails", {"", NAVGET_FAILED, true, 1}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ids get the same script, so one round drives both getters. The call order below,
        // mode first and capability second, is what the indexes 0 and 1 rely on.
        for (_tagNAVGET id : {NAVGET_BD3D_MODE, NAVGET_IS_BD3D_CAPABLE})
            navtest::ScriptGet(id, {c.round.result, c.round.writes, c.round.out});
        navtest::ClearJournal();
        log_.clear();
        EXPECT_EQ(engine().GetBD3DMode(), c.mode);
        EXPECT_EQ(engine().IsBD3DCapable(), c.capable);
        const auto calls = navtest::GetCalls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].outOnEntry, 1u);  // the stored mode
        EXPECT_EQ(calls[1].outOnEntry, 0u);
        const bool failed = c.round.result != NAVGET_OK;
        EXPECT_EQ(log_.contains(" GetBD3DMode failed!"), failed);
        EXPECT_EQ(log_.contains(" IsBD3DCapable failed!"), failed);
    }
}

TEST_F(Facade, EngineObjectAnswersWithoutAskingTheNavigator) {
    // Zoom level and wake reasons are set directly on the engine. The level 3 stays hidden while
    // nothing plays, when GetZoomMode answers 1, and appears once a navigator has started.
    engine().m_ZoomLevel = 3;
    engine().m_WakeReasons = 0x21;
    EXPECT_EQ(engine().GetZoomMode(), 1u);  // nothing plays, nothing zoomed
    EXPECT_EQ(engine().GetActiveMediaFormat(), MEDIA_FORMAT_NONE);
    ZEBU_MEDIUM_TYPE device = MEDIUM_NONE;
    EXPECT_EQ(engine().GetBDLiveStorageDevice(nullptr), 1u);
    EXPECT_TRUE(log_.contains("GetBDLiveStorageDevice: Invalid parameter(s)"));
    EXPECT_EQ(engine().GetBDLiveStorageDevice(&device), 0u);
    EXPECT_EQ(device, MEDIUM_INTERNAL);

    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    navtest::ClearJournal();
    EXPECT_EQ(engine().GetZoomMode(), 3u);
    EXPECT_EQ(engine().GetActiveMediaFormat(), MEDIA_FORMAT_DVD_V);
    EXPECT_EQ(engine().IsAudInputEnabled(), 0u);
    EXPECT_EQ(engine().GetWakeUpReason(), 0x21u);
    // The getters above answer from engine state even with a navigator running, so the journal
    // must hold no request.
    EXPECT_TRUE(navtest::GetCalls().empty());
}

TEST_F(Facade, EachHiddenFeatureElementHasItsOwnConfiguredCode) {
    // The macro expands to a comma-separated list, which is why it can stand inside the braces.
    // The expected codes come from the same build setting and are not repeated here.
    constexpr int kConfigured[] = {METANAV_EASTER_EGG_CODES};  // the build's four codes, in element order
    for (u32 element = 0; element < 4; ++element)
        EXPECT_EQ(engine().GetEasterEgg(element), kConfigured[element]) << element;
    // 4 is the first index past the end. The other two would be negative if read as signed
    // numbers, so an upper-bound check on a signed index would let them through.
    for (u32 element : {4u, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(engine().GetEasterEgg(element), -1) << element;
}

TEST_F(Facade, BoardMemoryComesFromThePlatformThroughThePresentationEngine) {
    const struct {
        u32 mode;
        u32 megabytes;
    } cases[] = {{1, 512}, {2, 384}, {3, 256}, {0, 0}, {4, 0}};
    // Modes 0 and 4 lie on either side of the known range 1 to 3 and must give 0 and not the size
    // of a neighbouring mode.
    for (const auto& c : cases) {
        standin::bmem::SetBoardRamMode(c.mode);
        EXPECT_EQ(engine().GetBMEMConfig(), c.megabytes) << c.mode;
    }
    // The loop ends on mode 4, which answers 0 by itself. Going back to mode 1, worth 512, makes
    // sure that the 0 below comes from the null m_PE.
    standin::bmem::SetBoardRamMode(1);
    cMetaNav::m_PE = nullptr;
    EXPECT_EQ(engine().GetBMEMConfig(), 0u);
    EXPECT_TRUE(log_.contains("src/core/metanav/metanav::GetBMEMConfig() -- PE not created !"));
    cMetaNav::m_PE = pe();
    standin::bmem::ResetControls();
}

}  // namespace
