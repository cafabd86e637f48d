// The preload: transport-stream source packets of the text-subtitle PID, and
// the PES packets collected from their payloads into the preload buffer.
// PES packets are found by their start codes alone, so bytes between
// packets are dropped and a packet may arrive in any number of pieces.
#include <algorithm>
#include <cstring>

#include "textst/textst.h"
#include "textst/textst_module.h"
#include "util/log.h"
#include "util/pes.h"

namespace {

constexpr u32 kSourcePacketBytes = 192;
constexpr u8 kSyncByte = 0x47;
constexpr u32 kTextSTPid = 0x1800;
constexpr u32 kMaxAdaptationField = 183;  // the most a packet's payload area holds
constexpr u8 kPrivateStream2 = 0xBF;

// The bytes carried from the last call followed by this call's data, read
// as one run, so that a PES header split between calls is still found.
class Input {
public:
    Input(const u8* carry, u32 carried, const u8* data, u32 length)
        : carry_(carry), carried_(carried), data_(data), length_(length) {}
    u32 size() const { return carried_ + length_; }
    u8 at(u32 i) const { return i < carried_ ? carry_[i] : data_[i - carried_]; }
    bool startsPacket(u32 i) const {
        return at(i) == 0 && at(i + 1) == 0 && at(i + 2) == 1 && at(i + 3) == kPrivateStream2;
    }
    // Bytes [from, from + n) into the buffer; input that would pass the end
    // of the buffer is refused, so the buffer holds a prefix of the stream.
    bool append(tag_TextSTInfo* info, u32 from, u32 n) const {
        if (n > kTextSTBufferBytes - info->collectedBytes) {
            AppLog("TextSTAddData: Stream beyond %u bytes refused!", kTextSTBufferBytes);
            info->bytesMissing = 0;
            return false;
        }
        u8* to = info->streamBuffer + info->collectedBytes;
        const u32 fromCarry = from < carried_ ? std::min(n, carried_ - from) : 0;
        if (fromCarry) std::memcpy(to, carry_ + from, fromCarry);
        if (n > fromCarry) std::memcpy(to + fromCarry, data_ + (from + fromCarry - carried_), n - fromCarry);
        info->collectedBytes += n;
        return true;
    }

private:
    const u8* carry_;
    u32 carried_;
    const u8* data_;
    u32 length_;
};

// One call's checks; the name opens the log lines.
int Refusal(const tag_TextSTInfo* info, const u8* data, const char* name) {
    if (const int refused = textstRefuseOutside(info, TEXTST_STATE_STOPPED, name)) return refused;
    if (!data) {
        AppLog("%s: Null pointer!", name);
        return -5;
    }
    return 0;
}

}  // namespace

extern "C" {

int TextSTAddDataTS(void* handle, const u8* data, u32 length) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (const int refused = Refusal(info, data, "TextSTAddDataTS")) return refused;
    if (length % kSourcePacketBytes != 0) {
        AppLog("TextSTAddDataTS: Length %u is not a multiple of %u!", length, kSourcePacketBytes);
        return -1;
    }
    for (const u8* p = data; p < data + length; p += kSourcePacketBytes) {
        if (p[4] != kSyncByte) {
            AppLog("TextSTAddDataTS: Data not aligned on TS!");
            return -1;
        }
        const u32 pid = (p[5] & 0x1Fu) << 8 | p[6];
        if (pid != kTextSTPid || !(p[7] & 0x10)) continue;
        u32 start = 8;
        if (p[7] & 0x20) {
            if (p[8] > kMaxAdaptationField) {
                AppLog("TextSTAddDataTS: Adaptation field of %u bytes passes the packet's end!", p[8]);
                return -1;
            }
            start = 9 + p[8];
        }
        if (const int result = TextSTAddData(info, p + start, kSourcePacketBytes - start)) return result;
    }
    return 0;
}

int TextSTAddData(void* handle, const u8* data, u32 length) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (const int refused = Refusal(info, data, "TextSTAddData")) return refused;
    u8 carry[sizeof info->headerCarry];
    const u32 carried = info->headerCarryBytes;
    std::memcpy(carry, info->headerCarry, carried);
    info->headerCarryBytes = 0;
    const Input in(carry, carried, data, length);
    u32 at = 0;
    if (info->bytesMissing) {
        const u32 rest = info->bytesMissing;
        if (rest >= in.size()) {
            if (!in.append(info, 0, in.size())) return -1;
            info->bytesMissing = rest - in.size();
            return 0;
        }
        if (!in.append(info, 0, rest)) return -1;
        info->bytesMissing = 0;
        at = rest;
    }
    while (at < in.size()) {
        const u32 left = in.size() - at;
        if (left < PesView::kPrefixBytes) {
            // Perhaps the start of a header: the next call decides.
            for (u32 i = 0; i < left; ++i) info->headerCarry[i] = in.at(at + i);
            info->headerCarryBytes = static_cast<u8>(left);
            return 0;
        }
        if (!in.startsPacket(at)) {
            ++at;
            continue;
        }
        u8 prefix[PesView::kPrefixBytes];
        for (u32 i = 0; i < sizeof prefix; ++i) prefix[i] = in.at(at + i);
        const u32 total = static_cast<u32>(PesView(prefix).packetBytes());
        if (total < left) {
            if (!in.append(info, at, total)) return -1;
            at += total;
            continue;
        }
        if (!in.append(info, at, left)) return -1;
        info->bytesMissing = total - left;
        return 0;
    }
    return 0;
}

}  // extern "C"
