// The update download's header callback over header lines (the input split
// at '\n', each line keeping its end). A line either goes on or aborts the
// transfer with a failure recorded; a buffer made for a Content-Length holds
// the length announced; the status is a number the line carried. The heaps
// are small here, so that a buffer is made or refused at once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/update/update_app_internal.h"
#include "decoder/standin_bmem.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static const bool heaps = standin::bmem::SetHeapSizes(4u << 20, 1u << 20);
    (void)heaps;
    UpdateAppHandle h;
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && data[end] != '\n') ++end;
        if (end < size) ++end;
        std::vector<char> line(data + start, data + end);
        const std::size_t n = line.size();
        const std::size_t r = update::UpdateAppCurlHeaderCb(line.data(), 1, n, &h);
        Check(r == n || r == 0);
        if (r == 0) Check(h.transferError != 0);
        if (h.downloadBuffer) {
            Check(h.downloadCapacity > h.contentLength);
            Check(h.downloadCapacity == ((h.contentLength >> 20) + 1) << 20);
            // The whole capacity is there to be written.
            std::memset(h.downloadBuffer, 0x5A, h.downloadCapacity);
        }
        Check(h.httpStatus >= 0 && h.httpStatus < 1000000000);
        start = end;
        if (r == 0) break;
    }
    update::UpdateAppNetworkReleaseDownloadBuffer(&h);
    Check(standin::bmem::LiveBlocks(5) == 0);
    return 0;
}
