/*
 * Builds database file paths and loads a file and its twin into memory for the retry logic.
 * BdmvFilePair hides whether the bytes come from disk or from the caller: openMainFile and
 * openTwinFile pick the source, and both end in a BdmvFile that owns its bytes. open must run
 * before main or twinReady is used, since it settles whether a twin is left for a retry.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kReadChunk = 64u << 10;

}  // namespace

bool bdmvBuildPath(BdmvPath& out, const char* who, const char* dir, u32 number, const char* ext) {
    out[0] = '\0';
    const char* name = who ? who : "bdmvBuildPath";
    if (!dir || !ext) {
        AppLog("%s: NULL directory!", name);
        return false;
    }
    const std::size_t dirLen = std::strlen(dir);
    if (dirLen > kBdmvDirMax) {
        AppLog("%s: Directory path too long (%zu characters, at most %zu)!", name, dirLen, kBdmvDirMax);
        return false;
    }
    // The precision pads with zeros, so 7 becomes "00007", but it does not cut: 100000 takes six
    // digits. After a 53-character directory and ".clpi" that makes 64 characters, leaving no room
    // for the terminator, and the path is refused.
    const int n = std::snprintf(out.data(), out.size(), "%s%.5u%s", dir, static_cast<unsigned>(number), ext);
    if (n < 0 || static_cast<std::size_t>(n) >= out.size()) {
        // snprintf has left a truncated path here, which must not be mistaken for a real one.
        out[0] = '\0';
        AppLog("%s: File path too long for file number %u!", name, static_cast<unsigned>(number));
        return false;
    }
    return true;
}

bool BdmvFile::open(const char* path) {
    bytes_.clear();
    open_ = readFailed_ = closeFailed_ = false;
    u32 file = 0;
    if (!path || OS_FileOpen(path, &file) != 0 || file == 0) return false;
    open_ = true;
    while (bytes_.size() < kBdmvFileMax) {
        const std::size_t at = bytes_.size();
        const u32 want = static_cast<u32>(std::min<std::size_t>(kReadChunk, kBdmvFileMax - at));
        // The buffer grows by the whole request before the read and is cut back to what arrived,
        // so `at` is the end of the real data on each pass.
        bytes_.resize(at + want);
        u32 got = 0;
        const int rc = OS_FileRead(file, bytes_.data() + at, want, &got);
        if (got > want) got = 0;  // never trust a count beyond the request
        bytes_.resize(at + got);
        if (rc == 0 && got == want) continue;
        // A short read at the end of the file ends it; anything else is a read
        // error, and what came before it is kept.
        if (rc != 0 && rc != OS_FILE_EOF) readFailed_ = true;
        break;
    }
    if (bytes_.size() >= kBdmvFileMax)
        AppLog("BdmvFile: %s is read only up to %zu bytes", path, kBdmvFileMax);
    closeFailed_ = OS_FileClose(file) != 0;
    return true;
}

void BdmvFile::assign(std::span<const u8> bytes) {
    bytes_.assign(bytes.begin(), bytes.end());
    open_ = true;
    readFailed_ = closeFailed_ = false;
}

BdmvFilePair::BdmvFilePair(const char* mainPath, const char* twinPath)
    : mainPath_{mainPath ? mainPath : ""},
      twinPath_{twinPath ? twinPath : ""},
      hasTwin_{twinPath != nullptr} {}

BdmvFilePair BdmvFilePair::fromBytes(std::optional<std::span<const u8>> main,
                                     std::optional<std::span<const u8>> twin) {
    BdmvFilePair pair;
    pair.inMemory_ = true;
    // Set even when no twin bytes were given; the empty memTwin_ then makes openTwinFile fail.
    pair.hasTwin_ = true;
    if (main) pair.memMain_.emplace(main->begin(), main->end());
    if (twin) pair.memTwin_.emplace(twin->begin(), twin->end());
    return pair;
}

bool BdmvFilePair::openMainFile() {
    if (!inMemory_) return main_.open(mainPath_.c_str());
    if (!memMain_) return false;
    main_.assign(*memMain_);
    return true;
}

bool BdmvFilePair::openTwinFile() {
    // Set before the attempt, so a twin that does not open is not tried again by twinReady.
    twinTried_ = true;
    if (!hasTwin_) return false;
    if (!inMemory_) return twin_.open(twinPath_.c_str());
    if (!memTwin_) return false;
    twin_.assign(*memTwin_);
    return true;
}

bool BdmvFilePair::open(BdmvTwinOpen mode) {
    if (openMainFile()) {
        // The result is ignored: a missing twin matters only if a step fails later.
        if (mode == BdmvTwinOpen::Eager) openTwinFile();
        return true;
    }
    // The twin stands in for the main file; there is nothing left to retry from.
    if (!openTwinFile()) return false;
    main_ = std::move(twin_);
    // A moved-from BdmvFile would still report itself open, since its flags are copied; a fresh
    // one does not.
    twin_ = BdmvFile{};
    twinIsMain_ = true;
    return true;
}

bool BdmvFilePair::twinReady() {
    // The bytes in main_ already are the twin's, so a retry would read the same data.
    if (twinIsMain_) return false;
    if (!twinTried_) openTwinFile();
    return twin_.isOpen();
}
