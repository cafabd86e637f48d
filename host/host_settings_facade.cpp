// `set` and `get` rows of the engine's navigation settings and playback
// queries: what the engine keeps or tells the navigator, and what the
// navigator answers.
#include <array>
#include <cstdio>

#include "core/metanav/engine/metanav.h"
#include "host_location.h"
#include "host_names.h"
#include "host_setting_table.h"

namespace {

using E = cMetaNav;
using A = HostArgs;

// Text buffers the host hands to the navigators: the whole CD-Text block of
// a disc (2,048 bytes of packs) is more than any one item or name it holds.
constexpr size_t kTextBytes = 2048 + 2;
// The custom information record, shown as bytes.
constexpr size_t kCustomBytes = 256;

// Builds the record for the rows that take KIND TEXT NUMBER ENTRY. The fourth member has no
// argument and is set to 0, so the last argument lands one member further on: arguments 2 0 5 7
// give {2, 0, 5, 0, 7}. Rows that use it must keep the letters wwbh, because the indices and
// widths are fixed here.
tagZEBU_VRM_INFO VrmInfo(const A& a) { return {a.u(0), a.u(1), a.b(2), 0, a.h(3)}; }
// Arguments and members run in step here, for rows with the letters wwww. The directory is read as
// a full word with a.u, whereas the rows that pass a directory straight to the engine read it as a
// byte with a.b.
tagZEBU_PLAYMARK_INFO PlaymarkInfo(const A& a) { return {a.u(0), a.u(1), a.u(2), a.u(3)}; }

// Shared end of the rows that return a text. The limit is kTextBytes whatever the caller passes,
// so text must point at a buffer of at least that size; the callers here use arrays of exactly
// kTextBytes.
HostAnswer Text(u32 status, const char* text) { return HostFields(status, HostQuoted(text, kTextBytes)); }

// The reference parameter matters. Callers put the engine call that fills v and v itself into one
// argument list, and C++ does not fix which argument is evaluated first. A copy could be taken
// before the engine has written; through the reference, v is read only in the body, when the
// engine call has returned.
HostAnswer VideoAttributes(u32 status, const tagZEBU_VIDEO_ATTR& v) {
    return HostFields(status, "coding=" + std::to_string(v.codingType) + HostField("format", v.videoFormat) +
                                  HostField("aspect-ratio", v.aspectRatio));
}
// Needs the reference parameter for the same reason as VideoAttributes. The rows for primary and
// secondary streams both end here, so their answers have the same field names and can be compared
// directly.
HostAnswer AudioAttributes(u32 status, const tagZEBU_AUDIO_ATTR& v) {
    // The field named channels shows channelMode as the engine gives it; no count of channels is
    // worked out from it.
    return HostFields(status, "coding=" + std::to_string(v.coding) + HostField("channels", v.channelMode) +
                                  HostField("frequency", v.samplingFrequency));
}
// Both playlist time rows end here, and t is a reference because the call that fills it stands in
// the same argument list. The time is not shifted by the zone: offset and flag are printed beside
// it just as they came.
HostAnswer DateTime(u32 status, const tagZEBU_DATE_TIME& t) {
    // A usual answer such as 2009-03-07 18:05:00 zone-offset=-60 zone-flag=1 takes 47 characters
    // and the closing zero. Should odd values need more than 64, snprintf cuts the text off and
    // still ends it with a zero.
    char text[64];
    // A variadic call does not convert its arguments to fit the format, so the members are brought
    // to the type their letter expects: unsigned for %u, int for %d because the offset can be
    // negative. The braces refuse a conversion that could lose bits, so widening a member beyond
    // that stops the build. timeZoneFlag is passed as it is and therefore must stay an unsigned
    // int.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u zone-offset=%d zone-flag=%u",
                  unsigned{t.year}, unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                  unsigned{t.second}, int{t.timeZoneOffset}, t.timeZoneFlag);
    return HostFields(status, text);
}

