// The audio CD navigator's TOC retrieval, parse and every query on the
// tracks and the CD-Text, with arbitrary drive responses. Input: a 2-byte
// big-endian length N, N bytes of full-TOC response, then the CD-Text
// response. A drive double answers LoaderGetTOC from them as a drive cuts a
// response at the asked length: session index 0 gets the TOC bytes as they
// are, index s the header and the descriptors whose session byte is s or
// above.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/cdda/cdda_app_internal.h"
#include "drive/loader.h"
#include "quiet_log.h"

namespace {

const uint8_t* gToc = nullptr;
size_t gTocSize = 0;
const uint8_t* gText = nullptr;
size_t gTextSize = 0;

std::vector<uint8_t> SessionsFrom(u32 session) {
    std::vector<uint8_t> r(gToc, gToc + (gTocSize < 4 ? gTocSize : 4));
    if (r.size() < 4) return r;
    for (size_t at = 4; at + 11 <= gTocSize; at += 11)
        if (gToc[at] >= session) r.insert(r.end(), gToc + at, gToc + at + 11);
    r[0] = static_cast<uint8_t>((r.size() - 2) >> 8);
    r[1] = static_cast<uint8_t>(r.size() - 2);
    return r;
}

}  // namespace

extern "C" int LoaderGetTOC(LOADER_HANDLE, u32 format, u32 index, u32, void* buffer, u32 length) {
    std::vector<uint8_t> answer;
    if (format == LOADER_TOC_FORMAT_CDTEXT)
        answer.assign(gText, gText + gTextSize);
    else if (index == 0)
        answer.assign(gToc, gToc + gTocSize);
    else
        answer = SessionsFrom(index);
    // An empty answer is a drive that cannot read the response.
    if (answer.empty()) return LOADER_READ_ERROR;
    std::memcpy(buffer, answer.data(), answer.size() < length ? answer.size() : length);
    return LOADER_SUCCESS;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 2) return 0;
    const size_t tocSize = static_cast<size_t>(data[0]) << 8 | data[1];
    if (tocSize > size - 2) return 0;
    gToc = data + 2;
    gTocSize = tocSize;
    gText = gToc + tocSize;
    gTextSize = size - 2 - tocSize;

    std::memset(&CddaAppControl.toc, 0, sizeof CddaAppControl.toc);
    std::memset(&CddaAppControl.cdText, 0, sizeof CddaAppControl.cdText);
    static int drive;
    CddaAppControl.drive = &drive;
    cddaAppLoadCDText();
    if (cddaRetrieveCddaTOC() == 0) cddaParseCddaTOC();

    (void)CddaAppGetNumberOfTracks();
    for (u32 t = 0; t <= kCddaTrackSlots; ++t) {
        (void)CddaAppGetChapterTotalTime(t);
        (void)cddaTrackStartSector(static_cast<u8>(t));
        (void)cddaTrackEndSector(static_cast<u8>(t));
    }
    // Exactly the buffer the interface promises, so that a longer copy is
    // an overflow the sanitizer sees.
    std::vector<char> buffer(kCddaCDTextBufferBytes);
    for (u32 track = 0; track <= kCddaMaxTrack + 1; ++track) {
        const u32 request[kCddaCDTextRequestWords] = {0, track};
        CddaAppGetCDText(request, buffer.data());
    }
    for (u32 type = 0x7F; type <= 0x90; ++type) {
        const u32 request[kCddaCDTextRequestWords] = {type, 0};
        CddaAppGetCDText(request, buffer.data());
    }
    return 0;
}
