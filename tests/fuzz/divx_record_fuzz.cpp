// The DivX consumer's type-7 info records (an XSUB packet with its stream
// byte and count) on arbitrary bytes: the record's code is made 7 and it
// goes in a pool buffer as the reader would send it; the subtitle decoder's
// DSTAddBuffer is replaced here by one that reads every byte it is given and
// aborts on a range outside the record's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cPayload.h"
#include "dst/dst.h"
#include "pe/pe_consumer_divx/cPEConsumer_DIVX.h"
#include "quiet_log.h"

namespace {

void* const kDecoder = reinterpret_cast<void*>(0xD57);
constexpr u32 kBufferBytes = 65536;
const u8* gFirst = nullptr;
const u8* gEnd = nullptr;

}  // namespace

int DSTOpen(void*, DST_OPEN_SETTINGS*) { return 0; }
int DSTShow(void*, int) { return 0; }
int DSTAddBuffer(void* handle, DST_CDB_DATA* packet) {
    if (handle != kDecoder || !packet) std::abort();
    if (packet->size && (packet->pBuffer < gFirst || packet->pBuffer + packet->size > gEnd)) std::abort();
    volatile u32 sum = 0;
    for (u32 i = 0; i < packet->size; ++i) sum = sum + packet->pBuffer[i];
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static cPEConsumer_DIVX* consumer = [] {
        auto* c = new cPEConsumer_DIVX;
        if (c->CreateStreams() != PE_SUCCESS) std::abort();
        divx_subtitle_open_settings settings{};
        if (c->OpenSubtitleDecoder(kDecoder, &settings) != PE_SUCCESS) std::abort();
        return c;
    }();
    static cPayloadManager* pool = [] {
        static std::vector<u8> block(kBufferBytes);
        cPayloadManager* m = CreatePayloadMgr(block.data(), 1, kBufferBytes);
        if (!m) std::abort();
        return m;
    }();
    if (size > kBufferBytes) return 0;
    cPayload* payload = pool->GetPayload();
    if (!payload) std::abort();
    u8* bytes = payload->wr_ptr();
    if (size) std::memcpy(bytes, data, size);
    (void)payload->advance_wr_ptr(static_cast<u32>(size));
    if (size >= 4) {
        const u32 code = 7;
        std::memcpy(bytes, &code, sizeof code);
    }
    // The selected stream: the record's own half of the time, so that the
    // decoder is reached.
    (void)consumer->SetDivxSubtitleCntl(size > 12 && size % 2 ? bytes[12] : 0x100, 1);
    gFirst = bytes;
    gEnd = bytes + size;
    cPEStreamMessage message{};
    message.infoFlag = 1;
    message.payload = payload;
    (void)consumer->processInfo(&message);
    pool->ReleasePayload(payload);
    return 0;
}