// The navigator's resume record, as large as it says it is.
HostAnswer Location(E& e, const A&) {
    // The status travels inside the result, next to the record. It is not tested before the next
    // step, so HostDescribeLocation also gets the result of a failed read and has to cope with it.
    const HostLocation l = HostReadLocation(e);
    return HostFields(l.status, HostDescribeLocation(l));
}

// First the settings the engine keeps and tells the navigator.
constexpr std::array kRows = {
    HostSet("menu-language", "b", "LANGUAGE", "menu language", &HostCallSet<&E::SetMenuLanguage>),
    HostSet("audio-language", "b", "LANGUAGE", "audio language", &HostCallSet<&E::SetAudioLanguage>),
    HostSet("subtitle-language", "b", "LANGUAGE", "subtitle language", &HostCallSet<&E::SetSubtitleLanguage>),
    HostSet("parental-country", "w", "CODE", "country of the parental levels",
            &HostCallSet<&E::SetParentalCountryCode>),
    HostSet("parental-level", "b", "LEVEL", "parental level", &HostCallSet<&E::SetParentalLevel>),
    HostSet("parental-control", "w", "STATE", "parental control (0 off)",
            &HostCallSet<&E::SetParentalControlOnOff>),
    HostSet("secondary-video", "w", "STREAM", "secondary video stream",
            &HostCallSet<&E::SetSecondaryVideoStream>),
    HostSet("secondary-audio", "w", "STREAM", "secondary audio stream",
            &HostCallSet<&E::SetSecondaryAudioStream>),
    HostSet("secondary-video-on", "i", "ON", "secondary video on (1) or off (0)",
            &HostCallSet<&E::SetSecondaryVideoStreamOnOff>),
    HostSet("secondary-audio-on", "i", "ON", "secondary audio on (1) or off (0)",
            &HostCallSet<&E::SetSecondaryAudioStreamOnOff>),
    HostSet("pbc-mode", "i", "MODE", "playback-control mode", &HostCallSet<&E::SetPBCMode>),
    HostSet("original-audio", "i", "ON", "original audio on or off", &HostCallSet<&E::SetOriginalAudioMode>),
    HostSet("erased-cells", "i", "ON", "play temporarily erased cells",
            &HostCallSet<&E::SetTemporarilyErasedCellPlaybackMode>),
    HostSet("load-directory", "b", "DIRECTORY", "load a recorder directory", &HostCallSet<&E::LoadDirectory>),
    HostSet("unload-directory", "b", "DIRECTORY", "unload a recorder directory",
            &HostCallSet<&E::UnloadDirectory>),
    HostSet("unlock-directory", "b", "DIRECTORY", "unlock a recorder directory",
            &HostCallSet<&E::UnlockDirectory>),
    HostSet("bd3d-mode", "w", "MODE", "stereoscopic mode", &HostCallSet<&E::SetBD3DMode>),
    HostSet("network-access", "w", "SETTING", "network access of BD-ROM discs",
            &HostCallSet<&E::SetNetworkAccessSetting>),
    // ---- settings the engine only keeps ----
    HostSet("rc-country", "w", "CODE", "country of the remote control", &HostCallSet<&E::SetRCCountryCode>),
    HostSet("bd-sharpness-offset", "i", "OFFSET", "sharpness offset while BD-ROM plays",
            &HostCallSet<&E::SetBDSharpnessOffset>),
    HostSet("opti-autoplay", "i", "ON", "automatic play after loading", &HostCallSet<&E::SetOptiAutoPlay>),
    HostSet("allow-rollback", "i", "ON", "allow a firmware rollback",
            &HostCallSet<&E::SetAllowFirmwareRollback>),
    HostSet("ignore-device-name", "i", "ON", "ignore the device name in updates",
            &HostCallSet<&E::SetIgnoreDeviceNameInUpdate>),
    HostSet("bd-profile", "i", "PROFILE",
            "player profile for BD-ROM (0x200, 0x10200, 0x30200, 0x80200, 0x130240)",
            &HostCallSet<&E::SetPlayerBDProfile>),
    HostSet("cancel-thumbnail", "", "", "cancel a thumbnail request", &HostCallStatus<&E::CancelThumbnail>),
    // ---- values; 0 with no navigator ----
    HostGet("location-size", "w", "FORMAT", "size of the location record",
            [](E& e, const A& a) {
                // The argument arrives as a plain number and the cast gives it the type the
                // engine's parameter asks for. Nothing checks that the number is a known format;
                // it reaches the engine as typed.
                return HostValue(e.GetLocationHandleSize(static_cast<tag_ZEBU_MEDIA_FORMAT>(a.u(0))));
            }),
    HostGet("chapter-time", "w", "CHAPTER", "time of a chapter", &HostCallValueOf<&E::GetChapterTime>),
    HostGet("play-time", "w", "MODE", "play time", &HostCallValueOf<&E::GetPlayTime>),
    HostGet("total-play-time", "ww", "BASE MODE", "total play time",
            [](E& e, const A& a) { return HostValue(e.GetTotalPlayTime(a.u(0), a.u(1))); }),
    HostGet("title", "", "", "current title", &HostCallValue<&E::GetCurrentTitle>),
    HostGet("title-info", "", "", "title information", &HostCallValue<&E::GetTitleInfo>),
    HostGet("titles", "w", "KIND", "number of titles (kind 1 programs, 2 playlists)",
            &HostCallValueOf<&E::GetNumberOfTitles>),
    HostGet("chapter", "", "", "current chapter", &HostCallValue<&E::GetCurrentChapter>),
    HostGet("chapters", "", "", "number of chapters", &HostCallValue<&E::GetNumberOfChapters>),
    HostGet("subtitles", "", "", "number of subtitle streams",
            &HostCallValue<&E::GetNumberOfSubtitleStreams>),
    HostGet("pip-subtitles", "", "", "number of picture-in-picture subtitle streams",
            &HostCallValue<&E::GetNumberOfPipSubtitleStreams>),
    HostGet("subtitle", "", "", "selected subtitle stream", &HostCallValue<&E::GetSelectedSubtitleStream>),
    HostGet("pip-subtitle", "", "", "selected picture-in-picture subtitle stream",
            &HostCallValue<&E::GetSelectedPipSubtitleStream>),
    HostGet("subtitle-styles", "", "", "number of subtitle user styles",
            &HostCallValue<&E::GetNumberOfSubtitleUserStyles>),
    HostGet("subtitle-style", "", "", "selected subtitle user style",
            &HostCallValue<&E::GetSelectedSubtitleUserStyle>),
    HostGet("subtitle-lang", "w", "STREAM", "language code of a subtitle stream",
            &HostCallValueOf<&E::GetSubtitleLangCode>),
    HostGet("pip-subtitle-lang", "w", "STREAM", "language code of a picture-in-picture subtitle stream",
            &HostCallValueOf<&E::GetPiPSubtitleLangCode>),
    HostGet("angles", "", "", "number of angles", &HostCallValue<&E::GetNumberOfAngles>),
    HostGet("available-angles", "", "", "number of available angles",
            &HostCallValue<&E::GetNumberOfAvailableAngles>),
    HostGet("angle", "", "", "current angle", &HostCallValue<&E::GetCurrentAngle>),
    HostGet("repeat-mode", "", "", "repeat mode", &HostCallValue<&E::GetRepeatMode>),
    HostGet("audio-streams", "", "", "number of audio streams", &HostCallValue<&E::GetNumberOfAudioStreams>),
    HostGet("audio-stream", "", "", "selected audio stream", &HostCallValue<&E::GetSelectedAudioStream>),
    HostGet("audio-lang", "w", "STREAM", "language code of an audio stream",
            &HostCallValueOf<&E::GetAudioLangCode>),
    HostGet("secondary-audio-lang", "w", "STREAM", "language code of a secondary audio stream",
            &HostCallValueOf<&E::GetSecondaryAudioLangCode>),
    HostGet("secondary-videos", "", "", "number of secondary video streams",
            &HostCallValue<&E::GetNumberOfSecondaryVideo>),
    HostGet("secondary-video", "", "", "current secondary video stream",
            &HostCallValue<&E::GetCurrentSecondaryVideo>),
    HostGet("secondary-audios", "", "", "number of secondary audio streams",
            &HostCallValue<&E::GetNumberOfSecondaryAudio>),
    HostGet("secondary-audio", "", "", "current secondary audio stream",
            &HostCallValue<&E::GetCurrentSecondaryAudio>),
    HostGet("random", "", "", "random playback on", &HostCallValue<&E::IsRandomPlaybackOn>),
    HostGet("playback-info", "", "", "playback information", &HostCallValue<&E::GetPlaybackInfo>),
    HostGet("entry-points", "wwbh", "KIND TEXT NUMBER ENTRY",
            "number of entry points of a program or playlist",
            [](E& e, const A& a) { return HostValue(e.GetNumberOfEntryPoints(VrmInfo(a))); }),
    HostGet("bookmarks", "wwbh", "KIND TEXT NUMBER ENTRY", "number of bookmarks of a program or playlist",
            [](E& e, const A& a) { return HostValue(e.GetNumberOfBookmarks(VrmInfo(a))); }),
    HostGet("character-set", "", "", "character set code", &HostCallValue<&E::GetCharacterSetCode>),
    HostGet("playlist-duration", "wb", "PLAYLIST DIRECTORY", "duration of a playlist",
            [](E& e, const A& a) { return HostValue(e.GetPlaylistDuration(a.u(0), a.b(1))); }),
    HostGet("program-duration", "w", "PROGRAM", "duration of a program",
            &HostCallValueOf<&E::GetProgramDuration>),
    HostGet("total-duration", "", "", "total duration", &HostCallValue<&E::GetTotalDuration>),
    HostGet("program-movie-duration", "w", "PROGRAM", "movie duration of a program",
            &HostCallValueOf<&E::GetProgramMovieDuration>),
    HostGet("playlist-movie-duration", "w", "PLAYLIST", "movie duration of a playlist",
            &HostCallValueOf<&E::GetPlaylistMovieDuration>),
    HostGet("entry-point-duration", "wwbh", "KIND TEXT NUMBER ENTRY", "duration of an entry point",
            [](E& e, const A& a) { return HostValue(e.GetEntryPointDuration(VrmInfo(a))); }),
    HostGet("bookmark-duration", "wwbh", "KIND TEXT NUMBER ENTRY", "duration of a bookmark",
            [](E& e, const A& a) { return HostValue(e.GetBookmarkDuration(VrmInfo(a))); }),
    HostGet("directories", "", "", "number of recorder directories",
            &HostCallValue<&E::GetNumberOfDirectories>),
    HostGet("directory-loaded", "b", "DIRECTORY", "directory loaded",
            &HostCallValueOf<&E::IsDirectoryLoaded>),
    HostGet("directory-locked", "b", "DIRECTORY", "directory locked",
            &HostCallValueOf<&E::IsDirectoryLocked>),
    HostGet("playlists", "b", "DIRECTORY", "number of playlists of a directory",
            &HostCallValueOf<&E::GetNumberOfPlaylists>),
    HostGet("playmarks", "wwww", "TYPE PLAYMARK DIRECTORY PLAYLIST", "number of playmarks",
            [](E& e, const A& a) {
                // A named object that is not const can be passed even to a reference through which
                // the engine may change it; a temporary, such as the VrmInfo rows pass, could not.
                // The object ends with the handler, so a change made to it would not show in the
                // answer.
                auto info = PlaymarkInfo(a);
                // Only the count comes back, with no status beside it, so a 0 can mean that there
                // are no playmarks or that there is no navigator.
                return HostValue(e.GetNumberOfPlaymarks(info));
            }),
    HostGet("playmark-time", "wwww", "TYPE PLAYMARK DIRECTORY PLAYLIST", "time of a playmark",
            [](E& e, const A& a) {
                auto info = PlaymarkInfo(a);
                // The time is printed in the unit the engine returns; nothing is converted here,
                // nor in the duration row that follows.
                return HostValue(e.GetPlaymarkTime(info));
            }),
    HostGet("playmark-duration", "wwww", "TYPE PLAYMARK DIRECTORY PLAYLIST", "duration of a playmark",
            [](E& e, const A& a) {
                auto info = PlaymarkInfo(a);
                return HostValue(e.GetPlaymarkDuration(info));
            }),
    // ---- states ----
    HostGet("unbound", "", "", "unbound disc", &HostCallValue<&E::IsUnbound>),
    HostGet("popup", "", "", "pop-up menu on", &HostCallValue<&E::IsPopupOn>),
    HostGet("subtitle-on", "", "", "subtitle stream on", &HostCallValue<&E::IsSubtitleStreamOn>),
    HostGet("pip-subtitle-valid", "", "", "picture-in-picture subtitle valid",
            &HostCallValue<&E::IsPipSubtitleValid>),
    HostGet("subtitle-state", "", "", "subtitle state", &HostCallValue<&E::GetSubtitleState>),
    HostGet("time-display", "", "", "time display state (1 with no navigator)",
            &HostCallValue<&E::GetTimeDisplayState>),
    HostGet("secondary-video-on", "", "", "secondary video on", &HostCallValue<&E::IsSecondaryVideoOn>),
    HostGet("secondary-audio-on", "", "", "secondary audio on", &HostCallValue<&E::IsSecondaryAudioOn>),
    HostGet("pbc", "", "", "playback control on", &HostCallValue<&E::IsPBCOn>),
    HostGet("original-audio", "", "", "original audio on", &HostCallValue<&E::IsOriginalAudioOnOff>),
    HostGet("erased-cells", "", "", "temporarily erased cells played",
            &HostCallValue<&E::IsTemporarilyErasedCellsPlaybackOnOff>),
    // ---- records and texts the navigator fills ----
    HostGet("video-attributes", "w", "STREAM", "attributes of a primary video stream",
            [](E& e, const A& a) {
                // Zeroed because VideoAttributes prints the fields on a failure too; the status,
                // and not a row of zeros, tells whether the stream was found.
                tagZEBU_VIDEO_ATTR v{};
                return VideoAttributes(e.GetPrimaryVideoAttributes(a.u(0), &v), v);
            }),
    HostGet("secondary-video-attributes", "w", "STREAM", "attributes of a secondary video stream",
            [](E& e, const A& a) {
                tagZEBU_VIDEO_ATTR v{};
                // Differs from the primary row only in the engine call; STREAM is passed on as
                // typed in both, with no offset between primary and secondary numbers.
                return VideoAttributes(e.GetSecondaryVideoAttributes(a.u(0), &v), v);
            }),
    HostGet("audio-attributes", "w", "STREAM", "attributes of a primary audio stream",
            [](E& e, const A& a) {
                tagZEBU_AUDIO_ATTR v{};
                // The inner call gives the status and fills v; AudioAttributes then prints both.
                // This works only while its second parameter is a reference.
                return AudioAttributes(e.GetPrimaryAudioAttributes(a.u(0), &v), v);
            }),
    HostGet("secondary-audio-attributes", "w", "STREAM", "attributes of a secondary audio stream",
            [](E& e, const A& a) {
                tagZEBU_AUDIO_ATTR v{};
                return AudioAttributes(e.GetSecondaryAudioAttributes(a.u(0), &v), v);
            }),
    HostGet("custom-info", "", "", "the navigator's custom information, as bytes",
            [](E& e, const A&) {
                // Zeroed so that bytes the navigator does not write are printed as zeros and not
                // as leftovers of the stack.
                std::array<u8, kCustomBytes> bytes{};
                // This call is told how large the buffer is, unlike the text calls below, which
                // get only a pointer.
                const u32 status = e.GetCustomInfo(bytes.data(), bytes.size());
                // The whole 256 bytes are shown, however many were written. The answer carries no
                // length, so zeros at the end may be data or padding.
                return HostFields(status, HostBytes(bytes.data(), bytes.size()));
            }),
    HostGet("cd-text", "ww", "ITEM TRACK", "a CD-Text item",
            [](E& e, const A& a) {
                // The zeros also serve as the end of the text: even 2048 bytes of it would leave
                // two zero bytes behind them inside the buffer.
                std::array<u8, kTextBytes> text{};
                // The braces build the ITEM and TRACK record on the spot. The engine gets no size
                // with the pointer, so the buffer itself has to be large enough for any item asked
                // for; keep that in mind before making kTextBytes smaller.
                const u32 status = e.GetCDText({a.u(0), a.u(1)}, text.data());
                // The engine writes u8 and Text reads char. Reading bytes through a char pointer
                // is allowed in C++, so the cast changes the type and leaves the bytes alone; no
                // character set is converted here.
                return Text(status, reinterpret_cast<const char*>(text.data()));
            }),
    HostGet("bookmark-text", "wwbh", "KIND TEXT NUMBER ENTRY", "primary text of a bookmark",
            [](E& e, const A& a) {
                std::array<u8, kTextBytes> text{};
                // Uses the same four arguments as `bookmark-duration`, so the numbers that select
                // a bookmark there select it here too.
                const u32 status = e.GetBookmarkPrimaryText(VrmInfo(a), text.data());
                return Text(status, reinterpret_cast<const char*>(text.data()));
            }),
    HostGet("program-text", "wwbh", "KIND TEXT NUMBER ENTRY", "primary text of a program",
            [](E& e, const A& a) {
                std::array<u8, kTextBytes> text{};
                // KIND is passed on as typed; it is not set to fit the program this row is about.
                // The same goes for the playlist row below, so the caller has to choose a kind
                // that fits the row.
                const u32 status = e.GetProgramPrimaryText(VrmInfo(a), text.data());
                return Text(status, reinterpret_cast<const char*>(text.data()));
            }),
    HostGet("playlist-text", "wwbh", "KIND TEXT NUMBER ENTRY", "primary text of a playlist",
            [](E& e, const A& a) {
                std::array<u8, kTextBytes> text{};
                const u32 status = e.GetPlaylistPrimaryText(VrmInfo(a), text.data());
                return Text(status, reinterpret_cast<const char*>(text.data()));
            }),
    HostGet("playlist-time", "bh", "DIRECTORY PLAYLIST", "creation time of a playlist",
            [](E& e, const A& a) {
                tagZEBU_DATE_TIME t{};
                // The directory comes first and the playlist second, letters bh; `playlist-name`
                // and `charset-code` take them the other way round, letters hb. Index and width
                // must follow the letters of the row: with the two mixed up, a playlist number
                // would be read as a byte.
                return DateTime(e.GetPlaylistCreationTime(a.b(0), a.h(1), &t), t);
            }),
    HostGet("playlist-time-mode", "ww", "MODE PLAYLIST",
            "creation time of a playlist (mode 1: shifted by the time zone of the disc)",
            [](E& e, const A& a) {
                tagZEBU_DATE_TIME t{};
                // Passing this record picks the other overload of GetPlaylistCreationTime;
                // `playlist-time` calls the one with separate directory and playlist numbers. This
                // row has no argument for a directory, only for the mode and the playlist.
                const tagZEBU_CREATION_TIME_INFO info{a.u(0), a.u(1)};
                return DateTime(e.GetPlaylistCreationTime(info, &t), t);
            }),
    HostGet("directory-name", "b", "DIRECTORY", "name of a recorder directory",
            [](E& e, const A& a) {
                // An array of char, where the text rows above use u8, so the pointer goes to the
                // engine and to Text without a cast.
                std::array<char, kTextBytes> name{};
                // The call that writes the name and the pointer to the name stand in one argument
                // list. Only the address is taken there; the characters are read inside Text,
                // after the engine call has returned, so either order of evaluation gives the same
                // answer.
                return Text(e.GetDirectoryName(a.b(0), name.data()), name.data());
            }),
    HostGet("playlist-name", "hb", "PLAYLIST DIRECTORY", "name of a playlist",
            [](E& e, const A& a) {
                std::array<char, kTextBytes> name{};
                // The buffer stands between the two inputs: first the playlist from a.h(0), then
                // the buffer, then the directory from a.b(1).
                return Text(e.GetPlaylistName(a.h(0), name.data(), a.b(1)), name.data());
            }),
    HostGet("playmark-name", "wwww", "TYPE PLAYMARK DIRECTORY PLAYLIST", "name of a playmark",
            [](E& e, const A& a) {
                // Built like the record of the other playmark rows, so the arguments that ask for
                // a playmark's time also ask for its name.
                auto info = PlaymarkInfo(a);
                std::array<char, kTextBytes> name{};
                return Text(e.GetPlaymarkName(info, name.data()), name.data());
            }),
    HostGet("charset-code", "hb", "PLAYLIST DIRECTORY", "character set of a playlist (1 when unknown)",
            [](E& e, const A& a) { return HostValue(e.GetCharSetCode(a.h(0), a.b(1))); }),
    HostGet("location", "", "", "the navigator's location record, as bytes", &Location),
    // ---- answers with rules of their own ----
    HostGet("nav-state", "", "", "navigation state (67 with no navigator)", &HostCallValue<&E::GetNavState>),
    HostGet("play-rate", "", "", "play rate in thousandths, negative backwards",
            [](E& e, const A&) { return HostSigned(e.GetPlayRate()); }),
    HostGet("bd3d-mode", "", "", "stereoscopic mode", &HostCallValue<&E::GetBD3DMode>),
    HostGet("bd3d-capable", "", "", "stereoscopic playback possible", &HostCallValue<&E::IsBD3DCapable>),
    // ---- answered by the engine alone ----
    HostGet("active-format", "", "", "the format navigating",
            [](E& e, const A&) {
                const u32 f = e.GetActiveMediaFormat();
                // The value is shown twice, as a number in hex and in words, so it stays readable
                // if the words do not cover it. The engine call returns no status, hence the fixed
                // 0; the answer to `wake-reason` is made the same way.
                return HostFields(0, HostHex(f) + " " + HostDescribeFormats(f));
            }),
    HostGet("zoom-mode", "", "", "zoom level (1 with no navigator)", &HostCallValue<&E::GetZoomMode>),
    HostGet("aud-input", "", "", "audio input enabled", &HostCallValue<&E::IsAudInputEnabled>),
    HostGet("wake-reason", "", "", "what woke the player",
            [](E& e, const A&) { return HostFields(0, HostHex(e.GetWakeUpReason())); }),
    HostGet("pm-state", "", "", "power state code", &HostCallValue<&E::GetPMState>),
    HostGet("bdlive-device", "", "", "BD-Live storage device",
            [](E& e, const A&) {
                // MEDIUM_NONE stays if the engine writes nothing, so a failed call is not shown as
                // a real device.
                ZEBU_MEDIUM_TYPE medium = MEDIUM_NONE;
                const u32 status = e.GetBDLiveStorageDevice(&medium);
                // The medium is described whatever the status is, so the status has to be read
                // before the word is believed.
                return HostFields(status, HostDescribeMedium(medium));
            }),
    HostGet("easter-egg", "w", "ELEMENT", "hidden-feature code of an element (-1 none)",
            [](E& e, const A& a) { return HostSigned(e.GetEasterEgg(a.u(0))); }),
    HostGet("bmem-config", "", "", "board memory in megabytes", &HostCallValue<&E::GetBMEMConfig>),
};

}  // namespace

// Hands out the `set` and `get` rows in one span. Several names, such as bd3d-mode, original-audio
// and erased-cells, occur with both verbs, so a lookup has to compare the verb as well as the
// name.
std::span<const HostSetting> HostFacadeSettings() { return kRows; }
