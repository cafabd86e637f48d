// The presentation of one subtitle file: mapped read-only and handed to the
// side-file subtitle engine, which parses it in place until it is deleted.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/stream_video/stream_video_app/external_subtitle.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "sys/sys.h"
#include "util/log.h"

namespace {

// The file's length by its own measure; -1 when it cannot be opened.
long MeasuredLength(const char* path) {
    FILE* f = std::fopen(SysMappedPath(path).c_str(), "rb");
    if (!f) return -1;
    long length = 0;
    // A failed seek or tell ends as length 0, which the caller refuses as too small; -1 is kept
    // for a file that does not open.
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::rewind(f);
    std::fclose(f);
    return length < 0 ? 0 : length;
}

}  // namespace

// Overwrites the handle, the paths and the mapping without releasing them, so anything held from
// earlier use must have gone through freeDivX_ExtSubtitle first.
int ExternalSubtitles::initDivX_ExtSubtitle() {
    engine = nullptr;
    count = 0;
    for (ExternalSubtitleEntry& e : entries) e = ExternalSubtitleEntry{};
    mapped = ExternalSubtitleMapping{};
    selected = kExternalSubtitleNone;
    // The tables' fonts are made on the interface the presentation engine
    // has open now: the module keeps the one of an earlier engine otherwise.
    gpstExtSubFB = pDfb;
    return ExternalCreateUniTables();
}

int ExternalSubtitles::uninitDivX_ExtSubtitle() { return ExternalDeleteUniTables(); }

int ExternalSubtitles::startDivX_ExtSubtitle(unsigned long startPts, void* pe, u32 frameRateCode) {
    AppLog("%s:Start PTS=%d \n", __func__, static_cast<int>(startPts));
    // An engine whose delete failed still reads its file: it goes first.
    if (engine) stopDivX_ExtSubtitle();
    // Still set means the delete failed again. Going on would overwrite the handle and the mapping
    // that engine is reading.
    if (engine) return 0;
    // kExternalSubtitleNone equals kExternalSubtitleMax (both 8), so the range check also catches
    // the case of no selection.
    if (selected < 0 || selected >= kExternalSubtitleMax) {
        AppLog("%s:No Active subtitle! \n", __func__);
        return 0;
    }
    const ExternalSubtitleEntry& entry = entries[selected];
    if (!entry.path) {
        AppLog("%s:Subtitle NULL FileName! \n", __func__);
        return 0;
    }
    if (entry.type == kExternalSubtitleEmptyType) {
        AppLog("%s:Filetype is unsupported!\n", __func__);
        return 0;
    }
    const long length = MeasuredLength(entry.path);
    if (length < 0) {
        AppLog("%s:Subtitle File = %s, Not present\n", __func__, entry.path);
        return 0;
    }
    // A file of 10 bytes is accepted and one of 9 is not. The upper bound protects the cast to u32
    // when the data is handed over.
    if (length < kExternalSubtitleMinBytes || static_cast<unsigned long>(length) > UINT32_MAX) {
        AppLog("%s: File Size = %s, Not valid\n", __func__, entry.path);
        return 0;
    }
    const int fd = open(SysMappedPath(entry.path).c_str(), O_RDONLY);
    if (fd < 0) {
        AppLog("%s:Open of File = %s Failed\n", __func__, entry.path);
        return 0;
    }
    void* address = mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        AppLog("%s(): mmap failed\n", __func__);
        close(fd);
        return 0;
    }
    // Recorded before the engine is created, so that each failure below can release the file
    // through unmap or stopDivX_ExtSubtitle.
    mapped = {address, length, fd};
    if (ExternalSTCreate(&engine, pe) != 0) {
        AppLog("%s: ERROR create external ST Parser failed!\n", __func__);
        // stopDivX_ExtSubtitle does nothing without an engine, so the mapping is released directly
        // here.
        engine = nullptr;
        unmap();
        return 0;
    }
    AppLog("%s: ExternalSTAddData\n", __func__);
    (void)ExternalSTAddData(engine, static_cast<const u8*>(address), static_cast<u32>(length), frameRateCode,
                            static_cast<u32>(entry.type));
    // The parser hooks are function pointers that may be null, which counts as failure. From here
    // on an engine exists, so errors go through stopDivX_ExtSubtitle, which deletes it before the
    // file is unmapped.
    if (!gpfnExtSTParseInit || gpfnExtSTParseInit(engine) != 0) {
        stopDivX_ExtSubtitle();
        return 0;
    }
    // At 45 kHz a start of 450000 lies 10 seconds in. The skip comes after the parse init and
    // before the parser starts; a start of 0 needs none.
    if (startPts != 0) {
        AppLog("%s: ExtSub Skip to appropriate location (%d)\n", __func__, static_cast<int>(startPts));
        if (!gpfnExtSTSkipInit || !gpfnExtSTSkip || gpfnExtSTSkipInit(engine) != 0 ||
            gpfnExtSTSkip(engine, static_cast<u32>(startPts)) != 0) {
            AppLog("%s:%d ExtSub Skip Failed!!!\n", __func__, __LINE__);
            stopDivX_ExtSubtitle();
            return 0;
        }
    }
    AppLog("%s: ExternalSTParserStart\n", __func__);
    if (ExternalSTParserStart(engine) != 0) {
        AppLog("%s():External Parser Start Failed\n", __func__);
        stopDivX_ExtSubtitle();
        return 0;
    }
    AppLog("%s: ExternalSTShow\n", __func__);
    return 1;
}

void ExternalSubtitles::stopDivX_ExtSubtitle() {
    if (!engine) return;
    AppLog("%s: Calling ExternalSTDelete !\n", __func__);
    // On failure the handle, mapping and selection are all left as they are, and the non-null
    // handle is what makes a later stop try again.
    if (ExternalSTDelete(engine) != 0) {
        AppLog("*** StreamVideoApp::stopPlayback: ExternalSTDelete failed!");
        return;
    }
    engine = nullptr;
    unmap();
    // A successful stop drops the selection too, so an entry has to be chosen again before the
    // next start.
    selected = kExternalSubtitleNone;
}

void ExternalSubtitles::freeDivX_ExtSubtitle() {
    stopDivX_ExtSubtitle();
    for (ExternalSubtitleEntry& e : entries) {
        // The paths can go even if the delete failed, since the engine was given the mapped bytes
        // and not the path.
        if (e.path) OS_MemFree(e.path);
        e = ExternalSubtitleEntry{};
    }
    // The stop leaves the selection alone when no engine runs or the delete fails; kept, it would
    // point at an emptied entry.
    selected = kExternalSubtitleNone;
}

void ExternalSubtitles::unmap() {
    // The address guards both the unmap and the close: in the empty state fd is 0, which is a
    // valid descriptor and must not be closed. A failed munmap is logged and the close is still
    // tried.
    if (mapped.address && munmap(mapped.address, static_cast<size_t>(mapped.length)) != 0)
        AppLog("%s(): munmap failed >%s<\n", __func__, std::strerror(errno));
    if (mapped.address && close(mapped.fd) != 0) AppLog("%s(): close failed >%s<\n", __func__, std::strerror(errno));
    mapped = ExternalSubtitleMapping{};
}
