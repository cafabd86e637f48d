// The update navigator's handle and the steps its task runs, shared by the
// files of src/core/update and by the tests.
#pragma once

#include <sys/time.h>

#include <atomic>
#include <cstddef>
#include <span>

#include "core/update/update_app.h"
#include "sys/sys_keys.h"

struct _IDirectFBSurface;

namespace update {

inline constexpr const char* kLogPath = "src/core/update/update_app";
inline constexpr const char* kCommandFileName = "product_software_update.dat";
inline constexpr const char* kImageMountDir = "/mnt/pstor/isoimage";
inline constexpr std::size_t kTextSize = 256;
inline constexpr u32 kQueueDepth = 2;
// Messages the write callback takes during a download and keeps for after it.
inline constexpr std::size_t kKeptMax = 8;

struct UpdateAppMsg {
    u32 id;
    u32 sem;  // 0 when the sender does not wait
};
static_assert(sizeof(UpdateAppMsg) == 8);

}  // namespace update

struct UpdateAppHandle {
    // Written only by the task, read by the other threads.
    std::atomic<u32> state{UPDATE_STATE_IDLE};
    std::atomic<u32> taskId{0};
    // From the start until the task has stored its final state.
    std::atomic<bool> taskRunning{false};
    u32 msgQueue = 0;
    u32 isoMounted = 0;  // set only when the task mounted an image itself
    char source[update::kTextSize] = {};
    char mountDir[update::kTextSize] = {};
    char deviceName[update::kTextSize] = {};
    char currentVersion[update::kTextSize] = {};
    char currentDate[update::kTextSize] = {};
    char updateVersion[update::kTextSize] = {};
    ZEBU_MEDIUM_INFO updateMedium{};
    i32 allowRollback = 0;
    i32 ignoreDeviceName = 0;

    // The download buffer (the network course).
    u8* downloadBuffer = nullptr;
    u32 downloadCapacity = 0;
    u32 downloadFill = 0;
    void* gfxPixels = nullptr;
    void* subBlock = nullptr;
    void* gfxMapping = nullptr;
    void* subMapping = nullptr;
    u32 gfxMappingSize = 0;
    u32 subMappingSize = 0;
    // The virtual range both mappings lie in, kept reserved until release so
    // that no other mapping can take it between the search and the mappings.
    void* reservation = nullptr;
    std::size_t reservationSize = 0;
    u64 contentLength = 0;
    u64 bytesReceived = 0;
    i32 httpStatus = 0;
    i32 transferError = 0;
    timeval transferStart{};
    timeval lastProgress{};
    u32 remainingEstimates[3] = {};
    _IDirectFBSurface* gfxSurface = nullptr;
    UpdateAppFileList fileList{};

    // What the task owns while it runs.
    SysKeyService* keyService = nullptr;
    upe_instance* upeInstance = nullptr;
    u8* keyBuffer = nullptr;
    bool keyFilled = false;
    u8* commandFile = nullptr;
    u32 commandLength = 0;
    u32 commandAllocated = 0;  // bytes of the command-file buffer, wiped before it is freed
    const char* updateDate = nullptr;
    UpdateAppInfo info{};
    UpdateAppResult result{};
    bool flashed = false;

    // Taken by the write callback during a download, acted on after it.
    update::UpdateAppMsg kept[update::kKeptMax] = {};
    std::size_t keptCount = 0;
};

namespace update {

// The result code of a step's failure code: downloads, the archive walk and
// the search on the medium (negative codes), preparation and flashing.
[[nodiscard]] u32 ResultOfTransferCode(i32 code);
[[nodiscard]] u32 ResultOfServiceCode(i32 code);
// The play state of a task state; 67 for an unknown one.
[[nodiscard]] u32 PlayStateOf(u32 state);
// The source kind of a medium type.
[[nodiscard]] u32 SourceKindOf(u32 mediumType);

// The copy into a text field: at most size - 1 characters, always terminated.
void CopyText(char* out, std::size_t size, const char* text);

// The medium search: 0 with the update directory in `out`, -3, -11.
// `mounted` is set when an image was mounted here.
[[nodiscard]] i32 UpdateAppCheckAndMountISOImage(const char* directory, char* out, std::size_t outSize,
                                                 bool* mounted);
// The command file: 0, 101, 106, 13; the caller frees *outBuffer
// (`*allocated` bytes, wiped first) with bdvd_crypto_alloc_free.
[[nodiscard]] i32 UpdateAppGetDecryptedUpdateCommandFile(const u8* key, u8** outBuffer, u32* outLength,
                                                         u32* allocated, const UpdateAppFileList* list);
// The initialisation vector of the command file (the build's setting).
std::span<const u8, 16> UpdateCommandFileIv();

// Preparation and flash of the task; 0 or the step's failure code.
[[nodiscard]] i32 UpdateAppPrepare(UpdateAppHandle& h);
[[nodiscard]] i32 UpdateAppFlash(UpdateAppHandle& h);
// What the end of the task releases of the preparation: service instance,
// command file, key buffer, the image mount the task made.
void UpdateAppReleasePrepared(UpdateAppHandle& h);
void UpdateAppReleaseCommandFile(UpdateAppHandle& h);

// The network download (into the download buffer) and its callbacks.
[[nodiscard]] i32 UpdateAppNetworkGetFile(UpdateAppHandle* h, i32* detail);
size_t UpdateAppCurlHeaderCb(char* line, size_t size, size_t count, void* handle);
size_t UpdateAppCurlDataWriteCb(char* data, size_t size, size_t count, void* handle);
[[nodiscard]] i32 UpdateAppNetworkAllocDownloadBuffer(UpdateAppHandle* h, u32 megabytes);
void UpdateAppNetworkReleaseDownloadBuffer(UpdateAppHandle* h);
[[nodiscard]] i32 UpdateAppNetworkCalculateProgress(UpdateAppHandle* h, u32* secondsRemaining, u32* percent);
[[nodiscard]] i64 UpdateAppUSecDelta(const timeval* a, const timeval* b);
[[nodiscard]] i32 UpdateAppNetworkMapDownloadBuffer(UpdateAppHandle* h);
[[nodiscard]] i64 UpdateAppGetOctal(const char* text, std::size_t length);

// The header line parsers the header callback uses (tests and the fuzz target).
// The status code after the line's first blank; false when there is none.
[[nodiscard]] bool ParseStatusLine(std::span<const char> line, i32* status);
// The Content-Length value (the name in any case): false when the line is
// not that header; *overflow when its number does not fit 64 bits; a header
// without a number gives 0.
[[nodiscard]] bool ParseContentLength(std::span<const char> line, u64* length, bool* overflow);

// The URL as the diagnostic line prints it: without user-info and query.
void UrlForLog(const char* url, char* out, std::size_t size);

// Where the download keeps its CA bundle; a setting of the host (null: the default).
void UpdateAppSetCaBundle(const char* path);
const char* UpdateAppCaBundle();

}  // namespace update
