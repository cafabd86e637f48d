// The video-file navigator's side of the subtitle files that lie beside a
// video: finding them when an AVI item starts, mapping the chosen one and
// handing it to the side-file subtitle engine, stopping and freeing; and the
// render attributes with the default font and the fonts attached to the
// media file, which the container-subtitle decoders draw with.
//
// `StreamVideoApp` keeps one `ExternalSubtitles` and one `SubtitleFonts`
// and runs every call on its task; the engine's parser task reads the
// mapped file until `ExternalSTDelete` has returned.
//
// Decisions recorded here:
// - Folders and files are the player's paths (the item's location), joined
//   to the platform's root when they are opened; the table keeps the
//   player's paths.
// - A file is unmapped only once `ExternalSTDelete` returned success: when
//   the delete fails, the engine keeps reading, so the mapping and its
//   descriptor stay with the handle and the next stop tries again. A start
//   while such an engine is left over stops it first.
// - A subtitle file above 4 GiB - 1 is refused with the "Not valid" line:
//   the engine takes a 32-bit size.
// - Attached fonts above 8 MiB, and fonts whose offset and size leave the
//   media file, are left out; a font's buffer is freed once
//   (`releaseSubtitleFonts` empties the list), and loading fonts for a new
//   item frees the previous item's first.
#pragma once

#include <array>

#include "externalst/Source/ExternalST_api.h"
#include "pe/pe_consumer/pe_types.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "util/types.h"

inline constexpr int kExternalSubtitleMax = 8;
inline constexpr int kExternalSubtitleNone = 8;  // the selected entry when none is
inline constexpr int kExternalSubtitleEmptyType = 5;
inline constexpr long kExternalSubtitleMinBytes = 10;

// One subtitle file found beside the video.
struct ExternalSubtitleEntry {
    int type = kExternalSubtitleEmptyType;  // EXTST_TYPE_*, or 5 for an empty entry
    char* path = nullptr;                   // owned (OS_MemAlloc), or null
};

// The chosen file while it is shown; all 0 when none is.
struct ExternalSubtitleMapping {
    void* address = nullptr;
    long length = 0;
    int fd = 0;
};

class ExternalSubtitles {
public:
    // Engine handle null, the table empty, nothing mapped, none selected;
    // then the engine's Unicode and font tables (ExternalCreateUniTables).
    int initDivX_ExtSubtitle();
    // ExternalDeleteUniTables.
    int uninitDivX_ExtSubtitle();

    // The subtitle files beside `location` (0 to 8); 0 for a null location
    // or an HTTP item. The caller stores the result in `count`.
    int findDivX_ExtSubtitle(char* location, bool isHttp);

    // Parses the selected entry for presentation from `startPts` (45 kHz, 0
    // the beginning) through the engine made on `pe` with the video's
    // frame-rate code: 1 when it runs, 0 otherwise. Showing is the subtitle
    // display toggle's (ExternalSTShow on `engine`).
    int startDivX_ExtSubtitle(unsigned long startPts, void* pe, u32 frameRateCode);
    // Ends the presentation: the engine deleted, then the file unmapped.
    void stopDivX_ExtSubtitle();
    // At the stop of playback: stops, then empties the table. The count is
    // left to the next search.
    void freeDivX_ExtSubtitle();

    tagEXTERNALST_INFO* engine = nullptr;  // null when no file is being shown
    std::array<ExternalSubtitleEntry, kExternalSubtitleMax> entries{};
    int count = 0;
    int selected = kExternalSubtitleNone;  // index into `entries`
    ExternalSubtitleMapping mapped{};

private:
    void unmap();
};

// The subtitle render attributes of the current item, with the buffers of
// its embedded fonts.
class SubtitleFonts {
public:
    ~SubtitleFonts() { releaseSubtitleFonts(); }

    // Fills the attributes with the default font and the fonts attached to
    // the media file at `uri` (the header's font segments) and installs them
    // on `pe`. Nothing changes for an HTTP item.
    void loadSubtitleFonts(void* pe, char* uri, bool isHttp, const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO& header);
    // Frees the buffers of every entry whose font is in memory, once, and
    // empties the list (count 0).
    void releaseSubtitleFonts();

    const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES& attributes() const { return attributes_; }

private:
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES attributes_{};
};

inline constexpr const char* kSubtitleDefaultFont = "/usr/local/share/fonts/arial.ttf";
inline constexpr u64 kSubtitleFontMaxBytes = 8u << 20;
